// Grid editor keys: moves by mode, wrapping, refusals, edges, caret mode,
// row selection and Delete, header tool tips.
#include "editor_fixture.h"

namespace {

// A MoveCase is one key press from an open cell, with the cell where the editor must end.
struct MoveCase {
    const char* name;
    int mode;
    int row, col;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int hiddenRow, hiddenCol;  // -1: none
    int endRow, endCol;
    int afterKeyCode;  // -1: no AfterKeyMove
};

// The fixture is parameterised by MoveCase, and each value becomes one MoveByMode test.
struct Keys : EditorFixture, ::testing::WithParamInterface<MoveCase> {};

TEST_P(Keys, MoveByMode)
{
    const MoveCase& tc = GetParam();
    plainGrid(6, 6);
    if (tc.hiddenRow >= 0) grid->setRowHidden(tc.hiddenRow, true);
    if (tc.hiddenCol >= 0) grid->setColHidden(tc.hiddenCol, true);
    editor->setprpMoveMode(tc.mode);
    showWindow();
    open(tc.row, tc.col);
    // The spy is made after the open, so only the key's move can raise AfterKeyMove.
    QSignalSpy after(editor.get(), &zDLFlex8_Vendra::AfterKeyMove);
    QTest::keyClick(txtInput1, tc.key, tc.mods);
    QApplication::processEvents();
    // The grid's current cell and the editor's edit cell must both match the expected end.
    EXPECT_EQ(grid->Row(), tc.endRow);
    EXPECT_EQ(grid->Col(), tc.endCol);
    EXPECT_EQ(editor->editRow(), tc.endRow);
    EXPECT_EQ(editor->editCol(), tc.endCol);
    if (tc.afterKeyCode < 0) {
        EXPECT_EQ(after.count(), 0);
    } else {
        ASSERT_EQ(after.count(), 1);
        // AfterKeyMove comes only from the cases that cannot move: the last cell or an edge. It
        // carries the end cell, the case's key code and 0, and the whole text is left selected.
        EXPECT_EQ(after[0], (QList<QVariant>{tc.endRow, tc.endCol, tc.afterKeyCode, 0}));
        EXPECT_EQ(txtInput1->selectedText(), txtInput1->text());
    }
    // Ctrl+Tab alone takes the focus out of the editor. Every other case keeps it there.
    EXPECT_EQ(editorFocused(), !(tc.key == Qt::Key_Tab && (tc.mods & Qt::ControlModifier)));
}

constexpr auto None = Qt::NoModifier;

// The cases show each mode's walk. In mode 4, Enter goes right and wraps to column 1 of the next
// row. In mode 3 it goes down and wraps to row 1 of the next column. Mode 1 stops at the bottom
// edge, mode 2's Right stops at the right edge, and mode 0's Enter stays while the arrows move.
// Hidden rows and columns are skipped. The name field becomes the test name through the lambda, so
// each name must be unique.
INSTANTIATE_TEST_SUITE_P(
    Flex8, Keys,
    ::testing::Values(
        MoveCase{"m4_enter_right", 4, 1, 1, Qt::Key_Return, None, -1, -1, 1, 2, -1},
        MoveCase{"m4_keypad_enter", 4, 1, 1, Qt::Key_Enter, Qt::KeypadModifier, -1, -1, 1, 2, -1},
        MoveCase{"m4_enter_wraps_to_next_row", 4, 1, 5, Qt::Key_Return, None, -1, -1, 2, 1, -1},
        MoveCase{"m4_wrap_skips_hidden_row", 4, 1, 5, Qt::Key_Return, None, 2, -1, 3, 1, -1},
        MoveCase{"m4_enter_last_cell", 4, 5, 5, Qt::Key_Return, None, -1, -1, 5, 5, 13},
        MoveCase{"m4_shift_enter_left_wraps", 4, 2, 1, Qt::Key_Return, Qt::ShiftModifier, -1, -1, 1, 5, -1},
        MoveCase{"m4_skips_hidden_column", 4, 1, 2, Qt::Key_Return, None, -1, 3, 1, 4, -1},
        MoveCase{"m3_enter_down", 3, 1, 1, Qt::Key_Return, None, -1, -1, 2, 1, -1},
        MoveCase{"m3_enter_wraps_to_next_column", 3, 5, 1, Qt::Key_Return, None, -1, -1, 1, 2, -1},
        MoveCase{"m3_up_wraps_to_previous_column", 3, 1, 2, Qt::Key_Up, None, -1, -1, 5, 1, -1},
        MoveCase{"m3_up_wrap_skips_hidden_last_row", 3, 1, 2, Qt::Key_Up, None, 5, -1, 4, 1, -1},
        MoveCase{"m1_enter_stops_at_edge", 1, 5, 1, Qt::Key_Return, None, -1, -1, 5, 1, 13},
        MoveCase{"m1_shift_enter_up", 1, 3, 1, Qt::Key_Return, Qt::ShiftModifier, -1, -1, 2, 1, -1},
        MoveCase{"m2_right_stops_at_edge", 2, 1, 5, Qt::Key_Right, None, -1, -1, 1, 5, 39},
        MoveCase{"m0_enter_no_move", 0, 2, 2, Qt::Key_Return, None, -1, -1, 2, 2, -1},
        MoveCase{"m0_arrows_move", 0, 2, 2, Qt::Key_Down, None, -1, -1, 3, 2, -1},
        MoveCase{"shift_arrow_never_moves", 4, 2, 2, Qt::Key_Right, Qt::ShiftModifier, -1, -1, 2, 2, -1},
        MoveCase{"ctrl_enter_never_moves", 4, 2, 2, Qt::Key_Return, Qt::ControlModifier, -1, -1, 2, 2, -1},
        // Tab goes across the row and on to the next row in every mode.
        MoveCase{"m1_tab_right", 1, 1, 1, Qt::Key_Tab, None, -1, -1, 1, 2, -1},
        MoveCase{"m3_tab_wraps_to_next_row", 3, 1, 5, Qt::Key_Tab, None, -1, -1, 2, 1, -1},
        MoveCase{"m0_tab_wrap_skips_hidden_row", 0, 1, 5, Qt::Key_Tab, None, 2, -1, 3, 1, -1},
        MoveCase{"m4_tab_skips_hidden_column", 4, 1, 2, Qt::Key_Tab, None, -1, 3, 1, 4, -1},
        MoveCase{"m2_backtab_wraps_to_previous_row", 2, 2, 1, Qt::Key_Backtab, Qt::ShiftModifier, -1, -1, 1, 5, -1},
        MoveCase{"m4_shift_tab_left", 4, 2, 3, Qt::Key_Tab, Qt::ShiftModifier, -1, -1, 2, 2, -1},
        MoveCase{"m1_tab_last_cell_stays", 1, 5, 5, Qt::Key_Tab, None, -1, -1, 5, 5, 9},
        // Ctrl+Tab moves no cell: it leaves the table.
        MoveCase{"ctrl_tab_moves_no_cell", 4, 2, 2, Qt::Key_Tab, Qt::ControlModifier, -1, -1, 2, 2, -1}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeysMore : EditorFixture {};

TEST_F(KeysMore, MoveCommitsTheEntryFirst)
{
    // In mode 3, Enter goes down, and the log shows the commit on (1,1) before the editor enters
    // (2,1).
    plainGrid(6, 6);
    editor->setprpMoveMode(3);
    showWindow();
    open(1, 1);
    log.clear();
    QTest::keyClicks(txtInput1, "7");
    QTest::keyClick(txtInput1, Qt::Key_Return);
    EXPECT_EQ(log, (QStringList{"validate 1,1=7", "enter 2,1"}));
}

TEST_F(KeysMore, EdgeCommitsAndSelectsAll)
{
    plainGrid(6, 6);
    editor->setprpMoveMode(4);
    showWindow();
    // At the last cell, Enter in mode 4 has nowhere to go. The entry "3" is still committed, and
    // all of it is selected again.
    open(5, 5);
    QTest::keyClicks(txtInput1, "3");
    QTest::keyClick(txtInput1, Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(5, 5), "3");
    EXPECT_EQ(txtInput1->selectedText(), "3");
}

TEST_F(KeysMore, RefusedCandidateMakesTheWalkGoOn)
{
    plainGrid(6, 6);
    editor->setprpMoveMode(4);
    showWindow();
    QList<QPoint> asked;
    QObject::connect(editor.get(), &zDLFlex8_Vendra::BeforeKeyMove, [&](int r, int c, bool* allow) {
        // Each candidate is recorded as (column, row), so the expected list reads column first.
        asked << QPoint(c, r);
        if (c == 2) *allow = false;
    });
    open(1, 1);
    QTest::keyClick(txtInput1, Qt::Key_Return);
    // Candidate (1,2) is refused, so the walk asks (1,3) next and stops there, being allowed.
    EXPECT_EQ(asked, (QList<QPoint>{{2, 1}, {3, 1}}));
    EXPECT_EQ(grid->Col(), 3);
}

TEST_F(KeysMore, OwnerRefusingEverythingEndsAtTheEdge)
{
    // In a 4 by 4 grid, with every candidate refused, the walk runs to the edge. It raises
    // AfterKeyMove once and leaves (1,1) current.
    plainGrid(4, 4);
    editor->setprpMoveMode(4);
    showWindow();
    QObject::connect(editor.get(), &zDLFlex8_Vendra::BeforeKeyMove, [](int, int, bool* allow) { *allow = false; });
    QSignalSpy after(editor.get(), &zDLFlex8_Vendra::AfterKeyMove);
    open(1, 1);
    QTest::keyClick(txtInput1, Qt::Key_Return);
    EXPECT_EQ(after.count(), 1);
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->Col(), 1);
}

TEST_F(KeysMore, TabPassesOverCellsTheOwnerOpensNoEditorOn)
{
    plainGrid(6, 6);
    editor->setprpMoveMode(4);
    // Column 2 and row 2 take no entry, and BeforeTabMove gives that answer to the Tab walk.
    editable = [](int r, int c) { return c != 2 && r != 2; };
    QList<QPoint> asked;
    QObject::connect(editor.get(), &zDLFlex8_Vendra::BeforeTabMove, [&](int r, int c, bool* takesEntry) {
        asked << QPoint(c, r);
        *takesEntry = editable(r, c);
    });
    showWindow();
    open(1, 1);
    QTest::keyClicks(txtInput1, "7");
    QTest::keyClick(txtInput1, Qt::Key_Tab);
    // (1,2) is asked and refused, and (1,3) takes entry. The typed "7" is committed to (1,1)
    // before the move.
    EXPECT_EQ(asked, (QList<QPoint>{{2, 1}, {3, 1}}));
    EXPECT_EQ(grid->TextMatrix(1, 1), "7");
    EXPECT_EQ(grid->Col(), 3);
    // Past a whole row that takes none, and back.
    open(1, 5);
    QTest::keyClick(txtInput1, Qt::Key_Tab);
    // From (1,5), the whole of row 2 takes none, so Tab goes on to column 1 of row 3.
    EXPECT_EQ((QPoint{grid->Col(), grid->Row()}), QPoint(1, 3));
    QTest::keyClick(txtInput1, Qt::Key_Backtab, Qt::ShiftModifier);
    // Backtab from (3,1) passes back over row 2 to (1,5).
    EXPECT_EQ((QPoint{grid->Col(), grid->Row()}), QPoint(5, 1));
    EXPECT_TRUE(editorFocused());
    // Enter and the arrows keep their own walk: no tab stops asked.
    asked.clear();
    open(1, 1);
    QTest::keyClick(txtInput1, Qt::Key_Return);
    // Enter moves onto column 2, even though it takes no entry.
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(KeysMore, TabOnTheGridItselfGoesToTheNextCellThatTakesEntry)
{
    plainGrid(6, 6);
    editor->setprpMoveMode(4);
    // Only column 3 takes entry, so opening (1,1) leaves the editor hidden and the focus on the
    // grid.
    editable = [](int, int c) { return c == 3; };
    QObject::connect(editor.get(), &zDLFlex8_Vendra::BeforeTabMove,
                     [&](int r, int c, bool* takesEntry) { *takesEntry = editable(r, c); });
    showWindow();
    open(1, 1);
    ASSERT_FALSE(editorShown());
    ASSERT_EQ(QApplication::focusWidget(), grid);
    QTest::keyClick(grid, Qt::Key_Tab);
    QApplication::processEvents();
    // Tab on the grid goes through (1,2) to (1,3) and opens a focused editor there.
    EXPECT_EQ((QPoint{grid->Col(), grid->Row()}), QPoint(3, 1));
    EXPECT_TRUE(editorFocused());
    // With no cell left to go to, the focus stays on the grid.
    open(5, 4);
    QTest::keyClick(grid, Qt::Key_Tab);
    QApplication::processEvents();
    // From (5,4), only (5,5) lies ahead and it takes no entry, so the cell stays and so does the
    // focus.
    EXPECT_EQ((QPoint{grid->Col(), grid->Row()}), QPoint(4, 5));
    EXPECT_EQ(QApplication::focusWidget(), grid);
}

TEST_F(KeysMore, AGridWithoutAnEditorPassesTabOn)
{
    plainGrid(6, 6);
    // With no editor attached, Tab on the grid is ordinary focus traversal to `other`, and Backtab
    // returns without changing the current cell.
    editor->setprpFlex(nullptr);  // the grid on its own
    showWindow();
    grid->setFocus();
    grid->Select(2, 2);
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ((QPoint{grid->Col(), grid->Row()}), QPoint(2, 2));
}

TEST_F(KeysMore, InsertTogglesCaretModeForLeftAndRight)
{
    plainGrid(6, 6);
    editor->setprpMoveMode(4);
    grid->setTextMatrix(2, 2, "123");
    showWindow();
    open(2, 2);
    // Insert leaves the selection and puts the caret at the end, after the third character.
    QTest::keyClick(txtInput1, Qt::Key_Insert);  // caret to the end
    EXPECT_TRUE(editor->caretMode());
    // In caret mode, Left moves the caret from 3 to 2 instead of moving the cell.
    QTest::keyClick(txtInput1, Qt::Key_Left);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(txtInput1->cursorPosition(), 2);
    QTest::keyClick(txtInput1, Qt::Key_Insert);  // whole text again
    EXPECT_EQ(txtInput1->selectedText(), "123");
    // With the whole text selected again, Right moves the cell, to column 3.
    QTest::keyClick(txtInput1, Qt::Key_Right);
    EXPECT_EQ(grid->Col(), 3);
    // Up and Down move even with the caret inside.
    QTest::keyClick(txtInput1, Qt::Key_Insert);
    QTest::keyClick(txtInput1, Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(KeysMore, DeleteInRowModeReportsRowsAndReachesTheGrid)
{
    plainGrid(8, 4);
    editor->setprpMultiSelect(true);
    showWindow();
    open(2, 2);
    // A click on a row header switches to row mode and closes the editor.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(4, grid->TwipsToPixelsY(grid->CellTop(3, 0)) + 4));
    EXPECT_EQ(grid->SelectionMode(), qtgrid::flexSelectionListBox);
    EXPECT_FALSE(editorShown());
    // Ctrl-click adds row 6 to the header's row 3 in listbox selection.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier, cellPoint(6, 1));
    QApplication::processEvents();
    QVector<int> rows;
    int count = -1;
    QObject::connect(editor.get(), &zDLFlex8_Vendra::DeleteSelectRows, [&](QVector<int>* r, int n, bool* reflect) {
        rows = *r;
        count = n;
        EXPECT_FALSE(*reflect);
    });
    int seenByGrid = 0;
    QObject::connect(grid, &qtgrid::FlexGrid::KeyDown, [&](int* code, int*) { seenByGrid = *code; });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Delete);
    // Two rows are reported, 3 and 6, in a vector that holds 0 before them. The reflect flag
    // arrives false.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(rows, (QVector<int>{0, 3, 6}));
    // After the editor has reported the rows, the grid still gets the key through KeyDown, with
    // code 46.
    EXPECT_EQ(seenByGrid, 46);
    // A plain click on a data cell goes back to cell mode.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellPoint(4, 2));
    EXPECT_EQ(grid->SelectionMode(), qtgrid::flexSelectionFree);
    // A plain click on a data cell returns to free selection with no rows selected.
    EXPECT_EQ(grid->SelectedRows(), 0);
}

TEST_F(KeysMore, SelectModeOnlyWithMultiSelect)
{
    plainGrid(6, 6);
    showWindow();
    open(2, 2);
    // Without MultiSelect, Set_SelectMode(2) leaves the grid in free selection.
    editor->Set_SelectMode(2);
    EXPECT_EQ(grid->SelectionMode(), qtgrid::flexSelectionFree);
    editor->setprpMultiSelect(true);
    editor->Set_SelectMode(2);
    // With MultiSelect, mode 2 switches to listbox selection and closes the editor, going to mode
    // 0.
    EXPECT_EQ(grid->SelectionMode(), qtgrid::flexSelectionListBox);
    EXPECT_EQ(editor->inputMode(), 0);
    editor->Set_SelectMode(1);
    QApplication::processEvents();
    EXPECT_EQ(grid->SelectionMode(), qtgrid::flexSelectionFree);
    EXPECT_EQ(editor->inputMode(), 3);  // the owner reopened it on the same cell
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 2);
}

TEST_F(KeysMore, HeaderToolTipsAndTheirClearing)
{
    plainGrid(6, 6);
    editor->setprpToolTip_MultiSelect(true);
    editor->setprpToolTip_Sort(true);
    showWindow();
    // Hovering the row header gives the multi-select tip, hovering the column header gives the
    // sort tip, and hovering a data cell clears the tip to "".
    QTest::mouseMove(grid->viewport(), QPoint(4, grid->TwipsToPixelsY(grid->CellTop(3, 0)) + 4));
    EXPECT_EQ(grid->ToolTipText(),
              QString::fromUtf8("ドラッグまたはCtl、Shitｷｰを押しながらクリックすると複数選択ができます。"));
    QTest::mouseMove(grid->viewport(), cellPoint(0, 2));
    EXPECT_EQ(grid->ToolTipText(), QString::fromUtf8("項目をクリックすると並べ替えを行います。"));
    QTest::mouseMove(grid->viewport(), cellPoint(3, 3));
    EXPECT_EQ(grid->ToolTipText(), "");
}

TEST_F(KeysMore, HiddenQueries)
{
    plainGrid(6, 6);
    grid->setRowHidden(2, true);
    // A width of 0 counts as hidden for a column. Hidden queries answer -1 and shown ones 0, and
    // need no shown window.
    grid->setColWidth(3, 0);
    EXPECT_EQ(editor->Get_RowHidden(2), -1);
    EXPECT_EQ(editor->Get_RowHidden(1), 0);
    EXPECT_EQ(editor->Get_ColHidden(3), -1);
}

}  // namespace
