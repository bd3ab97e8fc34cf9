/*
 * These are the page pieces that every report shares, drawn through a clsPrintOut, and the report
 * option flags they read. The flags are globals that a run sets through CopyBox before any page is
 * drawn. After that, the header, page-mark and footer helpers consult them to decide whether to
 * print anything at all. RoomBesideMark, FooterLeft and PrintInRoom work together to place the
 * footer so that it ends near a given right edge without running into a page mark on the same
 * line.
 */
#include "reports/report_common.h"

#include "drawing/kv_figure_common.h"
#include "model/globals.h"
#include "platform/text/fixed_text.h"
#include "platform/text/utf8.h"
#include "platform/text/vb.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace reports {

bool gPrColorMode = false;
bool gPrNoHeader = false;
bool gPrNoFooter = false;
bool gPrPageNumber = false;
bool gPrNoDesignCond = false;
bool gPrNoBaseColumn = false;
bool gPrNoneNG = false;
bool gPrNoneOK = false;
bool gPrNoLegend = false;
int16_t gPrintShortKind = 0;

// Any state other than 0 or 1 leaves the flag as it was.
void CopyBox(int state, bool& flag)
{
    if (state == 0) flag = false;
    if (state == 1) flag = true;
}

void SetupReportPage(drawing::clsPrintOut& po)
{
    po.setPaperSize(9);
    po.setOrientation(0);
    po.setScaleMode(6);
    po.setFontName(kReportFont);
    po.setFontSize(6);
    po.DPrint("");
    po.setFontSize(8);
}

void PrintReportHeader(drawing::clsPrintOut& po)
{
    if (gPrNoHeader) return;
    po.setFontSize(10);
    po.setCurrentX(95);
    po.setCurrentY(1);
    po.DPrint(text::FieldText(model::gCond.Bukken));
}

void PrintPageNumber(drawing::clsPrintOut& po, double x, double y, int page)
{
    if (!gPrPageNumber) return;
    po.setCurrentX(x);
    po.setCurrentY(y);
    po.DPrint("- " + std::to_string(page) + " -");
}

void PrintPageMark(drawing::clsPrintOut& po, int page)
{
    if (!gPrPageNumber) return;
    po.setCurrentX(95);
    po.setCurrentY(278);
    po.DPrint("-" + vb::Str(page) + " -");
}

double FooterLeft(double b, const std::string& person)
{
    // Two bytes a character of the first 49, as the width rule counts them;
    // the room of the page keeps a longer name off its neighbours.
    const double bytes = 2.0 * static_cast<double>(text::CharCount(vb::Trim(text::Left(person, 49))));
    // For a three-character person, bytes is 6, so with b = 167 the result is 167 - (6 + 10) / 2 *
    // 2.7 = 145.4.
    return b - (bytes + 10) / 2 * 2.7;
}

double RoomBesideMark()
{
    // The widest mark, "- 32767 -", is nine half-width characters at 8
    // points from x 95; the footer keeps a tenth, a blank, apart from it, so
    // that the two never read as one word.
    constexpr double halfWidth = 8.0 / 2 * 25.4 / 72;
    // halfWidth is about 1.411 mm, so with marks on the room starts at about 109.1.
    return gPrPageNumber ? 95 + 10 * halfWidth : kRoomLeft;
}

void PrintInRoom(drawing::clsPrintOut& po, double x, double y, const std::string& text, double left, double right)
{
    // If x lies left of the room, the text is shifted right to left, and its allowed width shrinks
    // to right - at.
    const double at = std::max(x, left);
    drawing::PrintFittedAt(po, at, y, text, right - at);
}

void PrintReportFooter(drawing::clsPrintOut& po, double b, double y, double left)
{
    if (gPrNoFooter) return;
    const std::string person = text::FieldText(model::gCond.Tantou);
    // Without a person in charge, not even the date is printed.
    if (person.empty()) return;
    PrintInRoom(po, FooterLeft(b, person), y, "設計担当：" + person + "  " + ShortDateText(model::gCond.BukkenDate),
                left, kRoomRight);
}

namespace {

// Only the low bit of KvDir counts, so a is 0 or 1 and 1 - a is the other direction.
long FirstShown(const model::ColumnDataTbl& col) { return col.KvDir & 1; }

}  // namespace

std::string SrcRcSizeText(const model::ColumnDataTbl& col)
{
    const long a = FirstShown(col);
    return "RC:" + vb::Str(col.cD(a)) + "×" + vb::Str(col.cD(1 - a));
}

std::string SrcBarText(const model::ColumnDataTbl& col)
{
    return "鉄筋:" + text::FieldText(col.RBarVal) + "(" + text::FieldText(col.RBarMat) + ")";
}

std::string SrcBarCountText(const model::ColumnDataTbl& col)
{
    const long a = FirstShown(col);
    const auto count = [&col](long d) { return vb::Str(col.RtN(d)) + (col.RTabane(d) == 1 ? "(*)" : ""); };
    // The note is added once for the whole line, whichever direction has bundled bars.
    const bool anyBundled = col.RTabane(0) == 1 || col.RTabane(1) == 1;
    return count(a) + "×" + count(1 - a) + (anyBundled ? "  (*):束ね有り" : "");
}

const char* ProductShortName(int16_t kvV, bool sMode)
{
    if (!sMode) return "ｺﾙｳﾞｧﾝ";
    switch (kvV) {
    case 2: return "ｾﾞﾌﾀ";
    case 4: return "ｺﾙｳﾞｧﾝ･ﾙﾓ";
    case 6: return "ｿﾙｳﾞｪﾅｽ";
    default: return "ｺﾙｳﾞｧﾝ";
    }
}

std::string ShortDateText(double oleDate)
{
    using namespace std::chrono;
    // NaN, infinities and values beyond 3e6 days give an empty text, which keeps the year inside
    // the range chrono can represent.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3e6) return {};
    constexpr sys_days epoch = year{1899} / December / 30;
    // floor drops the time of day, so -0.5 counts as the day before the epoch rather than the
    // epoch day itself.
    const year_month_day d{epoch + days{static_cast<long>(std::floor(oleDate))}};
    char out[16];
    std::snprintf(out, sizeof out, "%04d/%02u/%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return out;
}

int StartPageNumber(const std::string& text)
{
    const double v = vb::Val(text);
    // A NaN fails both comparisons, so it gives -32768; 40000 gives 32767.
    if (!(v > -32768.5)) return -32768;
    if (!(v < 32767.5)) return 32767;
    return vb::CInt(v);
}

}  // namespace reports
