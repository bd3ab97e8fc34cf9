// A column name as long as its field on each report style: the whole name is
// printed, condensed to its cell where it is wider, and its ink stays inside
// the cell, clear of the next column's text. The longest project name and
// person in charge the entries take keep clear of the page number, the date
// and every other text and line on every page. The pages are also written as
// PNG samples with long names and large values.
#include "tests/reports/ink_page.h"

#include "model/globals.h"
#include "platform/text/fixed_text.h"
#include "platform/text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace model;
using namespace reports;
using namespace reporttest;

class LongNames : public InkPageTest {};

TEST_F(LongNames, AFiftyCharacterNameIsPrintedWholeInsideItsCellOnEveryStyle)
{
    SProject(1, kSeries1);
    // 50 characters, the field's width, digits among them.
    std::string name = "1階通り芯A-1柱脚";
    while (text::CharCount(name) < 50) name += "長い名前テスト0123456789";
    name = text::Left(name, 50);
    gColumns(1).ColName = name;
    ASSERT_EQ(text::FieldText(gColumns(1).ColName), name);
    for (long k = 1; k <= 20; ++k) {
        gColumns(1).LoadTbl(1, k) = 98765.4;
        gColumns(1).LoadTbl(3, k) = -4321.5;
    }

    struct Style {
        int style;
        const char* file;
        double left, right;  // the name's cell on the page, mm
    } styles[] = {
        {0, "long_name_calc_sheet", 35, 75},     // up to the rule before ｺﾝｸﾘｰﾄ強度
        {1, "long_name_section_table", 34, 61},  // the first column's slot
        {2, "long_name_shear_page", 35, 70},     // the 柱符号 cell
        {3, "long_name_list", 21, 55},           // up to 型式
    };
    const std::filesystem::path out = std::filesystem::path(KV_TEST_OUT_DIR) / "reports";
    std::filesystem::create_directories(out);
    for (const Style& s : styles) {
        SCOPED_TRACE(s.file);
        bool skipped = false;
        const QImage whole = FirstPage(s.style, "", nullptr);
        ASSERT_FALSE(whole.isNull());
        whole.save(QString::fromStdString((out / (std::string(s.file) + ".png")).string()));
        // The name's neighbourhood at full size, to look at.
        whole.copy(QRect(QPoint(static_cast<int>((s.left - 15) * kDotsPerMm), 0),
                         QPoint(static_cast<int>((s.right + 70) * kDotsPerMm), static_cast<int>(45 * kDotsPerMm))))
            .save(QString::fromStdString((out / (std::string(s.file) + "_name.png")).string()));
        const QImage without = FirstPage(s.style, name, &skipped);
        ASSERT_TRUE(skipped) << "the whole name is one text on the page";
        const QRect glyphs = inktest::GlyphBox(whole, without);
        ASSERT_FALSE(glyphs.isEmpty());
        EXPECT_GE(glyphs.left(), s.left * kDotsPerMm) << glyphs.left() / kDotsPerMm << " mm";
        EXPECT_LE(glyphs.right(), s.right * kDotsPerMm) << glyphs.right() / kDotsPerMm << " mm";
        // Condensed, not cut: it fills most of its cell.
        EXPECT_GT(glyphs.width(), 0.8 * (s.right - s.left - 3) * kDotsPerMm);
        // Nothing else is drawn where the name's ink is.
        EXPECT_EQ(inktest::OtherInk(without, glyphs.adjusted(1, 1, -1, -1)), 0);
    }
}

// The longest project name and person in charge the details dialog takes
// (what 50 bytes of the project file keep), in full-width and in half-width
// characters, on every page, with a short and a five-digit page number: the
// words the written PDF shows at the header and the footer overlap no other
// word and stay on the paper, and neither name's ink lies on anything else.
TEST_F(LongNames, TheLongestProjectNameAndPersonKeepClearOfEveryOtherTextOnEveryPage)
{
    SProject(1, kSeries1);
    for (long k = 1; k <= 20; ++k) gColumns(1).LoadTbl(3, k) = -4321.5;  // a shear page to print
    const struct Names {
        const char* what;
        std::string project, person;
    } names[] = {
        {"full-width", "東京都千代田区丸の内三丁目新築工事計画棟本館東側柱",
         "構造設計部第一課長谷川研究室担当主任技術者代理人様"},
        {"half-width", "ABCDEFGHIJKLMNOPQRSTUVWXYZ-0123456789-abcdefghijkl",
         "WWWWWWWWWW Structural Design Section 12 0123456789"},
    };
    const struct Page {
        const char* what;
        int style, legend;  // legend 0: the legend page comes first
        bool names;         // the page prints the project name and the person
    } pages[] = {
        {"calc_sheet", 0, 1, true}, {"legend", 1, 0, false}, {"section_table", 1, 1, true},
        {"shear_page", 2, 1, true}, {"list", 3, 1, true},
    };
    const auto print = [](vbqt::PageTarget& target, const Page& p, const std::string& first) {
        ReportChoices ch;
        ch.style = p.style;
        ch.columns = {1};
        ch.legend = p.legend;
        ch.pageNumberText = first;
        EXPECT_TRUE(psub_Print(target, p.style, ch));
    };
    // The header and footer lines, in paper millimetres.
    const auto onEdgeLines = [](const PdfSample::Word& w) { return w.bottom < 10 || w.top > 270; };
    for (const Names& n : names) {
        gCond.Bukken = n.project;
        gCond.Tantou = n.person;
        // The entries take no more than this.
        ASSERT_EQ(text::FieldText(gCond.Bukken), n.project);
        ASSERT_EQ(text::FieldText(gCond.Tantou), n.person);
        ASSERT_EQ(text::AsStoredText(n.project + "X", gCond.Bukken.size()), n.project);
        ASSERT_EQ(text::AsStoredText(n.person + "X", gCond.Tantou.size()), n.person);
        for (const Page& p : pages) {
            for (const std::string first : {"1", "32000"}) {
                const std::string file = std::string("long_names_") + p.what + "_" + n.what + "_" + first;
                SCOPED_TRACE(file);
                vbqt::PrintControl pc;
                pc.setPaperSize(9);
                pc.setOrientation(0);
                print(pc, p, first);
                ASSERT_GE(pc.PageCount(), 1);
                const PdfSample sample(pc, file);
                ASSERT_TRUE(sample.written);
                EXPECT_TRUE(sample.converted);
                if (p.names) {
                    EXPECT_TRUE(sample.Has(n.project));
                    EXPECT_TRUE(sample.Has("設計担当：" + n.person));
                }
                const std::vector<PdfSample::Word> words = sample.Boxes();
                ASSERT_FALSE(words.empty());
                for (std::size_t i = 0; i < words.size(); ++i) {
                    const PdfSample::Word& a = words[i];
                    if (!onEdgeLines(a)) continue;
                    EXPECT_GE(a.left, 10) << a.text;
                    EXPECT_LE(a.right, 200) << a.text;
                    for (std::size_t j = 0; j < words.size(); ++j) {
                        if (j < i && onEdgeLines(words[j])) continue;  // that pair is told once
                        const PdfSample::Word& b = words[j];
                        if (j == i) continue;
                        const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
                        const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
                        EXPECT_FALSE(across > 0.05 && down > 0.05)
                            << "\"" << a.text << "\" " << a.left << ".." << a.right << " over \"" << b.text << "\" "
                            << b.left << ".." << b.right << " mm";
                    }
                }
                if (!p.names || first != "1") continue;
                // The ink of each name's text lies on nothing else.
                const QImage whole = pc.renderPage(0, kInkDpi);
                const std::string date = ShortDateText(gCond.BukkenDate);
                for (const std::string& text : {n.project, "設計担当：" + n.person, "設計担当：" + n.person + "  " + date}) {
                    vbqt::PrintControl other;
                    other.setPaperSize(9);
                    other.setOrientation(0);
                    inktest::PageWithout target(other, text, false);
                    print(target, p, first);
                    if (!target.skipped()) continue;  // the footer's other form
                    const QImage without = other.renderPage(0, kInkDpi);
                    const QRect glyphs = inktest::GlyphBox(whole, without);
                    ASSERT_FALSE(glyphs.isEmpty()) << text;
                    EXPECT_EQ(inktest::OtherInk(without, glyphs.adjusted(1, 1, -1, -1)), 0)
                        << text << " " << glyphs.left() / kDotsPerMm << ".." << glyphs.right() / kDotsPerMm << " mm";
                }
            }
        }
    }
}

}  // namespace
