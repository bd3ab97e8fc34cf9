// The main window's load, resize rules and close, with the settings in an
// ini file of the test's own and the user's answers scripted.
#include "drawing/globals.h"
#include "engine/kv.h"
#include "mainwin/frmMain.h"
#include "model/globals.h"
#include "model/project_commands.h"
#include "platform/qt/grid/flexgrid.h"
#include "platform/qt/picture_box.h"
#include "model/base_data.h"
#include "model/rebar_handover.h"
#include "tests/platform/qt/test_screens.h"
#include "tests/platform/qt_grid/glyph_ink.h"
#include "tests/platform/ui/scripted_ui.h"
#include "widgets/zDLGetSys_Vendra.h"

#include <QApplication>
#include <QComboBox>
#include <QRadioButton>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace model;
using ui::Answer;
using ui::testing::ScopedUi;
using ui::testing::ScriptedUi;

const char* const kAskRegister = "データが変更されています。\r登録しますか？";
const char* const kAskOverwrite = "データが変更されています。\r上書きしますか？";

// Gives each test a private temporary folder and ini file, plus the global state that start-up
// fills in, so tests neither read nor change the user's real settings.
class Lifecycle : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps parallel runs apart. The folder name has a space in it, which is
        // why command lines below quote the project path.
        dir_ = std::filesystem::temp_directory_path() / ("kv lifecycle " + std::to_string(::getpid()));
        // Clears whatever an earlier run left behind under the same name, so every test starts
        // from an empty folder and an empty ini.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Start-up reads the user's store: keep it away from the real one.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(dir_.string()));
        // The ini file starts out absent. Until something is written, iniBytes returns an empty
        // array.
        iniPath_ = QString::fromStdString((dir_ / "settings.ini").string());
        ini_ = std::make_unique<QSettings>(iniPath_, QSettings::IniFormat);
        // Start-up is expected to fill both folders with the sample folder or the stored paths, so
        // they are emptied first. Otherwise a value left by an earlier test would pass the folder
        // checks.
        gFileDir.clear();
        gImportDir.clear();
        // Cleared so that FirstStartWithAnEmptyStore proves start-up sets the flag rather than
        // inheriting it.
        drawing::gNTFlag = false;
    }
    void TearDown() override
    {
        // The window holds a raw pointer to ini_ (see openWindow), so the window is destroyed
        // before the store it points to.
        w.reset();
        ini_.reset();
        gKv.reset();
        // Puts the globals the tests change back to the values a fresh start-up expects, so one
        // test's edits cannot leak into the next.
        gAutoRefresh = true;
        gShortLoadKind = 0;
        gDataChanged = false;
        std::filesystem::remove_all(dir_);
    }

    // Writes each pair under the Settings group, the group that stored() reads back. The sync
    // makes the file on disk match before the window starts and reads it.
    void store(const std::map<std::string, std::string>& values)
    {
        ini_->beginGroup("Settings");
        for (const auto& [k, v] : values) ini_->setValue(QString::fromStdString(k), QString::fromStdString(v));
        ini_->endGroup();
        ini_->sync();
    }
    QString stored(const char* key)
    {
        // Syncs before reading so the value reflects what the window wrote on close through the
        // same QSettings object.
        ini_->sync();
        return ini_->value(QStringLiteral("Settings/") + key).toString();
    }
    QByteArray iniBytes()
    {
        ini_->sync();
        QFile f(iniPath_);
        // An ini file that cannot be opened, such as one never written, gives an empty array.
        // MinimisedWindowWritesNothing relies on this.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Start-up as the program does it, then the window shown (which loads it).
    void start(const std::string& commandLine = "")
    {
        // Drops the previous program state so that StartProgram builds the default project and
        // settings from scratch.
        gKv.reset();
        StartProgram(KV_SAMPLE_DIR, commandLine);
        openWindow();
    }
    void openWindow()
    {
        // Created only when absent, because a successful close releases gzDLGetSys (checked in
        // UnchangedProjectClosesWithoutAQuestionAndWritesAllKeys). A later start in the same test
        // would otherwise find it missing.
        if (!gzDLGetSys) gzDLGetSys = std::make_shared<zDLGetSys_Vendra>();
        w = std::make_unique<frmMain>();
        w->programFolder = KV_SAMPLE_DIR;
        // The window reads and writes settings through this pointer instead of the user's store;
        // ini_ keeps ownership.
        w->setSettingsStore(ini_.get());
        w->show();
        // Lets the load that show triggers run, so the checks that follow see the loaded window.
        QApplication::processEvents();
    }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::unique_ptr<frmMain> w;
    std::filesystem::path dir_;
    QString iniPath_;
    std::unique_ptr<QSettings> ini_;
};

// ---- Load ----

TEST_F(Lifecycle, FirstStartWithAnEmptyStore)
{
    // With an empty store, every value checked below is a default: the design geometry in twips,
    // the sample folder for both folders, and a caption naming untitled.kud.
    start();
    EXPECT_EQ(w->Left(), 1005);
    EXPECT_EQ(w->Top(), 495);
    EXPECT_EQ(w->Width(), 12840);
    EXPECT_EQ(w->Height(), 10905);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("柱脚検討 -\"untitled.kud\""));
    EXPECT_TRUE(gAutoRefresh);
    EXPECT_TRUE(drawing::gNTFlag);
    EXPECT_EQ(gFileDir, KV_SAMPLE_DIR);
    EXPECT_EQ(gImportDir, KV_SAMPLE_DIR);
    EXPECT_EQ(w->helpFile, std::string(KV_SAMPLE_DIR) + "/Kolvan.chm");
    EXPECT_EQ(gShortLoadKind, 0);
    EXPECT_FALSE(gDataChanged);
    EXPECT_FALSE(w->mblnLoading);
    EXPECT_FALSE(w->mblnFillingRoutes);
    // Column 1 is shown and the table takes clicks again.
    EXPECT_EQ(gCurCol, 1);
    // Rows 4 and 8 of column 2 hold values of the first column, so non-empty text shows the table
    // was filled during load.
    EXPECT_FALSE(w->grdView1->TextMatrix(4, 2).isEmpty());
    EXPECT_FALSE(w->grdView1->TextMatrix(8, 2).isEmpty());
    EXPECT_FALSE(w->mblnGridQuiet);
    // Captions from the string table where the design carries an id.
    EXPECT_EQ(w->Frame3->title(), QStringLiteral("構造種別"));
    EXPECT_EQ(w->cmdFlgReflesh->text(), QStringLiteral("応力表･耐力図の更新する。"));
}

TEST_F(Lifecycle, StoredGeometryGoesThroughTheSizeRules)
{
    // Each case stores one key and gives the geometry expected afterwards. Width always comes out
    // as 12840, whether 5000 or 20000 was stored. A height of 9000 is raised to the least height
    // 10905, while 12000 is kept. Text that is not a number, an empty value and 1e300 fall back to
    // the defaults.
    struct Case {
        const char* key;
        const char* value;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"MainWidth", "5000", 1005, 495, 12840, 10905},
        {"MainWidth", "20000", 1005, 495, 12840, 10905},
        {"MainHeight", "9000", 1005, 495, 12840, 10905},
        {"MainHeight", "12000", 1005, 495, 12840, 12000},
        {"MainLeft", "1500", 1500, 495, 12840, 10905},
        {"MainTop", "300", 1005, 300, 12840, 10905},
        {"MainLeft", "abc", 1005, 495, 12840, 10905},
        {"MainTop", "", 1005, 495, 12840, 10905},
        {"MainHeight", "1e300", 1005, 495, 12840, 10905},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // Cleared before each case so only that case's key is stored.
        ini_->clear();
        store({{c.key, c.value}});
        start();
        EXPECT_EQ(w->Left(), c.left);
        EXPECT_EQ(w->Top(), c.top);
        EXPECT_EQ(w->Width(), c.width);
        EXPECT_EQ(w->Height(), c.height);
        // Destroyed before the next start, so each case builds a new window from its own store.
        w.reset();
    }
}

TEST_F(Lifecycle, ResizeRulesUndoWidthRaiseHeightAndKeepTheTableAboveTheStatusBar)
{
    start();
    // A smaller window is undone: width and height return to the design values.
    w->resize(400, 300);
    QApplication::processEvents();
    EXPECT_EQ(w->Width(), 12840);
    EXPECT_EQ(w->Height(), 10905);
    // Growing by 40 pixels is kept. At the 15 twips per pixel that the expectation assumes, that
    // is 10905 + 600 = 11505 twips.
    w->resize(w->width(), w->height() + 40);
    QApplication::processEvents();
    EXPECT_EQ(w->Width(), 12840);
    EXPECT_EQ(w->Height(), 10905 + 40 * 15);

    // After the resize, the table sits 60 twips above the status bar and keeps its 3285-twip
    // height.
    const QRect grid = w->TwipsRect(w->grdView1);
    const int status = static_cast<int>(w->sbStatusBar->sizeHint().height() * w->TwipsPerPixelY());
    EXPECT_EQ(grid.top(), w->ScaleHeight() - status - grid.height() - 60);
    EXPECT_EQ(grid.height(), 3285);
    // Frames 1 and 2 sit 2085 + 720 twips above the table and move with it, and the list ends 60
    // twips above them. The input button sits 375 + 120 twips above the table.
    EXPECT_EQ(w->TwipsRect(w->Frame1).top(), grid.top() - 2085 - 720);
    EXPECT_EQ(w->TwipsRect(w->Frame2).top(), grid.top() - 2085 - 720);
    EXPECT_EQ(w->TwipsRect(w->grdList).height(), w->TwipsRect(w->Frame1).top() - 1590 - 60);
    EXPECT_EQ(w->TwipsRect(w->cmdInput).top(), grid.top() - 375 - 120);
    // Frames of the conditions, the drawing box and the button keep their places.
    EXPECT_EQ(w->TwipsRect(w->Frame4), QRect(4560, 690, 2175, 735));
    EXPECT_EQ(w->TwipsRect(w->pctNM), QRect(8760, 1560, 3840, 4215));
    EXPECT_EQ(w->TwipsRect(w->cmdFlgReflesh), QRect(8760, 5400, 3855, 375));
}

// A place and size kept on a larger screen fit the screen the window opens
// on: moved and shrunk into it, with the stress table and the status bar on
// the screen. The fixed width and the least height give way to a screen
// smaller than they are. A place that fits opens exactly as kept.
TEST_F(Lifecycle, KeptPlaceFitsTheScreenItOpensOn)
{
    // Screen offsets converted from pixels to twips at 15 per pixel, the scale each case asserts
    // below.
    const int lap = testscreens::kLaptop.left() * 15;
    const int net = testscreens::kNetbook.left() * 15;
    struct Case {
        const char* what;
        int left, top, height;              // kept, twips
        int eLeft, eTop, eWidth, eHeight;   // opened, twips
        // Worked cases on the laptop, whose height is 768 × 15 = 11520 twips. A kept height of
        // 18000 shrinks to 11520 with top 0. A top of 6000 with height 10905 would run past the
        // bottom, so top becomes 11520 − 10905 = 615. On the netbook, 600 × 15 = 9000 is less than
        // the least height 10905, so the height becomes 9000 and the top 0. A left of 200000 is
        // brought back to 1064 × 15 = 15960, so the 856-pixel window (12840 / 15) ends at pixel
        // 1920.
        QRect screen;
    } cases[] = {
        {"a desktop's height on the laptop", lap + 1500, 750, 18000, lap + 1500, 0, 12840, 768 * 15,
         testscreens::kLaptop},
        {"below the laptop's bottom", lap + 1500, 6000, 10905, lap + 1500, (768 * 15) - 10905, 12840, 10905,
         testscreens::kLaptop},
        {"fits the laptop", lap + 1500, 300, 10905, lap + 1500, 300, 12840, 10905, testscreens::kLaptop},
        {"fills the laptop's height", lap, 0, 768 * 15, lap, 0, 12840, 768 * 15, testscreens::kLaptop},
        {"lower than the design on the netbook", net + 600, 300, 10905, net + 600, 0, 12840, 600 * 15,
         testscreens::kNetbook},
        {"on no screen any more", 200000, 750, 10905, (1920 - 856) * 15, 750, 12840, 10905, testscreens::kDesktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ini_->clear();
        // Width is stored at its fixed value, so each case tests only place and height.
        store({{"MainLeft", std::to_string(c.left)},
               {"MainTop", std::to_string(c.top)},
               {"MainWidth", "12840"},
               {"MainHeight", std::to_string(c.height)}});
        start();
        ASSERT_EQ(w->TwipsPerPixelY(), 15);
        EXPECT_EQ(w->Left(), c.eLeft);
        EXPECT_EQ(w->Top(), c.eTop);
        EXPECT_EQ(w->Width(), c.eWidth);
        EXPECT_EQ(w->Height(), c.eHeight);
        // True when the widget's whole rectangle, in global pixels, lies inside the case's screen.
        const auto onScreen = [&c](const QWidget* x) {
            return c.screen.contains(QRect(x->mapToGlobal(QPoint(0, 0)), x->size()));
        };
        EXPECT_TRUE(onScreen(w->grdView1));
        EXPECT_TRUE(onScreen(w->sbStatusBar));
        // A user's try at a smaller window gives the screen's size at least.
        w->resize(400, 300);
        QApplication::processEvents();
        EXPECT_EQ(w->Width(), 12840);
        // The least height is 10905 unless the screen is shorter. On the netbook the answer is
        // min(10905, 9000) = 9000.
        EXPECT_EQ(w->Height(), std::min(10905, c.screen.height() * 15));
        w.reset();
    }
}

TEST_F(Lifecycle, RefreshFlagShowsTheButtonUnderAShorterDrawingBox)
{
    struct Case {
        const char* value;  // nullptr: absent
        bool autoRefresh;
        int boxHeight;
    };
    // Only "False" turns the refresh off. "True", an absent key and "maybe" all leave it on. With
    // it off, the refresh button shows and the drawing box is 480 twips shorter (3735 instead of
    // 4215).
    for (const Case& c : {Case{"False", false, 3735}, Case{"True", true, 4215}, Case{nullptr, true, 4215},
                          Case{"maybe", true, 4215}}) {
        SCOPED_TRACE(c.value ? c.value : "absent");
        ini_->clear();
        if (c.value) store({{"RefleshFlag", c.value}});
        start();
        EXPECT_EQ(gAutoRefresh, c.autoRefresh);
        EXPECT_EQ(w->cmdFlgReflesh->isVisible(), !c.autoRefresh);
        EXPECT_EQ(w->TwipsRect(w->pctNM).height(), c.boxHeight);
        w.reset();
    }
}

TEST_F(Lifecycle, NTFlagIsNeverReadAndAlwaysWrittenTrue)
{
    // A stored False is ignored on load, and True is written back when the window closes.
    store({{"NTFlag", "False"}});
    start();
    EXPECT_TRUE(drawing::gNTFlag);
    EXPECT_TRUE(w->close());
    EXPECT_EQ(stored("NTFlag"), "True");
}

TEST_F(Lifecycle, FoldersFromTheStoreUnlessACommandLineNamedTheProject)
{
    // Without a project on the command line, both folders come from the stored paths as they are
    // written, trailing slash included.
    store({{"DataPath", "/data/projects/"}, {"ImportDataPath", "/data/import/"}});
    start();
    EXPECT_EQ(gFileDir, "/data/projects/");
    EXPECT_EQ(gImportDir, "/data/import/");
}

TEST_F(Lifecycle, CommandLineProjectKeepsItsFolderAndRoutes)
{
    // A project of two columns whose routes differ from the default's.
    gKv.reset();
    // First builds and saves a project whose design routes (1 and 2) differ from the default
    // project's.
    StartProgram(KV_SAMPLE_DIR, "");
    MainWindowHost host;
    ProjectCommands commands(host);
    gCond.DesignRootX = 1;
    gCond.DesignRootY = 2;
    gFileDir = dir_.string() + "/";
    gFileName = "cli.kud";
    ASSERT_TRUE(commands.msub_WriteProjectFile());
    // Cleared so the folder checked after the command-line start can come only from the command
    // line.
    gFileDir.clear();

    // Stores a different folder, which must not replace the project's own folder.
    store({{"DataPath", "/elsewhere/"}});
    gKv.reset();
    // The path is quoted because dir_ contains a space.
    StartProgram(KV_SAMPLE_DIR, "\"" + path("cli.kud") + "\"");
    // The routes are read right after the project is loaded and before the window opens. The
    // checks after openWindow then show that loading the window left them unchanged.
    const int16_t rootX = gCond.DesignRootX;
    const int16_t rootY = gCond.DesignRootY;
    ASSERT_EQ(gFileDir, dir_.string() + "/");
    openWindow();
    EXPECT_EQ(gFileDir, dir_.string() + "/");
    EXPECT_EQ(gCond.DesignRootX, rootX);
    EXPECT_EQ(gCond.DesignRootY, rootY);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("柱脚検討 -\"cli.kud\""));
}

// A project named on the command line opens as File > Open opens it: its
// first column keeps a pedestal chosen by hand, and saving it again gives the
// bytes it was opened from.
TEST_F(Lifecycle, ACommandLineProjectKeepsItsFirstColumnAsSaved)
{
    const auto bytes = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    start();
    MainWindowHost host;
    ProjectCommands commands(host);
    // A pedestal size and bar count set by hand on both directions of the first column, with its
    // rebar brought up to date before saving.
    gColumns(1).cD(0) = gColumns(1).cD(1) = 900;
    gColumns(1).RmN(0) = gColumns(1).RmN(1) = 5;
    UpdateColumnRebar(1, gColumns(1), gKvBase(1));
    gFileDir = dir_.string() + "/";
    gFileName = "hand.kud";
    ASSERT_TRUE(commands.msub_WriteProjectFile());

    gKv.reset();
    // Reopens the saved project the way a command line names it, and checks the hand-set values
    // survived the window's load.
    StartProgram(KV_SAMPLE_DIR, "\"" + path("hand.kud") + "\"");
    openWindow();
    EXPECT_EQ(gColumns(1).cD(0), 900);
    EXPECT_EQ(gColumns(1).RmN(0), 5);
    gFileName = "again.kud";
    ASSERT_TRUE(commands.msub_WriteProjectFile());
    // A save writes both a .kud and a .kud2 file. Saving the reopened project under a new name
    // must reproduce both byte for byte.
    EXPECT_TRUE(bytes(path("again.kud")) == bytes(path("hand.kud")));
    EXPECT_TRUE(bytes(path("again.kud2")) == bytes(path("hand.kud2")));
    gDataChanged = false;
}

// The snow factors can be entered exactly while the shown project handles
// heavy snow: at start-up, where the combo already shows its first item and
// raises no click, and after every later display.
TEST_F(Lifecycle, SnowFactorsFollowTheStoredSnowHandlingAfterEveryDisplay)
{
    // Snow handling 2 is heavy snow. Only then are the two factor boxes and their labels enabled,
    // and only then does the first status panel carry text. The combo's index always equals the
    // handling value.
    const auto expectFactors = [&](int16_t snow, const char* when) {
        const bool heavy = snow == 2;
        for (QWidget* c : std::initializer_list<QWidget*>{w->txtAlpha1, w->txtAlpha2, w->Label1, w->Label4})
            EXPECT_EQ(c->isEnabled(), heavy) << when << " " << snow << " " << c->objectName().toStdString();
        EXPECT_EQ(w->sbPanels[0]->text().isEmpty(), !heavy) << when << " " << snow;
        EXPECT_EQ(w->cmbSCondition->currentIndex(), snow) << when;
    };
    for (int16_t stored : {0, 1, 2}) {
        gKv.reset();
        StartProgram(KV_SAMPLE_DIR, "");
        MainWindowHost host;
        ProjectCommands commands(host);
        // Each handling value is saved to a project, and that project is then opened from the
        // command line, so the start-up display begins from it.
        gCond.SCondition = stored;
        gFileDir = dir_.string() + "/";
        gFileName = "snow.kud";
        ASSERT_TRUE(commands.msub_WriteProjectFile());
        gFileDir.clear();
        gKv.reset();
        StartProgram(KV_SAMPLE_DIR, "\"" + path("snow.kud") + "\"");
        openWindow();
        expectFactors(stored, "start-up");
        // Showing the loaded project must not count as a change.
        EXPECT_FALSE(gDataChanged);
        // Every later display is checked, including moves from heavy snow back to none and from
        // none to heavy.
        for (int16_t next : {0, 1, 2}) {
            gCond.SCondition = next;
            w->msub_ShowProject();
            expectFactors(next, "display");
        }
    }
    gDataChanged = false;
}

// Labels and boxes of designed widths show their whole texts, condensed
// where the face needs more room: the hint in a face wider than the one it
// was laid out for (the fallback where the IPA faces are missing), the
// indexes of α1 and α2, and the snow factors.
TEST_F(Lifecycle, LabelsAndFactorBoxesShowTheirWholeTexts)
{
    start();
    // Heavy snow: the factors and their labels enabled, in full ink.
    gCond.SCondition = 2;
    gCond.Alpha1 = 0.7;
    gCond.Alpha2 = -12.35;
    w->msub_ShowProject();
    // A face wider than the one the layout was designed for, so the hint label's text cannot fit
    // at its natural width.
    w->Label6->setFont(QFont(QStringLiteral("Noto Sans CJK JP"), 9));
    const QRect hintBox = w->Label6->geometry();
    for (QLabel* label : {w->Label6, w->Label1, w->Label4}) {
        const std::string name = label->objectName().toStdString();
        const double natural = QFontMetricsF(label->font(), label).horizontalAdvance(label->text());
        // Guards the test: unless the text is wider than the label, condensing would never be
        // exercised.
        ASSERT_GT(natural, label->width()) << name << ": the text needs more room than the label has";
        const QImage shown = inkread::Render(*label);
        const QImage whole =
            inkread::CondensedText(label->text(), label->font(), label->size(), label->width() / natural);
        const double match = inkread::Correlation(inkread::ColumnProfile(shown, label->rect()),
                                                  inkread::ColumnProfile(whole, label->rect()));
        EXPECT_GT(match, 0.9) << name;
    }
    // The label keeps its geometry: the text is condensed, and the label is not widened.
    EXPECT_EQ(w->Label6->geometry(), hintBox);

    for (QLineEdit* box : {w->txtAlpha1, w->txtAlpha2}) {
        const inkread::Ink ink = inkread::InkIn(inkread::Render(*box), box->rect().adjusted(2, 2, -2, -2));
        // Each character of the value gives one separate run of ink, so a clipped or merged
        // character changes the count. The total width must stay within kZoom of the same text
        // drawn plainly.
        EXPECT_EQ(ink.runs, box->text().size()) << box->text().toStdString();
        const inkread::Ink whole = inkread::PlainInk(box->text(), box->font());
        EXPECT_NEAR(ink.box.width(), whole.box.width(), inkread::kZoom) << box->text().toStdString();
    }
    gDataChanged = false;
}

// ---- Close ----

TEST_F(Lifecycle, UnchangedProjectClosesWithoutAQuestionAndWritesAllKeys)
{
    struct Case {
        bool si;
        double limit;  // in the display unit
        const char* stored;
    };
    // The SI limit 24 is written as 240, and the kgf limit 210 as it stands.
    for (const Case& c : {Case{true, 24, "240"}, Case{false, 210, "210"}}) {
        SCOPED_TRACE(c.si ? "SI" : "kgf");
        ini_->clear();
        ScriptedUi u;
        ScopedUi scope(u);
        start();
        gSIDisp = c.si;
        gFcUpperLimit = c.limit;
        gAutoRefresh = false;
        gImportDir = "/import/";
        // An unchanged project closes without a question. Every settings key is written, with the
        // geometry at its defaults and the flags as set above.
        EXPECT_TRUE(w->close());
        EXPECT_TRUE(u.questions.empty());
        EXPECT_EQ(stored("MainLeft"), "1005");
        EXPECT_EQ(stored("MainTop"), "495");
        EXPECT_EQ(stored("MainWidth"), "12840");
        EXPECT_EQ(stored("MainHeight"), "10905");
        EXPECT_EQ(stored("NTFlag"), "True");
        EXPECT_EQ(stored("RefleshFlag"), "False");
        EXPECT_EQ(stored("DataPath"), QString::fromStdString(KV_SAMPLE_DIR));
        EXPECT_EQ(stored("ImportDataPath"), "/import/");
        EXPECT_EQ(stored("KvV"), QString::number(gKvSeries));
        EXPECT_EQ(stored("DispSIFlag"), c.si ? "True" : "False");
        EXPECT_EQ(stored("FcUpperLimit"), c.stored);
        EXPECT_EQ(stored("DataFilePath"), QString::fromStdString(gDataFilePath));
        EXPECT_EQ(stored("DataFileName"), QString::fromStdString(gDataFileName));
        // The window's objects and the program-wide ones are released.
        EXPECT_FALSE(w->mobjFlexInput1);
        EXPECT_FALSE(w->mobjEditBox);
        EXPECT_FALSE(gzDLGetSys);
        EXPECT_FALSE(gzDLFile);
        w.reset();
    }
}

TEST_F(Lifecycle, ChangedUntitledProjectAsksToRegisterUntilNamedOrDeclined)
{
    ScriptedUi u;
    ScopedUi scope(u);
    start();
    gDataChanged = true;
    // Yes, then the name dialog is cancelled: asked again; No closes unsaved.
    u.answers = {Answer::Yes, Answer::No};
    EXPECT_TRUE(w->close());
    ASSERT_EQ(u.questions.size(), 2u);
    EXPECT_EQ(u.questions[0], kAskRegister);
    EXPECT_EQ(u.questions[1], kAskRegister);
    EXPECT_EQ(u.questionDefaults[0], Answer::Yes);
    EXPECT_EQ(u.fileRequests.size(), 1u);
    // Even though nothing was saved, the settings are written on close.
    EXPECT_EQ(stored("MainWidth"), "12840");
}

TEST_F(Lifecycle, ChangedUntitledProjectSavedUnderANameCloses)
{
    ScriptedUi u;
    ScopedUi scope(u);
    start();
    gDataChanged = true;
    u.answers = {Answer::Yes};
    // The one scripted file name answers the name dialog, so a single question is asked and the
    // project is written there.
    u.files = {path("named.kud")};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(u.questions.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(path("named.kud")));
    // Saving under a name makes that name's folder the stored data path.
    EXPECT_EQ(stored("DataPath"), QString::fromStdString(dir_.string() + "/"));
}

TEST_F(Lifecycle, NamedProjectWhoseWriteFailsIsAskedAgainAndStaysOpen)
{
    ScriptedUi u;
    ScopedUi scope(u);
    start();
    // A folder that is a file: no write can succeed, whoever runs the test.
    std::ofstream(path("blocker")) << "x";
    gFileDir = path("blocker") + "/";
    gFileName = "held.kud";
    gDataChanged = true;
    // Stores a known value and takes a snapshot of the bytes, so the later comparison shows the
    // failed close left the ini untouched.
    store({{"MainLeft", "7"}});
    const QByteArray before = iniBytes();
    // Yes tries the save, which fails and asks the overwrite question again. Cancel then keeps the
    // window open, the change pending and the window's objects held.
    u.answers = {Answer::Yes, Answer::Cancel};
    EXPECT_FALSE(w->close());
    ASSERT_EQ(u.questions.size(), 2u);
    EXPECT_EQ(u.questions[0], kAskOverwrite);
    EXPECT_EQ(u.questions[1], kAskOverwrite);
    EXPECT_EQ(u.messages.size(), 1u);  // the save error
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(gDataChanged);
    EXPECT_TRUE(w->mobjFlexInput1);
    EXPECT_EQ(iniBytes(), before);
}

TEST_F(Lifecycle, NamedProjectYesWritesTheFileAndCloses)
{
    ScriptedUi u;
    ScopedUi scope(u);
    start();
    gFileDir = dir_.string() + "/";
    // The name keeps its upper-case extension, and the file is written under exactly that name.
    gFileName = "Kept.KUD";
    gDataChanged = true;
    u.answers = {Answer::Yes};
    EXPECT_TRUE(w->close());
    EXPECT_EQ(u.questions.size(), 1u);
    EXPECT_EQ(u.questions[0], kAskOverwrite);
    EXPECT_TRUE(std::filesystem::exists(path("Kept.KUD")));
}

TEST_F(Lifecycle, CancelKeepsTheWindowAndTheStore)
{
    ScriptedUi u;
    ScopedUi scope(u);
    start();
    gDataChanged = true;
    store({{"MainLeft", "7"}});
    const QByteArray before = iniBytes();
    // Cancel leaves the window open, the change pending, the ini bytes as they were and the
    // program-wide object still held.
    u.answers = {Answer::Cancel};
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(gDataChanged);
    EXPECT_EQ(iniBytes(), before);
    EXPECT_TRUE(gzDLGetSys);
}

TEST_F(Lifecycle, ClosingEndsTheOtherWindowsToo)
{
    start();
    // A separate top-level window, which closing the main window hides as well.
    QWidget other;
    other.show();
    EXPECT_TRUE(w->close());
    EXPECT_FALSE(other.isVisible());
}

TEST_F(Lifecycle, MinimisedWindowWritesNothing)
{
    ScriptedUi u;
    ScopedUi scope(u);
    start();
    w->showMinimized();
    QApplication::processEvents();
    ASSERT_TRUE(w->isMinimized());
    EXPECT_TRUE(w->close());
    // The store was empty before, and an empty file, or no file, shows that closing while
    // minimised wrote no key.
    EXPECT_EQ(iniBytes(), QByteArray());
}

}  // namespace

namespace {

TEST_F(Lifecycle, Screenshots)
{
    std::filesystem::create_directories(KV_TEST_OUT_DIR);
    start();
    ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/main_window_s.png"));

    // Ultimate stresses by hand: the table shows the typed values, not
    // those derived from the seismic ones.
    gCond.UltCalcMode = 1;
    ColumnDataTbl& col = gColumns(gCurCol);
    for (int load : {15, 16, 17, 18}) {
        col.LoadTbl(1, load) = col.LoadTbl(4, load) = (200 + 10 * load) / gUnitFactor;
        col.LoadTbl(2, load) = col.LoadTbl(5, load) = (40 + load) / gUnitFactor;
        col.LoadTbl(3, load) = col.LoadTbl(6, load) = (15 + load) / gUnitFactor;
    }
    w->refleshTable();
    EXPECT_EQ(w->grdView1->TextMatrix(4, 12), "350.00");
    EXPECT_EQ(w->grdView1->TextMatrix(5, 12), "55.00");
    ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/main_window_manual.png"));
}

// Four- and five-digit and negative values in every block of the table, in
// both directions, entered by hand for the short-term and ultimate totals.
TEST_F(Lifecycle, ScreenshotWithLargeValues)
{
    std::filesystem::create_directories(KV_TEST_OUT_DIR);
    start();
    const auto fill = [] {
        // Turning symmetry off in both directions and entering short-term and ultimate totals by
        // hand fills every block of the table for X and Y.
        gCond.SymmetryX = gCond.SymmetryY = kFalse;
        gCond.ShortCalcMode = 1;
        gCond.UltCalcMode = 1;
        ColumnDataTbl& col = gColumns(gCurCol);
        const double n[] = {1305, -1305, 12345.67, -99999.99};
        const double m[] = {-120, 4567.8, -25000, 99999.99};
        const double q[] = {195, -1234.5, 54321, -195};
        for (int load = 1; load <= 20; ++load) {
            // k rotates through the four values, and each Y column uses a shifted index so X and Y
            // differ. For load 1, k = 1 and n[1] = −1305, which row 4, column 2 shows as −1305.00.
            const int k = load % 4;
            col.LoadTbl(1, load) = n[k] / gUnitFactor;
            col.LoadTbl(4, load) = n[(k + 1) % 4] / gUnitFactor;
            col.LoadTbl(2, load) = m[k] / gUnitFactor;
            col.LoadTbl(5, load) = m[(k + 2) % 4] / gUnitFactor;
            col.LoadTbl(3, load) = q[k] / gUnitFactor;
            col.LoadTbl(6, load) = q[(k + 3) % 4] / gUnitFactor;
        }
        // Names as long as their fields, six-digit moduli and two-digit bar counts.
        gCond.Bukken = "東京都千代田区丸の内三丁目新築工事計画棟本館東側柱";
        col.ColName = "1階通り芯A-1柱脚長い名前テスト0123456789長い名前テスト0123456789ABC";
        // Steel columns get user section values with six-digit moduli. SRC columns get two-digit
        // bar counts instead.
        if (gCond.SMode != kFalse) {
            col.ColXYDiffer = kTrue;
            col.ColSpecUser(0) = 45.32;
            for (long k = 1; k <= 4; ++k) col.ColSpecUser(k) = 123456.7 + k;
        } else {
            col.RtN(0) = 12;
            col.RtN(1) = 10;
        }
    };
    fill();
    w->msub_ShowProject();
    QApplication::processEvents();
    EXPECT_EQ(w->grdView1->TextMatrix(4, 2), "-1305.00");
    ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/main_window_large_values.png"));

    // An SRC column: four-digit capacities and a long section text.
    gDataChanged = false;
    // Switches the shown column to SRC. The fill is then run again so the SRC layout shows the
    // same large values.
    w->optStruc[1]->setChecked(true);
    ASSERT_EQ(gCond.SMode, kFalse);
    fill();
    w->msub_ShowProject();
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/main_window_large_values_src.png"));
    gDataChanged = false;
}

TEST_F(Lifecycle, ScreenshotsOfTheDrawingBox)
{
    std::filesystem::create_directories(KV_TEST_OUT_DIR);
    start();
    // A second column with different X and Y, so that both diagrams differ.
    w->msub_AddColumn(1);
    gColumns(2).ColName = "2C1";
    gColumns(2).LoadTbl(2, 1) = 3;
    gColumns(2).LoadTbl(5, 1) = 1;
    gColumns(2).ColXYDiffer = kTrue;
    w->msub_SelectListRow(1);
    w->msub_SelectListRow(2);
    const auto shot = [&](const char* name) {
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/" + name));
    };
    // Each menu command changes what the drawing box shows, and each is followed by a screenshot
    // of the whole window.
    w->mnuDispNMY_Click();
    shot("main_window_s_nm_y.png");
    w->mnuDrawKV_Click();
    shot("main_window_s_base.png");
    w->mnuDrawRCCol_Click();
    shot("main_window_s_rc.png");
    w->mnuDispNMX_Click();
    shot("main_window_s_nm_x.png");

    gDataChanged = false;
    // Rebuilds the project as a single SRC column taken from the SRC default: the three tables are
    // resized to one entry, base data and rebar are rebuilt, and the project is displayed again.
    gCond.SMode = kFalse;
    gCond.ColCount = 1;
    gColumns.redim(1);
    gKvBase.redim(1);
    gResults.redim(1);
    gColumns(1) = gColumnDefaultSrc;
    gKvBase(1).AbNum = gColumns(1).AbNum;
    LoadKvBaseData(gColumns(1).KolvanID, gColumns(1).AbNum, gKvBase(1));
    RebuildColumnRebar();
    w->msub_ShowProject();
    shot("main_window_src_nm_x.png");
    w->mnuDrawKV_Click();
    shot("main_window_src_base.png");
    // Puts the display mode back to 0, since the menu commands above changed it.
    gDispMode = 0;
    gDataChanged = false;
}

TEST_F(Lifecycle, ScreenshotsOfTheConditions)
{
    std::filesystem::create_directories(KV_TEST_OUT_DIR);
    start();
    // From route 2, whose γ label stays shown under the wider SRC list.
    w->cmbDRoot->setCurrentIndex(2);
    gDataChanged = false;
    w->optStruc[1]->setChecked(true);
    QApplication::processEvents();
    ASSERT_EQ(gCond.SMode, kFalse);
    ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/main_window_src_switched.png"));
    w->optStruc[0]->setChecked(true);
    // Back to the steel column with heavy snow, which enables the snow factors before the last
    // screenshot.
    w->cmbSCondition->setCurrentIndex(2);
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(QString(KV_TEST_OUT_DIR) + "/main_window_snow.png"));
    gDataChanged = false;
}

}  // namespace
