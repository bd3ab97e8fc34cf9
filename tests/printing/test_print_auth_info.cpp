// A queue that passes a name and password on to its printer (a printer
// shared by another computer: auth-info-required=username,password). Its
// device here is a backend of the test's own that, as such a backend does,
// asks the server to hold the job for authentication when it was given no
// name and password, and otherwise keeps what it was given. The server
// knows the user from the local socket and has no password of theirs; a job
// that does not carry the name and password is held. The program asks for
// them before it sends, once, and the job carries them.
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/command_output.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kShared = "kv-shared";

// The server's programs: the machine's, with the test's backend among them.
const fs::path kBin = "/tmp/kv-authinfo-bin-" + std::to_string(::getpid());
const fs::path kGiven = kBin / "out" / "given";  // what the backend was given

class OwnBackend : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(kBin, ec);
        fs::create_directories(kBin / "backend");
        fs::create_directories(kBin / "out");
        fs::permissions(kBin / "out", fs::perms::all);
        for (const char* backend : {"file"})
            if (fs::exists(fs::path("/usr/lib/cups/backend") / backend))
                fs::create_symlink(fs::path("/usr/lib/cups/backend") / backend, kBin / "backend" / backend, ec);
        printtest::ServerBinWithBackend(kBin, "kvshare",
                                        "#!/bin/sh\n"
                                        "[ $# -eq 0 ] && exit 0\n"
                                        "cat > /dev/null\n"
                                        "if [ -z \"$AUTH_USERNAME\" ] || [ -z \"$AUTH_PASSWORD\" ]; then\n"
                                        "  echo 'ATTR: auth-info-required=username,password' >&2\n"
                                        "  exit 2\n"
                                        "fi\n"
                                        "printf '%s\\n%s\\n%s\\n' \"$AUTH_DOMAIN\" \"$AUTH_USERNAME\" \"$AUTH_PASSWORD\" > '"
                                        + kGiven.string() + "'\nexit 0\n");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(kBin, ec);
    }
};

[[maybe_unused]] auto* gBackend = ::testing::AddGlobalTestEnvironment(new OwnBackend);
printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({printtest::QueueSpec{kShared, "-v kvshare://office/printer -o auth-info-required=username,password"}},
                                      {}, {}, {}, "ServerBin " + kBin.string() + "\n")));

using printtest::Contains;

class AuthInfo : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        StartPrinting();
    }
};

// Answered, the job is not held for authentication: the printer gets the
// name (its domain in it) and the password as typed, and the password was
// asked once. Given up (中止), nothing reaches the server and nothing more
// is said.
TEST_F(AuthInfo, TheNameAndPasswordAreAskedOnceAndGoWithTheJob)
{
    ASSERT_EQ(gServer->QueueAttribute(kShared, "auth-info-required"), "username,password");
    for (const bool give : {true, false}) {
        SCOPED_TRACE(give ? "answered" : "中止");
        std::error_code ec;
        fs::remove(kGiven, ec);
        script.messages.clear();
        script.notices.clear();
        script.passwordRequests.clear();
        script.passwords.clear();
        if (give) script.passwords.push_back(ui::PasswordAnswer("OFFICE\\kv-share", "kv-share-pass"));
        const int before = gServer->NewestJob(kShared);
        printing::gSavedDeviceName = kShared;
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        reporttest::PrintFromDialog(*dlg);
        const int job = gServer->NewestJob(kShared);
        EXPECT_EQ(script.passwordRequests.size(), 1u) << Told();
        for (const auto& asked : script.passwordRequests)
            EXPECT_TRUE(Contains(asked.text, std::string("「") + kShared + "」")) << asked.text;
        if (!give) {
            EXPECT_EQ(job, before) << "a job reached the server";
            EXPECT_TRUE(script.messages.empty()) << Told();
            continue;
        }
        ASSERT_GT(job, before) << Told();
        EXPECT_EQ(printtest::SettledState(*gServer, kShared, job, std::chrono::seconds(10)), IPP_JSTATE_COMPLETED)
            << "job-state-reasons: " << gServer->JobAttributes(job)["job-state-reasons"];
        EXPECT_EQ(printtest::ReadAll(kGiven.string()), "\nOFFICE\\kv-share\nkv-share-pass\n");
        // What the server tells of the job shows no password.
        EXPECT_EQ(gServer->JobAttributes(job).count("auth-info"), 0u);
        EXPECT_TRUE(script.messages.empty()) << Told();
        EXPECT_EQ(script.notices.size(), 1u) << Told();
    }
}

}  // namespace
