// The built program ended by a real end signal while it waits on a print
// server that misbehaves: at each wait of a print (the default printer asked,
// the document held part way, the document whole and its answer held, the
// job looked at) and while the printer set-up looks for printers on a silent
// server. It ends within seconds as its close does, settings written,
// whatever the print server does. What the server holds is looked at the
// moment the program has gone: nothing of a print given up before its last
// byte; a job whose whole request reached the server is whole and left to
// print; the program cancels nothing.
#include "tests/app/program_run.h"
#include "tests/platform/kept_environment.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/private_print_server.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace apptest;
using printtest::PrintProxy;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Prints at once, into nothing; the server keeps the document of each job.
constexpr const char* kQueue = "kv-signal";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer({printtest::QueueSpec{kQueue, "-v file:///dev/null"}})));

// What the program may take from the signal to its end: its close.
constexpr auto kEndBound = 5s;

struct Moment {
    const char* name;
    const char* drive;
    const char* said;  // the driver's line that tells the wait is on
    PrintProxy::Fault fault;
    bool jobOnServer;  // the whole request reached the server
};

class PrintSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
        static const bool ready = std::system(("lpadmin -d " + std::string(kQueue)).c_str()) == 0;
        ASSERT_TRUE(ready) << "the queue cannot be made the default";
        home = MakeHome("print signal");
        proxy = std::make_unique<PrintProxy>(gServer->Dir() / "proxy.sock", gServer->Socket());
        ASSERT_TRUE(proxy->Running());
        ::setenv("CUPS_SERVER", proxy->Path().c_str(), 1);
    }
    void TearDown() override
    {
        environment.PutBack();
        if (!proxy) return;
        proxy.reset();
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    fs::path SettingsFile() const { return home / "config" / "Vendra" / "SRC_Okv.conf"; }
    std::map<std::string, std::string> SettingsKeys() const
    {
        const QSettings file(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
        std::map<std::string, std::string> out;
        for (const QString& k : file.allKeys()) out[k.toStdString()] = file.value(k).toString().toStdString();
        return out;
    }

    testenv::KeptEnvironment environment;
    fs::path home;
    std::unique_ptr<PrintProxy> proxy;
};

TEST_F(PrintSignal, AnEndSignalInAnyWaitOnThePrintServerEndsTheProgramAsItsCloseDoes)
{
    using A = PrintProxy::Action;
    using P = PrintProxy;
    const Moment moments[] = {
        {"the set-up looking for printers on a silent server", "setup-search", "setup: ", P::Silent(), false},
        {"the print asking for the default printer", "print-wait", "waiting: ",
         P::At(A::HoldRequest, IPP_OP_CUPS_GET_DEFAULT), false},
        {"the print's document held part way", "print-wait", "waiting: ", P::At(A::HoldRequest, IPP_OP_PRINT_JOB, 2000),
         false},
        {"the print's document whole and its answer held", "print-wait", "waiting: ",
         P::At(A::HoldAnswer, IPP_OP_PRINT_JOB), true},
        {"the print's job looked at", "print-wait", "waiting: ", P::At(A::HoldRequest, IPP_OP_GET_JOB_ATTRIBUTES), true},
    };
    const std::string kept = "[Settings]\nOther=kept\nKvV=4\n";
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        const std::set<int> before = printtest::JobIds(*gServer, kQueue);
        fs::remove_all(home / "config");
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << kept;
        proxy->Set(m.fault);

        auto run = std::make_unique<ProgramRun>(kProgram, QStringList{}, home, QString::fromLatin1(m.drive));
        ASSERT_TRUE(run->started());
        const QString said = QString::fromLatin1(m.said);
        const bool waiting = run->readUntil(
            [&] {
                for (const QString& l : run->driverLines())
                    if (l.startsWith(said)) return proxy->Met() > 0;
                return false;
            },
            kStartMs);
        ASSERT_TRUE(waiting) << "no wait on the print server; standard error:\n" << run->errText().toStdString();
        // Within the wait, well before its patience has passed.
        std::this_thread::sleep_for(300ms);
        const auto signalled = Clock::now();
        run->signal(SIGTERM);
        ASSERT_TRUE(run->endsWithin(60'000)) << "it did not end; standard error:\n" << run->errText().toStdString();
        const auto took = Clock::now() - signalled;
        // The server as the program left it, before anything the proxy held
        // goes on.
        const auto jobs = printtest::JobsSince(*gServer, kQueue, before);

        EXPECT_LT(took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(run->exitCode(), 0) << run->errText().toStdString();
        const auto keys = SettingsKeys();
        EXPECT_EQ(keys.count("Settings/MainLeft"), 1u) << "the close did not write its settings";
        EXPECT_EQ(keys.count("Settings/Other") ? keys.at("Settings/Other") : "", "kept");

        if (!m.jobOnServer) {
            for (const auto& j : jobs) ADD_FAILURE() << "job " << j.id << " \"" << j.name << "\" in state " << j.state;
        } else {
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_FALSE(printtest::Cancelled(jobs[0])) << "the program cancelled job " << jobs[0].id;
            const std::string document = printtest::ReadAll(gServer->Spooled(jobs[0].id));
            EXPECT_TRUE(printtest::WholePdf(document)) << document.size() << " bytes";
            // Left to print, it prints.
            EXPECT_EQ(printtest::SettledState(*gServer, kQueue, jobs[0].id), IPP_JSTATE_COMPLETED);
        }
        // What the proxy held reaches neither side.
        proxy->DropHeld();
        proxy->Set({});
    }
}

// Ended, or killed, after the document's last byte and before the server's
// answer: the program never learnt whether the job arrived. Started again,
// the same report is not sent a second time without the user's word: the
// user is asked, with the job the server holds, and いいえ sends nothing.
TEST_F(PrintSignal, AfterAnEndBeforeTheAnswerTheSameReportIsAskedFirstWithTheJobFound)
{
    using A = PrintProxy::Action;
    for (const int sig : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(sig == SIGTERM ? "ended by SIGTERM" : "killed by SIGKILL");
        const std::set<int> before = printtest::JobIds(*gServer, kQueue);
        fs::remove_all(home / "config");
        proxy->Set(PrintProxy::At(A::HoldAnswer, IPP_OP_PRINT_JOB));
        {
            ProgramRun run(kProgram, QStringList{}, home, QStringLiteral("print-wait"));
            ASSERT_TRUE(run.started());
            const bool waiting = run.readUntil(
                [&] {
                    for (const QString& l : run.driverLines())
                        if (l.startsWith(QStringLiteral("waiting: "))) return proxy->Met() > 0;
                    return false;
                },
                kStartMs);
            ASSERT_TRUE(waiting) << "no wait on the print server; standard error:\n" << run.errText().toStdString();
            run.signal(sig);
            ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
        }
        proxy->DropHeld();
        proxy->Set({});
        const auto arrived = printtest::JobsSince(*gServer, kQueue, before);
        ASSERT_EQ(arrived.size(), 1u);
        EXPECT_EQ(printtest::SettledState(*gServer, kQueue, arrived[0].id), IPP_JSTATE_COMPLETED);

        ::setenv("KV_COUNT", "1", 1);
        ProgramRun again(kProgram, QStringList{}, home, QStringLiteral("print-failures"));
        ::unsetenv("KV_COUNT");
        ASSERT_TRUE(again.started());
        const bool answered = again.readUntil(
            [&] {
                for (const QString& l : again.driverLines())
                    if (l.startsWith(QStringLiteral("box 1: ")) && !l.contains(QStringLiteral("closed by"))) return true;
                return false;
            },
            kStartMs);
        ASSERT_TRUE(answered) << "standard error:\n" << again.errText().toStdString();
        QString box;
        for (const QString& l : again.driverLines())
            if (l.startsWith(QStringLiteral("box 1: "))) box = l;
        EXPECT_TRUE(box.startsWith(QStringLiteral("box 1: shown "))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("ジョブ %1 として受け付けられていました").arg(arrived[0].id))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("もう一度印刷しますか"))) << box.toStdString();
        ASSERT_TRUE(again.endsWithin(60'000)) << again.errText().toStdString();
        // いいえ: the server holds the one job of the first run.
        EXPECT_EQ(printtest::JobsSince(*gServer, kQueue, before).size(), 1u);
    }
}

// Ended while its job waits (the queue stopped), by an end signal just as
// it subscribed to what the server says of the job, or by its close if that
// comes first: the subscription is given back as the program ends, and the
// job is left to print.
TEST_F(PrintSignal, TheEndGivesBackTheSubscriptionAndLeavesTheJob)
{
    ASSERT_EQ(std::system(("cupsdisable " + std::string(kQueue)).c_str()), 0);
    struct Enable {
        ~Enable() { std::system(("cupsenable " + std::string(kQueue)).c_str()); }
    } enable;
    const std::set<int> before = printtest::JobIds(*gServer, kQueue);
    fs::remove_all(home / "config");
    auto subscribed = std::make_shared<std::atomic<bool>>(false);
    PrintProxy::Fault notify = PrintProxy::At(PrintProxy::Action::Notify, IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS);
    notify.notify = [subscribed] { *subscribed = true; };
    proxy->Set(notify);

    // The job is followed once its box is closed; the driver then closes
    // the program.
    ::setenv("KV_COUNT", "1", 1);
    ProgramRun run(kProgram, QStringList{}, home, QStringLiteral("print-failures"));
    ::unsetenv("KV_COUNT");
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.readUntil([&] { return subscribed->load(); }, kStartMs))
        << "the program never subscribed; standard error:\n" << run.errText().toStdString();
    run.signal(SIGTERM);
    ASSERT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << run.errText().toStdString();

    // What the server holds once the program has gone.
    http_t* http = httpConnect2(gServer->Socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    ASSERT_NE(http, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_GET_SUBSCRIPTIONS);
    const std::string uri = "ipp://localhost/printers/" + std::string(kQueue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ipp_t* answer = cupsDoRequest(http, request, "/");
    httpClose(http);
    ASSERT_NE(answer, nullptr);
    for (ipp_attribute_t* a = ippFindAttribute(answer, "notify-subscription-id", IPP_TAG_INTEGER); a;
         a = ippFindNextAttribute(answer, "notify-subscription-id", IPP_TAG_INTEGER))
        ADD_FAILURE() << "subscription " << ippGetInteger(a, 0) << " left behind";
    ippDelete(answer);
    const auto jobs = printtest::JobsSince(*gServer, kQueue, before);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_FALSE(printtest::Cancelled(jobs[0])) << "the program cancelled job " << jobs[0].id;
    proxy->Set({});
}

}  // namespace
