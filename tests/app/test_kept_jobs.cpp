// A job an earlier run of the built program handed over and left waiting is
// followed from the program's next start, on the server it went to, even
// where the user's print server is now another: what became of it meanwhile
// is told in a box the user sees.
#include "tests/app/program_run.h"
#include "tests/platform/kept_environment.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/private_print_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

using namespace apptest;

// A printer whose queue is stopped: what is printed there waits.
constexpr const char* kQueue = "kv-kept";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer({printtest::QueueSpec{kQueue, "-v file:///dev/null"}})));

// How the user's print server came to be another between the two runs.
struct Elsewhere {
    const char* what;
    bool byClientConf;  // the client's configuration names it, not CUPS_SERVER
};
constexpr Elsewhere kElsewhere[] = {
    {"CUPS_SERVER names another server", false},
    {"client.conf names another server", true},
};

class KeptJobs : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
        static const bool ready = std::system(("lpadmin -d " + std::string(kQueue)).c_str()) == 0 &&
                                  std::system(("cupsdisable " + std::string(kQueue)).c_str()) == 0;
        ASSERT_TRUE(ready) << "the queue cannot be made the default and stopped";
    }
    void TearDown() override
    {
        environment.PutBack();
        std::error_code ec;
        if (!home.empty()) fs::remove_all(home, ec);
    }

    fs::path Record() const { return home / "config" / "Vendra" / "SRC_Okv.jobs"; }
    std::string RecordText() const
    {
        std::ostringstream out;
        out << std::ifstream(Record()).rdbuf();
        return out.str();
    }

    testenv::KeptEnvironment environment;
    fs::path home;
};

// Printed at a stopped printer and told so, the job stays in the record when
// the program closes. Put on hold meanwhile, it is told at the next start
// in a box, though the user's print server is now one that does not run.
TEST_F(KeptJobs, AJobLeftWaitingIsToldAtTheNextStartOnItsOwnServer)
{
    for (const Elsewhere& c : kElsewhere) {
        SCOPED_TRACE(c.what);
        environment.PutBack();
        home = MakeHome(std::string("kept jobs ") + (c.byClientConf ? "conf" : "env"));
        const int before = gServer->NewestJob(kQueue);

        // The first run prints and is told the printer is stopped.
        ::setenv("KV_COUNT", "1", 1);
        {
            ProgramRun run(kProgram, {}, home, QStringLiteral("print-failures"));
            ASSERT_TRUE(run.started());
            const bool closing = run.readUntil([&] { return run.driverLines().contains(QStringLiteral("closing")); }, kStartMs);
            ASSERT_TRUE(closing) << "the print was not told and closed; standard error:\n" << run.errText().toStdString();
            const QStringList told = run.driverLines();
            ASSERT_GE(told.size(), 2);
            EXPECT_TRUE(told[1].contains(QStringLiteral("停止"))) << told[1].toStdString();
            ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
        }
        const int job = gServer->NewestJob(kQueue);
        ASSERT_GT(job, before) << "the first run's print did not reach the server";
        const std::string uuid = gServer->JobAttributes(job)["job-uuid"];
        ASSERT_FALSE(uuid.empty());
        ASSERT_NE(RecordText().find(uuid), std::string::npos) << "the job is not kept:\n" << RecordText();

        // Meanwhile: the job held by someone, and the user's server another.
        ASSERT_EQ(std::system(("lp -i " + std::to_string(job) + " -H hold").c_str()), 0);
        const fs::path elsewhere = home / "no print server";
        if (c.byClientConf) {
            const fs::path conf = home / "client";
            fs::create_directories(conf);
            std::ofstream(conf / "client.conf") << "ServerName " << elsewhere.string() << "\n";
            ::unsetenv("CUPS_SERVER");
            ::setenv("CUPS_SERVERROOT", conf.c_str(), 1);
        } else {
            ::setenv("CUPS_SERVER", elsewhere.c_str(), 1);
        }

        ProgramRun run(kProgram, {}, home, QStringLiteral("start-box"));
        ASSERT_TRUE(run.started());
        const auto box = [&] { return run.driverLines().filter(QRegularExpression(QStringLiteral("^box: "))); };
        // The program lets a job go that it could not look at a few times.
        const auto givenUp = [&] { return run.ownLines().filter(QStringLiteral("no longer followed")); };
        ASSERT_TRUE(run.readUntil([&] { return run.window(QStringLiteral("frmMain")).has_value(); }, kStartMs))
            << "the main window did not come; standard error:\n" << run.errText().toStdString();
        // The follower's first look comes a second after the start.
        run.readUntil([&] { return !box().isEmpty() || !givenUp().isEmpty(); }, 60'000);
        EXPECT_EQ(box().size(), 1) << "no box told of the kept job; standard error:\n" << run.errText().toStdString();
        if (box().isEmpty()) continue;
        const QString text = box().front();
        EXPECT_TRUE(text.contains(QStringLiteral("ジョブ %1").arg(job))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("保留"))) << text.toStdString();
        ASSERT_TRUE(run.readUntil([&] { return run.driverLines().contains(QStringLiteral("closing")); }, kStartMs))
            << run.errText().toStdString();
        ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << run.errText().toStdString();
        // Still waiting: it stays for the next print's look.
        EXPECT_NE(RecordText().find(uuid), std::string::npos) << RecordText();
        gServer->Cancel(kQueue, job);
        std::error_code ec;
        fs::remove_all(home, ec);
    }
}

// Printed at the stopped printer by a first run, told so, then printed
// while the program was closed: each start tells it in a box until the user
// closes that box. A box that goes with the program's end (終了 pressed
// while it is open, an end signal) was not seen: the job stays in the
// record, and the next start tells it again.
TEST_F(KeptJobs, ABoxAtTheStartIsSeenOnlyWhenTheUserClosesIt)
{
    home = MakeHome("start box seen");
    ::setenv("KV_COUNT", "1", 1);
    {
        ProgramRun run(kProgram, {}, home, QStringLiteral("print-failures"));
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.readUntil([&] { return run.driverLines().contains(QStringLiteral("closing")); }, kStartMs))
            << "the print was not told and closed; standard error:\n" << run.errText().toStdString();
        ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
    }
    const int job = gServer->NewestJob(kQueue);
    ASSERT_GT(job, 0);
    const std::string uuid = gServer->JobAttributes(job)["job-uuid"];
    ASSERT_NE(RecordText().find(uuid), std::string::npos) << "the job is not kept:\n" << RecordText();
    // It prints while the program is closed; the queue stopped again after.
    struct Stopped {
        ~Stopped() { std::system(("cupsdisable " + std::string(kQueue)).c_str()); }
    } stopped;
    ASSERT_EQ(std::system(("cupsenable " + std::string(kQueue)).c_str()), 0);
    ASSERT_EQ(printtest::SettledState(*gServer, kQueue, job, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
    const QString printedSince = QStringLiteral("ジョブ %1").arg(job);

    const struct {
        const char* what;
        const char* end;  // KV_END
    } ends[] = {{"終了 pressed", ""}, {"an end signal", "signal"}};
    for (const auto& c : ends) {
        SCOPED_TRACE(c.what);
        ::setenv("KV_END", c.end, 1);
        ProgramRun run(kProgram, {}, home, QStringLiteral("start-box-end"));
        ASSERT_TRUE(run.started());
        const auto box = [&] { return run.driverLines().filter(QRegularExpression(QStringLiteral("^box: "))); };
        ASSERT_TRUE(run.readUntil([&] { return run.driverLines().contains(QStringLiteral("ending")); }, kStartMs))
            << "no box at the start; standard error:\n" << run.errText().toStdString();
        EXPECT_TRUE(box().front().contains(printedSince)) << box().front().toStdString();
        EXPECT_TRUE(box().front().contains(QStringLiteral("その後印刷が終わりました"))) << box().front().toStdString();
        ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
        EXPECT_NE(RecordText().find(uuid), std::string::npos) << "let go of unseen:\n" << RecordText();
        // Its only job, with the mark that it was told not printed.
        EXPECT_NE(RecordText().find("\"told-not-printed\""), std::string::npos) << RecordText();
    }
    ::unsetenv("KV_END");

    ProgramRun run(kProgram, {}, home, QStringLiteral("start-box"));
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.readUntil([&] { return run.driverLines().contains(QStringLiteral("closing")); }, kStartMs))
        << "not told again; standard error:\n" << run.errText().toStdString();
    const QStringList box = run.driverLines().filter(QRegularExpression(QStringLiteral("^box: ")));
    ASSERT_EQ(box.size(), 1);
    EXPECT_TRUE(box.front().contains(printedSince)) << box.front().toStdString();
    ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
    // Seen now: nothing more to tell of it.
    EXPECT_EQ(RecordText().find(uuid), std::string::npos) << RecordText();
}

}  // namespace
