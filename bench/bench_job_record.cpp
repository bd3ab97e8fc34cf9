// The record of print jobs kept beside the settings, at its cap of 50 jobs:
// what the follower writes after a look that learnt something (what was
// told, with the time the server last started the job), beside what it
// wrote before (what was told alone), and the check a box about a printed
// job makes every two seconds that another program has not taken the job
// out.
#include "printing/job_record.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string gLast;

void Fill()
{
    static const bool filled = [] {
        const std::filesystem::path home = std::filesystem::temp_directory_path() / ("kv-bench-jobs-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        for (int i = 1; i <= 50; ++i) {
            printing::RecordedJob j;
            j.server = "localhost:631";
            j.printer = "kv-bench";
            j.printerUri = "ipp://localhost:631/printers/kv-bench";
            j.printerUuid = "urn:uuid:00000000-0000-4000-8000-000000000001";
            j.jobName = "某物件 - 計算書";
            j.jobUuid = printing::NewJobUuid();
            j.requestingUser = "bench";
            j.jobId = i;
            j.told = {"用紙がありません", printing::kToldNotPrinted};
            printing::RecordJob(j);
            gLast = j.jobUuid;
        }
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::path(std::getenv("XDG_CONFIG_HOME")), ec);
        });
        return true;
    }();
    (void)filled;
}

printing::RecordedJob Last()
{
    for (const printing::RecordedJob& j : printing::RecordedJobs())
        if (j.jobUuid == gLast) return j;
    return {};
}

void BM_NoteToldOf50(benchmark::State& state)
{
    Fill();
    const printing::RecordedJob j = Last();
    for (auto _ : state) printing::NoteTold(j.jobUuid, j.told);
}
BENCHMARK(BM_NoteToldOf50)->Unit(benchmark::kMicrosecond);

void BM_NoteProgressOf50(benchmark::State& state)
{
    Fill();
    printing::RecordedJob j = Last();
    for (auto _ : state) {
        ++j.processingAt;
        printing::NoteProgress(j);
    }
}
BENCHMARK(BM_NoteProgressOf50)->Unit(benchmark::kMicrosecond);

void BM_JobKeptOf50(benchmark::State& state)
{
    Fill();
    for (auto _ : state) benchmark::DoNotOptimize(printing::JobKept(gLast));
}
BENCHMARK(BM_JobKeptOf50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
