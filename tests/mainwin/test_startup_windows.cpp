// The splash window, the terms of use, the now-loading window and the About
// box, on the sample catalogue with the settings in an ini file of the test's
// own. Refusing the terms runs a counting hook here, never the real end.
#include "engine/kv.h"
#include "mainwin/flmImmunity.h"
#include "mainwin/frmAbout.h"
#include "mainwin/frmMain.h"
#include "mainwin/frmNowLoading.h"
#include "mainwin/frmSplash.h"
#include "mainwin/version_text.h"
#include "model/globals.h"
#include "model/project_commands.h"
#include "tests/platform/ui/scripted_ui.h"
#include "widgets/zDLGetSys_Vendra.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace model;
using ui::testing::ScopedUi;
using ui::testing::ScriptedUi;

// Checks the program's start-up windows (the splash, the terms-of-use dialog, the now-loading
// window and the About box) and the version text they display. Each fixture test gets a fresh
// per-process temp folder, a main window over the sample catalogue with its own ini store, and an
// EndProgram hook that only counts. Modal dialogs are driven by onModal, a zero-interval poll that
// acts once on the first active modal widget. waitFor spins the event loop until a condition
// holds. Comparing the temp folder's listing before and after a test shows that nothing was
// written.
QString U(const char* s) { return QString::fromUtf8(s); }

// The version text of the project's own version ("5.6" has revision 0).
QString ProjectVersionText()
{
    const QStringList parts = QString::fromLatin1(KV_PROJECT_VERSION).split('.');
    // QStringList::value returns an empty string for a missing index, and toInt of that is 0, so a
    // missing part becomes 0.
    return VersionText(parts.value(0).toInt(), parts.value(1).toInt(), parts.value(2).toInt());
}

// The minor part keeps two digits and the revision four, e.g. 123 → "23" and 12345 → "2345"; {4,
// 1999, 1234567} gives 1999 → "99" and 1234567 → "4567". The major part is not cut (12 stays
// "12"), but negative values in every part show as zeros.
TEST(VersionText, TwoDigitMinorAndFourDigitRevision)
{
    const struct {
        int major, minor, revision;
        const char* text;
    } cases[] = {
        {5, 1, 1, "Version 5.01.0001"},
        {5, 6, 0, "Version 5.06.0000"},
        {0, 0, 0, "Version 0.00.0000"},
        {12, 10, 100, "Version 12.10.0100"},
        {1, 99, 9999, "Version 1.99.9999"},
        // Beyond their widths only the last digits stay.
        {2, 100, 10000, "Version 2.00.0000"},
        {3, 123, 12345, "Version 3.23.2345"},
        {4, 1999, 1234567, "Version 4.99.4567"},
        {-1, -5, -7, "Version 0.00.0000"},
    };
    // The inputs are streamed after the expectation so that a failing case names itself.
    for (const auto& c : cases)
        EXPECT_EQ(VersionText(c.major, c.minor, c.revision), U(c.text))
            << c.major << "." << c.minor << "." << c.revision;
}

// Each test runs against a new frmMain, with its settings redirected under a temp folder and the
// program's end replaced by a counter.
class StartupWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps concurrent test processes apart. remove_all first clears anything
        // left by an earlier run that had the same id.
        dir_ = std::filesystem::temp_directory_path() / ("kv startup " + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Where the native format is file based, settings written through a default-constructed
        // QSettings go under this folder, so settingsFiles would list them.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.string()));
        iniPath_ = QString::fromStdString((dir_ / "settings.ini").string());
        // QSettings writes only when there is something to store, so the file stays absent unless
        // the window writes a setting.
        ini_ = std::make_unique<QSettings>(iniPath_, QSettings::IniFormat);
        // Clearing gKv before StartProgram keeps a previous test's catalogue from carrying over.
        gKv.reset();
        StartProgram(KV_SAMPLE_DIR, "");
        // An existing gzDLGetSys is kept; one is installed only when none is present.
        if (!gzDLGetSys) gzDLGetSys = std::make_shared<zDLGetSys_Vendra>();
        // The real hook is saved so TearDown can restore it. The replacement counts calls into
        // `ended` instead.
        savedEnd_ = flmImmunity::EndProgram;
        flmImmunity::EndProgram = [this] { ++ended; };
        makeMain();
    }
    void TearDown() override
    {
        // A QPointer is null for polls that already ran and were deleted, and deleting null does
        // nothing. Polls whose modal never came are removed here so they cannot fire into the next
        // test.
        for (const QPointer<QTimer>& t : polls_) delete t.data();
        HideNowLoading();
        w.reset();
        ini_.reset();
        gKv.reset();
        // Some tests set gDataChanged to true; it is reset so later tests start unchanged.
        gDataChanged = false;
        // The hook is restored last, after the windows that could call it are gone.
        flmImmunity::EndProgram = savedEnd_;
        std::filesystem::remove_all(dir_);
    }

    void makeMain()
    {
        w = std::make_unique<frmMain>();
        w->programFolder = KV_SAMPLE_DIR;
        // The window reads and writes through the test's ini store rather than the user's default
        // settings.
        w->setSettingsStore(ini_.get());
    }

    // Runs `act` on the modal window as soon as one is up, once.
    void onModal(std::function<void(QWidget*)> act)
    {
        // Parenting the timer to qApp keeps it alive across a main window being reset.
        auto* poll = new QTimer(qApp);
        polls_.emplace_back(poll);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                // The timer is stopped and scheduled for deletion before `act` runs. `act` may
                // spin events or open another modal, and the poll must not fire again meanwhile.
                poll->stop();
                poll->deleteLater();
                act(m);
            }
        });
        // A zero interval fires on each pass of whichever event loop is running, including the
        // nested loop of a modal exec.
        poll->start(0);
    }

    // Lets events run until `done` holds or a few seconds went by.
    static bool waitFor(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(5000);
        while (!done() && !deadline.hasExpired()) QTest::qWait(20);
        // done is checked once more, so the result reflects the final state even when the deadline
        // expired.
        return done();
    }

    // Nothing written anywhere: neither the window's store nor the user's.
    std::vector<std::string> settingsFiles() const
    {
        std::vector<std::string> names;
        // Every path under the temp folder is listed, folders included. Tests compare two listings
        // rather than looking for one file name.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) names.push_back(e.path().string());
        return names;
    }

    std::unique_ptr<frmMain> w;
    int ended = 0;

private:
    std::filesystem::path dir_;
    QString iniPath_;
    std::unique_ptr<QSettings> ini_;
    std::function<void()> savedEnd_;
    std::vector<QPointer<QTimer>> polls_;
};

// What the terms dialog looked like when it came up.
struct TermsSeen {
    int shown = 0;
    bool isTerms = false;
    bool mainVisible = false;
    bool splashGone = false;
    bool modalOverMain = false;
    QString title;
    bool refuseIsDefault = false;
    // acceptIsDefault starts true and the other flags start false, so if the dialog was never
    // inspected, the test's expectations fail.
    bool acceptIsDefault = true;
    bool focusOnRefuse = false;
    QPoint pos, centredPos;
};

// Records the terms dialog, then presses Enter or clicks "同意する".
void ActOnTerms(QWidget* m, TermsSeen& seen, const QPointer<frmSplash>& splash, QWidget* main, bool enter)
{
    ++seen.shown;
    auto* dlg = qobject_cast<flmImmunity*>(m);
    seen.isTerms = dlg;
    seen.mainVisible = main->isVisible();
    // A null QPointer means the splash has deleted itself, which also counts as gone.
    seen.splashGone = !splash || !splash->isVisible();
    // Any modal that is not the terms dialog is closed so the wait can finish. isTerms records the
    // mismatch.
    if (!dlg) {
        m->close();
        return;
    }
    seen.modalOverMain = dlg->isModal() && dlg->parentWidget() == main;
    seen.title = dlg->windowTitle();
    seen.refuseIsDefault = dlg->cmdNotAccept->isDefault();
    seen.acceptIsDefault = dlg->cmdAccept->isDefault();
    seen.focusOnRefuse = dlg->focusWidget() == dlg->cmdNotAccept;
    const QRect mg = main->frameGeometry();
    const QRect own = dlg->frameGeometry();
    seen.pos = own.topLeft();
    // The expected position centres the dialog's frame on the main window's frame. For example, a
    // main frame at (100,50) sized 800x600 and a dialog of 400x300 give (100+400-200, 50+300-150)
    // = (300,200).
    seen.centredPos = QPoint(qRound(mg.width() / 2.0 + mg.x() - own.width() / 2.0),
                             qRound(mg.height() / 2.0 + mg.y() - own.height() / 2.0));
    // Enter goes to the focused widget. With focus and the default on "同意しない", Enter refuses. The
    // dialog itself is the fallback when nothing has focus.
    if (enter)
        QTest::keyClick(dlg->focusWidget() ? dlg->focusWidget() : dlg, Qt::Key_Return);
    else
        dlg->cmdAccept->click();
}

TEST_F(StartupWindows, SplashShowsTheVersionThenTheMainWindowWithTheTermsOverIt)
{
    const struct {
        const char* name;
        bool enter;      // Enter in the terms, else "同意する"
        int endsProgram;
    } cases[] = {{"Enter refuses", true, 1}, {"accepted", false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ended = 0;
        const std::vector<std::string> filesBefore = settingsFiles();
        // The QPointer turns null if the splash deletes itself, which the later check relies on.
        QPointer<frmSplash> splash = new frmSplash(w.get());
        splash->show();
        EXPECT_EQ(splash->lblVersion->text(), ProjectVersionText());
        EXPECT_EQ(splash->Label1->text(), LegalNotice());
        EXPECT_TRUE(splash->Timer1->isActive());
        EXPECT_TRUE(splash->Timer1->isSingleShot());
        // The splash has a one-second single-shot timer; the wait further down is longer than
        // this.
        EXPECT_EQ(splash->Timer1->interval(), 1000);
        EXPECT_FALSE(w->isVisible());

        TermsSeen seen;
        QWidget* main = w.get();
        onModal([&seen, splash, main, enter = c.enter](QWidget* m) { ActOnTerms(m, seen, splash, main, enter); });
        // The test waits until the terms were seen and no modal remains, i.e. the dialog has
        // closed.
        ASSERT_TRUE(waitFor([&] { return seen.shown > 0 && !QApplication::activeModalWidget(); }));
        EXPECT_TRUE(seen.isTerms);
        EXPECT_TRUE(seen.mainVisible);
        EXPECT_TRUE(seen.splashGone);
        EXPECT_TRUE(seen.modalOverMain);
        EXPECT_EQ(seen.title, U("利用規約"));
        EXPECT_TRUE(seen.refuseIsDefault);
        EXPECT_FALSE(seen.acceptIsDefault);
        EXPECT_TRUE(seen.focusOnRefuse);
        // One pixel of slack allows for the rounding of half-pixel centres.
        EXPECT_LE((seen.pos - seen.centredPos).manhattanLength(), 1);
        EXPECT_EQ(ended, c.endsProgram);
        EXPECT_TRUE(w->isVisible());
        // Neither refusing nor accepting may create or remove any file in the settings folder.
        EXPECT_EQ(settingsFiles(), filesBefore);

        // Once per start: the splash is gone and nothing opens the terms again.
        QTest::qWait(1300);
        // Past the one-second timer, the splash must have deleted itself.
        EXPECT_FALSE(splash);
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_EQ(seen.shown, 1);
        // Each case starts on a new main window, so the terms can come up once again.
        w.reset();
        makeMain();
    }
}

TEST_F(StartupWindows, TermsTextIsSixNumberedParagraphs)
{
    // Paragraphs are split on blank lines. Each must start with its full-width number and contain
    // no line break of its own.
    const QStringList paragraphs = flmImmunity::TermsText().split(U("\n\n"));
    ASSERT_EQ(paragraphs.size(), 6);
    const char* const numbers[] = {"１．", "２．", "３．", "４．", "５．", "６．"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(paragraphs[i].startsWith(U(numbers[i]))) << i;
        EXPECT_FALSE(paragraphs[i].contains('\n')) << i;
    }
    // The dialog can be built without a parent to check its texts.
    flmImmunity dlg(nullptr);
    EXPECT_EQ(dlg.Label1->text(), flmImmunity::TermsText());
    EXPECT_EQ(dlg.Label2->text(), U("同意いただけますか？"));
    EXPECT_EQ(dlg.cmdAccept->text(), U("同意する"));
    EXPECT_EQ(dlg.cmdNotAccept->text(), U("同意しない"));
}

TEST_F(StartupWindows, TheDialogAloneEndsOnRefusalWithoutAQuestion)
{
    ScriptedUi u;
    ScopedUi scope(u);
    w->show();
    // Events are processed so the window is mapped and its frame geometry is real before it is
    // moved.
    QApplication::processEvents();
    // Partly off the screen: the dialog centres on it as far as the screen
    // allows, its whole frame on it.
    w->move(-500, -400);
    QApplication::processEvents();
    // gDataChanged is set so it can be shown that the dialog alone asks nothing about saving and
    // leaves the flag as it was.
    gDataChanged = true;
    const std::vector<std::string> filesBefore = settingsFiles();

    bool wasTerms = false;
    QPoint pos, centredPos;
    QWidget* main = w.get();
    onModal([&](QWidget* m) {
        auto* dlg = qobject_cast<flmImmunity*>(m);
        wasTerms = dlg;
        if (!dlg) {
            m->close();
            return;
        }
        const QRect mg = main->frameGeometry();
        const QRect own = dlg->frameGeometry();
        pos = own.topLeft();
        const QRect area = dlg->screen()->availableGeometry();
        // The centre is clamped to the available area's left and top. For example, a main frame at
        // x = -500 that is 800 wide, with a 400-wide dialog, gives -500+400-200 = -300, raised to
        // area.left().
        centredPos = QPoint(
            std::max(area.left(), qRound(mg.width() / 2.0 + mg.x() - own.width() / 2.0)),
            std::max(area.top(), qRound(mg.height() / 2.0 + mg.y() - own.height() / 2.0)));
        dlg->cmdNotAccept->click();
    });
    // Refusing makes ShowModal return Rejected.
    EXPECT_EQ(flmImmunity::ShowModal(w.get()), QDialog::Rejected);
    EXPECT_TRUE(wasTerms);
    EXPECT_LE((pos - centredPos).manhattanLength(), 1) << pos.x() << "," << pos.y();
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(u.questions.empty());
    EXPECT_TRUE(u.messages.empty());
    EXPECT_EQ(settingsFiles(), filesBefore);
    EXPECT_TRUE(gDataChanged);
}

TEST_F(StartupWindows, AHookThatHoldsTheRefusalKeepsTheDialogOpen)
{
    w->show();
    QApplication::processEvents();
    int asked = 0;
    bool stillOpen = false;
    onModal([&](QWidget* m) {
        auto* dlg = qobject_cast<flmImmunity*>(m);
        if (!dlg) {
            m->close();
            return;
        }
        dlg->cmdNotAccept->click();
        stillOpen = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
        // Once the refusal is held, accepting still has to close the dialog with Accepted.
        dlg->cmdAccept->click();
    });
    // The second argument is called when the user refuses. Returning false keeps the dialog open
    // and skips EndProgram.
    EXPECT_EQ(flmImmunity::ShowModal(w.get(),
                                     [&] {
                                         ++asked;
                                         return false;
                                     }),
              QDialog::Accepted);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(ended, 0);
}

TEST_F(StartupWindows, TheHelpMenuOffersToSaveBeforeTheRefusalEnds)
{
    ScriptedUi u;
    ScopedUi scope(u);
    w->show();
    QApplication::processEvents();
    gDataChanged = true;
    // The first refusal is answered Cancel, which must keep the dialog open without ending. The
    // second is answered No, which must end the program without saving.
    u.answers = {ui::Answer::Cancel, ui::Answer::No};
    bool openAfterCancel = false;
    int endedAfterCancel = -1;
    onModal([&](QWidget* m) {
        auto* dlg = qobject_cast<flmImmunity*>(m);
        if (!dlg) {
            m->close();
            return;
        }
        dlg->cmdNotAccept->click();
        openAfterCancel = dlg->isVisible();
        endedAfterCancel = ended;
        dlg->cmdNotAccept->click();
    });
    // Triggering the Help menu item opens the terms dialog; the scripted answers drive the save
    // questions.
    w->mnuHelpImmunity->trigger();
    EXPECT_TRUE(openAfterCancel);
    EXPECT_EQ(endedAfterCancel, 0);
    ASSERT_EQ(u.questions.size(), 2u);
    EXPECT_EQ(u.questions[0], "データが変更されています。\r登録しますか？");
    EXPECT_EQ(ended, 1);
    // The flag is cleared here as well as in TearDown, since the test set it.
    gDataChanged = false;
}

// What the About box showed and did.
struct AboutSeen {
    bool isAbout = false;
    bool ownedByMain = false;
    QString title, appTitle, version, description, ok, sysInfo;
    bool hasIcon = false;
    // u.messages.size() is recorded at the moment "ｼｽﾃﾑ情報" was clicked, to show that exactly one
    // message came from it.
    size_t messagesAfterSysInfo = 0;
    bool openAfterSysInfo = false;
};

TEST_F(StartupWindows, AboutShowsTheProgramAndStaysOpenWithoutSystemInformation)
{
    ScriptedUi u;
    ScopedUi scope(u);
    w->show();
    QApplication::processEvents();
    AboutSeen seen;
    QWidget* main = w.get();
    // u is captured by reference so the message count can be read inside the modal's loop.
    onModal([&seen, &u, main](QWidget* m) {
        auto* dlg = qobject_cast<frmAbout*>(m);
        seen.isAbout = dlg;
        if (!dlg) {
            m->close();
            return;
        }
        seen.ownedByMain = dlg->parentWidget() == main;
        seen.title = dlg->windowTitle();
        seen.appTitle = dlg->lblTitle->text();
        seen.version = dlg->lblVersion->text();
        seen.description = dlg->lblDescription->text();
        seen.ok = dlg->cmdOK->text();
        seen.sysInfo = dlg->cmdSysInfo->text();
        seen.hasIcon = !dlg->picIcon->pixmap().isNull();
        dlg->cmdSysInfo->click();
        seen.messagesAfterSysInfo = u.messages.size();
        // After the information message, the About box must still be the active modal.
        seen.openAfterSysInfo = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
        dlg->cmdOK->click();
    });
    EXPECT_EQ(frmAbout::ShowModal(w.get()), QDialog::Accepted);
    EXPECT_TRUE(seen.isAbout);
    EXPECT_TRUE(seen.ownedByMain);
    EXPECT_EQ(seen.title, U("ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(seen.appTitle, U("ヴェンドラS＆SRC柱脚検討"));
    EXPECT_EQ(seen.version, ProjectVersionText());
    const QStringList lines = {
        U("ヴェンドラソルヴェナス工法，ヴェンドラコルヴァン・ルモ工法と"),
        U("ヴェンドラオルタコルヴァン工法の柱脚選定が行えます。"),
        "",
        U("BCR材とBCP材柱に対応"),
        U("XY両方向応力同時検討可能"),
        U("SRC造用オルタコルヴァンの検討可能"),
        U("一貫計算ソフトからのデータインポート対応"),
        "",
        LegalNotice(),
    };
    EXPECT_EQ(seen.description.split('\n'), lines);
    // The notice must have text, so the last description line is really checked.
    EXPECT_FALSE(LegalNotice().isEmpty());
    EXPECT_EQ(seen.ok, "OK");
    EXPECT_EQ(seen.sysInfo, U("ｼｽﾃﾑ情報(&S)..."));
    EXPECT_TRUE(seen.hasIcon);
    EXPECT_EQ(seen.messagesAfterSysInfo, 1u);
    EXPECT_TRUE(seen.openAfterSysInfo);
    ASSERT_EQ(u.messages.size(), 1u);
    EXPECT_EQ(u.messages[0].text, "現時点ではｼｽﾃﾑ情報を使用できません");
    EXPECT_EQ(u.messages[0].title, "ヴェンドラS＆SRC柱脚検討");
    EXPECT_EQ(u.messages[0].kind, ui::MessageKind::Information);
}

TEST_F(StartupWindows, NoRegistryHereSoNoKeyValue)
{
    frmAbout about;
    std::string value = "stale";
    // The lookup must fail and also empty the output string, even though it held text before.
    EXPECT_FALSE(about.GetKeyValue(static_cast<std::int32_t>(0x80000002u), "SOFTWARE", "PATH", value));
    EXPECT_EQ(value, "");
}

TEST_F(StartupWindows, NowLoadingIsCentredOnTheMainWindowWhereverItStands)
{
    // The places include negative coordinates and sizes both wider and narrower than the loading
    // window.
    const QRect places[] = {
        {0, 0, 640, 480}, {300, 200, 640, 480}, {37, 411, 901, 333}, {-150, -90, 500, 400}, {1200, 900, 260, 150},
    };
    for (const QRect& place : places) {
        SCOPED_TRACE(QString("%1,%2 %3x%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height())
                         .toStdString());
        QWidget main;
        main.setGeometry(place);
        main.show();
        QApplication::processEvents();
        ShowNowLoading(&main);
        frmNowLoading* n = NowLoadingWindow();
        ASSERT_TRUE(n);
        EXPECT_TRUE(n->isVisible());
        EXPECT_EQ(n->Label1->text(), U("データ取得中です。"));
        EXPECT_EQ(n->Label1->parentWidget(), n->Frame1);
        const QRect m = main.frameGeometry();
        const QRect own = n->frameGeometry();
        // The loading window is centred on the main window's frame, within one pixel of rounding.
        EXPECT_NEAR(own.y(), m.y() + (m.height() - own.height()) / 2.0, 1);
        EXPECT_NEAR(own.x(), m.x() + (m.width() - own.width()) / 2.0, 1);
        // Shown again while it is up: still the one window.
        ShowNowLoading(&main);
        EXPECT_EQ(NowLoadingWindow(), n);
        HideNowLoading();
        // Hiding it clears NowLoadingWindow, so the next place starts with none.
        EXPECT_FALSE(NowLoadingWindow());
    }
    HideNowLoading();  // none up: nothing happens
    EXPECT_FALSE(NowLoadingWindow());
}

// Centred on a main window smaller than itself at the screen's top left
// corner, the terms of use and the loading window are moved into the
// screen's available area, title bar and all, not left above or beside it.
TEST_F(StartupWindows, AWindowCentredOnASmallMainWindowAtTheScreensCornerLiesOnTheScreen)
{
    const struct {
        const char* what;
        QRect main;
    } cases[] = {{"at the top left corner", {0, 0, 180, 90}}, {"partly above and left of it", {-60, -30, 150, 60}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget main;
        main.setGeometry(c.main);
        main.show();
        QApplication::processEvents();
        const QRect area = main.screen()->availableGeometry();
        {
            flmImmunity terms(&main);
            terms.show();
            QApplication::processEvents();
            // The dialog must be wider than the main window, or centring would not push it off the
            // screen and the case would prove nothing.
            ASSERT_GT(terms.frameGeometry().width(), c.main.width()) << "the terms are no larger than the main window";
            EXPECT_TRUE(area.contains(terms.frameGeometry()))
                << "terms at " << terms.frameGeometry().x() << "," << terms.frameGeometry().y();
            terms.close();
        }
        ShowNowLoading(&main);
        frmNowLoading* n = NowLoadingWindow();
        ASSERT_TRUE(n);
        EXPECT_TRUE(area.contains(n->frameGeometry()))
            << "loading window at " << n->frameGeometry().x() << "," << n->frameGeometry().y();
        HideNowLoading();
    }
}

TEST_F(StartupWindows, Screenshots)
{
    const QString out = QString(KV_TEST_OUT_DIR);
    QDir().mkpath(out);

    auto* splash = new frmSplash;
    splash->show();
    // The splash timer is stopped so the splash cannot close itself before it is grabbed.
    splash->Timer1->stop();
    QApplication::processEvents();
    EXPECT_TRUE(splash->grab().save(out + "/startup_splash.png"));
    // The splash has no parent, so it is deleted by hand.
    delete splash;

    w->show();
    QApplication::processEvents();
    flmImmunity terms(w.get());
    terms.show();
    QApplication::processEvents();
    EXPECT_TRUE(terms.grab().save(out + "/startup_terms.png"));
    terms.close();

    frmAbout about(w.get());
    about.show();
    QApplication::processEvents();
    EXPECT_TRUE(about.grab().save(out + "/about.png"));
    about.close();

    // The loading window is grabbed while up and then hidden, so TearDown finds none.
    ShowNowLoading(w.get());
    ASSERT_TRUE(NowLoadingWindow());
    EXPECT_TRUE(NowLoadingWindow()->grab().save(out + "/now_loading.png"));
    HideNowLoading();
}

}  // namespace
