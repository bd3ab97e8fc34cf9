#include "reports/report_drivers.h"

#include "drawing/state_guard.h"
#include "model/column_check.h"
#include "model/column_list_csv.h"
#include "model/failure.h"
#include "model/globals.h"
#include "model/rebar_zone.h"
#include "model/stress.h"
#include "model/texts.h"
#include "platform/text/fixed_text.h"
#include "platform/text/vb.h"
#include "platform/ui/ui.h"
#include "reports/report_common.h"

#include <exception>
#include <stdexcept>

using namespace model;

namespace reports {

ReportPages& PageTable()
{
    static ReportPages pages;
    return pages;
}

bool StyleAvailable(int style)
{
    const ReportPages& p = PageTable();
    switch (style) {
    case 0: return static_cast<bool>(p.calcSheet);
    case 1: return p.legend && p.sectionBlock;
    case 2: return static_cast<bool>(p.shearPage);
    case 3: return true;
    default: return false;
    }
}

std::string ReportModelText(int16_t column) { return GetKvModelText(gKvBase(column), 50); }

namespace {

// The run state of styles 0 to 2: the drawing flags and the short-term kind
// come back on every exit, and every column printed under another kind is
// checked again under the window's own, so that the window never shows the
// printed kind's verdicts.
class GraphRun {
public:
    GraphRun(vbqt::PageTarget& target, const ReportChoices& choices) : target_(target)
    {
        const vb::Array<bool, 0, 3> curves = gNMCurveShow;
        const bool color = gColorDraw;
        const int16_t kind = gShortLoadKind;
        guard_.onExit([this, curves, color, kind] {
            for (long i = 0; i <= 3; ++i) gNMCurveShow(i) = curves(i);
            gColorDraw = color;
            const bool restored = gShortLoadKind != kind;
            gShortLoadKind = kind;
            for (int16_t c : printed_) CheckColumn(c);
            if (restored || !printed_.empty()) BuildCurrentDesignStresses();
        });
        target_.StartDoc();
        guard_.onExit([this] { target_.EndDoc(); });
        po.setprpMode(1);
        po.setprpVsPrinter(&target_);
        startPage = StartPageNumber(choices.pageNumberText);
        for (long i = 0; i <= 3; ++i) {
            bool on = gNMCurveShow(i);
            CopyBox(choices.nmCurves[static_cast<std::size_t>(i)], on);
            gNMCurveShow(i) = on;
        }
    }
    // Switches to the printed kind around one column's pages.
    void Switched(int16_t column, bool ownTable, const std::function<void()>& pages)
    {
        const int16_t kind = gShortLoadKind;
        const bool switched = kind != gPrintShortKind;
        // A column printed under the window's kind keeps the window's results.
        if (switched) printed_.push_back(column);
        const auto rebuild = [ownTable, column] {
            if (ownTable)
                BuildDesignStresses(column);
            else
                BuildCurrentDesignStresses();
        };
        if (switched) {
            gShortLoadKind = gPrintShortKind;
            rebuild();
        }
        pages();
        if (switched) {
            gShortLoadKind = kind;
            rebuild();
        }
    }
    void Finish() { guard_.restore(); }

    drawing::clsPrintOut po;
    int startPage = 0;

private:
    vbqt::PageTarget& target_;
    std::vector<int16_t> printed_;
    drawing::StateGuard guard_;
};

const ReportPages& Pages(int style)
{
    if (!StyleAvailable(style)) throw model::Refusal("この印刷形式はまだ使用できません。");
    return PageTable();
}

}  // namespace

namespace {

// One style's document a part at a time: Step draws the next part and says
// whether another follows; Finish ends the document. Given up on the way
// (destroyed), a run ends its document with what it drew and puts the flags
// back, as a failed run does.
class StyleRun {
public:
    virtual ~StyleRun() = default;
    virtual bool Step() = 0;
    virtual void Finish() = 0;
};

// The boxes the calculation sheets and the section table share, and the
// colour their pages are drawn in.
void CopySheetBoxes(const ReportChoices& choices)
{
    for (auto [state, flag] : {std::pair{choices.colorMode, &gPrColorMode}, {choices.header, &gPrNoHeader},
                               {choices.footer, &gPrNoFooter}, {choices.designCond, &gPrNoDesignCond},
                               {choices.baseColumn, &gPrNoBaseColumn}, {choices.pageNumber, &gPrPageNumber}})
        CopyBox(state, *flag);
    gColorDraw = gPrColorMode;
}

// The styles that walk the checked columns, the flags of the run kept.
class ColumnsRun : public StyleRun {
public:
    void Finish() override { run_.Finish(); }

protected:
    ColumnsRun(int style, vbqt::PageTarget& target, const ReportChoices& choices)
        : pages_(Pages(style)), run_(target, choices), cols_(choices.columns)
    {
    }
    const ReportPages& pages_;
    GraphRun run_;
    const std::vector<int16_t>& cols_;
    std::size_t k_ = 0;
};

// Style 0: a calculation sheet a part.
class NMGraphsRun final : public ColumnsRun {
public:
    NMGraphsRun(vbqt::PageTarget& target, const ReportChoices& choices) : ColumnsRun(0, target, choices)
    {
        CopySheetBoxes(choices);
        if (!cols_.empty()) {
            run_.po.setPaperSize(9);
            run_.po.setOrientation(0);
        }
    }
    bool Step() override
    {
        if (k_ >= cols_.size()) return false;
        const std::size_t k = k_++;
        run_.Switched(cols_[k], false, [&] { pages_.calcSheet(run_.po, cols_[k], run_.startPage + static_cast<int>(k)); });
        if (k + 1 < cols_.size()) run_.po.NewPage();
        return k_ < cols_.size();
    }
};

// Style 1: the legend, then a column's block a part.
class SectionTableRun final : public ColumnsRun {
public:
    SectionTableRun(vbqt::PageTarget& target, const ReportChoices& choices) : ColumnsRun(1, target, choices)
    {
        CopySheetBoxes(choices);
        CopyBox(choices.legend, gPrNoLegend);
        if (!cols_.empty()) {
            page_ = run_.startPage;
            SetupReportPage(run_.po);
            legend_ = !gPrNoLegend;
        }
    }
    bool Step() override
    {
        if (legend_) {
            legend_ = false;
            pages_.legend(run_.po, page_);
            run_.po.NewPage();
            ++page_;
            return true;
        }
        if (k_ >= cols_.size()) return false;
        const std::size_t k = k_++;
        ++slot_;
        run_.Switched(cols_[k], false, [&] { pages_.sectionBlock(run_.po, cols_[k], page_, slot_); });
        if (slot_ == kSlots) {
            ++page_;
            if (k + 1 < cols_.size()) run_.po.NewPage();
            slot_ = 0;
        }
        return k_ < cols_.size();
    }

private:
    // The program has no two-axis mode: six columns a page.
    static constexpr int kSlots = 6;
    int page_ = 0;
    int slot_ = 0;
    bool legend_ = false;
};

// Style 2: a column's shear pages a part.
class ShearPagesRun final : public ColumnsRun {
public:
    ShearPagesRun(vbqt::PageTarget& target, const ReportChoices& choices) : ColumnsRun(2, target, choices)
    {
        for (auto [state, flag] : {std::pair{choices.header, &gPrNoHeader}, {choices.footer, &gPrNoFooter},
                                   {choices.pageNumber, &gPrPageNumber}, {choices.noneNG, &gPrNoneNG},
                                   {choices.noneOK, &gPrNoneOK}})
            CopyBox(state, *flag);
        // This style has no colour box: the last run's choice stands.
        gColorDraw = gPrColorMode;
        page_ = run_.startPage;
    }
    bool Step() override
    {
        if (k_ >= cols_.size()) return false;
        const int16_t column = cols_[k_++];
        run_.Switched(column, true, [&] {
            // The verdicts of the printed kind decide which pages there are.
            CalcColumnByIndex(column, 0);
            CalcColumnByIndex(column, 1);
            const bool ultJadge = gCond.UltJadge != kFalse;
            for (int16_t d = 0; d <= 1; ++d) {
                for (int16_t c : {1, 4, 5, 6, 7}) {
                    // A case whose moment fails has no shear check to print.
                    if (CaseMomentNG(gResults(column), ultJadge, d, c)) continue;
                    const int16_t verdict = gResults(column).JadgeQ(d, c);
                    const bool page_wanted = (verdict > 0 && !gPrNoneOK) || (verdict == 0 && !gPrNoneNG);
                    if (!page_wanted) continue;
                    if (printed_) run_.po.NewPage();
                    printed_ = true;
                    pages_.shearPage(run_.po, column, page_, d, c);
                    ++page_;
                }
            }
        });
        return k_ < cols_.size();
    }

private:
    int page_ = 0;
    bool printed_ = false;
};

// Style 3: a page of the list a part.
class ColumnListRun final : public StyleRun {
public:
    ColumnListRun(vbqt::PageTarget& target, const ReportChoices& choices) : target_(target)
    {
        target_.StartDoc();
        ends_.onExit([this] { target_.EndDoc(); });
        po_.setprpMode(1);
        po_.setprpVsPrinter(&target_);
        startPage_ = StartPageNumber(choices.pageNumberText);
        CopyBox(choices.header, gPrNoHeader);
        CopyBox(choices.footer, gPrNoFooter);
        CopyBox(choices.pageNumber, gPrPageNumber);
        po_.setPaperSize(9);
        po_.setOrientation(0);
        po_.setScaleMode(6);
        po_.setFontName(kReportFont);
        po_.setForeColor(0);
        Head(true);
        ultJadge_ = gCond.UltJadge != kFalse;
    }
    bool Step() override
    {
        while (n_ <= gCond.ColCount) {
            const auto i = static_cast<int16_t>(n_++);
            const std::string number = std::string(5, ' ') + std::to_string(i);
            const std::string texts[] = {
                number.substr(number.size() - 3),
                text::FieldText(gColumns(i).ColName),
                ReportModelText(i),
                GetColumnJudgeText(gResults(i), ultJadge_),
                gCond.SMode != kFalse ? GetZoneMarkText(GetColumnRebarZone(i)) : std::string(),
                vb::CStr(gColumns(i).Fc),
            };
            for (int t = 0; t < 6; ++t) {
                po_.setCurrentX(kX[t]);
                po_.setCurrentY(y_);
                // A name or model stops short of the next column.
                if (t == 1 || t == 2) po_.DPrintFitted(texts[t], kX[t + 1] - kX[t] - 1);
                else po_.DPrint(texts[t]);
            }
            y_ += 5;
            if (y_ > 260) {
                po_.Draw_Line(10, y_ - 1, 125, y_ - 1, 0);
                PrintPageNumber(po_, 90, 270, startPage_ + p_ - 1);
                PrintReportFooter(po_, 167, 279, kRoomLeft);
                ++p_;
                po_.NewPage();
                Head(false);
                y_ = 16;
                return n_ <= gCond.ColCount;
            }
        }
        return false;
    }
    void Finish() override
    {
        po_.Draw_Line(10, y_ - 1, 130, y_ - 1, 0);
        PrintPageNumber(po_, 90, 270, startPage_ + p_ - 1);
        // The page number has a line of its own.
        PrintReportFooter(po_, 167, 282, kRoomLeft);
        ends_.restore();
    }

private:
    static constexpr double kX[] = {11, 21, 55, 85, 100, 120};
    void Head(bool first)
    {
        PrintReportHeader(po_);
        po_.setScaleMode(6);
        po_.setDrawWidth(3);
        po_.setFontSize(8);
        po_.Draw_Line(10, 10, 130, 10, 0);
        const char* const titles[] = {"No.", "柱名称", "型式", "判定", "配筋ゾーン", "Fc"};
        for (int t = first ? 0 : 1; t < 6; ++t) {
            po_.setCurrentX(kX[t]);
            po_.setCurrentY(11);
            po_.DPrint(titles[t]);
        }
        po_.Draw_Line(10, 15, 130, 15, 0);
    }

    vbqt::PageTarget& target_;
    drawing::StateGuard ends_;
    drawing::clsPrintOut po_;
    int startPage_ = 0;
    int p_ = 1;
    double y_ = 16;
    int n_ = 1;
    bool ultJadge_ = false;
};

std::unique_ptr<StyleRun> StartStyle(vbqt::PageTarget& target, int mode, const ReportChoices& choices)
{
    switch (mode) {
    case 0: return std::make_unique<NMGraphsRun>(target, choices);
    case 1: return std::make_unique<SectionTableRun>(target, choices);
    case 2: return std::make_unique<ShearPagesRun>(target, choices);
    case 3: return std::make_unique<ColumnListRun>(target, choices);
    default: return nullptr;
    }
}

void RunWhole(StyleRun&& run)
{
    while (run.Step()) {
    }
    run.Finish();
}

// psub_Print a part at a time: a failure is told once the run has put the
// flags back.
class ReportRun final : public PrintRun {
public:
    ReportRun(vbqt::PageTarget& target, int mode, ReportChoices choices)
        : target_(target), mode_(mode), choices_(std::move(choices))
    {
    }
    bool Step() override
    {
        if (done_) return false;
        try {
            // The first step starts the style's run.
            if (!run_) run_ = StartStyle(target_, mode_, choices_);
            if (run_ && run_->Step()) return true;
            if (run_) run_->Finish();
        } catch (const std::exception& e) {
            End(false);
            ui::Current().message("印刷できませんでした。\r" + model::TellFailure(e), "印刷", ui::MessageKind::Critical);
            return false;
        } catch (...) {
            End(false);
            throw;
        }
        End(true);
        return false;
    }
    bool Whole() const override { return whole_; }

private:
    // Given up or ended, the style's run has put the flags back.
    void End(bool whole)
    {
        run_.reset();
        done_ = true;
        whole_ = whole;
    }

    vbqt::PageTarget& target_;
    const int mode_;
    const ReportChoices choices_;
    std::unique_ptr<StyleRun> run_;
    bool done_ = false;
    bool whole_ = true;
};

}  // namespace

void msub_PrintNMGraphs(vbqt::PageTarget& target, const ReportChoices& choices)
{
    RunWhole(NMGraphsRun(target, choices));
}

void msub_PrintSectionTable(vbqt::PageTarget& target, const ReportChoices& choices)
{
    RunWhole(SectionTableRun(target, choices));
}

void msub_PrintShearPages(vbqt::PageTarget& target, const ReportChoices& choices)
{
    RunWhole(ShearPagesRun(target, choices));
}

void msub_PrintColumnList(vbqt::PageTarget& target, const ReportChoices& choices)
{
    RunWhole(ColumnListRun(target, choices));
}

std::unique_ptr<PrintRun> StartReport(vbqt::PageTarget& target, int mode, ReportChoices choices)
{
    return std::make_unique<ReportRun>(target, mode, std::move(choices));
}

bool psub_Print(vbqt::PageTarget& target, int mode, const ReportChoices& choices)
{
    ReportRun run(target, mode, choices);
    return MakeAll(run);
}

}  // namespace reports
