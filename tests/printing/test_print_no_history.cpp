// A print server that keeps no finished jobs (PreserveJobHistory No): a job
// that printed at once is gone from it when the program looks at the job,
// which is no failure. The user gets the notice that it printed.
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kNow = "kv-now";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kNow, "-v file:///dev/null"}}, {}, "PreserveJobHistory No\n")));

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

}  // namespace
