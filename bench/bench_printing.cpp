// The printer set-up on a private print server holding 300 queues: its list
// of the server's printers, one conversation as the set-up makes it when it
// opens (the server's list, the user's instances, the default, the states'
// own words); and one round of the state refresh it makes every few seconds
// while it stays open, in the CPU the whole process spends on it.
#include "printing/conversation.h"
#include "printing/destinations.h"
#include "printing/printer_setup_dialog.h"
#include "printing/printers.h"
#include "tests/printing/private_print_server.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kQueues = 300;

printtest::PrivatePrintServer& Server()
{
    static printtest::PrivatePrintServer* server = [] {
        std::vector<printtest::QueueSpec> queues;
        for (int i = 0; i < kQueues; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Floor%02d_Printer_%03d", i % 12, i);
            queues.push_back({name, "-v file:///dev/null -D '設計部のプリンタ' -L '本社ビル'"});
        }
        auto* s = new printtest::PrivatePrintServer(std::move(queues));
        s->SetUp();
        return s;
    }();
    return *server;
}

// CPU time of every thread of the process: the set-up's workers do the asking.
double ProcessCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Handles the window's events until `done`, sleeping while none come (a
// busy wait would count as the rounds' CPU); false when `bound` passed.
template <typename Done>
bool WaitUntil(Done done, std::chrono::seconds bound)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    QTimer wake;  // the bound is noticed while no event comes
    wake.start(std::chrono::milliseconds(500));
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void BM_SetupListOf300Queues(benchmark::State& state)
{
    if (!Server().Reason().empty()) {
        state.SkipWithError(Server().Reason().c_str());
        return;
    }
    // The window's thread keeps Qt away from the server; this one asks it.
    printing::GuardThread(nullptr, Server().Socket().c_str());
    std::size_t listed = 0;
    for (auto _ : state) {
        printing::Conversation talk(printing::Patience());
        printing::Link link(talk);
        listed = printing::ListServerDestinations(link).printers.size();
    }
    printing::KeepQtPrintSupportOffTheServer();
    if (listed != kQueues) state.SkipWithError("not every queue was listed");
}
BENCHMARK(BM_SetupListOf300Queues)->Unit(benchmark::kMillisecond);

// One round of the states asked again, from the ask to the rows shown, in
// the process's CPU time (real time: the round waits on the server too).
// "cpu_ms" is that CPU per round; "core_%" what one round every
// PrinterSetupDialog::kStateRefresh costs of one core while the set-up is
// open.
void BM_SetupStateRefreshOf300Queues(benchmark::State& state)
{
    if (!Server().Reason().empty()) {
        state.SkipWithError(Server().Reason().c_str());
        return;
    }
    printing::CupsPrinterBackend backend;
    printing::PrinterSetupDialog dialog(backend, {}, printing::PrinterSetup{}, {});
    dialog.show();
    // Open, listed, the network searched and the shown printer's settings read.
    if (!WaitUntil([&] { return dialog.ServerAnswered() && !dialog.Searching() && !dialog.Loading(); },
                   std::chrono::seconds(60))) {
        state.SkipWithError("the set-up never finished opening");
        return;
    }
    if (dialog.printers->topLevelItemCount() != kQueues + 1) {
        state.SkipWithError("not every queue was listed");
        return;
    }
    // The rounds are the benchmark's: the dialog's own timer would start
    // one in between.
    for (QTimer* t : dialog.findChildren<QTimer*>())
        if (t->intervalAsDuration() == printing::PrinterSetupDialog::kStateRefresh) t->stop();
    double cpu = 0;
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        dialog.Refresh();
        if (!WaitUntil([&] { return !dialog.Refreshing(); }, std::chrono::seconds(30))) {
            state.SkipWithError("a round never ended");
            return;
        }
        cpu += ProcessCpuSeconds() - before;
    }
    const double perRound = cpu / static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = perRound * 1000.0;
    state.counters["core_%"] =
        perRound / std::chrono::duration<double>(printing::PrinterSetupDialog::kStateRefresh).count() * 100.0;
}
BENCHMARK(BM_SetupStateRefreshOf300Queues)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Server().TearDown();
    return 0;
}
