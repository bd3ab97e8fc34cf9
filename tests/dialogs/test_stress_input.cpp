// The stress input dialog: the blocks shown for each short-term load kind,
// symmetry and calculation mode; the cell map; values committed through the
// grid editor, OK, キャンセル and the close box; the move mode; the window
// place kept in the settings; a unit factor that cannot divide.
#include "tests/dialogs/select_kv_fixture.h"

#include "dialogs/dlgInput.h"
#include "model/format.h"
#include "platform/qt/grid/flexgrid.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/qt/twips.h"
#include "tests/platform/qt/test_screens.h"
#include "tests/platform/qt/user_click.h"
#include "widgets/zDLFlex8_Vendra.h"
#include "widgets/zDLGetSys_Vendra.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

namespace {

using namespace model;

constexpr double kFactor = 9.80665;

class StressInput : public selkvtest::SelectKvTest {
protected:
    void SetUp() override
    {
        SelectKvTest::SetUp();
        // The system object is created only when the base setup left none, so an existing one is
        // reused.
        if (!gzDLGetSys) gzDLGetSys = std::make_shared<zDLGetSys_Vendra>();
        gUnitFactor = kFactor;
        // Load kind 0 with both symmetry flags off and both modes at 1 gives the layout most tests
        // use: rows 2-10 and 20-31 shown, rows 11-19 hidden.
        gShortLoadKind = 0;
        gCond.SymmetryX = gCond.SymmetryY = kFalse;
        gCond.ShortCalcMode = 1;
        gCond.UltCalcMode = 1;
        // Every field its own value, some negative, none zero.
        ColumnDataTbl& c = gColumns(gCurCol);
        // Each field gets (i*100+j)*0.25-90.5. For example, i=1, j=1 gives -65.25 and i=8, j=20
        // gives 114.5. With j at most 20, i*100+j differs for every field, so all 160 values
        // differ, and zero would need i*100+j = 362, which is out of range.
        for (int16_t i = 1; i <= 8; ++i)
            for (int16_t j = 1; j <= 20; ++j) c.LoadTbl(i, j) = (i * 100 + j) * 0.25 - 90.5;
        // This copy is the baseline that ExpectOnlyChanged starts from, and the global column must
        // still equal it when nothing was confirmed.
        before = c;
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base teardown. The factor and load kind are put back
        // because several tests change them.
        in.reset();
        gUnitFactor = kFactor;
        gShortLoadKind = 0;
        SelectKvTest::TearDown();
    }

    dlgInput& OpenInput()
    {
        // Resetting first destroys any earlier dialog before the new one is built, so tests that
        // loop start each pass from a fresh working copy. `grid` then points into the new dialog
        // only.
        in.reset();
        in = std::make_unique<dlgInput>();
        grid = in->grdInput;
        return *in;
    }
    // Opened and shown, the window active so that the editor takes the focus.
    dlgInput& ShowInput()
    {
        OpenInput();
        in->show();
        in->activateWindow();
        // This is a non-fatal check: if activation times out, the test carries on and the later
        // focus checks report it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(in.get()));
        return *in;
    }
    void go(int r, int c)
    {
        // The grid gets the focus before the selection moves, and processEvents lets the editor
        // open or close before the caller looks.
        grid->setFocus();
        grid->Select(r, c);
        QApplication::processEvents();
    }
    // The editor counts as open when its frame is visible, whatever holds the focus.
    bool editorOpen() const { return in->fraInput1->isVisible(); }
    // Typed over the whole cell text and committed with Enter.
    void type(const char* text)
    {
        // ASSERT in a void helper returns only from this helper; the message names the current
        // cell.
        ASSERT_TRUE(editorOpen()) << "no editor on " << grid->Row() << "," << grid->Col();
        in->txtInput1->selectAll();
        // With nothing to type, the selection is deleted instead, so the cell is committed empty;
        // keyClicks with an empty string would send no key and leave the old text.
        if (*text)
            QTest::keyClicks(in->txtInput1, text);
        else
            QTest::keyClick(in->txtInput1, Qt::Key_Delete);
        // Return commits, and processEvents lets the validation reach the working copy before the
        // caller inspects it.
        QTest::keyClick(in->txtInput1, Qt::Key_Return);
        QApplication::processEvents();
    }
    void enter(int r, int c, const char* text)
    {
        go(r, c);
        type(text);
    }
    // The working copy against `before` with the fields named changed.
    void ExpectOnlyChanged(const ColumnDataTbl& now, std::initializer_list<std::pair<int, int>> fields, double value)
    {
        ColumnDataTbl want = before;
        for (auto [i, j] : fields) want.LoadTbl(static_cast<int16_t>(i), static_cast<int16_t>(j)) = value;
        for (int16_t i = 1; i <= 8; ++i)
            for (int16_t j = 1; j <= 20; ++j)
                EXPECT_EQ(now.LoadTbl(i, j), want.LoadTbl(i, j)) << "LoadTbl(" << i << ", " << j << ")";
        EXPECT_TRUE(now == want);
    }
    // Reads one key from the settings group the dialog writes; a missing key yields an empty
    // string.
    QString setting(const char* key)
    {
        QSettings s = AppSettings();
        s.beginGroup(QString::fromLatin1(kSettingsGroup));
        return s.value(QString::fromLatin1(key)).toString();
    }

    // Owns the dialog under test; it is replaced by each OpenInput and released in TearDown.
    std::unique_ptr<dlgInput> in;
    // Points into the grid of `in`'s dialog and is valid only while that dialog lives.
    qtgrid::FlexGrid* grid = nullptr;
    // The load table as SetUp filled it.
    ColumnDataTbl before;
};

// ---- Blocks and titles ----

TEST_F(StressInput, BlocksShownForEachLoadKindSymmetryAndMode)
{
    // Titles of the blocks of rows 5-19 in order; empty = hidden, no title.
    struct Kind {
        int16_t kind;
        bool symmetric;
        // Titles of blocks 1-5, which are rows 5-19 at three rows each; an empty title means the
        // block's rows are hidden.
        const char* titles[5];
    } kinds[] = {
        {0, true, {"地震時", "", "", "", ""}},
        {0, false, {"地震時Ｌ", "地震時Ｒ", "", "", ""}},
        {1, true, {"", "", "", "暴風時", ""}},
        {1, false, {"", "", "", "暴風時Ｌ", "暴風時Ｒ"}},
        {2, true, {"", "", "積雪時", "", ""}},
        {2, false, {"", "", "積雪時", "", ""}},
        {3, true, {"", "", "", "", ""}},
        {-1, false, {"", "", "", "", ""}},
    };
    // Symmetric only with both flags.
    using Flags = std::vector<std::pair<int16_t, int16_t>>;
    // Symmetric kinds are tried only with both flags set. The other kinds are tried with each of
    // the three pairs that have at least one flag off.
    const Flags symmetricFlags{{kTrue, kTrue}};
    const Flags otherFlags{{kTrue, kFalse}, {kFalse, kTrue}, {kFalse, kFalse}};
    const char* const components[] = {"軸 力", "曲げﾓｰﾒﾝﾄ", "せん断力"};
    for (const Kind& k : kinds)
        for (const auto& [sx, sy] : k.symmetric ? symmetricFlags : otherFlags)
            for (int16_t shortMode : {0, 1})
                for (int16_t ultMode : {0, 1}) {
                    gShortLoadKind = k.kind;
                    gCond.SymmetryX = sx;
                    gCond.SymmetryY = sy;
                    gCond.ShortCalcMode = shortMode;
                    gCond.UltCalcMode = ultMode;
                    OpenInput();
                    const std::string what = "kind " + std::to_string(k.kind) + " sym " + std::to_string(sx) +
                                             "/" + std::to_string(sy) + " modes " + std::to_string(shortMode) +
                                             "/" + std::to_string(ultMode);
                    // 32 rows: the hidden row 0, the header row 1, and ten blocks of three rows
                    // from row 2.
                    ASSERT_EQ(grid->Rows(), 32);
                    ASSERT_EQ(grid->Cols(), 4);
                    EXPECT_TRUE(grid->RowHidden(0)) << what;
                    EXPECT_FALSE(grid->RowHidden(1)) << what;
                    struct Block {
                        QString title;
                        bool shown;
                    } blocks[10];
                    blocks[0] = {"長期", true};
                    // Blocks 1-5 are shown exactly when their title is non-empty. For example,
                    // kind 1 symmetric shows only block 4, rows 14-16.
                    for (int b = 1; b <= 5; ++b) blocks[b] = {QString::fromUtf8(k.titles[b - 1]), *k.titles[b - 1] != 0};
                    // The short-term L/R blocks (rows 20-25) follow ShortCalcMode, and the
                    // ultimate blocks (rows 26-31) follow UltCalcMode, whatever the load kind.
                    blocks[6] = {"短期L", shortMode == 1};
                    blocks[7] = {"短期R", shortMode == 1};
                    blocks[8] = {"終局L", ultMode == 1};
                    blocks[9] = {"終局R", ultMode == 1};
                    for (int b = 0; b < 10; ++b)
                        for (int i = 0; i < 3; ++i) {
                            // Row of component i in block b; for example, block 6, component 2 is
                            // row 22.
                            const int r = 2 + 3 * b + i;
                            EXPECT_EQ(grid->TextMatrix(r, 0), blocks[b].title) << what << " row " << r;
                            EXPECT_EQ(grid->RowHidden(r), !blocks[b].shown) << what << " row " << r;
                            EXPECT_EQ(grid->TextMatrix(r, 1), QString::fromUtf8(components[i])) << what;
                        }
                }
}

TEST_F(StressInput, HeadersWidthsAndMergedTitles)
{
    OpenInput();
    EXPECT_EQ(grid->FixedRows(), 2);
    EXPECT_EQ(grid->FixedCols(), 2);
    EXPECT_EQ(grid->ColWidth(0), 800);
    EXPECT_EQ(grid->ColWidth(1), 1200);
    EXPECT_EQ(grid->TextMatrix(0, 2), "X方向加力");
    EXPECT_EQ(grid->TextMatrix(0, 3), "Y方向加力");
    EXPECT_EQ(grid->TextMatrix(1, 2), "X");
    EXPECT_EQ(grid->TextMatrix(1, 3), "Y");
    // The locked cell, the long-term N of Y at (2,3), is painted 0x404040 and left blank.
    EXPECT_EQ(grid->CellBackColor(2, 3), 0x404040u);
    EXPECT_EQ(grid->TextMatrix(2, 3), "");
    EXPECT_EQ(grid->MergeCells(), qtgrid::flexMergeRestrictColumns);
    // A block title is one cell over its three rows; the component titles
    // beside it stay apart, as do the titles of neighbouring blocks.
    int r1, c1, r2, c2;
    // Row 6 lies in block 1, whose title spans rows 5-7 of column 0. Row 8 starts block 2, so its
    // span is 8-10 and the two titles stay apart.
    grid->GetMergedRange(6, 0, r1, c1, r2, c2);
    EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array{5, 0, 7, 0}));
    grid->GetMergedRange(6, 1, r1, c1, r2, c2);
    EXPECT_EQ((std::array{r1, c1, r2, c2}), (std::array{6, 1, 6, 1}));
    grid->GetMergedRange(8, 0, r1, c1, r2, c2);
    EXPECT_EQ((std::array{r1, r2}), (std::array{8, 10}));
}

// ---- Cell map and fill ----

TEST_F(StressInput, FiftyNineCellsMapToTheirComponentAndCase)
{
    OpenInput();
    // Rows of each block: the load case in X (column 2) and in Y (column 3).
    const int cases[10][2] = {{1, 2}, {3, 5}, {4, 6}, {11, 12}, {7, 9}, {8, 10}, {13, 19}, {14, 20}, {15, 17}, {16, 18}};
    const StressCellMap& map = in->CellMap();
    int found = 0;
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 4; ++c) {
            StressCellTbl e;
            // LookupStressCell returns a 1-based index into Cells(), or 0 when the cell is not
            // mapped, and fills e on a hit.
            const int32_t pos = map.LookupStressCell(r, c, e);
            const int b = (r - 2) / 3, k = (r - 2) % 3;
            // The editable cells are the value columns of the block rows, minus the locked (2,3):
            // 30 rows by 2 columns is 60, less one gives 59.
            const bool editable = r >= 2 && c >= 2 && !(r == 2 && c == 3);
            if (!editable) {
                EXPECT_EQ(pos, 0) << r << "," << c;
                continue;
            }
            ASSERT_GT(pos, 0) << r << "," << c;
            ++found;
            EXPECT_EQ(map.Cells()[pos - 1].GridRow, r);
            EXPECT_EQ(e.GridRow, r);
            EXPECT_EQ(e.GridCol, c);
            // Column 2 takes components 1-3 and column 3 takes components 4-6, by the row's place
            // in its block. For example, (8,3) is the first row of block 2, giving component 4 and
            // load case 6.
            EXPECT_EQ(e.Component, c == 2 ? 1 + k : 4 + k) << r << "," << c;
            EXPECT_EQ(e.LoadCase, cases[b][c - 2]) << r << "," << c;
        }
    EXPECT_EQ(found, 59);
    EXPECT_EQ(map.Cells().size(), 59u);
    EXPECT_EQ(StressCellMap::MakeCellKey(5, 2), "5,2");
    EXPECT_EQ(StressCellMap::MakeCellKey(31, 3), "31,3");
}

TEST_F(StressInput, EveryMappedCellShowsItsStressHiddenRowsToo)
{
    // Both modes off and load kind 2 hide the seismic and ultimate blocks, yet their cells are
    // still filled.
    gCond.ShortCalcMode = 0;
    gCond.UltCalcMode = 0;
    gShortLoadKind = 2;
    ColumnDataTbl& c = gColumns(gCurCol);
    // Component 2, case 3 shows at (6,2) as 1.5 times 2, "3.00". Component 6, case 17 shows at
    // (28,3) as "-12.50". The zero in component 3, case 11 shows at (13,2) as "0.00".
    c.LoadTbl(2, 3) = 1.5;     // a hidden seismic row
    c.LoadTbl(6, 17) = -6.25;  // a hidden ultimate row
    c.LoadTbl(3, 11) = 0;
    gUnitFactor = 2;
    OpenInput();
    EXPECT_EQ(grid->TextMatrix(6, 2), "3.00");
    EXPECT_EQ(grid->TextMatrix(28, 3), "-12.50");
    EXPECT_EQ(grid->TextMatrix(13, 2), "0.00");
    // Every mapped cell, hidden or not, shows its stored value times 2 in FormatValue's
    // two-decimal form.
    for (const StressCellTbl& e : in->CellMap().Cells()) {
        const double v = 2 * c.LoadTbl(static_cast<int16_t>(e.Component), static_cast<int16_t>(e.LoadCase));
        EXPECT_EQ(grid->TextMatrix(e.GridRow, e.GridCol).toStdString(), FormatValue(v, 2))
            << e.GridRow << "," << e.GridCol;
    }
}

// ---- Entry ----

TEST_F(StressInput, XAxialForceAlsoSetsTheYSetAndTheTextStaysAsTyped)
{
    ShowInput();
    // (5,2) maps to component 1, case 3, and the Y set's component 4 at case 3 takes the same
    // value. The cell keeps the typed "100" rather than "100.00".
    enter(5, 2, "100");
    EXPECT_EQ(grid->TextMatrix(5, 2), "100");
    ExpectOnlyChanged(in->WorkColumn(), {{1, 3}, {4, 3}}, 100 / kFactor);
    EXPECT_TRUE(gColumns(gCurCol) == before);  // nothing written before OK
}

TEST_F(StressInput, YAxialForceSetsOnlyComponentFour)
{
    ShowInput();
    // (5,3) maps to component 4, case 5; nothing is mirrored into component 1.
    enter(5, 3, "100");
    ExpectOnlyChanged(in->WorkColumn(), {{4, 5}}, 100 / kFactor);
}

TEST_F(StressInput, MomentAndShearCellsOfBothColumns)
{
    struct Case {
        int r, c, comp, loadCase;
    } cases[] = {{3, 3, 5, 2}, {4, 3, 6, 2}, {30, 2, 2, 16}, {31, 3, 6, 18}, {22, 2, 3, 13}};
    for (const Case& k : cases) {
        // Each case gets a new dialog. Since none is confirmed, the global column stays at
        // `before`, so each working copy holds only its own entry.
        ShowInput();
        enter(k.r, k.c, "-12.5");
        ExpectOnlyChanged(in->WorkColumn(), {{k.comp, k.loadCase}}, -12.5 / kFactor);
    }
}

TEST_F(StressInput, EmptiedCellStoresZero)
{
    ShowInput();
    // The field starts at 203*0.25-90.5 = -39.75, so storing 0 is a visible change.
    ASSERT_NE(before.LoadTbl(2, 3), 0);
    enter(6, 2, "");
    ExpectOnlyChanged(in->WorkColumn(), {{2, 3}}, 0);
}

TEST_F(StressInput, OkCopiesTheLongTermAxialForceToBothSets)
{
    ShowInput();
    // The grid opens on (2, 2): entering it means coming from another cell.
    go(3, 2);
    enter(2, 2, "7");
    // OK writes the working copy to the global column and sets prpEdit. The long-term N of X
    // (component 1, case 1) is also copied to component 1, case 2 and to component 4, cases 1 and
    // 2, so four fields hold 7 / kFactor.
    in->cmdOK->click();
    EXPECT_TRUE(in->prpEdit());
    EXPECT_FALSE(in->isVisible());
    ExpectOnlyChanged(gColumns(gCurCol), {{1, 1}, {1, 2}, {4, 1}, {4, 2}}, 7 / kFactor);
    EXPECT_FALSE(gDataChanged);  // the opener's business
}

TEST_F(StressInput, OkWritesHiddenRowsBackUnchanged)
{
    gCond.ShortCalcMode = 0;
    gCond.UltCalcMode = 0;
    ShowInput();
    // With both modes off, rows 20-31 are hidden before anything is typed.
    for (int r = 20; r <= 31; ++r) ASSERT_TRUE(grid->RowHidden(r));
    enter(6, 3, "3");
    in->cmdOK->click();
    // Untyped, the long-term N of X still stands for all four fields.
    ColumnDataTbl want = before;
    // (6,3) is the second row of block 1 in Y, which maps to component 5, case 5.
    want.LoadTbl(5, 5) = 3 / kFactor;
    // The copy carries SetUp's value at (1,1), -65.25, into three fields that held other values.
    for (auto [i, j] : {std::pair{1, 2}, {4, 1}, {4, 2}}) want.LoadTbl(i, j) = before.LoadTbl(1, 1);
    EXPECT_TRUE(gColumns(gCurCol) == want);
}

TEST_F(StressInput, EditorOpensOnlyOnMappedCellsNotLockedOnes)
{
    ShowInput();
    struct Case {
        int r, c;
        bool open;
    } cases[] = {
        {3, 3, true},  {2, 3, false},  // the locked long-term N of Y
        {5, 0, false}, {5, 1, false},  // titles
        {1, 2, false}, {1, 3, false},  // headers
        {31, 3, true}, {2, 2, true},
    };
    for (const Case& k : cases) {
        // The ASSERT confirms the selection moved, so a closed editor comes from the cell itself
        // and not from a refused move.
        go(k.r, k.c);
        ASSERT_EQ(grid->Row(), k.r);
        EXPECT_EQ(editorOpen(), k.open) << k.r << "," << k.c;
    }
    // The lock is the colour: a mapped cell painted dark grey stays closed.
    grid->setCellBackColor(4, 2, dlgInput::kLockedColor);
    go(4, 2);
    EXPECT_FALSE(editorOpen());
    // A click on a header cell leaves the cell and the editor as they are.
    go(3, 2);
    ASSERT_TRUE(editorOpen());
    // A point 60 twips inside the header cell (1,3), converted to viewport pixels.
    const QPoint header(grid->TwipsToPixelsX(grid->CellLeft(1, 3) + 60), grid->TwipsToPixelsY(grid->CellTop(1, 3) + 60));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, header);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(StressInput, ValidateOfAnUnmappedCellChangesNothing)
{
    OpenInput();
    // Validate is emitted directly, without the editor. The locked (2,3) and the title cell (5,0)
    // are both ignored because neither is mapped.
    emit in->FlexInput()->Validate(2, 3, 5.0, true);
    emit in->FlexInput()->Validate(5, 0, 5.0, true);
    EXPECT_TRUE(in->WorkColumn() == before);
}

TEST_F(StressInput, CancelCloseBoxAndEscDropEveryEntry)
{
    enum How { kCancel, kCloseBox, kEscOnGrid };
    for (How how : {kCancel, kCloseBox, kEscOnGrid}) {
        ShowInput();
        // Three entries in different blocks, one of them the long-term N of X, which OK would copy
        // into three more fields.
        enter(8, 3, "-4");
        enter(2, 2, "55");
        enter(29, 2, "12");
        ASSERT_FALSE(in->WorkColumn() == before);
        switch (how) {
        case kCancel: in->cmdCancel->click(); break;
        case kCloseBox: in->close(); break;
        case kEscOnGrid:
            // Escape on the grid is sent with no editor open, so the selection first moves to a
            // header cell.
            go(1, 2);  // no editor open
            QTest::keyClick(grid, Qt::Key_Escape);
            break;
        }
        EXPECT_FALSE(in->isVisible()) << how;
        EXPECT_FALSE(in->prpEdit()) << how;
        EXPECT_TRUE(gColumns(gCurCol) == before) << how;
    }
}

TEST_F(StressInput, EscInTheEditorRestoresTheTextAndKeepsTheDialog)
{
    ShowInput();
    go(6, 2);
    const QString old = grid->TextMatrix(6, 2);
    // One digit is typed without Return; Escape drops it and restores the cell's text.
    QTest::keyClicks(in->txtInput1, "9");
    QTest::keyClick(in->txtInput1, Qt::Key_Escape);
    EXPECT_TRUE(in->isVisible());
    EXPECT_TRUE(editorOpen());
    EXPECT_EQ(in->txtInput1->text(), old);
    in->cmdOK->click();
    EXPECT_TRUE(in->prpEdit());
    // The dropped digit never reached the working copy, so OK writes the old value back.
    EXPECT_EQ(gColumns(gCurCol).LoadTbl(2, 3), before.LoadTbl(2, 3));
}

TEST_F(StressInput, MoveModeButtons)
{
    ShowInput();
    QToolButton* across = in->optFlexMoveMode[0];
    QToolButton* down = in->optFlexMoveMode[1];
    EXPECT_EQ(across->toolTip(), "カーソルを横移動にします。");
    EXPECT_EQ(down->toolTip(), "カーソルを縦移動にします。");
    EXPECT_FALSE(across->icon().isNull());
    EXPECT_TRUE(across->isChecked());
    // Mode 4 goes with the across button and mode 3 with the down button. After an entry the
    // cursor moves right, from (5,2) to (5,3), or down, to (6,2).
    EXPECT_EQ(in->FlexInput()->prpMoveMode(), 4);
    enter(5, 2, "1");
    EXPECT_EQ((std::pair{grid->Row(), grid->Col()}), (std::pair{5, 3}));

    QTest::mouseClick(down, Qt::LeftButton);
    EXPECT_TRUE(down->isChecked());
    EXPECT_FALSE(across->isChecked());
    EXPECT_EQ(in->FlexInput()->prpMoveMode(), 3);
    // Clicking a mode button hands the focus back to the grid, so typing can go on.
    EXPECT_EQ(QApplication::focusWidget(), grid);
    enter(5, 2, "2");
    EXPECT_EQ((std::pair{grid->Row(), grid->Col()}), (std::pair{6, 2}));

    QTest::mouseClick(across, Qt::LeftButton);
    EXPECT_EQ(in->FlexInput()->prpMoveMode(), 4);
}

TEST_F(StressInput, TabCommitsAndMovesAcrossTheRowThenToTheNextRow)
{
    // Asymmetric seismic load with both modes by hand: rows 2-10 and 20-31
    // shown, 11-19 hidden; (2,3) is the locked long-term N of Y.
    struct Case {
        const char* name;
        bool downMode;  // the column-wise move mode: Tab still goes across
        int r, c;
        bool back;
        int endR, endC;
    } cases[] = {
        {"across the row", false, 3, 2, false, 3, 3},
        {"row end", false, 3, 3, false, 4, 2},
        {"row end past the locked cell", false, 2, 2, false, 3, 2},
        {"row end past the hidden rows", false, 10, 3, false, 20, 2},
        {"last cell stays", false, 31, 3, false, 31, 3},
        {"back across the row", false, 4, 3, true, 4, 2},
        {"back over the row end", false, 4, 2, true, 3, 3},
        {"back past the locked cell", false, 3, 2, true, 2, 2},
        {"back past the hidden rows", false, 20, 2, true, 10, 3},
        {"first cell stays", false, 2, 2, true, 2, 2},
        {"column-wise mode, row end", true, 6, 3, false, 7, 2},
        {"column-wise mode, back", true, 7, 2, true, 6, 3},
    };
    ShowInput();
    // Each case types one more than the last, starting at 21.5, so the fifth case, at (31,3),
    // types 25.5.
    double typed = 20.5;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The mode is set on every pass because the last two cases need column-wise mode and the
        // others need across mode.
        QTest::mouseClick(in->optFlexMoveMode[k.downMode ? 1 : 0], Qt::LeftButton);
        ASSERT_EQ(in->FlexInput()->prpMoveMode(), k.downMode ? 3 : 4);
        // The cell opened by a click, the value typed and Tab pressed where
        // the focus is.
        go(k.r == 3 ? 4 : 3, 2);
        // Scrolls the target into view so that the click 4 pixels inside its top-left corner lands
        // on it.
        grid->ShowCell(k.r, k.c);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          QPoint(grid->TwipsToPixelsX(grid->CellLeft(k.r, k.c)) + 4,
                                 grid->TwipsToPixelsY(grid->CellTop(k.r, k.c)) + 4));
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), in->txtInput1);
        typed += 1;
        in->txtInput1->selectAll();
        // Keys go to whatever holds the focus, so they only reach the cell if the click gave the
        // editor the focus.
        QTest::keyClicks(QApplication::focusWidget(), QString::number(typed));
        if (k.back)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();

        StressCellTbl cell;
        // The target must be mapped, and its component and load case must hold the typed value
        // divided by the factor.
        ASSERT_NE(in->CellMap().LookupStressCell(k.r, k.c, cell), 0);
        EXPECT_EQ(in->WorkColumn().LoadTbl(static_cast<int16_t>(cell.Component), static_cast<int16_t>(cell.LoadCase)),
                  typed / kFactor);
        EXPECT_EQ(grid->TextMatrix(k.r, k.c), QString::number(typed));
        EXPECT_EQ((std::pair{grid->Row(), grid->Col()}), (std::pair{k.endR, k.endC}));
        EXPECT_TRUE(editorOpen());
        EXPECT_EQ(QApplication::focusWidget(), in->txtInput1);
        // The next cell's whole text is selected, so the next keys replace it.
        EXPECT_EQ(in->txtInput1->selectedText(), in->txtInput1->text());
    }
    // What Tab committed is what OK writes back.
    const ColumnDataTbl typedIn = in->WorkColumn();
    QTest::mouseClick(in->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(in->prpEdit());
    // (3,3) took 22.5 in the second case.
    EXPECT_EQ(gColumns(gCurCol).LoadTbl(5, 2), typedIn.LoadTbl(5, 2));    // (3,3)
    EXPECT_EQ(gColumns(gCurCol).LoadTbl(6, 18), typedIn.LoadTbl(6, 18));  // (31,3)
    EXPECT_EQ(gColumns(gCurCol).LoadTbl(6, 18), 25.5 / kFactor);
}

TEST_F(StressInput, AFactorThatCannotDivideStoresNothing)
{
    // Zero, NaN, a negative and infinity are each tried. With any of them, neither the entry at
    // (5,2) nor the long-term N at (2,2) is stored.
    for (double f : {0.0, std::numeric_limits<double>::quiet_NaN(), -1.0,
                     std::numeric_limits<double>::infinity()}) {
        gUnitFactor = f;
        ShowInput();
        enter(5, 2, "100");
        enter(2, 2, "3");
        EXPECT_TRUE(in->WorkColumn() == before) << f;
        in->cmdOK->click();
        // After OK only finiteness is checked, because OK's copy of the long-term N of X may leave
        // the global column unlike `before`.
        for (int16_t i = 1; i <= 8; ++i)
            for (int16_t j = 1; j <= 20; ++j) EXPECT_TRUE(std::isfinite(gColumns(gCurCol).LoadTbl(i, j)));
        // Restored so that the next factor's dialog starts from `before` again.
        gColumns(gCurCol) = before;
    }
}

// ---- Window ----

TEST_F(StressInput, FirstOpeningPlaceAndTheFiveKeysWrittenOnEveryClosing)
{
    ShowInput();
    // Converts twips to pixels on each axis; the QSize also carries an x, y pair when it is used
    // for a place.
    const auto px = [this](double twipsX, double twipsY) {
        return QSize(static_cast<int>(std::lround(twipsX / vbqt::TwipsPerPixelX(*in))),
                     static_cast<int>(std::lround(twipsY / vbqt::TwipsPerPixelY(*in))));
    };
    EXPECT_EQ(in->frameGeometry().topLeft(), QPoint(0, 0));
    // With no kept settings, the first opening puts the frame at the origin at 6285 by 5000 twips.
    EXPECT_EQ(in->frameGeometry().size(), px(6285, 5000));
    const QSize size = in->frameGeometry().size();
    // Cancel also writes the five keys: left, top, window state, width and height, in twips.
    in->cmdCancel->click();
    const auto twips = [this](int v) { return QString::number(std::lround(v * vbqt::TwipsPerPixelX(*in))); };
    const auto twipsY = [this](int v) { return QString::number(std::lround(v * vbqt::TwipsPerPixelY(*in))); };
    EXPECT_EQ(setting("dlgInputLeft"), "0");
    EXPECT_EQ(setting("dlgInputTop"), "0");
    EXPECT_EQ(setting("dlgInputWindowState"), "0");
    EXPECT_EQ(setting("dlgInputWidth"), twips(size.width()));
    EXPECT_EQ(setting("dlgInputHeight"), twipsY(size.height()));

    // The kept place is where the next opening stands, and OK keeps it too.
    {
        QSettings s = AppSettings();
        s.beginGroup(QString::fromLatin1(kSettingsGroup));
        s.setValue("dlgInputLeft", "1500");
        s.setValue("dlgInputTop", "900");
        s.setValue("dlgInputWidth", "7200");
        s.setValue("dlgInputHeight", "abc");  // unreadable: the default
    }
    ShowInput();
    EXPECT_EQ(in->frameGeometry().topLeft(), QPoint(px(1500, 900).width(), px(1500, 900).height()));
    // The kept width of 7200 is used, while the unreadable height falls back to 5000 twips.
    EXPECT_EQ(in->frameGeometry().size(), px(7200, 5000));
    // Moved by hand, so OK must write the new place rather than the one it read.
    in->move(in->pos() + QPoint(10, 20));
    const QPoint moved = in->frameGeometry().topLeft();
    in->cmdOK->click();
    EXPECT_EQ(setting("dlgInputLeft"), twips(moved.x()));
    EXPECT_EQ(setting("dlgInputTop"), twipsY(moved.y()));
    // Width and height are written from the frame as shown, which is 7200 by 5000 twips converted
    // to pixels and back.
    EXPECT_EQ(setting("dlgInputWidth"), twips(px(7200, 5000).width()));
    EXPECT_EQ(setting("dlgInputHeight"), twipsY(px(7200, 5000).height()));
}

// Opened on a screen smaller than the one its place and size were kept on,
// the dialog is moved and shrunk into it, its buttons on the screen; one that
// fits opens exactly as kept. Closed without a move, it leaves the kept place
// and size as they were: the fitted ones are not the user's.
TEST_F(StressInput, KeptPlaceAndSizeFitTheScreenItOpensOn)
{
    const int lap = testscreens::kLaptop.left();
    struct Case {
        const char* what;
        QRect kept, shown;  // the frame, in pixels
    } cases[] = {
        {"a desktop's height", {lap + 200, 100, 1000, 1100}, {lap + 200, 0, 1000, 768}},
        {"wider and taller than the screen", {lap + 500, 300, 1600, 1000}, {lap, 0, 1366, 768}},
        {"over the bottom right corner", {lap + 1000, 500, 600, 400}, {lap + 766, 368, 600, 400}},
        {"fits", {lap + 200, 100, 600, 500}, {lap + 200, 100, 600, 500}},
    };
    // The test asserts 15 twips per pixel, so a pixel value times 15 is its twips.
    const auto twips = [](int px) { return QString::number(px * 15); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QSettings s = AppSettings();
            s.beginGroup(QString::fromLatin1(kSettingsGroup));
            s.setValue("dlgInputLeft", twips(c.kept.x()));
            s.setValue("dlgInputTop", twips(c.kept.y()));
            s.setValue("dlgInputWidth", twips(c.kept.width()));
            s.setValue("dlgInputHeight", twips(c.kept.height()));
            s.setValue("dlgInputWindowState", "0");
        }
        ShowInput();
        ASSERT_EQ(vbqt::TwipsPerPixelX(*in), 15);
        // Example, "over the bottom right corner": the right edge lap+1600 passes lap+1366, so x
        // moves to lap+766. The bottom edge 900 passes 768, so y moves to 368. The size, which
        // fits, is kept.
        EXPECT_EQ(in->frameGeometry(), c.shown);
        for (QWidget* b : {static_cast<QWidget*>(in->cmdOK), static_cast<QWidget*>(in->cmdCancel)})
            EXPECT_TRUE(testscreens::kLaptop.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size())));
        in->cmdCancel->click();
        // Cancel after a fitted opening writes the kept values, not the fitted ones.
        EXPECT_EQ(setting("dlgInputLeft"), twips(c.kept.x()));
        EXPECT_EQ(setting("dlgInputTop"), twips(c.kept.y()));
        EXPECT_EQ(setting("dlgInputWidth"), twips(c.kept.width()));
        EXPECT_EQ(setting("dlgInputHeight"), twips(c.kept.height()));
    }
}

// The word after a print that lands here (a job that ended while the user
// types stresses): in a place of its own, clear of the grid and the buttons,
// which keep their size; OK takes a click at its centre and acts.
TEST_F(StressInput, TheWordAfterAPrintCoversNoButtonAndOKTakesAClick)
{
    ShowInput();
    // One sentence repeated twice, long enough to need wrapping.
    const QString word = QStringLiteral("プリンタ「kv-taking」のジョブ 12（柱脚の計算書）の印刷が終わりました。").repeated(2);
    std::vector<std::pair<QWidget*, QSize>> buttons;
    for (QWidget* b : {static_cast<QWidget*>(in->cmdOK), static_cast<QWidget*>(in->cmdCancel),
                       static_cast<QWidget*>(in->optFlexMoveMode[0]), static_cast<QWidget*>(in->optFlexMoveMode[1])})
        buttons.emplace_back(b, b->size());
    ui::QtUserInterface qui;
    // The notice is raised through QtUserInterface while the dialog is shown and active.
    qui.notice(word.toStdString());
    std::filesystem::create_directories(std::filesystem::path(KV_TEST_OUT_DIR) / "dialogs");
    QApplication::processEvents();
    // A grab of the dialog with the notice is saved under the test output directory.
    EXPECT_TRUE(in->grab().save(QStringLiteral(KV_TEST_OUT_DIR "/dialogs/stress_input_word.png")));
    qttest::ExpectTheWordClearOfEveryControl(*in, word);
    for (const auto& [b, size] : buttons) {
        EXPECT_EQ(b->size(), size) << b->objectName().toStdString();
        EXPECT_TRUE(qttest::TakesAClickAtItsCentre(b)) << b->objectName().toStdString();
    }
    qttest::ClickAtCentreOf(in->cmdOK);
    EXPECT_TRUE(in->prpEdit()) << "a click on OK did not act";
    EXPECT_FALSE(in->isVisible());
}

TEST_F(StressInput, ResizeKeepsButtonsAtTheEdgesAndTheGridBetween)
{
    ShowInput();
    // The dialog is resized to 700 by 520 pixels.
    in->resize(700, 520);
    QApplication::processEvents();
    const auto x = [this](double t) { return static_cast<int>(std::lround(t / vbqt::TwipsPerPixelX(*in))); };
    const auto y = [this](double t) { return static_cast<int>(std::lround(t / vbqt::TwipsPerPixelY(*in))); };
    QToolButton* o0 = in->optFlexMoveMode[0];
    QToolButton* o1 = in->optFlexMoveMode[1];
    // Every control sits 60 twips from the edges and from its neighbours. The grid fills the space
    // down to 120 twips above the buttons.
    EXPECT_EQ(o0->x(), x(60));
    EXPECT_EQ(o0->y() + o0->height(), 520 - y(60));
    EXPECT_EQ(o1->x(), o0->x() + o0->width() + x(60));
    EXPECT_EQ(o1->y(), o0->y());
    EXPECT_EQ(in->cmdCancel->x() + in->cmdCancel->width(), 700 - x(60));
    EXPECT_EQ(in->cmdCancel->y() + in->cmdCancel->height(), 520 - y(60));
    EXPECT_EQ(in->cmdOK->x() + in->cmdOK->width(), in->cmdCancel->x() - x(60));
    EXPECT_EQ(in->cmdOK->y(), in->cmdCancel->y());
    EXPECT_EQ(in->grdInput->geometry().topLeft(), QPoint(x(60), y(60)));
    EXPECT_EQ(in->grdInput->x() + in->grdInput->width(), 700 - x(60));
    EXPECT_EQ(in->grdInput->y() + in->grdInput->height(), in->cmdCancel->y() - y(120));
    // Too small for the grid: no negative size, nothing thrown.
    in->resize(20, 20);
    QApplication::processEvents();
    EXPECT_GE(in->grdInput->height(), 0);
}

TEST_F(StressInput, ModalOnAParentWindow)
{
    QWidget owner;
    owner.show();
    dlgInput d(&owner);
    EXPECT_EQ(d.windowTitle(), "応力入力");
    // The zero-time timer runs once exec's modal loop has started, so the click confirms the
    // dialog from inside it.
    QTimer::singleShot(0, &d, [&d] { d.cmdOK->click(); });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(d.prpEdit());
    // The second dialog is found as the active modal widget and cancelled, so exec gives Rejected
    // and prpEdit stays false.
    QTimer::singleShot(0, [] {
        if (auto* open = qobject_cast<dlgInput*>(QApplication::activeModalWidget())) open->cmdCancel->click();
    });
    dlgInput second(&owner);
    EXPECT_EQ(second.exec(), QDialog::Rejected);
    EXPECT_FALSE(second.prpEdit());
}

TEST_F(StressInput, Screenshot)
{
    gShortLoadKind = 0;
    // Symmetric seismic with both modes: rows 2-7 and 20-31 are shown.
    gCond.SymmetryX = gCond.SymmetryY = kTrue;
    gCond.ShortCalcMode = 1;
    gCond.UltCalcMode = 1;
    ShowInput();
    QApplication::processEvents();
    const std::filesystem::path dir = std::filesystem::path(KV_TEST_OUT_DIR) / "dialogs";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(in->grab().save(QStringLiteral(KV_TEST_OUT_DIR "/dialogs/stress_input.png")));
}

}  // namespace
