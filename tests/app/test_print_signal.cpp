// The built program ended by a real end signal while it waits on a print
// server that misbehaves: at each wait of a print (the queue asked, the job's
// answer lost, the document held part way, the document's answer lost, the
// job read back, every new link silent too) and of the printer set-up. It
// ends within seconds as its close does, settings written, whatever the print
// server does, and what it could cancel is cancelled.
#include "tests/app/program_run.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/private_print_server.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace apptest;
using printtest::PrintProxy;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr const char* kQueue = "kv-signal";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer({printtest::QueueSpec{kQueue, "-v file:///dev/null"}})));

// What the program may take from the signal to its end: its close, and the
// short try at cancelling a job it gave up on.
constexpr auto kEndBound = 8s;

struct Moment {
    const char* name;
    const char* drive;
    PrintProxy::Fault fault;
    bool jobClosed;  // what it made is cancelled before it ends
};

PrintProxy::Fault At(PrintProxy::Action action, ipp_op_t op, std::size_t afterBytes = 0, bool thenHoldNewLinks = false)
{
    PrintProxy::Fault f = PrintProxy::At(action, op, afterBytes);
    f.thenHoldNewLinks = thenHoldNewLinks;
    return f;
}

class PrintSignal : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gServer->Reason().empty()) GTEST_SKIP() << gServer->Reason();
        static const bool ready = std::system(("lpadmin -d " + std::string(kQueue)).c_str()) == 0 &&
                                  std::system(("cupsdisable " + std::string(kQueue)).c_str()) == 0;
        ASSERT_TRUE(ready) << "the queue cannot be made the default and stopped";
        home = fs::path(KV_TEST_WORK_DIR) / ("print signal " + std::to_string(::getpid()));
        fs::remove_all(home);
        for (const char* sub : {"config", "cache", "runtime", "tmp"}) fs::create_directories(home / sub);
        fs::permissions(home / "runtime", fs::perms::owner_all);
        proxy = std::make_unique<PrintProxy>(gServer->Dir() / "proxy.sock", gServer->Socket());
        ASSERT_TRUE(proxy->Running());
        ::setenv("CUPS_SERVER", proxy->Path().c_str(), 1);
    }
    void TearDown() override
    {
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

    fs::path home;
    std::unique_ptr<PrintProxy> proxy;
};

TEST_F(PrintSignal, AnEndSignalInAnyWaitOnThePrintServerEndsTheProgramAsItsCloseDoes)
{
    using A = PrintProxy::Action;
    const PrintProxy::Fault silent = PrintProxy::Silent();
    const Moment moments[] = {
        {"the printer set-up asking for the printers", "setup-wait", silent, true},
        {"the print asking for the queue", "print-wait", At(A::HoldRequest, IPP_OP_GET_PRINTER_ATTRIBUTES), true},
        {"the print's job made and its answer lost", "print-wait", At(A::HoldAnswer, IPP_OP_CREATE_JOB), true},
        {"the print's document held part way", "print-wait", At(A::HoldRequest, IPP_OP_SEND_DOCUMENT, 2000), true},
        {"the print's document whole and its answer lost", "print-wait", At(A::HoldAnswer, IPP_OP_SEND_DOCUMENT), true},
        {"the print's job read back", "print-wait", At(A::HoldRequest, IPP_OP_GET_JOB_ATTRIBUTES), true},
        {"the print's document held and every new link silent too", "print-wait",
         At(A::HoldRequest, IPP_OP_SEND_DOCUMENT, 2000, true), false},
    };
    const std::string kept = "[Settings]\nOther=kept\nKvV=4\n";
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.name);
        std::set<int> before;
        for (const auto& j : gServer->Jobs(kQueue)) before.insert(j.id);
        fs::remove_all(home / "config");
        fs::create_directories(SettingsFile().parent_path());
        std::ofstream(SettingsFile()) << kept;
        proxy->HoldNewLinks(false);
        proxy->Set(m.fault);

        auto run = std::make_unique<ProgramRun>(kProgram, QStringList{}, home, QString::fromLatin1(m.drive));
        ASSERT_TRUE(run->started());
        const bool waiting = run->readUntil(
            [&] {
                for (const QString& l : run->driverLines())
                    if (l.startsWith(QStringLiteral("waiting: "))) return proxy->Met() > 0;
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
        EXPECT_LT(took, kEndBound) << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(run->exitStatus(), QProcess::NormalExit) << "ended by the signal itself";
        EXPECT_EQ(run->exitCode(), 0) << run->errText().toStdString();
        const auto keys = SettingsKeys();
        EXPECT_EQ(keys.count("Settings/MainLeft"), 1u) << "the close did not write its settings";
        EXPECT_EQ(keys.count("Settings/Other") ? keys.at("Settings/Other") : "", "kept");

        // What the server holds of it.
        proxy->Set({});
        proxy->HoldNewLinks(false);
        for (const auto& j : gServer->Jobs(kQueue)) {
            if (before.count(j.id)) continue;
            const bool open = j.state != IPP_JSTATE_CANCELED && j.state != IPP_JSTATE_ABORTED &&
                              j.state != IPP_JSTATE_COMPLETED;
            if (m.jobClosed) {
                EXPECT_FALSE(open) << "job " << j.id << " left in state " << j.state;
            }
            // No link answered it: the job stays with the server.
            if (open) gServer->Cancel(kQueue, j.id);
        }
    }
}

}  // namespace
