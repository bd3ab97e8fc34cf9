/*
 * Keeps one line-edit editor over the current cell of a FlexGrid: it moves the editor as the grid
 * scrolls and resizes, writes typed text back to the cell and raises Validate, and drives arrow,
 * Tab and Return moves between cells. setprpFlex wires the grid's scroll, resize, focus, key and
 * mouse signals here, and attachFrame parents the input frame to the grid's viewport. Input_Text
 * or Input_TextLocked opens the editor at the grid's current cell (mintInputMode 3) through
 * PlaceEditorFrame, and Input_Reset closes it (mode 0). mblnNoValidate is shared by focus moves
 * and the box's validate handler, so a focus move the code makes itself does not commit the entry
 * a second time.
 */
#include "widgets/zDLFlex8_Vendra.h"

#include "model/globals.h"
#include "platform/qt/grid/flexgrid.h"
#include "platform/qt/grid/textbox.h"
#include "platform/qt/grid/vbkeys.h"
#include "platform/text/vb.h"
#include "widgets/fitted_text.h"
#include "widgets/zDLCtlProc_Vendra.h"
#include "widgets/zDLEditBox_Vendra.h"
#include "widgets/zDLGetSys_Vendra.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <stdexcept>

using qtgrid::FlexGrid;

namespace {

// Direction codes for findCell and HandleEditorKey; a dir of 0 there means no move.
constexpr int kUp = 1, kDown = 2, kLeft = 3, kRight = 4;

// Runs a step whose failure only means the control stays as it was.
template <class F>
void Quietly(F&& f)
{
    // Every exception from f is swallowed, so the caller goes on to its next step whatever
    // happened.
    try {
        f();
    } catch (...) {
    }
}

}  // namespace

zDLFlex8_Vendra::zDLFlex8_Vendra(QObject* parent) : QObject(parent)
{
    // The scroll bar sizes read here feed MeasureGridClient, so construction fails outright
    // without the global system metrics object.
    if (!model::gzDLGetSys) throw std::runtime_error("zDLFlex8_Vendra: the system metrics object does not exist");
    float v = 0, h = 0;
    // GetScrollBarWidth fills v with the vertical bar's width and h with the horizontal bar's
    // height; each is then rounded through VarToLng, which turns a failed conversion into 0.
    model::gzDLGetSys->GetScrollBarWidth(v, h);
    mlngVScrollWidth = VarToLng(static_cast<double>(v));
    mlngHScrollHeight = VarToLng(static_cast<double>(h));
}

zDLFlex8_Vendra::~zDLFlex8_Vendra()
{
    // The grid connections are held so that a grid outliving this object stops calling into it.
    for (const auto& c : gridConnections_) disconnect(c);
}

// ---------------------------------------------------------------- conversions

QString zDLFlex8_Vendra::VarToStr(const QVariant& v)
{
    // A double is formatted by the edit box class, so the text written to a cell matches what the
    // editor shows; any other variant uses Qt's own text.
    if (v.typeId() == QMetaType::Double) return zDLEditBox_Vendra::PlainText(v.toDouble());
    return v.toString();
}

double zDLFlex8_Vendra::VarToDbl(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double) return v.toDouble();
    return zDLEditBox_Vendra::ToDouble(v.toString());
}

long zDLFlex8_Vendra::VarToLng(const QVariant& v)
{
    // Any exception from the rounding gives 0, so callers never see a conversion fail.
    try {
        return vb::CLng(VarToDbl(v));
    } catch (...) {
        return 0;
    }
}

// ---------------------------------------------------------------- attaching

void zDLFlex8_Vendra::attachFrame()
{
    // Both setters call this, so whichever of the grid and the frame arrives second does the
    // attaching; as a viewport child, the frame's geometry is in viewport pixels.
    if (!mobjFlexGrid || !mobjInputContainer) return;
    mobjInputContainer->setParent(mobjFlexGrid->viewport());
    mobjInputContainer->setFrameShape(QFrame::NoFrame);
    mobjInputContainer->hide();
    mobjInputContainer->raise();
}

void zDLFlex8_Vendra::setprpFlex(FlexGrid* vobjFlex)
{
    // The old grid's connections go first, so a grid that was swapped out no longer drives the
    // editor.
    for (const auto& c : gridConnections_) disconnect(c);
    gridConnections_.clear();
    mobjFlexGrid = vobjFlex;
    if (!vobjFlex) return;
    // Grid line width in pixels times twips per pixel: the width in twips that is taken off each
    // cell's size, e.g. 1 px at 15 twips per pixel gives 15.
    mlngGridLineWidth = VarToLng(vobjFlex->GridLineWidth() * vobjFlex->TwipsPerPixelX());
    gridConnections_ = {
        connect(vobjFlex, &FlexGrid::AfterScroll, this, &zDLFlex8_Vendra::OnGridScrolled),
        connect(vobjFlex, &FlexGrid::AfterRowColResize, this, &zDLFlex8_Vendra::OnGridLayoutChanged),
        connect(vobjFlex, &FlexGrid::AfterClientResize, this, &zDLFlex8_Vendra::OnGridLayoutChanged2),
        connect(vobjFlex, &FlexGrid::GotFocus, this, &zDLFlex8_Vendra::OnGridGotFocus),
        connect(vobjFlex, &FlexGrid::KeyDown, this, &zDLFlex8_Vendra::OnGridKeyDown),
        connect(vobjFlex, &FlexGrid::BeforeMouseDown, this, &zDLFlex8_Vendra::OnGridMouseDown),
        connect(vobjFlex, &FlexGrid::MouseMove, this, &zDLFlex8_Vendra::OnGridMouseMove),
        connect(vobjFlex, &FlexGrid::Click, this, &zDLFlex8_Vendra::OnGridClick),
        connect(vobjFlex, &FlexGrid::KeyPress, this, &zDLFlex8_Vendra::OnGridKeyPress),
    };
    // The frame may have been set before the grid; attaching it now puts it on this grid's
    // viewport.
    attachFrame();
}

void zDLFlex8_Vendra::setprpInputContainer(QFrame* vobjContainer)
{
    mobjInputContainer = vobjContainer;
    if (!vobjContainer) return;
    // The frame starts hidden and unframed; PlaceEditorFrame shows it over a cell.
    vobjContainer->setFrameShape(QFrame::NoFrame);
    vobjContainer->hide();
    attachFrame();
    vobjContainer->raise();
}

QLineEdit* zDLFlex8_Vendra::prpInputTextBox() const
{
    // The box is held inside a VbTextBox wrapper; without one there is no box and callers get
    // null.
    return mobjInputTextBox ? mobjInputTextBox->widget() : nullptr;
}

void zDLFlex8_Vendra::setprpInputTextBox(QLineEdit* vobjTextBox)
{
    // Before the box is swapped, the old box gets back the font stretch it had when attached,
    // undoing FitInputFont's condensing.
    disconnect(mInputFitting);
    if (QLineEdit* old = prpInputTextBox()) {
        QFont f = old->font();
        f.setStretch(mInputStretch);
        old->setFont(f);
    }
    mobjInputTextBox.reset();
    if (!vobjTextBox) return;
    vobjTextBox->setFrame(false);
    vobjTextBox->hide();
    // The stretch the box had when attached is the one kept and handed to FitLineEditFont.
    mInputStretch = vobjTextBox->font().stretch();
    // Every text change refits the font, so typing past the cell's width condenses the text
    // instead of scrolling it.
    mInputFitting = connect(vobjTextBox, &QLineEdit::textChanged, this, [this] { FitInputFont(); });
    mobjInputTextBox = std::make_unique<qtgrid::VbTextBox>(vobjTextBox);
    // Key codes come by reference, so a handler can set them to 0 and the box then does not act on
    // the key.
    mobjInputTextBox->onKeyDown = [this](int& k, int& s) { mobjInputTextBox_KeyDown(k, s); };
    mobjInputTextBox->onKeyPress = [this](int& k) { mobjInputTextBox_KeyPress(k); };
    mobjInputTextBox->onGotFocus = [this] { mobjInputTextBox_GotFocus(); };
    mobjInputTextBox->onValidate = [this] { mobjInputTextBox_Validate(); };
}

bool zDLFlex8_Vendra::prp_VScroll() const
{
    // A bar counts as shown when its range is not empty; MeasureGridClient subtracts its size only
    // then.
    if (!mobjFlexGrid) return false;
    const QScrollBar* b = mobjFlexGrid->verticalScrollBar();
    return b->maximum() > b->minimum();
}

bool zDLFlex8_Vendra::prp_HScroll() const
{
    if (!mobjFlexGrid) return false;
    const QScrollBar* b = mobjFlexGrid->horizontalScrollBar();
    return b->maximum() > b->minimum();
}

// ---------------------------------------------------------------- focus

bool zDLFlex8_Vendra::focusFlag() const
{
    // True when the focus is on the visible grid itself or on a direct child of the visible input
    // frame; placement uses it to decide whether the focus follows the editor.
    QWidget* active = QApplication::focusWidget();
    if (!active) return false;
    if (mobjFlexGrid && mobjFlexGrid->isVisible() && active == mobjFlexGrid) return true;
    return mobjInputContainer && mobjInputContainer->isVisible() && active->parentWidget() == mobjInputContainer;
}

void zDLFlex8_Vendra::SetFocusKeepCapture(QWidget* control)
{
    // A scroll bar being dragged keeps its mouse grab while the focus moves.
    if (control) control->setFocus(Qt::OtherFocusReason);
}

void zDLFlex8_Vendra::ValidateAndFocus(QWidget* control)
{
    // An entry is committed only while the box holds the focus and validation is not suppressed;
    // the saved flag is put back after the focus move.
    Quietly([&] {
        QLineEdit* box = prpInputTextBox();
        if (box && QApplication::focusWidget() == box && !mblnNoValidate) CommitEdit();
        // The entry is committed already: the focus move must not do it again.
        const bool saved = mblnNoValidate;
        mblnNoValidate = true;
        if (control) control->setFocus(Qt::OtherFocusReason);
        mblnNoValidate = saved;
    });
}

// ---------------------------------------------------------------- opening

bool zDLFlex8_Vendra::BeginInput()
{
    // The grid's current cell becomes the edited one; no current cell (-1) or list-box selection
    // closes any editor and opens none.
    if (!mobjFlexGrid) return false;
    mlngRow = mobjFlexGrid->Row();
    mlngCol = mobjFlexGrid->Col();
    if (mlngRow == -1 || mlngCol == -1 || mobjFlexGrid->SelectionMode() == qtgrid::flexSelectionListBox) {
        Input_Reset(true);
        return false;
    }
    // Mode 3 is the only open mode the rest of this code tests for; 0 means closed.
    mintInputMode = 3;
    return true;
}

void zDLFlex8_Vendra::Input_Text(zDLEditBox_Vendra* vobjInputCls)
{
    if (!BeginInput()) return;
    // The edit box class filters keys and decides validity and numeric handling in CommitEdit.
    mobjInputCls = vobjInputCls;
    if (QLineEdit* box = prpInputTextBox()) {
        box->setReadOnly(false);
        QPalette pal = box->palette();
        // An editable cell's box takes the system window colour as its background.
        pal.setColor(QPalette::Base, qtgrid::OleToColor(qtgrid::kSysWindow, mobjFlexGrid->palette()));
        box->setPalette(pal);
    }
    // With caret mode off, Left and Right move between cells until the user places the caret.
    mblnCaretMode = false;
    PlaceEditorFrame();
}

void zDLFlex8_Vendra::Input_TextLocked()
{
    if (!BeginInput()) return;
    // Without an edit box class CommitEdit returns before writing, so a locked cell's text is
    // never changed by the box.
    mobjInputCls = nullptr;
    if (QLineEdit* box = prpInputTextBox()) {
        box->setReadOnly(true);
        // A cell back colour of 0 is replaced by the grid's BackColor, and the box takes that
        // background so the locked cell looks unchanged.
        std::uint32_t back = mobjFlexGrid->CellBackColor(mlngRow, mlngCol);
        if (back == 0) back = mobjFlexGrid->BackColor();
        QPalette pal = box->palette();
        pal.setColor(QPalette::Base, qtgrid::OleToColor(back, mobjFlexGrid->palette()));
        box->setPalette(pal);
    }
    mblnCaretMode = false;
    PlaceEditorFrame();
}

bool zDLFlex8_Vendra::IsRowHidden(int Row) const
{
    // A row counts as hidden when flagged hidden or of zero height; without a grid nothing is
    // hidden.
    return mobjFlexGrid && (mobjFlexGrid->RowHidden(Row) || mobjFlexGrid->RowHeight(Row) == 0);
}

bool zDLFlex8_Vendra::IsColHidden(int Col) const
{
    return mobjFlexGrid && (mobjFlexGrid->ColHidden(Col) || mobjFlexGrid->ColWidth(Col) == 0);
}

// Hidden gives -1 and shown gives 0, the integer booleans used by callers.
int zDLFlex8_Vendra::Get_RowHidden(int Row) const { return IsRowHidden(Row) ? -1 : 0; }
int zDLFlex8_Vendra::Get_ColHidden(int Col) const { return IsColHidden(Col) ? -1 : 0; }

void zDLFlex8_Vendra::moveEditor(int left, int top, int width, int height)
{
    FlexGrid* g = mobjFlexGrid;
    // The rectangle comes in twips and is turned into viewport pixels; a negative size, as for a
    // cell narrower than the grid line width, is clamped to 0.
    const int x = g->TwipsToPixelsX(left), y = g->TwipsToPixelsY(top);
    const int w = std::max(0, g->TwipsToPixelsX(width)), h = std::max(0, g->TwipsToPixelsY(height));
    if (mobjInputContainer) mobjInputContainer->setGeometry(x, y, w, h);
    // The box fills the frame from its corner, so frame and box have the same size.
    if (QLineEdit* box = prpInputTextBox()) box->setGeometry(0, 0, w, h);
    FitInputFont();
}

// A value wider than the cell would scroll in the box and lose its leading
// digits or its sign from view; it is condensed to the box's width instead.
void zDLFlex8_Vendra::FitInputFont()
{
    if (QLineEdit* box = prpInputTextBox()) FitLineEditFont(*box, mInputStretch);
}

void zDLFlex8_Vendra::PlaceEditorFrame()
{
    // Nothing is placed without a grid; the focus is read before hiding, since hiding the box
    // moves the focus away from it.
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    bool focus = false;
    Quietly([&] { focus = focusFlag(); });
    QLineEdit* box = prpInputTextBox();

    // Validation is suppressed while the box hides, so a validate raised as it loses the focus
    // commits nothing.
    mblnNoValidate = true;
    if (mobjInputContainer) mobjInputContainer->hide();
    if (box) box->hide();
    mblnNoValidate = false;

    // On a hidden row or column the editor stays hidden, though the mode stays 3.
    if (IsRowHidden(mlngRow) || IsColHidden(mlngCol)) return;

    int r1, c1, r2, c2;
    // Left and top come from the merged range's first cell, r1 and c1, so a merged block's editor
    // starts at the block's corner.
    g->GetMergedRange(mlngRow, mlngCol, r1, c1, r2, c2);
    const int left = g->CellLeft(r1, c1), top = g->CellTop(r1, c1);
    const int width = g->CellWidth(mlngRow, mlngCol) - mlngGridLineWidth;
    const int height = g->CellHeight(mlngRow, mlngCol) - mlngGridLineWidth;
    const QString text = g->TextMatrix(mlngRow, mlngCol);
    // mstrOldText is the text Escape brings back.
    mstrOldText = text;

    Quietly([&] {
        if (mintInputMode == 3) {
            moveEditor(left, top, width, height);
            if (box) box->setText(text);
        }
        if (box) box->show();
    });
    if (mobjInputContainer) {
        mobjInputContainer->show();
        mobjInputContainer->raise();
    }
    // The grid is repainted once the frame stands over the cell.
    g->Refresh();

    // The focus goes into the box only where the grid side held it before, so opening the editor
    // never takes the focus from another control.
    if (focus) {
        Quietly([&] {
            if (mintInputMode == 3 && box && box->isVisible())
                box->setFocus(Qt::OtherFocusReason);
            else if (g->isVisible())
                g->setFocus(Qt::OtherFocusReason);
        });
    }
    // ShowCell scrolls the cell into view after placing, for a cell that lay outside it.
    Quietly([&] { g->ShowCell(mlngRow, mlngCol); });
}

// Hidden rows and columns take no room, in the fixed band as well as below.
bool zDLFlex8_Vendra::IsCellInView(int Row, int Col) const
{
    // First a quick test against the range from TopRow and LeftCol to BottomRow and RightCol;
    // failing that, rows and columns are measured against the client size from MeasureGridClient.
    const FlexGrid* g = mobjFlexGrid;
    if (!g) return false;
    if (Row < 0 || Row > g->Rows() - 1 || Col < 0 || Col > g->Cols() - 1) return false;
    if (!g->RowIsVisible(Row) || !g->ColIsVisible(Col)) return false;
    if (g->TopRow() <= Row && Row < g->BottomRow() && g->LeftCol() <= Col && Col < g->RightCol()) return true;

    // Example: fixed band 300, client height 1500, rows of 400 from TopRow: 700, 1100, 1500 still
    // fit, 1900 does not, so last is TopRow plus 2.
    const int h = g->FixedRows() + g->FrozenRows();
    long used = 0;
    for (int i = 0; i < h; ++i)
        if (!IsRowHidden(i)) used += g->RowHeight(i);
    int last = 0;
    for (int i = g->TopRow(); i < g->Rows(); ++i) {
        if (IsRowHidden(i)) continue;
        if (used + g->RowHeight(i) > mlngClientHeight) break;
        used += g->RowHeight(i);
        last = i;
    }
    // Rows in the fixed and frozen band count as visible; rows between the band and TopRow are
    // scrolled off above, and rows past last are below the client area.
    if ((h - 1 < Row && Row < g->TopRow()) || Row > last) return false;

    const int w = g->FixedCols() + g->FrozenCols();
    used = 0;
    for (int i = 0; i < w; ++i)
        if (!IsColHidden(i)) used += g->ColWidth(i);
    last = g->LeftCol();
    for (int i = g->LeftCol(); i < g->Cols(); ++i) {
        if (IsColHidden(i)) continue;
        if (used + g->ColWidth(i) > mlngClientWidth) break;
        used += g->ColWidth(i);
        last = i;
    }
    // Columns follow the same rule as rows, with widths against mlngClientWidth.
    if ((w - 1 < Col && Col < g->LeftCol()) || Col > last) return false;
    return true;
}

void zDLFlex8_Vendra::PlaceEditor(bool afterScroll)
{
    FlexGrid* g = mobjFlexGrid;
    // A closed editor (mode 0) is not moved.
    if (mintInputMode == 0 || !g) return;
    bool focus = false;
    Quietly([&] { focus = focusFlag(); });
    const bool inView = IsCellInView(mlngRow, mlngCol);
    // A cell scrolled out of view while the grid side held the focus sends the focus to the grid;
    // after a scroll the shown entry is committed first.
    if (!inView && focus && g->isVisible()) {
        if (afterScroll) {
            if (mobjInputContainer && mobjInputContainer->isVisible()) RaiseValidate();
            const bool saved = mblnNoValidate;
            // The focus move must not commit the entry just committed.
            mblnNoValidate = true;  // committed just now
            SetFocusKeepCapture(g);
            mblnNoValidate = saved;
        } else {
            Quietly([&] { g->setFocus(Qt::OtherFocusReason); });
        }
    }
    // The frame shows only while its cell is in view, so scrolling the cell away hides the editor
    // and scrolling back shows it.
    if (mobjInputContainer) mobjInputContainer->setVisible(inView);
    if (!inView) return;
    if (IsRowHidden(mlngRow) || IsColHidden(mlngCol)) {
        if (mobjInputContainer) mobjInputContainer->hide();
    } else {
        int r1, c1, r2, c2;
        g->GetMergedRange(mlngRow, mlngCol, r1, c1, r2, c2);
        const int left = g->CellLeft(r1, c1), top = g->CellTop(r1, c1);
        const int width = g->CellWidth(mlngRow, mlngCol) - mlngGridLineWidth;
        const int height = g->CellHeight(mlngRow, mlngCol) - mlngGridLineWidth;
        // Only mode 3 moves the box; the rectangle is computed as in PlaceEditorFrame.
        if (mintInputMode == 3) Quietly([&] { moveEditor(left, top, width, height); });
    }
    if (focus) {
        QLineEdit* box = prpInputTextBox();
        QWidget* target = nullptr;
        if (mintInputMode == 3 && box && box->isVisible())
            target = box;
        else if (g->isVisible())
            target = g;
        if (target) {
            // After a scroll the focus is set without Quietly, through SetFocusKeepCapture, so a
            // scroll bar being dragged keeps going.
            if (afterScroll)
                SetFocusKeepCapture(target);
            else
                Quietly([&] { target->setFocus(Qt::OtherFocusReason); });
        }
    }
}

// The signals' arguments are not used: a scroll places with afterScroll set, a row, column or
// client resize without it.
void zDLFlex8_Vendra::OnGridScrolled(int, int, int, int) { PlaceEditor(true); }
void zDLFlex8_Vendra::OnGridLayoutChanged(int, int) { PlaceEditor(false); }
void zDLFlex8_Vendra::OnGridLayoutChanged2(int, int) { PlaceEditor(false); }

void zDLFlex8_Vendra::MeasureGridClient()
{
    if (!mobjFlexGrid) return;
    // The client area is the grid's size less any scroll bar shown, e.g. height 3000 with a
    // horizontal bar of 255 leaves 2745.
    mlngClientHeight = mobjFlexGrid->Height() - (prp_HScroll() ? mlngHScrollHeight : 0);
    mlngClientWidth = mobjFlexGrid->Width() - (prp_VScroll() ? mlngVScrollWidth : 0);
}

void zDLFlex8_Vendra::Resize()
{
    // The sizes are measured first, because PlaceEditor's in-view test reads them.
    MeasureGridClient();
    PlaceEditor(false);
}

// ---------------------------------------------------------------- closing

void zDLFlex8_Vendra::Input_Reset(bool vblnShowCell)
{
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    // The current cell is taken from the grid again; mode 0 and no edit class make CommitEdit,
    // OnGridGotFocus and OnGridKeyPress's typing do nothing.
    mlngRow = g->Row();
    mlngCol = g->Col();
    mintInputMode = 0;
    mobjInputCls = nullptr;
    mblnCaretMode = false;
    QWidget* active = QApplication::focusWidget();
    // A focus inside the editor is handed to the grid before the frame hides, so it does not fall
    // to another control of the window.
    if (mobjInputContainer && mobjInputContainer->isVisible() && active &&
        active->parentWidget() == mobjInputContainer)
        Quietly([&] { g->setFocus(Qt::OtherFocusReason); });
    if (mobjInputContainer) mobjInputContainer->hide();
    if (g->isVisible() && QApplication::focusWidget() == g) Quietly([&] { g->setFocus(Qt::OtherFocusReason); });
    if (vblnShowCell) Quietly([&] { g->ShowCell(mlngRow, mlngCol); });
}

// ---------------------------------------------------------------- typing

void zDLFlex8_Vendra::mobjInputTextBox_KeyPress(int& KeyAscii)
{
    // The edit class filters first and may change or clear the key; Return is then swallowed by
    // the box, its move being done on KeyDown by HandleEditorKey.
    if (mobjInputCls) mobjInputCls->FilterKeyPress(KeyAscii);
    if (KeyAscii == qtgrid::vbKeyReturn) KeyAscii = 0;
}

void zDLFlex8_Vendra::mobjInputTextBox_GotFocus()
{
    // Entering the box selects its whole text, so the next key replaces it and arrows still move
    // between cells; the edit class is attached to this box.
    mblnCaretMode = false;
    if (mobjInputTextBox) SelectAllText(*mobjInputTextBox);
    if (mobjInputCls) mobjInputCls->AttachTextBox(mobjInputTextBox.get());
}

void zDLFlex8_Vendra::mobjInputTextBox_Validate()
{
    // The box's validate commits unless the code itself is moving the focus.
    if (!mblnNoValidate) CommitEdit();
}

void zDLFlex8_Vendra::OnGridGotFocus()
{
    // Like the original's focus notifications this runs once the focus move
    // is over, so a move the editor itself makes is not undone.
    QTimer::singleShot(0, this, [this] {
        // Only while the focus is still on the grid once the move is over, with an open editor
        // outside list-box mode, does it go on into the box, so typing after a click on the grid
        // lands in the editor.
        if (!mobjFlexGrid || !mobjInputContainer || !mobjInputTextBox) return;
        if (QApplication::focusWidget() != mobjFlexGrid) return;
        if (mobjInputContainer->isVisible() && mobjFlexGrid->SelectionMode() != qtgrid::flexSelectionListBox &&
            mintInputMode == 3)
            Quietly([&] { mobjInputTextBox->widget()->setFocus(Qt::OtherFocusReason); });
    });
}

void zDLFlex8_Vendra::CommitEdit()
{
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    // Only a cell past the fixed rows and columns and inside the grid is written; a -1 row or
    // column leaves here.
    if (!(g->FixedRows() <= mlngRow && mlngRow <= g->Rows() - 1 && g->FixedCols() <= mlngCol &&
          mlngCol <= g->Cols() - 1))
        return;
    const QString cellText = g->TextMatrix(mlngRow, mlngCol);
    // The cell text is read before this test; a locked editor, having no edit class, stops here.
    if (mintInputMode != 3 || !mobjInputCls || !mobjInputTextBox) return;
    // An entry the edit class calls invalid is replaced by the cell's text and nothing is written.
    if (!mobjInputCls->prpIsValid()) {
        mobjInputTextBox->setText(cellText);
        return;
    }
    const QString t = mobjInputTextBox->Text();
    QVariant ans;
    if (mobjInputCls->prpNumeric()) {
        // The edit class's dot mark texts are stored as typed, with no number comparison.
        if (mobjInputCls->prpDotMark() && (t == mobjInputCls->prpDotText() || t == mobjInputCls->prpDotDotText())) {
            ans = t;
        } else {
            // An empty box gives an empty value only where the edit class allows it; otherwise the
            // text is parsed to a double.
            if (t.isEmpty() && mobjInputCls->prpAllowEmpty())
                ans = QString();
            else
                ans = VarToDbl(t);
            const QString s = VarToStr(ans);
            // Nothing is written, and no Validate raised, when the formatted value equals the
            // cell's text.
            if (s == cellText) return;
            const std::string su = s.toStdString(), cu = cellText.toStdString();
            // Both sides numeric compares values: cell "1.50" and typed 1.5 formatted "1.5" differ
            // as text but are equal, so nothing is written. With prpComma the edit class parser
            // compares, else vb::Val.
            if (!s.isEmpty() && !cellText.isEmpty() && vb::IsNumeric(su) && vb::IsNumeric(cu)) {
                if (mobjInputCls->prpComma()) {
                    if (zDLEditBox_Vendra::ToDouble(s) == zDLEditBox_Vendra::ToDouble(cellText)) return;
                } else {
                    double a = 0, b = 0;
                    try {
                        a = vb::Val(su);
                        b = vb::Val(cu);
                    } catch (...) {
                    }
                    if (a == b) return;
                }
            }
        }
    } else {
        ans = t;
        if (t == cellText) return;
    }
    // The formatted text is written and read back, so Escape later restores what the grid holds;
    // Validate carries the value before formatting (a double, a string or an empty string).
    g->setTextMatrix(mlngRow, mlngCol, VarToStr(ans));
    mstrOldText = g->TextMatrix(mlngRow, mlngCol);
    emit Validate(mlngRow, mlngCol, ans, true);
}

void zDLFlex8_Vendra::EditText(const QString& vstrText)
{
    // Sets both box and cell with no Validate, and only while the editor is open.
    if (mintInputMode != 3 || !mobjFlexGrid) return;
    if (mobjInputTextBox) mobjInputTextBox->setText(vstrText);
    mobjFlexGrid->setTextMatrix(mlngRow, mlngCol, vstrText);
}

// Both names run the same commit.
void zDLFlex8_Vendra::RaiseValidate() { CommitEdit(); }

// ---------------------------------------------------------------- keys

void zDLFlex8_Vendra::mobjInputTextBox_KeyDown(int& KeyCode, int& Shift)
{
    if (!mobjInputTextBox) return;
    // Escape without modifiers brings back the text from opening or the last commit and selects it
    // all.
    if (KeyCode == qtgrid::vbKeyEscape && Shift == 0) {
        mblnCaretMode = false;
        mobjInputTextBox->setText(mstrOldText);
        SelectAllText(*mobjInputTextBox);
        KeyCode = 0;  // handled here; it must not also close the window
        return;
    }
    // Caret mode holds whenever the selection does not cover the whole text: "123" fully selected
    // gives false, so arrows move cells; a caret placed inside gives true, so Left and Right stay
    // in the text.
    mblnCaretMode = mobjInputTextBox->SelLength() != mobjInputTextBox->Text().size();
    // Insert toggles the two modes: from caret mode it selects all, otherwise it puts the caret at
    // the end.
    if (KeyCode == qtgrid::vbKeyInsert && Shift == 0) {
        if (mblnCaretMode) {
            SelectAllText(*mobjInputTextBox);
        } else {
            mobjInputTextBox->setSelStart(mobjInputTextBox->Text().size());
        }
        mblnCaretMode = !mblnCaretMode;
    }
    HandleEditorKey(KeyCode, Shift);
}

void zDLFlex8_Vendra::OnGridKeyDown(int* KeyCode, int* Shift)
{
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    // The grid's current cell is taken first, as a key on the grid may come after the current cell
    // changed.
    mlngRow = g->Row();
    mlngCol = g->Col();
    // Delete in list-box mode reports the selected rows 1-based, slot 0 unused: rows 4 and 7
    // selected give {0, 4, 7} with n 2.
    if (g->SelectionMode() == qtgrid::flexSelectionListBox && *KeyCode == qtgrid::vbKeyDelete) {
        const int n = g->SelectedRows();
        QVector<int> rows(n + 1, 0);
        for (int k = 1; k <= n; ++k) rows[k] = g->SelectedRow(k - 1);
        bool reflect = false;
        emit DeleteSelectRows(&rows, n, &reflect);
        return;
    }
    HandleEditorKey(*KeyCode, *Shift);
}

bool zDLFlex8_Vendra::findCell(int dir, bool wrap, int& r, int& c) const
{
    // The grid is used without a null test; HandleEditorKey, its only caller here, checks it
    // first.
    const FlexGrid* g = mobjFlexGrid;
    const int fr = g->FixedRows(), fc = g->FixedCols(), rows = g->Rows(), cols = g->Cols();
    auto rowDown = [&](int from, int to) {  // first row not hidden from `from` up to `to`
        for (int i = from; i <= to; ++i)
            if (!IsRowHidden(i)) return i;
        return -1;
    };
    auto rowUp = [&](int from, int to) {
        for (int i = from; i >= to; --i)
            if (!IsRowHidden(i)) return i;
        return -1;
    };
    auto colRight = [&](int from, int to) {
        for (int i = from; i <= to; ++i)
            if (!IsColHidden(i)) return i;
        return -1;
    };
    auto colLeft = [&](int from, int to) {
        for (int i = from; i >= to; --i)
            if (!IsColHidden(i)) return i;
        return -1;
    };
    int nr = -1, nc = -1;
    switch (dir) {
    // Up and Left stop at the first row and column past the fixed ones; Down and Right go to the
    // last.
    case kUp: nr = rowUp(r - 1, fr); nc = c; break;
    case kDown: nr = rowDown(r + 1, rows - 1); nc = c; break;
    case kLeft: nc = colLeft(c - 1, fc); nr = r; break;
    case kRight: nc = colRight(c + 1, cols - 1); nr = r; break;
    default: return false;
    }
    // Wrapping goes to the previous or next column (Up, Down) or row (Left, Right) and starts at
    // its far end: Right from the last column of row 2 with one fixed column lands on row 3,
    // column 1.
    if ((nr < 0 || nc < 0) && wrap) {
        nr = nc = -1;
        switch (dir) {
        case kUp:
            nc = colLeft(c - 1, fc);
            if (nc >= 0) nr = rowUp(rows - 1, fr);
            break;
        case kDown:
            nc = colRight(c + 1, cols - 1);
            if (nc >= 0) nr = rowDown(fr, rows - 1);
            break;
        case kLeft:
            nr = rowUp(r - 1, fr);
            if (nr >= 0) nc = colLeft(cols - 1, fc);
            break;
        case kRight:
            nr = rowDown(r + 1, rows - 1);
            if (nr >= 0) nc = colRight(fc, cols - 1);
            break;
        }
    }
    // No cell found leaves r and c unchanged and gives false.
    if (nr < 0 || nc < 0) return false;
    r = nr;
    c = nc;
    return true;
}

void zDLFlex8_Vendra::HandleEditorKey(int& KeyCode, int& Shift)
{
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    // Ctrl+Tab leaves the table, as it leaves any table that keeps Tab to its
    // cells: the value typed is kept first.
    if (KeyCode == qtgrid::vbKeyTab && (Shift & ~qtgrid::vbShiftMask) == qtgrid::vbCtrlMask) {
        Quietly([&] { CommitEdit(); });
        const bool forward = !(Shift & qtgrid::vbShiftMask);
        for (QWidget* w = forward ? g->nextInFocusChain() : g->previousInFocusChain(); w && w != g;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            if (g->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) ||
                w->window() != g->window())
                continue;
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            break;
        }
        KeyCode = 0;
        Shift = 0;
        return;
    }
    int dir = 0;
    // Arrows move only without modifiers; Left and Right do nothing in caret mode.
    if (Shift == 0) {
        switch (KeyCode) {
        case qtgrid::vbKeyUp: dir = kUp; break;
        case qtgrid::vbKeyDown: dir = kDown; break;
        case qtgrid::vbKeyLeft: dir = mblnCaretMode ? 0 : kLeft; break;
        case qtgrid::vbKeyRight: dir = mblnCaretMode ? 0 : kRight; break;
        default: break;
        }
    }
    // Return follows moveMode_: 1 and 3 move down, 2 and 4 right, Shift+Return the other way; any
    // other mode makes no move.
    if (KeyCode == qtgrid::vbKeyReturn) {
        if (Shift == 0) {
            if (moveMode_ == 1 || moveMode_ == 3) dir = kDown;
            if (moveMode_ == 2 || moveMode_ == 4) dir = kRight;
        } else if (Shift == qtgrid::vbShiftMask) {
            if (moveMode_ == 1 || moveMode_ == 3) dir = kUp;
            if (moveMode_ == 2 || moveMode_ == 4) dir = kLeft;
        }
    }
    // Tab and Shift+Tab work as in a spreadsheet whatever the move mode:
    // across the row, then on in the next or previous row. Without this the
    // focus would leave the grid for the next control of the window, and
    // the keys typed next would land there.
    const bool tab = KeyCode == qtgrid::vbKeyTab && (Shift == 0 || Shift == qtgrid::vbShiftMask);
    if (tab) dir = Shift == 0 ? kRight : kLeft;
    // In multi-select mode a sideways move first switches to free selection.
    if (multiSelect_ && (dir == kLeft || dir == kRight)) ApplySelectMode(1);
    if (dir == 0) return;

    // Tab always wraps; Return and arrows wrap only in move modes 3 and 4.
    const bool wrap = tab || moveMode_ == 3 || moveMode_ == 4;
    int r = mlngRow, c = mlngCol;
    // Each cell found is offered to BeforeTabMove (Tab only) and BeforeKeyMove; a refusal goes on
    // searching from that cell. An accepted cell gets the entry committed, the focus on the grid,
    // then the grid's selection.
    while (true) {
        bool found = false;
        Quietly([&] { found = findCell(dir, wrap, r, c); });
        if (!found) break;
        if (tab) {
            bool takesEntry = true;
            Quietly([&] { emit BeforeTabMove(r, c, &takesEntry); });
            if (!takesEntry) continue;
        }
        bool allow = true;
        Quietly([&] { emit BeforeKeyMove(r, c, &allow); });
        if (!allow) continue;
        Quietly([&] {
            ValidateAndFocus(g);
            g->Select(r, c);
        });
        KeyCode = 0;
        Shift = 0;
        return;
    }
    // With no cell to go to, the entry is committed where it stands and selected again, then
    // AfterKeyMove reports the key and the cell.
    Quietly([&] {
        CommitEdit();
        if (mintInputMode == 3 && mobjInputTextBox) SelectAllText(*mobjInputTextBox);
    });
    emit AfterKeyMove(mlngRow, mlngCol, KeyCode, Shift);
    KeyCode = 0;
    Shift = 0;
}

// ---------------------------------------------------------------- selection

void zDLFlex8_Vendra::Set_SelectMode(int vbytMode)
{
    // Selection modes change only in multi-select mode.
    if (multiSelect_) ApplySelectMode(vbytMode);
}

void zDLFlex8_Vendra::ApplySelectMode(int mode)
{
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    // Mode 1 is free selection without highlight; Col is set to 0 and back, leaving the current
    // column where it was.
    if (mode == 1) {
        if (g->SelectionMode() == qtgrid::flexSelectionFree) return;
        g->setHighLight(0);
        g->setSelectionMode(qtgrid::flexSelectionFree);
        g->setAllowBigSelection(false);
        const int old = g->Col();
        g->setCol(0);
        g->setCol(old);
    } else {
        // Any other mode gives list-box selection with highlight, closing the editor without
        // scrolling to the cell.
        if (g->SelectionMode() == qtgrid::flexSelectionListBox) return;
        g->setHighLight(1);
        g->setSelectionMode(qtgrid::flexSelectionListBox);
        g->setAllowBigSelection(true);
        Input_Reset(false);
    }
}

void zDLFlex8_Vendra::OnGridMouseDown(int Button, int Shift, float, float, bool*)
{
    FlexGrid* g = mobjFlexGrid;
    if (!g) return;
    // A left press on the current cell is remembered for OnGridClick; any other press clears it.
    const bool onCurrent = Button == 1 && g->MouseRow() == g->Row() && g->MouseCol() == g->Col();
    mPressRow = onCurrent ? g->Row() : -1;
    mPressCol = onCurrent ? g->Col() : -1;
    if (!multiSelect_ || Button != 1) return;
    // In multi-select mode a left press on the fixed columns, or with Shift value 1 or 2, gives
    // list-box selection; other left presses give free selection.
    if (g->MouseCol() < g->FixedCols())
        ApplySelectMode(3);
    else if (Shift == 1 || Shift == 2)
        ApplySelectMode(3);
    else
        ApplySelectMode(1);
}

void zDLFlex8_Vendra::OnGridMouseMove(int, int, float, float)
{
    FlexGrid* g = mobjFlexGrid;
    // One text applies over fixed rows in non-fixed columns, the other over fixed columns in
    // non-fixed rows; elsewhere the tip is empty, and it is set only when it changes.
    if (!g || !(toolTipSort_ || toolTipMulti_)) return;
    QString tip;
    const int mr = g->MouseRow(), mc = g->MouseCol();
    if (toolTipSort_ && mc >= g->FixedCols() && mr >= 0 && mr <= g->FixedRows() - 1)
        tip = QStringLiteral("項目をクリックすると並べ替えを行います。");
    if (toolTipMulti_ && mr >= g->FixedRows() && mc >= 0 && mc <= g->FixedCols() - 1)
        tip = QStringLiteral("ドラッグまたはCtl、Shitｷｰを押しながらクリックすると複数選択ができます。");
    if (tip != g->ToolTipText()) g->setToolTipText(tip);
}

// ---------------------------------------------------------------- no editor yet

// The grid raises its cell notifications only when the current cell changes:
// a current cell that never had the editor (placed while its owner was still
// loading, or kept through a display) would take neither a click nor a key.
void zDLFlex8_Vendra::OnGridClick()
{
    // The press is cleared on reading, so one press counts for one click.
    FlexGrid* g = mobjFlexGrid;
    const int r = mPressRow, c = mPressCol;
    mPressRow = mPressCol = -1;
    // InputWanted goes out only with no editor open, outside list-box mode, and when press and
    // click fell on the same current cell.
    if (!g || r < 0 || mintInputMode != 0 || g->SelectionMode() == qtgrid::flexSelectionListBox) return;
    if (g->Row() != r || g->Col() != c) return;
    emit InputWanted(r, c);
}

void zDLFlex8_Vendra::OnGridKeyPress(int* KeyAscii)
{
    FlexGrid* g = mobjFlexGrid;
    // Only printable keys count: codes below space and DEL (0x7F) are left to the grid.
    if (!g || *KeyAscii < qtgrid::vbKeySpace || *KeyAscii == 0x7F) return;
    if (g->SelectionMode() == qtgrid::flexSelectionListBox || g->Row() < 0 || g->Col() < 0) return;
    // The handler may open the editor at once; typing into it follows only where it has.
    if (mintInputMode == 0) emit InputWanted(g->Row(), g->Col());
    QLineEdit* box = prpInputTextBox();
    if (mintInputMode != 3 || !mobjInputCls || !box || !box->isVisible()) return;
    // The key types over the whole entry, as it would in the editor just
    // entered; the filter judges it there and tells a refused one.
    if (QApplication::focusWidget() != box) {
        Quietly([&] { box->setFocus(Qt::OtherFocusReason); });
        // Where the focus did not move into the box, its focus handling is run directly, so its
        // text is selected and the edit class attached before the key is typed.
        if (QApplication::focusWidget() != box) mobjInputTextBox_GotFocus();
    }
    // The key is typed into the box and cleared, so the grid does not also act on it.
    mobjInputTextBox->TypeChar(*KeyAscii);
    *KeyAscii = 0;
}
