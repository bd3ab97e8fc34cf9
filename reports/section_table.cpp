/*
 * Fills one column's slot on a page of the base-section table: the column is checked again, its
 * design stresses and check results are turned into groups of ten text rows, the groups are given
 * their places, and the rules, captions and cells are drawn. BuildSectionGroups calls
 * AddTableGroup and FillRows for each load state, then LayoutSectionGroups sets where every title
 * and row stands. The page is laid out side by side in slots. Slot 1 also draws the row captions
 * in the left band (Furniture), the page mark and the footer, while every slot draws only its own
 * column. RegisterSectionTablePages puts the legend and the block routine into the shared page
 * table.
 */
#include "reports/section_table.h"

#include "drawing/kv_figure_common.h"
#include "drawing/rc_section.h"
#include "model/column_check.h"
#include "model/direction.h"
#include "model/format.h"
#include "model/globals.h"
#include "model/rebar_zone.h"
#include "model/stress.h"
#include "model/texts.h"
#include "platform/text/fixed_text.h"
#include "platform/text/vb.h"
#include "reports/legend_page.h"
#include "reports/report_common.h"
#include "reports/report_drivers.h"
#include "reports/stress_table.h"

#include <cmath>
#include <stdexcept>

using namespace model;
using drawing::PrintAt;

namespace reports {

namespace {

constexpr int32_t kBlack = 0;
// Vertical pitch of every group title and row, and the gap TableBottom leaves below the last row.
constexpr double kRowStep = 3.65;
// The first group title starts just below the band of section captions, whose last rule is at 42.
constexpr double kFirstGroupY = 46;

// The check reports a shear it could not evaluate (the base fails in bending
// first) as -9999.99, or -99999.99 in SI units; no capacity comes near it.
bool ShearNotEvaluated(double qu) { return !(qu > -9999.9); }

// Writes rows 1 to 10 of one load case k into both halves of a group: Text1 takes direction X (d
// 0) and Text2 takes Y (d 1). Design table rows 1+3d, 2+3d and 3+3d are N, M and Q of that
// direction. The row order must match the row kinds that GetTableRowTitle captions.
void FillRows(SectionGroupTbl& g, const DesignTable& des, const ColumnResultTbl& res, int16_t k)
{
    const double f = gUnitFactor;
    // Cases 6 and 7 are the ultimate ones; the moment verdict is printed there only when the
    // condition asks for an ultimate judgement.
    const bool ultimate = k >= 6;
    const bool ultJadge = gCond.UltJadge != kFalse;
    for (int16_t d = 0; d <= 1; ++d) {
        auto& t = d == 0 ? g.Text1 : g.Text2;
        const double n = des(1 + 3 * d, k);
        const double m = des(2 + 3 * d, k);
        const double q = des(3 + 3 * d, k);
        const int16_t jm = res.JadgeM(d, k);
        t[1] = FormatStress(n);
        t[2] = FormatStress(m);
        t[3] = NumberCell(res.Mu(d, k));
        // The stress is brought to the display unit before it is divided, and the capacity from
        // the results is used as it stands.
        t[4] = NumberCell(RatioOrZero(f * m, res.Mu(d, k)));
        t[5] = ultimate && !ultJadge ? kDashCell : VerdictCell(jm);
        t[6] = ZoneCell(res.Zone(d, k));
        t[7] = FormatStress(q);
        // Shear is read only where the moment leaves the base standing.
        bool capacity = jm == -1;
        bool ratio = capacity;
        // In the ultimate cases the ratio always prints, and the capacity and its verdict print
        // unless the judgement is on and the moment verdict is 0. With UltJadge on and jm 0, rows
        // 8 and 10 are skipped but row 9 still prints.
        if (ultimate) {
            capacity = !ultJadge || jm != 0;
            ratio = true;
        }
        // A shear the check could not evaluate has no ratio: a quotient over
        // the check's marker would read as no shear at all.
        if (ShearNotEvaluated(res.Qu(d, k))) ratio = false;
        // A NaN capacity also fails the test in ShearNotEvaluated, so it prints no ratio either.
        t[8] = capacity ? NumberCell(res.Qu(d, k)) : kSkippedCell;
        t[9] = ratio ? NumberCell(RatioOrZero(f * q, res.Qu(d, k))) : kSkippedCell;
        t[10] = capacity ? VerdictCell(res.JadgeQ(d, k)) : kSkippedCell;
    }
}

// "地震", "暴風" or "積雪" for the printed short-term kind; "" for another value.
std::string PrintedKindWord()
{
    static constexpr const char* kWords[] = {"地震", "暴風", "積雪"};
    // Any kind outside 0 to 2 gives the empty word.
    return gPrintShortKind >= 0 && gPrintShortKind <= 2 ? kWords[gPrintShortKind] : "";
}

// With no kind word, the title is empty too, rather than an empty pair of brackets.
std::string ShortKindTitle()
{
    const std::string word = PrintedKindWord();
    return word.empty() ? word : "短期時(" + word + ")";
}

}  // namespace

// Adds a group and makes it groups[count]. Index 0 is never used: resizing to count+1 puts the new
// group last, and the group is reset to default before its fields are set. Every group gets ten
// rows of kinds 1 to 10.
void AddTableGroup(const std::string& title, const std::string& caseMark, const std::string& strengthMark,
                   int16_t& count, SectionGroups& groups)
{
    ++count;
    groups.resize(static_cast<std::size_t>(count) + 1);
    SectionGroupTbl& g = groups.back();
    g = SectionGroupTbl{};
    g.Title = title;
    g.Marks[1] = caseMark;
    g.Marks[2] = strengthMark;
    g.RowCount = 10;
    for (uint8_t r = 1; r <= 10; ++r) g.RowKind[r] = r;
}

double RatioOrZero(double x, double cap) { return SafeRatio(x, cap); }

// Scales a stress to the display unit before formatting it.
std::string FormatStress(double x) { return NumberCell(x * gUnitFactor); }

// Row captions built from the case mark c and the strength mark s. For example, kind 4 with "s"
// and "a" gives "Ms/Mas", and with "" and "u" it gives "M/Mu".
std::string GetTableRowTitle(int kind, const std::string& c, const std::string& s)
{
    switch (kind) {
    case 1: return "N" + c;
    case 2: return "M" + c;
    case 3: return "M" + s + c;
    case 4: return "M" + c + "/M" + s + c;
    case 5: return "判定";
    case 6: return "ゾーン";
    case 7: return "Q" + c;
    case 8: return "Q" + s + c;
    case 9: return "Q" + c + "/Q" + s + c;
    case 10: return "判定";
    default: return "";
    }
}

// Group 1 is long-term case 1. Short-term cases 4 and 5 come next, then ultimate cases 6 and 7, so
// there are five groups, or four for snow.
SectionGroups BuildSectionGroups(const DesignTable& des, const ColumnResultTbl& res)
{
    SectionGroups groups(1);
    int16_t count = 0;
    AddTableGroup("長期時", "l", "a", count, groups);
    FillRows(groups[count], des, res, 1);
    // For snow, case 4 is added as usual with the title "短期時(積雪)Ｌ". Case 5 then adds no group and
    // only renames the group of case 4 to "短期時".
    for (int16_t k : {4, 5}) {
        if (gPrintShortKind == 2) {
            // Snow has no left and right: one short-term group of case 4.
            if (k == 5) {
                groups[count].Title = "短期時";
                continue;
            }
        }
        AddTableGroup(ShortKindTitle() + (k == 4 ? "Ｌ" : "Ｒ"), "s", "a", count, groups);
        FillRows(groups[count], des, res, k);
    }
    for (int16_t k : {6, 7}) {
        AddTableGroup(k == 6 ? "終局時Ｌ" : "終局時Ｒ", "", "u", count, groups);
        FillRows(groups[count], des, res, k);
    }
    LayoutSectionGroups(groups);
    return groups;
}

namespace {

// The y after the last row, where the layout ended.
double TableBottom(const SectionGroups& groups)
{
    // The same y that LayoutSectionGroups returned, found again from the last row's place.
    const SectionGroupTbl& last = groups.back();
    return last.RowPos[static_cast<std::size_t>(last.RowCount)].y + kRowStep;
}

}  // namespace

// Puts each title at x 10 and its rows at x 13, one step apart, and returns the y after the last
// row. For example, the first title sits at 46, its rows at 49.65 to 82.5, and the next title at
// 86.15. Five groups end at 246.75.
double LayoutSectionGroups(SectionGroups& groups)
{
    double y = kFirstGroupY;
    for (std::size_t i = 1; i < groups.size(); ++i) {
        SectionGroupTbl& g = groups[i];
        g.TitlePos = {10, y};
        y += kRowStep;
        for (int r = 1; r <= g.RowCount; ++r) {
            g.RowPos[static_cast<std::size_t>(r)] = {13, y};
            y += kRowStep;
        }
    }
    return y;
}

namespace {

// The left caption band, drawn only with slot 1. The frame runs from 8 to 34 and down to yEnd, and
// its rules divide the section captions. The zone band shows only in S mode.
void Furniture(drawing::clsPrintOut& po, const SectionGroups& groups, double yEnd, bool sMode)
{
    po.setForeColor(kBlack);
    PrintReportHeader(po);
    po.setFontSize(7.8);
    PrintAt(po, 10, 5, PrintedKindWord() + "時柱脚断面算定表");
    po.setDrawWidth(3);
    po.Draw_Rectangle(8, 8, 34, yEnd, kBlack);
    po.setFontSize(7.8);
    const auto band = [&po](double y) { po.Draw_Line(8, y, 34, y, kBlack); };
    PrintAt(po, 10, 9, "符号");
    band(13);
    PrintAt(po, 10, 15, "ベース形状");
    band(20);
    PrintAt(po, 10, 22, "柱サイズ");
    if (sMode) {
        band(29.5);
        PrintAt(po, 10, 30.5, "配筋ゾーン");
    }
    band(38);
    PrintAt(po, 10, 38.5, "コンクリート強度");
    band(42);
    // Each group's title gets a rule above it, and its row captions are printed 8 to the right of
    // the row positions.
    for (std::size_t i = 1; i < groups.size(); ++i) {
        const SectionGroupTbl& g = groups[i];
        PrintAt(po, g.TitlePos.x, g.TitlePos.y, g.Title);
        for (int r = 1; r <= g.RowCount; ++r) {
            const auto rr = static_cast<std::size_t>(r);
            PrintAt(po, g.RowPos[rr].x + 8, g.RowPos[rr].y, GetTableRowTitle(g.RowKind[rr], g.Marks[1], g.Marks[2]));
        }
        band(g.TitlePos.y);
    }
}

// The section lines below `y`, each `step` further down; empty ones are left out.
void SectionLines(drawing::clsPrintOut& po, double x, double y, double step, int16_t col)
{
    // The material goes one step below the last line printed. With y 20.5 and step 2.4 it lands at
    // 25.3 after a second line, or at 22.9 without one.
    std::string main, second, material;
    int16_t c = col;
    GetColumnSectionText(c, main, second, material);
    PrintAt(po, x, y, main);
    if (!second.empty()) {
        y += step;
        PrintAt(po, x, y, second);
    }
    if (!material.empty()) PrintAt(po, x, y + step, material);
}

void SrcRebarLines(drawing::clsPrintOut& po, double xOff, const ColumnDataTbl& c)
{
    PrintAt(po, xOff + 35, 20.5, SrcRcSizeText(c));
    PrintAt(po, xOff + 35, 22.7, SrcBarText(c));
    PrintAt(po, xOff + 35, 24.9, "本数" + SrcBarCountText(c));
}

void FcLine(drawing::clsPrintOut& po, double xOff, double fc)
{
    po.setFontSize(7.8);
    // The superscript "2" follows the unit. In SI its x depends on whether Fc has a fraction above
    // 0.1: 24 puts it at 46, and 25.5 puts it at 48.8 for the longer number.
    double squareX = xOff + 50;
    std::string unit = "kgf/cm";
    if (gSIDisp) {
        unit = "N/mm";
        squareX = xOff + (std::fabs(fc - std::floor(fc)) > 0.1 ? 48.8 : 46);
    }
    PrintAt(po, xOff + 38, 38.5, FormatFc(fc) + unit);
    po.setFontSize(6);
    PrintAt(po, squareX, 38.0, "2");
}

void ZoneBand(drawing::clsPrintOut& po, double xOff, int16_t col, const ColumnDataTbl& c)
{
    po.Draw_RectangleStep(xOff + 34.5, 32.5, 3, 3, -1);
    po.setFontSize(6);
    static constexpr const char* kNumerals[] = {"Ⅰ", "Ⅱ", "Ⅲ"};
    // Only zones 1 to 3 have a numeral; any other value leaves the square empty.
    const int16_t zone = GetColumnRebarZone(col);
    if (zone >= 1 && zone <= 3) PrintAt(po, xOff + 35, 33, kNumerals[zone - 1]);
    po.setFontSize(4.5);
    int16_t cc = col;
    const int16_t a = GetKvDirection(cc);
    PrintAt(po, xOff + 38.5, 31, drawing::RcMainBarCaption(c, a));
    PrintAt(po, xOff + 38.5, 33, drawing::RcHoopCaption(c));
    // The hoop mark sits in the gap the ideographic space leaves.
    po.Draw_RectangleStep(xOff + 44.5, 33, 1.5, 1.5, -1);
    PrintAt(po, xOff + 38.5, 35, drawing::RcAnchorageCaption(c));
}

}  // namespace

void PrintSectionColumnBlock(drawing::clsPrintOut& po, int16_t col, int page, int slot)
{
    // Throws when no calculation engine is loaded, before anything is drawn on the page.
    if (!gKv) throw std::logic_error("断面算定表: 計算エンジンがありません。");
    const bool sMode = gCond.SMode != kFalse;
    // The column's design table and checks under the kind in force; the
    // check sends the column's inputs.
    CheckColumn(col);

    // Built after CheckColumn, so the table shows the results of the check just made.
    const SectionGroups groups = BuildSectionGroups(gResults(col).DesignStress, gResults(col));
    const double yEnd = TableBottom(groups);
    const ColumnDataTbl& c = gColumns(col);
    const double w = kSectionSlotWidth;
    // Slots are numbered from 1: slot n starts (n-1) slot widths to the right of the caption
    // band's rule at 34.
    const double xOff = (slot - 1) * w;
    const double left = 34 + xOff;
    const double right = left + w;
    const auto across = [&](double y) { po.Draw_Line(left, y, right, y, kBlack); };

    // The caption band and the footer belong to slot 1, so each page needs a slot-1 block to be
    // complete.
    if (slot == 1) Furniture(po, groups, yEnd, sMode);

    po.setFontSize(7.8);
    // Within the column's slot, clear of its right rule.
    drawing::PrintFittedAt(po, xOff + 36, 9, text::FieldText(c.ColName), right - (xOff + 36) - 1);
    po.setDrawWidth(3);
    po.Draw_Line(left, 8, right, 8, kBlack);
    // Each slot draws only its right rule; its left rule is the right rule of the slot before it,
    // or the band's frame for slot 1.
    po.Draw_Line(right, 8, right, yEnd, kBlack);
    across(13);
    PrintAt(po, xOff + 36, 13.5, ProductShortName(gKvBase(col).KvV, sMode));
    PrintAt(po, xOff + 36, 16.5, GetKvNameByIndex(col));
    across(20);
    po.setFontSize(6);
    if (sMode) {
        SectionLines(po, xOff + 35, 20.5, 2.4, col);
        across(29.5);
    } else {
        SrcRebarLines(po, xOff, c);
        SectionLines(po, xOff + 35, 27.1, 2.2, col);
    }
    FcLine(po, xOff, c.Fc);
    across(38);
    if (sMode) ZoneBand(po, xOff, col, c);

    po.setFontSize(7.8);
    PrintAt(po, xOff + 37, 42.5, "X方向");
    PrintAt(po, xOff + 52, 42.5, "Y方向");
    across(42);
    // This line splits the slot into its X half (Text1) and its Y half (Text2).
    po.Draw_Line(left + w / 2, 42, left + w / 2, yEnd, kBlack);
    for (std::size_t i = 1; i < groups.size(); ++i) {
        const SectionGroupTbl& g = groups[i];
        for (int r = 1; r <= g.RowCount; ++r) {
            const auto rr = static_cast<std::size_t>(r);
            const double x = xOff + g.RowPos[rr].x + 20;
            // The fields start a millimetre left of their rules: a number
            // that fills one is kept between the rules.
            PrintCell(po, x, g.RowPos[rr].y, g.Text1[rr], left, left + w / 2);
            PrintCell(po, x + w / 2, g.RowPos[rr].y, g.Text2[rr], left + w / 2, right);
        }
        across(g.TitlePos.y);
    }
    across(yEnd);

    // The page mark and the footer are printed once per page, with slot 1.
    if (slot != 1) return;
    po.setFontSize(7.8);
    po.setForeColor(kBlack);
    PrintPageMark(po, page);
    PrintReportFooter(po, 172, 279, RoomBesideMark());
}

// Until this runs, the page table holds neither the legend nor the section-block routine.
void RegisterSectionTablePages()
{
    PageTable().legend = [](drawing::clsPrintOut& po, int page) { PrintLegendPage(po, page); };
    PageTable().sectionBlock = [](drawing::clsPrintOut& po, int16_t column, int page, int slot) {
        PrintSectionColumnBlock(po, column, page, slot);
    };
}

}  // namespace reports
