// The print preview of the calculation sheets (style グラフ) of 120 and 1,000
// checked columns, the way it was and the way it is, in one run:
//
// - first page: from the preview's load (what 印刷ﾌﾟﾚﾋﾞｭｰ starts) to the end of
//   the first paint of a page on the offscreen platform, the window shown.
//   Before: the whole document made by psub_Print, every page recorded again
//   by Qt's print preview widget, then shown. Now: the preview window with
//   its preview control, which shows the first page while the rest are made.
// - paging: turning to the next page and painting it, the document whole.
//
// "old" is Qt's print preview widget in a dialog, fed as the preview window
// fed it (paper, psub_Print, updatePreview); "new" is frmPreview.
#include "engine/kv.h"
#include "model/globals.h"
#include "model/project_commands.h"
#include "platform/qt/preview_control.h"
#include "platform/qt/print_control.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "reports/report_common.h"

#include <QApplication>
#include <QDialog>
#include <QGraphicsView>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "bench/mixed_project.h"
#include "bench/qt_benchmark_main.h"

namespace {

using Clock = std::chrono::steady_clock;

// The program on the sample catalogue with a mixed project of n columns,
// and the print dialog on it with every column checked.
class Project {
public:
    explicit Project(int columns)
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings_.path());
        model::StartProgram(KV_SAMPLE_DIR, "");
        InstallReportPages();
        benchdata::MakeMixedProject(columns);
        model::gCond.Tantou = "設計者";
        dialog = std::make_unique<frmPrint>();
        dialog->findChild<QPushButton*>("cmdAllSelect")->click();
    }
    ~Project()
    {
        dialog.reset();
        model::gKv.reset();
    }
    std::unique_ptr<frmPrint> dialog;

private:
    QTemporaryDir settings_;
};

// Qt's print preview widget in a dialog of the preview's size, as the
// preview window had it.
class OldPreview {
public:
    explicit OldPreview(frmPrint& owner) : owner_(owner)
    {
        printer_.setOutputFormat(QPrinter::PdfFormat);
        window_.resize(504, 550);
        widget_ = new QPrintPreviewWidget(&printer_, &window_);
        widget_->setGeometry(8, 8, 488, 500);
        document_.connectPreview(*widget_);
        widget_->findChild<QGraphicsView*>()->viewport()->installEventFilter(&painted_);
    }
    void Load()
    {
        painted_.seen = false;
        document_.setPaperSize(9);
        document_.setOrientation(0);
        owner_.psub_Print(document_, 0);
        widget_->updatePreview();
        window_.show();
    }
    void Turn(int page)
    {
        painted_.seen = false;
        widget_->setCurrentPage(page);
        // A turn that moves the view less than it shows still paints.
        widget_->findChild<QGraphicsView*>()->viewport()->update();
    }
    int Pages() const { return widget_->pageCount(); }
    // Until the page view has painted (the filter sees the paint just
    // before it is done, in the same dispatch).
    void UntilPainted()
    {
        while (!painted_.seen) QApplication::processEvents();
    }

private:
    struct PaintSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) seen = true;
            return false;
        }
    };
    frmPrint& owner_;
    QPrinter printer_{QPrinter::HighResolution};
    QDialog window_;
    QPrintPreviewWidget* widget_ = nullptr;
    vbqt::PrintControl document_;
    PaintSeen painted_;
};

class NewPreview {
public:
    explicit NewPreview(frmPrint& owner)
    {
        window_.setprpPrintForm(&owner);
        window_.setprpPrintMode(0);
        QObject::connect(window_.VSPrinter1, &vbqt::PreviewControl::pagePainted, [this] { painted_ = true; });
    }
    ~NewPreview() { window_.close(); }
    void Load()
    {
        painted_ = false;
        window_.show();
    }
    void Turn(int page)
    {
        painted_ = false;
        window_.VSPrinter1->setCurrentPage(page);
    }
    int Pages() const { return window_.VSPrinter1->pageCount(); }
    void UntilPainted()
    {
        while (!painted_) QApplication::processEvents();
    }
    void UntilMade()
    {
        while (window_.IsMaking()) QApplication::processEvents();
    }

private:
    reports::frmPreview window_;
    bool painted_ = false;
};

template <typename Preview>
void FirstPage(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto preview = std::make_unique<Preview>(*project.dialog);
        state.ResumeTiming();
        preview->Load();
        preview->UntilPainted();
        state.PauseTiming();
        preview.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

template <typename Preview>
void Paging(benchmark::State& state)
{
    Project project(static_cast<int>(state.range(0)));
    Preview preview(*project.dialog);
    preview.Load();
    preview.UntilPainted();
    if constexpr (requires { preview.UntilMade(); }) preview.UntilMade();
    const int pages = preview.Pages();
    int page = 1;
    for (auto _ : state) {
        page = page % pages + 1;
        preview.Turn(page);
        preview.UntilPainted();
    }
    state.counters["pages"] = pages;
}

void BM_PreviewFirstPage_Old(benchmark::State& state) { FirstPage<OldPreview>(state); }
void BM_PreviewFirstPage_New(benchmark::State& state) { FirstPage<NewPreview>(state); }
void BM_PreviewPaging_Old(benchmark::State& state) { Paging<OldPreview>(state); }
void BM_PreviewPaging_New(benchmark::State& state) { Paging<NewPreview>(state); }

BENCHMARK(BM_PreviewFirstPage_Old)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewFirstPage_New)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PreviewPaging_Old)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_PreviewPaging_New)->Arg(120)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
