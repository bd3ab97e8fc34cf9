#include "platform/qt/font_map.h"
#include "platform/qt/ole_color.h"
#include "platform/qt/print_control.h"
#include "platform/text/vberror.h"
#include "tests/platform/qt/preview_paper.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace vbqt;

namespace {

int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const vb::Error& e) {
        return e.number();
    }
    return 0;
}

// A document still open: a line on its first page, a box on its second.
PrintControl TwoPages() {
    PrintControl pc;
    pc.StartDoc();
    pc.DrawLine(0, 0, 1000, 1000);
    pc.NewPage();
    pc.DrawRectangle(0, 0, 1000, 1000);
    return pc;
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;  // points from the page's top left
};

// Words with their boxes, read back from a PDF by pdftotext.
std::vector<Word> pdfWords(const QString& pdf) {
    const QString tool = QStringLiteral(KV_PDFTOTEXT);
    if (tool.isEmpty() || tool.endsWith("NOTFOUND")) return {};
    QProcess p;
    p.start(tool, {"-bbox", pdf, "-"});
    p.waitForFinished(30000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression re(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // A CJK font may map a glyph back to its compatibility twin (the
        // radical ⽇ for 日); NFKC folds it.
        out.push_back({m.captured(5).normalized(QString::NormalizationForm_KC), m.captured(1).toDouble(), m.captured(2).toDouble(),
                       m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return out;
}

const Word* find(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

constexpr double kPtPerMm = 72.0 / 25.4;

// pdftotext boxes a word by the face's line box around the baseline, and the
// baseline lies the em's ascent below the point the text was put at.
double wordTop(const StdFont& f, double topPt) {
    const QFont q = toQFont(f);
    const QRawFont raw = QRawFont::fromFont(q);
    return topPt + (emAscent(q) - raw.ascent() / raw.pixelSize()) * f.Size;
}

}  // namespace

TEST(PrintControl, PositionTextsCarryTheirUnit) {
    struct Case {
        const char* text;
        double twips;
    };
    const Case cases[] = {{"1mm", 1440 / 25.4}, {"2.5cm", 25 * 1440 / 25.4}, {"1in", 1440},
                          {"10pt", 200},        {"100", 100},              {" 3 mm", 3 * 1440 / 25.4},
                          {"-2mm", -2 * 1440 / 25.4}};
    for (const Case& c : cases) EXPECT_NEAR(parseTwips(c.text), c.twips, 1e-9) << c.text;
    EXPECT_NEAR(parseTwips("1mm", 1.0), 1.0, 1e-12);
    for (const char* bad : {"", "mm", "abc", "1km", "1,5mm"})
        EXPECT_EQ(errorOf([&] { parseTwips(bad); }), 380) << bad;
}

TEST(PrintControl, DefaultsArePenBlackBrushWhiteA4Portrait) {
    PrintControl pc;
    EXPECT_EQ(pc.PenColor(), 0);
    EXPECT_EQ(pc.BrushColor(), RGB(255, 255, 255));
    EXPECT_EQ(pc.BrushStyle(), 0);
    EXPECT_EQ(pc.PenWidth(), 1);
    EXPECT_EQ(pc.PaperSize(), 9);
    EXPECT_EQ(pc.Orientation(), 0);  // portrait
    EXPECT_EQ(pc.PageCount(), 0);
}

TEST(PrintControl, TextAdvancesXAndKeepsY) {
    PrintControl pc;
    pc.StartDoc();
    pc.setCurrentX(1000);
    pc.setCurrentY(2000);
    const double w = pc.TextWidth("AB");
    EXPECT_GT(w, 0);
    pc.setText("AB");
    EXPECT_NEAR(pc.CurrentX(), 1000 + w, 1e-9);
    EXPECT_EQ(pc.CurrentY(), 2000);
    pc.setText("CD");
    const auto& ops = pc.pages()[0].ops;
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].p1, QPointF(1000 + w, 2000));
    EXPECT_EQ(ops[1].text, "CD");
}

TEST(PrintControl, PicturesThroughThePageInterface) {
    PrintControl pc;
    pc.StartDoc();
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    vbqt::PageTarget& page = pc;
    page.DrawPicture(picture, 100, 200, 500, 400);
    pc.EndDoc();
    ASSERT_EQ(pc.pages()[0].ops.size(), 1u);
    const auto& op = pc.pages()[0].ops[0];
    EXPECT_EQ(op.kind, vbqt::PageOp::Picture);
    EXPECT_EQ(op.p1, QPointF(100, 200));
    EXPECT_EQ(op.p2, QPointF(500, 400));
    EXPECT_EQ(op.picture.size(), QSize(40, 20));
    // The picture fills its box on the rendered page.
    const QImage shown = pc.renderPage(0, 1440);
    EXPECT_EQ(shown.pixelColor(300, 300), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(600, 300), QColor(Qt::white));
}

TEST(PrintControl, PagesKeepTheirPaper) {
    PrintControl pc;
    pc.StartDoc();
    EXPECT_EQ(pc.PageCount(), 0);  // the first page comes with the first drawing
    pc.setOrientation(1);  // landscape; nothing drawn yet: the first page turns
    EXPECT_EQ(pc.Orientation(), 1);
    pc.DrawLine(0, 0, 100, 100);
    pc.NewPage();
    pc.setPaperSize(8);
    pc.setOrientation(0);
    EXPECT_EQ(pc.Orientation(), 0);
    EXPECT_EQ(pc.PageCount(), 2);
    EXPECT_EQ(pc.pages()[0].orientation, 2);
    EXPECT_EQ(pc.pages()[1].paperSize, 8);
    EXPECT_NEAR(pc.pages()[0].sizeTwips().width(), 297 * kTwipsPerMm, 1e-6);
    EXPECT_NEAR(pc.pages()[1].sizeTwips().height(), 420 * kTwipsPerMm, 1e-6);
    EXPECT_EQ(errorOf([&] { pc.setOrientation(2); }), 380);
    EXPECT_EQ(errorOf([&] { pc.setOrientation(-1); }), 380);
    EXPECT_EQ(errorOf([&] { pc.setBrushStyle(9); }), 380);
    EXPECT_EQ(errorOf([&] { pc.setPenWidth(-1); }), 380);
    // StartDoc begins afresh; NewPage on nothing drawn leaves a blank first page.
    pc.StartDoc();
    EXPECT_EQ(pc.PageCount(), 0);
    pc.NewPage();
    EXPECT_EQ(pc.PageCount(), 2);
    EXPECT_TRUE(pc.pages()[0].ops.empty());
}

TEST(PrintControl, RenderedPageShowsLinesAndDotsAtTheirPlace) {
    PrintControl pc;
    pc.StartDoc();
    pc.setPenWidth(3);
    pc.setPenColor(RGB(255, 0, 0));
    pc.DrawLine(10 * kTwipsPerMm, 20 * kTwipsPerMm, 100 * kTwipsPerMm, 20 * kTwipsPerMm);
    // A zero-length line is a dot, thanks to round caps.
    pc.DrawLine(50 * kTwipsPerMm, 50 * kTwipsPerMm, 50 * kTwipsPerMm, 50 * kTwipsPerMm);
    pc.setBrushStyle(1);
    pc.setPenColor(RGB(0, 0, 255));
    pc.DrawCircle(50 * kTwipsPerMm, 100 * kTwipsPerMm, 10 * kTwipsPerMm, std::nullopt, std::nullopt);
    const QImage img = pc.renderPage(0, 254);  // 10 dots per mm
    ASSERT_EQ(img.size(), QSize(2100, 2970));
    EXPECT_EQ(img.pixelColor(500, 200), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(500, 230), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(500, 500), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(600, 1000), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(500, 1000), QColor(Qt::white));  // not filled
}

TEST(PrintControl, PdfShowsTextWhereItWasPutAndTheContinuation) {
    PrintControl pc;
    pc.StartDoc();
    StdFont f;
    f.Name = "ＭＳ 明朝";
    f.Size = 12;
    pc.setFont(f);
    pc.setCurrentX(20 * kTwipsPerMm);
    pc.setCurrentY(14.5 * kTwipsPerMm);
    pc.setText("Left ");
    const double advance = pc.CurrentX();
    pc.setText("Right");
    pc.setCurrentX(30 * kTwipsPerMm);
    pc.setCurrentY(60 * kTwipsPerMm);
    pc.setText("日本語");
    pc.NewPage();
    pc.setCurrentX(0);
    pc.setCurrentY(10 * kTwipsPerMm);
    pc.setText("Second");

    QDir().mkpath(KV_TEST_OUT_DIR);
    const QString path = QStringLiteral(KV_TEST_OUT_DIR "/print_control_text.pdf");
    QFile::remove(path);
    ASSERT_TRUE(pc.writePdf(path));
    ASSERT_TRUE(QFile::exists(path));

    const auto words = pdfWords(path);
    if (words.empty()) GTEST_SKIP() << "pdftotext is not installed (scripts/deps.sh installs it)";
    const Word* left = find(words, "Left");
    const Word* right = find(words, "Right");
    const Word* jp = find(words, QString::fromUtf8("日本語"));
    ASSERT_TRUE(left && right && jp);
    EXPECT_NEAR(left->xMin, 20 * kPtPerMm, 1.0);
    EXPECT_NEAR(left->yMin, wordTop(f, 14.5 * kPtPerMm), 0.3);
    EXPECT_NEAR(right->xMin, advance / 20, 1.0);
    EXPECT_NEAR(right->yMin, left->yMin, 0.1);
    EXPECT_NEAR(jp->xMin, 30 * kPtPerMm, 1.0);
    EXPECT_NEAR(jp->yMin, wordTop(f, 60 * kPtPerMm), 0.3);
    EXPECT_TRUE(find(words, "Second"));
}

TEST(PrintControl, EmptyDocumentWritesNoPdf) {
    PrintControl pc;
    EXPECT_FALSE(pc.writePdf(QStringLiteral(KV_TEST_OUT_DIR "/never.pdf")));
    EXPECT_FALSE(QFile::exists(QStringLiteral(KV_TEST_OUT_DIR "/never.pdf")));
}

// A copy (what a print's worker makes its PDF from) keeps the pages it was
// made with, whatever the original draws or starts afterwards.
TEST(PrintControl, ACopyKeepsItsPagesWhateverTheOriginalDoes) {
    PrintControl pc = TwoPages();
    const PrintControl copy = pc;
    const auto ops = [](const PrintControl& c) {
        std::vector<std::size_t> n;
        for (const RecordedPage& p : c.pages()) n.push_back(p.ops.size());
        return n;
    };
    const std::vector<std::size_t> kept{1, 1};
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"drawn on", [&] { pc.DrawLine(5, 5, 50, 50); }},
        {"a new page", [&] { pc.NewPage(); }},
        {"another paper", [&] { pc.setPaperSize(8); }},
        {"started anew", [&] { pc.StartDoc(); }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(ops(copy), kept);
        EXPECT_EQ(copy.pages()[1].paperSize, 9);
    }
    EXPECT_EQ(ops(pc), std::vector<std::size_t>{});
    EXPECT_TRUE(copy.pdf(300).trimmed().endsWith("%%EOF"));
}

// A PDF asks before every page whether to go on; given up, there is none.
TEST(PrintControl, APdfGivenUpBetweenPagesIsNone) {
    PrintControl pc;
    pc.StartDoc();
    for (int i = 0; i < 4; ++i) {
        if (i > 0) pc.NewPage();
        pc.DrawLine(0, 0, 1000, 1000 * i);
    }
    std::vector<int> asked;
    EXPECT_TRUE(pc.pdf(300, [&](int made) {
                      asked.push_back(made);
                      return made < 2;
                  }).isEmpty());
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2}));
    asked.clear();
    EXPECT_TRUE(pc.pdf(300, [&](int made) {
                      asked.push_back(made);
                      return true;
                  }).trimmed().endsWith("%%EOF"));
    EXPECT_EQ(asked, (std::vector<int>{0, 1, 2, 3}));
}

TEST(PrintControl, PreviewShowsEveryPage) {
    PrintControl pc = TwoPages();
    pc.NewPage();
    pc.EndDoc();
    QPrintPreviewWidget preview;
    pc.connectPreview(preview);
    preview.updatePreview();
    EXPECT_EQ(preview.pageCount(), 3);
}

// Lines of text laid out alike on the three targets, in the fixed and the
// proportional faces, at several sizes and condensed: the PDF puts each word
// where TextWidth says it ends, and the preview's picture (at any zoom) and
// a rendered image ink the same columns as the paper does. A font sized at
// the target's own resolution takes whole pixels, 11 for 8 points at the
// preview's 96 dpi, and made a long line some millimetres longer on screen.
TEST(PrintControl, PreviewAndImageLayALineOutAsThePaperDoes) {
    const QString ppm = QStringLiteral(KV_PDFTOPPM);
    if (ppm.isEmpty() || ppm.endsWith("NOTFOUND")) GTEST_SKIP() << "pdftoppm is not installed (scripts/deps.sh installs it)";
    struct Line {
        StdFont font;
        std::string text;
    } const lines[] = {
        {{"ＭＳ 明朝", 8}, "設計担当：構造設計部第一課長谷川研究室担当主任技術者グループ"},
        {{"ＭＳ 明朝", 8, false, false, false, 0.77}, "設計担当：構造設計部第一課長谷川研究室担当主任技術者グループ"},
        {{"ＭＳ 明朝", 8}, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW2026/12/07"},
        {{"ＭＳ Ｐゴシック", 9}, "StructuralDesign構造設計0123456789WWWWWWWWWWmmmmmmmmmm"},
        {{"ＭＳ 明朝", 10.5, true}, "計算書ＷＷＷＷＷＷＷＷＷＷ0123456789"},
        {{"ＭＳ ゴシック", 20}, "短期許容耐力ＷＷＷＷ"},
    };
    constexpr double kLeftMm = 12;
    const auto topOf = [](std::size_t i) { return 20.0 + 15.0 * static_cast<double>(i); };
    PrintControl pc;
    pc.StartDoc();
    std::vector<double> ends;  // mm
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        pc.setFont(lines[i].font);
        pc.setCurrentX(kLeftMm * kTwipsPerMm);
        pc.setCurrentY(topOf(i) * kTwipsPerMm);
        pc.setText(lines[i].text);
        ends.push_back(pc.CurrentX() / kTwipsPerMm);
    }
    pc.EndDoc();
    // The first line is as long as the footers that ran into their date.
    ASSERT_GT(ends[0] - kLeftMm, 80);

    QDir().mkpath(KV_TEST_OUT_DIR);
    const QString base = QStringLiteral(KV_TEST_OUT_DIR "/print_control_lines");
    ASSERT_TRUE(pc.writePdf(base + ".pdf"));
    const auto words = pdfWords(base + ".pdf");
    ASSERT_FALSE(words.empty());
    constexpr int kDpi = 300;
    QFile::remove(base + ".png");
    QProcess p;
    p.start(ppm, {"-png", "-r", QString::number(kDpi), "-singlefile", base + ".pdf", base});
    ASSERT_TRUE(p.waitForFinished(60000) && p.exitCode() == 0);
    const QImage paper(base + ".png");
    ASSERT_FALSE(paper.isNull());

    QPrintPreviewWidget preview;
    const previewtest::PreviewPaper shown(preview);
    pc.connectPreview(preview);
    preview.updatePreview();
    const QImage screen = shown.band(0, kDpi, 0, 297);
    ASSERT_FALSE(screen.isNull());
    const QImage image = pc.renderPage(0, kDpi);
    screen.save(base + "_preview.png");

    const double dotsPerMm = kDpi / 25.4;
    // The first and last inked column of a line's band, -1 without ink.
    const auto inkColumns = [&](const QImage& img, std::size_t i) {
        const int top = static_cast<int>((topOf(i) - 1) * dotsPerMm);
        const int bottom = static_cast<int>((topOf(i) + lines[i].font.Size * 25.4 / 72 + 1) * dotsPerMm);
        int first = -1;
        int last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = top; y <= bottom && y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 224) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
        return std::pair{first, last};
    };
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Line& l = lines[i];
        SCOPED_TRACE(l.text + " " + std::to_string(l.font.Size) + " pt, condensed " + std::to_string(l.font.Scale));
        // The line's words, whatever pdftotext makes of its scripts.
        double left = 1e9;
        double right = -1e9;
        QString said;
        for (const Word& w : words)
            if (w.yMin / kPtPerMm > topOf(i) - 1 && w.yMin / kPtPerMm < topOf(i) + 5) {
                left = std::min(left, w.xMin);
                right = std::max(right, w.xMax);
                said += w.text;
            }
        EXPECT_EQ(said, QString::fromStdString(l.text).normalized(QString::NormalizationForm_KC));
        EXPECT_NEAR(left / kPtPerMm, kLeftMm, 0.05);
        EXPECT_NEAR(right / kPtPerMm, ends[i], 0.05);
        const auto onPaper = inkColumns(paper, i);
        ASSERT_GE(onPaper.first, 0);
        for (const auto& [what, img] : {std::pair{"preview", &screen}, std::pair{"image", &image}}) {
            const auto there = inkColumns(*img, i);
            EXPECT_NEAR(there.first, onPaper.first, 1) << what;
            EXPECT_NEAR(there.second, onPaper.second, 1)
                << what << ": ends at " << there.second / dotsPerMm << " mm, on paper at " << onPaper.second / dotsPerMm;
        }
    }
}
