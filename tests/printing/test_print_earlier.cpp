// Earlier jobs looked for where they went: a print server reached at a port
// of its own (TCP, not 631) follows and finds its jobs there; a recorded
// server that takes links and never answers holds a print only a moment and
// leaves the other servers' jobs to be asked about; the question of a print
// names the printer it goes to (the default one when nothing was chosen) and
// only the earlier jobs on that printer, once; a print the user declines
// says so. An earlier job stays until the server says what became of it or
// takes the print made again over it; another computer's job and another
// open program's are left to them; a server kept without its port is at
// the default port.
#include "printing/conversation.h"
#include "printing/job_follower.h"
#include "printing/job_record.h"
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/processes.h"
#include "tests/printing/record_file.h"
#include "tests/printing/setup_driver.h"
#include "tests/printing/silent_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using printtest::Contains;

constexpr const char* kSlow = "kv-slow";
constexpr const char* kStoppedA = "kv-stopped-a";
constexpr const char* kStoppedB = "kv-stopped-b";
constexpr const char* kDefault = "kv-default";

using printtest::SilentServer;

const int gPort = printtest::FreeLoopbackPort();

// The server's programs with a backend that takes two seconds a job.
printtest::BackendFolder* gBackend = static_cast<printtest::BackendFolder*>(::testing::AddGlobalTestEnvironment(
    new printtest::BackendFolder("kv-cups-slow-", "kvslow", [](const fs::path&) { return printtest::SlowBackendScript(2); })));

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({{kSlow, "-v kvslow:/"},
                                       {kStoppedA, "-v file:///dev/null"},
                                       {kStoppedB, "-v file:///dev/null"},
                                       {kDefault, "-v file:///dev/null"}},
                                      {}, "Listen 127.0.0.1:" + std::to_string(gPort) + "\n", {},
                                      gBackend->ServerBinLine())));

int Command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

class EarlierJobs : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        if (!gBackend->Made()) GTEST_SKIP() << "no folder for the test's backend";
        if (gPort <= 0) GTEST_SKIP() << "no free port on the loopback";
        for (const char* name : {"LPDEST", "PRINTER"}) ::unsetenv(name);
        StartPrinting();
        ASSERT_EQ(Command(std::string("cupsdisable ") + kStoppedA + " " + kStoppedB), 0);
        ASSERT_EQ(Command(std::string("lpadmin -d ") + kDefault), 0);
        for (const char* q : {kSlow, kStoppedA, kStoppedB, kDefault}) before_ = std::max(before_, gServer->NewestJob(q));
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty() || !gBackend->Made() || gPort <= 0) return;
        PutBackProcess();
        for (const char* q : {kSlow, kStoppedA, kStoppedB, kDefault}) Command(std::string("cancel -a ") + q);
        Command(std::string("cupsenable ") + kStoppedA + " " + kStoppedB);
        Command(std::string("lpadmin -d ") + kDefault);
        PrintingProgram::TearDown();
    }

    // Prints the list on what the set-up chose (`queue`; empty: nothing),
    // and how long the print held the window.
    std::chrono::milliseconds PrintOn(const std::string& queue)
    {
        printing::gSavedDeviceName = queue;
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        script.messages.clear();
        script.notices.clear();
        script.questions.clear();
        const auto start = std::chrono::steady_clock::now();
        reporttest::PrintFromDialog(*dlg);
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    }
    // The jobs a queue took in this test.
    std::size_t JobsOn(const char* queue) const
    {
        const auto jobs = gServer->Jobs(queue);
        return static_cast<std::size_t>(
            std::count_if(jobs.begin(), jobs.end(), [this](const printtest::PrivatePrintServer::Job& j) { return j.id > before_; }));
    }
    static bool Recorded(const std::string& uuid)
    {
        const auto jobs = printing::RecordedJobs();
        return std::any_of(jobs.begin(), jobs.end(), [&](const printing::RecordedJob& j) { return j.jobUuid == uuid; });
    }
    int before_ = 0;

    bool Noticed(const std::string& part) const
    {
        return std::any_of(script.notices.begin(), script.notices.end(), [&](const std::string& n) { return Contains(n, part); });
    }
    // The next print of the same report on kStoppedA leaves `job` alone:
    // nothing is asked or told of it, the print goes, and the record keeps it.
    void ExpectThePrintLeavesAlone(const printing::RecordedJob& job);
};

// What a print server names itself as on a worker: the port the user's
// setting gave goes with its host, on every thread.
TEST(ServerAsReached, IsTheWholeOfWhatTheSettingNames)
{
    const struct {
        const char* setting;
        const char* whole;
    } cases[] = {
        {"127.0.0.1:18331", "127.0.0.1:18331"},
        {"[::1]:18331", "[::1]:18331"},
        {"printhost:8631", "printhost:8631"},
        {"/run/kv/cups.sock", "/run/kv/cups.sock"},
    };
    for (const auto& c : cases) {
        std::string got;
        std::thread([&] {
            printing::GuardThread(nullptr, c.setting);
            got = printing::ServerAsReached();
        }).join();
        EXPECT_EQ(got, c.whole) << c.setting;
        // What is recorded names the same server again on another thread.
        std::string again;
        std::thread([&] {
            printing::GuardThread(nullptr, got.c_str());
            again = printing::ServerAsReached();
        }).join();
        EXPECT_EQ(again, c.whole) << c.setting;
    }
}

// A server reached as host:port (CUPS_SERVER, as client.conf's ServerName
// gives it): the job is recorded with its port, followed there to its end,
// and the same report printed again once it is done asks nothing. Nothing
// is asked of port 631.
TEST_F(EarlierJobs, AJobOnAServerAtAPortOfItsOwnIsFollowedAndLookedForThere)
{
    const SilentServer standardPort(631);  // what a bare host name would reach
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(gPort)).c_str(), 1);
    PrintOn(kSlow);
    const int job = gServer->NewestJob(kSlow);
    ASSERT_GT(job, 0) << Told();
    const auto recorded = printing::RecordedJobs();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0].server, "127.0.0.1:" + std::to_string(gPort));

    const std::string ended = "ジョブ " + std::to_string(job);
    ASSERT_TRUE(printtest::WaitFor([&] { return Noticed(ended) && Noticed("印刷が終わりました"); }, 40s)) << Told();
    ASSERT_TRUE(printtest::WaitFor([] { return printing::RecordedJobs().empty(); }, 10s));

    PrintOn(kSlow);
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    EXPECT_EQ(JobsOn(kSlow), 2u);
    if (standardPort.Listening()) EXPECT_EQ(standardPort.Heard(), 0) << "a look went to port 631";
}

// A recorded job on a server that takes the link and never answers, beside
// a job waiting on a stopped queue of the server that answers: after the
// first look, each print waits at most the short bound for the silent one;
// the waiting job is asked about by its own number and state, never in the
// silent server's words; three prints answered いいえ leave one job, and
// each says it printed nothing. The silent server's job stays recorded.
TEST_F(EarlierJobs, ASilentServerHoldsAPrintAMomentAndBlindsNoOtherServer)
{
    const SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    constexpr auto kPatience = 8s;
    printing::SetPatience(kPatience);

    PrintOn(kStoppedA);
    const int job = gServer->NewestJob(kStoppedA);
    ASSERT_GT(job, 0) << Told();
    ASSERT_EQ(printing::RecordedJobs().size(), 1u);
    printing::RecordedJob far = printing::RecordedJobs()[0];
    far.server = "127.0.0.1:" + std::to_string(silent.Port());
    far.printer = far.chosen = "kv-far";
    far.printerUri = "ipp://127.0.0.1:" + std::to_string(silent.Port()) + "/printers/kv-far";
    far.printerUuid = printing::NewJobUuid();  // another server's queue
    far.jobUuid = printing::NewJobUuid();
    far.jobId = 12;
    printing::RecordJob(far);

    for (int print = 1; print <= 4; ++print) {
        SCOPED_TRACE("print " + std::to_string(print));
        script.answers = {ui::Answer::No};
        const auto took = PrintOn(kStoppedA);
        // The first look may wait the whole patience; later ones know.
        if (print > 1) EXPECT_LT(took, kPatience - 2s);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        const std::string& q = script.questions[0];
        EXPECT_TRUE(Contains(q, std::string("プリンタ「") + kStoppedA + "」に印刷します")) << q;
        EXPECT_TRUE(Contains(q, "ジョブ " + std::to_string(job))) << q;
        EXPECT_TRUE(Contains(q, "まだ終わっていません")) << q;
        EXPECT_FALSE(Contains(q, "ジョブ 0")) << q;
        EXPECT_FALSE(Contains(q, "kv-far")) << q;
        EXPECT_FALSE(Contains(q, "応答しません")) << q;
        EXPECT_TRUE(Noticed("を印刷しませんでした。")) << Told();
        EXPECT_EQ(JobsOn(kStoppedA), 1u);
    }
    EXPECT_TRUE(Recorded(far.jobUuid)) << "a job not asked about is kept";
    EXPECT_GT(silent.Heard(), 0);
}

// Earlier jobs of the same report wait on two other printers. A print with
// nothing chosen goes to the default printer: nothing is asked of them. A
// print on one of them asks once, naming that printer and its own job only;
// いいえ prints nothing and says so. Where that printer is the default one,
// a print with nothing chosen asks the same.
TEST_F(EarlierJobs, TheSamePrinterIsThePrinterThisPrintGoesTo)
{
    PrintOn(kStoppedA);
    const int jobA = gServer->NewestJob(kStoppedA);
    PrintOn(kStoppedB);
    const int jobB = gServer->NewestJob(kStoppedB);
    ASSERT_GT(jobA, 0) << Told();
    ASSERT_GT(jobB, 0) << Told();

    PrintOn("");
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    EXPECT_EQ(JobsOn(kDefault), 1u) << Told();

    const struct {
        const char* name;
        std::string chosen;
        const char* defaultPrinter;
    } cases[] = {
        {"chosen", kStoppedA, kDefault},
        {"the default printer, nothing chosen", "", kStoppedA},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Command(std::string("lpadmin -d ") + c.defaultPrinter), 0);
        script.answers = {ui::Answer::No};
        PrintOn(c.chosen);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        const std::string& q = script.questions[0];
        EXPECT_TRUE(Contains(q, std::string("プリンタ「") + kStoppedA + "」に印刷します")) << q;
        EXPECT_TRUE(Contains(q, "ジョブ " + std::to_string(jobA))) << q;
        EXPECT_FALSE(Contains(q, kStoppedB)) << q;
        EXPECT_TRUE(Noticed("を印刷しませんでした。")) << Told();
        EXPECT_EQ(JobsOn(kStoppedA), 1u);
    }
}

// A look that ran beside the follower changes a kept job only while it is
// kept: a job the follower settled meanwhile is not brought back.
TEST_F(EarlierJobs, AJobSettledMeanwhileIsNotBroughtBackByALook)
{
    printing::RecordedJob job;
    job.server = "127.0.0.1:" + std::to_string(gPort);
    job.printer = job.chosen = kSlow;
    job.printerUri = "ipp://localhost/printers/kv-slow";
    job.jobName = "計算書";
    job.jobUuid = printing::NewJobUuid();
    job.jobId = 7;
    printing::RecordJob(job);
    printing::NoteTold(job.jobUuid, {"用紙がありません"});
    EXPECT_TRUE(printing::UpdateRecordedJob(job));
    job.told = {"用紙がありません"};
    ASSERT_EQ(printing::RecordedJobs().size(), 1u);
    EXPECT_EQ(printing::RecordedJobs()[0].told, job.told) << "what was told is kept with the job";
    printing::SettleJob(job.jobUuid);
    EXPECT_FALSE(printing::UpdateRecordedJob(job));
    EXPECT_FALSE(Recorded(job.jobUuid));
}

using printtest::WriteRecord;

// Whether the file still keeps the job, whoever's it is.
bool InFile(const std::string& uuid)
{
    std::ifstream in(printing::JobRecordPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str().find(uuid) != std::string::npos;
}

void EarlierJobs::ExpectThePrintLeavesAlone(const printing::RecordedJob& job)
{
    script.answers = {ui::Answer::No};
    const std::size_t jobs = JobsOn(kStoppedA);
    PrintOn(kStoppedA);
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    EXPECT_FALSE(Contains(Told(), "もうありません")) << Told();
    EXPECT_FALSE(Contains(Told(), "確かめられませんでした")) << Told();
    EXPECT_EQ(JobsOn(kStoppedA), jobs + 1) << Told();
    EXPECT_TRUE(InFile(job.jobUuid)) << "the print let go of it";
    printing::StopFollowingJobs();
    printing::ForgetJobsOfThisRun();
}

// The print server paused (it takes links and answers nothing) until this
// is gone, whatever becomes of the test.
class PausedServer {
public:
    PausedServer() { gServer->Signal(SIGSTOP); }
    ~PausedServer() { Resume(); }
    PausedServer(const PausedServer&) = delete;
    PausedServer& operator=(const PausedServer&) = delete;
    void Resume()
    {
        if (paused_) gServer->Signal(SIGCONT);
        paused_ = false;
    }

private:
    bool paused_ = true;
};

// 計算書 waits on a stopped queue; the server goes away, or falls silent;
// the same report printed then cannot go, whatever the user said to a
// question before it. The waiting job is kept: once the server is back,
// the same report asks about it again, and いいえ leaves one job.
TEST_F(EarlierJobs, APrintThatCouldNotGoKeepsTheQuestionOfTheNext)
{
    printing::SetPatience(4s);
    for (const bool gone : {true, false}) {
        SCOPED_TRACE(gone ? "the server gone" : "the server silent");
        Command(std::string("cancel -a ") + kStoppedA);
        const int before = gServer->NewestJob(kStoppedA);
        PrintOn(kStoppedA);
        const int job = gServer->NewestJob(kStoppedA);
        ASSERT_GT(job, before) << Told();
        ASSERT_EQ(printing::RecordedJobs().size(), 1u);
        const std::string uuid = printing::RecordedJobs()[0].jobUuid;
        {
            std::optional<PausedServer> paused;
            if (gone) gServer->Kill();
            else paused.emplace();
            script.answers = {ui::Answer::Yes};
            PrintOn(kStoppedA);
            EXPECT_FALSE(script.messages.empty()) << "the print that could not go is told";
            EXPECT_TRUE(Recorded(uuid)) << Told();
            if (gone) ASSERT_TRUE(gServer->Restart()) << "the print server did not start again";
        }
        script.answers = {ui::Answer::No};
        PrintOn(kStoppedA);
        EXPECT_EQ(script.questions.size(), 1u) << Told();
        const std::string q = script.questions.empty() ? std::string() : script.questions[0];
        EXPECT_TRUE(Contains(q, "ジョブ " + std::to_string(job))) << q;
        EXPECT_TRUE(Contains(q, "まだ終わっていません")) << q;
        EXPECT_TRUE(Noticed("を印刷しませんでした。")) << Told();
        EXPECT_EQ(gServer->NewestJob(kStoppedA), job) << "one job";
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
    }
}

// Another computer that shares the home folder printed the same report to
// its own server, named as this one is (the same socket): its job, whether
// its number came or not, is neither followed, looked for, asked about nor
// dropped here.
TEST_F(EarlierJobs, AnotherComputersJobOnItsOwnServerIsLeftToIt)
{
    PrintOn(kStoppedA);
    ASSERT_GT(gServer->NewestJob(kStoppedA), before_) << Told();
    ASSERT_EQ(printing::RecordedJobs().size(), 1u);
    const printing::RecordedJob mine = printing::RecordedJobs()[0];
    printing::StopFollowingJobs();
    printing::ForgetJobsOfThisRun();
    Command(std::string("cancel -a ") + kStoppedA);

    for (const int number : {9999, 0}) {
        SCOPED_TRACE(number ? "its number came" : "its answer never came");
        printing::RecordedJob theirs = mine;
        theirs.computer = "another-computer";
        theirs.jobUuid = printing::NewJobUuid();
        theirs.jobId = number;
        WriteRecord({theirs});
        printing::FollowJobsKeptAtStart();
        EXPECT_EQ(printing::FollowedJobs(), 0u);
        ExpectThePrintLeavesAlone(theirs);
    }
}

// One server reached by two of its names (its socket, its loopback port by
// address or by name): a job printed through one waits, and the same
// report printed through the other asks about it, by the identity of the
// queue kept with it; いいえ leaves one job.
TEST_F(EarlierJobs, APrinterIsKnownWhateverNameReachesItsServer)
{
    const std::string socket = gServer->Socket().string();
    const std::string port = std::to_string(gPort);
    const struct {
        std::string first, then;
    } cases[] = {
        {socket, "127.0.0.1:" + port},
        {socket, "localhost:" + port},
        {"127.0.0.1:" + port, socket},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + ", then " + c.then);
        ::setenv("CUPS_SERVER", c.first.c_str(), 1);
        const std::size_t jobs = JobsOn(kStoppedA);
        PrintOn(kStoppedA);
        const int job = gServer->NewestJob(kStoppedA);
        ASSERT_EQ(JobsOn(kStoppedA), jobs + 1) << Told();
        ASSERT_EQ(printing::RecordedJobs().size(), 1u);
        EXPECT_EQ(printing::RecordedJobs()[0].printerUuid.rfind("urn:uuid:", 0), 0u)
            << "the queue's identity is kept: " << printing::RecordedJobs()[0].printerUuid;

        ::setenv("CUPS_SERVER", c.then.c_str(), 1);
        script.answers = {ui::Answer::No};
        PrintOn(kStoppedA);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(job))) << script.questions[0];
        EXPECT_TRUE(Contains(script.questions[0], "まだ終わっていません")) << script.questions[0];
        EXPECT_EQ(JobsOn(kStoppedA), jobs + 1) << Told();
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
    }
}

// A recorded job whose queue had another identity than the queue its names
// reach now (a queue deleted and made again; another computer's of the
// same name): whether its number came or not, the follower at a start and
// the next print of the same report leave it alone; nothing is asked or
// told of it, and it stays in the record.
TEST_F(EarlierJobs, AJobOfAnotherQueueOfTheSameNameIsLeftAlone)
{
    PrintOn(kStoppedA);
    ASSERT_GT(gServer->NewestJob(kStoppedA), before_) << Told();
    ASSERT_EQ(printing::RecordedJobs().size(), 1u);
    const printing::RecordedJob mine = printing::RecordedJobs()[0];
    ASSERT_FALSE(mine.printerUuid.empty());
    printing::StopFollowingJobs();
    printing::ForgetJobsOfThisRun();
    Command(std::string("cancel -a ") + kStoppedA);

    for (const int number : {9999, 0}) {
        SCOPED_TRACE(number ? "its number came" : "its answer never came");
        printing::RecordedJob gone = mine;
        gone.printerUuid = printing::NewJobUuid();
        gone.jobUuid = printing::NewJobUuid();
        gone.jobId = number;
        gone.followedBy.clear();
        WriteRecord({gone});
        printing::FollowJobsKeptAtStart();
        ASSERT_TRUE(printtest::WaitFor([] { return printing::FollowedJobs() == 0; }, 30s)) << "the job is still followed";
        EXPECT_TRUE(InFile(gone.jobUuid)) << "the follower let go of it; " << Told();
        ExpectThePrintLeavesAlone(gone);
        Command(std::string("cancel -a ") + kStoppedA);
    }
}

// A queue deleted and made again under the same name is another queue: the
// job that waited on the old one (gone with it) is neither told by the
// follower nor asked about by the next print of the same report, and stays
// in the record.
TEST_F(EarlierJobs, AQueueMadeAgainIsAnotherQueue)
{
    constexpr const char* kRemade = "kv-remade";
    const auto make = [&] {
        return Command(std::string("lpadmin -p ") + kRemade + " -v file:///dev/null -E") == 0 &&
               Command(std::string("cupsdisable ") + kRemade) == 0;
    };
    struct Removed {
        ~Removed() { Command(std::string("lpadmin -x ") + kRemade); }
    } removed;
    ASSERT_TRUE(make());
    PrintOn(kRemade);
    ASSERT_EQ(printing::RecordedJobs().size(), 1u) << Told();
    const printing::RecordedJob job = printing::RecordedJobs()[0];
    ASSERT_GT(job.jobId, 0) << Told();
    // Made again while nothing looks: a look between would find no queue.
    printing::StopFollowingJobs();
    script.messages.clear();
    script.notices.clear();

    ASSERT_EQ(Command(std::string("lpadmin -x ") + kRemade), 0);
    ASSERT_TRUE(make());
    printing::FollowJobsKeptAtStart();
    ASSERT_EQ(printing::FollowedJobs(), 1u);
    ASSERT_TRUE(printtest::WaitFor([] { return printing::FollowedJobs() == 0; }, 30s)) << "the job is still followed";
    EXPECT_TRUE(InFile(job.jobUuid)) << "the follower let go of it; " << Told();
    EXPECT_FALSE(Contains(Told(), "ジョブ " + std::to_string(job.jobId))) << Told();

    script.answers = {ui::Answer::No};
    PrintOn(kRemade);
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    const auto jobs = gServer->Jobs(kRemade);
    EXPECT_EQ(std::count_if(jobs.begin(), jobs.end(), [&](const auto& j) { return j.id > job.jobId; }), 1) << Told();
    EXPECT_TRUE(InFile(job.jobUuid)) << "the print let go of it";
}

// A job another open program follows (a process of the test's stands for
// it) is that program's: this one's start does not take it, nor does a look
// at the next print, which still asks about it. Once that program has
// ended, the next start takes it, and its cancellation is told once.
TEST_F(EarlierJobs, AJobAnotherOpenProgramFollowsIsToldByThatOne)
{
    PrintOn(kStoppedA);
    const int job = gServer->NewestJob(kStoppedA);
    ASSERT_GT(job, before_) << Told();
    ASSERT_EQ(printing::RecordedJobs().size(), 1u);
    printing::RecordedJob followed = printing::RecordedJobs()[0];
    printing::StopFollowingJobs();
    printing::ForgetJobsOfThisRun();

    pid_t other = printtest::StartProcess({"sleep", "600"}, "/dev/null");
    ASSERT_GT(other, 0);
    followed.followedBy = printing::RunningProgram(other);
    ASSERT_FALSE(followed.followedBy.empty());
    WriteRecord({followed});

    printing::FollowJobsKeptAtStart();
    EXPECT_EQ(printing::FollowedJobs(), 0u) << "the start took the other program's job";
    script.answers = {ui::Answer::No};
    PrintOn(kStoppedA);
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(job))) << script.questions[0];
    EXPECT_EQ(printing::FollowedJobs(), 0u) << "the look took the other program's job";
    EXPECT_FALSE(printing::OwnJob(followed.jobUuid));

    printtest::EndProcess(other);
    printing::FollowJobsKeptAtStart();
    EXPECT_EQ(printing::FollowedJobs(), 1u);
    script.messages.clear();
    ASSERT_EQ(Command("cancel " + std::to_string(job)), 0);
    const auto told = [&] {
        return std::count_if(script.messages.begin(), script.messages.end(), [&](const auto& m) {
            return Contains(m.text, "ジョブ " + std::to_string(job)) &&
                   Contains(m.text, "印刷されませんでした");
        });
    };
    ASSERT_TRUE(printtest::WaitFor([&] { return told() > 0; }, 30s)) << Told();
    EXPECT_EQ(told(), 1) << Told();
}

// A record written before the port was kept names the host alone: its job
// is looked at on that host at the default port, by the follower that
// talked to another port just before and by the look at a print; a print to
// the same host at another port is another server's, and asks nothing of
// that job.
TEST_F(EarlierJobs, AServerRecordedWithoutItsPortIsAtTheDefaultPort)
{
    const SilentServer standardPort(631);
    if (!standardPort.Listening()) GTEST_SKIP() << "port 631 of the loopback is taken";
    printing::SetPatience(3s);
    ::setenv("CUPS_SERVER", ("127.0.0.1:" + std::to_string(gPort)).c_str(), 1);
    PrintOn(kStoppedA);
    const int job = gServer->NewestJob(kStoppedA);
    ASSERT_GT(job, before_) << Told();
    ASSERT_EQ(printing::RecordedJobs().size(), 1u);
    // The follower's thread has talked to the server's own port.
    ASSERT_TRUE(printtest::WaitFor([] { return printing::FollowedJobs() == 1; }, 10s));

    printing::RecordedJob old = printing::RecordedJobs()[0];
    old.server = "127.0.0.1";
    old.printerUri = "ipp://127.0.0.1/printers/" + std::string(kStoppedA);
    old.printerUuid.clear();  // kept by that version neither
    old.jobUuid = printing::NewJobUuid();
    old.told.clear();
    printing::RecordJob(old);
    printing::FollowJob(old, {});
    ASSERT_TRUE(printtest::WaitFor([&] { return standardPort.Heard() > 0; }, 20s))
        << "the follower looked elsewhere than port 631; " << Told();
    EXPECT_FALSE(Noticed("もうありません")) << Told();

    script.answers = {ui::Answer::No};
    const int accepted = standardPort.Heard();
    PrintOn(kStoppedA);
    // The print looks only at its own server; the one at the default port
    // is asked beside it.
    EXPECT_TRUE(printtest::WaitFor([&] { return standardPort.Heard() > accepted; }, 20s))
        << "nothing went to port 631 beside the print";
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    const std::string& q = script.questions[0];
    EXPECT_TRUE(Contains(q, "ジョブ " + std::to_string(job))) << q;
    EXPECT_FALSE(Contains(q, "確かめられませんでした")) << q;
    EXPECT_TRUE(Recorded(old.jobUuid)) << "a job not asked about is kept";
}

}  // namespace
