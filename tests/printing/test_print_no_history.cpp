// A print server that keeps no finished jobs (PreserveJobHistory No): a job
// that printed at once is gone from it when the program looks at the job,
// which is no failure. The user gets the notice that it printed; a job that
// takes a few seconds, seen printing and then gone, is told as printed too,
// and so is one that waited behind another and then printed at once, which
// the program never saw printing: the server's own word of its end tells.
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kNow = "kv-now";
constexpr const char* kSlow = "kv-slow";
// Its first job, sent by someone else, takes six seconds; the program's,
// behind it, a moment.
constexpr const char* kBehind = "kv-behind";
constexpr const char* kAhead = "kv-ahead";

// A backend of the test's own that prints for four seconds, and on
// kBehind only the job named kAhead takes long.
printtest::BackendFolder* gBackend = static_cast<printtest::BackendFolder*>(::testing::AddGlobalTestEnvironment(
    new printtest::BackendFolder("kv-cups-slow-", "kvslow", [](const std::filesystem::path&) {
        return std::string("#!/bin/sh\n"
                           "if [ $# -eq 0 ]; then echo 'direct kvslow \"Unknown\" \"Slow\"'; exit 0; fi\n"
                           "cat \"${6:-/dev/stdin}\" >/dev/null\n"
                           "case \"$DEVICE_URI:$3\" in\n"
                           "  kvslow:/behind:") + kAhead + ") sleep 6 ;;\n"
                           "  kvslow:/behind:*) ;;\n"
                           "  *) sleep 4 ;;\n"
                           "esac\n"
                           "exit 0\n";
    })));

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kNow, "-v file:///dev/null"}, {kSlow, "-v kvslow:/"}, {kBehind, "-v kvslow:/behind"}}, {},
        "PreserveJobHistory No\n", {}, gBackend->ServerBinLine())));

class NoJobHistory : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        StartPrinting();
    }
};

TEST_F(NoJobHistory, AJobThatPrintedAtOnceIsToldAsPrinted)
{
    // Several prints: the look finds each job gone, or still printing.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("print " + std::to_string(i + 1));
        printing::gSavedDeviceName = kNow;
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        script.messages.clear();
        script.notices.clear();
        reporttest::PrintFromDialog(*dlg);
        for (const auto& m : script.messages) ADD_FAILURE() << "told: " << m.text;
        ASSERT_EQ(script.notices.size(), 1u);
        EXPECT_EQ(script.notices[0].rfind(std::string("プリンタ「") + kNow + "」で印刷しました（ジョブ ", 0), 0u)
            << script.notices[0];
        // The server keeps nothing of it.
        EXPECT_TRUE(gServer->Jobs(kNow).empty());
    }
}

// Seen printing by the follower, then gone: it printed, and is said so.
TEST_F(NoJobHistory, AJobSeenPrintingAndThenGoneIsToldAsPrinted)
{
    printing::gSavedDeviceName = kSlow;
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    script.messages.clear();
    script.notices.clear();
    reporttest::PrintFromDialog(*dlg);
    const std::string named = std::string("プリンタ「") + kSlow + "」のジョブ ";
    ASSERT_TRUE(printtest::WaitFor(
        [&] {
            for (const std::string& n : script.notices)
                if (n.rfind(named, 0) == 0) return true;
            return false;
        },
        std::chrono::seconds(30)))
        << "never told";
    for (const std::string& n : script.notices) {
        if (n.rfind(named, 0) != 0) continue;
        EXPECT_TRUE(printtest::Contains(n, "の印刷が終わりました。")) << n;
        EXPECT_FALSE(printtest::Contains(n, "もうありません")) << n;
    }
    for (const auto& m : script.messages) ADD_FAILURE() << "told: " << m.text;
    EXPECT_TRUE(gServer->Jobs(kSlow).empty());
}

// Queued behind another user's long job, then printed in a moment and let go
// by the server between two looks: the program never saw it printing, and
// the server's word of its end tells that it printed.
TEST_F(NoJobHistory, AJobThatWaitedBehindAnotherAndThenPrintedIsToldAsPrinted)
{
    const std::filesystem::path doc = gServer->Dir() / "ahead.txt";
    std::ofstream(doc) << "ahead\n";
    ASSERT_EQ(std::system(("lp -d " + std::string(kBehind) + " -t " + kAhead + " '" + doc.string() + "' >/dev/null").c_str()), 0);
    ASSERT_TRUE(printtest::WaitFor([] {
        const auto jobs = gServer->Jobs(kBehind);
        return !jobs.empty() && jobs[0].state == IPP_JSTATE_PROCESSING;
    })) << "the job ahead never printed";
    PrintList(kBehind);
    const std::string named = std::string("プリンタ「") + kBehind + "」のジョブ ";
    ASSERT_TRUE(printtest::WaitFor(
        [&] {
            for (const std::string& n : script.notices)
                if (n.rfind(named, 0) == 0) return true;
            return false;
        },
        std::chrono::seconds(40)))
        << "never told:\n" << Told();
    for (const std::string& n : script.notices) {
        if (n.rfind(named, 0) != 0) continue;
        EXPECT_TRUE(printtest::Contains(n, "の印刷が終わりました。")) << n;
        EXPECT_FALSE(printtest::Contains(n, "もうありません")) << n;
    }
    for (const auto& m : script.messages) ADD_FAILURE() << "told: " << m.text;
    EXPECT_TRUE(gServer->Jobs(kBehind).empty());
}

}  // namespace
