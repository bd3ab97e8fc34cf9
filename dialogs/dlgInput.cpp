/*
 * The stress-entry dialog for the current column. It copies gColumns(gCurCol) into a working
 * column and lays out a grid of ten three-row blocks (axial force, bending moment, shear force)
 * with an X and a Y column. StressCellMap ties each editable cell to a component and a load case;
 * FillStressGrid reads through it, and each validated entry is written back to the working copy.
 * OK copies the working column back to gColumns(gCurCol), while Cancel leaves it untouched.
 * Form_Load needs the controls BuildControls makes, and done runs Form_Unload, which keeps the
 * frame once and drops the grid editor before its filter.
 */
#include "dialogs/dlgInput.h"

#include "mainwin/load_res_strings.h"
#include "model/format.h"
#include "model/globals.h"
#include "model/startup.h"
#include "platform/qt/grid/flexgrid.h"
#include "platform/qt/twips.h"
#include "platform/text/vb.h"
#include "widgets/dialog_kit.h"
#include "widgets/zDLCtlProc_Vendra.h"
#include "widgets/zDLEditBox_Vendra.h"
#include "widgets/zDLFlex8_Vendra.h"

#include <QButtonGroup>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>

using namespace model;

namespace {

// Two fixed title rows plus ten blocks of three rows each: 2 + 30 = 32.
constexpr int kRows = 32;
constexpr int kFirstBlockRow = 2;
constexpr int kBlocks = 10;

// Load cases of each block of three rows: loading in X, loading in Y.
constexpr int32_t kBlockCases[kBlocks][2] = {
    {1, 2}, {3, 5}, {4, 6}, {11, 12}, {7, 9}, {8, 10}, {13, 19}, {14, 20}, {15, 17}, {16, 18},
};

// Window placement keys and their defaults (twips; state 0 normal).
constexpr const char* kLeftKey = "dlgInputLeft";
constexpr const char* kTopKey = "dlgInputTop";
constexpr const char* kStateKey = "dlgInputWindowState";
constexpr const char* kWidthKey = "dlgInputWidth";
constexpr const char* kHeightKey = "dlgInputHeight";

// Reads a literal as UTF-8, so the Japanese texts keep their characters.
QString U(const char* s) { return QString::fromUtf8(s); }

// The move-mode icons: an arrow to the right (along the row) and one down
// (down the column).
QIcon ArrowIcon(bool down)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The strokes below always draw a right-pointing arrow; for the down icon, a shift of 20 and a
    // quarter turn keep that same arrow inside the 20-pixel square, now pointing down.
    if (down) {
        p.translate(20, 0);
        p.rotate(90);
    }
    p.setPen(QPen(QColor(0, 0, 128), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 10), QPointF(12, 10));
    QPainterPath head;
    head.moveTo(17.5, 10);
    head.lineTo(10.5, 4.5);
    head.lineTo(10.5, 15.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawPath(head);
    return QIcon(pm);
}

// Codes as Form_Load reads them back: 1 minimized, 2 maximized, 0 normal. A full-screen window is
// kept as 2 and so comes back maximized.
int16_t WindowStateCode(Qt::WindowStates s)
{
    if (s & Qt::WindowMinimized) return 1;
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) return 2;
    return 0;
}

}  // namespace

// ---- Cell map ----

std::string StressCellMap::MakeCellKey(int32_t row, int32_t col)
{
    // The comma keeps keys apart: row 1, column 23 gives "1,23", while row 12, column 3 gives
    // "12,3".
    return std::to_string(row) + "," + std::to_string(col);
}

void StressCellMap::RegisterStressCell(int32_t row, int32_t col, int32_t component, int32_t loadCase)
{
    cells_.push_back({row, col, component, loadCase});
    // The index stores the 1-based position, which is the size just after push_back, so the first
    // cell gets 1 and lookups subtract 1.
    index_.Register(MakeCellKey(row, col), static_cast<int32_t>(cells_.size()));
}

int32_t StressCellMap::LookupStressCell(int32_t row, int32_t col, StressCellTbl& entry) const
{
    // Returns 0 for a cell that was never registered or a position outside the list; otherwise it
    // returns the 1-based position, so callers test the result against 0.
    const int32_t pos = index_.GetIndex(MakeCellKey(row, col));
    if (pos == index_.InvalidIndex() || pos < 1 || pos > static_cast<int32_t>(cells_.size())) return 0;
    entry = cells_[static_cast<std::size_t>(pos - 1)];
    return pos;
}

// ---- Dialog ----

dlgInput::dlgInput(QWidget* parent) : QDialog(parent)
{
    setObjectName("dlgInput");
    setWindowTitle(U("応力入力"));
    // Form_Load wires the grid, the editor and the move buttons, so the controls must exist first.
    BuildControls();
    Form_Load();
}

dlgInput::~dlgInput() = default;

void dlgInput::BuildControls()
{
    grdInput = new qtgrid::FlexGrid(this);
    grdInput->setObjectName("grdInput");
    dlgkit::Place(grdInput, 60, 60, 6045, 3900);
    fraInput1 = new QFrame(this);
    fraInput1->setObjectName("fraInput1");
    // Never shown here; it is handed to the grid editor as its input container.
    fraInput1->hide();
    txtInput1 = new QLineEdit(fraInput1);
    txtInput1->setObjectName("txtInput1");

    const char* const tips[] = {"カーソルを横移動にします。", "カーソルを縦移動にします。"};
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < 2; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("optFlexMoveMode_%1").arg(i));
        b->setCheckable(true);
        b->setAutoRaise(false);
        b->setIcon(ArrowIcon(i == 1));
        b->setToolTip(U(tips[i]));
        dlgkit::Place(b, 60 + 540 * i, 4020, 480, 375);
        b->setIconSize(QSize(b->height() - 6, b->height() - 6));
        group->addButton(b, i);
        optFlexMoveMode[i] = b;
        // Both buttons of the exclusive group send toggled on each switch; only the one turned on
        // acts.
        connect(b, &QToolButton::toggled, this, [this, i](bool on) {
            if (on) optFlexMoveMode_Click(i);
        });
    }

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName("cmdOK");
    cmdCancel = new QPushButton(U("キャンセル"), this);
    cmdCancel->setObjectName("cmdCancel");
    // Enter in the grid moves the cursor; it must not close the dialog.
    for (QPushButton* b : {cmdOK, cmdCancel}) b->setAutoDefault(false);
    dlgkit::Place(cmdOK, 3645, 4020, 1200, 375);
    dlgkit::Place(cmdCancel, 4905, 4020, 1200, 375);
    noticeWord = dlgkit::WordPlace(*this);
    connect(cmdOK, &QPushButton::clicked, this, &dlgInput::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &dlgInput::cmdCancel_Click);
    connect(grdInput, &qtgrid::FlexGrid::EnterCell, this, &dlgInput::grdInput_EnterCell);
}

void dlgInput::Form_Load()
{
    // While this flag is set, grdInput_EnterCell ignores the cell changes the grid build causes.
    mblnLoading = true;
    mblnEdit = false;
    LoadResStrings(this);

    {
        QSettings s = AppSettings();
        s.beginGroup(QString::fromLatin1(kSettingsGroup));
        const double left = dlgkit::KeptTwips(s, kLeftKey, 0);
        const double top = dlgkit::KeptTwips(s, kTopKey, 0);
        const double state = dlgkit::KeptTwips(s, kStateKey, 0);
        const double width = dlgkit::KeptTwips(s, kWidthKey, 6285);
        const double height = dlgkit::KeptTwips(s, kHeightKey, 5000);
        // The kept frame, the normal window's, with its state over it; one
        // kept on a larger screen fits the one the dialog opens on.
        const Qt::WindowStates shownState = state == 1   ? Qt::WindowMinimized
                                            : state == 2 ? Qt::WindowMaximized
                                                         : Qt::WindowNoState;
        dlgkit::PlaceFrame(*this, QRect(dlgkit::PxX(*this, left), dlgkit::PxY(*this, top), dlgkit::PxX(*this, width),
                                        dlgkit::PxY(*this, height)),
                           shownState);
    }
    // Lays the buttons and the grid out for the frame just placed.
    Form_Resize();

    // Edits go to this copy; the column itself changes only on OK.
    work_ = gColumns(gCurCol);

    mobjEditBox = MakeStressEntryFilter();

    mobjFlexInput1 = std::make_unique<zDLFlex8_Vendra>();
    mobjFlexInput1->setprpFlex(grdInput);
    mobjFlexInput1->setprpInputContainer(fraInput1);
    mobjFlexInput1->setprpInputTextBox(txtInput1);
    // Mode 4 matches the right-arrow button checked below; optFlexMoveMode_Click maps button 0 to
    // 4 and button 1 to 3.
    mobjFlexInput1->setprpMoveMode(4);
    connect(mobjFlexInput1.get(), &zDLFlex8_Vendra::Validate, this, &dlgInput::mobjFlexInput1_Validate);
    // The cell current from the load on takes a click or a key as any other.
    connect(mobjFlexInput1.get(), &zDLFlex8_Vendra::InputWanted, this, &dlgInput::grdInput_EnterCell);
    // Tab goes from one stress cell to the next, past the titles and the
    // locked cell.
    connect(mobjFlexInput1.get(), &zDLFlex8_Vendra::BeforeTabMove, this,
            [this](int Row, int Col, bool* TakesEntry) { *TakesEntry = CellTakesEntry(Row, Col); });
    // Checking it fires optFlexMoveMode_Click(0), which sets mode 4 again and gives the grid the
    // focus.
    optFlexMoveMode[0]->setChecked(true);

    // Starts the map empty, so the build registers each cell once.
    cells_ = StressCellMap();
    BuildStressGrid();
    FillStressGrid();
    mblnLoading = false;
}

void dlgInput::BuildStressGrid() { BuildStressGrid(*grdInput, cells_); }

void dlgInput::BuildStressGrid(qtgrid::FlexGrid& g, StressCellMap& cells)
{
    g.setRedraw(false);
    g.setRows(kRows);
    // Column 0 holds the load title and column 1 the component; columns 2 and 3 are the X and Y
    // stresses. The first two rows and columns are fixed.
    g.setCols(4);
    g.setFixedRows(2);
    g.setFixedCols(2);
    g.setMergeCells(qtgrid::flexMergeRestrictColumns);
    for (int c = 0; c <= 1; ++c) {
        g.setMergeCol(c, true);
        g.setColAlignment(c, qtgrid::flexAlignCenterCenter);
    }
    g.setColWidth(0, 800);
    g.setColWidth(1, 1200);

    g.setTextMatrix(0, 2, U("X方向加力"));
    g.setTextMatrix(0, 3, U("Y方向加力"));
    // The long headings stay hidden; row 1 shows only X and Y.
    g.setRowHidden(0, true);
    g.setTextMatrix(1, 2, QStringLiteral("X"));
    g.setTextMatrix(1, 3, QStringLiteral("Y"));
    for (int r = 0; r <= 1; ++r)
        for (int c = 2; c <= 3; ++c) g.setCellAlignment(r, c, qtgrid::flexAlignCenterCenter);
    // The long-term N of Y is painted locked and never registered, so it takes no entry.
    g.setCellBackColor(2, 3, kLockedColor);

    const char* const components[] = {"軸 力", "曲げﾓｰﾒﾝﾄ", "せん断力"};
    for (int b = 0; b < kBlocks; ++b) {
        // For example, block 3 starts at row 2 + 9 = 11 and uses load cases 11 (X) and 12 (Y).
        const int top = kFirstBlockRow + 3 * b;
        for (int k = 0; k < 3; ++k) g.setTextMatrix(top + k, 1, U(components[k]));
        // X cells hold components 1 to 3 and Y cells 4 to 6, each with its block's X or Y load
        // case.
        for (int k = 0; k < 3; ++k) cells.RegisterStressCell(top + k, 2, 1 + k, kBlockCases[b][0]);
        // The long-term N of the Y set is the one typed for X.
        for (int k = b == 0 ? 1 : 0; k < 3; ++k) cells.RegisterStressCell(top + k, 3, 4 + k, kBlockCases[b][1]);
    }

    SetStressColumnTitles(g, 2, 4, U("長期"), true);
    // All short-term rows start hidden. Then kind 0 shows seismic rows 5-7 (plus 8-10 when the
    // frame is not symmetric), kind 1 wind rows 14-16 (plus 17-19), and kind 2 snow rows 11-13.
    // Any other kind leaves them all hidden.
    for (int r = 5; r <= 19; ++r) g.setRowHidden(r, true);
    // Symmetric only when both directions are; one asymmetric direction brings in the L and R
    // sets.
    const bool symmetric = gCond.SymmetryX != kFalse && gCond.SymmetryY != kFalse;
    switch (gShortLoadKind) {
    case 0:
        if (symmetric) {
            SetStressColumnTitles(g, 5, 7, U("地震時"), true);
        } else {
            SetStressColumnTitles(g, 5, 7, U("地震時Ｌ"), true);
            SetStressColumnTitles(g, 8, 10, U("地震時Ｒ"), true);
        }
        break;
    case 1:
        if (symmetric) {
            SetStressColumnTitles(g, 14, 16, U("暴風時"), true);
        } else {
            SetStressColumnTitles(g, 14, 16, U("暴風時Ｌ"), true);
            SetStressColumnTitles(g, 17, 19, U("暴風時Ｒ"), true);
        }
        break;
    case 2:
        SetStressColumnTitles(g, 11, 13, U("積雪時"), true);
        break;
    default:
        break;
    }
    // Rows 20 to 31 show only when their calculation mode is 1.
    SetStressColumnTitles(g, 20, 22, U("短期L"), gCond.ShortCalcMode == 1);
    SetStressColumnTitles(g, 23, 25, U("短期R"), gCond.ShortCalcMode == 1);
    SetStressColumnTitles(g, 26, 28, U("終局L"), gCond.UltCalcMode == 1);
    SetStressColumnTitles(g, 29, 31, U("終局R"), gCond.UltCalcMode == 1);
    g.setRedraw(true);
}

void dlgInput::SetStressColumnTitles(qtgrid::FlexGrid& g, int first, int last, const QString& title, bool visible)
{
    for (int r = first; r <= last; ++r) {
        g.setTextMatrix(r, 0, title);
        g.setRowHidden(r, !visible);
    }
}

void dlgInput::FillStressGrid()
{
    auto& g = *grdInput;
    for (int r = kFirstBlockRow; r < kRows; ++r)
        for (int c = 2; c <= 3; ++c) {
            StressCellTbl cell;
            // Title cells and the locked Y cell of block 0 have no entry in the map and stay as
            // they are.
            if (cells_.LookupStressCell(r, c, cell) == 0) continue;
            // Stored values are shown multiplied by gUnitFactor; StoreStressCell divides by the
            // same factor.
            const double v = gUnitFactor * work_.LoadTbl(static_cast<int16_t>(cell.Component),
                                                         static_cast<int16_t>(cell.LoadCase));
            g.setTextMatrix(r, c, QString::fromStdString(FormatValue(v, 2)));
        }
}

void dlgInput::StoreStressCell(int row, int col)
{
    StressCellTbl cell;
    if (cells_.LookupStressCell(row, col, cell) == 0) return;
    // A factor that cannot divide would store an infinite or meaningless
    // stress.
    if (!(std::isfinite(gUnitFactor) && gUnitFactor > 0)) return;
    double typed = 0;
    // When the text cannot be read, the cell keeps its stored value.
    try {
        typed = vb::Val(grdInput->TextMatrix(row, col).toStdString());
    } catch (const std::exception&) {
        return;
    }
    // For example, a factor of 10 and a typed 25 store 2.5.
    const double value = typed / gUnitFactor;
    if (!std::isfinite(value)) return;
    const auto loadCase = static_cast<int16_t>(cell.LoadCase);
    work_.LoadTbl(static_cast<int16_t>(cell.Component), loadCase) = value;
    // An X axial force also becomes component 4 under the same X load case.
    if (cell.Component == 1) work_.LoadTbl(4, loadCase) = value;
}

void dlgInput::mobjFlexInput1_Validate(int Row, int Col, const QVariant& /*Ans*/, bool /*Check*/)
{
    StoreStressCell(Row, Col);
}

void dlgInput::grdInput_EnterCell()
{
    // Does nothing during the load and after Form_Unload has dropped the editor.
    if (mblnLoading || !mobjFlexInput1) return;
    // Any open entry is reset first; a new one opens only on a cell that takes entries.
    mobjFlexInput1->Input_Reset(true);
    if (CellTakesEntry(grdInput->Row(), grdInput->Col())) mobjFlexInput1->Input_Text(mobjEditBox.get());
}

bool dlgInput::CellTakesEntry(int row, int col) const
{
    if (row < 0 || row > kRows - 1) return false;
    StressCellTbl cell;
    if (cells_.LookupStressCell(row, col, cell) == 0) return false;
    // A registered cell still refuses entry while it is painted in the locked colour.
    return grdInput->CellBackColor(row, col) != kLockedColor;
}

void dlgInput::optFlexMoveMode_Click(int Index)
{
    if (mobjFlexInput1) mobjFlexInput1->setprpMoveMode(Index == 0 ? 4 : 3);
    // The focus goes back to the grid, so the next key moves in the mode just chosen.
    SafeSetFocus(grdInput);
}

void dlgInput::cmdOK_Click()
{
    mblnEdit = true;
    // The long-term N of X stands for every long-term set once a stress has
    // been entered; OK without an entry leaves the stored sets as they are
    // (an import may give Y its own).
    const double n = work_.LoadTbl(1, 1);
    if (!(work_ == gColumns(gCurCol))) {
        work_.LoadTbl(1, 2) = n;
        work_.LoadTbl(4, 1) = n;
        work_.LoadTbl(4, 2) = n;
    }
    gColumns(gCurCol) = work_;
    accept();
}

void dlgInput::cmdCancel_Click()
{
    mblnEdit = false;
    reject();
}

void dlgInput::done(int r)
{
    // The close box and Esc end as キャンセル does.
    if (r != Accepted) mblnEdit = false;
    // Every way of closing passes here, so the frame is kept and the editor dropped whichever
    // button ends the dialog.
    Form_Unload();
    QDialog::done(r);
}

void dlgInput::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void dlgInput::Form_Resize()
{
    // A minimized window's size says nothing about the layout.
    if (windowState() & Qt::WindowMinimized) return;
    const int gap = dlgkit::PxX(*this, 60);
    const int gapY = dlgkit::PxY(*this, 60);
    QToolButton* opt0 = optFlexMoveMode[0];
    QToolButton* opt1 = optFlexMoveMode[1];
    // Returns until every control it moves exists.
    if (!opt0 || !opt1 || !cmdOK || !cmdCancel || !grdInput || !noticeWord) return;
    // The move buttons sit at the bottom left and OK and Cancel at the bottom right, with the
    // notice word between them. The grid fills the rest, down to 120 twips above the buttons; the
    // max(0) calls keep sizes from going negative in a small window.
    opt0->move(gap, height() - gapY - opt0->height());
    opt1->move(opt0->x() + opt0->width() + gap, opt0->y());
    cmdCancel->move(width() - gap - cmdCancel->width(), height() - gapY - cmdCancel->height());
    cmdOK->move(cmdCancel->x() - gap - cmdOK->width(), cmdCancel->y());
    const int wordLeft = opt1->x() + opt1->width() + gap;
    noticeWord->setGeometry(wordLeft, cmdOK->y(), std::max(0, cmdOK->x() - gap - wordLeft), cmdOK->height());
    grdInput->resize(std::max(0, width() - gap - grdInput->x()),
                     std::max(0, cmdCancel->y() - dlgkit::PxY(*this, 120) - grdInput->y()));
}

void dlgInput::Form_Unload()
{
    // The frame is written once, even when this runs again.
    if (!unloaded_) {
        unloaded_ = true;
        QSettings s = AppSettings();
        s.beginGroup(QString::fromLatin1(kSettingsGroup));
        // As the user left it: a place only fitted to this screen is not the user's.
        const QRect f = dlgkit::FrameToKeep(*this);
        const double tx = vbqt::TwipsPerPixelX(*this);
        const double ty = vbqt::TwipsPerPixelY(*this);
        dlgkit::KeepTwips(s, kLeftKey, f.x(), tx);
        dlgkit::KeepTwips(s, kTopKey, f.y(), ty);
        // Stored as the code WindowStateCode gives, which Form_Load maps back to a state.
        s.setValue(QString::fromLatin1(kStateKey), QString::number(WindowStateCode(windowState())));
        dlgkit::KeepTwips(s, kWidthKey, f.width(), tx);
        dlgkit::KeepTwips(s, kHeightKey, f.height(), ty);
    }
    // An entry still open is dropped (a click on OK has committed it when
    // the focus left the box); the editor goes before its filter.
    if (mobjFlexInput1) mobjFlexInput1->Input_Reset(false);
    mobjFlexInput1.reset();
    mobjEditBox.reset();
}
