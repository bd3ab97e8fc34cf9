// The project details dialog.
#include "tests/mainwin/window_fixture.h"

#include "dialogs/frmBukken.h"
#include "dialogs/install.h"
#include "platform/text/utf8.h"
#include "platform/text/vb.h"
#include "tests/platform/ui/scripted_ui.h"

#include <QApplication>
#include <QDate>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace model;

class Bukken : public mainwintest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        gCond.Bukken = "本社ビル";
        gCond.Tantou = "設計 太郎";
        gCond.BukkenDate = 45000;  // 2023-03-15
        gDataChanged = false;
    }
};

TEST_F(Bukken, LoadShowsTheStoredValues)
{
    frmBukken d;
    EXPECT_EQ(d.windowTitle(), "詳細情報の設定");
    EXPECT_EQ(d.txtBukken->text(), "本社ビル");
    EXPECT_EQ(d.txtTantou->text(), "設計 太郎");
    EXPECT_EQ(frmBukken::ReadDate(d.txtDate->text()), 45000.0);
    EXPECT_EQ(d.txtDate->text(), frmBukken::DateText(45000));
}

TEST_F(Bukken, OkStoresAndMarksOnlyRealChanges)
{
    const double today = TodayOleDate();
    struct Case {
        const char* name;
        const char* person;
        QString date;  // null: leave the box as loaded
        bool today;    // press 今日
        bool changed;
        double stored;
    } cases[] = {
        {"本社ビル", "設計 太郎", QString(), false, false, 45000},
        {"  本社ビル  ", " 設計 太郎", QString(), false, false, 45000},
        {"本社ビル2", "設計 太郎", QString(), false, true, 45000},
        {"本社ビル", "設計 次郎", QString(), false, true, 45000},
        {"本社ビル", "設計　太郎", QString(), false, true, 45000},  // full-width blank counts
        {"ＨＯＮＳＨＡ", "設計 太郎", QString(), false, true, 45000},
        {"本社ビル", "設計 太郎", QString(), true, true, today},
        {"本社ビル", "設計 太郎", QStringLiteral(""), false, true, today},
        {"本社ビル", "設計 太郎", QStringLiteral("いつか"), false, true, today},
        {"本社ビル", "設計 太郎", QStringLiteral("2024-02-29"), false, true, 45351},
        {"本社ビル", "設計 太郎", QStringLiteral("2023/03/15"), false, false, 45000},
    };
    for (const Case& c : cases) {
        gCond.Bukken = "本社ビル";
        gCond.Tantou = "設計 太郎";
        gCond.BukkenDate = 45000;
        gDataChanged = false;
        frmBukken d;
        d.txtBukken->setText(QString::fromUtf8(c.name));
        d.txtTantou->setText(QString::fromUtf8(c.person));
        if (!c.date.isNull()) d.txtDate->setText(c.date);
        if (c.today) d.cmdToday->click();
        d.cmdOK->click();
        EXPECT_EQ(gDataChanged, c.changed) << c.name << " " << c.person << " " << c.date.toStdString();
        EXPECT_EQ(gCond.BukkenDate, c.stored) << c.date.toStdString();
        EXPECT_EQ(vb::Trim(gCond.Bukken.value()), vb::Trim(c.name));
        EXPECT_EQ(vb::Trim(gCond.Tantou.value()), vb::Trim(c.person));
    }
}

TEST_F(Bukken, CancelKeepsEverything)
{
    gDataChanged = false;
    const ProjectCondTbl before = gCond;
    frmBukken d;
    d.txtBukken->setText("別の名前");
    d.txtTantou->setText("別の人");
    d.txtDate->setText("");
    d.cmdCancel->click();
    EXPECT_TRUE(gCond == before);
    EXPECT_FALSE(gDataChanged);
}

// Each entry of a 50-byte text of the project file takes only what the file
// keeps, on whole characters: what it shows after 決定 is what a save and a
// fresh open give.
TEST_F(Bukken, EntriesTakeWhatTheProjectFileKeeps)
{
    const auto times = [](const char* c, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += c;
        return s;
    };
    const struct Text {
        const char* what;
        std::string typed, kept;
    } texts[] = {
        {"30 full-width", times("漢", 30), times("漢", 25)},
        {"A and 25 full-width", "A" + times("漢", 25), "A" + times("漢", 24)},
        {"60 half-width", std::string(60, 'B'), std::string(50, 'B')},
        {"60 half-width kana", times("ｶ", 60), times("ｶ", 50)},
        {"mixed", "柱脚" + std::string(10, 'C') + times("棟", 20), "柱脚" + std::string(10, 'C') + times("棟", 18)},
        {"25 full-width fill it", times("漢", 25), times("漢", 25)},
        {"a character the file cannot hold", "現場😀", "現場?"},
    };

    ui::testing::ScriptedUi script;
    const ui::testing::ScopedUi scoped(script);
    InstallMainWindowDialogs(*w);
    w->Form_Load();
    gFileName = "untitled.kud";
    // The details dialog as 詳細 opens it: `fill` fills it, and the text of the
    // box asked for is taken once 決定 is pressed.
    const auto inDetails = [&](const std::function<void(frmBukken&)>& fill, QLineEdit* frmBukken::*box) {
        QString shown;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<frmBukken*>(QApplication::activeModalWidget())) {
                fill(*d);
                d->cmdOK->click();
                shown = (d->*box)->text();
            }
        });
        w->cmdBDetail->click();
        return shown.toStdString();
    };
    const struct Entry {
        const char* what;
        std::function<std::string(const std::string&)> enter;  // what the entry shows then
        std::function<std::string()> shown;                     // what it shows after an open
    } entries[] = {
        {"details dialog, project name",
         [&](const std::string& t) {
             const std::string shown = inDetails(
                 [&](frmBukken& d) { d.txtBukken->setText(QString::fromStdString(t)); }, &frmBukken::txtBukken);
             EXPECT_EQ(w->txtBukken->text().toStdString(), shown) << "main window";
             return shown;
         },
         [&] { return w->txtBukken->text().toStdString(); }},
        {"details dialog, person in charge",
         [&](const std::string& t) {
             return inDetails([&](frmBukken& d) { d.txtTantou->setText(QString::fromStdString(t)); },
                              &frmBukken::txtTantou);
         },
         [&] { return inDetails([](frmBukken&) {}, &frmBukken::txtTantou); }},
        {"main window, project name",
         [&](const std::string& t) {
             w->txtBukken->setText(QString::fromStdString(t));
             return w->txtBukken->text().toStdString();
         },
         [&] { return w->txtBukken->text().toStdString(); }},
    };

    const auto file = std::filesystem::temp_directory_path() / ("kv names " + std::to_string(::getpid()) + ".kud");
    const std::string path = file.string();
    for (const Entry& e : entries) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(e.what) + ": " + t.what);
            gCond.Bukken = "本社ビル";
            gCond.Tantou = "設計 太郎";
            w->msub_ShowProject();
            const std::string shown = e.enter(t.typed);
            EXPECT_EQ(shown, t.kept);

            script.messages.clear();
            if (std::filesystem::exists(path)) script.answers.push_back(ui::Answer::Yes);
            script.files.push_back(path);
            ASSERT_FALSE(w->Commands().msub_SaveProjectAs());
            gCond.Bukken = "別の物件";
            gCond.Tantou = "別の人";
            gDataChanged = false;
            script.files.push_back(path);
            w->Commands().msub_OpenProject();
            for (const auto& m : script.messages) ADD_FAILURE() << m.text;
            EXPECT_EQ(e.shown(), shown);
        }
    }
    std::filesystem::remove(path);
    std::filesystem::remove(path + "2");
}

// Text committed by the input method, as Japanese is typed.
void Commit(QLineEdit* box, const QString& text)
{
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(box, &ev);
}

// Both boxes of the dialog take only what the file keeps while the user
// types, before 決定, and 決定 stores what they show.
TEST_F(Bukken, NameAndPersonAreCutWhileTheyAreTyped)
{
    const struct Text {
        const char* what;
        QString typed, shown;
    } texts[] = {
        {"30 full-width", QString(30, QChar(u'漢')), QString(25, QChar(u'漢'))},
        {"60 half-width", QString(60, QLatin1Char('B')), QString(50, QLatin1Char('B'))},
    };
    for (QLineEdit* frmBukken::*box : {&frmBukken::txtBukken, &frmBukken::txtTantou}) {
        for (const Text& t : texts) {
            SCOPED_TRACE(std::string(box == &frmBukken::txtBukken ? "name: " : "person: ") + t.what);
            frmBukken d;
            d.show();
            QLineEdit* const e = d.*box;
            QTest::mouseClick(e, Qt::LeftButton);
            QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);  // the whole name, to type over
            // Key by key; full-width characters one by one through the input method.
            for (const QChar c : t.typed) {
                if (c.unicode() < 0x80) QTest::keyClick(e, c.toLatin1());
                else Commit(e, c);
            }
            EXPECT_EQ(e->text().toStdString(), t.shown.toStdString());
            EXPECT_EQ(e->cursorPosition(), t.shown.size());
            d.cmdOK->click();
            EXPECT_EQ(QString::fromStdString(vb::Trim((box == &frmBukken::txtBukken ? gCond.Bukken : gCond.Tantou).value())),
                      t.shown);
        }
    }
}

// Typing into the middle of a full name cuts the name's end, and the caret
// stays right after what the user typed: in both boxes of the dialog and in
// the main window's project and column names.
TEST_F(Bukken, ACutKeepsTheCaretWhereTheUserWasTyping)
{
    w->msub_ShowProject();
    frmBukken d;
    const struct Box {
        const char* what;
        QLineEdit* box;
    } boxes[] = {
        {"details dialog, project name", d.txtBukken},
        {"details dialog, person in charge", d.txtTantou},
        {"main window, project name", w->txtBukken},
        {"main window, column name", w->txtColName},
    };
    const QString full(25, QChar(u'漢'));  // all 50 bytes the file keeps
    const struct Case {
        const char* what;
        bool blankInFront;  // a blank typed before the name first
        int after;          // the characters of the name before the caret
        std::function<void(QLineEdit*)> type;
        QString shown;
        int caret;
        QString name = {};  // the full name typed into, when not `full`
    } cases[] = {
        {"a key", false, 10, [](QLineEdit* b) { QTest::keyClick(b, 'X'); }, full.left(10) + "X" + full.left(14), 11},
        {"two characters from the input method", false, 10, [](QLineEdit* b) { Commit(b, QStringLiteral("木材")); },
         full.left(10) + QStringLiteral("木材") + full.left(13), 12},
        {"a key after a blank typed in front", true, 10, [](QLineEdit* b) { QTest::keyClick(b, 'X'); },
         full.left(10) + "X" + full.left(14), 11},
        {"a character the file cannot hold", false, 10, [](QLineEdit* b) { Commit(b, QString::fromUtf8("😀")); },
         full.left(10) + "?" + full.left(14), 11},
        {"a blank", false, 10, [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Space); },
         full.left(10) + " " + full.left(14), 11},
        {"a full-width blank from the input method", false, 10,
         [](QLineEdit* b) { Commit(b, QStringLiteral("\u3000")); },
         full.left(10) + QStringLiteral("\u3000") + full.left(14), 11},
        // The cut leaves the blank just typed last: it stays, as one typed at
        // the end does, and what follows it goes after it.
        {"a blank before the last character", false, 24, [](QLineEdit* b) { QTest::keyClick(b, Qt::Key_Space); },
         full.left(24) + " ", 25},
        {"a blank and a key before the last character", false, 24,
         [](QLineEdit* b) {
             QTest::keyClick(b, Qt::Key_Space);
             QTest::keyClick(b, 'X');
         },
         full.left(24) + " X", 26},
        {"a full-width blank before the last character", false, 24,
         [](QLineEdit* b) { Commit(b, QStringLiteral("\u3000")); }, full.left(24) + QStringLiteral("\u3000"), 25},
        // A blank of the name that the cut leaves last is no typed one: it goes.
        {"a key in a name whose cut ends in its blank", false, 10, [](QLineEdit* b) { QTest::keyClick(b, 'X'); },
         full.left(10) + "X" + full.left(14), 11, full.left(24) + " B"},
    };
    for (const Box& b : boxes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(b.what) + ": " + c.what);
            const QString name = c.name.isEmpty() ? full : c.name;
            b.box->setText(name);
            ASSERT_EQ(b.box->text(), name);
            QTest::keyClick(b.box, Qt::Key_Home);
            if (c.blankInFront) {
                QTest::keyClick(b.box, Qt::Key_Space);
                ASSERT_EQ(b.box->text(), " " + name) << "a blank typed stays while it is typed";
            }
            for (int i = 0; i < c.after; ++i) QTest::keyClick(b.box, Qt::Key_Right);
            c.type(b.box);
            EXPECT_EQ(b.box->text().toStdString(), c.shown.toStdString());
            EXPECT_EQ(b.box->cursorPosition(), c.caret);
        }
    }
}

TEST_F(Bukken, TimeOfDayIsShownAndReadBack)
{
    const double noon = 45000.5;
    const QString text = frmBukken::DateText(noon);
    EXPECT_GT(text.size(), frmBukken::DateText(45000).size());
    EXPECT_EQ(frmBukken::ReadDate(text), noon);
}

TEST_F(Bukken, TheDetailButtonOpensItAndTheNameBoxFollows)
{
    InstallMainWindowDialogs(*w);
    w->Form_Load();
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<frmBukken*>(QApplication::activeModalWidget())) {
            d->txtBukken->setText("新しい物件名");
            d->cmdOK->click();
        }
    });
    w->cmdBDetail->click();
    EXPECT_EQ(w->txtBukken->text(), "新しい物件名");
    EXPECT_EQ(vb::Trim(gCond.Bukken.value()), "新しい物件名");
}

TEST_F(Bukken, Screenshot)
{
    std::filesystem::create_directories(KV_TEST_OUT_DIR);
    // The longest texts the file keeps: 25 full-width characters each.
    gCond.Bukken = "東京都千代田区丸の内三丁目新築工事計画棟本館東側柱";
    gCond.Tantou = "構造設計部第一課長谷川研究室担当主任技術者代理人様";
    frmBukken d;
    d.show();
    ASSERT_TRUE(d.grab().save(QStringLiteral(KV_TEST_OUT_DIR "/project_details.png")));
}

}  // namespace
