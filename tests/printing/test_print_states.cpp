// What the printer is doing, told in the user's words from the server's own
// state reasons: a printer out of paper (its backend says so, as a backend
// does), after a print and in the set-up's list; a printer that runs out of
// paper, a queue stopped, added or deleted while the set-up is open; a queue
// that refuses jobs, by name and reason, the default one too; the user's own
// default that this user may not use; no print server at all.
#include "platform/qt/qt_user_interface.h"
#include "printing/pdf_file.h"
#include "printing/print_command.h"
#include "printing/conversation.h"
#include "printing/job_follower.h"
#include "printing/job_look.h"
#include "printing/job_record.h"
#include "printing/printers.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "tests/platform/qt/event_loops.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/processes.h"
#include "tests/printing/record_file.h"
#include "tests/printing/setup_driver.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kPaper = "kv-paper";
constexpr const char* kOffline = "kv-offline";
constexpr const char* kToner = "kv-toner";
constexpr const char* kBusy = "kv-busy";
constexpr const char* kStopping = "kv-stopping";
constexpr const char* kRefusing = "kv-refusing";
constexpr const char* kOther = "kv-other";
constexpr const char* kPaperWarning = "kv-paper-warning";
constexpr const char* kInk = "kv-ink";
constexpr const char* kDoor = "kv-door";
constexpr const char* kLater = "kv-later";
constexpr const char* kLaterLong = "kv-later-long";
// A network printer switched off: nothing listens at its port; the same
// behind the generic PDF printer description, whose filters count pages.
constexpr const char* kSilent = "kv-silent";
constexpr const char* kSilentPdf = "kv-silent-pdf";
constexpr const char* kRetry = "kv-retry";
constexpr const char* kAgain = "kv-again";
constexpr const char* kWarnThen = "kv-warn-then";
constexpr const char* kLate = "kv-late";
constexpr const char* kRunningOut = "kv-running-out";
// A network printer that takes long to print (SlowNetworkPrinter).
constexpr const char* kFinishing = "kv-finishing";
constexpr const char* kJam = "kv-jam";
constexpr const char* kPages = "kv-pages";
constexpr const char* kWarnEnd = "kv-warn-end";
// Out of paper from the start, behind the distribution's generic PDF
// printer description: the server's filters convert the document and count
// its pages as they go, while the printer has taken nothing.
constexpr const char* kPdfNoPaper = "kv-pdf-no-paper";
// Two pages reported, then the backend fails: the server stops the printer
// and puts the job back (stop-printer), or holds it to send it again
// (retry-job).
constexpr const char* kFailStop = "kv-fail-stop";
constexpr const char* kFailRetry = "kv-fail-retry";
// Two pages reported, or none, then the backend fails once the test says
// (FailFile()): the server aborts the job (abort-job), or starts it again
// at once (retry-current-job), which then prints at DoneFile().
constexpr const char* kFailAbort = "kv-fail-abort";
constexpr const char* kFailEarly = "kv-fail-early";
constexpr const char* kFailAgain = "kv-fail-again";
// Started again and again: every try fails once the test says
// (FailRunFile()), the server starting it again each time
// (retry-current-job).
constexpr const char* kFailAlways = "kv-fail-always";
// Fails at once, before any page (abort-job).
constexpr const char* kFailNow = "kv-fail-now";
// Sent on by the server's own ipp backend to a second print server of the
// test's (gFar), whose queue kFarBusy prints another job meanwhile.
constexpr const char* kToFar = "kv-to-far";
constexpr const char* kFarBusy = "kv-far-busy";
// Its first job says the printer is out of paper and holds; the jobs after
// it say nothing and hold: the server keeps the first one's reason.
constexpr const char* kEmptyOnce = "kv-empty-once";
// A printer whose message of before stays as it runs out of paper.
constexpr const char* kPrintingOut = "kv-printing-out";
// Where an administrator moves a job: it prints until DoneFile().
constexpr const char* kMovedTo = "kv-moved-to";
constexpr const char* kGenericPdf = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
// Added and deleted while the set-up is open.
constexpr const char* kAdded = "kv-added";

// The server's programs with one backend of the test's own: a printer that
// reports the state reason its device URI names (kvpaper:/media-empty-error),
// as a backend reports it on standard error, and then holds its job; "busy"
// reports only its progress; "later" runs out of paper a second after it
// starts, says so again three seconds on, and prints once paper comes (the
// file PaperFile()); "again" runs out, gets paper, and runs out again once
// the paper is taken away, and prints once it comes back; "warnthen" warns
// of paper until it comes, then prints a few seconds more; "late" runs out
// four seconds after it starts; "later-long" runs out as "later" does and,
// once paper comes, prints on until the file DoneFile() is made; "retry"
// cannot reach its printer, and the
// server holds the job to send it again; "running-out" runs out of paper
// when the test makes NoPaperFile() and has it again at PaperBackFile(), the
// job held meanwhile; "jam" jams two seconds after it starts and gives its
// message a moment later; "pages" prints two pages (the backend's page
// reports) and runs out of paper, and prints the rest once paper comes;
// "warnend" warns of paper and of toner for three seconds at least (then
// WarnedFile()), and ends as the paper warning goes once paper comes;
// "empty" is out of paper from the start and prints once paper comes;
// "pagesfail" prints two pages and fails; "pagesthenfail" prints two pages
// and fails at FailFile(), "failnopage" fails there without a page;
// "failonce" prints two pages and fails at FailFile() the first time it
// runs, and the next time prints three and ends at DoneFile();
// "printing-running-out" says "Printing." as a printer does, and runs out
// of paper at NoPaperFile() without another word; "alwaysfail" prints two
// pages and fails at FailRunFile(n) on its nth try (RunFile(n) made as the
// try begins), every time; "failnow" fails at once; "emptyonce" runs out
// of paper on its first job only (EmptySaidFile()); "untildone" prints
// until DoneFile() is made.
class PaperlessBackend : public printtest::BackendFolder {
public:
    PaperlessBackend() : BackendFolder("kv-cups-bin-", "kvpaper", [this](const fs::path&) { return Script(); }) {}
    void SetUp() override
    {
        BackendFolder::SetUp();
        if (!Made()) return;
        std::error_code ec;
        // The server's own backend for a network printer.
        fs::create_symlink("/usr/lib/cups/backend/socket", Dir() / "backend" / "socket", ec);
        // And the one for a printer or a print server reached over IPP.
        fs::create_symlink("/usr/lib/cups/backend/ipp", Dir() / "backend" / "ipp", ec);
        fs::create_directories(Dir() / "flags", ec);
        fs::permissions(Dir() / "flags", fs::perms::all, ec);
    }
    fs::path PaperFile() const { return Dir() / "paper"; }
    // In a folder the server's user may write to.
    fs::path SaidTwiceFile() const { return Dir() / "flags" / "said-twice"; }
    fs::path WarnedFile() const { return Dir() / "flags" / "warned"; }
    fs::path NoPaperFile() const { return Dir() / "no-paper"; }
    fs::path PaperBackFile() const { return Dir() / "paper-back"; }
    fs::path DoneFile() const { return Dir() / "done"; }
    fs::path FailFile() const { return Dir() / "fail"; }
    fs::path FailedFile() const { return Dir() / "flags" / "failed"; }
    fs::path RunFile(int n) const { return Dir() / "flags" / ("run." + std::to_string(n)); }
    fs::path FailRunFile(int n) const { return Dir() / ("fail." + std::to_string(n)); }
    fs::path EmptySaidFile() const { return Dir() / "flags" / "empty-said"; }

private:
    std::string Script() const
    {
        return "#!/bin/sh\n"
               "if [ $# -eq 0 ]; then echo 'direct kvpaper \"Unknown\" \"No paper\"'; exit 0; fi\n"
               "case \"$DEVICE_URI\" in\n"
               "  *:/busy) echo 'INFO: Printing page 1' >&2 ;;\n"
               "  *:/later) sleep 1; echo 'STATE: +media-empty-error' >&2\n"
               "    sleep 3; echo 'STATE: +media-empty-error' >&2; : > " + SaidTwiceFile().string() + "\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2; exit 0 ;;\n"
               "  *:/later-long) sleep 1; echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2\n"
               "    while [ ! -e " + DoneFile().string() + " ]; do sleep 0.2; done; exit 0 ;;\n"
               "  *:/again) echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2\n"
               "    while [ -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2; exit 0 ;;\n"
               "  *:/warnthen) echo 'STATE: +media-empty-warning' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-warning' >&2; sleep 4; exit 0 ;;\n"
               "  *:/late) sleep 4; echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2; exit 0 ;;\n"
               "  *:/retry) echo 'ERROR: The printer is not responding.' >&2; exit 1 ;;\n"
               "  *:/jam) sleep 2; echo 'STATE: +media-jam-error' >&2; sleep 1.2\n"
               "    echo 'WARNING: Paper jam in tray 1.' >&2 ;;\n"
               "  *:/pages) echo 'PAGE: 1 1' >&2; echo 'PAGE: 2 1' >&2; echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2; echo 'PAGE: 3 1' >&2; exit 0 ;;\n"
               "  *:/empty) echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2; exit 0 ;;\n"
               "  *:/pagesfail) echo 'PAGE: 1 1' >&2; echo 'PAGE: 2 1' >&2; echo 'ERROR: Paper jam' >&2; exit 1 ;;\n"
               "  *:/pagesthenfail) echo 'PAGE: 1 1' >&2; echo 'PAGE: 2 1' >&2\n"
               "    while [ ! -e " + FailFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'ERROR: Printer communication error' >&2; exit 1 ;;\n"
               "  *:/failnopage) while [ ! -e " + FailFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'ERROR: Printer communication error' >&2; exit 1 ;;\n"
               "  *:/failonce) echo 'PAGE: 1 1' >&2; echo 'PAGE: 2 1' >&2\n"
               "    if [ ! -e " + FailedFile().string() + " ]; then\n"
               "      while [ ! -e " + FailFile().string() + " ]; do sleep 0.2; done\n"
               "      : > " + FailedFile().string() + "; echo 'ERROR: Printer communication error' >&2; exit 1\n"
               "    fi\n"
               "    echo 'PAGE: 3 1' >&2\n"
               "    while [ ! -e " + DoneFile().string() + " ]; do sleep 0.2; done; exit 0 ;;\n"
               "  *:/warnend) echo 'STATE: +media-empty-warning,toner-low-warning' >&2; sleep 3; : > " +
                   WarnedFile().string() + "\n"
               "    while [ ! -e " + PaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-warning' >&2; exit 0 ;;\n"
               "  *:/printing-running-out) echo 'INFO: Printing.' >&2\n"
               "    while [ ! -e " + NoPaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: +media-empty-error' >&2 ;;\n"
               "  *:/untildone) echo 'INFO: Printing page 1' >&2\n"
               "    while [ ! -e " + DoneFile().string() + " ]; do sleep 0.2; done; exit 0 ;;\n"
               "  *:/alwaysfail) n=1; while [ -e " + (Dir() / "flags" / "run.").string() + "$n ]; do n=$((n + 1)); done\n"
               "    : > " + (Dir() / "flags" / "run.").string() + "$n; echo 'PAGE: 1 1' >&2; echo 'PAGE: 2 1' >&2\n"
               "    while [ ! -e " + (Dir() / "fail.").string() + "$n ]; do sleep 0.2; done\n"
               "    echo 'ERROR: Printer communication error' >&2; exit 1 ;;\n"
               "  *:/failnow) echo 'ERROR: Printer communication error' >&2; exit 1 ;;\n"
               "  *:/emptyonce) if [ ! -e " + EmptySaidFile().string() + " ]; then\n"
               "      : > " + EmptySaidFile().string() + "; echo 'STATE: +media-empty-error' >&2\n"
               "    fi ;;\n"
               "  *:/running-out) while [ ! -e " + NoPaperFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: +media-empty-error' >&2\n"
               "    while [ ! -e " + PaperBackFile().string() + " ]; do sleep 0.2; done\n"
               "    echo 'STATE: -media-empty-error' >&2 ;;\n"
               "  *) echo \"STATE: +${DEVICE_URI#*:/}\" >&2 ;;\n"
               "esac\n"
               "exec sleep 600\n";
    }
};

// A port of the test's own on the loopback where nothing listens.
int SilentPort()
{
    const int port = printtest::FreeLoopbackPort();
    return port > 0 ? port : 9;  // discard: nothing listens there either
}

// A network printer of the test's own on the loopback, reached through the
// server's own socket backend: it takes the document and keeps the link
// open while it prints, as a printer does, then closes it.
class SlowNetworkPrinter {
public:
    SlowNetworkPrinter(int port, std::chrono::seconds printing) : printing_(printing)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        listening_ = listener_ >= 0 && ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
                     ::listen(listener_, 4) == 0;
        if (listening_) thread_ = std::thread([this] { Serve(); });
    }
    ~SlowNetworkPrinter()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    bool Listening() const { return listening_; }
    // The whole document came (the backend closed its side).
    bool Took() const { return took_; }
    bool Closed() const { return closed_; }
    // Done printing now: the link is closed.
    void Finish()
    {
        {
            std::lock_guard lock(m_);
            finish_ = true;
        }
        cv_.notify_all();
    }

private:
    bool Stopped()
    {
        std::lock_guard lock(m_);
        return stop_;
    }
    // Waits for `fd` to be readable, a tenth of a second at a time, until
    // the test ends.
    bool Readable(int fd)
    {
        pollfd p{fd, POLLIN, 0};
        while (!Stopped())
            if (::poll(&p, 1, 100) > 0) return true;
        return false;
    }
    void Serve()
    {
        if (!Readable(listener_)) return;
        const int link = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (link < 0) return;
        char buffer[65536];
        while (Readable(link) && ::read(link, buffer, sizeof buffer) > 0) {
        }
        took_ = !Stopped();
        {
            std::unique_lock lock(m_);
            cv_.wait_for(lock, printing_, [this] { return stop_ || finish_; });
        }
        ::close(link);
        closed_ = true;
    }

    const std::chrono::seconds printing_;
    int listener_ = -1;
    bool listening_ = false;
    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    bool finish_ = false;
    std::atomic<bool> took_{false};
    std::atomic<bool> closed_{false};
    std::thread thread_;
};

const int gFinishingPort = printtest::FreeLoopbackPort();

PaperlessBackend* gBackend = static_cast<PaperlessBackend*>(::testing::AddGlobalTestEnvironment(new PaperlessBackend));

// The second print server, at a loopback port of its own; started before
// gServer, which is the library's server for the tests.
const int gFarPort = printtest::FreeLoopbackPort();
printtest::PrivatePrintServer* gFar = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({{kFarBusy, "-v kvpaper:/busy"}}, {}, "Listen 127.0.0.1:" + std::to_string(gFarPort) + "\n",
                                      {}, gBackend->ServerBinLine())));

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
    new printtest::PrivatePrintServer({{kPaper, "-v kvpaper:/media-empty-error"},
                                       {kOffline, "-v kvpaper:/offline-report"},
                                       {kToner, "-v kvpaper:/toner-low-warning"},
                                       {kBusy, "-v kvpaper:/busy"},
                                       {kPaperWarning, "-v kvpaper:/media-empty-warning"},
                                       {kInk, "-v kvpaper:/marker-supply-empty-error"},
                                       {kDoor, "-v kvpaper:/door-open-error"},
                                       {kLater, "-v kvpaper:/later"},
                                       {kLaterLong, "-v kvpaper:/later-long"},
                                       {kSilent, "-v socket://127.0.0.1:" + std::to_string(SilentPort())},
                                       {kSilentPdf, "-v socket://127.0.0.1:" + std::to_string(SilentPort()) + " -P " + kGenericPdf},
                                       {kRetry, "-v kvpaper:/retry -o printer-error-policy=retry-job"},
                                       {kAgain, "-v kvpaper:/again"},
                                       {kWarnThen, "-v kvpaper:/warnthen"},
                                       {kLate, "-v kvpaper:/late"},
                                       {kRunningOut, "-v kvpaper:/running-out"},
                                       {kFinishing, "-v socket://127.0.0.1:" + std::to_string(gFinishingPort)},
                                       {kJam, "-v kvpaper:/jam"},
                                       {kPages, "-v kvpaper:/pages"},
                                       {kWarnEnd, "-v kvpaper:/warnend"},
                                       {kPdfNoPaper, std::string("-v kvpaper:/empty -P ") + kGenericPdf},
                                       {kFailStop, "-v kvpaper:/pagesfail -o printer-error-policy=stop-printer"},
                                       {kFailRetry, "-v kvpaper:/pagesfail -o printer-error-policy=retry-job"},
                                       {kFailAbort, "-v kvpaper:/pagesthenfail -o printer-error-policy=abort-job"},
                                       {kFailEarly, "-v kvpaper:/failnopage -o printer-error-policy=abort-job"},
                                       {kFailAgain, "-v kvpaper:/failonce -o printer-error-policy=retry-current-job"},
                                       {kFailAlways, "-v kvpaper:/alwaysfail -o printer-error-policy=retry-current-job"},
                                       {kFailNow, "-v kvpaper:/failnow -o printer-error-policy=abort-job"},
                                       {kToFar, "-v ipp://127.0.0.1:" + std::to_string(gFarPort) + "/printers/" + kFarBusy},
                                       {kEmptyOnce, "-v kvpaper:/emptyonce"},
                                       {kPrintingOut, "-v kvpaper:/printing-running-out"},
                                       {kMovedTo, "-v kvpaper:/untildone"},
                                       {kStopping, "-v file:///dev/null"},
                                       {kRefusing, "-v file:///dev/null"},
                                       {kOther, "-v file:///dev/null -u allow:someoneelse"}},
                                      // Every request logged: the follower's looks are seen.
                                      {}, "AccessLogLevel all\n", {}, gBackend->ServerBinLine())));

bool Contains(const QString& text, const char* part) { return text.contains(QString::fromUtf8(part)); }
using printtest::Contains;

int Command(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()); }

// A main window with its status bar, and the program's own user interface
// on it while this lives; the script's again after.
struct RealWindows {
    explicit RealWindows(ui::testing::ScriptedUi& s) : script(s)
    {
        main->statusBar()->show();
        main->resize(640, 480);
        main->show();
        ui::SetCurrent(real.get());
    }
    ~RealWindows() { ui::SetCurrent(&script); }
    ui::testing::ScriptedUi& script;
    std::unique_ptr<QMainWindow> main = std::make_unique<QMainWindow>();
    std::unique_ptr<ui::QtUserInterface> real = std::make_unique<ui::QtUserInterface>(main.get());
};

class PrinterStates : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        if (!gBackend->Made()) GTEST_SKIP() << "no folder for the test's backend";
        for (const char* name : {"LPDEST", "PRINTER"}) ::unsetenv(name);
        StartPrinting();
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty() || !gBackend->Made()) return;
        printtest::EndProcess(program_);
        PutBackProcess();
        printing::SetStallBound(stallBound_);
        for (const char* q : {kPaper, kOffline, kToner, kBusy, kPaperWarning, kInk, kDoor, kLater, kLaterLong, kStopping,
                              kSilent, kSilentPdf, kRetry, kAgain, kWarnThen, kLate, kRunningOut, kFinishing, kJam, kPages, kWarnEnd,
                              kPdfNoPaper, kFailStop, kFailRetry, kFailAbort, kFailEarly, kFailAgain, kFailAlways, kFailNow, kToFar, kEmptyOnce,
                              kPrintingOut, kMovedTo})
            Command(std::string("cancel -a ") + q);
        for (const char* q : {kRetry, kFailStop, kFailRetry, kFailAbort, kFailEarly, kFailAgain})
            Command(std::string("cupsenable ") + q);
        RemoveFlags();
        Command(std::string("cupsenable ") + kStopping);
        Command(std::string("cupsaccept ") + kRefusing);
        Command(std::string("lpadmin -x ") + kAdded);
        PrintingProgram::TearDown();
    }

    // The job as the record keeps it now; jobId 0: not kept.
    static printing::RecordedJob Kept(int job)
    {
        for (const printing::RecordedJob& j : printing::RecordedJobs())
            if (j.jobId == job) return j;
        return {};
    }
    static bool Noted(int job, const std::string& condition)
    {
        const auto told = Kept(job).told;
        return std::find(told.begin(), told.end(), condition) != told.end();
    }
    // Whether the job, looked at now, waits in the program's eyes.
    static bool Waits(const printing::RecordedJob& job)
    {
        return printing::Converse<bool>("", [job](printing::Conversation& talk) {
            printing::Link link(talk);
            return printing::JobWaits(printing::ReadJobStatus(link, job, ""), job);
        });
    }
    // The job, looked at now as `job` records it.
    static printing::JobStatus Look(const printing::RecordedJob& job)
    {
        return printing::Converse<printing::JobStatus>("", [job](printing::Conversation& talk) {
            printing::Link link(talk);
            return printing::ReadJobStatus(link, job, "");
        });
    }
    // The messages that name the job.
    std::vector<std::string> MessagesOf(int job) const
    {
        std::vector<std::string> out;
        for (const auto& m : script.messages)
            if (Contains(m.text, "ジョブ " + std::to_string(job))) out.push_back(m.text);
        return out;
    }
    bool WaitForMessages(int job, std::size_t n, std::chrono::seconds bound) const
    {
        return printtest::WaitFor([&] { return MessagesOf(job).size() >= n; }, bound);
    }

    // The program's looks at the jobs of `queue` the server answered so far,
    // as its log keeps them: the program asks at the queue, the test at the
    // server's root.
    static int LooksAt(const char* queue)
    {
        std::ifstream log(gServer->Dir() / "log" / "access_log");
        const std::string asked = std::string("\"POST /printers/") + queue + " ";
        int n = 0;
        for (std::string l; std::getline(log, l);)
            if (Contains(l, asked) && Contains(l, "Get-Job-Attributes")) ++n;
        return n;
    }
    // The notices that name the job and contain `part`.
    int NoticesOf(int job, const std::string& part) const
    {
        const std::string named = "ジョブ " + std::to_string(job) + "（";
        return static_cast<int>(std::count_if(script.notices.begin(), script.notices.end(), [&](const std::string& n) {
            return Contains(n, named) && Contains(n, part);
        }));
    }
    // Waits until the server's clock has passed the second it started the
    // job in (time-at-processing): a start again is then told apart.
    static bool PastItsStart(int job)
    {
        const long started = std::atol(gServer->JobAttributes(job)["time-at-processing"].c_str());
        return started > 0 && printtest::WaitFor([started] { return std::time(nullptr) > started; });
    }

    static void RemoveFlags()
    {
        std::error_code ec;
        for (const fs::path& f : {gBackend->PaperFile(), gBackend->SaidTwiceFile(), gBackend->WarnedFile(),
                                  gBackend->NoPaperFile(), gBackend->PaperBackFile(), gBackend->DoneFile(),
                                  gBackend->FailFile(), gBackend->FailedFile(), gBackend->EmptySaidFile()})
            fs::remove(f, ec);
        for (int n = 1; fs::exists(gBackend->RunFile(n), ec) || fs::exists(gBackend->FailRunFile(n), ec); ++n) {
            fs::remove(gBackend->RunFile(n), ec);
            fs::remove(gBackend->FailRunFile(n), ec);
        }
    }
    // The boxes that say the job printed after the user was told it had not.
    int PrintedSinceOf(int job) const
    {
        const std::vector<std::string> m = MessagesOf(job);
        return static_cast<int>(std::count_if(m.begin(), m.end(), [](const std::string& t) {
            return Contains(t, "は、印刷が終わっていないとお知らせしましたが、その後印刷が終わりました。");
        }));
    }
    // The notices that say the job has printed.
    int EndsOf(int job) const
    {
        const std::string named = "ジョブ " + std::to_string(job) + "（";
        return static_cast<int>(std::count_if(script.notices.begin(), script.notices.end(), [&](const std::string& n) {
            return Contains(n, named) && Contains(n, "印刷が終わりました");
        }));
    }

    // Prints the list at the network printer `printer` (kFinishing), until
    // the server's socket backend has given it the document and waits for
    // it to finish; the job's number, 0 where it did not come so far.
    int PrintAtNetworkPrinter(SlowNetworkPrinter& printer)
    {
        PrintList(kFinishing);
        const int job = gServer->NewestJob(kFinishing);
        EXPECT_GT(job, 0) << Told();
        if (job <= 0) return 0;
        if (!printtest::WaitFor([&printer] { return printer.Took(); })) {
            ADD_FAILURE() << "the printer never got the document";
            return 0;
        }
        if (!printtest::WaitFor([] {
                return Contains(gServer->QueueAttribute(kFinishing, "printer-state-reasons"), "cups-waiting-for-job-completed");
            })) {
            ADD_FAILURE() << gServer->QueueAttribute(kFinishing, "printer-state-reasons");
            return 0;
        }
        return job;
    }

    // That program prints the list on kLater (no paper) and its record marks
    // the job told not printed: the job's number, 0 where that did not come.
    int OtherProgramToldTheListNotPrinted()
    {
        RemoveFlags();
        const std::string jobName = ListJobName();
        const int job = jobName.empty() ? 0 : OtherProgramPrints(kLater, jobName);
        return job > 0 && printtest::WaitFor([job] { return Noted(job, printing::kToldNotPrinted); }) ? job : 0;
    }

    // Another program of the user's (print_and_tell), with this run's
    // settings folder and so its record, prints one job on `queue` (named
    // `name` where given): the job's number once that program has told it
    // out of paper in a box (where `outOfPaper`, else once it handed it
    // over); 0 where that did not come.
    int OtherProgramPrints(const char* queue, const std::string& name = {}, bool outOfPaper = true)
    {
        const fs::path home = fs::path(printing::JobRecordPath()).parent_path().parent_path();
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        const fs::path log = home / "told.log";
        std::error_code ec;
        fs::remove(log, ec);
        std::vector<std::string> argv{KV_PRINT_AND_TELL, queue, "1"};
        if (!name.empty()) argv.push_back(name);
        program_ = printtest::StartProcess(argv, log.string());
        if (program_ <= 0) {
            ADD_FAILURE() << "print_and_tell did not start";
            return 0;
        }
        const auto read = [&log] {
            std::ifstream in(log);
            std::stringstream all;
            all << in.rdbuf();
            return all.str();
        };
        const bool told = printtest::WaitFor(
            [&] {
                const std::string t = read();
                return t.find("[accepted] ") != std::string::npos &&
                       (!outOfPaper || (Contains(t, "[message] ") && Contains(t, "用紙がありません")));
            },
            std::chrono::seconds(30));
        const std::string t = read();
        if (!told) {
            ADD_FAILURE() << t << "\nthe queue's reasons: " << gServer->QueueAttribute(queue, "printer-state-reasons")
                          << "\nits jobs: " << gServer->Jobs(queue).size();
            return 0;
        }
        const int job = std::atoi(t.c_str() + t.find("[accepted] ") + 11);
        if (outOfPaper)
            EXPECT_TRUE(Contains(t, "[message] プリンタ「" + std::string(queue) + "」のジョブ " + std::to_string(job))) << t;
        return job;
    }
    // What the other program has told so far.
    std::string OtherProgramTold() const
    {
        const fs::path log = fs::path(printing::JobRecordPath()).parent_path().parent_path() / "told.log";
        std::ifstream in(log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // The other program ends as the program ends, through its event loop.
    void EndOtherProgram()
    {
        ::kill(program_, SIGCONT);
        ASSERT_EQ(::kill(program_, SIGTERM), 0);
        int status = 0;
        ::waitpid(program_, &status, 0);
        program_ = 0;
    }

    // The list's job name as this program gives it, from a print that
    // completes at once.
    std::string ListJobName()
    {
        PrintList(kStopping);
        const int named = gServer->NewestJob(kStopping);
        EXPECT_GT(named, 0) << Told();
        if (named <= 0) return {};
        EXPECT_EQ(printtest::SettledState(*gServer, kStopping, named, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
        return gServer->JobAttributes(named)["job-name"];
    }

    // The subscriptions the server holds on `queue`, everyone's, by number.
    static std::set<int> Subscriptions(const char* queue)
    {
        std::set<int> out;
        http_t* http = gServer->Connect();
        if (!http) return out;
        ipp_t* request = ippNewRequest(IPP_OP_GET_SUBSCRIPTIONS);
        const std::string uri = std::string("ipp://localhost/printers/") + queue;
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        ipp_t* answer = cupsDoRequest(http, request, "/");
        httpClose(http);
        for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer))
            if (ippGetGroupTag(a) == IPP_TAG_SUBSCRIPTION && ippGetName(a) &&
                std::string(ippGetName(a)) == "notify-subscription-id")
                out.insert(ippGetInteger(a, 0));
        ippDelete(answer);
        return out;
    }

    const std::chrono::milliseconds stallBound_ = printing::StallBound();
    // Another program of the user's, printing on its own (print_and_tell).
    pid_t program_ = 0;

    static QString StateOf(printing::PrinterSetupDialog& d, const char* queue)
    {
        QTreeWidgetItem* item = printtest::PrinterItem(d, queue);
        return item ? item->text(1) : QStringLiteral("(not listed)");
    }
};

// A printer that reports why it does not print (no paper, offline) while it
// holds a first job: the next print is told as accepted and waiting, with
// the reason in the user's words, not as printing; one that reports what
// does not stop it (toner low) is told in the notice with it. The set-up's
// list and its state line say the same. The job stays on the server.
TEST_F(PrinterStates, WhatThePrinterReportsIsToldAfterThePrintAndInTheList)
{
    const struct {
        const char* queue;
        const char* attribute;  // where the server keeps what its backend reports
        const char* reported;
        const char* words;  // told after the print
        bool waits;  // told in a message as waiting, else in the notice
        const char* listed;
    } cases[] = {
        {kPaper, "printer-state-reasons", "media-empty-error", "用紙がありません", true, "印刷中：用紙がありません"},
        {kInk, "printer-state-reasons", "marker-supply-empty-error", "インクかトナーがありません", true,
         "印刷中：インクかトナーがありません"},
        {kDoor, "printer-state-reasons", "door-open-error", "扉が開いています", true, "印刷中：扉が開いています"},
        // Offline takes no job, whatever its severity.
        {kOffline, "printer-state-reasons", "offline-report", "プリンタがオフラインです", true, "印刷中：プリンタがオフラインです"},
        // A report or a warning lets the printer print: a note in its own
        // words, never a box.
        {kPaperWarning, "printer-state-reasons", "media-empty-warning", "用紙がなくなったトレイがあります", false,
         "印刷中：用紙がなくなったトレイがあります"},
        {kToner, "printer-state-reasons", "toner-low-warning", "トナーが少なくなっています", false,
         "印刷中：トナーが少なくなっています"},
        // A printer at work: its progress is for the list, not for the notice.
        {kBusy, "printer-state-message", "Printing page 1", "", false, "印刷中：Printing page 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        PrintList(c.queue);
        ASSERT_TRUE(printtest::WaitFor(
            [&c] { return gServer->QueueAttribute(c.queue, c.attribute).find(c.reported) != std::string::npos; },
            std::chrono::seconds(15)))
            << "the backend never reported: " << gServer->QueueAttribute(c.queue, c.attribute);

        // The same report again while the first job is not done, waiting
        // or printing: the user is asked first, in the words of its state,
        // and says yes.
        const int first = gServer->NewestJob(c.queue);
        script.questions.clear();
        script.answers = {ui::Answer::Yes};
        PrintList(c.queue);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(first) + " としてまだ終わっていません（"))
            << script.questions[0];
        EXPECT_TRUE(Contains(script.questions[0], c.waits ? c.words : "印刷中")) << script.questions[0];
        const int job = gServer->NewestJob(c.queue);
        const std::string accepted = std::string("プリンタ「") + c.queue + "」";
        if (c.waits) {
            EXPECT_TRUE(script.notices.empty()) << Told();
            ASSERT_EQ(script.messages.size(), 1u) << Told();
            const std::string& told = script.messages[0].text;
            EXPECT_TRUE(Contains(told, accepted + "は印刷を受け付けました（ジョブ " + std::to_string(job) +
                                           "）が、まだ印刷していません。"))
                << told;
            EXPECT_TRUE(Contains(told, c.words)) << told;
        } else {
            EXPECT_TRUE(script.messages.empty()) << Told();
            ASSERT_EQ(script.notices.size(), 1u) << Told();
            EXPECT_EQ(script.notices[0], accepted + "に印刷を送りました（ジョブ " + std::to_string(job) + "）。" + c.words +
                                             (*c.words ? "。" : ""));
        }
        bool kept = false;
        for (const auto& j : gServer->Jobs(c.queue)) kept = kept || (j.id == job && j.state == IPP_JSTATE_PENDING);
        EXPECT_TRUE(kept) << "the job is not waiting on the server";

        const auto dlg = reporttest::DialogOnFirstColumn(3);
        reporttest::WithSetupOf(*dlg, [&c](printing::PrinterSetupDialog& d) {
            EXPECT_EQ(StateOf(d, c.queue).toStdString(), c.listed);
            printtest::ChoosePrinter(d, c.queue);
            EXPECT_EQ(d.status->text().toStdString(), c.listed);
        });
    }
}

// A printer that runs out of paper only once it has the job: the user is
// told within seconds, once, though the printer says it again; the same
// report printed again meanwhile is asked first, and いいえ leaves one job
// on the server; once paper comes the job prints and the word says so.
TEST_F(PrinterStates, APrinterThatRunsOutOfPaperAfterTheJobStartsIsToldOnceAndTheEndToo)
{
    PrintList(kLater);
    const int job = gServer->NewestJob(kLater);
    ASSERT_GT(job, 0) << Told();
    const std::string named = std::string("プリンタ「") + kLater + "」";
    ASSERT_TRUE(printtest::WaitFor([this] { return !script.messages.empty(); }, std::chrono::seconds(15)))
        << "never told: " << Told();
    const std::string told = script.messages[0].text;
    EXPECT_TRUE(Contains(told, named)) << told;
    EXPECT_TRUE(Contains(told, "ジョブ " + std::to_string(job))) << told;
    EXPECT_TRUE(Contains(told, "用紙がありません")) << told;
    EXPECT_EQ(script.messages[0].kind, ui::MessageKind::Warning);

    // Said twice by the printer; the follower looks every second.
    ASSERT_TRUE(printtest::WaitFor([] { return fs::exists(gBackend->SaidTwiceFile()); }, std::chrono::seconds(20)));
    const auto messagesBefore = script.messages;
    script.questions.clear();
    script.answers = {ui::Answer::No};
    printing::gSavedDeviceName = kLater;
    {
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        reporttest::PrintFromDialog(*dlg);
    }
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(job))) << script.questions[0];
    EXPECT_TRUE(Contains(script.questions[0], "まだ終わっていません")) << script.questions[0];
    EXPECT_EQ(gServer->NewestJob(kLater), job);

    std::ofstream(gBackend->PaperFile()) << "A4\n";
    // Told not printed in a box, its end is told in a box.
    ASSERT_TRUE(printtest::WaitFor([this, job] { return PrintedSinceOf(job) > 0; }, std::chrono::seconds(30))) << Told();
    EXPECT_EQ(script.messages.size(), messagesBefore.size() + 1) << Told();
    EXPECT_EQ(script.messages.size(), 2u) << Told();
    EXPECT_EQ(EndsOf(job), 0) << Told();
    bool completed = false;
    for (const auto& j : gServer->Jobs(kLater)) completed = completed || (j.id == job && j.state == IPP_JSTATE_COMPLETED);
    EXPECT_TRUE(completed);
    EXPECT_EQ(gServer->Jobs(kLater).size(), 1u);
    // Done with: neither followed nor kept for the next print's look.
    EXPECT_TRUE(printtest::WaitFor([] { return printing::FollowedJobs() == 0; }, std::chrono::seconds(5)));
    EXPECT_TRUE(printing::RecordedJobs().empty());
}

// A job that stops at the printer is told as stopped, never with a count
// of sheets or "the rest": the server's page counts are its filters', made
// as they convert. A printer that reports two pages and runs out of paper,
// one that counts nothing and runs out four seconds into the job, and one
// behind the generic PDF printer description that is out of paper from the
// start while the server's filters count the pages they convert: none is
// told as not printed, each as stopped, printing to go on once paper comes.
// The same report printed again is asked in the words of the job's state.
// Paper loaded, the end is said.
TEST_F(PrinterStates, AJobThatStopsAtThePrinterIsToldStoppedWithNoCountAndItsEndOnceMended)
{
    const char* const queues[] = {kPages, kLate, kPdfNoPaper};
    for (const char* queue : queues) {
        SCOPED_TRACE(queue);
        std::error_code ec;
        fs::remove(gBackend->PaperFile(), ec);
        PrintList(queue);
        const int job = gServer->NewestJob(queue);
        ASSERT_GT(job, 0) << Told();
        ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << "never told: " << Told();
        const std::string told = MessagesOf(job)[0];
        EXPECT_TRUE(Contains(told, "印刷が止まっています")) << told;
        EXPECT_TRUE(Contains(told, "用紙がありません")) << told;
        EXPECT_TRUE(Contains(told, "直れば、印刷は続きます")) << told;
        const std::string firstTold = Told();

        script.questions.clear();
        script.answers = {ui::Answer::No};
        PrintList(queue);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(job) + " としてまだ終わっていません（印刷中：用紙がありません）"))
            << script.questions[0];
        EXPECT_EQ(gServer->NewestJob(queue), job);
        if (queue == kPdfNoPaper) {
            // The filters count what they convert, while the printer takes
            // none; still told without a count.
            EXPECT_TRUE(printtest::WaitFor(
                [job] { return gServer->JobAttributes(job)["job-impressions-completed"] != "0"; }, std::chrono::seconds(20)))
                << gServer->JobAttributes(job)["job-impressions-completed"];
        }

        std::ofstream(gBackend->PaperFile()) << "A4\n";
        ASSERT_TRUE(printtest::WaitFor([&] { return PrintedSinceOf(job) > 0; }, std::chrono::seconds(30))) << Told();
        // Told once, and then its end.
        EXPECT_EQ(MessagesOf(job).size(), 1u) << Told();
        for (const std::string& said : {firstTold, Told(), script.questions[0]}) {
            EXPECT_FALSE(Contains(said, "印刷されず")) << said;
            EXPECT_FALSE(Contains(said, "まだ印刷していません")) << said;
            EXPECT_FALSE(Contains(said, "印刷されていません")) << said;
            EXPECT_FALSE(Contains(said, "枚")) << said;
            EXPECT_FALSE(Contains(said, "残り")) << said;
        }
    }
    EXPECT_EQ(gServer->JobAttributes(gServer->NewestJob(kPages))["job-media-sheets-completed"], "3");
}

// A job whose backend reported two pages and then failed: the server stops
// the printer and puts the job back to wait, or holds it to send it again,
// and prints it again from its first page once it runs. Neither is told as
// not printed: it stopped, and the server sends it again from its first
// page. The question before the same report says the same.
TEST_F(PrinterStates, AJobPutBackOrHeldAfterItBeganIsToldItWillBeSentAgainFromItsFirstPage)
{
    const struct {
        const char* queue;
        const char* state;  // the server's, once the backend failed
    } cases[] = {{kFailStop, "pending"}, {kFailRetry, "pending-held"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        PrintList(c.queue);
        const int job = gServer->NewestJob(c.queue);
        ASSERT_GT(job, 0) << Told();
        ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << "never told: " << Told();
        ASSERT_TRUE(printtest::WaitFor([&] { return gServer->JobAttributes(job)["job-state"] == c.state; }))
            << gServer->JobAttributes(job)["job-state"];
        const std::string told = MessagesOf(job)[0];
        EXPECT_TRUE(Contains(told, "印刷が止まっています")) << told;
        EXPECT_TRUE(Contains(told, "最初のページから送り直します")) << told;

        script.questions.clear();
        script.answers = {ui::Answer::No};
        PrintList(c.queue);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], "（印刷が止まり、最初のページから送り直されるのを待っています：")) << script.questions[0];
        for (const std::string& said : {told, Told(), script.questions[0]}) {
            EXPECT_FALSE(Contains(said, "印刷されず")) << said;
            EXPECT_FALSE(Contains(said, "まだ印刷していません")) << said;
            EXPECT_FALSE(Contains(said, "印刷されていません")) << said;
            EXPECT_FALSE(Contains(said, "送れなかった")) << said;
        }
        Command(std::string("cancel -a ") + c.queue);
        Command(std::string("cupsenable ") + c.queue);
    }
}

// How a job that was stopped is told depends on what the server showed of
// the printer, through its own backends and error policies: "part-way",
// pages perhaps out, only where the printer took the job (pages its backend
// reported on a queue without a printer description); never "not printed"
// once the server started it; and where the server only started it (a
// backend that fails before reading anything, a network printer nobody
// answers, with or without a printer description whose filters count
// pages; the ipp backend's job waiting at another print server busy with
// another job, its "PAGE: 1 1" and its words once the other side took it;
// a queue that kept an earlier job's paper out), a word that claims
// neither, nor denies the one before it.
TEST_F(PrinterStates, AStoppedJobIsToldPartWayOnlyWhereThePrinterTookIt)
{
    KV_NEED_PRINT_SERVER(gFar);
    const auto bound = std::chrono::seconds(3);
    printing::SetStallBound(bound);
    const std::string failed = "（中断：Printer communication error）。";
    const std::string far = "-h " + gFar->Socket().string();
    enum class End { Fails, Cancelled, CancelledNotAnswering, CancelledWaitingAtAnotherServer, CancelledAfterAnEarlierJob };
    enum class Word { PartWay, Unsure, NotPrinted };
    const struct {
        const char* what;
        const char* queue;
        End end;
        const char* pages;  // the server's count at the end; empty: any
        std::string told;   // in the box
        Word word;
    } cases[] = {
        {"aborted after two pages", kFailAbort, End::Fails, "2", "の印刷は途中で止まりました" + failed, Word::PartWay},
        {"cancelled while printing", kFailAbort, End::Cancelled, "2", "の印刷は途中で止まりました（取り消し済み）。", Word::PartWay},
        {"aborted before any page", kFailEarly, End::Fails, "0", "の印刷は、終わる前に止まりました" + failed, Word::Unsure},
        {"cancelled before it began", kStopping, End::Cancelled, "0", "は印刷されませんでした（取り消し済み）。", Word::NotPrinted},
        {"a network printer nobody answers, cancelled", kSilent, End::CancelledNotAnswering, "0",
         "の印刷は、終わる前に止まりました（取り消し済み", Word::Unsure},
        {"the same behind a printer description", kSilentPdf, End::CancelledNotAnswering, "",
         "の印刷は、終わる前に止まりました（取り消し済み", Word::Unsure},
        {"sent on to another server, waiting there behind another job, cancelled", kToFar, End::CancelledWaitingAtAnotherServer,
         "", "の印刷は、終わる前に止まりました（取り消し済み", Word::Unsure},
        {"out of paper kept on the queue from an earlier job, cancelled", kEmptyOnce, End::CancelledAfterAnEarlierJob, "0",
         "の印刷は、終わる前に止まりました（取り消し済み", Word::Unsure},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFlags();
        script.messages.clear();
        script.notices.clear();
        const bool begins = c.word != Word::NotPrinted;
        if (!begins) ASSERT_EQ(Command(std::string("cupsdisable ") + c.queue), 0);
        if (c.end == End::CancelledWaitingAtAnotherServer) {
            // The other server's printer at another job.
            ASSERT_EQ(Command("lp " + far + " -d " + kFarBusy + " /etc/hostname"), 0);
            ASSERT_TRUE(printtest::WaitFor([] { return gFar->QueueAttribute(kFarBusy, "printer-state") == "processing"; }));
        }
        if (c.end == End::CancelledAfterAnEarlierJob) {
            // An earlier job ran out of paper and was cancelled: the server
            // keeps its reason on the idle queue.
            ASSERT_EQ(Command(std::string("lp -d ") + c.queue + " /etc/hostname"), 0);
            const int earlier = gServer->NewestJob(c.queue);
            ASSERT_TRUE(printtest::WaitFor(
                [&] { return Contains(gServer->QueueAttribute(c.queue, "printer-state-reasons"), "media-empty-error"); }));
            ASSERT_EQ(Command("cancel " + std::to_string(earlier)), 0);
            ASSERT_TRUE(printtest::WaitFor([&] { return gServer->QueueAttribute(c.queue, "printer-state") == "idle"; }));
            ASSERT_TRUE(Contains(gServer->QueueAttribute(c.queue, "printer-state-reasons"), "media-empty-error"));
        }
        PrintList(c.queue);
        const int job = gServer->NewestJob(c.queue);
        ASSERT_GT(job, 0) << Told();
        if (c.end == End::CancelledWaitingAtAnotherServer) {
            // Handed on, and waiting there; the program has looked at it so.
            ASSERT_TRUE(printtest::WaitFor(
                [&] { return Contains(gServer->QueueAttribute(c.queue, "printer-state-reasons"), "cups-remote-pending"); },
                std::chrono::seconds(40)))
                << gServer->QueueAttribute(c.queue, "printer-state-reasons");
            ASSERT_EQ(gFar->Jobs(kFarBusy).size(), 2u);
        }
        if (c.end == End::CancelledWaitingAtAnotherServer || c.end == End::CancelledAfterAnEarlierJob) {
            const int looks = LooksAt(c.queue);
            ASSERT_TRUE(printtest::WaitFor([&] { return LooksAt(c.queue) > looks + 1; }, std::chrono::seconds(30)));
        }
        if (c.end == End::CancelledNotAnswering) {
            // Told first that the printer does not answer.
            ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(40))) << Told();
            ASSERT_TRUE(Contains(MessagesOf(job).back(), printing::kSilentWords)) << Told();
        } else if (begins) {
            ASSERT_TRUE(printtest::WaitFor([&] {
                auto a = gServer->JobAttributes(job);
                return a["job-state"] == "processing" && (!*c.pages || a["job-impressions-completed"] == c.pages);
            }))
                << gServer->JobAttributes(job)["job-state"];
        }
        // The stopped queue's box, told after the print.
        const std::size_t before = MessagesOf(job).size();
        // Cancelled as a user does: the server keeps the job.
        if (c.end != End::Fails) ASSERT_EQ(Command("cancel " + std::to_string(job)), 0);
        else std::ofstream(gBackend->FailFile()) << "\n";
        ASSERT_TRUE(WaitForMessages(job, before + 1, std::chrono::seconds(30))) << Told();
        const std::string told = MessagesOf(job).back();
        EXPECT_TRUE(Contains(told, "ジョブ " + std::to_string(job) + "（")) << told;
        EXPECT_TRUE(Contains(told, c.told)) << told;
        EXPECT_EQ(Contains(told, printing::kPartWayWords), c.word == Word::PartWay) << told;
        EXPECT_EQ(Contains(told, printing::kUnsureWords), c.word == Word::Unsure) << told;
        EXPECT_EQ(script.messages.back().kind, ui::MessageKind::Warning);
        if (*c.pages) EXPECT_EQ(gServer->JobAttributes(job)["job-impressions-completed"], c.pages);
        if (begins) {
            EXPECT_FALSE(Contains(Told(), "印刷されませんでした")) << Told();
            EXPECT_FALSE(Contains(Told(), "印刷されず")) << Told();
        }
        EXPECT_TRUE(printtest::WaitFor([job] { return Kept(job).jobId == 0; }));
        Command(std::string("cupsenable ") + c.queue);
        Command(std::string("cancel -a ") + c.queue);
        if (c.end == End::CancelledWaitingAtAnotherServer) Command("cancel " + far + " -a " + kFarBusy);
    }
}

// A job the server began and aborted before any page, as the print's own
// look first reads it (the server's answer to the print held by a proxy of
// the test's until then): the box right after the print says it stopped
// before it finished, what reached the printer to be checked there; never
// part-way, never not printed.
TEST_F(PrinterStates, AJobStoppedBeforeAnyPageAtTheFirstLookIsNotToldPartWay)
{
    printtest::PrintProxy proxy(gServer->Dir() / "proxy-first-look.sock", gServer->Socket());
    ASSERT_TRUE(proxy.Running());
    ::setenv("CUPS_SERVER", proxy.Path().c_str(), 1);
    const int before = gServer->NewestJob(kFailNow);
    proxy.Set(printtest::PrintProxy::At(printtest::PrintProxy::Action::HoldAnswer, IPP_OP_PRINT_JOB));
    std::atomic<int> job{0};
    std::thread release([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (job == 0 && std::chrono::steady_clock::now() < end) {
            for (const printtest::Job& j : gServer->Jobs(kFailNow))
                if (j.id > before && j.state == IPP_JSTATE_ABORTED) job = j.id;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        proxy.Set({});
    });
    PrintList(kFailNow);
    release.join();
    ASSERT_GT(job, 0) << "never aborted: " << Told();
    ASSERT_GT(std::atol(gServer->JobAttributes(job)["time-at-processing"].c_str()), 0) << "never began";
    ASSERT_EQ(gServer->JobAttributes(job)["job-impressions-completed"], "0");
    ASSERT_EQ(MessagesOf(job).size(), 1u) << Told();
    const std::string told = MessagesOf(job)[0];
    EXPECT_TRUE(Contains(told, "印刷は終わる前に止められました")) << told;
    EXPECT_TRUE(Contains(told, printing::kUnsureWords)) << told;
    EXPECT_FALSE(Contains(told, "途中で")) << told;
    EXPECT_FALSE(Contains(told, printing::kPartWayWords)) << told;
    EXPECT_FALSE(Contains(told, "印刷されませんでした")) << told;
    EXPECT_EQ(script.messages.back().kind, ui::MessageKind::Warning);
}

// The server starts a job again from its first page when its backend fails
// (retry-current-job): the pages out come again. Told once as it is seen,
// and in the word of its end; never as not printed.
TEST_F(PrinterStates, AJobStartedAgainFromItsFirstPageIsToldSo)
{
    RemoveFlags();
    PrintList(kFailAgain);
    const int job = gServer->NewestJob(kFailAgain);
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(printtest::WaitFor([job] { return gServer->JobAttributes(job)["job-impressions-completed"] == "2"; }));
    const std::string first = gServer->JobAttributes(job)["time-at-processing"];
    // The program has looked at it in its first run.
    const int looks = LooksAt(kFailAgain);
    ASSERT_TRUE(printtest::WaitFor([looks] { return LooksAt(kFailAgain) > looks; })) << "never looked at";
    ASSERT_TRUE(PastItsStart(job));
    std::ofstream(gBackend->FailFile()) << "\n";
    ASSERT_TRUE(printtest::WaitFor([job, &first] {
        auto a = gServer->JobAttributes(job);
        return fs::exists(gBackend->FailedFile()) && a["job-state"] == "processing" && a["time-at-processing"] != first;
    }))
        << "never started again";
    const std::string again = "を最初のページから送り直しています。";
    ASSERT_TRUE(printtest::WaitFor([&] { return NoticesOf(job, again) > 0; }, std::chrono::seconds(30))) << Told();
    EXPECT_EQ(NoticesOf(job, printing::kAgainWords), 1) << Told();
    // Told that it is printing again, not that it has not printed.
    EXPECT_FALSE(Noted(job, printing::kToldNotPrinted));

    std::ofstream(gBackend->DoneFile()) << "\n";
    ASSERT_TRUE(printtest::WaitFor([&] { return EndsOf(job) > 0; }, std::chrono::seconds(30))) << Told();
    EXPECT_EQ(NoticesOf(job, "印刷が終わりました。途中で最初のページから送り直されたため、" + std::string(printing::kAgainWords)), 1)
        << Told();
    EXPECT_EQ(NoticesOf(job, again), 1) << Told();
    EXPECT_TRUE(MessagesOf(job).empty()) << Told();
    EXPECT_FALSE(Contains(Told(), "印刷されませんでした")) << Told();
}

// A job held by someone after it began: the server starts it again from
// its first page once released, and the box says so; the start again is
// told as it comes.
TEST_F(PrinterStates, AJobHeldAfterItBeganIsToldItStartsAgainFromItsFirstPage)
{
    PrintList(kBusy);
    const int job = gServer->NewestJob(kBusy);
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(printtest::WaitFor([job] { return gServer->JobAttributes(job)["job-state"] == "processing"; }));
    ASSERT_TRUE(PastItsStart(job));
    ASSERT_EQ(Command("lp -i " + std::to_string(job) + " -H hold"), 0);
    ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << Told();
    const std::string held = MessagesOf(job)[0];
    EXPECT_TRUE(Contains(held, "印刷が止まっています。\r保留にされています。保留が解かれると、最初のページから送り直されます"))
        << held;
    EXPECT_TRUE(Contains(held, "保留を解いてよいかは")) << held;

    ASSERT_EQ(Command("lp -i " + std::to_string(job) + " -H resume"), 0);
    ASSERT_TRUE(printtest::WaitFor([&] { return NoticesOf(job, "を最初のページから送り直しています。") > 0; },
                                   std::chrono::seconds(30)))
        << Told();
    EXPECT_EQ(MessagesOf(job).size(), 1u) << Told();
    EXPECT_FALSE(Contains(Told(), "印刷されませんでした")) << Told();
}

// The end word says what holds at the end: the paper warning the printer
// dropped as the job ended is not in it; the toner warning it kept is.
TEST_F(PrinterStates, TheEndWordSaysOnlyWhatHoldsAtTheEnd)
{
    PrintList(kWarnEnd);
    const int job = gServer->NewestJob(kWarnEnd);
    ASSERT_GT(job, 0) << Told();
    // The follower, looking every second, has seen both warnings.
    ASSERT_TRUE(printtest::WaitFor([] { return fs::exists(gBackend->WarnedFile()); }, std::chrono::seconds(20)));
    ASSERT_TRUE(Contains(gServer->QueueAttribute(kWarnEnd, "printer-state-reasons"), "media-empty-warning"));
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    const std::string end = "ジョブ " + std::to_string(job) + "（";
    std::string said;
    ASSERT_TRUE(printtest::WaitFor(
        [&] {
            for (const std::string& n : script.notices)
                if (Contains(n, end) && Contains(n, "印刷が終わりました")) said = n;
            return !said.empty();
        },
        std::chrono::seconds(30)))
        << Told();
    EXPECT_FALSE(Contains(said, "用紙")) << said;
    EXPECT_TRUE(Contains(said, "トナーが少なくなっています")) << said;
    EXPECT_TRUE(script.messages.empty()) << Told();
}

// A job that is not done, whatever it waits for: held on a stopped queue,
// or waiting its turn behind another job at a printer that works. Printing
// the same report again asks first, in the words of its state, and いいえ
// sends nothing.
TEST_F(PrinterStates, TheSameReportAgainWhileTheFirstWaitsIsAskedFirst)
{
    const struct {
        const char* queue;
        const char* before;  // makes the first job wait
        const char* state;   // in the question
    } cases[] = {
        {kStopping, "cupsdisable -r 点検中 kv-stopping", "（印刷待ち：プリンタが停止しています：点検中）"},
        {kBusy, "echo x | lp -d kv-busy", "（印刷待ち）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        ASSERT_EQ(Command(c.before), 0);
        PrintList(c.queue);
        const int job = gServer->NewestJob(c.queue);
        ASSERT_GT(job, 0) << Told();
        ASSERT_EQ(gServer->JobAttributes(job)["job-state"], "pending");
        script.questions.clear();
        script.answers = {ui::Answer::No};
        PrintList(c.queue);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(job) + " としてまだ終わっていません" + c.state))
            << script.questions[0];
        EXPECT_EQ(gServer->NewestJob(c.queue), job);
    }
}

// The preview the user printed from stands over the main window's status
// bar: the word after the print is painted in the preview as well, in the
// preview's own place for it beside its buttons, and is the status bar's.
TEST_F(PrinterStates, TheWordAfterAPrintFromThePreviewIsPaintedInThePreview)
{
    QMainWindow main;
    main.statusBar()->show();
    main.resize(640, 480);
    main.show();
    ui::QtUserInterface real(&main);
    ui::SetCurrent(&real);
    printing::gSavedDeviceName = kStopping;
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    QString word;
    QString visible;
    bool painted = false;
    bool clear = true;
    QTimer::singleShot(0, [&] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        preview->findChild<QPushButton*>("cmdPrint")->click();
        if (auto* label = preview->findChild<QLabel*>("noticeWord")) {
            word = label->text();
            if (label->isVisible()) visible = word;
            // The word's own colour where the label lies, beside the buttons.
            const QImage shot = preview->grab().toImage();
            const QPoint at = label->geometry().topLeft() + QPoint(3, 3);
            painted = shot.pixelColor(at) == label->palette().color(QPalette::Window);
            for (QWidget* b : {static_cast<QWidget*>(preview->cmdPrint), static_cast<QWidget*>(preview->cmdEnd),
                               static_cast<QWidget*>(preview->VSPrinter1)})
                clear = clear && !b->geometry().intersects(label->geometry());
        }
        preview->close();
    });
    dlg->findChild<QPushButton*>("cmdPreview")->click();
    ui::SetCurrent(&script);
    EXPECT_TRUE(word.startsWith(QStringLiteral("プリンタ「kv-stopping」で印刷"))) << word.toStdString();
    EXPECT_EQ(visible, word);
    EXPECT_TRUE(painted);
    EXPECT_TRUE(clear) << "the word lies over the preview's controls";
    EXPECT_EQ(main.statusBar()->currentMessage(), word);
}

// A queue stopped while the set-up is open shows 停止中 with the reason
// within a few seconds, and 待機中 again once started, the user's choice in
// the list kept meanwhile.
TEST_F(PrinterStates, AQueueStoppedWhileTheSetupIsOpenShowsItsNewStateWithinSeconds)
{
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [](printing::PrinterSetupDialog& d) {
        printtest::ChoosePrinter(d, kStopping);
        EXPECT_TRUE(StateOf(d, kStopping).startsWith(QStringLiteral("待機中"))) << StateOf(d, kStopping).toStdString();
        ASSERT_EQ(Command(std::string("cupsdisable -r 点検中 ") + kStopping), 0);
        const auto bound = printing::PrinterSetupDialog::kStateRefresh + std::chrono::seconds(3);
        EXPECT_TRUE(printtest::WaitFor([&d] { return StateOf(d, kStopping) == QStringLiteral("停止中：点検中"); }, bound))
            << StateOf(d, kStopping).toStdString();
        EXPECT_EQ(d.status->text(), QStringLiteral("停止中：点検中"));
        ASSERT_EQ(Command(std::string("cupsenable ") + kStopping), 0);
        EXPECT_TRUE(printtest::WaitFor([&d] { return StateOf(d, kStopping).startsWith(QStringLiteral("待機中")); }, bound))
            << StateOf(d, kStopping).toStdString();
        EXPECT_EQ(d.ShownPrinter(), kStopping);
    });
}

// A printer that runs out of paper while the set-up is open, and has paper
// again, its state (printing) and the server's message for it the same all
// along: the list shows the change within a few seconds each time.
TEST_F(PrinterStates, APrinterThatRunsOutOfPaperWhileTheSetupIsOpenShowsItWithinSeconds)
{
    PrintList(kRunningOut);
    ASSERT_GT(gServer->NewestJob(kRunningOut), 0) << Told();
    ASSERT_TRUE(printtest::WaitFor([] { return gServer->QueueAttribute(kRunningOut, "printer-state") == "processing"; }))
        << "the job never started: " << gServer->QueueAttribute(kRunningOut, "printer-state");
    const auto reported = [] {
        return gServer->QueueAttribute(kRunningOut, "printer-state-reasons").find("media-empty-error") != std::string::npos;
    };
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [&reported](printing::PrinterSetupDialog& d) {
        printtest::ChoosePrinter(d, kRunningOut);
        const QString printing = StateOf(d, kRunningOut);
        EXPECT_TRUE(printing.startsWith(QStringLiteral("印刷中"))) << printing.toStdString();
        EXPECT_FALSE(Contains(printing, "用紙")) << printing.toStdString();
        const std::string message = gServer->QueueAttribute(kRunningOut, "printer-state-message");
        const auto bound = printing::PrinterSetupDialog::kStateRefresh + std::chrono::seconds(3);

        std::ofstream(gBackend->NoPaperFile()) << "\n";
        ASSERT_TRUE(printtest::WaitFor(reported)) << "the backend never reported";
        EXPECT_TRUE(printtest::WaitFor([&d] { return StateOf(d, kRunningOut) == QStringLiteral("印刷中：用紙がありません"); },
                                       bound))
            << StateOf(d, kRunningOut).toStdString();
        EXPECT_EQ(d.status->text().toStdString(), "印刷中：用紙がありません");

        std::ofstream(gBackend->PaperBackFile()) << "\n";
        ASSERT_TRUE(printtest::WaitFor([&reported] { return !reported(); })) << "the backend never had paper again";
        EXPECT_TRUE(printtest::WaitFor([&d, &printing] { return StateOf(d, kRunningOut) == printing; }, bound))
            << StateOf(d, kRunningOut).toStdString();
        // The reasons alone changed: the printer printed all along, in the
        // server's same words.
        EXPECT_EQ(gServer->QueueAttribute(kRunningOut, "printer-state"), "processing");
        EXPECT_EQ(gServer->QueueAttribute(kRunningOut, "printer-state-message"), message);
        EXPECT_EQ(d.ShownPrinter(), kRunningOut);
    });
}

// A queue added while the set-up is open is listed within a few seconds,
// made the server's default it is marked so, and deleted it goes; the
// user's choice in the list stays meanwhile.
TEST_F(PrinterStates, AQueueAddedOrDeletedWhileTheSetupIsOpenComesAndGoesWithinSeconds)
{
    // The server's default as it was, given back at the end.
    const std::string was = printtest::Run("lpstat -d 2>/dev/null");
    const auto colon = was.find(": ");
    const std::string before = was.find("no system default") == std::string::npos && colon != std::string::npos
                                   ? was.substr(colon + 2, was.find_first_of("\r\n", colon) - colon - 2)
                                   : std::string();
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [](printing::PrinterSetupDialog& d) {
        printtest::ChoosePrinter(d, kStopping);
        const auto bound = printing::PrinterSetupDialog::kStateRefresh + std::chrono::seconds(3);
        const auto marked = [&d] {
            const QTreeWidgetItem* item = printtest::PrinterItem(d, kAdded);
            return item && Contains(item->text(0), "（既定のプリンタ）");
        };
        ASSERT_EQ(Command(std::string("lpadmin -p ") + kAdded + " -E -v file:///dev/null"), 0);
        EXPECT_TRUE(printtest::WaitFor([&d] { return printtest::PrinterItem(d, kAdded) != nullptr; }, bound))
            << kAdded << " was never listed";
        EXPECT_FALSE(marked());
        ASSERT_EQ(Command(std::string("lpadmin -d ") + kAdded), 0);
        EXPECT_TRUE(printtest::WaitFor(marked, bound)) << kAdded << " was never marked the default";
        ASSERT_EQ(Command(std::string("lpadmin -x ") + kAdded), 0);
        EXPECT_TRUE(printtest::WaitFor([&d] { return printtest::PrinterItem(d, kAdded) == nullptr; }, bound))
            << kAdded << " is listed still";
        EXPECT_EQ(d.ShownPrinter(), kStopping);
    });
    if (!before.empty()) Command("lpadmin -d " + before);
}

// A queue that refuses jobs: the print is told with the queue's name and
// the reason it was given, as the list shows it, whether the queue was
// chosen in the set-up or is the default printer a print goes to with
// nothing chosen; nothing is printed.
TEST_F(PrinterStates, AQueueThatRefusesJobsIsToldWithItsNameAndReason)
{
    ASSERT_EQ(Command(std::string("cupsreject -r 修理中 ") + kRefusing), 0);
    const struct {
        const char* name;
        const char* chosen;  // in the set-up; empty: nothing
    } cases[] = {
        {"chosen", kRefusing},
        {"the default printer, nothing chosen", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user's own default, for this case only.
        std::optional<printtest::UserOptions> options;
        if (!*c.chosen) options.emplace(gServer->Dir(), std::string("Default ") + kRefusing + "\n");
        const int before = gServer->NewestJob(kRefusing);
        PrintList(c.chosen);
        EXPECT_EQ(gServer->NewestJob(kRefusing), before);
        EXPECT_TRUE(script.notices.empty()) << Told();
        ASSERT_EQ(script.messages.size(), 1u) << Told();
        EXPECT_EQ(script.messages[0].text, std::string("印刷できませんでした。\rプリンタ「") + kRefusing +
                                               "」は今は印刷を受け付けていません（修理中）。別のプリンタを選ぶか、"
                                               "プリンタを管理している人に問い合わせてください。");
    }
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [](printing::PrinterSetupDialog& d) {
        EXPECT_EQ(StateOf(d, kRefusing), QStringLiteral("待機中：修理中（ジョブを受け付けていません）"));
    });
}

// The user's own default (lpoptions) that this user may not print on: the
// server leaves it out of the list it gives this user. It is still the
// default a print goes to, and is said as not for this user; the server's
// default is not marked instead.
TEST_F(PrinterStates, TheUsersOwnDefaultThatTheUserMayNotUseIsSaid)
{
    // The server's default is another queue.
    ASSERT_EQ(Command(std::string("lpadmin -d ") + kStopping), 0);
    printtest::UserOptions options(gServer->Dir(), std::string("Default ") + kOther + "\n");
    // The library asks as this user (no account of the machine's: a name).
    ::setenv("CUPS_USER", "kv-someone", 1);
    printing::gSavedDeviceName.clear();
    printing::SetPrinterBackend(nullptr);
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [](printing::PrinterSetupDialog& d) {
        EXPECT_TRUE(Contains(d.searchStatus->text(), "既定のプリンタ「kv-other」は、このユーザーには使えません。"))
            << d.searchStatus->text().toStdString();
        for (int i = 0; i < d.printers->topLevelItemCount(); ++i)
            EXPECT_FALSE(Contains(d.printers->topLevelItem(i)->text(0), "（既定のプリンタ）"))
                << d.printers->topLevelItem(i)->text(0).toStdString();
    });
}

// With the print server out of reach the set-up says so and, where nothing
// was set up, chooses the PDF file: no printer it knew of can print now.
TEST_F(PrinterStates, WithoutThePrintServerThePdfFileIsChosen)
{
    {
        // The printers known from an earlier look.
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        reporttest::WithSetupOf(*dlg, [](printing::PrinterSetupDialog&) {});
    }
    printing::gSavedDeviceName.clear();
    ::setenv("CUPS_SERVER", (gServer->Dir() / "no-server.sock").c_str(), 1);
    const auto dlg = reporttest::DialogOnFirstColumn(3);
    reporttest::WithSetupOf(*dlg, [](printing::PrinterSetupDialog& d) {
        EXPECT_FALSE(d.searchStatus->text().isEmpty());
        EXPECT_EQ(d.ShownPrinter(), printing::kPdfFileName);
        ASSERT_TRUE(d.printers->currentItem());
        EXPECT_EQ(d.printers->currentItem()->data(0, Qt::UserRole).toString().toStdString(), printing::kPdfFileName);
    });
}

// A printer that takes nothing: a network printer switched off (nothing
// listens at its port; the server's backend tries again and again and says
// so only in the printer's message) and one that reports itself offline.
// The job is told once as waiting for the printer, with the printer's
// message, not before that state lasted; from then on it counts as waiting,
// and the record keeps that it was told.
TEST_F(PrinterStates, APrinterThatTakesNothingIsToldOnceAsWaitingForThePrinter)
{
    const auto bound = std::chrono::seconds(3);
    printing::SetStallBound(bound);
    const struct {
        const char* queue;
        const char* words;  // in the message
    } cases[] = {
        {kSilent, "The printer may not exist or is unavailable at this time."},
        {kOffline, "プリンタがオフラインです"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        const auto start = std::chrono::steady_clock::now();
        PrintList(c.queue);
        const int job = gServer->NewestJob(c.queue);
        ASSERT_GT(job, 0) << Told();
        ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(40))) << "never told: " << Told();
        const auto told = std::chrono::steady_clock::now();
        const std::string text = MessagesOf(job)[0];
        EXPECT_TRUE(Contains(text, c.words)) << text;
        // The printer that reports itself offline may be told so at once.
        if (c.queue == std::string(kSilent)) {
            EXPECT_GE(told - start, bound);
            EXPECT_TRUE(Contains(text, "プリンタの応答を待っていて")) << text;
        }
        EXPECT_TRUE(printtest::WaitFor([job] { return Noted(job, printing::kPrinterSilent); }, std::chrono::seconds(10)));
        EXPECT_TRUE(Waits(Kept(job)));
        // Told once: the next looks, a stall bound and more, say nothing.
        EXPECT_FALSE(WaitForMessages(job, 2, 2 * bound)) << Told();
        // It waits in the program's eyes: the same report again is asked
        // first, and いいえ leaves one job.
        script.questions.clear();
        script.answers = {ui::Answer::No};
        PrintList(c.queue);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], "ジョブ " + std::to_string(job))) << script.questions[0];
        EXPECT_EQ(gServer->NewestJob(c.queue), job);
        Command(std::string("cancel -a ") + c.queue);
    }
}

// A network printer that takes the document and prints for 45 seconds: the
// server's socket backend says it waits for the printer to finish until the
// printer closes the link. The job is printing all along, however long that
// takes: nothing says the printer does not answer or that the job has not
// printed, and its end is said once the printer is done.
TEST_F(PrinterStates, ANetworkPrinterThatTakesLongToPrintIsPrintingAllAlong)
{
    ASSERT_GT(gFinishingPort, 0) << "no free port on the loopback";
    SlowNetworkPrinter printer(gFinishingPort, std::chrono::seconds(45));
    ASSERT_TRUE(printer.Listening()) << "the port " << gFinishingPort << " was taken meanwhile";
    const int job = PrintAtNetworkPrinter(printer);
    ASSERT_GT(job, 0);
    const std::string end = "ジョブ " + std::to_string(job) + "（";
    const auto ended = [&] {
        for (const std::string& n : script.notices)
            if (Contains(n, end) && Contains(n, "印刷が終わりました")) return true;
        return false;
    };
    ASSERT_TRUE(printtest::WaitFor(ended, std::chrono::seconds(90))) << Told();
    EXPECT_TRUE(printer.Closed()) << "told as printed before the printer was done";
    EXPECT_TRUE(script.messages.empty()) << Told();
    for (const std::string& n : script.notices) {
        EXPECT_FALSE(Contains(n, "応答")) << n;
        EXPECT_FALSE(Contains(n, "印刷されていません")) << n;
        EXPECT_FALSE(Contains(n, "まだ印刷していません")) << n;
    }
}

// A jam whose message the printer gives a moment after the reason: the
// window tells the jam with the printer's own words.
TEST_F(PrinterStates, AConditionIsToldWithThePrintersMessageThatComesAMomentAfterIt)
{
    PrintList(kJam);
    const int job = gServer->NewestJob(kJam);
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << Told();
    const std::string told = MessagesOf(job)[0];
    EXPECT_TRUE(Contains(told, "紙が詰まっています")) << told;
    EXPECT_TRUE(Contains(told, "Paper jam in tray 1.")) << told;
    EXPECT_EQ(gServer->QueueAttribute(kJam, "printer-state-message"), "Paper jam in tray 1.");
}

// A printer that warns of paper, then has it: the warning in a warning's
// words after the print, and the end told without it.
TEST_F(PrinterStates, AWarningIsToldInItsWordsAndNotKeptOnceItWent)
{
    PrintList(kWarnThen);
    const int job = gServer->NewestJob(kWarnThen);
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(printtest::WaitFor(
        [] { return Contains(gServer->QueueAttribute(kWarnThen, "printer-state-reasons"), "media-empty-warning"); }));
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    const std::string end = "ジョブ " + std::to_string(job) + "（";
    ASSERT_TRUE(printtest::WaitFor(
        [&] {
            for (const std::string& n : script.notices)
                if (Contains(n, end) && Contains(n, "印刷が終わりました")) return true;
            return false;
        },
        std::chrono::seconds(30)))
        << Told();
    for (const std::string& n : script.notices) {
        EXPECT_FALSE(Contains(n, "用紙がありません")) << n;
        if (Contains(n, "印刷が終わりました")) EXPECT_FALSE(Contains(n, "用紙")) << n;
    }
    EXPECT_TRUE(script.messages.empty()) << Told();
}

// A held job is told by its cause, never by a keyword: held by someone, it
// prints once released; held by the server to be sent again, with the
// server's message. A queue the administrator stops meanwhile is told with
// the reason given.
TEST_F(PrinterStates, AHeldJobIsToldByItsCauseAndAStopWithItsReason)
{
    // Held by someone: behind a job that keeps the printer busy.
    ASSERT_EQ(Command(std::string("echo x | lp -d ") + kBusy), 0);
    PrintList(kBusy);
    const int held = gServer->NewestJob(kBusy);
    ASSERT_GT(held, 0) << Told();
    ASSERT_EQ(Command("lp -i " + std::to_string(held) + " -H hold"), 0);
    ASSERT_TRUE(WaitForMessages(held, 1, std::chrono::seconds(20))) << Told();
    std::string text = MessagesOf(held)[0];
    EXPECT_TRUE(Contains(text, "保留にされています。保留が解かれると印刷されます")) << text;
    EXPECT_FALSE(Contains(text, "job-hold-until")) << text;
    EXPECT_FALSE(Contains(text, "電源")) << text;

    // Held by the server for a retry, then the queue stopped.
    PrintList(kRetry);
    const int retried = gServer->NewestJob(kRetry);
    ASSERT_GT(retried, 0) << Told();
    ASSERT_TRUE(WaitForMessages(retried, 1, std::chrono::seconds(20))) << Told();
    text = MessagesOf(retried)[0];
    EXPECT_TRUE(Contains(text, "送り直します")) << text;
    EXPECT_TRUE(Contains(text, "The printer is not responding.")) << text;
    ASSERT_EQ(Command(std::string("cupsdisable -r 点検中 ") + kRetry), 0);
    ASSERT_TRUE(WaitForMessages(retried, 2, std::chrono::seconds(20))) << Told();
    text = MessagesOf(retried)[1];
    EXPECT_TRUE(Contains(text, "プリンタが停止しています：点検中")) << text;
    EXPECT_TRUE(Waits(Kept(retried)));
}

// Paper that ran out, came, and ran out again on the same job is told
// again; once it comes back the job prints.
TEST_F(PrinterStates, APaperOutThatComesBackIsToldAgain)
{
    PrintList(kAgain);
    const int job = gServer->NewestJob(kAgain);
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << Told();
    EXPECT_TRUE(Contains(MessagesOf(job)[0], "用紙がありません")) << Told();
    ASSERT_TRUE(printtest::WaitFor([job] { return Noted(job, "用紙がありません"); }));
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    // The follower has seen the paper come: what it told is forgotten.
    ASSERT_TRUE(printtest::WaitFor([job] { return !Noted(job, "用紙がありません"); }, std::chrono::seconds(20)));
    std::error_code ec;
    fs::remove(gBackend->PaperFile(), ec);
    ASSERT_TRUE(WaitForMessages(job, 2, std::chrono::seconds(20))) << Told();
    EXPECT_TRUE(Contains(MessagesOf(job)[1], "用紙がありません")) << Told();
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    EXPECT_TRUE(printtest::WaitFor([this, job] { return PrintedSinceOf(job) > 0; }, std::chrono::seconds(30))) << Told();
    EXPECT_EQ(MessagesOf(job).size(), 3u) << Told();
}

// What became of a job while the program was closed is told once at the
// next start: paper that ran out, a job cancelled. A job told so that then
// prints has its end told once, and nothing else. Another program's job is
// not this one's.
TEST_F(PrinterStates, WhatCameWhileTheProgramWasClosedIsToldOnceAtTheNextStart)
{
    PrintList(kLate);
    const int late = gServer->NewestJob(kLate);
    PrintList(kBusy);
    const int cancelled = gServer->NewestJob(kBusy);
    ASSERT_GT(late, 0) << Told();
    ASSERT_GT(cancelled, 0) << Told();
    // Closed: nothing followed; the record carries the jobs over.
    printing::StopFollowingJobs();
    ASSERT_TRUE(printtest::WaitFor(
        [] { return Contains(gServer->QueueAttribute(kLate, "printer-state-reasons"), "media-empty-error"); }));
    gServer->Cancel(kBusy, cancelled);
    script.messages.clear();
    script.notices.clear();

    printing::FollowJobsKeptAtStart();
    ASSERT_TRUE(WaitForMessages(late, 1, std::chrono::seconds(20))) << Told();
    EXPECT_TRUE(Contains(MessagesOf(late)[0], "用紙がありません")) << Told();
    ASSERT_TRUE(WaitForMessages(cancelled, 1, std::chrono::seconds(20))) << Told();
    EXPECT_TRUE(Contains(MessagesOf(cancelled)[0], "（取り消し済み")) << Told();

    // Closed and started again: told already, nothing more.
    ASSERT_TRUE(printtest::WaitFor([late] { return Noted(late, "用紙がありません"); }));
    printing::StopFollowingJobs();
    printing::FollowJobsKeptAtStart();
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    // Its end is told in a box, and the job let go of once it was seen.
    EXPECT_TRUE(printtest::WaitFor([this, late] { return PrintedSinceOf(late) > 0 && Kept(late).jobId == 0; },
                                   std::chrono::seconds(30)))
        << Told();
    EXPECT_EQ(MessagesOf(late).size(), 2u) << Told();
    EXPECT_EQ(PrintedSinceOf(late), 1) << Told();
    EXPECT_EQ(MessagesOf(cancelled).size(), 1u) << Told();
    EXPECT_TRUE(script.notices.empty()) << Told();

    // A job this run neither handed over nor found at its start.
    printing::RecordedJob other = Kept(late);
    other.jobId = late;
    other.printerUri = "ipp://localhost/printers/" + std::string(kLate);
    other.jobUuid = printing::NewJobUuid();
    printing::FollowJob(other, {});
    EXPECT_EQ(printing::FollowedJobs(), 0u);
}

// A job the user was told has not printed (out of paper) has its end told
// once, by the run that learns it, and nothing more: the next start after
// the program was closed and the job printed meanwhile; the run that took
// it over at its start, when it prints later; the next start after a
// program that was killed; and the next start where the paper had come
// while the program was open and the job printed once it was closed.
TEST_F(PrinterStates, AJobToldNotPrintedHasItsEndToldOnceByTheRunThatLearnsIt)
{
    const struct {
        const char* what;
        const char* queue;
        bool killed;          // the first program is another one, killed; else this one, closed
        bool paperWhileOpen;  // the paper came before the first program ended; the job prints at DoneFile()
        bool printsBeforeStart;
    } cases[] = {
        {"printed while the program was closed", kLater, false, false, true},
        {"printed later in the run that took it over", kLater, false, false, false},
        {"the program killed, printed meanwhile", kLater, true, false, true},
        {"the paper came while it was open, printed once it was closed", kLaterLong, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFlags();
        int job = 0;
        if (c.killed) {
            job = OtherProgramPrints(c.queue);
        } else {
            PrintList(c.queue);
            job = gServer->NewestJob(c.queue);
            ASSERT_GT(job, 0) << Told();
            ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << Told();
            EXPECT_TRUE(Contains(MessagesOf(job)[0], "用紙がありません")) << Told();
        }
        ASSERT_GT(job, 0);
        ASSERT_TRUE(printtest::WaitFor([job] { return Noted(job, "用紙がありません"); }));
        if (c.paperWhileOpen) {
            std::ofstream(gBackend->PaperFile()) << "A4\n";
            // The follower has seen the paper come and forgotten it as told.
            ASSERT_TRUE(printtest::WaitFor([job] { return !Noted(job, "用紙がありません"); }, std::chrono::seconds(20)));
        }
        if (c.killed) {
            ASSERT_EQ(::kill(program_, SIGKILL), 0);
            int status = 0;
            ::waitpid(program_, &status, 0);
            program_ = 0;
        } else {
            printing::StopFollowingJobs();
        }
        script.messages.clear();
        script.notices.clear();
        const auto print = [&c] { std::ofstream(c.paperWhileOpen ? gBackend->DoneFile() : gBackend->PaperFile()) << "A4\n"; };
        if (c.printsBeforeStart) {
            print();
            ASSERT_EQ(printtest::SettledState(*gServer, c.queue, job, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
        }
        printing::FollowJobsKeptAtStart();
        if (!c.printsBeforeStart) print();
        ASSERT_TRUE(printtest::WaitFor([&] { return PrintedSinceOf(job) > 0 && Kept(job).jobId == 0; }, std::chrono::seconds(40)))
            << Told();
        QCoreApplication::processEvents();
        EXPECT_EQ(PrintedSinceOf(job), 1) << Told();
        EXPECT_EQ(MessagesOf(job).size(), 1u) << "told again that it waits: " << Told();
        EXPECT_EQ(EndsOf(job), 0) << Told();
        // Told and let go of: the next start has nothing of it.
        printing::StopFollowingJobs();
        printing::FollowJobsKeptAtStart();
        EXPECT_EQ(printing::FollowedJobs(), 0u);
        Command(std::string("cancel -a ") + c.queue);
    }
}

// A job told as not printed that has printed since, whoever followed it:
// its program closed; a program of another computer, as the record names it
// (a home folder shared by computers printing at a server of the network);
// another program open here that has not looked at it since (stopped by the
// test). The same report printed here asks first, saying it printed after
// all (いいえ the default), and いいえ makes no second copy. The job leaves
// the record, and the program that followed it tells nothing of its end.
TEST_F(PrinterStates, AJobToldNotPrintedThatPrintedSinceIsAskedAboutBeforeASecondCopy)
{
    enum class Follower { Closed, OtherComputer, OpenHere };
    const struct {
        const char* what;
        Follower follower;
    } cases[] = {
        {"its program closed", Follower::Closed},
        {"a program of another computer", Follower::OtherComputer},
        {"another program open here", Follower::OpenHere},
    };
    const std::string jobName = ListJobName();
    ASSERT_FALSE(jobName.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFlags();
        const std::set<int> before = Subscriptions(kLater);
        const int job = OtherProgramPrints(kLater, jobName);
        ASSERT_GT(job, 0);
        ASSERT_TRUE(printtest::WaitFor([job] { return Noted(job, printing::kToldNotPrinted); }));
        const std::string uuid = Kept(job).jobUuid;
        std::set<int> its;  // the other program's subscriptions
        for (int id : Subscriptions(kLater))
            if (!before.count(id)) its.insert(id);
        ASSERT_FALSE(its.empty()) << "the other program holds no subscription";
        switch (c.follower) {
        case Follower::Closed: EndOtherProgram(); break;
        case Follower::OtherComputer: {
            EndOtherProgram();
            // As that computer's program writes it: the server is on the
            // network, not its own, and it follows the job.
            std::vector<printing::RecordedJob> all = printing::RecordedJobs();
            for (printing::RecordedJob& j : all)
                if (j.jobId == job) {
                    j.computer.clear();
                    j.followedBy = "another-computer 0c9a-boot 4242 1234567";
                }
            printtest::WriteRecord(all);
            ASSERT_TRUE(printing::FollowedElsewhere(Kept(job)));
            break;
        }
        case Follower::OpenHere:
            ASSERT_EQ(::kill(program_, SIGSTOP), 0);
            ASSERT_TRUE(printing::FollowedElsewhere(Kept(job)));
            break;
        }
        std::ofstream(gBackend->PaperFile()) << "A4\n";
        ASSERT_EQ(printtest::SettledState(*gServer, kLater, job, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
        script.questions.clear();
        script.questionDefaults.clear();
        script.notices.clear();
        script.answers = {ui::Answer::No};
        PrintList(kLater);
        ASSERT_EQ(script.questions.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.questions[0], std::string("プリンタ「") + kLater + "」のジョブ " + std::to_string(job) +
                                                      "）は、印刷が終わっていないとお知らせしましたが、その後印刷が終わりました。"))
            << script.questions[0];
        EXPECT_TRUE(Contains(script.questions[0], "もう一度印刷しますか？")) << script.questions[0];
        EXPECT_EQ(script.questionDefaults[0], ui::Answer::No);
        EXPECT_EQ(gServer->NewestJob(kLater), job) << "a second copy went";
        EXPECT_EQ(Kept(job).jobId, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(EndsOf(job), 0) << "told besides the question: " << Told();
        if (c.follower == Follower::OpenHere) {
            // Let go on, it finds the job gone: it lets its subscription go
            // and says nothing.
            ASSERT_EQ(::kill(program_, SIGCONT), 0);
            EXPECT_TRUE(printtest::WaitFor(
                [&its] {
                    const std::set<int> now = Subscriptions(kLater);
                    return std::none_of(its.begin(), its.end(), [&now](int id) { return now.count(id) > 0; });
                },
                std::chrono::seconds(30)));
            // Its box about the job, no longer true, is taken away.
            EXPECT_TRUE(printtest::WaitFor([&] { return Contains(OtherProgramTold(), "[taken away] " + uuid); },
                                           std::chrono::seconds(20)))
                << OtherProgramTold();
            EndOtherProgram();
            EXPECT_FALSE(Contains(OtherProgramTold(), "印刷が終わりました")) << OtherProgramTold();
        }
        // Nobody tells it again.
        printing::StopFollowingJobs();
        printing::FollowJobsKeptAtStart();
        QCoreApplication::processEvents();
        EXPECT_EQ(EndsOf(job), 0) << Told();
        Command(std::string("cancel -a ") + kLater);
    }
}

// A start again from the first page that nobody looked at as it came: the
// look right after the print is the last one (the follower let go at once),
// and the follower takes the job up again in this run, or the program was
// closed and the next start takes it. The time the server started it, as
// read after the print, is kept with the job: the start again is told, and
// with the job's end.
TEST_F(PrinterStates, AStartAgainNobodyLookedAtIsToldWithTheEnd)
{
    const struct {
        const char* what;
        bool closed;
    } cases[] = {
        {"followed again in the same run", false},
        {"the program closed meanwhile", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFlags();
        script.messages.clear();
        script.notices.clear();
        PrintList(kFailAgain);
        const int job = gServer->NewestJob(kFailAgain);
        ASSERT_GT(job, 0) << Told();
        // Nobody looks from here.
        printing::StopFollowingJobs();
        ASSERT_TRUE(printtest::WaitFor([job] { return gServer->JobAttributes(job)["job-impressions-completed"] == "2"; }));
        const std::string first = gServer->JobAttributes(job)["time-at-processing"];
        ASSERT_TRUE(PastItsStart(job));
        std::ofstream(gBackend->FailFile()) << "\n";
        ASSERT_TRUE(printtest::WaitFor([job, &first] {
            auto a = gServer->JobAttributes(job);
            return fs::exists(gBackend->FailedFile()) && a["job-state"] == "processing" && a["time-at-processing"] != first;
        }))
            << "never started again";
        ASSERT_EQ(Kept(job).jobId, job);
        if (c.closed) printing::FollowJobsKeptAtStart();
        else printing::FollowJob(Kept(job), {});
        ASSERT_TRUE(printtest::WaitFor([&] { return NoticesOf(job, "を最初のページから送り直しています。") > 0; },
                                       std::chrono::seconds(30)))
            << Told();
        std::ofstream(gBackend->DoneFile()) << "\n";
        ASSERT_TRUE(printtest::WaitFor([&] { return EndsOf(job) > 0; }, std::chrono::seconds(30))) << Told();
        EXPECT_EQ(NoticesOf(job, "印刷が終わりました。途中で最初のページから送り直されたため、" + std::string(printing::kAgainWords)), 1)
            << Told();
        EXPECT_TRUE(MessagesOf(job).empty()) << Told();
        printing::StopFollowingJobs();
    }
}

// A job the server starts only after the program first looked at it (its
// queue stopped as it came, then enabled) begins once: its start is not a
// start again, and its end says nothing of one.
TEST_F(PrinterStates, AJobThatBeginsAfterTheFirstLookIsNotToldAsStartedAgain)
{
    ASSERT_EQ(Command(std::string("cupsdisable ") + kStopping), 0);
    PrintList(kStopping);
    const int job = gServer->NewestJob(kStopping);
    ASSERT_GT(job, 0) << Told();
    const int looks = LooksAt(kStopping);
    ASSERT_TRUE(printtest::WaitFor([looks] { return LooksAt(kStopping) > looks; }));
    ASSERT_EQ(Command(std::string("cupsenable ") + kStopping), 0);
    ASSERT_TRUE(printtest::WaitFor([this, job] { return PrintedSinceOf(job) > 0; }, std::chrono::seconds(30))) << Told();
    EXPECT_EQ(NoticesOf(job, "送り直"), 0) << Told();
    EXPECT_FALSE(Contains(MessagesOf(job).back(), "送り直")) << Told();
}

// A printer that fails on every try, the server starting the job again each
// time: the first and the second start again are told as they come, each
// once; the third is told once, in a box, as the printer failing on the
// job, with what to do; the tries after that say nothing more. Each try
// fails only once the program has seen it.
TEST_F(PrinterStates, APrinterThatKeepsFailingOnAJobIsToldOnceInABox)
{
    RemoveFlags();
    PrintList(kFailAlways);
    const int job = gServer->NewestJob(kFailAlways);
    ASSERT_GT(job, 0) << Told();
    const std::string again = "を最初のページから送り直しています。";
    for (int run = 1; run <= 5; ++run) {
        SCOPED_TRACE("try " + std::to_string(run));
        ASSERT_TRUE(printtest::WaitFor([run] { return fs::exists(gBackend->RunFile(run)); }, std::chrono::seconds(60)))
            << "never tried: " << Told();
        // The program's mark that it saw this try: the word of a start
        // again, the box, or its looks since the try began.
        if (run == 2 || run == 3) {
            ASSERT_TRUE(printtest::WaitFor([&] { return NoticesOf(job, again) >= run - 1; }, std::chrono::seconds(60))) << Told();
        } else if (run == 4) {
            ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(60))) << Told();
        } else {
            const int looks = LooksAt(kFailAlways);
            ASSERT_TRUE(printtest::WaitFor([looks] { return LooksAt(kFailAlways) > looks + 1; }, std::chrono::seconds(60)));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(NoticesOf(job, again), std::min(run - 1, 2)) << Told();
        EXPECT_EQ(MessagesOf(job).size(), run >= 4 ? 1u : 0u) << Told();
        // The next start is told apart from this one by the server's clock.
        ASSERT_TRUE(PastItsStart(job));
        if (run < 5) std::ofstream(gBackend->FailRunFile(run)) << "\n";
    }
    const std::string box = MessagesOf(job)[0];
    EXPECT_TRUE(Contains(box, "プリンタでの印刷が失敗し続けていて")) << box;
    EXPECT_TRUE(Contains(box, "最初のページから 3 回送り直しました")) << box;
    EXPECT_TRUE(Contains(box, printing::kAgainWords)) << box;
    EXPECT_TRUE(Contains(box, "取り消してください")) << box;
    EXPECT_EQ(script.messages.back().kind, ui::MessageKind::Warning);
    EXPECT_TRUE(Noted(job, printing::kToldNotPrinted));
}

// A message the printer gave before a condition came ("Printing.") is not
// told as the condition's.
TEST_F(PrinterStates, APrintersMessageOfBeforeIsNotToldWithTheCondition)
{
    PrintList(kPrintingOut);
    const int job = gServer->NewestJob(kPrintingOut);
    ASSERT_GT(job, 0) << Told();
    ASSERT_TRUE(printtest::WaitFor([] { return gServer->QueueAttribute(kPrintingOut, "printer-state-message") == "Printing."; }));
    // The follower has seen it without the condition.
    const int looks = LooksAt(kPrintingOut);
    ASSERT_TRUE(printtest::WaitFor([looks] { return LooksAt(kPrintingOut) > looks + 1; }));
    std::ofstream(gBackend->NoPaperFile()) << "\n";
    ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << Told();
    const std::string told = MessagesOf(job)[0];
    EXPECT_TRUE(Contains(told, "用紙がありません")) << told;
    EXPECT_FALSE(Contains(told, "Printing.")) << told;
}

// The question about an earlier job stops looking at it once answered:
// the job, followed by no program, is not asked about any more.
TEST_F(PrinterStates, AnAnsweredQuestionNoLongerLooksAtItsJobs)
{
    RemoveFlags();
    const std::string jobName = ListJobName();
    ASSERT_FALSE(jobName.empty());
    const int job = OtherProgramPrints(kLater, jobName);
    ASSERT_GT(job, 0);
    ASSERT_EQ(::kill(program_, SIGKILL), 0);
    int status = 0;
    ::waitpid(program_, &status, 0);
    program_ = 0;
    script.questions.clear();
    script.answers = {ui::Answer::No};
    PrintList(kLater);
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    EXPECT_EQ(gServer->NewestJob(kLater), job);
    const int looks = LooksAt(kLater);
    // A look a second while the question is open: none once it is closed.
    EXPECT_FALSE(printtest::WaitFor([looks] { return LooksAt(kLater) > looks; }, std::chrono::seconds(4)))
        << "still looked at after the question was answered";
    // Paper, so that the printer reports none missing for the next test.
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    EXPECT_EQ(printtest::SettledState(*gServer, kLater, job, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
}

// Two programs open on one home folder: A tells its job not printed (no
// paper) in a box; paper comes and A, still open, learns the end and tells
// it in a box the user has not read yet. The job stays kept until then: B,
// printing the same report, asks first (いいえ makes no second copy), takes
// the job out once answered, and A takes its box away.
TEST_F(PrinterStates, APrintedSinceJobAnotherOpenProgramToldIsAskedAboutUntilItIsSeen)
{
    const int job = OtherProgramToldTheListNotPrinted();
    ASSERT_GT(job, 0);
    const std::string uuid = Kept(job).jobUuid;
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    ASSERT_TRUE(printtest::WaitFor([&] { return Contains(OtherProgramTold(), "その後印刷が終わりました。"); },
                                   std::chrono::seconds(30)))
        << OtherProgramTold();
    EXPECT_EQ(Kept(job).jobId, job) << "let go of before the user saw its end";
    script.questions.clear();
    script.questionDefaults.clear();
    script.answers = {ui::Answer::No};
    PrintList(kLater);
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.questions[0], "その後印刷が終わりました。")) << script.questions[0];
    EXPECT_EQ(script.questionDefaults[0], ui::Answer::No);
    EXPECT_EQ(gServer->NewestJob(kLater), job) << "a second copy went";
    EXPECT_EQ(Kept(job).jobId, 0);
    EXPECT_TRUE(printtest::WaitFor([&] { return Contains(OtherProgramTold(), "[taken away] " + uuid); },
                                   std::chrono::seconds(20)))
        << OtherProgramTold();
    EndOtherProgram();
}

// The program ends (an end signal, a logout: its event loop told to stop)
// while its question about a printed-since job is open: that is no answer.
// No second copy goes, and the job stays in the record as it was, to be
// asked about at the next print.
TEST_F(PrinterStates, AQuestionTheProgramsEndClosedIsNoAnswer)
{
    const int job = OtherProgramToldTheListNotPrinted();
    ASSERT_GT(job, 0);
    EndOtherProgram();
    std::ofstream(gBackend->PaperFile()) << "A4\n";
    ASSERT_EQ(printtest::SettledState(*gServer, kLater, job, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
    const RealWindows windows(script);
    QString asked;
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!asked.isEmpty() || !box || !Contains(box->text(), "その後印刷が終わりました")) return;
        asked = box->text();
        QCoreApplication::exit(0);
    });
    end.start(50);
    PrintList(kLater);
    end.stop();
    // The event loops run again for what follows.
    testqt::RunEventLoopsAgain();
    ASSERT_FALSE(asked.isEmpty()) << Told();
    EXPECT_EQ(gServer->NewestJob(kLater), job) << "a second copy went";
    EXPECT_EQ(Kept(job).jobId, job) << "let go of unanswered";
    EXPECT_TRUE(Noted(job, printing::kToldNotPrinted));
    Command(std::string("cancel -a ") + kLater);
}

// A job another program follows that ends while that program is open but
// has not looked at it yet (stopped by the test): the same report printed
// here neither takes it out nor tells its end, which is that program's to
// tell once it looks.
TEST_F(PrinterStates, AnEndThatAnotherOpenProgramFollowsIsThatProgramsToTell)
{
    RemoveFlags();
    const std::string jobName = ListJobName();
    ASSERT_FALSE(jobName.empty());
    // Seen at the printer by that program, then out of paper there.
    const int job = OtherProgramPrints(kRunningOut, jobName, false);
    ASSERT_GT(job, 0);
    ASSERT_TRUE(printtest::WaitFor([job] { return Kept(job).seenClear; }));
    std::ofstream(gBackend->NoPaperFile()) << "\n";
    ASSERT_TRUE(printtest::WaitFor([job] { return Noted(job, printing::kToldNotPrinted); }));
    ASSERT_EQ(::kill(program_, SIGSTOP), 0);
    ASSERT_EQ(Command("cancel " + std::to_string(job)), 0);
    ASSERT_EQ(printtest::SettledState(*gServer, kRunningOut, job, std::chrono::seconds(30)), IPP_JSTATE_CANCELED);
    script.questions.clear();
    script.messages.clear();
    script.notices.clear();
    PrintList(kRunningOut);
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    EXPECT_GT(gServer->NewestJob(kRunningOut), job) << Told();
    EXPECT_EQ(Kept(job).jobId, job) << "taken out of the record of the program that follows it";
    QCoreApplication::processEvents();
    EXPECT_TRUE(MessagesOf(job).empty()) << Told();
    for (const std::string& n : script.notices) EXPECT_FALSE(Contains(n, "ジョブ " + std::to_string(job) + "（")) << n;
    ASSERT_EQ(::kill(program_, SIGCONT), 0);
    // The printer ran out of paper at the job: its end is told as stopped
    // part-way, not as not printed.
    const std::string end = "[message] プリンタ「" + std::string(kRunningOut) + "」のジョブ " + std::to_string(job) + "（" +
                            jobName + "）の印刷は途中で止まりました（取り消し済み";
    EXPECT_TRUE(printtest::WaitFor([&] { return Contains(OtherProgramTold(), end); }, std::chrono::seconds(30)))
        << OtherProgramTold();
    EXPECT_TRUE(printtest::WaitFor([job] { return Kept(job).jobId == 0; }));
}

// The question before the same report, left open while the earlier job it
// names completes, whoever follows the job: this run, which handed it over;
// this run, which took it at its start (an end that went well is no news
// to it); no program (its program was killed). Its words say the job has
// printed, and the choice stays the user's (はい prints it again, いいえ the
// default).
TEST_F(PrinterStates, AnOpenQuestionAboutAnEarlierJobSaysItsEndAndKeepsTheChoice)
{
    enum class Follower { ThisRun, TakenAtStart, None };
    const struct {
        const char* what;
        Follower follower;
    } cases[] = {
        {"followed by this run", Follower::ThisRun},
        {"taken at this run's start", Follower::TakenAtStart},
        {"followed by no program", Follower::None},
    };
    ASSERT_GT(gFinishingPort, 0) << "no free port on the loopback";
    const std::string jobName = ListJobName();
    ASSERT_FALSE(jobName.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SlowNetworkPrinter printer(gFinishingPort, std::chrono::minutes(10));
        ASSERT_TRUE(printer.Listening()) << "the port " << gFinishingPort << " was taken meanwhile";
        int job = 0;
        if (c.follower == Follower::None) {
            job = OtherProgramPrints(kFinishing, jobName, false);
            ASSERT_GT(job, 0);
            ASSERT_TRUE(printtest::WaitFor([&printer] { return printer.Took(); })) << "the printer never got the document";
            ASSERT_EQ(::kill(program_, SIGKILL), 0);
            int status = 0;
            ::waitpid(program_, &status, 0);
            program_ = 0;
        } else {
            job = PrintAtNetworkPrinter(printer);
            ASSERT_GT(job, 0);
            if (c.follower == Follower::TakenAtStart) {
                printing::StopFollowingJobs();
                printing::FollowJobsKeptAtStart();
                ASSERT_TRUE(printing::FollowedNow(Kept(job).jobUuid));
            }
        }

        const RealWindows windows(script);
        const std::string named = "ジョブ " + std::to_string(job);
        QPointer<QMessageBox> box;
        QString asked, changed;
        bool yesAndNo = false;
        bool noIsDefault = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!box) {
                auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!b || !Contains(b->text(), (named + " としてまだ終わっていません").c_str())) return;
                box = b;
                asked = b->text();
                printer.Finish();
                return;
            }
            if (!changed.isEmpty() || !Contains(box->text(), (named + "（").c_str()) ||
                !Contains(box->text(), "印刷が終わりました"))
                return;
            changed = box->text();
            yesAndNo = box->button(QMessageBox::Yes) && box->button(QMessageBox::No);
            noIsDefault = box->defaultButton() == box->button(QMessageBox::No);
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) QTest::mouseClick(yes, Qt::LeftButton);
        });
        watch.start(50);
        // A question left unchanged is closed here after a while, as いいえ.
        QTimer giveUp;
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [&box] {
            if (box) box->reject();
        });
        giveUp.start(60000);
        PrintList(kFinishing);
        watch.stop();
        giveUp.stop();
        ASSERT_FALSE(asked.isEmpty()) << "never asked";
        ASSERT_FALSE(changed.isEmpty()) << "the question never changed: " << box.isNull() << " " << asked.toStdString();
        EXPECT_FALSE(Contains(changed, "まだ終わっていません")) << changed.toStdString();
        EXPECT_TRUE(Contains(changed, "もう一度印刷しますか？")) << changed.toStdString();
        EXPECT_TRUE(yesAndNo);
        EXPECT_TRUE(noIsDefault);
        const int again = gServer->NewestJob(kFinishing);
        EXPECT_GT(again, job);
        // The print made again goes to a printer that takes nothing more.
        if (again > job) Command("cancel " + std::to_string(again));
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
    }
}

// いいえ to the question leaves the word that the report was not printed;
// the next print takes it away as it starts: a box about that print stands
// with none of it under it.
TEST_F(PrinterStates, TheWordOfAPrintNotMadeGoesAsTheNextPrintStarts)
{
    ASSERT_EQ(Command("echo x | lp -d kv-busy"), 0);
    PrintList(kBusy);
    const int job = gServer->NewestJob(kBusy);
    ASSERT_GT(job, 0) << Told();

    const RealWindows windows(script);
    QMainWindow& main = *windows.main;
    bool declined = false;
    QString boxText, underBox;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!b) return;
        if (QAbstractButton* no = b->button(QMessageBox::No)) {
            declined = true;
            QTest::mouseClick(no, Qt::LeftButton);
            return;
        }
        if (boxText.isEmpty() && Contains(b->text(), "用紙がありません")) {
            boxText = b->text();
            underBox = main.statusBar()->currentMessage();
        }
        if (QAbstractButton* ok = b->button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
    });
    watch.start(50);
    PrintList(kBusy);
    ASSERT_TRUE(declined) << "never asked";
    ASSERT_EQ(gServer->NewestJob(kBusy), job);
    ASSERT_TRUE(Contains(main.statusBar()->currentMessage(), "を印刷しませんでした"))
        << main.statusBar()->currentMessage().toStdString();
    PrintList(kPaper);
    // The box comes in the look after the print, or from the follower where
    // the printer's condition came later than that look on a busy machine.
    EXPECT_TRUE(printtest::WaitFor([&] { return !boxText.isEmpty(); }, std::chrono::seconds(60)));
    watch.stop();
    ASSERT_FALSE(boxText.isEmpty()) << "no box about the print";
    EXPECT_FALSE(Contains(underBox, "を印刷しませんでした")) << underBox.toStdString();
}

// The same report printed again while the first job prints at a network
// printer that keeps the link (the server's socket backend waits for it to
// finish; from the server's side a printer that never answers looks the
// same): asked first, in the words of the job's state, and いいえ leaves one
// job. Once the first job is done, the same report prints unasked.
TEST_F(PrinterStates, TheSameReportAgainWhileTheFirstPrintsIsAskedFirst)
{
    ASSERT_GT(gFinishingPort, 0) << "no free port on the loopback";
    SlowNetworkPrinter printer(gFinishingPort, std::chrono::minutes(10));
    ASSERT_TRUE(printer.Listening()) << "the port " << gFinishingPort << " was taken meanwhile";
    const int job = PrintAtNetworkPrinter(printer);
    ASSERT_GT(job, 0);

    script.questions.clear();
    script.answers = {ui::Answer::No};
    PrintList(kFinishing);
    ASSERT_EQ(script.questions.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.questions[0], std::string("プリンタ「") + kFinishing + "」のジョブ " + std::to_string(job) +
                                                  " としてまだ終わっていません（印刷中"))
        << script.questions[0];
    EXPECT_EQ(script.questionDefaults[0], ui::Answer::No);
    EXPECT_EQ(gServer->NewestJob(kFinishing), job);
    ASSERT_EQ(script.notices.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.notices[0], "を印刷しませんでした")) << script.notices[0];

    printer.Finish();
    ASSERT_EQ(printtest::SettledState(*gServer, kFinishing, job, std::chrono::seconds(30)), IPP_JSTATE_COMPLETED);
    script.questions.clear();
    PrintList(kFinishing);
    EXPECT_TRUE(script.questions.empty()) << script.questions.front();
    EXPECT_GT(gServer->NewestJob(kFinishing), job) << Told();
}

// A box about a job, as the user sees it: the follower's, when the printer
// runs out of paper a while after the job started and the word that the
// job prints is in the status bar; the print's own, when the queue is
// stopped as the job comes. Open, the box takes the job's word away; once
// the job is mended and has printed, it gives way to a box of its end (the
// user was told it had not printed), which keeps the job until the user
// closes it.
TEST_F(PrinterStates, ABoxAboutAJobTakesItsWordAwayAndGivesWayToItsEnd)
{
    const RealWindows windows(script);
    QMainWindow& main = *windows.main;
    const struct {
        const char* queue;
        const char* told;    // in the box
        bool wordFirst;      // the job's word is shown before the box
        const char* mend;    // what mends it, as a command; none: paper
    } cases[] = {
        {kLate, "用紙がありません", true, nullptr},
        {kStopping, "プリンタが停止しています：点検中", false, "cupsenable kv-stopping"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        RemoveFlags();
        if (!c.wordFirst) ASSERT_EQ(Command(std::string("cupsdisable -r 点検中 ") + c.queue), 0);
        const std::string printer = std::string("プリンタ「") + c.queue + "」";
        QPointer<QMessageBox> box;
        QPointer<QMessageBox> endBox;
        QString boxText, under, endText;
        std::string end;
        bool firstOpenAtEnd = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (boxText.isEmpty()) {
                auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (!b || !Contains(b->text(), printer.c_str()) || !Contains(b->text(), "ジョブ ")) return;
                box = b;
                boxText = b->text();
                under = main.statusBar()->currentMessage();
                end = "ジョブ " + std::to_string(gServer->NewestJob(c.queue)) + "（";
                if (c.mend) Command(c.mend);
                else std::ofstream(gBackend->PaperFile()) << "A4\n";
                return;
            }
            if (!endText.isEmpty()) return;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* b = qobject_cast<QMessageBox*>(w);
                if (!b || !b->isVisible() || b == box || !Contains(b->text(), end.c_str()) ||
                    !Contains(b->text(), "その後印刷が終わりました"))
                    continue;
                endBox = b;
                endText = b->text();
                firstOpenAtEnd = box && box->isVisible();
            }
        });
        watch.start(50);
        PrintList(c.queue);
        const int job = gServer->NewestJob(c.queue);
        ASSERT_GT(job, 0);
        const std::string named = "ジョブ " + std::to_string(job);
        if (c.wordFirst)
            ASSERT_TRUE(Contains(main.statusBar()->currentMessage(), (printer + "で印刷しています（" + named).c_str()))
                << main.statusBar()->currentMessage().toStdString();
        ASSERT_TRUE(printtest::WaitFor([&] { return !endText.isEmpty(); }, std::chrono::seconds(90)))
            << "box: " << boxText.toStdString() << "\nbar: " << main.statusBar()->currentMessage().toStdString();
        watch.stop();
        EXPECT_TRUE(Contains(boxText, named.c_str())) << boxText.toStdString();
        EXPECT_TRUE(Contains(boxText, c.told)) << boxText.toStdString();
        EXPECT_FALSE(Contains(under, named.c_str())) << "the box left the job's word under it: " << under.toStdString();
        EXPECT_FALSE(firstOpenAtEnd) << "the box that it waits stayed open beside its end";
        EXPECT_TRUE(printtest::WaitFor([&] { return !box; }));
        // Kept until the user has read its end.
        EXPECT_EQ(Kept(job).jobId, job);
        ASSERT_TRUE(endBox);
        QTest::mouseClick(endBox->button(QMessageBox::Ok), Qt::LeftButton);
        EXPECT_TRUE(printtest::WaitFor([job] { return Kept(job).jobId == 0; }));
    }
}

// A job the administrator moves (lpmove) from a stopped queue to one that
// prints: whether it waited there from the start or began and was put back
// as its printer failed, whether it prints at once there or waits its turn,
// and whether the program looked on or not as it moved. What is said of it
// from then on names the printer the server shows it on, in that printer's
// state: the question before the same report there asks about it, a print
// of it at the queue it left does not, and its end is told as printed
// there, as one told not printed, with no start again from its first page
// (the first start at a queue is none); ended cancelled at a printer that
// does not answer, the box names that one.
TEST_F(PrinterStates, AJobMovedToAnotherPrinterIsToldWhereTheServerShowsIt)
{
    const struct {
        const char* what;
        const char* from;
        const char* stop;  // stops `from` before the print; none: its printer fails on the job
        const char* to;
        bool busy;         // `to` prints another job first
        bool followed;     // the program looks on as it moves
        bool printed;      // else cancelled
        const char* end;   // the end box says
    } cases[] = {
        {"a stopped queue, nobody looking", kStopping, "cupsdisable -r 点検中 kv-stopping", kMovedTo, false, false, true,
         printing::kPrintedSinceWords},
        {"begun, put back as its printer failed, looked on as it waits its turn there", kFailStop, nullptr, kMovedTo, true,
         true, true, printing::kPrintedSinceWords},
        {"cancelled at a printer that does not answer", kStopping, "cupsdisable -r 点検中 kv-stopping", kSilent, false, true,
         false, "の印刷は"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RemoveFlags();
        if (c.stop) ASSERT_EQ(Command(c.stop), 0);
        PrintList(c.from);
        const int job = gServer->NewestJob(c.from);
        ASSERT_GT(job, 0) << Told();
        const std::string named = "ジョブ " + std::to_string(job);
        ASSERT_TRUE(printtest::WaitFor([&] { return gServer->QueueAttribute(c.from, "printer-state") == "stopped"; }));
        ASSERT_TRUE(printtest::WaitFor([&] { return gServer->JobAttributes(job)["job-state"] == "pending"; }));
        ASSERT_TRUE(WaitForMessages(job, 1, std::chrono::seconds(20))) << Told();
        EXPECT_TRUE(Contains(MessagesOf(job)[0], "プリンタ「" + std::string(c.from) + "」")) << Told();
        if (!c.stop) ASSERT_TRUE(PastItsStart(job));
        if (!c.followed) printing::StopFollowingJobs();
        if (c.busy) {
            ASSERT_EQ(Command(std::string("echo x | lp -d ") + c.to), 0);
            const int first = gServer->NewestJob(c.to);
            ASSERT_TRUE(printtest::WaitFor([first] { return gServer->JobAttributes(first)["job-state"] == "processing"; }));
        }

        // What is said of the job from the move on.
        std::vector<std::string> said;
        const auto collect = [&] {
            for (const auto& m : script.messages)
                if (Contains(m.text, named)) said.push_back(m.text);
            for (const auto& v : {script.notices, script.questions})
                for (const std::string& t : v)
                    if (Contains(t, named)) said.push_back(t);
            script.messages.clear();
            script.notices.clear();
            script.questions.clear();
        };
        collect();
        said.clear();
        const printing::RecordedJob recorded = Kept(job);
        ASSERT_EQ(recorded.printer, c.from);
        ASSERT_EQ(Command("lpmove " + std::to_string(job) + " " + c.to), 0);
        ASSERT_TRUE(printtest::WaitFor([&] {
            auto a = gServer->JobAttributes(job);
            return Contains(a["job-printer-uri"], std::string("/printers/") + c.to) &&
                   (c.to != std::string(kMovedTo) || a["job-state"] == (c.busy ? "pending" : "processing"));
        }));
        // A look with the job as recorded before the move reads it, and its
        // printer, where it is, known by that queue's identity.
        const printing::JobStatus looked = Look(recorded);
        ASSERT_TRUE(looked.movedTo);
        EXPECT_EQ(looked.movedTo->printer, c.to);
        EXPECT_EQ(looked.movedTo->uuid, gServer->QueueAttribute(c.to, "printer-uuid"));
        EXPECT_FALSE(looked.printerStopped) << "read at the queue it left";
        EXPECT_EQ(printing::JobWords(printing::AtItsQueueNow(recorded, looked)).rfind("プリンタ「" + std::string(c.to) + "」", 0), 0u);
        if (c.followed)
            EXPECT_TRUE(printtest::WaitFor([&] { return Kept(job).printer == c.to; }, std::chrono::seconds(30)))
                << "the record never had it where it is";

        // The same report there asks about it; at the queue it left, not.
        const int there = gServer->NewestJob(c.to);
        script.answers = {ui::Answer::No};
        collect();
        PrintList(c.to);
        EXPECT_EQ(script.questions.size(), 1u) << Told();
        if (!script.questions.empty())
            EXPECT_TRUE(Contains(script.questions[0], "プリンタ「" + std::string(c.to) + "」の" + named + " としてまだ終わっていません"))
                << script.questions[0];
        EXPECT_EQ(gServer->NewestJob(c.to), there);
        collect();
        script.answers = {ui::Answer::No};
        const int left = gServer->NewestJob(c.from);
        PrintList(c.from);
        EXPECT_TRUE(std::none_of(script.questions.begin(), script.questions.end(),
                                 [&](const std::string& q) { return Contains(q, named); }))
            << Told();
        collect();
        const int second = gServer->NewestJob(c.from);
        EXPECT_NE(second, left);
        if (second != left) gServer->Cancel(c.from, second);

        if (c.printed) std::ofstream(gBackend->DoneFile()) << "\n";
        else ASSERT_EQ(Command("cancel " + std::to_string(job)), 0);
        ASSERT_TRUE(printtest::WaitFor([&] { return Kept(job).jobId == 0; }, std::chrono::seconds(40))) << Told();
        QCoreApplication::processEvents();
        const std::size_t boxes = MessagesOf(job).size();
        std::string end = boxes ? MessagesOf(job).back() : std::string();
        collect();
        EXPECT_EQ(boxes, 1u) << Told();
        EXPECT_TRUE(Contains(end, "プリンタ「" + std::string(c.to) + "」の" + named + "（")) << end;
        EXPECT_TRUE(Contains(end, c.end)) << end;
        std::string all;
        for (const std::string& t : said) all += t + "\n";
        EXPECT_FALSE(Contains(all, "プリンタ「" + std::string(c.from) + "」")) << all;
        EXPECT_FALSE(Contains(all, "送り直")) << all;
        EXPECT_FALSE(Contains(all, printing::kAgainWords)) << all;

        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
        for (const char* q : {c.from, c.to}) Command(std::string("cancel -a ") + q);
        Command(std::string("cupsenable ") + c.from);
    }
}
}  // namespace
