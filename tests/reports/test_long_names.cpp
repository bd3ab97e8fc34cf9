// A column name as long as its field on each report style: the whole name is
// printed, condensed to its cell where it is wider, and its ink stays inside
// the cell, clear of the next column's text. The longest project name and
// person in charge the entries take keep clear of the page number, the date
// and every other text and line on every page, and the footer's words stay a
// blank apart in the preview window and on paper. The pages are also written
// as PNG samples with long names and large values.
#include "tests/reports/ink_page.h"

#include "model/globals.h"
#include "platform/text/fixed_text.h"
#include "platform/text/utf8.h"
#include "reports/frmPreview.h"
#include "reports/print_form.h"
#include "tests/platform/qt/preview_paper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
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

// Forwards to a page target; the given parts of any text print as blanks of
// their width (a blank for an ASCII character, an ideographic one for any
// other: the parts here are of the fixed-pitch report face), so that all else, the rest of that text included, lies
// where it did.
class PageBlanking final : public vbqt::PageTarget {
public:
    PageBlanking(vbqt::PageTarget& target, std::vector<std::string> parts) : t_(target), parts_(std::move(parts)) {}

    double CurrentX() const override { return t_.CurrentX(); }
    void setCurrentX(double v) override { t_.setCurrentX(v); }
    void setCurrentX(const std::string& v) override { t_.setCurrentX(v); }
    double CurrentY() const override { return t_.CurrentY(); }
    void setCurrentY(double v) override { t_.setCurrentY(v); }
    void setCurrentY(const std::string& v) override { t_.setCurrentY(v); }
    int32_t TextColor() const override { return t_.TextColor(); }
    void setTextColor(int32_t v) override { t_.setTextColor(v); }
    int32_t PenColor() const override { return t_.PenColor(); }
    void setPenColor(int32_t v) override { t_.setPenColor(v); }
    int32_t PenWidth() const override { return t_.PenWidth(); }
    void setPenWidth(int32_t v) override { t_.setPenWidth(v); }
    int32_t PenStyle() const override { return t_.PenStyle(); }
    void setPenStyle(int32_t v) override { t_.setPenStyle(v); }
    int32_t BrushColor() const override { return t_.BrushColor(); }
    void setBrushColor(int32_t v) override { t_.setBrushColor(v); }
    int32_t BrushStyle() const override { return t_.BrushStyle(); }
    void setBrushStyle(int32_t v) override { t_.setBrushStyle(v); }
    int32_t BackColor() const override { return t_.BackColor(); }
    void setBackColor(int32_t v) override { t_.setBackColor(v); }
    vbqt::StdFont Font() const override { return t_.Font(); }
    void setFont(const vbqt::StdFont& v) override { t_.setFont(v); }
    int32_t PaperSize() const override { return t_.PaperSize(); }
    void setPaperSize(int32_t v) override { t_.setPaperSize(v); }
    int32_t Orientation() const override { return t_.Orientation(); }
    void setOrientation(int32_t v) override { t_.setOrientation(v); }
    void DrawLine(double x1, double y1, double x2, double y2) override { t_.DrawLine(x1, y1, x2, y2); }
    void DrawRectangle(double x1, double y1, double x2, double y2) override { t_.DrawRectangle(x1, y1, x2, y2); }
    void DrawCircle(double x, double y, double r, std::optional<double> st, std::optional<double> ed) override
    {
        t_.DrawCircle(x, y, r, st, ed);
    }
    void setText(const std::string& text) override
    {
        std::string shown = text;
        for (const std::string& part : parts_)
            for (std::size_t at = shown.find(part); at != std::string::npos; at = shown.find(part, at + 1)) {
                std::string blanks;
                for (std::size_t c = 0; c < part.size(); c = text::NextChar(part, c))
                    blanks += text::NextChar(part, c) - c == 1 ? " " : "\u3000";
                shown.replace(at, part.size(), blanks);
            }
        // The premise: the blanks take the room of what they stand for.
        EXPECT_NEAR(t_.TextWidth(shown), t_.TextWidth(text), 1e-6) << text;
        t_.setText(shown);
    }
    double TextWidth(const std::string& t) const override { return t_.TextWidth(t); }
    double TextHeight(const std::string& t) const override { return t_.TextHeight(t); }
    void NewPage() override { t_.NewPage(); }
    void StartDoc() override { t_.StartDoc(); }
    void DrawPicture(const QImage& p, double x1, double y1, double x2, double y2) override
    {
        t_.DrawPicture(p, x1, y1, x2, y2);
    }
    void EndDoc() override { t_.EndDoc(); }

private:
    vbqt::PageTarget& t_;
    std::vector<std::string> parts_;
};

// The report of one style for column 1 (no legend page), its page numbers
// from `first`, with the given parts of its texts blank.
class BlankedReport final : public IPrintForm {
public:
    BlankedReport(int style, std::string first, std::vector<std::string> blanks)
        : style_(style), first_(std::move(first)), blanks_(std::move(blanks))
    {
    }
    bool psub_Print(vbqt::PageTarget& target, int) override
    {
        PageBlanking page(target, blanks_);
        ReportChoices ch;
        ch.style = style_;
        ch.columns = {1};
        ch.legend = 1;
        ch.pageNumberText = first_;
        return reports::psub_Print(page, style_, ch);
    }

private:
    int style_;
    std::string first_;
    std::vector<std::string> blanks_;
};

// The person in charge as long as the record holds it (50 characters; 49 are
// what the footer's placing rule counts), of the widest glyphs, half-width
// and full-width, and as long as a project file keeps it (50 bytes), on every
// page with a footer and a five-digit page mark: the date, the person's text
// and the page mark stay at least a blank's width (of the footer's face,
// uncondensed) apart, between the PDF's words and between the inks the
// preview window shows. A person text that ran into the date read as one
// word with it; the preview laid it out longer than the paper and drew it
// over the date.
TEST_F(LongNames, FooterWordsStayABlankApartInThePreviewAndOnPaper)
{
    SProject(1, kSeries1);
    for (long k = 1; k <= 20; ++k) gColumns(1).LoadTbl(3, k) = -4321.5;  // a shear page to print
    gPrPageNumber = true;
    gCond.BukkenDate = 46363;
    const std::string date = "2026/12/07";
    ASSERT_EQ(ShortDateText(gCond.BukkenDate), date);
    const std::string first = "32000";
    const std::string mark = "- 32000 -";
    const auto repeat = [](const std::string& c, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += c;
        return s;
    };
    const struct Person {
        const char* what;
        std::string name;
    } persons[] = {
        {"50 half-width", repeat("W", 50)},   {"49 half-width", repeat("W", 49)},
        {"25 full-width", repeat("Ｗ", 25)},  // what 50 bytes of a file keep
        {"49 full-width", repeat("Ｗ", 49)},  {"50 full-width", repeat("Ｗ", 50)},
    };
    const struct Page {
        const char* what;
        int style;
    } pages[] = {{"calc_sheet", 0}, {"section_table", 1}, {"shear_page", 2}, {"list", 3}};
    // The footer lines, in paper millimetres.
    constexpr double kBandTop = 268;
    constexpr double kBandBottom = 293;
    using Word = PdfSample::Word;
    // The word printed just left of w on its line.
    const auto leftOf = [](const std::vector<Word>& words, const Word& w) -> std::optional<Word> {
        std::optional<Word> best;
        for (const Word& o : words) {
            const bool sameLine = std::min(o.bottom, w.bottom) - std::max(o.top, w.top) > 0.3;
            if (sameLine && o.left < w.left && (!best || o.right > best->right)) best = o;
        }
        return best;
    };

    for (const Person& person : persons) {
        gCond.Tantou = person.name;
        ASSERT_EQ(text::FieldText(gCond.Tantou), person.name);
        const std::string personText = "設計担当：" + person.name;
        for (const Page& p : pages) {
            const std::string file = std::string("footer_words_") + p.what + "_" + person.what;
            SCOPED_TRACE(file);
            // The footer band of the first page as the preview window shows
            // it, with the parts given blank; and the window's document.
            const auto preview = [&](std::vector<std::string> blanks, vbqt::PrintControl* keep) {
                BlankedReport report(p.style, first, std::move(blanks));
                frmPreview window;
                const previewtest::PreviewPaper shown(*window.VSPrinter1);
                window.setprpPrintForm(&report);
                window.setprpPrintMode(p.style);
                EXPECT_TRUE(window.Form_Load());
                if (keep) *keep = window.PageControl();
                return shown.band(0, kInkDpi, kBandTop, kBandBottom);
            };
            vbqt::PrintControl document;
            const QImage whole = preview({}, &document);
            const QImage noDate = preview({date}, nullptr);
            const QImage noPerson = preview({date, personText}, nullptr);
            const QImage noMark = preview({date, personText, mark}, nullptr);
            ASSERT_FALSE(whole.isNull());

            // A blank of the footer's face and size, as the date is printed.
            double blank = 0;
            for (const vbqt::PageOp& op : document.pages()[0].ops)
                if (op.kind == vbqt::PageOp::Text && op.text.endsWith(QString::fromStdString(date))) {
                    vbqt::PrintControl measure;
                    vbqt::StdFont f = op.font;
                    f.Scale = 1;
                    measure.setFont(f);
                    blank = measure.TextWidth(" ") / vbqt::kTwipsPerMm;
                }
            ASSERT_GT(blank, 1);

            // On paper: the date and the page mark are words of their own, a
            // blank from the person's text.
            const PdfSample sample(document, file);
            ASSERT_TRUE(sample.written);
            const std::vector<Word> words = sample.Boxes();
            const auto dateWord = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == date; });
            ASSERT_NE(dateWord, words.end()) << "the date is no word of its own";
            const std::optional<Word> personEnd = leftOf(words, *dateWord);
            ASSERT_TRUE(personEnd);
            EXPECT_TRUE(personText.ends_with(personEnd->text)) << personEnd->text;
            EXPECT_GE(dateWord->left - personEnd->right, blank - 0.01)
                << "\"" << personEnd->text << "\" ends at " << personEnd->right << ", the date starts at "
                << dateWord->left << " mm";
            const auto personStart =
                std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text.starts_with("設計担当"); });
            ASSERT_NE(personStart, words.end());
            if (const std::optional<Word> markEnd = leftOf(words, *personStart)) {
                EXPECT_EQ(markEnd->text, "-");
                EXPECT_GE(personStart->left - markEnd->right, blank - 0.01)
                    << "the mark ends at " << markEnd->right << ", the person starts at " << personStart->left << " mm";
            }

            // In the preview: the inks a blank apart.
            const QRect dateInk = inktest::GlyphBox(whole, noDate);
            const QRect personInk = inktest::GlyphBox(noDate, noPerson);
            const QRect markInk = inktest::GlyphBox(noPerson, noMark);
            ASSERT_FALSE(dateInk.isEmpty());
            ASSERT_FALSE(personInk.isEmpty());
            ASSERT_FALSE(markInk.isEmpty());
            const auto mm = [](int dots) { return dots / kDotsPerMm; };
            EXPECT_GE(mm(dateInk.left() - personInk.right() - 1), blank)
                << "person's ink to " << mm(personInk.right() + 1) << ", the date's from " << mm(dateInk.left()) << " mm";
            if (markInk.bottom() > personInk.top() && markInk.top() < personInk.bottom())
                EXPECT_GE(mm(personInk.left() - markInk.right() - 1), blank)
                    << "the mark's ink to " << mm(markInk.right() + 1) << ", the person's from " << mm(personInk.left())
                    << " mm";
            else
                EXPECT_EQ(p.style, 3) << "only the list has its page number on a line of its own";
            whole.save(QString::fromStdString(
                (std::filesystem::path(KV_TEST_OUT_DIR) / "reports" / (file + "_preview.png")).string()));
        }
    }
}

}  // namespace
