// A print server that keeps no finished jobs (PreserveJobHistory No): a job
// that printed at once is gone from it when the program looks at the job,
// which is no failure. The user gets the notice that it printed; a job that
// takes a few seconds, seen printing and then gone, is told as printed too.
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr const char* kNow = "kv-now";
constexpr const char* kSlow = "kv-slow";

// A backend of the test's own that prints for four seconds.
printtest::BackendFolder* gBackend = static_cast<printtest::BackendFolder*>(::testing::AddGlobalTestEnvironment(
    new printtest::BackendFolder("kv-cups-slow-", "kvslow", [](const std::filesystem::path&) {
        return printtest::SlowBackendScript(4);
    })));

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kNow, "-v file:///dev/null"}, {kSlow, "-v kvslow:/"}}, {}, "PreserveJobHistory No\n", {},
        gBackend->ServerBinLine())));

class NoJobHistory : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        if (!gServer->Reason().empty()) GTEST_SKIP() << gServer->Reason();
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

}  // namespace
