// A print server that asks a user name and password for everything it
// holds, its list of printers too (Basic, with no identity taken from the
// local socket). The set-up's list asks nobody for a password: it says that
// the printers are listed only with a password, which printing asks for,
// and never that a password was wrong, as it first finds the list and again
// once it asks the printers' states anew.
#include "printing/printer_setup_dialog.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"

#include <QLabel>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

constexpr const char* kQueue = "kv-locked";

// The queue is added through /admin, which asks nobody; everything else asks.
printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({{kQueue, "-v file:///dev/null"}}, {},
                                      "<Policy kv>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n"
                                      "DefaultPolicy kv\n"
                                      "<Location />\n  AuthType Basic\n  Require valid-user\n</Location>\n",
                                      {}, "PeerCred Off\n")));

using printtest::Contains;

class ServerPassword : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        StartPrinting();
    }
};

TEST_F(ServerPassword, TheSetupSaysTheListNeedsAPasswordNeverThatOneWasWrong)
{
    std::vector<std::pair<std::string, std::string>> said;  // when, what the list said
    bool listed = true;
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        said.emplace_back("as the list came", d.searchStatus->text().toStdString());
        // The states are asked again every few seconds, by another worker.
        QTest::qWait(static_cast<int>(
            std::chrono::milliseconds(printing::PrinterSetupDialog::kStateRefresh * 2 + std::chrono::seconds(1)).count()));
        said.emplace_back("after the states were asked again", d.searchStatus->text().toStdString());
        listed = printtest::PrinterItem(d, kQueue) != nullptr;
    });
    EXPECT_FALSE(listed) << kQueue << " was listed: the server asked no password";
    for (const auto& [when, text] : said) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(Contains(text, "違います")) << text;
        EXPECT_FALSE(Contains(text, "失敗")) << text;
        EXPECT_TRUE(Contains(text, "プリンタの一覧はパスワードなしでは読めません")) << text;
        EXPECT_TRUE(Contains(text, "パスワードは印刷のときに尋ねます")) << text;
    }
}

}  // namespace
