// The Qt user interface: boxes, file dialogs and the modal wait, driven by
// a timer that acts on the modal window once it is up.
#include "platform/qt/qt_user_interface.h"
#include "tests/platform/qt/on_modal.h"

#include <QCloseEvent>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QPointer>
#include <memory>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

// The platform's way in for an event of the window system (a close that the
// window manager's close button brings), which Qt declares its friend.
bool qt_sendSpontaneousEvent(QObject* receiver, QEvent* event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace {

using qttest::OnModal;

// The program's main window as the words reach it: shown, with its
// status bar.
struct MainWithWords : QMainWindow {
    MainWithWords()
    {
        statusBar()->show();
        resize(640, 480);
        show();
    }
};

struct Seen {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton def = QMessageBox::NoButton;
};

// Records the box and presses `press` (or Escape when NoButton).
void Answer(Seen& seen, QMessageBox::StandardButton press)
{
    OnModal([&seen, press](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = box->standardButtons();
        seen.def = box->standardButton(box->defaultButton());
        if (press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(press)->click();
    });
}

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(QtUserInterface, QuestionShowsTitleTextButtonsAndDefault)
{
    ui::QtUserInterface qui;
    using SB = QMessageBox::StandardButton;
    const struct {
        ui::Buttons buttons;
        std::optional<ui::Answer> def;
        SB press;
        QMessageBox::StandardButtons shown;
        SB shownDefault;
        ui::Answer result;
    } cases[] = {
        {ui::Buttons::YesNoCancel, std::nullopt, SB::No, SB::Yes | SB::No | SB::Cancel, SB::Yes, ui::Answer::No},
        {ui::Buttons::YesNoCancel, ui::Answer::No, SB::Yes, SB::Yes | SB::No | SB::Cancel, SB::No, ui::Answer::Yes},
        {ui::Buttons::YesNoCancel, ui::Answer::No, SB::NoButton, SB::Yes | SB::No | SB::Cancel, SB::No,
         ui::Answer::Cancel},
        // Closed with no button pressed (the program ends): no answer.
        {ui::Buttons::YesNo, std::nullopt, SB::NoButton, SB::Yes | SB::No, SB::Yes, ui::Answer::Cancel},
        {ui::Buttons::OkCancel, std::nullopt, SB::Cancel, SB::Ok | SB::Cancel, SB::Ok, ui::Answer::Cancel},
        // A default that is not among the buttons falls back to the first.
        {ui::Buttons::OkCancel, ui::Answer::No, SB::Ok, SB::Ok | SB::Cancel, SB::Ok, ui::Answer::Ok},
    };
    for (const auto& c : cases) {
        Seen seen;
        Answer(seen, c.press);
        const ui::Answer a = qui.question("データが変更されています。\r登録しますか？", "確認", c.buttons, c.def);
        EXPECT_EQ(a, c.result);
        EXPECT_EQ(seen.title, U("確認"));
        EXPECT_EQ(seen.text, U("データが変更されています。\n登録しますか？"));
        EXPECT_EQ(seen.icon, QMessageBox::Question);
        EXPECT_EQ(seen.buttons, c.shown);
        EXPECT_EQ(seen.def, c.shownDefault);
    }
}

TEST(QtUserInterface, MessageIconsAndTheProgramTitleForAnUntitledBox)
{
    ui::QtUserInterface qui;
    const struct {
        ui::MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {
        {ui::MessageKind::Information, QMessageBox::Information},
        {ui::MessageKind::Warning, QMessageBox::Warning},
        {ui::MessageKind::Critical, QMessageBox::Critical},
        {ui::MessageKind::Question, QMessageBox::Question},
    };
    for (const auto& c : cases) {
        Seen seen;
        Answer(seen, QMessageBox::Ok);
        qui.message("a\r\nb", "", c.kind);
        EXPECT_EQ(seen.icon, c.icon);
        EXPECT_EQ(seen.title, U("ヴェンドラS＆SRC柱脚検討"));
        EXPECT_EQ(seen.text, "a\nb");
        EXPECT_EQ(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
}

TEST(QtUserInterface, FilterPairsBecomeNameFilters)
{
    const struct {
        const char* pairs;
        QStringList filters;
    } cases[] = {
        {"Kolvan検討ﾃﾞｰﾀﾌｧｲﾙ (*.kud)|*.kud", {U("Kolvan検討ﾃﾞｰﾀﾌｧｲﾙ (*.kud) (*.kud)")}},
        {"csvﾌｧｲﾙ (*.csv)|*.csv|All|*.*", {U("csvﾌｧｲﾙ (*.csv) (*.csv)"), "All (*.*)"}},
        {"Data|*.kud;*.mdb", {"Data (*.kud *.mdb)"}},
        {"", {}},
        {"Lonely caption", {}},
        {"Empty pattern||Text|*.txt", {"Text (*.txt)"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ui::NameFiltersFromPairs(c.pairs), c.filters) << c.pairs;
}

TEST(QtUserInterface, SaveDialogFromTheRequest)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ui::QtUserInterface qui;
    qui.setNativeFileDialogs(false);
    ui::FileRequest r;
    r.save = true;
    r.title = "名前を付けて保存";
    r.initDir = dir.path().toStdString();
    r.filter = "Kolvan検討ﾃﾞｰﾀﾌｧｲﾙ (*.kud)|*.kud";
    r.defaultExt = "kud";
    r.fileName = "案1";
    QString title, dirSeen, typed;
    QStringList filters;
    QFileDialog::Options options;
    OnModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dlg);
        title = dlg->windowTitle();
        dirSeen = dlg->directory().absolutePath();
        filters = dlg->nameFilters();
        options = dlg->options();
        auto* name = dlg->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(name);
        typed = name->text();
        static_cast<QDialog*>(dlg)->accept();
    });
    const auto path = qui.chooseFile(r);
    ASSERT_TRUE(path);
    // The default extension is added to the preset name.
    EXPECT_EQ(QString::fromStdString(*path), QDir(dir.path()).filePath(U("案1.kud")));
    EXPECT_EQ(title, U("名前を付けて保存"));
    EXPECT_EQ(dirSeen, QDir(dir.path()).absolutePath());
    EXPECT_EQ(typed, U("案1"));
    EXPECT_EQ(filters, QStringList{U("Kolvan検討ﾃﾞｰﾀﾌｧｲﾙ (*.kud) (*.kud)")});
    // The model asks about overwriting itself.
    EXPECT_TRUE(options & QFileDialog::DontConfirmOverwrite);
    EXPECT_TRUE(options & QFileDialog::HideNameFilterDetails);
}

TEST(QtUserInterface, OpenDialogCancelledAndChosen)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = QDir(dir.path()).filePath("a.kud");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ui::QtUserInterface qui;
    qui.setNativeFileDialogs(false);
    ui::FileRequest r;
    r.initDir = dir.path().toStdString();
    r.filter = "Kolvan|*.kud";
    OnModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(qui.chooseFile(r));

    OnModal([&](QWidget* w) {
        auto* dlg = qobject_cast<QFileDialog*>(w);
        ASSERT_TRUE(dlg);
        EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dlg->fileMode(), QFileDialog::ExistingFile);
        dlg->selectFile(file);
        static_cast<QDialog*>(dlg)->accept();
    });
    const auto path = qui.chooseFile(r);
    ASSERT_TRUE(path);
    EXPECT_EQ(QString::fromStdString(*path), file);
}

TEST(QtUserInterface, WaitReturnsOnceFinishedAndBlocksInputMeanwhile)
{
    ui::QtUserInterface qui;
    // Already finished: asked once, no window.
    int polls = 0;
    qui.waitUntil([&] { return ++polls > 0; }, 10);
    EXPECT_EQ(polls, 1);

    polls = 0;
    bool modalSeen = false;
    OnModal([&](QWidget* w) { modalSeen = w->windowModality() == Qt::ApplicationModal; });
    qui.waitUntil([&] { return ++polls >= 4; }, 5);
    EXPECT_EQ(polls, 4);
    EXPECT_TRUE(modalSeen);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST(QtUserInterface, WaitEndsOnAFailingCheckAndReportsIt)
{
    ui::QtUserInterface qui;
    int polls = 0;
    EXPECT_THROW(qui.waitUntil(
                     [&] {
                         if (++polls == 3) throw std::runtime_error("gone");
                         return false;
                     },
                     5),
                 std::runtime_error);
    EXPECT_EQ(polls, 3);
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// The wait window says what it waits for as that changes, and ends by the
// work, by 中止 or Escape where it may be given up, or by the end of the
// program; without 中止 only the work or the end ends it.
TEST(QtUserInterface, AWaitSaysWhatItWaitsForAndEndsByTheWorkByStopOrByTheEnd)
{
    ui::QtUserInterface qui;
    struct Case {
        const char* name;
        bool cancellable;
        std::function<void(QWidget&)> act;  // what happens once it shows
        ui::WaitEnd end;
    };
    bool workDone = false;
    const Case cases[] = {
        {"the work ends", true, [&](QWidget&) { workDone = true; }, ui::WaitEnd::Finished},
        {"中止 pressed", true,
         [](QWidget& w) { QTest::mouseClick(w.findChild<QPushButton*>("cmdAbort"), Qt::LeftButton); },
         ui::WaitEnd::Cancelled},
        {"Escape", true, [](QWidget& w) { QTest::keyClick(&w, Qt::Key_Escape); }, ui::WaitEnd::Cancelled},
        {"Escape where it cannot be given up, then the work ends", false,
         [&](QWidget& w) {
             QTest::keyClick(&w, Qt::Key_Escape);
             QTimer::singleShot(100, [&] { workDone = true; });
         },
         ui::WaitEnd::Finished},
        {"the program ends", true, [](QWidget&) { QCoreApplication::exit(0); }, ui::WaitEnd::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        workDone = false;
        int polls = 0;
        QStringList said;
        bool stopShown = false;
        int ticks = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "waitWindow") return;
            const QString text = w->findChild<QLabel*>("waitStatus")->text();
            if (said.isEmpty() || said.back() != text) said << text;
            // Both words seen, or a second gone without them.
            if (said.size() < 2 && ++ticks < 50) return;
            watch.stop();
            auto* stop = w->findChild<QPushButton*>("cmdAbort");
            stopShown = stop && stop->isVisible();
            c.act(*w);
        });
        watch.start(20);
        ui::WaitRequest request;
        request.finished = [&] { return workDone; };
        request.status = [&] { return ++polls < 5 ? std::string("一つ目") : std::string("二つ目"); };
        request.cancellable = c.cancellable;
        request.intervalMs = 10;
        EXPECT_EQ(qui.wait(request), c.end);
        EXPECT_EQ(said, (QStringList{QStringLiteral("一つ目"), QStringLiteral("二つ目")}));
        EXPECT_EQ(stopShown, c.cancellable);
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_FALSE(QApplication::overrideCursor());
        if (c.end == ui::WaitEnd::Ended) {
            // The event loops run again for what follows.
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
            QCoreApplication::exec();
        }
    }
}

// Polls the event loop until `holds`, within `ms`.
bool WaitUntil(const std::function<bool()>& holds, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!holds()) {
        if (t.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// Three words within five seconds (jobs that end together): each is there
// as it comes, in the main window's status bar and in the place for words
// of the window the user is in, shown with those before it, none lost. A
// later word about the same job takes the place of the earlier, and a box
// about a job takes its word away.
TEST(QtUserInterface, WordsThatComeTogetherAreSeenTogetherEachAsItComes)
{
    MainWithWords main;
    QDialog preview;  // a window of the program with a place for words
    auto* place = new QLabel(&preview);
    place->setObjectName(QStringLiteral("noticeWord"));
    place->hide();
    preview.resize(400, 300);
    preview.show();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));

    ui::QtUserInterface qui(&main);
    const QString words[] = {U("プリンタ「kv-a」のジョブ 5（柱脚）の印刷が終わりました。"),
                             U("プリンタ「kv-b」のジョブ 6（柱脚）の印刷が終わりました。"),
                             U("プリンタ「kv-c」のジョブ 7（柱脚）の印刷が終わりました。")};
    const char* const jobs[] = {"urn:uuid:5", "urn:uuid:6", "urn:uuid:7"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("word " + std::to_string(i + 1));
        if (i > 0) QTest::qWait(1500);
        QElapsedTimer since;
        since.start();
        qui.noticeAbout(jobs[i], words[i].toStdString());
        // Within 2 s of the call: each word and those before it.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QString bar = main.statusBar()->currentMessage();
                const QString at = place->isVisible() ? place->text() : QString();
                for (int k = 0; k <= i; ++k)
                    if (!bar.contains(words[k]) || !at.contains(words[k])) return false;
                return true;
            },
            2000))
            << main.statusBar()->currentMessage().toStdString() << " | " << place->text().toStdString();
        EXPECT_LT(since.elapsed(), 2000);
        // The newest first.
        EXPECT_TRUE(main.statusBar()->currentMessage().startsWith(words[i]));
        EXPECT_EQ(place->toolTip(), place->text());
    }

    // Job 6's later word takes the place of its earlier one.
    const QString cancelled = U("プリンタ「kv-b」のジョブ 6（柱脚）は印刷されませんでした（取り消し済み）。");
    qui.noticeAbout(jobs[1], cancelled.toStdString());
    QString bar = main.statusBar()->currentMessage();
    EXPECT_TRUE(bar.startsWith(cancelled)) << bar.toStdString();
    EXPECT_FALSE(bar.contains(words[1])) << bar.toStdString();
    EXPECT_TRUE(bar.contains(words[2])) << bar.toStdString();
    // A box about job 7 takes its word away; the others stay.
    qui.noticeAbout(jobs[2], "");
    bar = main.statusBar()->currentMessage();
    EXPECT_FALSE(bar.contains(words[2])) << bar.toStdString();
    EXPECT_TRUE(bar.contains(cancelled)) << bar.toStdString();
    EXPECT_EQ(place->text(), bar);
    // A word about nothing in particular is shown with them.
    const QString plain = U("PDF ファイル「a.pdf」に保存しました。");
    qui.notice(plain.toStdString());
    bar = main.statusBar()->currentMessage();
    EXPECT_TRUE(bar.startsWith(plain) && bar.contains(cancelled)) << bar.toStdString();
}

// A word is fresh for five seconds from its own coming, not from the last
// word's: of three words, the first (5.5 s before the third) has gone from
// the bar when the third comes, and the second (1.5 s before it) is shown
// with it, the newest first.
TEST(QtUserInterface, AWordIsFreshForFiveSecondsFromItsOwnComing)
{
    MainWithWords main;
    ui::QtUserInterface qui(&main);
    const QString words[] = {U("プリンタ「kv-a」のジョブ 5（柱脚）の印刷が終わりました。"),
                             U("プリンタ「kv-b」のジョブ 6（柱脚）の印刷が終わりました。"),
                             U("プリンタ「kv-c」のジョブ 7（柱脚）の印刷が終わりました。")};
    qui.noticeAbout("urn:uuid:5", words[0].toStdString());
    QTest::qWait(4000);
    qui.noticeAbout("urn:uuid:6", words[1].toStdString());
    QElapsedTimer second;
    second.start();
    QTest::qWait(1500);
    qui.noticeAbout("urn:uuid:7", words[2].toStdString());
    ASSERT_LT(second.elapsed(), ui::QtUserInterface::kWordSeenMs) << "the machine stood still for seconds";
    EXPECT_EQ(main.statusBar()->currentMessage().toStdString(), (words[2] + QChar(0x3000) + words[1]).toStdString());
}

// A box about a job takes the job's word away while it is open, stays open
// beside a word about another job, and closes by itself once a later word
// about its job comes (its end), which is then the only thing about it.
TEST(QtUserInterface, ABoxAboutAJobClosesWhenALaterWordAboutItComes)
{
    MainWithWords main;
    ui::QtUserInterface qui(&main);
    const QString printing = U("プリンタ「kv-a」で印刷しています（ジョブ 5）。");
    const QString other = U("プリンタ「kv-b」のジョブ 6（柱脚）の印刷が終わりました。");
    const QString ended = U("プリンタ「kv-a」のジョブ 5（柱脚）の印刷が終わりました。");
    qui.noticeAbout("urn:uuid:5", printing.toStdString());
    ASSERT_EQ(main.statusBar()->currentMessage(), printing);
    QString under;
    bool openBesideOther = false;
    bool closedByTest = false;
    OnModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        under = main.statusBar()->currentMessage();
        qui.noticeAbout("urn:uuid:6", other.toStdString());
        openBesideOther = box->isVisible();
        qui.noticeAbout("urn:uuid:5", ended.toStdString());
        // A box left open is closed here, so that the test ends.
        QTimer::singleShot(5000, box, [&closedByTest, box] {
            closedByTest = true;
            box->reject();
        });
    });
    qui.messageAbout("urn:uuid:5", "プリンタ「kv-a」のジョブ 5（柱脚）は、印刷されずに待っています。\r用紙がありません", "印刷",
                     ui::MessageKind::Warning);
    // The box does not hold the caller: it stands until its job's end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return openBesideOther && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_FALSE(under.contains(printing)) << "the box left the job's word under it: " << under.toStdString();
    EXPECT_TRUE(openBesideOther) << "a word about another job closed the box";
    EXPECT_FALSE(closedByTest) << "the box stayed open after the job's end";
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_EQ(main.statusBar()->currentMessage().toStdString(), (ended + QChar(0x3000) + other).toStdString());
}

// A question about earlier jobs, left open: a later word about one of them
// (its end) or a box about it takes the place of that job's paragraph, the
// others and the choice staying as they were; a word about a job it does
// not name changes nothing.
TEST(QtUserInterface, AnOpenQuestionTakesALaterWordAboutItsJob)
{
    MainWithWords main;
    ui::QtUserInterface qui(&main);
    const std::vector<ui::AboutPart> parts{
        {{}, "「柱脚」をプリンタ「kv-a」に印刷します。"},
        {"urn:uuid:5", "前回の印刷「柱脚」は、プリンタ「kv-a」のジョブ 5 としてまだ終わっていません（印刷中）。"},
        {"urn:uuid:7", "前回の印刷「柱脚」（プリンタ「kv-a」のジョブ 7）が印刷されたかどうか確かめられませんでした。"},
        {{}, "もう一度印刷しますか？"},
    };
    const std::string ended = "プリンタ「kv-a」のジョブ 5（柱脚）の印刷が終わりました。";
    const std::string stopped = "プリンタ「kv-a」のジョブ 7（柱脚）は印刷されませんでした（取り消し済み）。";
    QString asked, afterOther, afterEnd, afterBox;
    bool choice = false;
    bool secondBox = false;
    OnModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        asked = box->text();
        qui.noticeAbout("urn:uuid:6", "プリンタ「kv-b」のジョブ 6（梁）の印刷が終わりました。");
        afterOther = box->text();
        qui.noticeAbout("urn:uuid:5", ended);
        afterEnd = box->text();
        // A box about job 7 is told in its paragraph: no box of its own.
        qui.messageAbout("urn:uuid:7", stopped, "印刷", ui::MessageKind::Warning);
        afterBox = box->text();
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != box && other->isVisible() && qobject_cast<QMessageBox*>(other)) secondBox = true;
        choice = box->button(QMessageBox::Yes) && box->button(QMessageBox::No) &&
                 box->defaultButton() == box->button(QMessageBox::No);
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    const ui::Answer answer = qui.questionAbout(parts, "印刷", ui::Buttons::YesNo, ui::Answer::No);
    EXPECT_EQ(answer, ui::Answer::Yes);
    // As a box shows it: a line break for each "\r".
    const auto shown = [](const std::vector<ui::AboutPart>& p) {
        std::string t = ui::JoinedParts(p);
        std::replace(t.begin(), t.end(), '\r', '\n');
        return t;
    };
    EXPECT_EQ(asked.toStdString(), shown(parts));
    EXPECT_EQ(afterOther, asked);
    std::vector<ui::AboutPart> expected = parts;
    expected[1].text = ended;
    EXPECT_EQ(afterEnd.toStdString(), shown(expected));
    expected[2].text = stopped;
    EXPECT_EQ(afterBox.toStdString(), shown(expected));
    EXPECT_FALSE(secondBox) << "a box about a job the question names opened beside it";
    EXPECT_TRUE(choice);
}

// A paragraph retold alone (the end of a job another program tells, or
// none): the open question says it, the other paragraphs and the choice
// stay, and no word is shown; with no question open it changes nothing.
TEST(QtUserInterface, AParagraphRetoldAloneChangesTheQuestionOnly)
{
    MainWithWords main;
    ui::QtUserInterface qui(&main);
    const std::vector<ui::AboutPart> parts{
        {{}, "「柱脚」をプリンタ「kv-a」に印刷します。"},
        {"urn:uuid:5", "前回の印刷「柱脚」は、プリンタ「kv-a」のジョブ 5 としてまだ終わっていません（印刷中）。"},
        {{}, "もう一度印刷しますか？"},
    };
    const std::string ended = "プリンタ「kv-a」のジョブ 5（柱脚）の印刷が終わりました。";
    QString retold, bar;
    bool choice = false;
    OnModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        qui.retellAbout("urn:uuid:5", ended);
        retold = box->text();
        bar = main.statusBar()->currentMessage();
        choice = box->defaultButton() == box->button(QMessageBox::No);
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(qui.questionAbout(parts, "印刷", ui::Buttons::YesNo, ui::Answer::No), ui::Answer::No);
    std::vector<ui::AboutPart> expected = parts;
    expected[1].text = ended;
    std::string shown = ui::JoinedParts(expected);
    std::replace(shown.begin(), shown.end(), '\r', '\n');
    EXPECT_EQ(retold.toStdString(), shown);
    EXPECT_TRUE(choice);
    EXPECT_TRUE(bar.isEmpty()) << bar.toStdString();
    qui.retellAbout("urn:uuid:5", "もう閉じた問い");
    EXPECT_TRUE(main.statusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(QApplication::activeModalWidget());
}

// Two boxes at nearly the same time (the second opened inside the first's
// event loop, as two printers' warnings are): the second stands apart from
// the first, whose corner and title stay in sight; a box alone stands where
// Qt puts it.
TEST(QtUserInterface, ABoxOpenedWhileAnotherIsOpenDoesNotStandOnIt)
{
    QWidget owner;
    owner.resize(640, 480);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    ui::QtUserInterface qui(&owner);
    const std::string firstText = "プリンタ「kv-a」のジョブ 5（柱脚）は印刷されませんでした（中止）。";
    const std::string secondText = "プリンタ「kv-b」のジョブ 6（柱脚）は印刷されませんでした（中止）。";
    const struct {
        const char* what;
        bool question;  // the second box asks
    } cases[] = {{"a warning over a warning", false}, {"a question over a warning", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QRect first, second;
        OnModal([&](QWidget* w) {
            auto* box1 = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box1);
            first = box1->frameGeometry();
            // The second box from the first one's event loop, and closed
            // once it is up.
            auto* poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, poll, [&, poll, box1] {
                auto* box2 = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!box2 || box2 == box1 || !box2->isVisible()) return;
                poll->deleteLater();
                poll->stop();
                second = box2->frameGeometry();
                box2->reject();
            });
            QTimer::singleShot(0, box1, [&, box1, poll] {
                poll->start(0);
                if (c.question) qui.question(secondText, "印刷", ui::Buttons::OkCancel);
                else qui.message(secondText, "印刷", ui::MessageKind::Warning);
                box1->reject();
            });
        });
        qui.message(firstText, "印刷", ui::MessageKind::Warning);
        ASSERT_TRUE(first.isValid());
        ASSERT_TRUE(second.isValid()) << "the second box never came up";
        EXPECT_NE(second.topLeft(), first.topLeft());
        EXPECT_FALSE(second.contains(first.topLeft())) << "the second box covers the first one's corner";
        EXPECT_TRUE(owner.screen()->availableGeometry().contains(second));
    }
    // Alone, a box stands where it stood before.
    QRect alone;
    OnModal([&](QWidget* w) {
        alone = w->frameGeometry();
        qobject_cast<QMessageBox*>(w)->reject();
    });
    qui.message(firstText, "印刷", ui::MessageKind::Warning);
    QMessageBox plain(QMessageBox::Warning, U("印刷"), QString::fromStdString(firstText), QMessageBox::Ok, &owner);
    QRect qtPlaces;
    OnModal([&](QWidget* w) {
        qtPlaces = w->frameGeometry();
        qobject_cast<QMessageBox*>(w)->reject();
    });
    plain.setTextFormat(Qt::PlainText);
    plain.exec();
    EXPECT_EQ(alone, qtPlaces);
}


// A box that comes from a queued call while a wait runs (the follower's
// word about a job, a plain message) returns at once: the wait ends when
// its work is done though the box is still open, and the box stays, over
// the window the user works in (not the wait, which takes its windows
// along as it closes); the user then closes it.
TEST(QtUserInterface, AWaitEndsOnTimeUnderABoxThatCameMeanwhile)
{
    MainWithWords main;
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ui::QtUserInterface qui(&main);
    const struct {
        const char* what;
        std::function<void(ui::QtUserInterface&)> open;
    } cases[] = {
        {"a box about a job",
         [](ui::QtUserInterface& q) {
             q.messageAbout("urn:uuid:5", "プリンタ「kv-a」のジョブ 5（柱脚）は、印刷されずに待っています。", "印刷",
                            ui::MessageKind::Warning);
         }},
        {"a plain message",
         [](ui::QtUserInterface& q) { q.message("印刷サーバーが応答しません。", "印刷", ui::MessageKind::Warning); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QMessageBox> box;
        bool closedByGuard = false;
        // Should the box hold the wait, it is closed here so that the test
        // ends; the box then fails the test.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (box) {
                closedByGuard = true;
                box->reject();
            }
        });
        QTimer::singleShot(0, [&] {
            QMetaObject::invokeMethod(qApp, [&] { c.open(qui); }, Qt::QueuedConnection);
        });
        ui::WaitRequest request;
        request.finished = [&] {
            if (!box)
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) {
                        box = b;
                        guard.start(10000);
                    }
            return box && box->isVisible();
        };
        request.intervalMs = 10;
        EXPECT_EQ(qui.wait(request), ui::WaitEnd::Finished);
        guard.stop();
        EXPECT_FALSE(closedByGuard) << "the wait was held until the box closed";
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->parentWidget(), &main);
        QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !box; }));
    }
}

// A word the user must have seen: `seen` runs once the user closes its box,
// by OK, Escape or the window's close, and never where a later word about
// the thing closed it, the program closed it with its other windows as it
// ends, or the window under it went as the program ended.
TEST(QtUserInterface, AWordToBeSeenIsSeenOnlyWhenTheUserClosesItsBox)
{
    const struct {
        const char* what;
        std::function<void(QMessageBox&, ui::QtUserInterface&, std::unique_ptr<MainWithWords>&)> close;
        int seen;
    } cases[] = {
        {"OK", [](QMessageBox& b, auto&, auto&) { QTest::mouseClick(b.button(QMessageBox::Ok), Qt::LeftButton); }, 1},
        {"Escape", [](QMessageBox& b, auto&, auto&) { QTest::keyClick(&b, Qt::Key_Escape); }, 1},
        {"the window's close",
         [](QMessageBox& b, auto&, auto&) {
             // As the window manager's close button brings it.
             QCloseEvent close;
             qt_sendSpontaneousEvent(&b, &close);
         },
         1},
        {"the program's close of its windows (終了)", [](QMessageBox& b, auto&, auto&) { b.close(); }, 0},
        {"a later word about it", [](QMessageBox&, ui::QtUserInterface& q, auto&) { q.noticeAbout("urn:uuid:9", {}); },
         0},
        {"the program's end", [](QMessageBox&, auto&, std::unique_ptr<MainWithWords>& m) { m.reset(); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto main = std::make_unique<MainWithWords>();
        main->activateWindow();
        ui::QtUserInterface qui(main.get());
        int seen = 0;
        qui.messageSeen("urn:uuid:9", "プリンタ「kv-a」のジョブ 9（柱脚）は、印刷されないと伝えましたが、印刷されていました。",
                        "印刷", ui::MessageKind::Information, [&seen] { ++seen; });
        QPointer<QMessageBox> box;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        ASSERT_TRUE(box) << "no box";
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        EXPECT_EQ(seen, 0) << "seen before the box was closed";
        c.close(*box, qui, main);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !box; }));
        QApplication::processEvents();
        EXPECT_EQ(seen, c.seen);
    }
}

// A question open about a job: a word about that job, to be seen or not,
// goes into its paragraph and opens no box of its own; the word to be seen
// is seen once the question is answered. Its paragraph retold with a longer
// or a shorter text, the question's buttons stay where they are, under the
// pointer.
TEST(QtUserInterface, AQuestionTakesAJobsWordInItsParagraphWithItsButtonsStill)
{
    MainWithWords main;
    ui::QtUserInterface qui(&main);
    const std::vector<ui::AboutPart> parts{
        {{}, "「柱脚」をプリンタ「kv-a」に印刷します。"},
        {"urn:uuid:5", "前回の印刷「柱脚」は、プリンタ「kv-a」で印刷されませんでした。"},
        {{}, "もう一度印刷しますか？"},
    };
    const std::string longer =
        "プリンタ「kv-a」のジョブ 5（柱脚）は、印刷されないと伝えましたが、そのあと印刷されていました。用紙の向きと枚数を"
        "プリンタで確かめてください。もう一度印刷すると、同じものが二度出ます。";
    const std::string shorter = "ジョブ 5 は印刷されました。";
    int seen = 0;
    int seenBeforeAnswer = -1;
    bool secondBox = false;
    QString told;
    std::vector<std::pair<QString, QPoint>> moved;  // a button that moved, and by how much
    OnModal([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_TRUE(box);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const auto buttons = [box] {
            std::vector<QPoint> at;
            for (QAbstractButton* b : box->buttons()) at.push_back(b->mapToGlobal(QPoint()));
            return at;
        };
        const std::vector<QPoint> before = buttons();
        for (const std::string& text : {longer, shorter}) {
            qui.retellAbout("urn:uuid:5", text);
            QApplication::processEvents();
            const std::vector<QPoint> after = buttons();
            for (std::size_t i = 0; i < after.size(); ++i)
                if (after[i] != before[i]) moved.emplace_back(QString::fromStdString(text), after[i] - before[i]);
        }
        qui.messageSeen("urn:uuid:5", longer, "印刷", ui::MessageKind::Information, [&seen] { ++seen; });
        qui.messageAbout("urn:uuid:5", longer, "印刷", ui::MessageKind::Warning);
        for (QWidget* other : QApplication::topLevelWidgets())
            if (other != box && other->isVisible() && qobject_cast<QMessageBox*>(other)) secondBox = true;
        told = box->text();
        seenBeforeAnswer = seen;
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    EXPECT_EQ(qui.questionAbout(parts, "印刷", ui::Buttons::YesNo, ui::Answer::No), ui::Answer::No);
    for (const auto& [text, by] : moved)
        ADD_FAILURE() << "a button moved by " << by.x() << "," << by.y() << " as the paragraph said " << text.toStdString();
    EXPECT_FALSE(secondBox) << "a word about the job the question names opened a box beside it";
    EXPECT_TRUE(told.contains(QString::fromStdString(longer))) << told.toStdString();
    EXPECT_EQ(seenBeforeAnswer, 0);
    EXPECT_EQ(seen, 1);
}

}  // namespace
