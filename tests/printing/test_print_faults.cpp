// Printing when the print server misbehaves: silent at any one request,
// silent part way through the document, an answer lost, the link dropped, the
// server killed, an error in answer to the document, answers that come slowly,
// no link taken at all, no server running, the printer deleted. The program
// reaches the test's own print server through a proxy of the test's that
// misbehaves where it is told. For each: the print is told within its bound
// with its real cause, or printed once and whole; no job is left open on the
// server; the window lives meanwhile.
#include "dialogs/frmShear.h"
#include "model/failure.h"
#include "model/globals.h"
#include "model/settings_store.h"
#include "platform/qt/print_control.h"
#include "platform/qt/qt_user_interface.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "printing/conversation.h"
#include "printing/printer_setup_dialog.h"
#include "printing/printers.h"
#include "reports/shear_page.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/private_print_server.h"
#include "tests/reports/report_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using printtest::PrintProxy;
using Clock = std::chrono::steady_clock;
using K = model::FailureKind;

constexpr const char* kQueue = "kv-faults";
constexpr auto kPatience = 1500ms;
// What any one print may take at the most with that patience: a few
// requests' patience, the cancel of what it made, and a loaded machine.
constexpr auto kBound = 4 * kPatience + 3s;

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer({printtest::QueueSpec{kQueue, "-v file:///dev/null"}})));

const std::string kNotPrinted = "印刷できませんでした。\r";

std::string Text(K kind) { return model::FailureText(kind); }

// Ends the test run when a call does not come back: a frozen program is a
// failure, not a wait.
class Watchdog {
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = 60s)
        : thread_([this, what, limit] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "%s did not return within %lld s\n", what,
                               static_cast<long long>(limit.count()));
                  // No test's server outlives the run.
                  gServer->TearDown();
                  std::_Exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    std::thread thread_;
};

// Messages go to the script; the waits are the program's own, with its wait
// window and its event loop.
class LiveWaitUi final : public ui::UserInterface {
public:
    explicit LiveWaitUi(ui::testing::ScriptedUi& script) : script_(script) {}
    void message(const std::string& text, const std::string& title, ui::MessageKind kind) override
    {
        script_.message(text, title, kind);
    }
    ui::Answer question(const std::string& text, const std::string& title, ui::Buttons buttons,
                        std::optional<ui::Answer> def = std::nullopt) override
    {
        return script_.question(text, title, buttons, def);
    }
    std::optional<std::string> chooseFile(const ui::FileRequest& request) override
    {
        return script_.chooseFile(request);
    }
    ui::WaitEnd wait(const ui::WaitRequest& request) override
    {
        ++waits;
        return qt_.wait(request);
    }
    int waits = 0;

private:
    ui::testing::ScriptedUi& script_;
    ui::QtUserInterface qt_;
};

vbqt::PrintControl Document(int pages, bool noise)
{
    vbqt::PrintControl doc;
    doc.StartDoc();
    QRandomGenerator random(58);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) doc.NewPage();
        if (noise) {
            // No compression makes noise small.
            QImage img(400, 400, QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, random.generate() | 0xFF000000u);
            doc.DrawPicture(img, 1000, 1000, 10000, 10000);
        }
        doc.DrawLine(1000, 12000, 9000, 12000);
        doc.setCurrentX(1000);
        doc.setCurrentY(13000);
        doc.setText("柱脚の検討 " + std::to_string(page + 1));
    }
    doc.EndDoc();
    return doc;
}

// A document that the sockets take whole at once: only the answer waits.
vbqt::PrintControl SmallDocument() { return Document(1, false); }
// One far larger than the sockets take and than a small folder.
vbqt::PrintControl BigDocument() { return Document(3, true); }

std::size_t PdfSize(const vbqt::PrintControl& doc) { return static_cast<std::size_t>(doc.pdf(1200).size()); }

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Job = printtest::PrivatePrintServer::Job;

std::vector<Job> NewJobs(const std::set<int>& before)
{
    std::vector<Job> out;
    for (const Job& j : gServer->Jobs(kQueue))
        if (!before.count(j.id)) out.push_back(j);
    return out;
}

bool Open(const Job& j) { return j.state != IPP_JSTATE_CANCELED && j.state != IPP_JSTATE_ABORTED && j.state != IPP_JSTATE_COMPLETED; }

std::string Entries(const fs::path& dir)
{
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        out += it->path().string() + "\n";
    return out;
}

bool WholePdf(const std::string& bytes)
{
    auto end = bytes.find_last_not_of(" \r\n");
    return bytes.rfind("%PDF-", 0) == 0 && end != std::string::npos && end >= 4 &&
           bytes.compare(end - 4, 5, "%%EOF") == 0;
}

// A small folder of its own on a file system of its own; needs the right to
// mount one.
class SmallFolder {
public:
    SmallFolder(const fs::path& at, unsigned long flags) : at_(at)
    {
        fs::create_directories(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", flags, "size=64k") == 0;
    }
    ~SmallFolder()
    {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(at_, ec);
    }
    bool mounted() const { return mounted_; }

private:
    fs::path at_;
    bool mounted_ = false;
};

class PrintFaults : public reporttest::ReportProgram {
protected:
    void SetUp() override
    {
        if (!gServer->Reason().empty()) GTEST_SKIP() << gServer->Reason();
        ReportProgram::SetUp();
        printing::SetPrinterBackend(nullptr);
        reports::SetPrintServerPatience(kPatience);
        kept_ = reports::ShearPicture();
        InstallReportPages();
        // The queue keeps its jobs unprinted, each with the document as the
        // server got it.
        static const bool stopped = std::system(("cupsdisable " + std::string(kQueue)).c_str()) == 0;
        ASSERT_TRUE(stopped) << "the queue cannot be stopped";

        tmp_ = gServer->Dir() / ("tmp-" + std::to_string(++runs_));
        fs::create_directories(tmp_);
        if (const char* t = std::getenv("TMPDIR")) keptTmp_ = t;
        ::setenv("TMPDIR", tmp_.c_str(), 1);

        proxy_ = std::make_unique<PrintProxy>(gServer->Dir() / "proxy.sock", gServer->Socket());
        ASSERT_TRUE(proxy_->Running());
        UseServer(proxy_->Path());
        printing::gSavedDeviceName = kQueue;
        for (const Job& j : gServer->Jobs(kQueue)) before_.insert(j.id);
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty() || IsSkipped()) return;
        // Nothing given up on stays for the next test.
        proxy_->Set({});
        proxy_->HoldNewLinks(false);
        proxy_->DelayAnswers(0ms);
        reports::CancelGivenUpJobs(5s);
        UseServer(gServer->Socket());
        proxy_.reset();
        if (keptTmp_) ::setenv("TMPDIR", keptTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(tmp_, ec);
        reports::SetPrintServerPatience(10s);
        printing::gSavedDeviceName.clear();
        reports::SetShearPictureSource(kept_);
        ui::SetCurrent(&script);
        ReportProgram::TearDown();
    }
    static void UseServer(const fs::path& socket) { ::setenv("CUPS_SERVER", socket.c_str(), 1); }

    struct Outcome {
        std::vector<std::string> told;
        Clock::duration took{};
    };
    // Prints through the printing procedure the print commands share.
    Outcome Print(vbqt::PrintControl& doc)
    {
        script.messages.clear();
        Outcome out;
        const auto start = Clock::now();
        {
            Watchdog watch("the print");
            printing::PrintOnChosenPrinter(doc, "印刷", kNotPrinted.c_str());
        }
        out.took = Clock::now() - start;
        for (const auto& m : script.messages) out.told.push_back(m.text);
        return out;
    }
    // Every job this test made is closed: none waits with what the server
    // got of it, now or a few seconds on, when the cancels of the jobs given
    // up on have had their time.
    void ExpectNothingOpen()
    {
        std::vector<Job> open;
        for (int i = 0; i < 50; ++i) {
            open.clear();
            for (const Job& j : NewJobs(before_))
                if (Open(j)) open.push_back(j);
            if (open.empty()) return;
            std::this_thread::sleep_for(100ms);
        }
        for (const Job& j : open)
            ADD_FAILURE() << "job " << j.id << " \"" << j.name << "\" left in state " << j.state;
    }
    // The one job printed since the test began, whole.
    void ExpectPrintedOnceWhole(std::size_t size)
    {
        const auto jobs = NewJobs(before_);
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].state, IPP_JSTATE_PENDING);
        const std::string got = ReadAll(gServer->Spooled(jobs[0].id));
        EXPECT_EQ(got.size(), size);
        EXPECT_TRUE(WholePdf(got));
        gServer->Cancel(kQueue, jobs[0].id);
        before_.insert(jobs[0].id);
    }

    std::unique_ptr<PrintProxy> proxy_;
    fs::path tmp_;
    std::set<int> before_;

private:
    reports::ShearPictureSource kept_;
    std::optional<std::string> keptTmp_;
    static inline int runs_ = 0;
};

// ---- Faults at each step of a job ----

struct StepFault {
    const char* name;
    PrintProxy::Fault fault;
    bool small;  // a document the sockets take at once
    K told;
};

PrintProxy::Fault At(PrintProxy::Action action, ipp_op_t op, std::size_t afterBytes = 0,
                     ipp_status_t status = IPP_STATUS_ERROR_INTERNAL)
{
    return PrintProxy::At(action, op, afterBytes, status);
}

TEST_F(PrintFaults, EveryStepOfAJobFailedIsToldInTimeAndNothingIsLeftOpen)
{
    using A = PrintProxy::Action;
    vbqt::PrintControl small = SmallDocument();
    vbqt::PrintControl big = BigDocument();
    ASSERT_LT(PdfSize(small), 100u * 1024) << "the small document does not fit a socket's buffer";
    ASSERT_GT(PdfSize(big), 300u * 1024);
    // Part way: past the request in front of the document, short of its end.
    const std::size_t half = PdfSize(small) / 2 + 600;
    const StepFault cases[] = {
        {"silent when the queue is asked", At(A::HoldRequest, IPP_OP_GET_PRINTER_ATTRIBUTES), true, K::PrintServerSilent},
        {"silent when the job is asked for", At(A::HoldRequest, IPP_OP_CREATE_JOB), true, K::PrintServerSilent},
        {"the job made and its answer lost", At(A::HoldAnswer, IPP_OP_CREATE_JOB), true, K::PrintServerSilent},
        {"silent part way into a small document", At(A::HoldRequest, IPP_OP_SEND_DOCUMENT, half), true,
         K::PrintServerSilent},
        {"silent part way into a large document", At(A::HoldRequest, IPP_OP_SEND_DOCUMENT, 64 * 1024), false,
         K::PrintServerSilent},
        {"the document whole and its answer lost", At(A::HoldAnswer, IPP_OP_SEND_DOCUMENT), true, K::PrintServerSilent},
        {"the link dropped part way into the document", At(A::Drop, IPP_OP_SEND_DOCUMENT, half), true,
         K::PrintServerLost},
        {"the link dropped part way into a large document", At(A::Drop, IPP_OP_SEND_DOCUMENT, 64 * 1024), false,
         K::PrintServerLost},
        {"an error in answer to the whole document", At(A::FailAnswer, IPP_OP_SEND_DOCUMENT), true, K::PrintRefused},
        {"a full spool in answer to the whole document",
         At(A::FailAnswer, IPP_OP_SEND_DOCUMENT, 0, IPP_STATUS_ERROR_REQUEST_ENTITY), true, K::PrintTooLarge},
        {"silent when the job is read back", At(A::HoldRequest, IPP_OP_GET_JOB_ATTRIBUTES), true, K::PrintServerSilent},
    };
    for (const StepFault& c : cases) {
        SCOPED_TRACE(c.name);
        proxy_->Set(c.fault);
        ::testing::internal::CaptureStderr();
        const Outcome out = Print(c.small ? small : big);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(proxy_->Met(), 1);
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], kNotPrinted + Text(c.told)) << err;
        // Never a success, never another cause.
        EXPECT_EQ(out.told[0].find(printing::kNoPrinterText), std::string::npos);
        EXPECT_LT(out.took, kBound);
        // The system's own words for whoever reads the log.
        EXPECT_NE(err.find("SRC_Okv: print server"), std::string::npos) << err;
        proxy_->Set({});
        ExpectNothingOpen();
    }
    EXPECT_EQ(Entries(tmp_), "");
}

// Servers of their own that cannot take the document: one whose limit of
// a request it is over, one whose spool is full. Each answers the document
// with a refusal; the print is told so, and nothing stays open.
TEST_F(PrintFaults, AServerThatCannotTakeTheDocumentIsToldSo)
{
    vbqt::PrintControl doc = BigDocument();
    struct Case {
        const char* name;
        std::string conf;
        std::string spool;
    };
    for (const Case& c : {Case{"over its limit of a request", "MaxRequestSize 65536\n", ""},
                          Case{"its spool full", "", "320k"}}) {
        SCOPED_TRACE(c.name);
        const std::string keptServer = std::getenv("CUPS_SERVER");
        const std::string keptRoot = std::getenv("CUPS_SERVERROOT");
        printtest::PrivatePrintServer small({printtest::QueueSpec{"kv-small", "-v file:///dev/null"}}, "", c.conf,
                                            c.spool);
        small.SetUp();
        if (!small.Reason().empty()) {
            small.TearDown();
            ::setenv("CUPS_SERVER", keptServer.c_str(), 1);
            ::setenv("CUPS_SERVERROOT", keptRoot.c_str(), 1);
            std::printf("[  SKIPPED ] %s: %s\n", c.name, small.Reason().c_str());
            continue;
        }
        ASSERT_EQ(std::system("cupsdisable kv-small"), 0);
        printing::gSavedDeviceName = "kv-small";
        const Outcome out = Print(doc);
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintTooLarge));
        EXPECT_LT(out.took, kBound);
        std::vector<Job> open;
        for (int i = 0; i < 50; ++i) {
            open.clear();
            for (const Job& j : small.Jobs("kv-small"))
                if (Open(j)) open.push_back(j);
            if (open.empty()) break;
            std::this_thread::sleep_for(100ms);
        }
        for (const Job& j : open) ADD_FAILURE() << "job " << j.id << " left in state " << j.state;
        small.TearDown();
        ::setenv("CUPS_SERVER", keptServer.c_str(), 1);
        ::setenv("CUPS_SERVERROOT", keptRoot.c_str(), 1);
    }
}

// A job the program gave up on while no link to the server answered: it is
// cancelled when the server answers again, at the next print.
TEST_F(PrintFaults, AJobGivenUpOnWhileEveryLinkIsSilentIsCancelledAtTheNextPrint)
{
    vbqt::PrintControl doc = SmallDocument();
    PrintProxy::Fault fault = At(PrintProxy::Action::HoldAnswer, IPP_OP_CREATE_JOB);
    fault.thenHoldNewLinks = true;
    proxy_->Set(fault);
    const Outcome out = Print(doc);
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
    // The cancel on a link of its own met silence too: the job is kept.
    std::this_thread::sleep_for(kPatience * 2);
    EXPECT_EQ(reports::GivenUpJobs(), 1u);
    const auto jobs = NewJobs(before_);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(Open(jobs[0]));

    // The server answers again: the next print cancels it, and prints.
    proxy_->Set({});
    proxy_->HoldNewLinks(false);
    const Outcome again = Print(doc);
    EXPECT_TRUE(again.told.empty()) << again.told.front();
    EXPECT_EQ(reports::GivenUpJobs(), 0u);
    for (const Job& j : NewJobs(before_)) {
        if (j.id == jobs[0].id) EXPECT_EQ(j.state, IPP_JSTATE_CANCELED);
        else EXPECT_EQ(j.state, IPP_JSTATE_PENDING);
    }
    for (const Job& j : NewJobs(before_)) before_.insert(j.id);
}

// The server killed while it takes the document: told, and the server
// started again holds no job of it open.
TEST_F(PrintFaults, AServerKilledWhileItTakesTheDocumentIsToldAndLeavesNoJobOpen)
{
    vbqt::PrintControl doc = BigDocument();
    PrintProxy::Fault kill = At(PrintProxy::Action::Notify, IPP_OP_SEND_DOCUMENT, 100 * 1024);
    kill.notify = [] { gServer->Kill(); };
    proxy_->Set(kill);
    const Outcome out = Print(doc);
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerLost));
    EXPECT_LT(out.took, kBound);
    ASSERT_TRUE(gServer->Restart()) << "the print server did not start again";
    proxy_->Set({});
    // The server answers again: the next print closes what the killed one
    // left, and prints.
    vbqt::PrintControl next = SmallDocument();
    const Outcome again = Print(next);
    EXPECT_TRUE(again.told.empty()) << again.told.front();
    EXPECT_EQ(reports::GivenUpJobs(), 0u);
    for (const Job& j : NewJobs(before_))
        if (j.state == IPP_JSTATE_PENDING) {
            gServer->Cancel(kQueue, j.id);
            before_.insert(j.id);
        }
    ExpectNothingOpen();
}

// A server that answers every request, each a little within the patience:
// a print of several requests is waited for and printed once, whole.
TEST_F(PrintFaults, ASlowServerThatAnswersEveryRequestInTimePrintsOnceAndWhole)
{
    vbqt::PrintControl doc = SmallDocument();
    proxy_->DelayAnswers(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience * 6 / 10));
    const Outcome out = Print(doc);
    EXPECT_TRUE(out.told.empty()) << out.told.front();
    // More than one patience in all: the patience is each answer's.
    EXPECT_GT(out.took, kPatience * 2);
    ExpectPrintedOnceWhole(PdfSize(doc));
}

// Where the program looks for the print server, nothing, or nothing that
// takes a link: each told by its cause, within the patience.
TEST_F(PrintFaults, NoServerOrOneThatTakesNoLinkIsToldByItsCause)
{
    vbqt::PrintControl doc = SmallDocument();
    // A socket nobody listens on, and no socket at all.
    const fs::path dead = gServer->Dir() / "dead.sock";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, dead.c_str(), sizeof addr.sun_path - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
    }
    for (const fs::path& where : {dead, gServer->Dir() / "nothing.sock"}) {
        SCOPED_TRACE(where);
        UseServer(where);
        const Outcome out = Print(doc);
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerDown));
        EXPECT_LT(out.took, kPatience);
    }
    UseServer(proxy_->Path());
    proxy_->StopTakingLinks();
    const Outcome out = Print(doc);
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
    EXPECT_LT(out.took, kBound);
    ExpectNothingOpen();
}

// A queue deleted after the set-up chose it: the server is fine, the
// printer is gone, and the user is told that, by its name.
TEST_F(PrintFaults, APrinterDeletedAfterTheSetupIsToldByName)
{
    ASSERT_EQ(std::system("lpadmin -p kv-gone -E -v file:///dev/null"), 0);
    ASSERT_EQ(std::system("lpadmin -x kv-gone"), 0);
    printing::gSavedDeviceName = "kv-gone";
    vbqt::PrintControl doc = SmallDocument();
    const Outcome out = Print(doc);
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + model::FailureText(model::Failure(K::PrinterGone, "", model::FailureValues::Printer("kv-gone"))));
    EXPECT_NE(out.told[0].find("「kv-gone」"), std::string::npos);
}

// No answer is remembered: a server silent at one print and back at the
// next prints, one that answered and then falls silent is told.
TEST_F(PrintFaults, EachPrintAsksTheServerAnew)
{
    vbqt::PrintControl doc = SmallDocument();
    const PrintProxy::Fault silent = PrintProxy::Silent();
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "silent, then back" : "answering, then silent");
        proxy_->Set(first ? silent : PrintProxy::Fault{});
        Outcome out = Print(doc);
        if (first) {
            ASSERT_EQ(out.told.size(), 1u);
            EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
        } else {
            EXPECT_TRUE(out.told.empty());
        }
        proxy_->Set(first ? PrintProxy::Fault{} : silent);
        out = Print(doc);
        if (first) {
            EXPECT_TRUE(out.told.empty()) << out.told.front();
        } else {
            ASSERT_EQ(out.told.size(), 1u);
            EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
        }
        proxy_->Set({});
        for (const Job& j : NewJobs(before_)) {
            if (Open(j) && j.state == IPP_JSTATE_PENDING) gServer->Cancel(kQueue, j.id);
            before_.insert(j.id);
        }
    }
}

// ---- The window while it waits ----

TEST_F(PrintFaults, TheWindowStaysAliveSaysWhatItWaitsForAndOffersToStop)
{
    vbqt::PrintControl doc = BigDocument();
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    proxy_->Set(At(PrintProxy::Action::HoldRequest, IPP_OP_SEND_DOCUMENT, 64 * 1024));
    bool printing = true;
    int turns = 0;
    bool waitCursor = false;
    QString said;
    bool stopOffered = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!printing) return;
        ++turns;
        waitCursor = waitCursor || (QApplication::overrideCursor() &&
                                    QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        if (QWidget* w = QApplication::activeModalWidget(); w && w->objectName() == "waitWindow") {
            if (auto* status = w->findChild<QLabel*>("waitStatus"); status && status->isVisible()) {
                if (said.isEmpty() || status->text() != said) {
                    // For a person to look at.
                    const fs::path samples = fs::path(KV_TEST_OUT_DIR) / "dialogs";
                    fs::create_directories(samples);
                    w->grab().save(QString::fromStdString((samples / "print_wait.png").string()));
                }
                said = status->text();
            }
            auto* stop = w->findChild<QPushButton*>("cmdAbort");
            stopOffered = stopOffered || (stop && stop->isVisible() && stop->text() == QStringLiteral("中止"));
        }
    });
    tick.start(100);
    const Outcome out = Print(doc);
    printing = false;
    EXPECT_GE(turns, 5);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(stopOffered);
    EXPECT_TRUE(said.startsWith(QStringLiteral("印刷データを送っています"))) << said.toStdString();
    EXPECT_NE(said.indexOf(QStringLiteral("応答を待っています")), -1) << said.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
    ExpectNothingOpen();
}

// 中止 ends the wait at once and cancels the job; the user is not told
// what they did.
TEST_F(PrintFaults, StopEndsTheWaitAndCancelsTheJob)
{
    vbqt::PrintControl doc = SmallDocument();
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    reports::SetPrintServerPatience(60s);
    proxy_->Set(At(PrintProxy::Action::HoldAnswer, IPP_OP_SEND_DOCUMENT));
    Clock::time_point pressed;
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "waitWindow" || !proxy_->Met()) return;
        press.stop();
        pressed = Clock::now();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdAbort"), Qt::LeftButton);
    });
    press.start(50);
    const Outcome out = Print(doc);
    EXPECT_TRUE(out.told.empty()) << out.told.front();
    ASSERT_NE(pressed, Clock::time_point{});
    EXPECT_LT(Clock::now() - pressed, 1s);
    ExpectNothingOpen();

    // The set-up's list given up the same way: no set-up, no word.
    const PrintProxy::Fault silent = PrintProxy::Silent();
    proxy_->Set(silent);
    script.messages.clear();
    pressed = {};
    press.start(50);
    bool opened = false;
    QTimer::singleShot(0, [&] { opened = qobject_cast<printing::PrinterSetupDialog*>(QApplication::activeModalWidget()); });
    {
        Watchdog watch("the set-up");
        printing::ShowPrinterSetup(nullptr);
    }
    ASSERT_NE(pressed, Clock::time_point{});
    EXPECT_LT(Clock::now() - pressed, 1s);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(script.messages.empty()) << script.messages.front().text;
}

// An end signal ends every event loop, the print's wait as well: the print
// gives up at once, whatever the cancel of its job meets, and the program can
// close.
TEST_F(PrintFaults, AnEndSignalDuringAPrintEndsItsWaitAtOnceEvenWhereNoLinkAnswers)
{
    vbqt::PrintControl doc = SmallDocument();
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    reports::SetPrintServerPatience(60s);
    PrintProxy::Fault fault = At(PrintProxy::Action::HoldRequest, IPP_OP_SEND_DOCUMENT, PdfSize(doc) / 2 + 600);
    fault.thenHoldNewLinks = true;
    proxy_->Set(fault);
    Clock::time_point asked;
    QTimer::singleShot(800, [&] {
        asked = Clock::now();
        QCoreApplication::exit(0);
    });
    const Outcome out = Print(doc);
    const auto ended = Clock::now() - asked;
    // The event loops run again for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintInterrupted));
    EXPECT_LT(ended, 1s);
    // The job stays to be cancelled, which the end of the program does
    // within its own bound once links are answered.
    EXPECT_EQ(reports::GivenUpJobs(), 1u);
    proxy_->Set({});
    proxy_->HoldNewLinks(false);
    const auto start = Clock::now();
    reports::CancelGivenUpJobs(3s);
    EXPECT_LT(Clock::now() - start, 4s);
    ExpectNothingOpen();
}

// ---- The windows that print, with a silent server ----

// The print dialog opens at once, its preview shows the pages, and only
// what asks the server (印刷, ﾌﾟﾘﾝﾀ設定) is told, within its bound.
TEST_F(PrintFaults, ASilentServerHoldsNoWindowAndOnlyWhatAsksItIsTold)
{
    Columns(1);
    const PrintProxy::Fault silent = PrintProxy::Silent();
    proxy_->Set(silent);
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    const std::string silentText = Text(K::PrintServerSilent);
    script.messages.clear();
    std::unique_ptr<frmPrint> dlg;
    {
        Watchdog watch("opening the print dialog");
        const auto start = Clock::now();
        dlg = std::make_unique<frmPrint>();
        EXPECT_LT(Clock::now() - start, kPatience);
    }
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(proxy_->Links(), 0) << "opening the dialog asked the server";

    // The preview draws its pages whatever the server does.
    int pages = -1;
    QTimer::singleShot(0, [&pages] {
        if (auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget())) {
            pages = preview->findChild<vbqt::PreviewControl*>("VSPrinter1")->pageCount();
            preview->close();
        }
    });
    {
        Watchdog watch("the preview");
        QTest::mouseClick(dlg->findChild<QPushButton*>("cmdPreview"), Qt::LeftButton);
    }
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(script.messages.empty());

    struct Command {
        const char* button;
        std::string told;
    };
    for (const Command& c : {Command{"cmdPrint", kNotPrinted + silentText},
                             Command{"cmdPrOption", "プリンタを使用できません。\r\n" + silentText}}) {
        SCOPED_TRACE(c.button);
        script.messages.clear();
        bool alive = false;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] { alive = true; });
        tick.start(100);
        const auto start = Clock::now();
        {
            Watchdog watch(c.button);
            QTest::mouseClick(dlg->findChild<QPushButton*>(c.button), Qt::LeftButton);
        }
        EXPECT_LT(Clock::now() - start, kBound);
        EXPECT_TRUE(alive);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, c.told);
    }
    ExpectNothingOpen();
}

TEST_F(PrintFaults, TheShearDialogsPreviewAndPrintWithASilentServer)
{
    const PrintProxy::Fault silent = PrintProxy::Silent();
    proxy_->Set(silent);
    model::gShearDir = 0;
    model::gShearCase = 1;
    frmShear shear;
    int pages = -1;
    QTimer::singleShot(0, [&pages] {
        if (auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget())) {
            pages = preview->findChild<vbqt::PreviewControl*>("VSPrinter1")->pageCount();
            preview->close();
        }
    });
    script.messages.clear();
    {
        Watchdog watch("the shear preview");
        QTest::mouseClick(shear.findChild<QPushButton*>("cmdPreview"), Qt::LeftButton);
    }
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(script.messages.empty());
    const auto start = Clock::now();
    {
        Watchdog watch("the shear print");
        QTest::mouseClick(shear.findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
    }
    EXPECT_LT(Clock::now() - start, kBound);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, kNotPrinted + Text(K::PrintServerSilent));
    ExpectNothingOpen();
}

// ---- Where the pages are made ----

// The pages are made in memory: a temporary folder that is full, read-only,
// missing or past the file size limit changes nothing, and the server gets
// the whole document.
TEST_F(PrintFaults, ATemporaryFolderThatCannotTakeTheJobChangesNothing)
{
    vbqt::PrintControl doc = BigDocument();
    const std::size_t size = PdfSize(doc);
    model::IgnoreFileSizeLimitSignal();
    struct Case {
        const char* name;
        unsigned long mountFlags;  // a small file system of its own
        bool missing;
        bool sizeLimit;
    };
    for (const Case& c : {Case{"full", 0, false, false}, Case{"read-only", MS_RDONLY, false, false},
                          Case{"missing", 0, true, false}, Case{"file size limit", 0, false, true}}) {
        SCOPED_TRACE(c.name);
        const fs::path folder = tmp_ / c.name;
        std::optional<SmallFolder> small;
        if (!c.missing && !c.sizeLimit) {
            small.emplace(folder, c.mountFlags);
            if (!small->mounted()) {
                std::printf("[  SKIPPED ] %s: no right to mount a small folder\n", c.name);
                continue;
            }
        }
        if (c.sizeLimit) fs::create_directories(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
        rlimit kept{};
        ::getrlimit(RLIMIT_FSIZE, &kept);
        if (c.sizeLimit) {
            rlimit limit{64 * 1024, kept.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const Outcome out = Print(doc);
        ::setrlimit(RLIMIT_FSIZE, &kept);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
        EXPECT_TRUE(out.told.empty()) << out.told.front();
        ExpectPrintedOnceWhole(size);
        EXPECT_EQ(Entries(folder), "");
        if (c.sizeLimit) fs::remove(folder);
    }
}

}  // namespace
