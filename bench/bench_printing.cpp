// The printer set-up's list of the print server's printers: one conversation
// with a private print server holding 300 queues (the server's list, the
// user's instances, the default, the states' own words), as the set-up makes
// it when it opens.
#include "printing/conversation.h"
#include "printing/destinations.h"
#include "tests/printing/private_print_server.h"

#include <benchmark/benchmark.h>

#include <cstdio>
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

void BM_SetupListOf300Queues(benchmark::State& state)
{
    if (!Server().Reason().empty()) {
        state.SkipWithError(Server().Reason().c_str());
        return;
    }
    printing::GuardThread(nullptr);
    std::size_t listed = 0;
    for (auto _ : state) {
        printing::Conversation talk(printing::Patience());
        printing::Link link(talk);
        listed = printing::ListServerDestinations(link).printers.size();
    }
    if (listed != kQueues) state.SkipWithError("not every queue was listed");
}
BENCHMARK(BM_SetupListOf300Queues)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Server().TearDown();
    return 0;
}
