/*
 * Keeps a grid of text cells, stored row by row in cells_, with row heights and column widths in
 * twips that are turned into pixels for layout, and shows it in a scroll area. Rows and columns
 * before firstScrollRow() and firstScrollCol() form a band that stays in place, while the rest
 * scroll from topRow_ and leftCol_, which follow the scroll bars. Structural setters go through
 * resizeCells, which clamps the fixed and frozen counts, the current cell and the selection, and
 * then repaints. Merged ranges are built lazily by buildMerges and are shared by painting, cell
 * geometry and tool tips. Mouse and key handlers emit signals that carry button and shift codes
 * and twip coordinates before they move the current cell or the selection.
 */
#include "platform/qt/grid/flexgrid.h"

#include "platform/qt/fit_text.h"
#include "platform/qt/grid/vbkeys.h"
#include "platform/qt/twips.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace qtgrid {

FlexGrid::FlexGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A row is the font's em and a small margin, as with the Japanese system
    // fonts the layouts were made for; the CJK faces here report a much
    // taller line box, which would push rows out of the designed heights.
    const double em = font().pointSizeF() > 0 ? font().pointSizeF() * logicalDpiY() / 72.0 : fontMetrics().height();
    // The default row height is kept in twips: (em + 4) pixels times TwipsPerPixelY(). For
    // example, a 9 pt font at 96 dpi gives an em of 12 px, so 16 px, which is 240 twips if
    // TwipsPerPixelY() is 15.
    defaultRowHeight_ = static_cast<int>(std::lround((em + 4) * TwipsPerPixelY()));
    // At 2 by 2, a fixed row and column of 1 and a current cell of (1,1) are within range; the
    // resize to 50 by 10 then keeps them and copies the small block across.
    resizeCells(2, 2);
    fixedRows_ = 1;
    fixedCols_ = 1;
    row_ = 1;
    col_ = 1;
    topRow_ = 1;
    leftCol_ = 1;
    resizeCells(50, 10);
}

FlexGrid::~FlexGrid() = default;

// ---------------------------------------------------------------- structure

void FlexGrid::resizeCells(int rows, int cols)
{
    rows = std::max(0, rows);
    cols = std::max(0, cols);
    // Only the block common to the old and new sizes is copied, so a cell keeps its row and column
    // while the row stride changes. cell() still indexes with the old cols_ here, which is why
    // cols_ is only updated after the copy.
    QVector<Cell> cells(rows * cols);
    for (int r = 0; r < std::min(rows, rows_); ++r)
        for (int c = 0; c < std::min(cols, cols_); ++c) cells[r * cols + c] = cell(r, c);
    cells_ = std::move(cells);
    // Rows and columns added here get -1 (the default size), not hidden, not merged and general
    // alignment; existing entries keep their values.
    rowHeight_.resize(rows, -1);
    rowHidden_.resize(rows, false);
    mergeRow_.resize(rows, false);
    colWidth_.resize(cols, -1);
    colHidden_.resize(cols, false);
    mergeCol_.resize(cols, false);
    colAlign_.resize(cols, flexAlignGeneral);
    rows_ = rows;
    cols_ = cols;
    fixedRows_ = std::min(fixedRows_, rows_);
    fixedCols_ = std::min(fixedCols_, cols_);
    // fixedRows_ has just been clamped to rows_, so this bound is never negative.
    frozenRows_ = std::min(frozenRows_, rows_ - fixedRows_);
    frozenCols_ = std::min(frozenCols_, cols_ - fixedCols_);
    // Selected rows past the new end are dropped; the rest keep their indices.
    selected_.erase(std::remove_if(selected_.begin(), selected_.end(), [&](int r) { return r >= rows_; }),
                    selected_.end());
    // The current cell stays inside the scrollable cells without events.
    if (rows_ <= fixedRows_ || cols_ <= fixedCols_) {
        // -1 marks that there is no current cell, because no scrollable cell exists; the other
        // branch turns such a -1 back into the first scrollable row or column.
        row_ = col_ = -1;
    } else {
        row_ = std::clamp(row_ < 0 ? fixedRows_ : row_, fixedRows_, rows_ - 1);
        col_ = std::clamp(col_ < 0 ? fixedCols_ : col_, fixedCols_, cols_ - 1);
    }
    invalidateMerges();
    updateScrollBars();
    Refresh();
}

void FlexGrid::setRows(int n) { resizeCells(n, cols_); }
void FlexGrid::setCols(int n) { resizeCells(rows_, n); }

void FlexGrid::AddItem(const QString& item, int index)
{
    // An index outside 0..rows_ appends the row at the end.
    if (index < 0 || index > rows_) index = rows_;
    resizeCells(rows_ + 1, cols_);
    // Rows are moved down from the bottom so that each one is copied before it is overwritten. For
    // example, with 3 rows and index 1, the grid grows to 4, row 3 takes row 2, row 2 takes row 1,
    // and row 1 is then cleared.
    for (int r = rows_ - 1; r > index; --r) {
        for (int c = 0; c < cols_; ++c) cell(r, c) = cell(r - 1, c);
        rowHeight_[r] = rowHeight_[r - 1];
        rowHidden_[r] = rowHidden_[r - 1];
        mergeRow_[r] = mergeRow_[r - 1];
    }
    for (int c = 0; c < cols_; ++c) cell(index, c) = Cell{};
    rowHeight_[index] = -1;
    rowHidden_[index] = false;
    mergeRow_[index] = false;
    // Tab-separated parts fill columns from 0 onward; parts beyond the last column are ignored,
    // and columns without a part stay empty.
    const QStringList texts = item.split(QLatin1Char('\t'));
    for (int c = 0; c < std::min<int>(cols_, texts.size()); ++c) cell(index, c).text = texts[c];
    // Selected rows at or below the insertion point move down with their content.
    for (int& s : selected_)
        if (s >= index) ++s;
    invalidateMerges();
    Refresh();
}

void FlexGrid::RemoveItem(int index)
{
    if (index < 0 || index >= rows_) return;
    // Rows below the removed one move up; the now duplicate last row is cut off by the resize that
    // follows.
    for (int r = index; r + 1 < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) cell(r, c) = cell(r + 1, c);
        rowHeight_[r] = rowHeight_[r + 1];
        rowHidden_[r] = rowHidden_[r + 1];
        mergeRow_[r] = mergeRow_[r + 1];
    }
    // The removed row leaves the selection before the indices below it shift up by one.
    selected_.removeAll(index);
    for (int& s : selected_)
        if (s > index) --s;
    resizeCells(rows_ - 1, cols_);
}

void FlexGrid::setFixedRows(int n)
{
    fixedRows_ = std::clamp(n, 0, rows_);
    // The resize re-clamps the frozen count and the current cell against the new band.
    resizeCells(rows_, cols_);
}

void FlexGrid::setFixedCols(int n)
{
    fixedCols_ = std::clamp(n, 0, cols_);
    resizeCells(rows_, cols_);
}

void FlexGrid::setFrozenRows(int n)
{
    frozenRows_ = std::clamp(n, 0, rows_ - fixedRows_);
    resizeCells(rows_, cols_);
}

void FlexGrid::setFrozenCols(int n)
{
    frozenCols_ = std::clamp(n, 0, cols_ - fixedCols_);
    resizeCells(rows_, cols_);
}

// ---------------------------------------------------------------- current cell

void FlexGrid::setCurrent(int r, int c, bool show)
{
    // An invalid cell leaves the current cell unchanged and emits nothing.
    if (!validCell(r, c)) return;
    const bool changed = r != row_ || c != col_;
    row_ = r;
    col_ = c;
    if (show) ShowCell(r, c);
    Refresh();
    // Both signals fire only when the cell actually moves; a repaint happens either way.
    if (changed) {
        emit RowColChange();
        emit EnterCell();
    }
}

void FlexGrid::setRow(int r)
{
    // In list-box mode, setting the row also makes it the only selected row and the anchor for
    // later Shift-extension.
    if (selectionMode_ == flexSelectionListBox && r >= fixedRows_ && r < rows_) {
        selected_ = {r};
        anchorRow_ = r;
    }
    setCurrent(r, col_, false);
}

void FlexGrid::setCol(int c) { setCurrent(row_, c, false); }

void FlexGrid::Select(int r, int c)
{
    if (selectionMode_ == flexSelectionListBox && r >= fixedRows_ && r < rows_) {
        selected_ = {r};
        anchorRow_ = r;
    }
    setCurrent(r, c, false);
}

// ---------------------------------------------------------------- cells

QString FlexGrid::TextMatrix(int r, int c) const { return validCell(r, c) ? cell(r, c).text : QString(); }

void FlexGrid::setTextMatrix(int r, int c, const QString& s)
{
    if (!validCell(r, c)) return;
    cell(r, c).text = s;
    invalidateMerges();
    Refresh();
}

void FlexGrid::setBackColor(std::uint32_t ole)
{
    backColor_ = ole;
    Refresh();
}

void FlexGrid::setBackColorFixed(std::uint32_t ole)
{
    backColorFixed_ = ole;
    Refresh();
}

std::uint32_t FlexGrid::CellBackColor(int r, int c) const { return validCell(r, c) ? cell(r, c).back : 0; }

void FlexGrid::setCellBackColor(int r, int c, std::uint32_t ole)
{
    if (!validCell(r, c)) return;
    cell(r, c).back = ole;
    Refresh();
}

int FlexGrid::CellAlignment(int r, int c) const
{
    if (!validCell(r, c)) return flexAlignGeneral;
    const int a = cell(r, c).align;
    // A negative cell alignment means none of its own, so the column's alignment applies.
    return a >= 0 ? a : colAlign_[c];
}

void FlexGrid::setCellAlignment(int r, int c, int align)
{
    if (!validCell(r, c)) return;
    cell(r, c).align = align;
    Refresh();
}

int FlexGrid::ColAlignment(int c) const { return c >= 0 && c < cols_ ? colAlign_[c] : flexAlignGeneral; }

void FlexGrid::setColAlignment(int c, int align)
{
    if (c < 0 || c >= cols_) return;
    colAlign_[c] = align;
    Refresh();
}

// ---------------------------------------------------------------- sizes

int FlexGrid::RowHeight(int r) const
{
    if (r < 0 || r >= rows_) return 0;
    // A stored -1 stands for the default height. An explicit 0 keeps the row in the grid but gives
    // it no pixels, so drawing, hit-testing and key moves skip it.
    return rowHeight_[r] >= 0 ? rowHeight_[r] : defaultRowHeight_;
}

void FlexGrid::setRowHeight(int r, int twips)
{
    if (r < 0 || r >= rows_) return;
    rowHeight_[r] = std::max(0, twips);
    layoutChanged(r, -1);
}

int FlexGrid::ColWidth(int c) const
{
    if (c < 0 || c >= cols_) return 0;
    return colWidth_[c] >= 0 ? colWidth_[c] : defaultColWidth_;
}

void FlexGrid::setColWidth(int c, int twips)
{
    if (c < 0 || c >= cols_) return;
    // Negative widths are stored as 0, which is a real width and is kept apart from the -1 that
    // means the default.
    colWidth_[c] = std::max(0, twips);
    layoutChanged(-1, c);
}

bool FlexGrid::RowHidden(int r) const { return r >= 0 && r < rows_ && rowHidden_[r]; }

void FlexGrid::setRowHidden(int r, bool hidden)
{
    // Setting the same hidden state again returns early, so no resize signal is emitted.
    if (r < 0 || r >= rows_ || rowHidden_[r] == hidden) return;
    rowHidden_[r] = hidden;
    layoutChanged(r, -1);
}

bool FlexGrid::ColHidden(int c) const { return c >= 0 && c < cols_ && colHidden_[c]; }

void FlexGrid::setColHidden(int c, bool hidden)
{
    if (c < 0 || c >= cols_ || colHidden_[c] == hidden) return;
    colHidden_[c] = hidden;
    layoutChanged(-1, c);
}

void FlexGrid::setGridLineWidth(int px)
{
    gridLineWidth_ = std::max(0, px);
    Refresh();
}

void FlexGrid::layoutChanged(int r, int c)
{
    // A -1 row or column in the emitted signal means that only the other dimension changed.
    updateScrollBars();
    Refresh();
    emit AfterRowColResize(r, c);
}

int FlexGrid::rowPx(int r) const
{
    if (r < 0 || r >= rows_ || rowHidden_[r]) return 0;
    // Twips are converted to whole pixels by rounding; for example, 240 twips at 15 twips per
    // pixel is 16 px. A hidden row is 0 px whatever its height.
    return static_cast<int>(std::lround(RowHeight(r) / TwipsPerPixelY()));
}

int FlexGrid::colPx(int c) const
{
    if (c < 0 || c >= cols_ || colHidden_[c]) return 0;
    return static_cast<int>(std::lround(ColWidth(c) / TwipsPerPixelX()));
}

int FlexGrid::bandHeight() const
{
    int h = 0;
    for (int r = 0; r < firstScrollRow(); ++r) h += rowPx(r);
    return h;
}

int FlexGrid::bandWidth() const
{
    int w = 0;
    for (int c = 0; c < firstScrollCol(); ++c) w += colPx(c);
    return w;
}

// Band rows are measured from the top. Scrolled rows are measured from the band's lower edge,
// counting from topRow_, so a row scrolled off above gets a negative y. For example, with a 20 px
// band, topRow_ 5 and 16 px rows, row 7 is at 52 and row 3 is at -12.
int FlexGrid::rowY(int r) const
{
    int y = 0;
    if (r < firstScrollRow()) {
        for (int i = 0; i < r; ++i) y += rowPx(i);
        return y;
    }
    y = bandHeight();
    if (r >= topRow_) {
        for (int i = topRow_; i < r; ++i) y += rowPx(i);
    } else {
        for (int i = r; i < topRow_; ++i) y -= rowPx(i);
    }
    return y;
}

int FlexGrid::colX(int c) const
{
    int x = 0;
    if (c < firstScrollCol()) {
        for (int i = 0; i < c; ++i) x += colPx(i);
        return x;
    }
    x = bandWidth();
    if (c >= leftCol_) {
        for (int i = leftCol_; i < c; ++i) x += colPx(i);
    } else {
        for (int i = c; i < leftCol_; ++i) x -= colPx(i);
    }
    return x;
}

// ---------------------------------------------------------------- merging

void FlexGrid::setMergeCells(int mode)
{
    mergeCells_ = mode;
    invalidateMerges();
    Refresh();
}

bool FlexGrid::MergeRow(int r) const { return r >= 0 && r < rows_ && mergeRow_[r]; }

void FlexGrid::setMergeRow(int r, bool on)
{
    if (r < 0 || r >= rows_) return;
    mergeRow_[r] = on;
    invalidateMerges();
    Refresh();
}

bool FlexGrid::MergeCol(int c) const { return c >= 0 && c < cols_ && mergeCol_[c]; }

void FlexGrid::setMergeCol(int c, bool on)
{
    if (c < 0 || c >= cols_) return;
    mergeCol_[c] = on;
    invalidateMerges();
    Refresh();
}

bool FlexGrid::mergeable(int r, int c) const
{
    if (mergeCells_ == flexMergeNever) return false;
    // In fixed-only mode, a cell can merge only if its row or its column is fixed.
    if (mergeCells_ == flexMergeFixedOnly) return r < fixedRows_ || c < fixedCols_;
    return true;
}

// Ranges are found from their top-left cell, first along the row, then down
// over rows whose cells of those columns all hold the same text, so every
// cell belongs to exactly one range. Empty cells never merge.
void FlexGrid::buildMerges() const
{
    // The ranges are cached until mergesValid_ is cleared, so const callers can ask for them
    // repeatedly.
    if (mergesValid_) return;
    mergesValid_ = true;
    merges_.clear();
    // -1 marks a cell that is in no range; otherwise the entry is the range's index in merges_.
    mergeOf_ = QVector<int>(rows_ * cols_, -1);
    if (mergeCells_ == flexMergeNever) return;
    // Under a row restriction, a row may extend right only where the two cells above already share
    // one range. Under a column restriction, a range may extend down only where the column to its
    // left does. Both looks read ranges built earlier in this top-left-first scan.
    const bool restrictRows = mergeCells_ == flexMergeRestrictRows || mergeCells_ == flexMergeRestrictAll;
    const bool restrictCols = mergeCells_ == flexMergeRestrictColumns || mergeCells_ == flexMergeRestrictAll;
    auto at = [&](int r, int c) { return mergeOf_[r * cols_ + c]; };
    auto sameRange = [&](int ra, int ca, int rb, int cb) { return at(ra, ca) >= 0 && at(ra, ca) == at(rb, cb); };
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < cols_; ++c) {
            if (at(r, c) >= 0 || !mergeable(r, c)) continue;
            const QString& t = cell(r, c).text;
            if (t.isEmpty()) continue;
            int c2 = c;
            // Cells merge across only in rows whose merge flag is on. For example, a row flagged
            // for merging and holding "A","A","B" yields a range over its first two columns.
            if (mergeRow_[r]) {
                while (c2 + 1 < cols_ && at(r, c2 + 1) < 0 && mergeable(r, c2 + 1) && cell(r, c2 + 1).text == t &&
                       (!restrictRows || r == 0 || sameRange(r - 1, c2, r - 1, c2 + 1)))
                    ++c2;
            }
            int r2 = r;
            while (r2 + 1 < rows_) {
                const int nr = r2 + 1;
                bool ok = true;
                // A row below joins only if every column of the range allows downward merging and
                // holds the same text, and none of those cells is already taken.
                for (int cc = c; cc <= c2 && ok; ++cc)
                    ok = mergeCol_[cc] && at(nr, cc) < 0 && mergeable(nr, cc) && cell(nr, cc).text == t;
                if (ok && restrictCols && c > 0) ok = sameRange(r2, c - 1, nr, c - 1);
                if (!ok) break;
                r2 = nr;
            }
            // A single cell makes no range and keeps its -1.
            if (r2 == r && c2 == c) continue;
            const int idx = merges_.size();
            merges_.push_back({r, c, r2, c2});
            for (int rr = r; rr <= r2; ++rr)
                for (int cc = c; cc <= c2; ++cc) mergeOf_[rr * cols_ + cc] = idx;
        }
    }
}

void FlexGrid::GetMergedRange(int r, int c, int& r1, int& c1, int& r2, int& c2) const
{
    // Outside any range, and for an invalid cell, the range is the cell itself.
    r1 = r2 = r;
    c1 = c2 = c;
    if (!validCell(r, c)) return;
    buildMerges();
    const int idx = mergeOf_[r * cols_ + c];
    if (idx < 0) return;
    const Range& rg = merges_[idx];
    r1 = rg.r1;
    c1 = rg.c1;
    r2 = rg.r2;
    c2 = rg.c2;
}

// ---------------------------------------------------------------- scrolling

int FlexGrid::maxTopRow() const
{
    // Walking up from the last row, this finds the lowest top row with which the rows below still
    // fit the space left under the band. For example, with 50 px free and 16 px rows, rows 9, 8
    // and 7 fit in 48 px, so the result is 7. If even the last row does not fit, the last row
    // itself is returned.
    const int first = firstScrollRow();
    if (rows_ <= first) return first;
    const int avail = viewport()->height() - bandHeight();
    int used = 0;
    int t = rows_ - 1;
    for (int i = rows_ - 1; i >= first; --i) {
        if (used + rowPx(i) > avail) break;
        used += rowPx(i);
        t = i;
    }
    return t;
}

int FlexGrid::maxLeftCol() const
{
    const int first = firstScrollCol();
    if (cols_ <= first) return first;
    const int avail = viewport()->width() - bandWidth();
    int used = 0;
    int t = cols_ - 1;
    for (int i = cols_ - 1; i >= first; --i) {
        if (used + colPx(i) > avail) break;
        used += colPx(i);
        t = i;
    }
    return t;
}

void FlexGrid::updateScrollBars()
{
    // setRange can move a bar's value, which calls scrollContentsBy; the flag makes that call
    // return at once, and scrollTo then re-clamps the top row and left column to the new ranges.
    syncingBars_ = true;
    verticalScrollBar()->setRange(firstScrollRow(), maxTopRow());
    // A page is the count of rows visible after the top one, with a minimum of 1.
    verticalScrollBar()->setPageStep(std::max(1, BottomRow() - topRow_));
    horizontalScrollBar()->setRange(firstScrollCol(), maxLeftCol());
    horizontalScrollBar()->setPageStep(std::max(1, RightCol() - leftCol_));
    syncingBars_ = false;
    scrollTo(topRow_, leftCol_);
}

void FlexGrid::scrollTo(int top, int left)
{
    // The upper bound is raised to at least the lower one, because std::clamp needs lo <= hi when
    // the band fills everything.
    top = std::clamp(top, firstScrollRow(), std::max(firstScrollRow(), maxTopRow()));
    left = std::clamp(left, firstScrollCol(), std::max(firstScrollCol(), maxLeftCol()));
    syncingBars_ = true;
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    syncingBars_ = false;
    // AfterScroll and the repaint happen only when the top row or left column actually changes.
    if (top == topRow_ && left == leftCol_) return;
    const int oldTop = topRow_, oldLeft = leftCol_;
    topRow_ = top;
    leftCol_ = left;
    Refresh();
    emit AfterScroll(oldTop, oldLeft, topRow_, leftCol_);
}

void FlexGrid::scrollContentsBy(int, int)
{
    // The bar values are row and column indices, not pixels, so the pixel deltas are ignored and
    // the view is repainted from the new indices.
    if (syncingBars_) return;
    scrollTo(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void FlexGrid::setTopRow(int r) { scrollTo(r, leftCol_); }
void FlexGrid::setLeftCol(int c) { scrollTo(topRow_, c); }

int FlexGrid::BottomRow() const
{
    const int avail = viewport()->height() - bandHeight();
    int used = 0;
    int last = topRow_;
    // The test comes before the add, so the last row counted may be only partly on view. For
    // example, with 50 px free and 16 px rows, the fourth row starts at 48 px and still counts.
    // Zero-height rows are skipped.
    for (int i = topRow_; i < rows_; ++i) {
        if (rowPx(i) == 0) continue;
        if (used >= avail) break;
        used += rowPx(i);
        last = i;
    }
    return last;
}

int FlexGrid::RightCol() const
{
    const int avail = viewport()->width() - bandWidth();
    int used = 0;
    int last = leftCol_;
    for (int i = leftCol_; i < cols_; ++i) {
        if (colPx(i) == 0) continue;
        if (used >= avail) break;
        used += colPx(i);
        last = i;
    }
    return last;
}

bool FlexGrid::RowIsVisible(int r) const
{
    if (r < 0 || r >= rows_ || rowPx(r) == 0) return false;
    // Scrollable rows above topRow_ are off view even though rowY gives them a position.
    if (r >= firstScrollRow() && r < topRow_) return false;
    return rowY(r) < viewport()->height();
}

bool FlexGrid::ColIsVisible(int c) const
{
    if (c < 0 || c >= cols_ || colPx(c) == 0) return false;
    if (c >= firstScrollCol() && c < leftCol_) return false;
    return colX(c) < viewport()->width();
}

void FlexGrid::ShowCell(int r, int c)
{
    int top = topRow_, left = leftCol_;
    // A target below the view pushes the top row down until the rows from the top through the
    // target fit; a target above it becomes the top row. Band rows and columns never scroll.
    if (r >= firstScrollRow() && r < rows_) {
        if (r < top) {
            top = r;
        } else {
            const int avail = viewport()->height() - bandHeight();
            auto bottom = [&](int t) {
                int h = 0;
                for (int i = t; i <= r; ++i) h += rowPx(i);
                return h;
            };
            while (top < r && bottom(top) > avail) ++top;
        }
    }
    if (c >= firstScrollCol() && c < cols_) {
        if (c < left) {
            left = c;
        } else {
            const int avail = viewport()->width() - bandWidth();
            auto right = [&](int l) {
                int w = 0;
                for (int i = l; i <= c; ++i) w += colPx(i);
                return w;
            };
            while (left < c && right(left) > avail) ++left;
        }
    }
    scrollTo(top, left);
}

// ---------------------------------------------------------------- geometry

int FlexGrid::CellLeft(int r, int c) const
{
    if (!validCell(r, c)) return 0;
    // The cell's viewport x in pixels, converted to twips; a column scrolled off to the left gives
    // a negative value.
    return static_cast<int>(std::lround(colX(c) * TwipsPerPixelX()));
}

int FlexGrid::CellTop(int r, int c) const
{
    if (!validCell(r, c)) return 0;
    return static_cast<int>(std::lround(rowY(r) * TwipsPerPixelY()));
}

int FlexGrid::CellWidth(int r, int c) const
{
    // Width and height cover the whole merged range around the cell, with hidden columns and rows
    // adding nothing.
    int r1, c1, r2, c2;
    GetMergedRange(r, c, r1, c1, r2, c2);
    int w = 0;
    for (int i = c1; i <= c2; ++i) w += colPx(i);
    return static_cast<int>(std::lround(w * TwipsPerPixelX()));
}

int FlexGrid::CellHeight(int r, int c) const
{
    int r1, c1, r2, c2;
    GetMergedRange(r, c, r1, c1, r2, c2);
    int h = 0;
    for (int i = r1; i <= r2; ++i) h += rowPx(i);
    return static_cast<int>(std::lround(h * TwipsPerPixelY()));
}

int FlexGrid::RowAt(int y) const
{
    // Band rows are tested first and then rows from topRow_, matching how rowY lays them out; a
    // point below the last row gives -1.
    if (y < 0 || y >= viewport()->height()) return -1;
    const int band = firstScrollRow();
    int acc = 0;
    for (int r = 0; r < band; ++r) {
        acc += rowPx(r);
        if (y < acc) return r;
    }
    for (int r = topRow_; r < rows_; ++r) {
        acc += rowPx(r);
        if (y < acc) return r;
    }
    return -1;
}

int FlexGrid::ColAt(int x) const
{
    if (x < 0 || x >= viewport()->width()) return -1;
    const int band = firstScrollCol();
    int acc = 0;
    for (int c = 0; c < band; ++c) {
        acc += colPx(c);
        if (x < acc) return c;
    }
    for (int c = leftCol_; c < cols_; ++c) {
        acc += colPx(c);
        if (x < acc) return c;
    }
    return -1;
}

// These are the widget's own outer size, scroll bars included, unlike AfterClientResize, which
// reports the viewport.
int FlexGrid::Height() const { return static_cast<int>(std::lround(height() * TwipsPerPixelY())); }
int FlexGrid::Width() const { return static_cast<int>(std::lround(width() * TwipsPerPixelX())); }
double FlexGrid::TwipsPerPixelX() const { return vbqt::TwipsPerPixelX(*this); }
double FlexGrid::TwipsPerPixelY() const { return vbqt::TwipsPerPixelY(*this); }
int FlexGrid::TwipsToPixelsX(int twips) const { return static_cast<int>(std::lround(twips / TwipsPerPixelX())); }
int FlexGrid::TwipsToPixelsY(int twips) const { return static_cast<int>(std::lround(twips / TwipsPerPixelY())); }

// ---------------------------------------------------------------- selection

void FlexGrid::setSelectionMode(int mode)
{
    selectionMode_ = mode;
    // Leaving list-box mode drops the row selection; the current row then stands for the selection
    // in by-row mode.
    if (mode != flexSelectionListBox) selected_.clear();
    Refresh();
}

void FlexGrid::setHighLight(int mode)
{
    highLight_ = mode;
    Refresh();
}

void FlexGrid::setAllowBigSelection(bool on) { allowBigSelection_ = on; }

int FlexGrid::SelectedRow(int i) const { return i >= 0 && i < selected_.size() ? selected_[i] : -1; }

void FlexGrid::selectRowsTo(int r)
{
    // With no anchor yet, the clicked row becomes the anchor, so one row is selected.
    if (anchorRow_ < 0) anchorRow_ = r;
    selected_.clear();
    // The anchor and the target may be in either order; hidden rows between them are left out, and
    // the list stays ascending.
    for (int i = std::min(anchorRow_, r); i <= std::max(anchorRow_, r); ++i)
        if (!rowHidden_[i]) selected_.push_back(i);
    Refresh();
}

// ---------------------------------------------------------------- drawing

void FlexGrid::setRedraw(bool on)
{
    redraw_ = on;
    if (on) viewport()->update();
}

void FlexGrid::Refresh()
{
    if (redraw_) viewport()->update();
}

QRect FlexGrid::rangeRect(const Range& rg, const QVector<int>& rows, const QVector<int>& cols) const
{
    // Only rows and columns in the given on-view lists count, so a range that is partly scrolled
    // off gives just its shown part. When none is on view, an empty rectangle results and callers
    // skip the range.
    int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
    for (int r : rows) {
        if (r < rg.r1 || r > rg.r2) continue;
        top = std::min(top, rowY(r));
        bottom = std::max(bottom, rowY(r) + rowPx(r));
    }
    for (int c : cols) {
        if (c < rg.c1 || c > rg.c2) continue;
        left = std::min(left, colX(c));
        right = std::max(right, colX(c) + colPx(c));
    }
    if (top == INT_MAX || left == INT_MAX) return {};
    return QRect(left, top, right - left, bottom - top);
}

void FlexGrid::linesOnView(QVector<int>& rowsA, QVector<int>& rowsB, QVector<int>& colsA, QVector<int>& colsB) const
{
    const int vw = viewport()->width(), vh = viewport()->height();
    // The A lists hold band lines and the B lists hold scrolled lines, from topRow_ or leftCol_ up
    // to the viewport's edge; zero-size lines are left out.
    for (int r = 0; r < firstScrollRow(); ++r)
        if (rowPx(r) > 0) rowsA.push_back(r);
    for (int r = topRow_; r < rows_ && rowY(r) < vh; ++r)
        if (rowPx(r) > 0) rowsB.push_back(r);
    for (int c = 0; c < firstScrollCol(); ++c)
        if (colPx(c) > 0) colsA.push_back(c);
    for (int c = leftCol_; c < cols_ && colX(c) < vw; ++c)
        if (colPx(c) > 0) colsB.push_back(c);
}

QRect FlexGrid::textBox(const QRect& cellRect) const
{
    // The grid line is taken off the right and bottom, where paintEvent draws it inside the cell,
    // and 2 px by 1 px of margin is left around the text.
    return cellRect.adjusted(2, 1, -2 - gridLineWidth_, -1 - gridLineWidth_);
}

namespace {

// A number is read whole or misread: it is condensed as far as it takes.
bool ReadsAsNumber(const QString& text)
{
    // Commas are removed first, so a text such as " 1,234.5 " counts as a number.
    bool number = false;
    QString(text).remove(QLatin1Char(',')).trimmed().toDouble(&number);
    return number;
}

}  // namespace

QString FlexGrid::cutTextAt(const QPoint& pos, QRect& cellRect) const
{
    const int r = RowAt(pos.y()), c = ColAt(pos.x());
    if (r < 0 || c < 0) return {};
    buildMerges();
    int r1, c1, r2, c2;
    GetMergedRange(r, c, r1, c1, r2, c2);
    // A merged range's text lives in its top-left cell.
    const QString& text = cell(r1, c1).text;
    // A label over several rows wraps instead (see paintEvent).
    if (r2 > r1 || text.isEmpty() || ReadsAsNumber(text)) return {};
    QVector<int> rowsA, rowsB, colsA, colsB;
    linesOnView(rowsA, rowsB, colsA, colsB);
    // The rectangle is built from the same band or scrolled lines that paintEvent uses for this
    // cell's quadrant, so the tip matches the cell as drawn.
    cellRect = rangeRect({r1, c1, r2, c2}, r < firstScrollRow() ? rowsA : rowsB, c < firstScrollCol() ? colsA : colsB);
    if (cellRect.isEmpty()) return {};
    const QFontMetricsF metrics(viewport()->font(), viewport());
    // The whole text is returned only when readableText would have shown it cut, which is when the
    // cell shows an ellipsis.
    return vbqt::readableText(metrics, textBox(cellRect).width(), text) != text ? text : QString();
}

bool FlexGrid::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        QRect cellRect;
        const QString whole = cutTextAt(help->pos(), cellRect);
        if (!whole.isEmpty()) {
            // With cellRect passed in, Qt hides the tip once the pointer leaves that cell.
            QToolTip::showText(help->globalPos(), whole, viewport(), cellRect);
            return true;
        }
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void FlexGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPalette& pal = palette();
    const int vw = viewport()->width(), vh = viewport()->height();
    // The fill shows in any space that lies past the last row or column.
    p.fillRect(viewport()->rect(), OleToColor(kSysButtonFace, pal).darker(115));
    buildMerges();

    QVector<int> rowsA, rowsB, colsA, colsB;
    linesOnView(rowsA, rowsB, colsA, colsB);
    const int bw = bandWidth(), bh = bandHeight();

    struct Quadrant {
        const QVector<int>* rows;
        const QVector<int>* cols;
        QRect clip;
    };
    // Each quadrant pairs band or scrolled rows with band or scrolled columns and is clipped to
    // its own area. Because the clip areas do not overlap, cells scrolled under the band never
    // show through.
    const Quadrant quads[] = {
        {&rowsB, &colsB, QRect(bw, bh, vw - bw, vh - bh)},
        {&rowsB, &colsA, QRect(0, bh, bw, vh - bh)},
        {&rowsA, &colsB, QRect(bw, 0, vw - bw, bh)},
        {&rowsA, &colsA, QRect(0, 0, bw, bh)},
    };
    const QColor lineColor = OleToColor(kSysButtonFace, pal).darker(140);
    const bool rowSelect = selectionMode_ != flexSelectionFree;
    for (const Quadrant& q : quads) {
        if (q.clip.isEmpty()) continue;
        p.save();
        p.setClipRect(q.clip);
        // A merged range is reached from each of its cells on view, and the set lets it be painted
        // once per quadrant, keyed by its top-left cell.
        QSet<int> done;
        // Selecting by row, the focus mark goes round the current row, as a
        // list's does.
        QRect focusRow;
        bool focusRowSelected = false;
        for (int r : *q.rows) {
            for (int c : *q.cols) {
                int r1, c1, r2, c2;
                GetMergedRange(r, c, r1, c1, r2, c2);
                const int key = r1 * cols_ + c1;
                if (done.contains(key)) continue;
                done.insert(key);
                const QRect rc = rangeRect({r1, c1, r2, c2}, *q.rows, *q.cols);
                if (rc.isEmpty()) continue;
                const bool fixed = r1 < fixedRows_ || c1 < fixedCols_;
                std::uint32_t back = cell(r1, c1).back;
                // A cell back colour of 0 means unset, so the default for fixed or normal cells
                // applies.
                if (back == 0) back = fixed ? backColorFixed_ : backColor_;
                QColor bg = OleToColor(back, pal);
                QColor fg = pal.color(QPalette::Text);
                // By row, the current row is the selection.
                const bool selected =
                    selectionMode_ == flexSelectionByRow ? r1 == row_ : selected_.contains(r1);
                // Highlighting applies only to non-fixed cells, in row-based selection modes, and
                // when highLight_ is not 0.
                if (!fixed && rowSelect && highLight_ != 0 && selected) {
                    bg = pal.color(QPalette::Highlight);
                    fg = pal.color(QPalette::HighlightedText);
                }
                p.fillRect(rc, bg);
                if (gridLineWidth_ > 0) {
                    // Grid lines take the last gridLineWidth_ pixels at each cell's right and
                    // bottom edges, inside the cell, so adjacent cells share one line.
                    p.fillRect(QRect(rc.right() - gridLineWidth_ + 1, rc.top(), gridLineWidth_, rc.height()),
                               lineColor);
                    p.fillRect(QRect(rc.left(), rc.bottom() - gridLineWidth_ + 1, rc.width(), gridLineWidth_),
                               lineColor);
                }
                const QString& text = cell(r1, c1).text;
                if (!text.isEmpty()) {
                    int align = CellAlignment(r1, c1);
                    Qt::Alignment a;
                    if (align == flexAlignGeneral) {
                        bool num = false;
                        text.trimmed().toDouble(&num);
                        a = (num ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
                    } else {
                        // The alignment code holds the horizontal part in align / 3 (0 left, 1
                        // centre, 2 right) and the vertical part in align % 3 (0 top, 1 centre, 2
                        // bottom). For example, 7 gives right and vertically centred.
                        a = (align / 3 == 0 ? Qt::AlignLeft : align / 3 == 1 ? Qt::AlignHCenter : Qt::AlignRight);
                        a |= (align % 3 == 0 ? Qt::AlignTop : align % 3 == 1 ? Qt::AlignVCenter : Qt::AlignBottom);
                    }
                    // A label merged over several rows wraps rather than being
                    // cut at the column edge: the height is there to use. A
                    // number too wide for its cell is condensed: a cut number
                    // would be read as another number. Any other text is
                    // condensed only as far as it stays readable and then cut,
                    // its whole text the cell's tool tip.
                    const QRect box = textBox(rc);
                    p.setPen(fg);
                    if (r2 > r1 && p.fontMetrics().horizontalAdvance(text) > box.width())
                        p.drawText(box, int(a) | Qt::TextWrapAnywhere, text);
                    else if (ReadsAsNumber(text))
                        vbqt::drawFittedText(p, box, int(a), text);
                    else
                        vbqt::drawReadableText(p, box, int(a), text);
                }
                // In free selection mode, the dotted focus mark frames the merged range that holds
                // the current cell, and only while the grid has focus.
                if (!fixed && !rowSelect && hasFocus() && r1 <= row_ && row_ <= r2 && c1 <= col_ && col_ <= c2) {
                    p.setPen(QPen(pal.color(QPalette::Text), 1, Qt::DotLine));
                    p.drawRect(rc.adjusted(1, 1, -1 - gridLineWidth_, -1 - gridLineWidth_));
                }
                // A range overlapping the current row adds to the row's focus mark, and the mark
                // takes the highlight text colour if any such part is drawn selected.
                if (!fixed && rowSelect && r1 <= row_ && row_ <= r2) {
                    focusRow |= rc;
                    focusRowSelected = focusRowSelected || (highLight_ != 0 && selected);
                }
            }
        }
        if (hasFocus() && !focusRow.isEmpty()) {
            // Seen on the selection's colour too.
            const QColor mark = pal.color(focusRowSelected ? QPalette::HighlightedText : QPalette::Text);
            p.setPen(QPen(mark, 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // drawRect strokes a QRect one pixel beyond its right and bottom.
            p.drawRect(focusRow.adjusted(1, 1, -2 - gridLineWidth_, -2 - gridLineWidth_));
        }
        p.restore();
    }
}

void FlexGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // A new viewport size changes how many rows fit, so the bar ranges and the top row are
    // recomputed.
    updateScrollBars();
    emit AfterClientResize(static_cast<int>(std::lround(viewport()->width() * TwipsPerPixelX())),
                           static_cast<int>(std::lround(viewport()->height() * TwipsPerPixelY())));
}

// ---------------------------------------------------------------- input

static int MouseButtonCode(Qt::MouseButton b)
{
    switch (b) {
    // Left, right and middle give 1, 2 and 4; any other button gives 0.
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

static int ShiftOf(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= vbShiftMask;
    if (m & Qt::ControlModifier) s |= vbCtrlMask;
    if (m & Qt::AltModifier) s |= vbAltMask;
    return s;
}

void FlexGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    mouseRow_ = RowAt(pt.y());
    mouseCol_ = ColAt(pt.x());
    bool cancel = false;
    const int shift = ShiftOf(e->modifiers());
    // Handlers may set cancel to stop the press from changing the selection or the current cell.
    // The position is sent in twips.
    emit BeforeMouseDown(MouseButtonCode(e->button()), shift, static_cast<float>(pt.x() * TwipsPerPixelX()),
                         static_cast<float>(pt.y() * TwipsPerPixelY()), &cancel);
    if (cancel || e->button() != Qt::LeftButton) return;
    const int r = mouseRow_, c = mouseCol_;
    // A press on a fixed row, or past the last column, changes nothing; a row of -1 is caught here
    // as well.
    if (r < fixedRows_ || c < 0) return;
    const bool listBox = selectionMode_ == flexSelectionListBox;
    // A press in a fixed column with big selection allowed selects the row even outside list-box
    // mode, but drag extension happens only in list-box mode.
    if (listBox || (allowBigSelection_ && c < fixedCols_)) {
        // Ctrl toggles the row and keeps the list sorted, Shift selects from the anchor to the
        // row, and a plain press makes the row the only selection.
        if (listBox && (shift & vbCtrlMask)) {
            if (selected_.contains(r))
                selected_.removeAll(r);
            else
                selected_.push_back(r);
            std::sort(selected_.begin(), selected_.end());
            anchorRow_ = r;
        } else if (listBox && (shift & vbShiftMask)) {
            selectRowsTo(r);
        } else {
            selected_ = {r};
            anchorRow_ = r;
        }
        dragging_ = listBox;
        Refresh();
    }
    // A press in a fixed column keeps the current column, moved into the scrollable columns if
    // needed.
    setCurrent(r, c < fixedCols_ ? std::max(col_, fixedCols_) : c, true);
}

void FlexGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    mouseRow_ = RowAt(pt.y());
    mouseCol_ = ColAt(pt.x());
    int button = 0;
    // Only the left and right buttons are reported, as 1 and 2.
    if (e->buttons() & Qt::LeftButton) button |= 1;
    if (e->buttons() & Qt::RightButton) button |= 2;
    emit MouseMove(button, ShiftOf(e->modifiers()), static_cast<float>(pt.x() * TwipsPerPixelX()),
                   static_cast<float>(pt.y() * TwipsPerPixelY()));
    // While the left button stays down after a list-box press, the selection runs from the anchor
    // to the row under the pointer.
    if (dragging_ && (e->buttons() & Qt::LeftButton) && mouseRow_ >= fixedRows_) selectRowsTo(mouseRow_);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* e)
{
    dragging_ = false;
    // Click is emitted only when the release happens inside the viewport.
    if (e->button() == Qt::LeftButton && viewport()->rect().contains(e->position().toPoint())) emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton) emit DblClick();
}

void FlexGrid::moveByKey(int key)
{
    int r = row_, c = col_;
    if (r < 0 || c < 0) return;
    // Each step goes to the next line of non-zero size inside the scrollable range and stays put
    // when none is left in that direction.
    auto nextRow = [&](int from, int step) {
        for (int i = from + step; i >= fixedRows_ && i < rows_; i += step)
            if (rowPx(i) > 0) return i;
        return from;
    };
    auto nextCol = [&](int from, int step) {
        for (int i = from + step; i >= fixedCols_ && i < cols_; i += step)
            if (colPx(i) > 0) return i;
        return from;
    };
    switch (key) {
    case vbKeyUp: r = nextRow(r, -1); break;
    case vbKeyDown: r = nextRow(r, 1); break;
    case vbKeyLeft: c = nextCol(c, -1); break;
    case vbKeyRight: c = nextCol(c, 1); break;
    // Starting just before the first scrollable column, or just past the last one, lands on the
    // first or last column that is shown.
    case vbKeyHome: c = nextCol(fixedCols_ - 1, 1); break;
    case vbKeyEnd: c = nextCol(cols_, -1); break;
    case vbKeyPageUp:
        // A page is BottomRow() - topRow_ visible rows, with a minimum of 1; for example, with
        // rows 5 to 12 on view, eight single steps are taken.
        for (int i = 0; i < std::max(1, BottomRow() - topRow_); ++i) r = nextRow(r, -1);
        break;
    case vbKeyPageDown:
        for (int i = 0; i < std::max(1, BottomRow() - topRow_); ++i) r = nextRow(r, 1);
        break;
    default: return;
    }
    // In list-box mode, the selection follows the keyboard to the single new row.
    if (selectionMode_ == flexSelectionListBox) {
        selected_ = {r};
        anchorRow_ = r;
    }
    setCurrent(r, c, true);
}

bool FlexGrid::event(QEvent* e)
{
    // The widget moves the focus on Tab before keyPressEvent would see it.
    if (e->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(e);
        const bool tab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
        // Ctrl+Tab and Alt+Tab are left to the default handling.
        if (tab && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const int pressed = VbShiftState(*ke);
            int code = vbKeyTab;
            int shift = pressed;
            emit KeyDown(&code, &shift);
            // A KeyDown handler can set the code to 0 to keep the focus here; otherwise the focus
            // moves back when Shift was held, judged by the keys pressed and not by what the
            // handler returned.
            if (code != 0) focusNextPrevChild(!(pressed & vbShiftMask));
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void FlexGrid::keyPressEvent(QKeyEvent* e)
{
    const int original = VbKeyCode(*e);
    int code = original;
    int shift = VbShiftState(*e);
    // A handler that sets the code to 0 consumes the key before any move or KeyPress.
    if (code != 0) emit KeyDown(&code, &shift);
    if (original != 0 && code == 0) {
        e->accept();
        return;
    }
    switch (code) {
    case vbKeyUp:
    case vbKeyDown:
    case vbKeyLeft:
    case vbKeyRight:
    case vbKeyHome:
    case vbKeyEnd:
    case vbKeyPageUp:
    case vbKeyPageDown:
        // Navigation keys are always consumed, whether or not the current cell actually moves.
        moveByKey(code);
        e->accept();
        return;
    default:
        break;
    }
    const int typed = VbKeyAscii(*e);
    int ascii = typed;
    if (typed != 0) emit KeyPress(&ascii);
    // A key without a code stays with the grid, as does a character taken.
    if (code == 0 || (typed != 0 && ascii == 0)) {
        e->accept();
        return;
    }
    // Remaining keys go to the parent, for example so that a dialog can act on Enter or Escape.
    e->ignore();
}

void FlexGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    // The focus marks depend on hasFocus(), so the grid is repainted when focus arrives or leaves.
    Refresh();
    emit GotFocus();
}

void FlexGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    Refresh();
    emit LostFocus();
}

}  // namespace qtgrid
