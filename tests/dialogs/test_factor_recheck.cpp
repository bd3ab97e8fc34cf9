// A committed design factor (gamma, alpha 1, alpha 2, the options dialog's
// gamma) leaves the screen as a fresh open of the saved project shows it.
#include "tests/mainwin/window_fixture.h"

#include "dialogs/frmOptions.h"
#include "drawing/recording.h"
#include "model/format.h"
#include "model/project_commands.h"
#include "tests/platform/ui/scripted_ui.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using namespace model;
using ui::testing::ScopedUi;
using ui::testing::ScriptedUi;

// What the user reads: the stress and result table, the list's verdicts and
// zones, the factor boxes and the last drawing of the N-M diagram.
struct Screen {
    // Each list is flat: table is row-major, so cell (r, c) is at r * Cols() + c, and the refresh
    // check below indexes it that way.
    std::vector<std::string> table, list, boxes, diagram;
    bool operator==(const Screen&) const = default;
};

// Equal texts, the first few differences told by their place.
::testing::AssertionResult Same(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // On a mismatch, the message gives both sizes and up to eight differing places within the
    // common length; extra trailing entries show only in the sizes.
    if (a == b) return ::testing::AssertionSuccess();
    auto r = ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    int told = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()) && told < 8; ++i)
        if (a[i] != b[i]) r << "\n  [" << i << "] " << a[i] << " | " << b[i], ++told;
    return r;
}

// Builds a three-column project under fixed design conditions, records every drawing into picture,
// and takes file names and answers from script.
class FactorRecheck : public mainwintest::WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // Drawings go to the recording so the diagram can be compared op by op.
        w->mDrawTarget = &picture;
        ui_ = std::make_unique<ScopedUi>(script);
        // The process id keeps concurrent test processes from sharing one file; TearDown removes
        // it again.
        path_ = (std::filesystem::temp_directory_path() / ("kv factor " + std::to_string(::getpid()) + ".kud")).string();
        gFileName = "untitled.kud";
        gCond.SMode = kTrue;
        // Every SetUp writes the same conditions, so each case in the loop starts from identical
        // factors.
        gCond.DesignRootX = gCond.DesignRootY = 12;
        gCond.SCondition = 2;
        gCond.ShortCalcMode = gCond.UltCalcMode = 0;
        gCond.UltMQMode = kFalse;
        gCond.UltJadge = kTrue;
        gCond.GammaX = gCond.GammaY = 1.67;
        gCond.Alpha1 = 0.7;
        gCond.Alpha2 = 0.35;
        w->msub_ShowProject();
        w->msub_AddColumn(1);
        w->msub_AddColumn(1);
        // Three columns of growing stresses, with snow in both directions.
        for (int16_t i = 1; i <= 3; ++i) {
            ColumnDataTbl& col = gColumns(i);
            // s grows with the column: 0.8, 1.0 and 1.2. For example, set(1, 1, 1390) on column 3
            // stores 1.2 * 1390 / gUnitFactor = 1668 / gUnitFactor.
            const double s = 0.6 + 0.2 * i;
            const auto set = [&](long row, long load, double v) { col.LoadTbl(row, load) = s * v / gUnitFactor; };
            set(1, 1, 1390), set(2, 1, -20), set(3, 1, 30);
            set(1, 3, 250), set(2, 3, -115), set(3, 3, 60);
            set(1, 11, 300), set(2, 11, -60), set(3, 11, 40);
            set(4, 2, 1200), set(5, 2, 15), set(6, 2, 20);
            set(4, 5, 200), set(5, 5, 90), set(6, 5, 45);
            set(4, 12, 250), set(5, 12, 50), set(6, 12, 30);
        }
        // Shown again after the loads are written, so the screen starts from them.
        w->msub_ShowProject();
        w->show();
        w->activateWindow();
        QApplication::processEvents();
        w->msub_SelectListRow(2);
        // Cleared last, so the test's gDataChanged check sees only what the commit itself changed.
        gDataChanged = false;
    }
    void TearDown() override
    {
        // The scripted UI is released before the files are removed and the base fixture tears
        // down.
        ui_.reset();
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + "2");  // the rebar list saved beside it
        WindowTest::TearDown();
    }

    Screen Snap() const
    {
        Screen s;
        // The grid is read from row 0, so its header texts are compared too.
        for (int r = 0; r < g->Rows(); ++r)
            for (int c = 0; c < g->Cols(); ++c) s.table.push_back(g->TextMatrix(r, c).toStdString());
        // List row 0 is skipped; only columns 4 and 5 of the later rows are taken.
        for (int r = 1; r < w->grdList->Rows(); ++r)
            for (int c : {4, 5}) s.list.push_back(w->grdList->TextMatrix(r, c).toStdString());
        for (QLineEdit* box : {w->txtGamma, w->txtAlpha1, w->txtAlpha2}) s.boxes.push_back(box->text().toStdString());
        std::size_t from = 0;
        // from ends at the last "Cls", so only the latest drawing is kept; with no "Cls" at all,
        // every op is kept.
        for (std::size_t i = 0; i < picture.ops.size(); ++i)
            if (picture.ops[i].kind == "Cls") from = i;
        for (std::size_t i = from; i < picture.ops.size(); ++i) s.diagram.push_back(picture.ops[i].str());
        return s;
    }

    // The project saved, then opened into the same window, column 2 chosen.
    Screen FreshOpen()
    {
        // A second save to an existing path asks to overwrite, so Yes is queued before the file
        // name.
        if (std::filesystem::exists(path_)) script.answers.push_back(ui::Answer::Yes);
        script.files.push_back(path_);
        EXPECT_FALSE(w->Commands().msub_SaveProjectAs());
        // Deliberately wrong factors, so any factor on screen after the open can only have come
        // from the saved file.
        gCond.GammaX = gCond.GammaY = gCond.Alpha1 = gCond.Alpha2 = 9;
        // Cleared so Snap sees only what the open and the row choice draw.
        picture.ops.clear();
        script.files.push_back(path_);
        w->Commands().msub_OpenProject();
        w->msub_SelectListRow(2);
        QApplication::processEvents();
        return Snap();
    }

    void Type(QLineEdit* box, const char* text, bool enter)
    {
        // Select-all makes the typed text replace the box's text rather than append to it.
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(text));
        if (enter)
            QTest::keyClick(box, Qt::Key_Return);
        else
            w->txtBukken->setFocus(Qt::MouseFocusReason);  // the focus leaves the box
        QApplication::processEvents();
    }

    drawing::RecordingPicture picture;
    ScriptedUi script;
    std::unique_ptr<ScopedUi> ui_;
    std::string path_;
};

// Each case commits a factor, checks that the screen changed, and then compares it with a
// save-and-reopen of the same project.
TEST_F(FactorRecheck, CommittedFactorShowsWhatAFreshOpenShows)
{
    struct Case {
        const char* name;
        std::function<void()> commit;
        bool autoRefresh;
    } cases[] = {
        {"gamma, Enter", [this] { Type(w->txtGamma, "2.5", true); }, true},
        {"gamma, focus leaving", [this] { Type(w->txtGamma, "2.5", false); }, true},
        {"alpha 1", [this] { Type(w->txtAlpha1, "1.6", true); }, true},
        {"alpha 2 of three decimals", [this] { Type(w->txtAlpha2, "1.425", false); }, true},
        {"options gamma",
         [this] {
             frmOptions dlg(*w);
             dlg.txtUltFactor->setText("2.5");
             dlg.cmdOK->click();
         },
         true},
        {"gamma without automatic refresh", [this] { Type(w->txtGamma, "2.5", true); }, false},
        {"alpha 2 without automatic refresh", [this] { Type(w->txtAlpha2, "1.425", true); },
         false},
    };
    bool first = true;
    for (const Case& c : cases) {
        // Each case on a project of its own.
        if (!first) SetUp();
        first = false;
        gAutoRefresh = c.autoRefresh;
        const Screen before = Snap();
        // Cleared after the before-snap, so after.diagram holds only what the commit drew.
        picture.ops.clear();
        c.commit();
        // Any message the UI shows during the commit fails the case.
        for (const auto& m : script.messages) ADD_FAILURE() << c.name << ": " << m.text;
        Screen after = Snap();
        EXPECT_TRUE(gDataChanged) << c.name;
        // The change matters: the verdict of some column is another one now.
        EXPECT_NE(after.list, before.list) << c.name;
        EXPECT_FALSE(after.diagram.empty()) << c.name << ": the diagram is drawn again";
        if (!c.autoRefresh) {
            // The result rows wait for the refresh button; the stresses are current.
            const int cols = g->Cols();
            // These rows are compared column by column from column 2 onward; they must keep their
            // old texts until the refresh.
            for (int r : {6, 7, 8, 9, 11, 12, 13})
                for (int col = 2; col < cols; ++col)
                    EXPECT_EQ(after.table[r * cols + col], before.table[r * cols + col]) << c.name << " " << r << "," << col;
            // Some other cell must still differ, so the table is not entirely unchanged.
            EXPECT_NE(after.table, before.table) << c.name;
            w->cmdFlgReflesh_Click();
            after.table = Snap().table;
            // Turned back on so that the reopen in FreshOpen fills the result rows as well.
            gAutoRefresh = true;
        }
        const Screen fresh = FreshOpen();
        EXPECT_TRUE(Same(after.table, fresh.table)) << c.name;
        EXPECT_TRUE(Same(after.list, fresh.list)) << c.name;
        EXPECT_TRUE(Same(after.boxes, fresh.boxes)) << c.name;
        EXPECT_TRUE(Same(after.diagram, fresh.diagram)) << c.name;
        TearDown();
    }
    // Balances the last TearDown in the loop, since the fixture calls TearDown once more after the
    // test.
    SetUp();  // for the fixture's own tear-down
}

// The boxes show a factor as it is stored and used.
TEST_F(FactorRecheck, BoxesShowTheStoredFactor)
{
    Type(w->txtAlpha2, "0.425", true);
    // Exact equality is intended: the typed text parses to the same double as the literal.
    EXPECT_EQ(gCond.Alpha2, 0.425);
    EXPECT_EQ(w->txtAlpha2->text(), "0.425");
    // More decimals than a box shows are not kept.
    Type(w->txtGamma, "1.23456", true);
    EXPECT_EQ(gCond.GammaX, 1.2346);
    EXPECT_EQ(gCond.GammaY, 1.2346);
    EXPECT_EQ(w->txtGamma->text(), "1.2346");
    std::filesystem::create_directories(KV_TEST_OUT_DIR);
    // Focus is moved off the boxes before the window is captured.
    w->txtBukken->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    ASSERT_TRUE(w->grab().save(QStringLiteral(KV_TEST_OUT_DIR "/main_window_factors.png")));
    frmOptions dlg(*w);
    dlg.txtUltFactor->setText("2.34567");
    dlg.cmdOK->click();
    EXPECT_EQ(gCond.GammaX, 2.3457);
    EXPECT_EQ(w->txtGamma->text(), "2.3457");
    const Screen fresh = FreshOpen();
    // The order is gamma, alpha 1, alpha 2; alpha 1 is still SetUp's 0.7, shown with two decimals.
    EXPECT_EQ(fresh.boxes, (std::vector<std::string>{"2.3457", "0.70", "0.425"}));
}

}  // namespace
