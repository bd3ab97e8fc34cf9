// H sections and their fit, the model with its bolts, centre column and
// direction, the RC pedestal lists and the two previews.
#include "dialogs/frmSelectKV.h"

#include "dialogs/select_kv_rules.h"
#include "drawing/figure_frame.h"
#include "drawing/kv_figure_h.h"
#include "drawing/kv_figure_tube.h"
#include "drawing/print_out.h"
#include "drawing/rc_section.h"
#include "drawing/state_guard.h"
#include "model/base_data.h"
#include "model/catalogue.h"
#include "model/failure.h"
#include "model/format.h"
#include "model/globals.h"
#include "model/helpers.h"
#include "model/rebar_tables.h"
#include "model/rebar_zone.h"
#include "model/texts.h"
#include "platform/qt/picture_box.h"
#include "platform/text/fixed_text.h"
#include "platform/text/vb.h"
#include "resources/strings/res_strings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <utility>

using namespace model;

namespace {

// Q and S are the two conversions between the catalogue's std::string text and Qt's QString, both
// through UTF-8, so the Japanese texts pass unchanged.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

}  // namespace

// ---- H sections ----

void frmSelectKV::cmbColT_H_Click()
{
    // The width is stored as a number before the kind check, so box and round columns also keep
    // what this list shows; only ColV 2 goes on to rebuild the H size list.
    work_.ColT = vb::Val(S(cmbColT_H->currentText()));
    if (work_.ColV != 2) return;
    hSizeIds_.clear();
    QStringList items;
    {
        auto db = OpenCatalogue();
        auto rs = db.openRecordset(
            selkv::HSectionListQuery(S(cmbColSize->currentText()), S(cmbColT_H->currentText())));
        // Only the first row fills the dimension boxes; each row pushes its ID as it adds its
        // item, so an item's index is its ID's index in hSizeIds_ (three rows give items 0 to 2
        // and IDs 0 to 2).
        for (bool first = true; !rs.eof(); rs.moveNext(), first = false) {
            std::string dims[4];
            // Columns 1 to 4 are the four dimensions; a null one becomes empty text, leaving an
            // empty part between the × signs of the item.
            for (int i = 0; i < 4; ++i) dims[i] = rs.isNull(i + 1) ? std::string() : vb::Trim(rs.text(i + 1));
            if (first)
                for (int i = 0; i < 4; ++i) txtHDim[i]->setText(Q(dims[i]));
            hSizeIds_.push_back(CatalogueInt32(rs, "ID"));
            items << Q("H-" + dims[0] + "×" + dims[1] + "×" + dims[2] + "×" + dims[3]);
        }
    }
    // A stored section that the catalogue does not list under its nominal
    // size (an import's) is listed under it by its own dimensions, so that it
    // stays the column's section.
    ownHItem_ = -1;
    // The match is on text: both lists must show the stored size and width as FormatValue writes
    // them, and the stored column must be an H column.
    const bool storedSize = stored_.ColV == selkv::kH &&
                            cmbColSize->currentText() == Q(FormatValue(stored_.ColSize, -1)) &&
                            cmbColT_H->currentText() == Q(FormatValue(stored_.ColT, -1));
    // The stored ID goes last, so ownHItem_ is its index; with two catalogue rows it becomes item
    // 2.
    if (storedSize && std::find(hSizeIds_.begin(), hSizeIds_.end(), stored_.ColID) == hSizeIds_.end()) {
        ownHItem_ = static_cast<int>(hSizeIds_.size());
        hSizeIds_.push_back(stored_.ColID);
        std::string text = "H-";
        // The item is built from the stored HDim(1) to HDim(4) joined by ×, like the catalogue
        // items.
        for (int i = 1; i <= 4; ++i) text += (i > 1 ? "×" : "") + vb::CStr(stored_.HDim(i));
        items << Q(text);
    }
    dlgkit::Refill(cmbHSize, items);
    // No section means no model: the model list is emptied and the bolts, pedestal, direction,
    // warning and previews of the last model go with it.
    if (items.isEmpty()) {
        dlgkit::Refill(cmbKV, {});
        ClearModelChoice();
    }
    // With an item, this runs cmbHSize_Click, which sets ColID and the model list; with none,
    // nothing runs.
    SelectFirst(cmbHSize);
}

void frmSelectKV::cmbHSize_Click()
{
    if (work_.ColV != 2) return;
    const auto at = static_cast<std::size_t>(cmbHSize->currentIndex());
    // An index of -1 casts to the largest size_t, so this check also covers a list with no
    // selection.
    if (at >= hSizeIds_.size()) return;
    work_.ColID = hSizeIds_[at];
    auto db = OpenCatalogue();
    // The own item's values come from the stored column, not from a catalogue query that would not
    // find it.
    if (static_cast<int>(at) == ownHItem_) {
        // Not a catalogue section: its dimensions and values are the stored ones.
        for (int i = 0; i < 4; ++i) {
            work_.HDim(i + 1) = stored_.HDim(i + 1);
            txtHDim[i]->setText(Q(vb::CStr(work_.HDim(i + 1))));
        }
        ShowStoredSectionValues();
    } else {
        // Columns 0 to 4 are the five section values and 5 to 8 the dimensions; a null value
        // leaves its box as it was, while a null dimension becomes 0.
        auto rs = db.openRecordset(selkv::HSectionQuery(work_.ColID));
        if (!rs.eof()) {
            // The section values go to the boxes only; 決定 takes them from there.
            for (int k = 0; k < 5; ++k)
                if (!rs.isNull(k)) txtColSpec[k]->setText(Q(vb::CStr(rs.number(k))));
            for (int i = 0; i < 4; ++i) {
                work_.HDim(i + 1) = rs.isNull(5 + i) ? 0.0 : vb::Val(rs.text(5 + i));
                txtHDim[i]->setText(Q(vb::CStr(work_.HDim(i + 1))));
            }
        }
    }
    QStringList names;
    // An empty size or width skips the query, so the model list is emptied and the model choice
    // cleared.
    const std::string size = selkv::UnquotedNumber(S(cmbColSize->currentText()));
    const std::string width = selkv::UnquotedNumber(S(cmbColT_H->currentText()));
    if (!size.empty() && !width.empty()) {
        auto rs = db.openRecordset(selkv::HModelListQuery(size, width, gKvSeries));
        for (bool first = true; !rs.eof(); rs.moveNext(), first = false) {
            names << Q(rs.isNull(0) ? std::string() : vb::Trim(rs.text(0)));
            // The first model's ID is taken here so that CheckHColumnFit below checks that model
            // before cmbKV_Click reloads the ID by name.
            if (first) work_.KolvanID = CatalogueInt32(rs, "ID");
        }
    }
    dlgkit::Refill(cmbKV, names);
    if (names.isEmpty())
        ClearModelChoice();
    else
        CheckHColumnFit();
    SelectFirst(cmbKV);
}

void frmSelectKV::txtHDim_LostFocus(int Index)
{
    // The box is rewritten with the parsed number, so it shows what is stored: "12.50" becomes
    // 12.5, and text with no leading number becomes 0.
    work_.HDim(Index + 1) = vb::Val(S(txtHDim[Index]->text()));
    txtHDim[Index]->setText(Q(vb::CStr(work_.HDim(Index + 1))));
    CheckHColumnFit();
}

void frmSelectKV::CheckHColumnFit()
{
    auto db = OpenCatalogue();
    // With no fit row for the model the warning is left as it was; null catalogue values count as
    // 0.
    auto rs = db.openRecordset(selkv::HFitQuery(work_.KolvanID));
    if (rs.eof()) return;
    const auto at = [&rs](int i) { return rs.isNull(i) ? 0.0 : rs.number(i); };
    if (selkv::IsHColumnOnBase(at(0), at(1), at(2), at(3), work_.HDim(1), work_.HDim(2), work_.HDim(3),
                               work_.HDim(4)))
        HideWarning();
    else
        ShowWarning(kHFitText);
}

// ---- Model, bolts and direction ----

void frmSelectKV::cmbKV_Click()
{
    // Cleared first, so a throw below leaves 決定 refusing until a model loads completely.
    modelLoaded_ = false;
    const std::string name = S(cmbKV->currentText());
    // workBase_ still holds the previous model here, so the reset compares old and new names
    // before the reload.
    if (selkv::DirectionResets(workBase_.KvName.value(), name)) {
        work_.KvDir = 0;
        work_.KvRotate = 0;
    }
    int16_t series = 0;
    {
        auto db = OpenCatalogue();
        {
            auto rs = db.openRecordset(selkv::ModelIdQuery(name));
            // A missing model or bolt row throws before anything of the new model is loaded into
            // the copies.
            if (rs.eof())
                throw Failure(FailureKind::ModelMissing, "no catalogue model " + name, FailureValues::Model(name));
            work_.KolvanID = CatalogueInt32(rs, "ID");
        }
        auto rs = db.openRecordset(selkv::ModelBoltsQuery(work_.KolvanID));
        if (rs.eof())
            throw Failure(FailureKind::ModelMissing, "no bolts of catalogue model " + name, FailureValues::Model(name));
        series = CatalogueInt16(rs, "KvV");
        QStringList bolts;
        cmbAb->setEnabled(true);
        // Series 2 gets an empty, disabled bolt list and no bolt handler; other series list up to
        // AbCount sizes, clamped to 0..4, stopping at the first null, so AbCount 3 with Ab径3 null
        // gives two items.
        if (series == 2) {
            cmbAb->setEnabled(false);
        } else {
            const int count = std::clamp<int>(CatalogueInt16(rs, "AbCount"), 0, 4);
            for (int i = 1; i <= count; ++i) {
                const std::string field = "Ab径" + std::to_string(i);
                if (rs.isNull(field)) break;
                // The diameter is rounded to a whole number after "M", so 24.0 shows as M24.
                bolts << QStringLiteral("M%1").arg(std::lround(rs.number(field)));
            }
            if (count == 1) cmbAb->setEnabled(false);
        }
        dlgkit::Refill(cmbAb, bolts);
    }
    // The first bolt runs its handler on the new model before the variant-1 load below.
    if (series != 2) SelectFirst(cmbAb);
    // Both copies restart at bolt 1, matching the first bolt item, whether or not the list has
    // one.
    work_.AbNum = 1;
    workBase_.AbNum = 1;
    LoadKvBaseData(work_.KolvanID, 1, workBase_);
    work_.KvV = workBase_.KvV;
    modelLoaded_ = true;

    chkCenCol->show();
    chkCenCol->setChecked(false);
    HideWarning();
    // The caption changes only when CentreColumnBox asks for it, between resource strings 1332 and
    // 1312; otherwise the last caption stays.
    const selkv::CentreBox box = selkv::CentreColumnBox(workBase_.KvV, workBase_.KvName.value());
    if (box.caption != selkv::CentreCaption::Unchanged) {
        const int id = box.caption == selkv::CentreCaption::Pattern2 ? 1332 : 1312;
        chkCenCol->setProperty("resTag", id);
        chkCenCol->setText(LoadResString(id));
    }
    chkCenCol->setVisible(box.shown);
    if (box.ticked) chkCenCol->setChecked(true);
    if (selkv::LumoPlateRefused(work_.ColV, work_.ColMatCode, workBase_)) ShowWarning(kLumoPlateText);

    SetBaseDirectionOptions(workBase_.KvName.value(), work_.KvDir);
    // The order matters: the geometry comes first, then the pedestal lists built from it, then cD
    // taken from those lists, and only then the preview drawn from cD.
    SetColumnBaseGeometry(work_, workBase_);
    FillPedestalLists(false);
    TakePedestalSizes();
    DrawBasePreview();
    if (work_.ColV == selkv::kH) CheckHColumnFit();
    // Decided last: the pedestal steps above still see the previous model's state.
    cmbLenB->setEnabled(!selkv::SquarePlate(workBase_));
}

void frmSelectKV::cmbAb_Click()
{
    // Bolt index 0 is bolt 1, the numbering LoadKvBaseData takes.
    const auto abNum = static_cast<int16_t>(cmbAb->currentIndex() + 1);
    work_.AbNum = abNum;
    workBase_.AbNum = abNum;
    LoadKvBaseData(work_.KolvanID, abNum, workBase_);
    SetColumnBaseGeometry(work_, workBase_);
    FillPedestalLists(false);
    TakePedestalSizes();
    // Another bolt may bring another default pedestal; the previews follow it.
    if (!loading_) DrawBasePreview();
}

void frmSelectKV::chkCenCol_Click()
{
    // The pedestal choices depend on the centre-column flag, so the lists are rebuilt for it.
    work_.CenColWall(0) = chkCenCol->isChecked() ? 1 : 0;
    FillPedestalLists(false);
    if (!loading_) DrawBasePreview();
}

void frmSelectKV::optKVDir_Click(int Index)
{
    // The index is the direction; the rotation follows from the model, and a rotation of 1 swaps
    // the A and B lists in FillPedestalLists.
    work_.KvDir = static_cast<int16_t>(Index);
    work_.KvRotate = selkv::RotationOf(workBase_.KvName.value(), Index);
    SetColumnBaseGeometry(work_, workBase_);
    FillPedestalLists(false);
    TakePedestalSizes();
    DrawBasePreview();
}

void frmSelectKV::SetBaseDirectionOptions(const std::string& modelName, int16_t direction)
{
    // Everything is disabled first, and the stored direction is checked even while disabled; a
    // direction outside 0..3 checks none.
    Frame6->setEnabled(false);
    if (direction >= 0 && direction <= 3) optKVDir[direction]->setChecked(true);
    for (QRadioButton* o : optKVDir) o->setEnabled(false);
    const int allowed = selkv::AllowedDirections(modelName);
    if (allowed == 0) return;
    Frame6->setEnabled(true);
    // AllowedDirections counts from the first button: 2 enables optKVDir[0] and [1].
    for (int i = 0; i < allowed; ++i) optKVDir[i]->setEnabled(true);
}

void frmSelectKV::TakePedestalSizes()
{
    // Only a list with a selection gives a size.
    if (cmbLenA->currentIndex() >= 0) work_.cD(0) = SafeCDbl(S(cmbLenA->currentText()));
    if (cmbLenB->currentIndex() >= 0) work_.cD(1) = SafeCDbl(S(cmbLenB->currentText()));
    // The slab widths cross over: B2X takes B (cD(1)) and B2Y takes A (cD(0)).
    work_.SlabQ_B2X = work_.cD(1);
    work_.SlabQ_B2Y = work_.cD(0);
}

// ---- Pedestal and preview ----

void frmSelectKV::FillPedestalLists(bool keepBarList)
{
    // Only user actions mark the pedestal as touched; the load does not.
    if (!loading_) pedestalTouched_ = true;
    const double fc = selkv::PedestalFc(work_.Fc);
    const std::string name = GetKvDisplayName(workBase_);
    const int16_t zone = GetColumnRebarZone(gCurCol);
    const int16_t centre = work_.CenColWall(0);
    // Both values are checked against 0..255 before narrowing to uint8_t, so 256 is refused rather
    // than wrapping to 0.
    if (zone < 0 || zone > 255 || centre < 0 || centre > 255)
        throw Refusal("柱形の配筋を選べません（配筋の領域または中柱の値が範囲外です）。");
    const BarCandidates c = ListArrangementChoices(CatalogueFile(), name, fc, static_cast<uint8_t>(centre),
                                                   static_cast<uint8_t>(zone), selkv::MainBarText(work_));
    QStringList a, b;
    // The candidate arrays are 1-based: a count of N gives elements 1 to N, and element 0 is not
    // listed.
    for (int32_t i = 1; i <= c.rcxCount; ++i) a << Q(vb::CStr(c.rcxList[static_cast<std::size_t>(i)]));
    for (int32_t i = 1; i <= c.rcyCount; ++i) b << Q(vb::CStr(c.rcyList[static_cast<std::size_t>(i)]));
    if (work_.KvRotate == 1) std::swap(a, b);
    // Only both lists empty counts as no rows; during the load the working pedestal is the stored
    // one, so the note says so.
    noPedestalRows_ = a.isEmpty() && b.isEmpty();
    if (loading_) pedestalFromCatalogue_ = false;
    ShowPedestalNote();
    dlgkit::Refill(cmbLenA, a);
    dlgkit::Refill(cmbLenB, b);
    // cmbRBar_Click passes true so that the bar just chosen is not wiped; otherwise the bar list
    // is refilled silently, each item carrying its rounded diameter, with nothing selected.
    if (!keepBarList) {
        const QSignalBlocker quiet(cmbRBar);
        cmbRBar->clear();
        for (int32_t i = 1; i <= c.barCount; ++i) {
            const auto at = static_cast<std::size_t>(i);
            cmbRBar->addItem(Q(vb::Trim(c.barTexts[at])), static_cast<int>(std::lround(c.barDias[at])));
        }
        cmbRBar->setCurrentIndex(-1);
    }
    if (loading_) return;  // the load selects the stored pedestal itself
    if (!keepBarList) {
        // The working pedestal is reset through LoadSrcRebarDefaults before the lists are matched
        // to it.
        LoadSrcRebarDefaults(work_, workBase_, 0);
        // Series 0 has no standard set: the defaults leave the pedestal as it was.
        if (workBase_.KvV != 0) pedestalFromCatalogue_ = true;
        ShowPedestalNote();
    }
    // A size of 0 is no size, so it never adds an item to an empty list.
    SelectPedestalItem(cmbLenA, Q(vb::CStr(work_.cD(0))), {}, work_.cD(0) != 0);
    SelectPedestalItem(cmbLenB, Q(vb::CStr(work_.cD(1))), {}, work_.cD(1) != 0);
    const std::string bar = MainBarKey(text::FieldText(work_.RBarVal), text::FieldText(work_.RBarMat));
    // Without "(", find gives npos and the substring takes everything after the first character,
    // so "D22" also gives 22.
    const std::string size = bar.substr(1, bar.find('(') - 1);  // "D22(SD345)": 22
    SelectPedestalItem(cmbRBar, Q(bar), static_cast<int>(std::lround(vb::Val(size))), !size.empty());
}

void frmSelectKV::SelectPedestalItem(QComboBox* list, const QString& text, const QVariant& data, bool show)
{
    // A list with items, or nothing to show, takes the equal item or else its last one.
    if (list->count() > 0 || !show) {
        SelectOrLast(list, text);
        return;
    }
    // The tables offer nothing here (no rows for the model, an H column):
    // the pedestal the column keeps is shown, not stored unseen.
    {
        // The item is added with no signal and left unselected, so that selecting it next runs the
        // list's handler once, with the item in place.
        const QSignalBlocker quiet(list);
        list->addItem(text, data);
        list->setCurrentIndex(-1);
    }
    list->setCurrentIndex(0);
}

void frmSelectKV::ShowPedestalNote()
{
    lblNoPedestal->setVisible(noPedestalRows_);
    if (!noPedestalRows_) {
        lblNoPedestal->clear();
        return;
    }
    // The lists then hold the working pedestal alone, and the figure draws
    // it; a base of series 0 has no pedestal figure.
    const char* text = "配筋表にこの柱脚とFcの配筋がないため、この柱に保存されている柱形を表示しています。";
    // Three cases: series 0, a catalogue standard set, and otherwise the stored column's pedestal.
    if (workBase_.KvV == 0)
        text = "配筋表にこの柱脚とFcの配筋がありません。この形式の柱脚には柱形の図はありません。";
    else if (pedestalFromCatalogue_)
        text = "配筋表にこの柱脚とFcの配筋がないため、カタログの標準の柱形を表示しています。";
    lblNoPedestal->setText(QString::fromUtf8(text));
}

void frmSelectKV::ClearModelChoice()
{
    // With no model loaded, 決定 refuses; the lists and both previews are emptied so nothing of the
    // last model stays.
    modelLoaded_ = false;
    dlgkit::Refill(cmbAb, {});
    dlgkit::Refill(cmbLenA, {});
    dlgkit::Refill(cmbLenB, {});
    dlgkit::Refill(cmbRBar, {});
    noPedestalRows_ = false;
    ShowPedestalNote();
    chkCenCol->hide();
    HideWarning();
    SetBaseDirectionOptions(std::string(), work_.KvDir);
    kvTarget_->Cls();
    rcTarget_->Cls();
}

void frmSelectKV::CheckPedestal()
{
    // Outside the load only, so a loaded column keeps its stored arrangement until the user
    // changes the pedestal.
    if (!loading_) ApplyDefaultArrangement(work_, workBase_);
}

void frmSelectKV::DrawBasePreview()
{
    // The figures read the project arrays, so the working copies stand in
    // for the stored records while they draw.
    const ColumnDataTbl savedColumn = gColumns(gCurCol);
    const KvBaseTbl savedBase = gKvBase(gCurCol);
    drawing::StateGuard restore;
    restore.onExit([&] {
        gColumns(gCurCol) = savedColumn;
        gKvBase(gCurCol) = savedBase;
    });
    gColumns(gCurCol) = work_;
    gKvBase(gCurCol) = workBase_;

    drawing::clsPrintOut po;
    po.setprpMode(2);
    drawing::FigureFrameTbl frame{};
    frame.ScaleX = 95;
    frame.ScaleY = 95;
    frame.Mode = 1;
    const auto drawOn = [&](vbqt::PictureTarget* target, const std::function<void(int16_t&, int16_t&)>& figure) {
        // The origin is 0.8 of half the picture's size, raised by ScaleY: a 400 by 300 picture
        // gives X0 160 and Y0 120 − 95 = 25.
        frame.X0 = 0.8 * (target->ScaleWidth() / 2);
        frame.Y0 = 0.8 * (target->ScaleHeight() / 2) - frame.ScaleY;
        po.setprpPicture(target);
        int16_t iCol = gCurCol;
        int16_t dir = gColumns(gCurCol).KvDir;
        try {
            // A failing figure clears its picture and throws a Refusal wrapping the cause, which
            // ends the preview, so a failed base figure leaves the pedestal figure undrawn.
            figure(iCol, dir);
        } catch (const std::exception& e) {
            target->Cls();
            std::throw_with_nested(Refusal("柱脚の図を描けませんでした。"));
        }
    };
    // A kind other than box, round or H draws no base figure, but the pedestal figure is still
    // drawn.
    const int16_t kind = gColumns(gCurCol).ColV;
    if (kind == selkv::kBox || kind == selkv::kRound)
        drawOn(kvTarget_, [&](int16_t& iCol, int16_t& dir) { drawing::DrawKvFigureTube(po, frame, iCol, dir); });
    else if (kind == selkv::kH)
        drawOn(kvTarget_, [&](int16_t& iCol, int16_t& dir) { drawing::DrawKvFigureH(po, frame, iCol, dir); });
    // Series 0 has no pedestal figure, and the figure routine leaves the
    // picture as it was: the last model's pedestal must not stay beside it.
    if (gKvBase(gCurCol).KvV == 0) rcTarget_->Cls();
    drawOn(rcTarget_, [&](int16_t& iCol, int16_t& dir) { drawing::DrawRcColumnSection(po, frame, iCol, dir); });
    restore.restore();
}

void frmSelectKV::cmbLenA_Click()
{
    if (!loading_) pedestalTouched_ = true;
    work_.cD(0) = SafeCDbl(S(cmbLenA->currentText()));
    // A disabled B list marks a square plate; A's index is copied to B only where B has that many
    // items.
    if (!cmbLenB->isEnabledTo(this)) {
        // A square plate: B follows A; a shorter B list keeps A's value.
        work_.cD(1) = work_.cD(0);
        const int at = cmbLenA->currentIndex();
        if (at < cmbLenB->count()) cmbLenB->setCurrentIndex(at);
    }
    CheckPedestal();
    DrawBasePreview();
}

void frmSelectKV::cmbLenB_Click()
{
    if (!loading_) pedestalTouched_ = true;
    work_.cD(1) = SafeCDbl(S(cmbLenB->currentText()));
    CheckPedestal();
    DrawBasePreview();
}

void frmSelectKV::cmbRBar_Click()
{
    if (!loading_) pedestalTouched_ = true;
    // The bar's diameter comes from the item's data and its material from the text in parentheses,
    // so "D22(SD345)" gives "22" and "SD345"; the lists are then rebuilt keeping the bar list.
    work_.RBarVal = std::to_string(cmbRBar->currentData().toInt());
    work_.RBarMat = TextInParens(S(cmbRBar->currentText()));
    FillPedestalLists(true);
    CheckPedestal();
    DrawBasePreview();
}

void frmSelectKV::cmbFc_Click()
{
    // A strength added for the stored column carries its exact value.
    const QVariant exact = cmbFc->currentData();
    // Other items carry no data, so their strength is parsed from the text.
    work_.Fc = exact.isValid() ? exact.toDouble() : vb::Val(S(cmbFc->currentText()));
    FillPedestalLists(false);
    if (!loading_) DrawBasePreview();
}
