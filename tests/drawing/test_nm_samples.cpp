// Draws an S and an SRC diagram of sample-catalogue columns on the real
// targets and keeps them for a person to look at: samples/nm_s.png and
// samples/nm_src.png (picture box), samples/nm_diagrams.pdf (one page, both
// diagrams in 82.5 x 138 mm areas) and its page as samples/nm_diagrams_page.png.
// Each diagram must be what a direct call records, and must show.
#include "drawing/globals.h"
#include "drawing/nm_diagram.h"
#include "model/base_data.h"
#include "nm_fixture.h"
#include "platform/qt/ole_color.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/print_control.h"
#include "sample_check.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <cmath>
#include <cstdlib>

using namespace drawing;
using nmtest::NMGlobals;
using namespace samplecheck;

namespace {

// A steel column on a series-4 base (rebar zones) and an SRC cross column,
// with design stresses (tf, tf·m) that pass and fail.
void SetUpColumn(bool steel) {
    kv::KV& engine = nmtest::SampleEngine();
    engine.setSIFlag(true);
    model::gSIDisp = true;
    model::gUnitFactor = 9.80665;
    model::gCond.SMode = steel ? model::kTrue : model::kFalse;
    model::gCond.DesignRootX = steel ? 1 : 3;
    model::ColumnDataTbl col = model::MakeColumnDefault(1, true, 24);
    if (!steel) col = model::MakeColumnDefaultSrc(col, true);
    model::gColumns(1) = col;
    model::LoadKvBaseData(engine, col.KolvanID, col.AbNum, model::gKvBase(1));
    model::gColumns(1).KvV = model::gKvBase(1).KvV;
    model::ColumnResultTbl& res = model::gResults(1);
    const double scale = steel ? 1 : 8;
    struct Stress {
        long k;
        double N, M;
        int16_t verdict;
    };
    for (const Stress& s : {Stress{1, 20, 1.5, -1}, Stress{4, 30, 3, -1}, Stress{5, 5, 6.5, 0},
                            Stress{6, 40, 5, -1}, Stress{7, -3, 6, 0}}) {
        for (long d = 0; d <= 1; ++d) {
            res.DesignStress(3 * d + 1, s.k) = s.N * scale * (d ? 0.8 : 1);
            res.DesignStress(3 * d + 2, s.k) = s.M * scale * (d ? 0.8 : 1);
            res.JadgeM(d, s.k) = s.verdict;
        }
    }
    if (steel) {
        model::gNMCurveShow(0) = true;
        model::gNMCurveShow(1) = true;
        model::gNMCurveShow(2) = true;
        model::gNMCurveShow(3) = true;
    } else {
        model::gNMCurveShow(0) = false;
        model::gNMCurveShow(1) = true;
        model::gNMCurveShow(2) = false;
    }
}

// The diagram of the column set up, as the window draws it on a picture.
void DrawOnPicture(NMEngineKv& kv, vbqt::PictureTarget& target) {
    clsPrintOut po;
    po.setprpMode(2);
    po.setprpPicture(&target);
    po.setFontName("ＭＳ 明朝");
    po.setFontSize(11);
    int16_t iCol = 1, dir = 999;
    DrawNMDiagram(kv, po, iCol, dir);
}

// The diagram of the column set up, as the report prints it: into the
// 82.5 x 138 mm area `left` mm from the page's left edge, 30 mm from its top.
void DrawOnPage(NMEngineKv& kv, vbqt::PrintControl& pc, double left) {
    clsPrintOut po;
    po.setprpMode(1);
    po.setprpVsPrinter(&pc);
    po.setFontName("ＭＳ 明朝");
    po.setFontSize(6);
    gNMChart.AreaLeft = left;
    gNMChart.AreaTop = 30;
    gNMChart.AreaWidth = 82.5;
    gNMChart.AreaHeight = 138;
    int16_t iCol = 1, dir = 999;
    DrawNMDiagram(kv, po, iCol, dir);
}

void DrawOnScreen(const char* file, bool steel) {
    NMGlobals globals;
    vbqt::PictureBox box, ruler;
    for (vbqt::PictureBox* b : {&box, &ruler}) {
        b->resize(640, 480);
        b->setTwipsPerPixel(15, 15);
    }
    NMEngineKv kv(nmtest::SampleEngine());
    const auto draw = [&](vbqt::PictureTarget& target) {
        SetUpColumn(steel);
        DrawOnPicture(kv, target);
    };
    TeePicture tee(box, ruler);
    draw(tee);
    MeasuredPicture direct(ruler);
    draw(direct);
    EXPECT_EQ(Strings(tee.log.ops), Strings(direct.ops));
    ExpectShown(box.image(), PictureProbes(tee.log.ops, 15), 50, file);

    QDir().mkpath(KV_TEST_OUT_DIR);
    const QString path = QString(KV_TEST_OUT_DIR "/") + file;
    ASSERT_TRUE(box.image().save(path));
    const QImage img(path);
    ASSERT_FALSE(img.isNull());
    // The shown state's curve colour is somewhere on the picture.
    const QColor want = steel ? QColor(255, 0, 0) : QColor(0, 0, 255);
    bool found = false;
    for (int y = 0; y < img.height() && !found; ++y)
        for (int x = 0; x < img.width() && !found; ++x) found = img.pixelColor(x, y) == want;
    EXPECT_TRUE(found);
}

TEST(NMSamples, SteelDiagramPng) { DrawOnScreen("nm_s.png", true); }

TEST(NMSamples, SrcDiagramPng) { DrawOnScreen("nm_src.png", false); }

TEST(NMSamples, BothDiagramsOnPaperPdf) {
    NMGlobals globals;
    NMEngineKv kv(nmtest::SampleEngine());
    const auto draw = [&](vbqt::PrintControl& pc, bool steel) {
        SetUpColumn(steel);
        DrawOnPage(kv, pc, steel ? 15 : 110);
    };
    vbqt::PrintControl pc;
    pc.StartDoc();
    size_t bounds[3] = {0, 0, 0};
    for (const bool steel : {true, false}) {
        draw(pc, steel);
        bounds[steel ? 1 : 2] = pc.pages().front().ops.size();
    }
    pc.EndDoc();
    ASSERT_EQ(pc.PageCount(), 1);

    QDir().mkpath(KV_TEST_OUT_DIR);
    const QString path = QStringLiteral(KV_TEST_OUT_DIR "/nm_diagrams.pdf");
    QFile::remove(path);
    ASSERT_TRUE(pc.writePdf(path));
    EXPECT_GT(QFileInfo(path).size(), 1000);
    const QImage img = pc.renderPage(0, 200);
    EXPECT_TRUE(img.save(QStringLiteral(KV_TEST_OUT_DIR "/nm_diagrams_page.png")));

    const auto& ops = pc.pages().front().ops;
    for (const bool steel : {true, false}) {
        const size_t from = bounds[steel ? 0 : 1], to = bounds[steel ? 1 : 2];
        const char* what = steel ? "steel diagram" : "SRC diagram";
        vbqt::PrintControl own;
        own.StartDoc();
        draw(own, steel);
        own.EndDoc();
        EXPECT_EQ(Strings(own.pages().front().ops), Strings(ops, from, to)) << what;
        ExpectShown(img, PageProbes(ops, from, to, 200), 50, what);
    }
}

// Whether a pixel within `radius` of p is the pure colour c, as a line of it
// leaves it (anti-aliasing aside).
bool ColourNear(const QImage& img, QPointF p, int radius, const QColor& c) {
    for (int dy = -radius; dy <= radius; ++dy)
        for (int dx = -radius; dx <= radius; ++dx) {
            const int x = static_cast<int>(std::floor(p.x())) + dx, y = static_cast<int>(std::floor(p.y())) + dy;
            if (!img.valid(x, y)) continue;
            const QColor q = img.pixelColor(x, y);
            if (std::abs(q.red() - c.red()) < 40 && std::abs(q.green() - c.green()) < 40 &&
                std::abs(q.blue() - c.blue()) < 40)
                return true;
        }
    return false;
}

// The steel sample with its ultimate X-L stress far beyond the chart (NG) and
// X-R inside it (passed): the first is shown by an arrow on the frame where
// its ray from the origin leaves the chart, the second by its triangle.
// samples/nm_beyond_frame.png (picture box) and nm_beyond_frame_page.png
// (the page, 82.5 x 138 mm area at 15, 30 mm).
TEST(NMSamples, StressBeyondTheFramePngs) {
    NMGlobals globals;
    NMEngineKv kv(nmtest::SampleEngine());
    // The frame does not depend on the stresses: one draw gives it.
    SetUpColumn(true);
    {
        RecordingPicture probe;
        DrawOnPicture(kv, probe);
    }
    const double maxM = gNMChart.MaxM, minN = gNMChart.MinN;
    // Display units; the table holds tf.
    const double beyondM = 1.6 * maxM, beyondN = -0.5 * minN;
    // The sample with those two stresses.
    const auto setUp = [&] {
        SetUpColumn(true);
        model::ColumnResultTbl& res = model::gResults(1);
        res.DesignStress(1, 6) = beyondN / model::gUnitFactor;
        res.DesignStress(2, 6) = beyondM / model::gUnitFactor;
        res.JadgeM(0, 6) = 0;
        res.DesignStress(1, 7) = -0.2 * minN / model::gUnitFactor;
        res.DesignStress(2, 7) = 0.4 * maxM / model::gUnitFactor;
        res.JadgeM(0, 7) = -1;
    };
    // The ray leaves through the side at M = MaxM, at N = beyondN / 1.6.
    const double tipM = maxM, tipN = beyondN / 1.6;
    ASSERT_LT(tipN, -minN);
    const QColor red(255, 0, 0);

    vbqt::PictureBox box;
    box.resize(640, 480);
    box.setTwipsPerPixel(15, 15);
    setUp();
    DrawOnPicture(kv, box);
    const FigureFrameTbl screen = gNMChart;
    QDir().mkpath(KV_TEST_OUT_DIR);
    ASSERT_TRUE(box.image().save(QStringLiteral(KV_TEST_OUT_DIR "/nm_beyond_frame.png")));
    const QPointF tip((screen.X0 + tipM * screen.ScaleX) / 15, (screen.Y0 - tipN * screen.ScaleY) / 15);
    EXPECT_NEAR(tip.x(), 640, 1e-6);  // the right edge of the box
    EXPECT_TRUE(ColourNear(box.image(), tip - QPointF(2, 0), 2, red)) << tip.x() << ", " << tip.y();

    vbqt::PrintControl pc;
    pc.StartDoc();
    setUp();
    DrawOnPage(kv, pc, 15);
    pc.EndDoc();
    const FigureFrameTbl paper = gNMChart;
    const QImage page = pc.renderPage(0, 200);
    EXPECT_TRUE(page.save(QStringLiteral(KV_TEST_OUT_DIR "/nm_beyond_frame_page.png")));
    const double dpmm = 200 / 25.4;
    const QPointF tipOnPage((paper.X0 + tipM * paper.ScaleX) * dpmm, (paper.Y0 - tipN * paper.ScaleY + 4.5) * dpmm);
    EXPECT_NEAR(paper.X0 + tipM * paper.ScaleX, 97.5, 1e-9);  // the right edge of the area
    EXPECT_TRUE(ColourNear(page, tipOnPage - QPointF(3, 0), 3, red)) << tipOnPage.x() << ", " << tipOnPage.y();
}

}  // namespace
