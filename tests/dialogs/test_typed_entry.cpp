// What the user types into a stress cell is what is stored, however the cell
// was reached: a pick and one click or a short drag into the editor, Tab, or
// the current cell of a table just displayed or a stress dialog just opened,
// clicked, pressed and moved a little, or typed on at once. Both owners of
// the in-cell editor, driven by mouse and keys.
#include "tests/mainwin/window_fixture.h"

#include "dialogs/dlgInput.h"
#include "model/rebar_handover.h"
#include "platform/qt/grid/flexgrid.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>
#include <ostream>

namespace {

using namespace mainwintest;
using namespace model;

enum class Where { MainTable, StressDialog };
// How the cell stands before the entry: the editor over a picked cell with
// the focus elsewhere, or the current cell as a display or the opening of
// the dialog left it.
enum class Before { Picked, AsShown };
// How the entry starts: one click into the cell at a fraction of its width,
// a press there moved a few pixels with the button held before its release,
// Tab into the editor or the table, or typing at once.
enum class Start { Click, Drag, Tab, Type };

struct Row {
    const char* what;
    Where where;
    Before before;
    Start start;
    double clickAt;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.what; }

class TypedEntry : public WindowTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        // The program as started: one new column, nothing typed yet.
        ShowForEntry();
        if (HasFatalFailure()) return;
        // Then a project of three columns is shown, as an import shows it.
        gCond.ColCount = 3;
        gColumns.redimPreserve(3);
        gKvBase.redimPreserve(3);
        gResults.redimPreserve(3);
        for (int16_t i = 1; i <= 3; ++i) {
            gColumns(i) = gColumns(1);
            gKvBase(i) = gKvBase(1);
            // Long-term N of both sets, and the seismic N of X.
            for (auto [comp, loadCase] : {std::pair{1, 1}, {4, 1}, {1, 2}, {4, 2}})
                gColumns(i).LoadTbl(comp, loadCase) = (400 + 10 * i) / gUnitFactor;
            gColumns(i).LoadTbl(1, 3) = 1744 / gUnitFactor;
        }
        RebuildColumnRebar();
        w->msub_ShowProject();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        in.reset();
        gDataChanged = false;  // no save question
        WindowTest::TearDown();
    }

    bool Main() const { return GetParam().where == Where::MainTable; }
    qtgrid::FlexGrid& Grid() const { return Main() ? *g : *in->grdInput; }
    QLineEdit* Box() const { return Main() ? w->txtInput1 : in->txtInput1; }
    QFrame* Frame() const { return Main() ? w->fraInput1 : in->fraInput1; }

    // The point of cell (r, c) at a fraction of its width, in the grid's
    // viewport.
    QPoint CellPoint(qtgrid::FlexGrid& grid, int r, int c, double at) const
    {
        const int left = grid.TwipsToPixelsX(grid.CellLeft(r, c));
        const int width = grid.TwipsToPixelsX(grid.CellWidth(r, c));
        const int top = grid.TwipsToPixelsY(grid.CellTop(r, c));
        const int height = grid.TwipsToPixelsY(grid.CellHeight(r, c));
        return {left + static_cast<int>(width * at), top + height / 2};
    }
    // A click where the user points: on the editor when it stands there,
    // else on the grid.
    void ClickCell(qtgrid::FlexGrid& grid, int r, int c, double at)
    {
        const QPoint p = CellPoint(grid, r, c, at);
        QWidget* under = grid.viewport()->childAt(p);
        if (!under) under = grid.viewport();
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(grid.viewport(), p));
        QApplication::processEvents();
    }
    // A press there, a move of a few pixels with the button held and the
    // release, all to the control pressed, as the mouse stays with it.
    void DragCell(qtgrid::FlexGrid& grid, int r, int c, double at)
    {
        const QPoint p = CellPoint(grid, r, c, at);
        QWidget* under = grid.viewport()->childAt(p);
        if (!under) under = grid.viewport();
        const QPoint down = under->mapFrom(grid.viewport(), p);
        const QPoint up = down + QPoint(5, 1);
        QTest::mousePress(under, Qt::LeftButton, {}, down);
        QTest::mouseMove(under, down + QPoint(2, 0));
        QTest::mouseMove(under, up);
        QTest::mouseRelease(under, Qt::LeftButton, {}, up);
        QApplication::processEvents();
    }
    void OpenDialog()
    {
        in = std::make_unique<dlgInput>(w.get());
        in->show();
        in->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(in.get()));
        QApplication::processEvents();
    }
    // Each key to the control that has the focus when it is pressed.
    static void Keys(const char* text, Qt::Key finish)
    {
        for (const char* p = text; *p; ++p) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*p)));
        QTest::keyClick(QApplication::focusWidget(), finish);
        QApplication::processEvents();
    }

    std::unique_ptr<dlgInput> in;
};

TEST_P(TypedEntry, TheTypedNumberIsStored)
{
    const Row& k = GetParam();
    // The cell typed into: the long-term N of X, or in the dialog the
    // seismic N of X when a cell is picked; its field in the load table.
    int r = 4, c = 2, column = 1;
    int16_t loadCase = 1;
    if (Main()) {
        qtgrid::FlexGrid& list = *w->grdList;
        if (k.before == Before::Picked) {
            ClickCell(list, 2, 1, 0.5);
            column = 2;
            ASSERT_EQ(gCurCol, 2);
            ASSERT_TRUE(Frame()->isVisible());
            ASSERT_EQ(QApplication::focusWidget(), &list);
        }
        ASSERT_EQ((std::pair{g->Row(), g->Col()}), (std::pair{r, c}));
        if (k.start == Start::Tab || k.start == Start::Type) {
            if (k.before == Before::AsShown) ClickCell(list, 1, 1, 0.5);  // the list's current row again
            QTest::keyClick(&list, Qt::Key_Tab);
            // The column name below the list comes first, then the table.
            ASSERT_EQ(QApplication::focusWidget(), w->txtColName);
            QTest::keyClick(w->txtColName, Qt::Key_Tab);
        }
    } else {
        OpenDialog();
        if (HasFatalFailure()) return;
        r = 2;
        if (k.before == Before::Picked) {
            r = 5;
            loadCase = 3;
            ClickCell(*in->grdInput, r, c, 0.5);
            ASSERT_EQ(QApplication::focusWidget(), Box());
            // The focus on the move buttons, the editor left over its cell
            // (Tab keeps to the grid's cells).
            in->optFlexMoveMode[0]->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_NE(QApplication::focusWidget(), Box());
            ASSERT_TRUE(Frame()->isVisible());
            if (k.start == Start::Tab) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        }
        ASSERT_EQ((std::pair{Grid().Row(), Grid().Col()}), (std::pair{r, c}));
    }
    QApplication::processEvents();
    if (k.start == Start::Click) ClickCell(Grid(), r, c, k.clickAt);
    if (k.start == Start::Drag) DragCell(Grid(), r, c, k.clickAt);
    if (k.start != Start::Type) {
        ASSERT_EQ(QApplication::focusWidget(), Box()) << k.what;
    }

    Keys("1500", Qt::Key_Return);

    if (Main()) {
        EXPECT_EQ(gColumns(column).LoadTbl(1, 1), 1500 / gUnitFactor) << k.what;
        EXPECT_EQ(g->TextMatrix(r, c), "1500.00") << k.what;
    } else {
        EXPECT_EQ(in->WorkColumn().LoadTbl(1, loadCase), 1500 / gUnitFactor) << k.what;
        EXPECT_EQ(Grid().TextMatrix(r, c), "1500") << k.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TypedEntry,
    ::testing::Values(
        Row{"main table: a pick in the list, one click near the editor's left edge", Where::MainTable, Before::Picked,
            Start::Click, 0.1},
        Row{"main table: a pick in the list, one click in the editor's middle", Where::MainTable, Before::Picked,
            Start::Click, 0.5},
        Row{"main table: a pick in the list, a press in the editor moved a few pixels within the value",
            Where::MainTable, Before::Picked, Start::Drag, 0.18},
        Row{"main table: a pick in the list, Tab into the editor", Where::MainTable, Before::Picked, Start::Tab, 0},
        Row{"main table after a display: one click on the current cell", Where::MainTable, Before::AsShown,
            Start::Click, 0.3},
        Row{"main table after a display: a press on the current cell moved a few pixels", Where::MainTable,
            Before::AsShown, Start::Drag, 0.3},
        Row{"main table after a display: Tab from the list, typed at once", Where::MainTable, Before::AsShown,
            Start::Type, 0},
        Row{"stress dialog: a pick, the focus on the move buttons, one click near the editor's left edge",
            Where::StressDialog, Before::Picked, Start::Click, 0.1},
        Row{"stress dialog: a pick, the focus on the move buttons, a press in the editor moved a few pixels",
            Where::StressDialog, Before::Picked, Start::Drag, 0.3},
        Row{"stress dialog: a pick, the focus on the move buttons, Shift+Tab back into the editor", Where::StressDialog,
            Before::Picked, Start::Tab, 0},
        Row{"stress dialog just opened: one click on the current cell", Where::StressDialog, Before::AsShown,
            Start::Click, 0.3},
        Row{"stress dialog just opened: a press on the current cell moved a few pixels", Where::StressDialog,
            Before::AsShown, Start::Drag, 0.3},
        Row{"stress dialog just opened: typed at once", Where::StressDialog, Before::AsShown, Start::Type, 0}));

}  // namespace
