// The record of jobs handed over and not yet seen done keeps the newest
// jobs only: recorded by this run past the cap, or left in the file past it
// by an older or another program, the oldest go at the next change and the
// newest stay, in the order they came. Each job says whose computer's it
// is and which program tells of it; a look leaves what the follower noted.
#include "model/settings_store.h"
#include "printing/conversation.h"
#include "printing/job_record.h"
#include "tests/printing/processes.h"
#include "tests/printing/record_file.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using printing::RecordedJob;

// Job n, told apart by its identity.
RecordedJob Job(int n)
{
    RecordedJob j;
    j.printer = "kv-record";
    j.printerUri = "ipp://localhost/printers/kv-record";
    j.jobName = "計算書 " + std::to_string(n);
    char uuid[64];
    std::snprintf(uuid, sizeof uuid, "urn:uuid:00000000-0000-4000-8000-%012d", n);
    j.jobUuid = uuid;
    j.requestingUser = "kv";
    j.jobId = n;
    return j;
}

std::vector<std::string> Uuids(const std::vector<RecordedJob>& jobs)
{
    std::vector<std::string> out;
    for (const RecordedJob& j : jobs) out.push_back(j.jobUuid);
    return out;
}

// Jobs first..last, oldest first.
std::vector<std::string> Uuids(int first, int last)
{
    std::vector<std::string> out;
    for (int n = first; n <= last; ++n) out.push_back(Job(n).jobUuid);
    return out;
}

using printtest::WriteRecord;

// The identities in the file, in its order: what the next start reads.
std::vector<std::string> UuidsInFile()
{
    std::ifstream in(printing::JobRecordPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<std::string> out;
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(bytes.str())).object()["jobs"].toArray())
        out.push_back(v.toObject()["jobUuid"].toString().toStdString());
    return out;
}

class JobRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("kv-job-record-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // The record is kept beside the settings: the test's own.
        model::SetUserSettingsFolder(QString::fromStdString(dir_.string()));
    }
    void TearDown() override
    {
        Clear();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Nothing recorded, in this run nor in the file.
    static void Clear()
    {
        printing::ForgetJobsOfThisRun();
        std::error_code ec;
        fs::remove(printing::JobRecordPath(), ec);
    }

private:
    fs::path dir_;
};

// Jobs 1..left in the file from before this run, then the next ones
// recorded by this run, then one settled: the file keeps the newest 50 at
// each change, oldest first, and this run reads what the file keeps.
TEST_F(JobRecord, TheNewestFiftyJobsAreKeptInOrder)
{
    const struct {
        const char* name;
        int left;      // in the file before this run
        int recorded;  // by this run
        int settled;   // then; 0: none
        int first, last, without;  // kept: first..last but `without`
    } cases[] = {
        {"51 recorded", 0, 51, 0, 2, 51, 0},
        {"52 recorded", 0, 52, 0, 3, 52, 0},
        {"51 recorded, one of them settled", 0, 51, 40, 2, 51, 40},
        {"50 in the file, one recorded", 50, 1, 0, 2, 51, 0},
        {"50 in the file, two recorded", 50, 2, 0, 3, 52, 0},
        {"a file of 55, one recorded", 55, 1, 0, 7, 56, 0},
        {"a file of 55, its newest settled", 55, 0, 55, 5, 54, 0},
        {"a file of 51, its oldest settled", 51, 0, 1, 2, 51, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        std::vector<RecordedJob> left;
        for (int n = 1; n <= c.left; ++n) left.push_back(Job(n));
        if (!left.empty()) WriteRecord(left);
        // A record left with more than the cap is read as it is.
        EXPECT_EQ(Uuids(printing::RecordedJobs()), Uuids(1, c.left));

        for (int n = c.left + 1; n <= c.left + c.recorded; ++n) printing::RecordJob(Job(n));
        if (c.settled > 0) printing::SettleJob(Job(c.settled).jobUuid);

        std::vector<std::string> kept = Uuids(c.first, c.last);
        if (c.without > 0) std::erase(kept, Job(c.without).jobUuid);
        EXPECT_EQ(UuidsInFile(), kept);
        // What the file let go of, this run's own jobs too, is gone.
        EXPECT_EQ(Uuids(printing::RecordedJobs()), kept);
    }
}

// A job recorded again (its number came) stays where it was among the
// newest, the file still at the cap.
TEST_F(JobRecord, AJobRecordedAgainKeepsItsPlace)
{
    for (int n = 1; n <= 51; ++n) printing::RecordJob(Job(n));
    RecordedJob again = Job(2);
    again.jobId = 200;
    printing::RecordJob(again);
    EXPECT_EQ(UuidsInFile(), Uuids(2, 51));
    const std::vector<RecordedJob> jobs = printing::RecordedJobs();
    ASSERT_FALSE(jobs.empty());
    EXPECT_EQ(jobs.front().jobUuid, again.jobUuid);
    EXPECT_EQ(jobs.front().jobId, 200);
}

// The jobs as the file keeps them, by identity: what the next start reads,
// another computer's too.
std::vector<RecordedJob> JobsInFile()
{
    std::ifstream in(printing::JobRecordPath(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::vector<RecordedJob> out;
    const QJsonArray jobs = QJsonDocument::fromJson(QByteArray::fromStdString(bytes.str())).object()["jobs"].toArray();
    for (const QJsonValue& v : jobs) {
        const QJsonObject o = v.toObject();
        RecordedJob j;
        j.jobUuid = o["jobUuid"].toString().toStdString();
        j.jobId = o["jobId"].toInt();
        j.server = o["server"].toString().toStdString();
        j.computer = o["computer"].toString().toStdString();
        j.followedBy = o["followedBy"].toString().toStdString();
        for (const QJsonValue& t : o["told"].toArray()) j.told.push_back(t.toString().toStdString());
        out.push_back(j);
    }
    return out;
}

RecordedJob InFile(const std::string& uuid)
{
    for (const RecordedJob& j : JobsInFile())
        if (j.jobUuid == uuid) return j;
    return {};
}

// What the follower noted as told while a look ran beside it stays: the
// look's copy, read before, brings only what the server said (its number).
TEST_F(JobRecord, ALookBesideTheFollowerDoesNotUndoWhatWasTold)
{
    printing::RecordJob(Job(1));
    RecordedJob looked = printing::RecordedJobs().at(0);
    printing::NoteTold(looked.jobUuid, {"用紙がありません"});
    looked.jobId = 70;
    ASSERT_TRUE(printing::UpdateRecordedJob(looked));
    const RecordedJob kept = InFile(looked.jobUuid);
    EXPECT_EQ(kept.jobId, 70);
    EXPECT_EQ(kept.told, std::vector<std::string>{"用紙がありません"});
    EXPECT_EQ(kept.followedBy, printing::RunningProgram(::getpid())) << "who follows it is kept too";
    EXPECT_EQ(printing::RecordedJobs().at(0).told, std::vector<std::string>{"用紙がありません"});
}

// A job seen moved to another queue is kept where it is now, by a look as
// by the follower's note, across a read of the file: its queue, and the
// start it carried from the queue it left, which is no start there; a look
// that saw it where it was recorded leaves the follower's starts.
TEST_F(JobRecord, AJobSeenMovedIsKeptOnTheQueueItIsOnNow)
{
    // As the file has it: what the next start reads.
    const auto read = [](const std::string& uuid) {
        for (const RecordedJob& j : printing::RecordedJobs())
            if (j.jobUuid == uuid) return j;
        return RecordedJob{};
    };
    printing::RecordJob(Job(1));
    RecordedJob seen = printing::RecordedJobs().at(0);
    seen.processingAt = 100;
    printing::NoteProgress(seen);
    RecordedJob looked = seen;
    looked.processingAt = 0;
    ASSERT_TRUE(printing::UpdateRecordedJob(looked));
    EXPECT_EQ(read(seen.jobUuid).processingAt, 100) << "a look where it was recorded undid the follower's start";

    RecordedJob moved = seen;
    moved.printer = "kv-moved-to";
    moved.printerUri = "ipp://localhost/printers/kv-moved-to";
    moved.printerUuid = "urn:uuid:7a2c0b14-5f11-4e4b-9d55-3c3f0a1e0002";
    moved.processingAt = 0;
    moved.startedElsewhere = 100;
    ASSERT_TRUE(printing::UpdateRecordedJob(moved));
    RecordedJob kept = read(seen.jobUuid);
    EXPECT_EQ(kept.printer, moved.printer);
    EXPECT_EQ(kept.printerUri, moved.printerUri);
    EXPECT_EQ(kept.printerUuid, moved.printerUuid);
    EXPECT_EQ(kept.processingAt, 0);
    EXPECT_EQ(kept.startedElsewhere, 100);

    RecordedJob back = moved;
    back.printer = "kv-record";
    back.printerUri = Job(1).printerUri;
    back.printerUuid.clear();
    back.startedElsewhere = 0;
    back.processingAt = 200;
    printing::NoteProgress(back);
    kept = read(seen.jobUuid);
    EXPECT_EQ(kept.printer, back.printer);
    EXPECT_EQ(kept.printerUri, back.printerUri);
    EXPECT_EQ(kept.printerUuid, "");
    EXPECT_EQ(kept.startedElsewhere, 0);
    EXPECT_EQ(kept.processingAt, 200);
}

// A job sent to a computer's own server (its socket, its loopback, its own
// name) is recorded with the computer; one on a server of the network is
// everyone's.
TEST_F(JobRecord, AJobOnAComputersOwnServerIsRecordedWithTheComputer)
{
    char name[256] = {};
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    const struct {
        std::string server;
        bool own;
    } cases[] = {
        {"/run/cups/cups.sock", true},
        {"localhost:631", true},
        {"LOCALHOST", true},
        {"127.0.0.1:8631", true},
        {"[::1]:631", true},
        {std::string(name) + ":631", true},
        {"", true},
        {"printhost:631", false},
        {"printhost", false},
        {"192.168.10.5:631", false},
        {"[fd00::5]:631", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.server);
        RecordedJob j = Job(++n);
        j.server = c.server;
        printing::RecordJob(j);
        EXPECT_EQ(InFile(j.jobUuid).computer, c.own ? printing::ThisComputer() : std::string());
    }
    EXPECT_FALSE(printing::ThisComputer().empty());
}

// Another computer's job on its own server (named alike: the same socket)
// is not read here, and stays in the file as it was whatever this computer
// records, settles or takes; a record from before, without the computer,
// is this computer's.
TEST_F(JobRecord, AnotherComputersJobOnItsOwnServerIsLeftAsItIs)
{
    RecordedJob theirs = Job(1);
    theirs.server = "/run/cups/cups.sock";
    theirs.computer = "another-computer";
    theirs.told = {"用紙がありません"};
    RecordedJob before = Job(2);
    before.server = "/run/cups/cups.sock";
    RecordedJob network = Job(3);
    network.server = "printhost:631";
    network.computer = "";
    WriteRecord({theirs, before, network});

    EXPECT_EQ(Uuids(printing::RecordedJobs()), (std::vector<std::string>{before.jobUuid, network.jobUuid}));
    printing::TakeJobsKeptAtStart();
    EXPECT_FALSE(printing::OwnJob(theirs.jobUuid));
    EXPECT_TRUE(printing::OwnJob(before.jobUuid));
    printing::RecordJob(Job(4));
    printing::SettleJob(before.jobUuid);
    printing::NoteTold(theirs.jobUuid, {});
    printing::SettleJob(theirs.jobUuid);

    EXPECT_EQ(UuidsInFile(), (std::vector<std::string>{theirs.jobUuid, network.jobUuid, Job(4).jobUuid}));
    const RecordedJob kept = InFile(theirs.jobUuid);
    EXPECT_EQ(kept.computer, "another-computer");
    EXPECT_TRUE(kept.followedBy.empty());
    EXPECT_EQ(kept.told, theirs.told);
}

// A job is told by one program: a start takes a kept job unless another
// program that is open follows it. A program on this computer is asked;
// one on another computer cannot be, and keeps its job. Once the program
// that followed a job has ended, the next start takes it.
TEST_F(JobRecord, AStartTakesOnlyTheJobsNoOpenProgramFollows)
{
    pid_t open = printtest::StartProcess({"sleep", "600"}, "/dev/null");
    pid_t ended = printtest::StartProcess({"sleep", "600"}, "/dev/null");
    ASSERT_GT(open, 0);
    ASSERT_GT(ended, 0);
    const std::string openProgram = printing::RunningProgram(open);
    const std::string endedProgram = printing::RunningProgram(ended);
    ASSERT_FALSE(openProgram.empty());
    ASSERT_NE(openProgram, endedProgram);
    printtest::EndProcess(ended);
    EXPECT_EQ(printing::RunningProgram(ended), "") << "an ended process is no program";
    const std::string me = printing::RunningProgram(::getpid());

    const struct {
        const char* name;
        std::string followedBy;
        bool taken;
    } cases[] = {
        {"followed by none", "", true},
        {"followed by a program that ended", endedProgram, true},
        {"followed by this program", me, true},
        {"followed by an open program", openProgram, false},
        {"followed by a program of another computer",
         "another-computer " + openProgram.substr(openProgram.find(' ') + 1), false},
        {"followed by a program of an earlier boot", printing::ThisComputer() + " 0-0-0 " + std::to_string(open) +
                                                           openProgram.substr(openProgram.rfind(' ')), true},
    };
    std::vector<RecordedJob> jobs;
    for (const auto& c : cases) {
        RecordedJob j = Job(static_cast<int>(jobs.size()) + 1);
        j.followedBy = c.followedBy;
        jobs.push_back(j);
    }
    WriteRecord(jobs);
    printing::TakeJobsKeptAtStart();
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(printing::OwnJob(jobs[i].jobUuid), cases[i].taken);
        EXPECT_EQ(InFile(jobs[i].jobUuid).followedBy, cases[i].taken ? me : cases[i].followedBy);
    }

    printtest::EndProcess(open);
    printing::TakeJobsKeptAtStart();
    EXPECT_TRUE(printing::OwnJob(jobs[3].jobUuid)) << "the open program ended";
    EXPECT_FALSE(printing::OwnJob(jobs[4].jobUuid)) << "another computer's program is not seen to end";
}

// A program that ends lets go of the jobs it tells of, and of no other
// program's: a program on another computer, which cannot see it end, takes
// them at its next start.
TEST_F(JobRecord, AProgramThatEndsLetsGoOfItsJobsOnly)
{
    pid_t other = printtest::StartProcess({"sleep", "600"}, "/dev/null");
    ASSERT_GT(other, 0);
    RecordedJob theirs = Job(2);
    theirs.followedBy = printing::RunningProgram(other);
    WriteRecord({theirs});
    printing::RecordJob(Job(1));
    ASSERT_EQ(InFile(Job(1).jobUuid).followedBy, printing::RunningProgram(::getpid()));

    printing::LetGoOfFollowedJobs();
    EXPECT_EQ(InFile(Job(1).jobUuid).followedBy, "");
    EXPECT_EQ(InFile(theirs.jobUuid).followedBy, theirs.followedBy);
    printtest::EndProcess(other);
}

// The identity of its queue is kept with a job, and a record of an earlier
// version, without it, is read as it is.
TEST_F(JobRecord, TheQueuesIdentityIsKeptWithTheJob)
{
    RecordedJob known = Job(1);
    known.printerUuid = "urn:uuid:7a2c0b14-5f11-4e4b-9d55-3c3f0a1e0001";
    printing::RecordJob(known);
    RecordedJob before = Job(2);
    WriteRecord({printing::RecordedJobs().at(0), before});
    const std::vector<RecordedJob> jobs = printing::RecordedJobs();
    ASSERT_EQ(Uuids(jobs), (std::vector<std::string>{known.jobUuid, before.jobUuid}));
    EXPECT_EQ(jobs[0].printerUuid, known.printerUuid);
    EXPECT_EQ(jobs[1].printerUuid, "");
}

// Whether a recorded job is of the printer a print goes to: by the queue's
// identity whatever name reached the server, by the names where either has
// none, and unknown until the print's queue's identity is learnt where only
// that can tell; a job whose names reach a queue of another identity is
// another queue's, left alone.
TEST(RecordedPrinter, IsKnownByItsQueuesIdentityWhateverNameReachedIt)
{
    using printing::JobPrinter;
    const std::string a = "urn:uuid:00000000-0000-4000-8000-00000000000a";
    const std::string b = "urn:uuid:00000000-0000-4000-8000-00000000000b";
    const std::string socket = "/run/kv/cups.sock";
    const struct {
        const char* name;
        std::string jobServer, jobPrinter, jobUuid;
        printing::PrintTarget target;
        JobPrinter is;
    } cases[] = {
        {"the socket, then the loopback port", socket, "kv-a", a, {"127.0.0.1:8631", "kv-a", a}, JobPrinter::Same},
        {"the loopback by name, then the socket", "localhost:8631", "kv-a", a, {socket, "kv-a", a}, JobPrinter::Same},
        {"an IPv4 address as IPv6", "[::ffff:127.0.0.1]:8631", "kv-a", a, {"ip6-localhost:8631", "kv-a", a},
         JobPrinter::Same},
        {"an instance of the same queue", socket, "kv-a/draft", a, {"127.0.0.1:8631", "KV-A", a}, JobPrinter::Same},
        {"the same names, a queue made anew", socket, "kv-a", a, {socket, "kv-a", b}, JobPrinter::Another},
        {"the same names, the host without its port", "printhost", "kv-a", a, {"printhost:631", "KV-A", b},
         JobPrinter::Another},
        {"another name, another queue", socket, "kv-a", a, {"127.0.0.1:8631", "kv-a", b}, JobPrinter::Other},
        {"another printer of the same server", socket, "kv-a", a, {socket, "kv-b", b}, JobPrinter::Other},
        {"a record from before, the same names", "printhost", "kv-a", "", {"printhost:631", "kv-a", a},
         JobPrinter::Same},
        {"a record from before, another name", socket, "kv-a", "", {"127.0.0.1:8631", "kv-a", a}, JobPrinter::Other},
        {"a record from before, another printer", socket, "kv-a", "", {socket, "kv-b", a}, JobPrinter::Other},
        {"the identity not learnt, the same names", socket, "kv-a", a, {socket, "kv-a", ""}, JobPrinter::Same},
        {"the identity not learnt, another name", socket, "kv-a", a, {"localhost:8631", "KV-A", ""}, JobPrinter::Unknown},
        {"the identity not learnt, another name and printer", socket, "kv-a", a, {"localhost:8631", "kv-b", ""},
         JobPrinter::Other},
        {"the default printer not learnt", socket, "kv-a", a, {socket, "", ""}, JobPrinter::Same},
        {"the default printer not learnt, another name", socket, "kv-a", a, {"localhost:8631", "", ""},
         JobPrinter::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordedJob j = Job(1);
        j.server = c.jobServer;
        j.printer = c.jobPrinter;
        j.printerUuid = c.jobUuid;
        EXPECT_EQ(printing::PrinterOfJob(j, c.target), c.is);
    }
}

// A server recorded without its port is at the default port, whatever
// port the thread talked to before; a recorded port is kept; none recorded
// is the server of the moment.
TEST(RecordedServer, AServerWithoutItsPortIsAtTheDefaultPort)
{
    const struct {
        const char* recorded;
        const char* reached;
    } cases[] = {
        {"printhost", "printhost:631"},
        {"printhost:8631", "printhost:8631"},
        {"127.0.0.1", "127.0.0.1:631"},
        {"[::1]", "[::1]:631"},
        {"::1", "[::1]:631"},
        {"[fd00::5]:8631", "[fd00::5]:8631"},
        {"/run/kv/cups.sock", "/run/kv/cups.sock"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recorded);
        EXPECT_EQ(printing::WithDefaultPort(c.recorded), c.reached);
        std::string got;
        std::thread([&] {
            printing::GuardThread(nullptr, "127.0.0.1:18331");
            printing::ReachServer(c.recorded);
            got = printing::ServerAsReached();
        }).join();
        EXPECT_EQ(got, c.reached);
    }
    const char* setting = std::getenv("CUPS_SERVER");
    ::setenv("CUPS_SERVER", "/run/kv/of-the-moment.sock", 1);
    std::string got;
    std::thread([&] {
        printing::GuardThread(nullptr, "127.0.0.1:18331");
        printing::ReachServer("");
        got = printing::ServerAsReached();
    }).join();
    if (setting) ::setenv("CUPS_SERVER", setting, 1);
    else ::unsetenv("CUPS_SERVER");
    EXPECT_EQ(got, "/run/kv/of-the-moment.sock");
}

}  // namespace
