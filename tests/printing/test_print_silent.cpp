// A print server that has fallen silent stays off the path of a print that
// goes elsewhere: jobs recorded on a server that takes links and never
// answers, and on one whose name no name server answers for, hold no print
// to a server that answers. A print to a server that does not answer is
// told once, with nothing asked first; 中止 says that nothing was printed;
// the wait names what it waits for and counts down to its end. A print
// with nothing chosen asks only about the printer it goes to; a chosen
// printer the server reached does not have is told naming that server. A
// server silent too long lets the jobs kept for it go, told once; any
// answer of a server (a print it took, a look at a job, the question
// whether it answers) ends its silence, and a short silence after that
// lets nothing go.
//
// Its own main: as root the executable first moves into a network and a
// mount namespace of its own, before any thread starts, so that a name
// server of the test's own can stand in /etc/resolv.conf for a test.
#include "model/failure.h"
#include "printing/conversation.h"
#include "printing/earlier_jobs.h"
#include "printing/job_follower.h"
#include "printing/job_record.h"
#include "printing/printers.h"
#include "printing/server_silence.h"
#include "reports/frmPrint.h"
#include "tests/platform/ui/scripted_ui.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/own_namespaces.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"
#include "tests/printing/silent_server.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using printtest::Contains;
using printtest::PrintProxy;
using printtest::SilentServer;

constexpr const char* kHere = "kv-here";
constexpr const char* kSlow = "kv-slow";
constexpr const char* kStoppedA = "kv-stopped-a";
constexpr const char* kStoppedB = "kv-stopped-b";
// A silence an earlier run kept, older than the week that lets jobs go.
constexpr std::time_t kWeekAndADay = 8 * 24 * 60 * 60;

// A name only the test's own name server is asked for.
constexpr const char* kUnresolved = "office-print.example.test";

printtest::Isolation gIsolation;

int gPort = 0;
printtest::BackendFolder* gBackend = nullptr;
printtest::PrivatePrintServer* gServer = nullptr;

int Command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// For the life of a test, /etc/resolv.conf names a name server on the
// loopback that reads every question and answers none.
class DeadNameServer {
public:
    DeadNameServer() : dns_(53, SOCK_DGRAM)
    {
        if (!gIsolation.own) {
            reason_ = gIsolation.reason;
            return;
        }
        if (!dns_.Listening()) {
            reason_ = "no name server of the test's own on port 53";
            return;
        }
        file_ = fs::temp_directory_path() / ("kv-resolv-" + std::to_string(::getpid()) + ".conf");
        std::ofstream(file_) << "nameserver 127.0.0.1\n";
        if (::mount(file_.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) != 0) {
            reason_ = std::string("/etc/resolv.conf could not be replaced: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~DeadNameServer()
    {
        if (mounted_) ::umount2("/etc/resolv.conf", MNT_DETACH);
        std::error_code ec;
        if (!file_.empty()) fs::remove(file_, ec);
    }
    DeadNameServer(const DeadNameServer&) = delete;
    DeadNameServer& operator=(const DeadNameServer&) = delete;
    const std::string& Reason() const { return reason_; }
    int Asked() const { return dns_.Heard(); }

private:
    SilentServer dns_;
    fs::path file_;
    bool mounted_ = false;
    std::string reason_;
};

// Waits as a user would, and keeps what each wait said, when.
class WatchingUi : public ui::testing::ForwardingUi {
public:
    explicit WatchingUi(ui::testing::ScriptedUi& script) : ForwardingUi(script) {}
    struct Said {
        Clock::time_point at;
        std::string status;
    };
    struct Wait {
        Clock::time_point start;
        Clock::time_point end;
        std::vector<Said> said;
    };
    ui::WaitEnd wait(const ui::WaitRequest& request) override
    {
        Wait w;
        w.start = Clock::now();
        ui::WaitEnd end = ui::WaitEnd::Finished;
        // A wait that never ends fails the test instead of hanging it.
        const auto backstop = w.start + 60s;
        while (!request.finished()) {
            if (request.status) w.said.push_back({Clock::now(), request.status()});
            if (cancel || Clock::now() > backstop) {
                end = ui::WaitEnd::Cancelled;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(request.intervalMs, 1)));
        }
        w.end = Clock::now();
        waits.push_back(std::move(w));
        return end;
    }
    bool cancel = false;  // 中止 as soon as the wait shows
    std::vector<Wait> waits;
};

class SilentServers : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        if (!gBackend->Made()) GTEST_SKIP() << "no folder for the test's backend";
        if (gPort <= 0) GTEST_SKIP() << "no free port on the loopback";
        for (const char* name : {"LPDEST", "PRINTER"}) ::unsetenv(name);
        StartPrinting();
        ASSERT_EQ(Command(std::string("cupsdisable ") + kStoppedA + " " + kStoppedB), 0);
        ASSERT_EQ(Command(std::string("lpadmin -d ") + kHere), 0);
        for (const char* q : {kHere, kSlow, kStoppedA, kStoppedB}) before_ = std::max(before_, gServer->NewestJob(q));
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty() || !gBackend->Made() || gPort <= 0) return;
        // What was asked beside the prints is done before the next test.
        EXPECT_TRUE(printtest::WaitFor([] { return printing::ServersBeingAsked() == 0; }, 60s));
        ui::SetCurrent(&script);
        printing::SetLongSilence(std::chrono::hours(24 * 7));
        PutBackProcess();
        if (http_t* http = gServer->Connect()) httpClose(http);
        else gServer->Restart();
        for (const char* q : {kHere, kSlow, kStoppedA, kStoppedB}) Command(std::string("cancel -a ") + q);
        Command(std::string("cupsenable ") + kStoppedA + " " + kStoppedB);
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
        const auto start = Clock::now();
        reporttest::PrintFromDialog(*dlg);
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    }
    // A job of the list waiting on a stopped queue, as the record keeps it.
    printing::RecordedJob WaitingJob(const char* queue)
    {
        PrintOn(queue);
        for (const printing::RecordedJob& j : printing::RecordedJobs())
            if (j.printer == queue) return j;
        ADD_FAILURE() << "no job kept for " << queue << "\n" << Told();
        return {};
    }
    // The same print kept for a job on another server.
    static printing::RecordedJob On(printing::RecordedJob job, const std::string& server, const std::string& printer, int id)
    {
        job.server = server;
        job.printer = job.chosen = printer;
        job.printerUri = "ipp://" + server + "/printers/" + printer;
        job.jobUuid = printing::NewJobUuid();
        job.jobId = id;
        printing::RecordJob(job);
        return job;
    }
    static bool Recorded(const std::string& uuid)
    {
        const auto jobs = printing::RecordedJobs();
        return std::any_of(jobs.begin(), jobs.end(), [&](const printing::RecordedJob& j) { return j.jobUuid == uuid; });
    }
    std::size_t JobsOn(const char* queue) const
    {
        const auto jobs = gServer->Jobs(queue);
        return static_cast<std::size_t>(std::count_if(
            jobs.begin(), jobs.end(), [this](const printtest::PrivatePrintServer::Job& j) { return j.id > before_; }));
    }
    // The silence of the server kept as an earlier run left it: one line,
    // the moment since which it is silent, a tab, the server.
    static void KeptSilentSince(const std::string& server, std::time_t since)
    {
        fs::create_directories(fs::path(printing::ServerSilencePath()).parent_path());
        std::ofstream(printing::ServerSilencePath(), std::ios::trunc) << static_cast<long long>(since) << '\t' << server
                                                                       << '\n';
        ASSERT_EQ(printing::SilentSince(server), std::optional<std::time_t>(since));
    }
    bool Noticed(const std::string& part) const
    {
        return std::any_of(script.notices.begin(), script.notices.end(), [&](const std::string& n) { return Contains(n, part); });
    }
    std::size_t MessagesWith(const std::string& part) const
    {
        return static_cast<std::size_t>(std::count_if(script.messages.begin(), script.messages.end(),
                                                      [&](const auto& m) { return Contains(m.text, part); }));
    }
    int before_ = 0;
};

// Jobs recorded by an earlier run on a server that takes links and never
// answers and on one whose name the name server never answers for, taken
// by a new run as its own.
class JobsOnSilentServers : public SilentServers {
protected:
    void SetUp() override
    {
        SilentServers::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (!names_.Reason().empty()) GTEST_SKIP() << names_.Reason();
        ASSERT_TRUE(silent_.Listening());
        const printing::RecordedJob kept = WaitingJob(kStoppedA);
        far_ = On(kept, silent_.Address(), "kv-far", 12);
        named_ = On(kept, std::string(kUnresolved) + ":631", "kv-far", 13);
        // A new run: it takes what was kept as its own and follows it.
        printing::StopFollowingJobs();
        printing::TakeJobsKeptAtStart();
        printing::FollowJobsKeptAtStart();
    }
    const DeadNameServer names_;
    const SilentServer silent_;
    printing::RecordedJob far_;
    printing::RecordedJob named_;
};

// The first print of the run to the server that answers, and the next, go
// out within about a second of the click, with nothing asked or told of
// the other servers' jobs, which stay kept.
TEST_F(JobsOnSilentServers, HoldNoPrintToAServerThatAnswers)
{
    for (int print = 1; print <= 2; ++print) {
        SCOPED_TRACE("print " + std::to_string(print));
        const auto took = PrintOn(kHere);
        EXPECT_LT(took, 3s) << "the print waited on a server it does not go to";
        EXPECT_TRUE(script.questions.empty()) << script.questions.front();
        EXPECT_TRUE(script.messages.empty()) << Told();
        EXPECT_EQ(JobsOn(kHere), static_cast<std::size_t>(print)) << Told();
    }
    EXPECT_TRUE(Recorded(far_.jobUuid) && Recorded(named_.jobUuid)) << "a job nothing was learnt of is kept";
}

// Beside them, the end of a print to the server that answers is said
// within seconds.
TEST_F(JobsOnSilentServers, LeaveTheEndOfAnotherJobToBeSaidWithinSeconds)
{
    PrintOn(kSlow);
    ASSERT_EQ(JobsOn(kSlow), 1u) << Told();
    const std::string job = "ジョブ " + std::to_string(gServer->NewestJob(kSlow));
    EXPECT_TRUE(printtest::WaitFor([&] { return Noticed(job) && Noticed("印刷が終わりました"); }, 15s))
        << "the end of the print was not said within seconds\n"
        << Told();
}

// A print to a server that does not answer, with an earlier job of the same
// report recorded there: told once, as the print's failure, with nothing
// asked first, within about the patience (the name's lookup too); the
// earlier job stays kept.
TEST_F(SilentServers, APrintToAServerThatDoesNotAnswerIsToldOnceWithNothingAsked)
{
    const DeadNameServer names;
    if (!names.Reason().empty()) GTEST_SKIP() << names.Reason();
    const SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    const int closed = printtest::FreeLoopbackPort();
    const printing::RecordedJob kept = WaitingJob(kStoppedA);
    constexpr auto kPatience = 3s;
    printing::SetPatience(kPatience);
    const struct {
        const char* name;
        std::string server;
        const char* told;
    } cases[] = {
        {"takes links and never answers", silent.Address(), "プリントサーバーが応答しません"},
        {"its name is never answered for", std::string(kUnresolved) + ":631", "プリントサーバーが応答しません"},
        {"nothing listens", "127.0.0.1:" + std::to_string(closed), "プリントサーバー（CUPS）が動いていません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const printing::RecordedJob there = On(kept, c.server, "kv-far", 21);
        ::setenv("CUPS_SERVER", c.server.c_str(), 1);
        script.answers = {ui::Answer::Yes};
        const auto took = PrintOn("kv-far");
        ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
        EXPECT_TRUE(script.questions.empty()) << script.questions.front();
        ASSERT_EQ(script.messages.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.messages[0].text, "印刷できませんでした")) << script.messages[0].text;
        EXPECT_TRUE(Contains(script.messages[0].text, c.told)) << script.messages[0].text;
        EXPECT_TRUE(script.notices.empty()) << Told();
        EXPECT_LT(took, kPatience + 3s);
        EXPECT_TRUE(Recorded(there.jobUuid));
        printing::SettleJob(there.jobUuid);
    }
}

// 中止 in the wait, in the look at the earlier print and in the print
// itself: nothing was printed, and the user is told so, as いいえ does.
TEST_F(SilentServers, CancelInTheWaitSaysNothingWasPrinted)
{
    const SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    const printing::RecordedJob kept = WaitingJob(kStoppedA);
    WatchingUi watching(script);
    watching.cancel = true;
    ui::SetCurrent(&watching);
    const struct {
        const char* name;
        bool earlierJob;
    } cases[] = {{"in the look at an earlier print", true}, {"in the print", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printing::RecordedJob there;
        if (c.earlierJob) there = On(kept, silent.Address(), "kv-far", 31);
        ::setenv("CUPS_SERVER", silent.Address().c_str(), 1);
        watching.waits.clear();
        PrintOn("kv-far");
        ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
        EXPECT_FALSE(watching.waits.empty());
        EXPECT_TRUE(script.questions.empty()) << script.questions.front();
        EXPECT_TRUE(script.messages.empty()) << Told();
        ASSERT_EQ(script.notices.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.notices[0], "を印刷しませんでした。")) << script.notices[0];
        if (c.earlierJob) {
            EXPECT_TRUE(Recorded(there.jobUuid));
            printing::SettleJob(there.jobUuid);
        }
    }
}

// A print with no printer chosen, to a server that takes the link and never
// answers: the wait says it asks for the default printer, never as if that
// were a printer's name.
TEST_F(SilentServers, TheWaitForTheDefaultPrinterNamesItAsSuch)
{
    const SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    printing::SetPatience(2s);
    WatchingUi watching(script);
    ui::SetCurrent(&watching);
    ::setenv("CUPS_SERVER", silent.Address().c_str(), 1);
    PrintOn("");
    ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
    std::string said;
    for (const WatchingUi::Wait& w : watching.waits)
        for (const WatchingUi::Said& s : w.said)
            if (said.find(s.status) == std::string::npos) said += s.status + "\n";
    EXPECT_TRUE(Contains(said, "既定のプリンタを問い合わせています")) << said << Told();
    EXPECT_FALSE(Contains(said, "「既定のプリンタ」")) << said;
}

// The wait before a print to a server whose name is never answered for
// names the report and the printer it waits for, and its countdown reaches
// 0 as the wait ends, not seconds before.
TEST_F(SilentServers, TheWaitNamesWhatItWaitsForAndCountsDownToItsEnd)
{
    const DeadNameServer names;
    if (!names.Reason().empty()) GTEST_SKIP() << names.Reason();
    const printing::RecordedJob kept = WaitingJob(kStoppedA);
    const std::string server = std::string(kUnresolved) + ":631";
    On(kept, server, "kv-far", 41);
    printing::SetPatience(4s);
    WatchingUi watching(script);
    ui::SetCurrent(&watching);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    PrintOn("kv-far");
    ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
    // The wait of the look at the earlier print.
    const auto look = std::find_if(watching.waits.begin(), watching.waits.end(), [](const WatchingUi::Wait& w) {
        return !w.said.empty() && Contains(w.said.front().status, "前回の印刷");
    });
    ASSERT_NE(look, watching.waits.end()) << Told();
    const WatchingUi::Wait& w = *look;
    EXPECT_TRUE(Contains(w.said.front().status, "「" + kept.jobName + "」を印刷する前に")) << w.said.front().status;
    EXPECT_TRUE(Contains(w.said.front().status, "プリンタ「kv-far」")) << w.said.front().status;
    const auto zero = std::find_if(w.said.begin(), w.said.end(), [](const WatchingUi::Said& s) { return Contains(s.status, "あと 0 秒"); });
    if (zero != w.said.end()) {
        EXPECT_LT(w.end - zero->at, 900ms) << "the countdown said 0 long before the wait ended";
    }
    const std::string& last = w.said.back().status;
    EXPECT_TRUE(Contains(last, "あと 0 秒") || Contains(last, "あと 1 秒")) << "the wait ended before its countdown: " << last;
    EXPECT_LT(w.end - w.start, 4s + 3s) << "the name's lookup outlasted the patience";
    ASSERT_EQ(script.messages.size(), 1u) << Told();
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
}

// Earlier jobs of the same report wait on two printers; the print server
// stops. A print with nothing chosen is told once that the server does not
// run, nothing asked. Once it is back, the same print asks only about the
// job on the default printer, naming that printer.
TEST_F(SilentServers, AServerThatCameBackIsAskedOnlyAboutThePrinterThePrintGoesTo)
{
    const printing::RecordedJob a = WaitingJob(kStoppedA);
    const printing::RecordedJob b = WaitingJob(kStoppedB);
    ASSERT_EQ(Command(std::string("lpadmin -d ") + kStoppedA), 0);

    gServer->Kill();
    script.answers = {ui::Answer::Yes};
    PrintOn("");
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    ASSERT_EQ(script.messages.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.messages[0].text, "印刷できませんでした")) << script.messages[0].text;

    ASSERT_TRUE(gServer->Restart());
    script.answers = {ui::Answer::No};
    PrintOn("");
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    const std::string& q = script.questions[0];
    EXPECT_TRUE(Contains(q, std::string("プリンタ「") + kStoppedA + "」に印刷します")) << q;
    EXPECT_TRUE(Contains(q, "ジョブ " + std::to_string(a.jobId))) << q;
    EXPECT_FALSE(Contains(q, kStoppedB)) << q;
    EXPECT_TRUE(Noticed("を印刷しませんでした。")) << Told();
    EXPECT_EQ(JobsOn(kStoppedA), 1u);
    EXPECT_TRUE(Recorded(b.jobUuid));
}

// A printer chosen on another server is not on the server reached now: the
// user is told so, naming the server reached (and the one it was chosen
// on, where a kept print shows it), never that it was deleted.
TEST_F(SilentServers, AChosenPrinterMissingOnTheServerReachedIsToldNamingThatServer)
{
    const SilentServer office;
    ASSERT_TRUE(office.Listening());
    printing::SetPatience(3s);
    const std::string reached = "127.0.0.1:" + std::to_string(gPort);
    const struct {
        const char* name;
        bool keptFromOffice;
    } cases[] = {{"nothing kept of it", false}, {"a print of it kept from the other server", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printing::RecordedJob other;
        if (c.keptFromOffice) {
            other.server = office.Address();
            other.printer = other.chosen = "kv-office";
            other.printerUri = "ipp://" + office.Address() + "/printers/kv-office";
            other.jobName = "別の計算書";
            other.jobUuid = printing::NewJobUuid();
            other.jobId = 5;
            printing::RecordJob(other);
        }
        ::setenv("CUPS_SERVER", reached.c_str(), 1);
        PrintOn("kv-office");
        ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
        ASSERT_EQ(script.messages.size(), 1u) << Told();
        const std::string& m = script.messages[0].text;
        EXPECT_TRUE(Contains(m, "プリンタ「kv-office」は、プリントサーバー「" + reached + "」にありません")) << m;
        EXPECT_FALSE(Contains(m, "削除")) << m;
        EXPECT_EQ(Contains(m, "プリントサーバー「" + office.Address() + "」で選んだ"), c.keptFromOffice) << m;
        if (c.keptFromOffice) printing::SettleJob(other.jobUuid);
    }
}

// A server's silence is kept beside the settings, for the next run too;
// once it has lasted the long bound (a week; shortened here), the next
// print lets the job kept for it go, told once, naming the server and the
// job; later prints say nothing more of it.
TEST_F(SilentServers, AServerSilentTooLongLetsItsJobGoToldOnce)
{
    const SilentServer silent;
    ASSERT_TRUE(silent.Listening());
    printing::SetPatience(2s);
    constexpr auto kLong = 3s;
    printing::SetLongSilence(kLong);
    const printing::RecordedJob kept = WaitingJob(kStoppedA);
    const printing::RecordedJob far = On(kept, silent.Address(), "kv-far", 51);
    const auto heard = [&] { return MessagesWith(silent.Address()); };

    PrintOn(kHere);
    ASSERT_TRUE(printtest::WaitFor([] { return printing::ServersBeingAsked() == 0; }, 30s));
    std::stringstream file;
    file << std::ifstream(printing::ServerSilencePath()).rdbuf();
    EXPECT_TRUE(Contains(file.str(), silent.Address())) << "the silence is not kept for the next run: " << file.str();
    EXPECT_EQ(heard(), 0u) << Told();
    EXPECT_TRUE(Recorded(far.jobUuid));

    std::this_thread::sleep_for(kLong);
    PrintOn(kHere);
    ASSERT_TRUE(printtest::WaitFor([&] { return heard() > 0; }, 30s)) << Told();
    const std::string m = script.messages.back().text;
    EXPECT_TRUE(Contains(m, "ジョブ 51")) << m;
    EXPECT_TRUE(Contains(m, "kv-far")) << m;
    EXPECT_FALSE(Recorded(far.jobUuid));
    EXPECT_TRUE(Recorded(kept.jobUuid)) << "a job of a server that answers stays";

    PrintOn(kHere);
    ASSERT_TRUE(printtest::WaitFor([] { return printing::ServersBeingAsked() == 0; }, 30s));
    QApplication::processEvents();
    EXPECT_EQ(heard(), 0u) << Told();
}

// A server an earlier run kept as silent a week ago answers the follower of
// a job kept there: its silence is over. A short silence later (the laptop
// leaves the office) lets the job go nowhere and says nothing of days.
TEST_F(SilentServers, AServerThatAnswersTheFollowerIsSilentNoLonger)
{
    PrintProxy office(gServer->Dir() / "office.sock", gServer->Socket());
    ASSERT_TRUE(office.Running());
    const std::string server = office.Path().string();
    printing::SetPatience(2s);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    const printing::RecordedJob kept = WaitingJob(kStoppedA);
    ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
    ASSERT_EQ(kept.server, server);

    // A new run, with the silence kept by an earlier one.
    printing::StopFollowingJobs();
    KeptSilentSince(server, std::time(nullptr) - kWeekAndADay);
    printing::TakeJobsKeptAtStart();
    printing::FollowJobsKeptAtStart();
    EXPECT_TRUE(printtest::WaitFor([&] { return !printing::SilentSince(server); }, 30s))
        << "the follower was answered and the silence stayed";

    office.Set(PrintProxy::Silent());
    const std::time_t silentFrom = std::time(nullptr);
    PrintOn(kHere);
    ASSERT_TRUE(printtest::WaitFor([] { return printing::ServersBeingAsked() == 0; }, 30s));
    QApplication::processEvents();
    const std::optional<std::time_t> since = printing::SilentSince(server);
    ASSERT_TRUE(since.has_value()) << "the ask beside the print went unanswered and was not kept";
    EXPECT_GE(*since, silentFrom);
    EXPECT_TRUE(Recorded(kept.jobUuid)) << Told();
    EXPECT_EQ(MessagesWith("日以上"), 0u) << Told();
    EXPECT_EQ(MessagesWith("様子を見るのをやめました"), 0u) << Told();
}

// A server kept as silent takes a print: its answer to the print ends the
// silence, though nothing after it is answered (every later link of the
// server passes nothing).
TEST_F(SilentServers, APrintTheServerTookEndsItsSilence)
{
    PrintProxy office(gServer->Dir() / "office.sock", gServer->Socket());
    ASSERT_TRUE(office.Running());
    const std::string server = office.Path().string();
    printing::SetPatience(2s);
    KeptSilentSince(server, std::time(nullptr) - kWeekAndADay);
    PrintProxy::Fault thenSilent = PrintProxy::At(PrintProxy::Action::Notify, IPP_OP_PRINT_JOB);
    thenSilent.thenHoldNewLinks = true;
    office.Set(thenSilent);
    const std::time_t printed = std::time(nullptr);
    ::setenv("CUPS_SERVER", server.c_str(), 1);
    PrintOn(kHere);
    ::setenv("CUPS_SERVER", gServer->Socket().c_str(), 1);
    ASSERT_EQ(JobsOn(kHere), 1u) << Told();
    // The follower's looks after it may have found it silent again since.
    const std::optional<std::time_t> since = printing::SilentSince(server);
    EXPECT_TRUE(!since || *since >= printed) << "silent since " << *since << ", printed at " << printed;
}

// Jobs of an earlier print of the same report kept on a server kept as
// silent: the look at them before the print is the server's answer, also
// where the user then chooses not to print.
TEST_F(SilentServers, TheLookBeforeAPrintEndsASilence)
{
    const std::string server = gServer->Socket().string();
    const printing::RecordedJob printed = WaitingJob(kStoppedA);
    ASSERT_EQ(printed.server, server);
    // Nothing else asks the server: the job of that print is left alone,
    // and the one kept is one whose answer never came.
    printing::StopFollowingJobs();
    printing::SettleJob(printed.jobUuid);
    printing::RecordedJob kept = printed;
    kept.jobUuid = printing::NewJobUuid();
    kept.jobId = 0;
    printing::RecordJob(kept);
    KeptSilentSince(server, std::time(nullptr) - kWeekAndADay);

    script.answers = {ui::Answer::No};
    PrintOn(kStoppedA);
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    EXPECT_EQ(JobsOn(kStoppedA), 1u) << "only the first print is on the server";
    EXPECT_FALSE(printing::SilentSince(server).has_value()) << "the look was answered and the silence stayed";
}

// A job of another server kept, whose answer never came (nothing follows
// it): the question beside a print whether that server answers. An answer,
// a refusal too, ends the silence kept for it and the job stays; no answer
// leaves the silence as it was, a week old, and the job goes, told once.
TEST_F(SilentServers, TheQuestionBesideAPrintEndsASilenceOnlyWhereAnswered)
{
    printing::SetPatience(2s);
    const struct {
        const char* name;
        PrintProxy::Fault fault;
        bool answers;
    } cases[] = {
        {"it answers", {}, true},
        {"it refuses", PrintProxy::At(PrintProxy::Action::Refuse, IPP_OP_CUPS_GET_DEFAULT, 0, IPP_STATUS_ERROR_FORBIDDEN),
         true},
        {"it says nothing", PrintProxy::Silent(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PrintProxy office(gServer->Dir() / "office.sock", gServer->Socket());
        ASSERT_TRUE(office.Running());
        office.Set(c.fault);
        const std::string server = office.Path().string();
        printing::RecordedJob there;
        there.server = server;
        there.printer = there.chosen = "kv-office";
        there.printerUri = "ipp://localhost/printers/kv-office";
        there.jobName = "別の計算書";
        there.jobUuid = printing::NewJobUuid();
        printing::RecordJob(there);
        const std::time_t old = std::time(nullptr) - kWeekAndADay;
        KeptSilentSince(server, old);

        PrintOn(kHere);
        ASSERT_TRUE(printtest::WaitFor([] { return printing::ServersBeingAsked() == 0; }, 30s));
        QApplication::processEvents();
        if (c.answers) {
            EXPECT_FALSE(printing::SilentSince(server).has_value());
            EXPECT_TRUE(Recorded(there.jobUuid));
            EXPECT_EQ(MessagesWith("様子を見るのをやめました"), 0u) << Told();
        } else {
            EXPECT_EQ(printing::SilentSince(server), std::optional<std::time_t>(old));
            EXPECT_FALSE(Recorded(there.jobUuid));
            EXPECT_EQ(MessagesWith("7 日以上応答しないため、前回の印刷「別の計算書」"), 1u) << Told();
        }
        printing::SettleJob(there.jobUuid);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    gIsolation = printtest::Isolate(argc, argv, CLONE_NEWNET | CLONE_NEWNS, "a name server", "ip link set lo up");
    printtest::StartHeadlessWithoutThePrintServer();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    gPort = printtest::FreeLoopbackPort();
    gBackend = static_cast<printtest::BackendFolder*>(::testing::AddGlobalTestEnvironment(new printtest::BackendFolder(
        "kv-cups-slow-", "kvslow", [](const fs::path&) { return printtest::SlowBackendScript(2); })));
    gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
        new printtest::PrivatePrintServer({{kHere, "-v file:///dev/null"},
                                           {kSlow, "-v kvslow:/"},
                                           {kStoppedA, "-v file:///dev/null"},
                                           {kStoppedB, "-v file:///dev/null"}},
                                          {}, "Listen 127.0.0.1:" + std::to_string(gPort) + "\n", {},
                                          gBackend->ServerBinLine())));
    return RUN_ALL_TESTS();
}
