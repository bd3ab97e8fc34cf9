// Each job's end is said, whatever kept the program from looking when it
// came: the program stopped while its jobs printed and the print server away
// when it woke, and another server that takes links and never answers.
#include "printing/conversation.h"
#include "printing/job_follower.h"
#include "printing/job_record.h"
#include "printing/submission.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/processes.h"
#include "tests/printing/setup_driver.h"
#include "tests/printing/silent_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSlow = "kv-slow";

// A backend of the test's own that prints for five seconds.
printtest::BackendFolder* gBackend = static_cast<printtest::BackendFolder*>(::testing::AddGlobalTestEnvironment(
    new printtest::BackendFolder("kv-cups-slow-", "kvslow", [](const fs::path&) { return printtest::SlowBackendScript(5); })));

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({{kSlow, "-v kvslow:/"}}, {}, {}, {}, gBackend->ServerBinLine())));

std::string Read(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The lines that start with `kind`, without it.
std::vector<std::string> Lines(const std::string& told, const std::string& kind)
{
    std::vector<std::string> out;
    std::istringstream in(told);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(kind, 0) == 0) out.push_back(l.substr(kind.size()));
    return out;
}

std::string Printed(int job, const std::string& name)
{
    return std::string("プリンタ「") + kSlow + "」のジョブ " + std::to_string(job) + "（" + name + "）の印刷が終わりました。";
}

bool Completed(int job)
{
    for (const auto& j : gServer->Jobs(kSlow))
        if (j.id == job) return j.state == IPP_JSTATE_COMPLETED;
    return false;
}

class JobEnds : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        if (!gBackend->Made()) GTEST_SKIP() << "no folder for the test's backend";
        StartPrinting();
    }
    void TearDown() override
    {
        printtest::EndProcess(program_);
        PrintingProgram::TearDown();
    }
    pid_t program_ = 0;
};

// Two jobs print while the program is stopped; the server is then away when
// it goes on, for longer than a few looks, and comes back with what it kept:
// each job's end is said, once, and nothing else.
TEST_F(JobEnds, JobsThatEndedWhileTheProgramWasStoppedAreEachToldOnceTheServerIsBack)
{
    const fs::path home = gServer->Dir() / ("stopped-" + std::to_string(::getpid()));
    fs::create_directories(home / "config");
    ::setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    const fs::path log = home / "told.log";
    program_ = printtest::StartProcess({KV_PRINT_AND_TELL, kSlow, "2"}, log.string());
    ASSERT_GT(program_, 0);
    ASSERT_TRUE(printtest::WaitFor([&] { return Lines(Read(log), "[accepted] ").size() == 2; }, 60s)) << Read(log);
    std::vector<int> jobs;
    for (const std::string& n : Lines(Read(log), "[accepted] ")) jobs.push_back(std::stoi(n));
    ASSERT_GT(jobs[0], 0) << Read(log);
    ASSERT_GT(jobs[1], 0) << Read(log);

    ASSERT_EQ(::kill(program_, SIGSTOP), 0);
    const bool ended = printtest::WaitFor([&] { return Completed(jobs[0]) && Completed(jobs[1]); }, 40s);
    gServer->Kill();
    ASSERT_EQ(::kill(program_, SIGCONT), 0);
    ASSERT_TRUE(ended) << "the jobs never printed";
    // Away longer than a follower that gives up after a few failed looks
    // takes to give up.
    std::this_thread::sleep_for(15s);
    ASSERT_TRUE(gServer->Restart());

    const std::string words[] = {Printed(jobs[0], "kv-ends-1"), Printed(jobs[1], "kv-ends-2")};
    const auto said = [&](const std::string& word) {
        int n = 0;
        for (const std::string& l : Lines(Read(log), "[notice] "))
            n += l == word;
        return n;
    };
    EXPECT_TRUE(printtest::WaitFor([&] { return said(words[0]) > 0 && said(words[1]) > 0; }, 60s)) << Read(log);
    // A later look tells nothing more.
    QTest::qWait(2000);
    EXPECT_EQ(said(words[0]), 1) << Read(log);
    EXPECT_EQ(said(words[1]), 1) << Read(log);
    EXPECT_TRUE(Lines(Read(log), "[message] ").empty()) << Read(log);
}

// A job recorded on a server that takes links and never answers is
// followed beside a job on the test's server: the one that answers gets
// its looks, and its end is said within seconds of it.
TEST_F(JobEnds, AServerThatDoesNotAnswerHoldsUpNoWordOfAnother)
{
    // Long enough that one look at the silent server would hold up the
    // other job's end by far more than its bound.
    printing::SetPatience(20s);
    printtest::SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    const std::string at = "127.0.0.1:" + std::to_string(silent.Port());
    printing::RecordedJob far;
    far.server = at;
    far.printer = "kv-far";
    far.printerUri = "ipp://" + at + "/printers/kv-far";
    far.jobName = "kv-far-job";
    far.jobUuid = printing::NewJobUuid();
    far.requestingUser = cupsUser();
    far.jobId = 7;
    printing::RecordJob(far);
    printing::FollowJob(far, {});
    ASSERT_TRUE(printtest::WaitFor([&] { return silent.Heard() > 0; })) << "the silent server was never asked";

    script.messages.clear();
    script.notices.clear();
    static const char kDocument[] = "%PDF-1.4\n%%EOF\n";
    printing::PrintRequest request;
    request.printer = kSlow;
    request.document = kDocument;
    request.jobName = "kv-near-job";
    const printing::JobOutcome o = printing::SubmitPrintJob(request);
    ASSERT_GT(o.job, 0) << Told();
    printing::FollowJob(o.record, o.blocking);

    const std::string word = Printed(o.job, "kv-near-job");
    std::optional<std::chrono::steady_clock::time_point> end;
    const bool told = printtest::WaitFor(
        [&] {
            if (!end && Completed(o.job)) end = std::chrono::steady_clock::now();
            for (const std::string& n : script.notices)
                if (n == word) return true;
            return false;
        },
        60s);
    const auto now = std::chrono::steady_clock::now();
    ASSERT_TRUE(told) << Told();
    // Seen done on the server no later than the word came.
    ASSERT_TRUE(end.has_value()) << Told();
    // Looked at every second or so while it is new: said within a few
    // seconds of its end, with every core busy.
    EXPECT_LT(now - *end, 5s) << Told();
    for (const auto& m : script.messages) ADD_FAILURE() << "told: " << m.text;
}

}  // namespace
