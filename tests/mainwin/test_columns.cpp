// The column list and its editing commands, and the whole-project display.
#include "window_fixture.h"

#include "drawing/recording.h"
#include "model/base_data.h"
#include "model/column_check.h"
#include "model/fendral.h"
#include "model/rebar_handover.h"
#include "model/stress.h"
#include "platform/text/fixed_text.h"
#include "platform/text/vb.h"
#include "tests/platform/qt_grid/glyph_ink.h"
#include "tests/platform/ui/scripted_ui.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace mainwintest;
using namespace model;

// A project of five S columns "A".."E" with loads, strengths and base names
// of their own, so that every record and list text tells its column.
class ColumnList : public WindowTest {
protected:
    // Each column starts from the default, with names A to E, Fc of 21 to 25 and loads scaled by
    // its index: for column 3, LoadTbl(1,1) and (4,1) are 30 and LoadTbl(2,1) is 6. The base is
    // loaded for the column's model and then renamed "BASE-C", so every field tells its column.
    void SetUp() override
    {
        WindowTest::SetUp();
        w->mDrawTarget = &picture;
        gCond.ColCount = 5;
        gColumns.redim(5);
        gKvBase.redim(5);
        gResults.redim(5);
        for (int16_t i = 1; i <= 5; ++i) {
            ColumnDataTbl& col = gColumns(i);
            col = gColumnDefault;
            col.ColName = std::string(1, static_cast<char>('A' + i - 1));
            col.Fc = 20 + i;
            col.LoadTbl(1, 1) = col.LoadTbl(4, 1) = 10.0 * i;
            col.LoadTbl(2, 1) = 2.0 * i;
            gKvBase(i).AbNum = col.AbNum;
            LoadKvBaseData(col.KolvanID, col.AbNum, gKvBase(i));
            gKvBase(i).KvName = "BASE-" + std::string(1, static_cast<char>('A' + i - 1));
        }
        RebuildColumnRebar();
        w->msub_ShowProject();
        // Cleared after the display, so a test sees only the changes its own edit makes.
        gDataChanged = false;
        // Snapshots keyed by name, so after moves and inserts they follow their column. rowTexts
        // holds grid columns 1 to 6 at indexes 0 to 5: index 2 is the base, 3 the judgement, 5 the
        // Fc.
        for (int16_t i = 1; i <= 5; ++i) {
            const std::string name = Name(i);
            kvb[name] = gKvBase(i);
            results[name] = gResults(i);
            for (int c = 1; c <= 6; ++c) rowTexts[name].push_back(w->grdList->TextMatrix(i, c).toStdString());
        }
        // The rebar IDs before any edit; IsFreshId compares against these.
        ids = RebarIds();
    }

    static std::string Name(long i) { return vb::Trim(gColumns(i).ColName.value()); }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> n;
        for (long i = 1; i <= gCond.ColCount; ++i) n.push_back(Name(i));
        return n;
    }
    static std::vector<int32_t> RebarIds()
    {
        std::vector<int32_t> v;
        // Collects the rebar records' IDs in list order.
        for (int32_t i = 1; i <= gFendral.GetCount(); ++i) {
            FendralTbl rec;
            gFendral.Get_Data(i, rec, 1);
            v.push_back(rec.ID);
        }
        return v;
    }
    // Every container, the list and the rebar list in step with the names.
    void ExpectInStep(const std::vector<std::string>& names, long current)
    {
        // Asserted first, since the checks after it index the names by row.
        ASSERT_EQ(Names(), names);
        const auto n = static_cast<long>(names.size());
        EXPECT_EQ(gCond.ColCount, n);
        EXPECT_EQ(gKvBase.ubound(), n);
        EXPECT_EQ(gResults.ubound(), n);
        // One row more than the columns, for the header.
        EXPECT_EQ(w->grdList->Rows(), n + 1);
        // The current column, the grid's row and mlngPendingRow must all agree.
        EXPECT_EQ(gCurCol, current);
        EXPECT_EQ(w->grdList->Row(), current);
        EXPECT_EQ(w->mlngPendingRow, current);
        ASSERT_EQ(gFendral.GetCount(), n);
        const std::vector<int32_t> now = RebarIds();
        // The set is as large as the list only when no ID repeats.
        EXPECT_EQ(std::set<int32_t>(now.begin(), now.end()).size(), now.size()) << "rebar IDs unique";
        for (long i = 1; i <= n; ++i) {
            FendralTbl rec;
            gFendral.Get_Data(static_cast<int32_t>(i), rec, 1);
            EXPECT_EQ(vb::Trim(rec.ColName), names[i - 1]) << "rebar record " << i;
            EXPECT_EQ(w->grdList->TextMatrix(i, 0).toStdString(), std::to_string(i));
            EXPECT_EQ(w->grdList->TextMatrix(i, 1).toStdString(), names[i - 1]);
            const auto known = rowTexts.find(names[i - 1]);
            // Names without a snapshot are skipped, as is "1C1", the name of an added default
            // column. A copied column shares its source's name and is checked against the same
            // snapshot.
            if (known != rowTexts.end() && names[i - 1] != "1C1") {
                EXPECT_EQ(gKvBase(i), kvb[names[i - 1]]) << i;
                EXPECT_TRUE(gResults(i) == results[names[i - 1]]) << i;
                // Grid column c is compared with snapshot index c - 1.
                for (int c = 2; c <= 6; ++c)
                    EXPECT_EQ(w->grdList->TextMatrix(i, c).toStdString(), known->second[c - 1]) << i << "," << c;
            }
        }
        // Every edit checked here must mark the project changed.
        EXPECT_TRUE(gDataChanged);
    }
    // Add and copy are expected to stay enabled whatever row is current.
    void ExpectEnabled(bool del, bool up, bool down)
    {
        EXPECT_EQ(w->mnuEditDElCol->isEnabled(), del);
        EXPECT_EQ(w->mnuEditMoveColLeft->isEnabled(), up);
        EXPECT_EQ(w->mnuEditMoveColRight->isEnabled(), down);
        EXPECT_TRUE(w->mnuEditAddCol->isEnabled());
        EXPECT_TRUE(w->mnuEditCopyCol->isEnabled());
    }
    // The results a fresh check of column i gives.
    static ColumnResultTbl Recomputed(int16_t i)
    {
        // Saves the shown results, recomputes design stresses and runs CalcColumnByIndex with 0
        // and with 1, then restores the shown results so the caller can compare the two.
        const ColumnResultTbl shown = gResults(i);
        BuildDesignStresses(i);
        CalcColumnByIndex(i, 0);
        CalcColumnByIndex(i, 1);
        const ColumnResultTbl fresh = gResults(i);
        gResults(i) = shown;
        return fresh;
    }
    // True when the ID was not in the list when the fixture was set up.
    bool IsFreshId(int32_t id) const { return std::find(ids.begin(), ids.end(), id) == ids.end(); }
    int32_t RebarId(int32_t position) const
    {
        FendralTbl rec;
        gFendral.Get_Data(position, rec, 1);
        return rec.ID;
    }

    // The window draws into this recording picture.
    drawing::RecordingPicture picture;
    std::map<std::string, KvBaseTbl> kvb;
    std::map<std::string, ColumnResultTbl> results;
    std::map<std::string, std::vector<std::string>> rowTexts;
    std::vector<int32_t> ids;
};

TEST_F(ColumnList, DisplayFillsEveryRowAndSelectsTheFirst)
{
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    const QStringList headers = {"No.", "柱名", "柱サイズ", "ベース型式", "判定", "配筋ｿﾞｰﾝ", "Fc"};
    // Widths are in the grid's twips, the unit TwipsToPixelsX converts from.
    const int widths[] = {405, 1005, 2505, 1995, 615, 900, 405};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(w->grdList->TextMatrix(0, c), headers[c]);
        EXPECT_EQ(w->grdList->ColWidth(c), widths[c]);
    }
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(rowTexts[Name(i)][2], "BASE-" + Name(i));
        EXPECT_EQ(rowTexts[Name(i)][5], std::to_string(20 + i));
        EXPECT_EQ(rowTexts[Name(i)][3], w->msub_GetColumnJudge(static_cast<int16_t>(i)));
    }
    EXPECT_EQ(gCurCol, 1);
    // With row 1 current it cannot move up, but it can be deleted or moved down.
    ExpectEnabled(true, false, true);
}

TEST_F(ColumnList, AddAfterTheLastRowAppendsADefaultColumnComputedAtOnce)
{
    // Selecting the last row disables moving down.
    w->msub_SelectListRow(5);
    ExpectEnabled(true, true, false);
    w->mnuEditAddCol->trigger();
    // The new column, named "1C1", is appended as column 6 and made current.
    ExpectInStep({"A", "B", "C", "D", "E", "1C1"}, 6);
    // An added column takes the project's Fc.
    EXPECT_EQ(gColumns(6).Fc, gCond.Fc);
    // Its results equal a fresh check, so they were computed when it was added.
    EXPECT_TRUE(gResults(6) == Recomputed(6));
    EXPECT_TRUE(IsFreshId(RebarId(6)));
    EXPECT_EQ(w->grdList->TextMatrix(6, 4).toStdString(), w->msub_GetColumnJudge(6));
    ExpectEnabled(true, true, false);
}

TEST_F(ColumnList, AddAfterRowTwoMovesTheRestDown)
{
    w->msub_SelectListRow(2);
    // Inserted after current row 2, so C, D and E move to rows 4 to 6.
    w->msub_AddColumn(0);
    ExpectInStep({"A", "B", "1C1", "C", "D", "E"}, 3);
    EXPECT_TRUE(gResults(3) == Recomputed(3));
    EXPECT_TRUE(IsFreshId(RebarId(3)));
    ExpectEnabled(true, true, true);
}

TEST_F(ColumnList, CopyPutsAnIdenticalColumnBelowWithCopiedResults)
{
    w->msub_SelectListRow(2);
    // The copy lands as row 3 with identical data and results, and gets a rebar ID of its own
    // while B keeps its old one.
    w->mnuEditCopyCol->trigger();
    ExpectInStep({"A", "B", "B", "C", "D", "E"}, 3);
    EXPECT_EQ(gColumns(3), gColumns(2));
    EXPECT_TRUE(gResults(3) == gResults(2));
    EXPECT_TRUE(IsFreshId(RebarId(3)));
    EXPECT_FALSE(IsFreshId(RebarId(2)));
}

TEST_F(ColumnList, DeleteTakesTheFollowerOrTheNewLast)
{
    w->msub_SelectListRow(5);
    // Deleting the last row makes the new last row, D, current.
    w->mnuEditDElCol->trigger();
    ExpectInStep({"A", "B", "C", "D"}, 4);
    ExpectEnabled(true, true, false);

    // Cleared so the second delete must set the flag again on its own.
    gDataChanged = false;
    w->msub_SelectListRow(2);
    w->msub_DeleteColumn();
    ExpectInStep({"A", "C", "D"}, 2);
    ExpectEnabled(true, true, true);
}

TEST_F(ColumnList, DeletingDownToOneDisablesAndAddingEnablesAgain)
{
    // Row 1 stays current, and each delete makes the follower row 1, so A to D go and E is left.
    for (int k = 0; k < 4; ++k) w->msub_DeleteColumn();
    ExpectInStep({"E"}, 1);
    ExpectEnabled(false, false, false);
    // The last column stays, whoever asks.
    w->msub_DeleteColumn();
    EXPECT_EQ(Names(), std::vector<std::string>{"E"});

    w->msub_AddColumn(0);
    ExpectInStep({"E", "1C1"}, 2);
    EXPECT_TRUE(w->mnuEditDElCol->isEnabled());
    EXPECT_TRUE(w->mnuEditMoveColLeft->isEnabled());
}

TEST_F(ColumnList, MoveExchangesTwoColumnsAndTheirRowsButNotTheNumbers)
{
    w->msub_SelectListRow(3);
    int selections = 0;
    // Counts RowColChange signals: one move must select exactly once.
    QObject::connect(w->grdList, &qtgrid::FlexGrid::RowColChange, [&] { ++selections; });
    // Moving C left takes it from row 3 to row 2; the current row follows it, while the numbers in
    // grid column 0 stay 1 to n.
    w->mnuEditMoveColLeft->trigger();
    ExpectInStep({"A", "C", "B", "D", "E"}, 2);
    EXPECT_EQ(selections, 1);

    w->msub_SelectListRow(2);
    // C at row 2 moved right twice goes to row 3, then to row 4.
    w->mnuEditMoveColRight->trigger();
    w->mnuEditMoveColRight->trigger();
    ExpectInStep({"A", "B", "D", "C", "E"}, 4);

    // Past the ends nothing moves, even when asked directly.
    w->msub_SelectListRow(1);
    gDataChanged = false;
    // Moving row 1 up and row 5 down change nothing, so the flag stays false.
    w->msub_MoveColumn(0);
    w->msub_SelectListRow(5);
    w->msub_MoveColumn(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "D", "C", "E"}));
    EXPECT_FALSE(gDataChanged);
}

TEST_F(ColumnList, MoveDoesNotRefillTheTables)
{
    w->msub_SelectListRow(3);
    // A marker in the detail table shows whether the move rewrites it; row 3 moved down makes
    // column 4 current.
    w->grdView1->setTextMatrix(4, 2, "marker");
    w->msub_MoveColumn(1);
    EXPECT_EQ(w->grdView1->TextMatrix(4, 2), "marker");
    EXPECT_EQ(gCurCol, 4);
}

TEST_F(ColumnList, AddingBeyondTheLargestCountIsRefusedWithAMessage)
{
    ui::testing::ScriptedUi script;
    ui::testing::ScopedUi installed(script);
    // A count at the 16-bit limit is faked. It is put back to 5 before Names(), which reads the
    // count.
    gCond.ColCount = 32767;
    w->msub_AddColumn(0);
    EXPECT_EQ(gCond.ColCount, 32767);
    gCond.ColCount = 5;
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_FALSE(gDataChanged);
}

TEST_F(ColumnList, ClickingARowShowsItsColumnAndPutsTheCursorOnTheFirstInput)
{
    // Setting the row stands for a click: the current column, name field, base label and detail
    // cursor follow, and selecting alone does not mark the project changed.
    w->grdList->setRow(4);
    EXPECT_EQ(gCurCol, 4);
    EXPECT_EQ(w->txtColName->text(), "D");
    EXPECT_EQ(w->lblKv->text(), "BASE-D");
    EXPECT_EQ(w->grdView1->Row(), 4);
    EXPECT_EQ(w->grdView1->Col(), 2);
    ExpectEnabled(true, true, true);
    EXPECT_FALSE(gDataChanged);
}

// The list shows where the keyboard is: reached by Tab, or clicked, it
// draws a dotted mark round its current row, in the selection's text colour
// on the selection; without the focus the same list is painted without it.
TEST_F(ColumnList, TheListMarksItsCurrentRowWhileItHasTheFocus)
{
    // Shows the window for input; a fatal failure in that setup stops the test here.
    ShowForEntry();
    ASSERT_FALSE(HasFatalFailure());
    qtgrid::FlexGrid& l = *w->grdList;
    QWidget* view = l.viewport();
    // Row r across grid columns 0 to 6, converted from twips to pixels.
    const auto rowRect = [&](int r) {
        return QRect(l.TwipsToPixelsX(l.CellLeft(r, 0)), l.TwipsToPixelsY(l.CellTop(r, 0)),
                     l.TwipsToPixelsX(l.CellLeft(r, 6) + l.CellWidth(r, 6) - l.CellLeft(r, 0)),
                     l.TwipsToPixelsY(l.CellHeight(r, 0)));
    };
    const QColor markColour = l.palette().color(QPalette::HighlightedText);
    // Where two pictures of the list differ: how many pixels, how many of
    // them in the mark's colour on row r's outline (one pixel inside its
    // edges, where no cell text reaches) and how many elsewhere.
    struct Change {
        int onOutline = 0, elsewhere = 0;
    };
    const auto changes = [&](const QImage& a, const QImage& b, int r) {
        const QRect row = rowRect(r).intersected(QRect(QPoint(0, 0), a.size()));
        // One pixel inside each edge, and past the grid line on the right and at the bottom.
        const QRect outline = row.adjusted(1, 1, -1 - l.GridLineWidth(), -1 - l.GridLineWidth());
        Change c;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                // Only differing pixels are counted, split between the mark's colour on the
                // outline and any other change.
                if (a.pixel(x, y) == b.pixel(x, y)) continue;
                const bool edge = outline.contains(x, y) && (x == outline.left() || x == outline.right() ||
                                                             y == outline.top() || y == outline.bottom());
                if (edge && b.pixelColor(x, y) == markColour) ++c.onOutline;
                else ++c.elsewhere;
            }
        return c;
    };
    const auto grab = [&] {
        // Events are processed first, so pending repaints are in the grab.
        QApplication::processEvents();
        return view->grab().toImage();
    };
    // From the window's first field, Tab as a user does until the list has the focus.
    w->txtBukken->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    const QImage without = grab();
    ASSERT_EQ(l.Row(), 1);
    // At most 30 Tabs, so the test ends even when Tab never reaches the list.
    for (int i = 0; i < 30 && QApplication::focusWidget() != &l; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &l) << "Tab does not reach the column list";
    const QImage tabbed = grab();
    // A dotted line: about a third of the outline's pixels where it is seen.
    const QRect seen = rowRect(1).intersected(view->rect());
    // The perimeter of the row's visible part; a dotted mark must cover more than a quarter of it.
    const int outlineLength = 2 * (seen.width() + seen.height());
    const Change byTab = changes(without, tabbed, 1);
    EXPECT_GT(byTab.onOutline, outlineLength / 4) << "no focus mark round the current row";
    EXPECT_EQ(byTab.elsewhere, 0) << "more than the current row's outline changes";

    // The focus leaves: the mark goes.
    QTest::keyClick(&l, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), &l);
    // Once the focus has gone, the picture must equal the one grabbed before Tab.
    EXPECT_EQ(grab(), without);

    // A click on another row gives the list the focus and the mark follows the row.
    w->txtBukken->setFocus(Qt::OtherFocusReason);
    const QRect third = rowRect(3);
    QTest::mouseClick(view, Qt::LeftButton, {}, third.center());
    ASSERT_EQ(l.Row(), 3);
    ASSERT_EQ(QApplication::focusWidget(), &l) << "the click leaves the list without the focus";
    const QImage clicked = grab();
    // Beside the same list with row 3 current and the focus elsewhere.
    w->txtBukken->setFocus(Qt::OtherFocusReason);
    // Both pictures have row 3 current; only the focus differs.
    const Change byClick = changes(grab(), clicked, 3);
    EXPECT_GT(byClick.onOutline, outlineLength / 4);
    EXPECT_EQ(byClick.elsewhere, 0);
}

// A name too long for its column is condensed only as far as it stays
// readable (to 60 % of its natural width), then cut with "…"; pointed at,
// it shows whole in a tool tip. A name that fits, or needs only a little
// condensing, is drawn as it always was, with no tip.
TEST_F(ColumnList, LongNamesStayReadableAndShowWholeWhenPointedAt)
{
    // Three names: one that fits, one needing mild condensing, and a 25-character one far too
    // long.
    const QString fits = QStringLiteral("C1");
    const QString mild = QStringLiteral("地下１階の東隅柱");
    const QString long25 = QStringLiteral("地下１階のＸ１通りとＹ３通りの交点にある南東角の柱");
    ASSERT_EQ(long25.size(), 25);
    const struct {
        int row;
        QString name;
    } rows[] = {{3, fits}, {4, mild}, {5, long25}};
    for (const auto& r : rows) gColumns(r.row).ColName = r.name.toStdString();
    w->msub_ShowProject();
    w->show();
    QApplication::processEvents();
    qtgrid::FlexGrid* g = w->grdList;
    ASSERT_EQ(g->TextMatrix(5, 1), long25);
    // Row 1 is current, so rows 3 to 5 are drawn unhighlighted and their ink is read on a plain
    // background.
    ASSERT_EQ(g->Row(), 1) << "the rows drawn here are not highlighted";

    QWidget* view = g->viewport();
    const QFontMetricsF metrics(view->font(), view);
    const int line = g->GridLineWidth();
    // Grid column 1's cell in pixels, less 2 pixels at each side, 1 at top and bottom, and the
    // grid line.
    const auto textBox = [&](int row) {
        return QRect(g->TwipsToPixelsX(g->CellLeft(row, 1)), g->TwipsToPixelsY(g->CellTop(row, 1)),
                     g->TwipsToPixelsX(g->CellWidth(row, 1)), g->TwipsToPixelsY(g->CellHeight(row, 1)))
            .adjusted(2, 1, -2 - line, -1 - line);
    };
    // Rendered once; every likeness below reads this one image.
    const QImage img = inkread::Render(*view);
    // How well the cell's ink matches `text` drawn from the box's left edge
    // condensed to `scale`.
    const auto likeness = [&](int row, const QString& text, double scale) {
        const QRect box = textBox(row);
        const QImage drawn = inkread::CondensedText(text, view->font(), box.size(), scale);
        return inkread::Correlation(inkread::ColumnProfile(img, box),
                                    inkread::ColumnProfile(drawn, QRect(QPoint(0, 0), box.size())));
    };
    // Every row's name cell has this same width.
    const double room = textBox(3).width();
    // Preconditions on the font: the first name fits, the mild one needs a scale between 0.6 and
    // 0.75, and the long one is still 1.5 times too wide at 0.6.
    ASSERT_LE(metrics.horizontalAdvance(fits), room);
    // The mild one is condensed to about 70 %: near the limit, within it.
    ASSERT_LT(room / metrics.horizontalAdvance(mild), 0.75);
    ASSERT_GE(room / metrics.horizontalAdvance(mild), 0.6);
    ASSERT_GT(metrics.horizontalAdvance(long25) * 0.6, room * 1.5);

    // As before: at its width, or condensed to the room.
    EXPECT_GT(likeness(3, fits, 1.0), 0.95);
    EXPECT_GT(likeness(4, mild, room / metrics.horizontalAdvance(mild)), 0.95);
    // The long one: a beginning of it and "…", condensed no further than to
    // 60 %, and no longer the whole name squeezed into the room.
    const inkread::Cut cut = inkread::BestCut(img, textBox(5), long25, view->font());
    EXPECT_GT(cut.likeness, 0.95) << cut.length;
    EXPECT_GE(cut.scale, 0.6 - 1e-9);
    EXPECT_GE(cut.length, 5) << "the room is used";
    EXPECT_LT(likeness(5, long25, room / metrics.horizontalAdvance(long25)), 0.8);
    // Its end is the three low dots of "…", not a character.
    const QRect box = textBox(5);
    // The ellipsis's width at the cut's scale, rounded up, measured back from the box's right
    // edge.
    const int dots = static_cast<int>(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")) * cut.scale));
    const inkread::Ink end = inkread::InkIn(img, QRect(box.right() - dots + 1, box.top(), dots, box.height()));
    const inkread::Ink all = inkread::InkIn(img, box);
    EXPECT_GT(end.runs, 0);
    // Ink less than a third of the text height marks the low dots rather than a character.
    EXPECT_LT(end.box.height(), all.box.height() / 3);

    // Pointed at with the mouse, the long name's cell shows the whole name.
    QToolTip::hideText();
    const QPoint at = textBox(5).center();
    QTest::mouseMove(view, at);
    // Waits up to 60 times 50 ms for the tip to appear.
    for (int i = 0; i < 60 && !QToolTip::isVisible(); ++i) QTest::qWait(50);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), long25);
    // The others have none of their own.
    QToolTip::hideText();
    for (int i = 0; i < 60 && QToolTip::isVisible(); ++i) QTest::qWait(50);
    for (int row : {3, 4}) {
        const QPoint p = textBox(row).center();
        // A tool-tip event sent straight to rows 3 and 4 must show nothing.
        QHelpEvent help(QEvent::ToolTip, p, view->mapToGlobal(p));
        QApplication::sendEvent(view, &help);
        EXPECT_FALSE(QToolTip::isVisible()) << row;
    }
}

// ---- The current row in view ----

// A list far longer than its window, the current row far down it.
class LongList : public WindowTest {
protected:
    // 210 rows, far more than the window shows at once.
    static constexpr int16_t kCount = 210;
    void SetUp() override
    {
        WindowTest::SetUp();
        w->mDrawTarget = &picture;
        gCond.ColCount = kCount;
        gColumns.redim(kCount);
        gKvBase.redim(kCount);
        gResults.redim(kCount);
        for (int16_t i = 1; i <= kCount; ++i) {
            ColumnDataTbl& col = gColumns(i);
            col = gColumnDefault;
            col.ColName = "C" + std::to_string(i);
            gKvBase(i).AbNum = col.AbNum;
            LoadKvBaseData(col.KolvanID, col.AbNum, gKvBase(i));
        }
        RebuildColumnRebar();
        // Shown before the project is displayed, so the list has a real height to scroll in.
        ShowForEntry();
        if (HasFatalFailure()) return;
        w->msub_ShowProject();
        gDataChanged = false;
    }
    void TearDown() override
    {
        gDataChanged = false;  // no save question
        WindowTest::TearDown();
    }
    // Row r of the list wholly between the header and the bottom edge, and
    // painted as the selection.
    void ExpectInView(int r, const char* what)
    {
        qtgrid::FlexGrid& l = *w->grdList;
        QApplication::processEvents();
        // The row's top and bottom in viewport pixels; the header's height is row 0's.
        const int top = l.TwipsToPixelsY(l.CellTop(r, 1));
        const int bottom = l.TwipsToPixelsY(l.CellTop(r, 1) + l.CellHeight(r, 1));
        EXPECT_GE(top, l.TwipsToPixelsY(l.RowHeight(0))) << what << ": row " << r << " above the view";
        EXPECT_LE(bottom, l.viewport()->height()) << what << ": row " << r << " below the view";
        const QImage shot = l.viewport()->grab().toImage();
        // A pixel just inside the cell's left edge on its top line must be the highlight colour.
        const QPoint fill(l.TwipsToPixelsX(l.CellLeft(r, 1)) + 1, top);
        EXPECT_EQ(shot.pixelColor(fill), l.palette().color(QPalette::Highlight)) << what << ": row " << r;
    }
    // A user's pick: the list scrolled down to the row and the row clicked.
    void Pick(int r)
    {
        qtgrid::FlexGrid& l = *w->grdList;
        // Scrolls so the row is third from the top (or at the top when r is near 1), then clicks 4
        // pixels inside its cell.
        l.setTopRow(std::max(1, r - 2));
        const QPoint at(l.TwipsToPixelsX(l.CellLeft(r, 1)) + 4, l.TwipsToPixelsY(l.CellTop(r, 1)) + 4);
        QTest::mouseClick(l.viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(gCurCol, r);
    }
    drawing::RecordingPicture picture;
};

TEST_F(LongList, TheCurrentRowIsInViewWhoeverMakesItCurrent)
{
    // Each case picks a row, optionally scrolls it away, makes a change and names the column
    // expected current afterwards.
    struct Case {
        const char* what;
        int16_t picked;
        bool scrolledAway;  // the list then scrolled with its scroll bar
        std::function<void(frmMain&)> change;
        int16_t current;
    } cases[] = {
        {"暴風 clicked", 100, false, [](frmMain& m) { QTest::mouseClick(m.optCalcShortMode[1], Qt::LeftButton); }, 1},
        {"the route changed", 100, false,
         [](frmMain& m) { m.cmbDRoot->setCurrentIndex((m.cmbDRoot->currentIndex() + 1) % 4); }, 1},
        {"the symmetry box clicked", 100, false, [](frmMain& m) { QTest::mouseClick(m.chkSymmetry, Qt::LeftButton); },
         1},
        {"the symmetry box clicked, column 1 current but scrolled away", 1, true,
         [](frmMain& m) { QTest::mouseClick(m.chkSymmetry, Qt::LeftButton); }, 1},
        {"the last column made current by the program", 100, false, [](frmMain& m) { m.msub_SelectListRow(kCount); },
         kCount},
    };
    for (const Case& k : cases) {
        Pick(k.picked);
        ExpectInView(k.picked, "picked");
        // Scrolled to 150, so row 1 is out of view before the change.
        if (k.scrolledAway) w->grdList->verticalScrollBar()->setValue(150);
        k.change(*w);
        // In the first four cases the change makes column 1 current, which must then be brought
        // back into view.
        ASSERT_EQ(gCurCol, k.current) << k.what;
        EXPECT_EQ(w->grdList->Row(), k.current) << k.what;
        ExpectInView(k.current, k.what);
    }
}

// ---- Project display ----

class ProjectDisplay : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        w->mDrawTarget = &picture;
    }
    drawing::RecordingPicture picture;
};

TEST_F(ProjectDisplay, RouteTable)
{
    // Each case gives the structure, a stored route code, the text shown, the code stored after
    // display and the expected UltCalcMode.
    struct Case {
        bool sMode;
        int16_t stored;
        const char* shown;
        int16_t code;
        int16_t ultMode;
    } cases[] = {
        {true, 1, "ルート 1-2", 12, 0},  {true, 11, "ルート 1-1", 11, 1}, {true, 12, "ルート 1-2", 12, 0},
        {true, 2, "ルート 2", 2, 0},     {true, 21, "ルート 2", 2, 0},    {true, 22, "ルート 2", 2, 0},
        {true, 23, "ルート 2", 2, 0},    {true, 3, "ルート 3", 3, 1},     {false, 1, "ルート 1", 1, 1},
        {false, 2, "ルート 2-1", 21, 0}, {false, 21, "ルート 2-1", 21, 0}, {false, 22, "ルート 2-2", 22, 0},
        {false, 23, "ルート 2-3", 23, 0}, {false, 3, "ルート 3", 3, 1},
    };
    for (const Case& c : cases) {
        gCond.SMode = c.sMode ? kTrue : kFalse;
        // Column 1 is the default for the case's structure.
        gColumns(1) = c.sMode ? gColumnDefault : gColumnDefaultSrc;
        gCond.DesignRootX = gCond.DesignRootY = c.stored;
        // Set to the opposite of the expected value, so the display itself must set it: for
        // ultMode 1 it starts at 0.
        gCond.UltCalcMode = 1 - c.ultMode;
        w->msub_ShowProject();
        const std::string label = (c.sMode ? "S " : "SRC ") + std::to_string(c.stored);
        EXPECT_EQ(w->cmbDRoot->currentText().toStdString(), c.shown) << label;
        // The route list has 4 entries for S and 5 for SRC.
        EXPECT_EQ(w->cmbDRoot->count(), c.sMode ? 4 : 5) << label;
        EXPECT_EQ(gCond.DesignRootX, c.code) << label;
        EXPECT_EQ(gCond.DesignRootY, c.code) << label;
        EXPECT_EQ(gCond.UltCalcMode, c.ultMode) << label;
        // Status panel 2 follows UltCalcMode.
        EXPECT_EQ(w->sbPanels[2]->text(), c.ultMode ? "終局マニュアル" : "終局自動計算") << label;
        EXPECT_EQ(w->optStruc[c.sMode ? 0 : 1]->isChecked(), true) << label;
    }
}

TEST_F(ProjectDisplay, CurvesByStructureAndTheSteelColumnFlagUntouched)
{
    for (bool sMode : {true, false}) {
        gCond.SMode = sMode ? kTrue : kFalse;
        gColumns(1) = sMode ? gColumnDefault : gColumnDefaultSrc;
        // Flags 0 to 2 start opposite to what the display must leave; flag 3 starts true and stays
        // true.
        gNMCurveShow(0) = !sMode;
        gNMCurveShow(1) = false;
        gNMCurveShow(2) = true;
        gNMCurveShow(3) = true;
        w->msub_ShowProject();
        EXPECT_EQ(gNMCurveShow(0), sMode);
        EXPECT_TRUE(gNMCurveShow(1));
        EXPECT_FALSE(gNMCurveShow(2));
        EXPECT_TRUE(gNMCurveShow(3));
        // Both menu entries show only for the S structure.
        EXPECT_EQ(w->mnuDrawRCCol0->isVisible(), sMode);
        EXPECT_EQ(w->mnuDrawRCCol->isVisible(), sMode);
    }
}

TEST_F(ProjectDisplay, OneColumnAndCaption)
{
    gFileName = "untitled.kud";
    // With the fixture's single column, deleting and both moves are disabled.
    w->msub_SelectListRow(1);
    w->msub_ShowProject();
    EXPECT_EQ(w->windowTitle(), "柱脚検討 -\"untitled.kud\"");
    EXPECT_EQ(w->grdList->Rows(), 2);
    EXPECT_FALSE(w->mnuEditDElCol->isEnabled());
    EXPECT_FALSE(w->mnuEditMoveColLeft->isEnabled());
    EXPECT_FALSE(w->mnuEditMoveColRight->isEnabled());
}

TEST_F(ProjectDisplay, NeverChangesStoredData)
{
    // As long as the project file keeps it.
    const std::string name50 = "物件名が五十バイトになるまで続く名前ABCDEFGHIJKLMN";
    // The name takes 50 bytes of a 60-byte field, the rest padded with spaces.
    ASSERT_EQ(text::ToFixedBytes(name50, 60).find_last_not_of(' ') + 1, 50u);
    gCond.Bukken = name50;
    gCond.SMode = kTrue;
    gCond.DesignRootX = gCond.DesignRootY = 2;
    gCond.GammaX = gCond.GammaY = 1.80;
    const std::string col50 = std::string(50, 'N');
    gColumns(1).ColName = col50;
    const ProjectCondTbl before = gCond;
    w->msub_ShowProject();
    // Shown twice, so a display that altered stored data would show the change by the second run.
    w->msub_ShowProject();
    EXPECT_EQ(text::FieldText(gCond.Bukken), name50);
    EXPECT_EQ(w->txtBukken->text().toStdString(), name50);
    EXPECT_EQ(gCond.GammaX, 1.80);
    EXPECT_EQ(gCond.GammaY, 1.80);
    // The field shows gamma with two decimals.
    EXPECT_EQ(w->txtGamma->text(), "1.80");
    EXPECT_TRUE(gCond == before);
    // The current row is rewritten by the detail panel with the whole name.
    EXPECT_EQ(w->grdList->TextMatrix(1, 1).toStdString(), col50);
}

TEST_F(ProjectDisplay, ChoosingARouteSetsItsGammaAndMarksTheProject)
{
    gCond.SMode = kTrue;
    gCond.DesignRootX = gCond.DesignRootY = 2;
    gCond.GammaX = gCond.GammaY = 1.80;
    w->msub_ShowProject();
    gDataChanged = false;
    // Index 1 stores code 12 for both directions, sets gamma to 1.67, sets UltCalcMode to 0 and
    // marks the project changed.
    w->cmbDRoot->setCurrentIndex(1);  // ルート 1-2
    EXPECT_EQ(gCond.DesignRootX, 12);
    EXPECT_EQ(gCond.DesignRootY, 12);
    EXPECT_EQ(gCond.GammaX, 1.67);
    EXPECT_EQ(w->txtGamma->text(), "1.67");
    EXPECT_EQ(gCond.UltCalcMode, 0);
    EXPECT_TRUE(gDataChanged);
    // Route 3 sets UltCalcMode to 1 and hides the gamma field.
    w->cmbDRoot->setCurrentIndex(3);  // ルート 3
    EXPECT_EQ(gCond.UltCalcMode, 1);
    EXPECT_TRUE(w->txtGamma->isHidden());
}

}  // namespace
