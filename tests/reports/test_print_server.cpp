// Printing through a real print server the test starts itself: a queue that
// refuses jobs and one that takes them, each reached the way the program
// prints, the print dialog's print, the preview's print and the printing
// procedure all of them share.
#include "model/failure.h"
#include "model/globals.h"
#include "platform/qt/print_control.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "reports/printers.h"
#include "reports/shear_page.h"
#include "tests/reports/report_fixture.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Passed to posix_spawn so the server starts with this process's environment as it stands at spawn
// time.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The queue that is created and then set to refuse jobs; kTaking below is created the same way but
// left accepting.
constexpr const char* kRefusing = "kv-refusing";
constexpr const char* kTaking = "kv-taking";

// A print server of the test's own on a local socket, with the two queues.
// It must be running before anything asks for printers, so that the
// library's choice of server is this one.
class PrivatePrintServer : public ::testing::Environment {
public:
    // A failed start is kept as a reason instead of failing the run, so each test can skip with
    // it; an empty reason means the server and both queues are ready.
    void SetUp() override { reason_ = Start(); }
    void TearDown() override
    {
        // pid_ is positive only after a successful spawn, so a failed start signals nothing;
        // waitpid reaps the daemon so no child process is left behind.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        // The error_code overload keeps a failed removal from throwing during teardown; dir_ stays
        // empty when mkdtemp failed.
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Why the tests cannot run here; empty when the server runs.
    const std::string& Reason() const { return reason_; }

private:
    // Each step returns a reason on failure and stops there, in this order: folder, configuration,
    // spawn, wait for the socket, point the client at it, add the queues, set one to refuse.
    std::string Start()
    {
        const char* daemon = "/usr/sbin/cupsd";
        if (::access(daemon, X_OK) != 0) return "no print server (cupsd) on this machine";
        // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the created folder's
        // path.
        char pattern[] = "/tmp/kv-cups-XXXXXX";
        if (!::mkdtemp(pattern)) return "no temporary folder";
        dir_ = pattern;
        // The server's filters run as its own user and read the spool.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // These are the folders that cups-files.conf below names as the spool, cache, state and
        // log locations.
        for (const char* sub : {"spool", "cache", "state", "log"}) fs::create_directories(dir_ / sub);
        const fs::path socket = dir_ / "cups.sock";
        // The server listens only on the socket in the temporary folder, and both / and /admin
        // allow every client, which lets the lpadmin and cupsreject calls below through.
        std::ofstream(dir_ / "cupsd.conf") << "Listen " << socket.string() << "\n"
                                           << "LogLevel info\n"
                                           << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n";
        const std::string d = dir_.string();
        std::ofstream(dir_ / "cups-files.conf") << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\n"
                                                << "TempDir " << d << "/spool\nCacheDir " << d << "/cache\n"
                                                << "StateDir " << d << "/state\nErrorLog " << d << "/log/error_log\n"
                                                << "AccessLog " << d << "/log/access_log\n"
                                                << "PageLog " << d << "/log/page_log\nFileDevice Yes\n";
        const std::string conf = (dir_ / "cupsd.conf").string();
        const std::string files = (dir_ / "cups-files.conf").string();
        // -f keeps cupsd in the foreground, so pid_ is the daemon itself and TearDown's SIGTERM
        // reaches it; -c and -s name the two files just written.
        char* argv[] = {const_cast<char*>(daemon), const_cast<char*>("-f"), const_cast<char*>("-c"),
                        const_cast<char*>(conf.c_str()), const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                        nullptr};
        // posix_spawn reports failure through its return value; pid_ is reset to 0 so TearDown
        // does not kill an unrelated process.
        if (::posix_spawn(&pid_, daemon, nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
            return "the print server could not be started";
        }
        // Polls at most 100 times at 50 ms, about five seconds, for the socket to appear as the
        // sign that the server is listening.
        for (int i = 0; i < 100 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!fs::exists(socket)) return "the print server did not start (see " + d + "/log/error_log)";
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        // The environment variable covers the lpadmin and cupsreject child processes;
        // cupsSetServer points this process's own library calls, including JobsOf, at the same
        // socket.
        cupsSetServer(socket.c_str());
        for (const char* queue : {kRefusing, kTaking}) {
            // -E enables the queue and lets it accept jobs; the /dev/null device discards whatever
            // a job prints.
            const std::string add = std::string("lpadmin -p ") + queue + " -E -v file:///dev/null";
            if (std::system(add.c_str()) != 0) return "lpadmin could not add a queue";
        }
        // The refusing queue still exists and is listed, but it is marked as not accepting jobs,
        // so a submission to it fails.
        if (std::system((std::string("cupsreject ") + kRefusing).c_str()) != 0)
            return "cupsreject could not set the queue to refuse";
        return {};
    }

    fs::path dir_;
    pid_t pid_ = 0;
    // The initial text makes tests skip if SetUp never ran.
    std::string reason_ = "not started";
};

// Registering at static initialisation lets gtest run this environment's SetUp before any test;
// gtest owns the object, and the pointer is only borrowed here.
PrivatePrintServer* gServer =
    static_cast<PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(new PrivatePrintServer));

// Jobs the server holds or has held for a queue.
int JobsOf(const char* queue)
{
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL also counts finished jobs, so a job that has already completed still
    // appears in the before/after difference.
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(n, jobs);
    return n;
}

struct Queue {
    const char* name;
    bool takes;
};
// Each printing test runs once per queue; takes selects which outcome ExpectTold checks.
constexpr Queue kQueues[] = {{kRefusing, false}, {kTaking, true}};

// Must match the shown message exactly: the prefix the printing code is given, including its "\r",
// followed by the failure text.
const std::string kRefusedMessage =
    "印刷できませんでした。\r" + model::FailureText(model::FailureKind::PrintNotAccepted);

class PrintServer : public reporttest::ReportProgram {
protected:
    void SetUp() override
    {
        // Skipping here means ReportProgram::SetUp never ran, which is why TearDown returns early
        // on the same condition.
        if (!gServer->Reason().empty()) GTEST_SKIP() << gServer->Reason();
        ReportProgram::SetUp();
        reports::SetPrinterBackend(nullptr);
        // The current shear picture source is kept here and put back in TearDown.
        kept_ = reports::ShearPicture();
        InstallReportPages();
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty()) return;
        // Cleared because the dialog test stores a queue name here.
        reports::gSavedDeviceName.clear();
        reports::SetShearPictureSource(kept_);
        ReportProgram::TearDown();
    }

    // What one print told: the messages shown and what standard error got.
    struct Told {
        std::vector<std::string> messages;
        std::string stderrText;
        int newJobs = 0;
    };
    template <typename Print>
    Told PrintOn(const Queue& q, Print print)
    {
        // Earlier messages are dropped so that only this print's messages are reported.
        script.messages.clear();
        const int before = JobsOf(q.name);
        ::testing::internal::CaptureStderr();
        print();
        Told told;
        told.stderrText = ::testing::internal::GetCapturedStderr();
        for (const auto& m : script.messages) told.messages.push_back(m.text);
        // The difference in job counts, taken around the print, is the number of jobs this print
        // submitted.
        told.newJobs = JobsOf(q.name) - before;
        return told;
    }
    void ExpectTold(const Queue& q, const Told& told)
    {
        SCOPED_TRACE(q.name);
        // An accepting queue shows no message, writes nothing about the print server to stderr and
        // gains exactly one job.
        if (q.takes) {
            EXPECT_TRUE(told.messages.empty());
            EXPECT_EQ(told.stderrText.find("print server"), std::string::npos) << told.stderrText;
            EXPECT_EQ(told.newJobs, 1);
        } else {
            // ASSERT stops the check before messages[0] is read from an empty list.
            ASSERT_EQ(told.messages.size(), 1u);
            EXPECT_EQ(told.messages[0], kRefusedMessage);
            // The server's own reason, for whoever reads the log.
            EXPECT_NE(told.stderrText.find(q.name), std::string::npos) << told.stderrText;
            EXPECT_NE(told.stderrText.find("not accepting"), std::string::npos) << told.stderrText;
            EXPECT_EQ(told.newJobs, 0);
        }
    }

private:
    reports::ShearPictureSource kept_;
};

TEST_F(PrintServer, TheProgramsPrintersAreTheServers)
{
    // The queues can appear here only if Qt's printer list comes from the private server.
    const QStringList names = QPrinterInfo::availablePrinterNames();
    EXPECT_TRUE(names.contains(kRefusing)) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(kTaking));
}

TEST_F(PrintServer, ThePrintingProcedureTellsARefusedJob)
{
    for (const Queue& q : kQueues) {
        // The printer is chosen before the document is built and printed on it.
        reports::CurrentPrinter().setPrinterName(q.name);
        vbqt::PrintControl doc;
        doc.StartDoc();
        doc.DrawLine(1000, 1000, 5000, 5000);
        doc.EndDoc();
        ExpectTold(q, PrintOn(q, [&] { reports::PrintOnCurrentPrinter(doc, "印刷", "印刷できませんでした。\r"); }));
    }
}

TEST_F(PrintServer, EveryStyleFromThePrintDialogAndThePreviewTellsARefusedJob)
{
    Columns(2);
    for (const Queue& q : kQueues) {
        // Styles 0 to 3 select the radio buttons optStyle_0 through optStyle_3.
        for (int style = 0; style < 4; ++style) {
            SCOPED_TRACE("style " + std::to_string(style));
            reports::gSavedDeviceName = q.name;
            frmPrint dlg;
            dlg.findChild<QRadioButton*>(("optStyle_" + std::to_string(style)).c_str())->setChecked(true);
            QTreeWidget* list = dlg.findChild<QTreeWidget*>("lvwColumn");
            ASSERT_NE(list, nullptr);
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                list->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
            {
                SCOPED_TRACE("print dialog");
                ExpectTold(q, PrintOn(q, [&] { dlg.findChild<QPushButton*>("cmdPrint")->click(); }));
            }
            // The preview prints on the program's printer as the dialog chose it.
            reports::CurrentPrinter().setPrinterName(q.name);
            SCOPED_TRACE("preview");
            ExpectTold(q, PrintOn(q, [&] {
                // The timer is queued before the preview opens; it fires from the event loop the
                // preview runs, and while the preview is the active modal widget it prints and
                // then closes it.
                QTimer::singleShot(0, [] {
                    auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
                    // With no modal preview, nothing prints, and ExpectTold then fails on the
                    // missing message or job.
                    if (!preview) return;
                    preview->findChild<QPushButton*>("cmdPrint")->click();
                    preview->close();
                });
                dlg.findChild<QPushButton*>("cmdPreview")->click();
            }));
        }
    }
}

}  // namespace
