// Printing when the print server misbehaves. The program reaches the test's
// own print server through a proxy of the test's that misbehaves where it is
// told: silent part way into a request, an answer held, the link dropped, a
// refusal, at each request a print sends; the server killed, slow, absent,
// taking no link, unable to encrypt; the printer deleted. A job is one
// request that carries its document: given up before its last byte nothing
// of it is on the server; after it the user is told it may have arrived, the
// job is left to print, and the next print looks for it. Each failure is
// told once, by its cause, within its bound; the window lives meanwhile.
#include "dialogs/frmShear.h"
#include "model/failure.h"
#include "model/globals.h"
#include "model/settings_store.h"
#include "platform/qt/print_control.h"
#include "platform/qt/qt_user_interface.h"
#include "printing/conversation.h"
#include "printing/job_follower.h"
#include "printing/pdf_file.h"
#include "printing/print_command.h"
#include "printing/printer_setup_dialog.h"
#include "printing/printers.h"
#include "printing/submission.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "reports/shear_page.h"
#include "tests/platform/qt/event_loops.h"
#include "tests/printing/kept_process.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/private_print_server.h"
#include "tests/reports/report_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPushButton>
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

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using printtest::Job;
using printtest::PrintProxy;
using Clock = std::chrono::steady_clock;
using K = model::FailureKind;
using A = PrintProxy::Action;

// Prints at once, into nothing; the server keeps what it got of each job.
constexpr const char* kQueue = "kv-faults";
// Stopped: its jobs wait.
constexpr const char* kStopped = "kv-stopped";
constexpr auto kPatience = 3000ms;
// Told in time: the patience, the library's second on the network for a
// printer its server did not give, and a loaded machine.
constexpr auto kBound = kPatience + 2500ms;
// The set-up's list asks the server twice in one call of the library, which
// waits a second of its own for each request before the patience counts.
constexpr auto kListBound = kPatience + 3500ms;
// A patience the server's silence never reaches here: the wait is ended by
// the user's 中止 or by the program's end, and then well within it, as a
// loaded machine allows: at once.
constexpr auto kLongPatience = 60s;
constexpr auto kAtOnce = kLongPatience / 6;

printtest::PrivatePrintServer* gServer =
    static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {printtest::QueueSpec{kQueue, "-v file:///dev/null"}, printtest::QueueSpec{kStopped, "-v file:///dev/null"}}, {},
        // As many jobs as a busy office leaves, more than the server lists
        // by default.
        "MaxJobs 0\n")));

const std::string kNotPrinted = "印刷できませんでした。\r";

// The text of a kind as the program tells it of `printer`.
std::string Text(K kind, const std::string& printer = kQueue)
{
    model::FailureValues v = model::FailureValues::Printer(printer);
    v.user = cupsUser();
    return model::FailureText(model::Failure(kind, "", v));
}

// Ends the test run when a call does not come back: a frozen program is a
// failure, not a wait.
class Watchdog {
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = 60s)
        : thread_([this, what, limit] {
              std::unique_lock lock(m_);
              if (!cv_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "%s did not return within %lld s\n", what, static_cast<long long>(limit.count()));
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

// Messages, questions and notices go to the script; the waits are the
// program's own, with its wait window and its event loop.
class LiveWaitUi final : public ui::testing::ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;
    ui::WaitEnd wait(const ui::WaitRequest& request) override { return qt_.wait(request); }

private:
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
            // Noise does not compress.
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

std::size_t PdfSize(const vbqt::PrintControl& doc) { return static_cast<std::size_t>(doc.pdf(1200).size()); }

// A document the program writes in one piece, which the sockets take whole
// at once: its last byte goes out whatever the server does with it.
constexpr std::size_t kSmallLimit = 60 * 1024;
// One far larger than the sockets take: the program's writes wait on the
// server.
constexpr std::size_t kBigAtLeast = 1024 * 1024;

std::string Entries(const fs::path& dir)
{
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        out += it->path().string() + "\n";
    return out;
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
    static void SetUpTestSuite()
    {
        small_ = new vbqt::PrintControl(Document(1, false));
        big_ = new vbqt::PrintControl(Document(6, true));
    }
    static void TearDownTestSuite()
    {
        delete small_;
        delete big_;
        small_ = big_ = nullptr;
    }

    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        ReportProgram::SetUp();
        printing::SetPrinterBackend(nullptr);
        printing::SetPatience(kPatience);
        kept_ = reports::ShearPicture();
        InstallReportPages();
        // Made before anything here can fail: the TearDown releases it. A
        // socket of each test's own: a worker an earlier test left waiting
        // out its patience, should it link again, reaches none of this one.
        proxy_ = std::make_unique<PrintProxy>(gServer->Dir() / ("proxy-" + std::to_string(++proxies_) + ".sock"),
                                              gServer->Socket());
        // The server's default printer, which no setting of the user's
        // names: the library asks the server for it.
        static const bool ready =
            std::system(("lpadmin -h '" + gServer->Socket().string() + "' -d " + kQueue).c_str()) == 0 &&
            std::system(("cupsdisable -h '" + gServer->Socket().string() + "' " + kStopped).c_str()) == 0;
        ASSERT_TRUE(ready) << "the queues cannot be set up";
        for (const char* name : {"LPDEST", "PRINTER", "CUPS_ENCRYPTION"}) ::unsetenv(name);
        if (const char* h = std::getenv("HOME")) keptHome_ = h;
        fs::create_directories(gServer->Dir() / "home");
        ::setenv("HOME", (gServer->Dir() / "home").c_str(), 1);

        tmp_ = gServer->Dir() / ("tmp-" + std::to_string(++runs_));
        fs::create_directories(tmp_);
        if (const char* t = std::getenv("TMPDIR")) keptTmp_ = t;
        ::setenv("TMPDIR", tmp_.c_str(), 1);

        ASSERT_TRUE(proxy_->Running());
        UseServer(proxy_->Path());
        printing::gSavedDeviceName = kQueue;
        Mark();
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty() || IsSkipped()) return;
        ::unsetenv("CUPS_ENCRYPTION");
        Release();
        proxy_->DelayAnswers(0ms);
        // What a test printed is neither followed nor looked for by the next.
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
        for (const Job& j : gServer->Jobs(kStopped))
            if (!printtest::Cancelled(j) && j.state != IPP_JSTATE_COMPLETED) gServer->Cancel(kStopped, j.id);
        // More than one list shows.
        std::system(("cancel -h '" + gServer->Socket().string() + "' -a " + kStopped + " >/dev/null 2>&1").c_str());
        UseServer(gServer->Socket());
        proxy_.reset();
        if (keptTmp_) ::setenv("TMPDIR", keptTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
        if (keptHome_) ::setenv("HOME", keptHome_->c_str(), 1);
        std::error_code ec;
        fs::remove_all(tmp_, ec);
        printing::SetPatience(10s);
        printing::gSavedDeviceName.clear();
        reports::SetShearPictureSource(kept_);
        ui::SetCurrent(&script);
        ReportProgram::TearDown();
        process_.PutBack();
    }
    static void UseServer(const fs::path& socket) { ::setenv("CUPS_SERVER", socket.c_str(), 1); }
    // The fault over: what the proxy held reaches neither side.
    void Release()
    {
        proxy_->DropHeld();
        proxy_->Set({});
        proxy_->HoldNewLinks(false);
    }

    static vbqt::PrintControl& Small() { return *small_; }
    static vbqt::PrintControl& Big() { return *big_; }

    // From here on, the jobs the server holds are old.
    void Mark()
    {
        before_ = printtest::JobIds(*gServer, kQueue);
        beforeStopped_ = printtest::JobIds(*gServer, kStopped);
    }
    std::vector<Job> NewJobs(const char* queue = kQueue) const
    {
        return printtest::JobsSince(*gServer, queue, queue == std::string(kStopped) ? beforeStopped_ : before_);
    }

    struct Outcome {
        std::vector<std::string> told;
        std::vector<std::string> questions;
        std::vector<std::string> notices;
        std::string err;
        Clock::duration took{};
    };
    // Prints through the printing procedure the print commands share,
    // under a job name of its own.
    Outcome Print(vbqt::PrintControl& doc, const std::string& report = "計算書")
    {
        script.messages.clear();
        script.questions.clear();
        script.notices.clear();
        Outcome out;
        printing::PrintWords words;
        words.failedText = kNotPrinted;
        words.reportName = report;
        ::testing::internal::CaptureStderr();
        const auto start = Clock::now();
        {
            Watchdog watch("the print");
            printing::PrintOnChosenPrinter(doc, words);
        }
        out.took = Clock::now() - start;
        // The job is not followed into the next print's faults.
        printing::StopFollowingJobs();
        out.err = ::testing::internal::GetCapturedStderr();
        for (const auto& m : script.messages) out.told.push_back(m.text);
        out.questions = script.questions;
        out.notices = script.notices;
        return out;
    }
    // いいえ to the question: the word says that nothing was printed.
    static void ExpectToldNotPrinted(const Outcome& o, const std::string& report)
    {
        ASSERT_EQ(o.notices.size(), 1u) << o.err;
        EXPECT_EQ(o.notices[0], "「" + printing::JobName(report) + "」を印刷しませんでした。");
    }
    // A print where nothing misbehaves: a loaded machine's server has all
    // the time the program would give it.
    // はい to the question printed once, いいえ nothing; the earlier print is
    // then told about: the print after it asks nothing.
    void ExpectTheAnswerTakenOnce(ui::Answer answer, const Outcome& next, const std::string& report)
    {
        if (answer == ui::Answer::Yes) {
            EXPECT_EQ(next.notices.size(), 1u);
            ExpectPrintedOnceWhole(PdfSize(Small()));
        } else {
            ExpectToldNotPrinted(next, report);
            ExpectNoJob();
        }
        Mark();
        const Outcome third = PrintAsUsual(Small(), report);
        EXPECT_TRUE(third.questions.empty()) << (third.questions.empty() ? "" : third.questions.front());
        ExpectPrintedOnceWhole(PdfSize(Small()));
    }
    // A print whose request meets `fault`, told as one that may have
    // arrived; the fault is then over.
    void PrintThatMayHaveArrived(const printtest::PrintProxy::Fault& fault, const std::string& report)
    {
        Mark();
        proxy_->Set(fault);
        const Outcome o = Print(Small(), report);
        EXPECT_EQ(o.told, std::vector<std::string>{Text(K::PrintMayHaveArrived)}) << o.err;
        Release();
    }
    Outcome PrintAsUsual(vbqt::PrintControl& doc, const std::string& report = "計算書")
    {
        printing::SetPatience(10s);
        Outcome out = Print(doc, report);
        printing::SetPatience(kPatience);
        return out;
    }
    // The jobs made since the mark, once the server has taken in what
    // reached it.
    std::vector<Job> ArrivedJobs() const
    {
        std::vector<Job> jobs;
        for (const auto end = Clock::now() + 10s; jobs.empty() && Clock::now() < end; std::this_thread::sleep_for(50ms))
            jobs = NewJobs();
        return jobs;
    }
    // Nothing of a print is on the server, now nor once what the proxy held
    // has gone on.
    void ExpectNoJob(const char* queue = kQueue)
    {
        for (const Job& j : NewJobs(queue)) ADD_FAILURE() << "job " << j.id << " \"" << j.name << "\" in state " << j.state;
    }
    // The one new job, left to print: it prints, whole.
    void ExpectPrintedOnceWhole(std::size_t size)
    {
        const auto jobs = NewJobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(printtest::SettledState(*gServer, kQueue, jobs[0].id), IPP_JSTATE_COMPLETED) << "job " << jobs[0].id;
        const std::string got = printtest::ReadAll(gServer->Spooled(jobs[0].id));
        EXPECT_EQ(got.size(), size);
        EXPECT_TRUE(printtest::WholePdf(got));
    }

    std::unique_ptr<PrintProxy> proxy_;
    fs::path tmp_;
    std::set<int> before_;
    std::set<int> beforeStopped_;

private:
    printtest::KeptProcess process_;
    reports::ShearPictureSource kept_;
    std::optional<std::string> keptTmp_;
    std::optional<std::string> keptHome_;
    static inline int runs_ = 0;
    static inline int proxies_ = 0;
    static inline vbqt::PrintControl* small_ = nullptr;
    static inline vbqt::PrintControl* big_ = nullptr;
};

// ---- Every request of a print failed in turn ----

PrintProxy::Fault At(A action, ipp_op_t op, std::size_t afterBytes = 0, ipp_status_t status = IPP_STATUS_ERROR_INTERNAL,
                     int nth = 1)
{
    PrintProxy::Fault f = PrintProxy::At(action, op, afterBytes, status);
    f.nth = nth;
    return f;
}

enum class Then {
    NotPrinted,      // told by its cause; nothing on the server
    MayHaveArrived,  // told so; the job left to print if the server has it
    Accepted,        // a notice, no failure
};

struct StepFault {
    const char* name;
    PrintProxy::Fault fault;
    bool big;
    const char* printer;  // empty: the default printer
    Then then;
    K cause;       // NotPrinted
    bool onServer;  // MayHaveArrived: the server got the whole request
};

TEST_F(PrintFaults, EveryRequestOfAPrintFailedIsToldOnceInTimeByItsCause)
{
    ASSERT_LT(PdfSize(Small()), kSmallLimit) << "the small document is not written in one piece";
    ASSERT_GT(PdfSize(Big()), kBigAtLeast);
    // Part way: past the request in front of the document, short of its end.
    const std::size_t half = PdfSize(Small()) / 2 + 600;
    const auto N = Then::NotPrinted;
    const auto M = Then::MayHaveArrived;
    const auto OK = Then::Accepted;
    const ipp_op_t find = IPP_OP_GET_PRINTER_ATTRIBUTES;
    const ipp_op_t byDefault = IPP_OP_CUPS_GET_DEFAULT;
    const ipp_op_t job = IPP_OP_PRINT_JOB;
    const StepFault cases[] = {
        {"the printer asked: silent", At(A::HoldRequest, find), false, kQueue, N, K::PrintServerSilent, false},
        {"the printer asked: its answer held", At(A::HoldAnswer, find), false, kQueue, N, K::PrintServerSilent, false},
        {"the printer asked: the link dropped", At(A::Drop, find), false, kQueue, N, K::PrintServerLost, false},
        {"the printer asked: not there", At(A::Refuse, find, 0, IPP_STATUS_ERROR_NOT_FOUND), false, kQueue, N,
         K::PrinterGone, false},
        {"the queue's identity asked: silent", At(A::HoldRequest, find, 0, IPP_STATUS_ERROR_INTERNAL, 2), false, kQueue, N,
         K::PrintServerSilent, false},
        {"the default printer asked: silent", At(A::HoldRequest, byDefault), false, "", N, K::PrintServerSilent, false},
        {"the default printer asked: its answer held", At(A::HoldAnswer, byDefault), false, "", N, K::PrintServerSilent,
         false},
        {"the default printer asked: the link dropped", At(A::Drop, byDefault), false, "", N, K::PrintServerLost, false},
        {"the default printer asked: none", At(A::Refuse, byDefault, 0, IPP_STATUS_ERROR_NOT_FOUND), false, "", N,
         K::NoDefaultPrinter, false},
        {"silent part way into a large document", At(A::HoldRequest, job, 64 * 1024), true, kQueue, N,
         K::PrintServerSilent, false},
        {"silent at the document's first bytes", At(A::HoldRequest, job, 0), true, kQueue, N, K::PrintServerSilent, false},
        {"silent part way into a small document the sockets took whole", At(A::HoldRequest, job, half), false, kQueue, M,
         {}, false},
        {"the link dropped once the whole document passed", At(A::DropAnswer, job), false, kQueue, M, {}, true},
        {"the job refused: the queue takes none now", At(A::Refuse, job, 0, IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS), true,
         kQueue, N, K::PrintNotAccepted, false},
        {"the job refused: too large", At(A::Refuse, job, 0, IPP_STATUS_ERROR_REQUEST_ENTITY), true, kQueue, N,
         K::PrintTooLarge, false},
        {"the job refused: not allowed", At(A::Refuse, job, 0, IPP_STATUS_ERROR_FORBIDDEN), false, kQueue, N,
         K::PrintForbidden, false},
        {"the job refused: the server fails", At(A::Refuse, job, 0, IPP_STATUS_ERROR_INTERNAL), false, kQueue, N,
         K::PrintRefused, false},
        {"the small document whole and its answer held", At(A::HoldAnswer, job), false, kQueue, M, {}, true},
        {"the large document whole and its answer held", At(A::HoldAnswer, job), true, kQueue, M, {}, true},
        {"the job looked at: silent", At(A::HoldRequest, IPP_OP_GET_JOB_ATTRIBUTES), false, kQueue, OK, {}, false},
        {"the job looked at: the link dropped", At(A::Drop, IPP_OP_GET_JOB_ATTRIBUTES), false, kQueue, OK, {}, false},
        // After the printer found and its queue's identity asked.
        {"the stopped printer looked at: silent", At(A::HoldRequest, find, 0, IPP_STATUS_ERROR_INTERNAL, 3), false,
         kStopped, OK, {}, false},
    };
    int row = 0;
    for (const StepFault& c : cases) {
        SCOPED_TRACE(c.name);
        printing::gSavedDeviceName = c.printer;
        const std::string queue = *c.printer ? c.printer : kQueue;
        // A job name of each row's own: the look for an earlier job finds
        // only its own.
        const std::string report = "計算書 " + std::to_string(++row);
        vbqt::PrintControl& doc = c.big ? Big() : Small();
        // The row's fault is met by its own print, not by a look at the
        // rows before.
        printing::ForgetJobsOfThisRun();
        Mark();
        proxy_->Set(c.fault);
        const Outcome out = Print(doc, report);
        EXPECT_EQ(proxy_->Met(), 1);
        EXPECT_LT(out.took, kBound);
        EXPECT_TRUE(out.questions.empty());
        switch (c.then) {
        case Then::NotPrinted:
            ASSERT_EQ(out.told.size(), 1u) << out.err;
            // Nothing to print on is no failure of a print.
            if (c.cause == K::PrintNotAccepted)  // by name; the queue itself gives no reason
                EXPECT_EQ(out.told[0], kNotPrinted + "プリンタ「" + queue +
                                           "」は今は印刷を受け付けていません。別のプリンタを選ぶか、"
                                           "プリンタを管理している人に問い合わせてください。")
                    << out.err;
            else
                EXPECT_EQ(out.told[0], (c.cause == K::NoDefaultPrinter ? "" : kNotPrinted) + Text(c.cause, queue))
                    << out.err;
            EXPECT_TRUE(out.notices.empty());
            // The system's own words for whoever reads the log.
            EXPECT_NE(out.err.find("print server"), std::string::npos) << out.err;
            // At once, before anything the proxy held goes on.
            ExpectNoJob(queue.c_str());
            break;
        case Then::MayHaveArrived: {
            ASSERT_EQ(out.told.size(), 1u) << out.err;
            EXPECT_EQ(out.told[0], Text(K::PrintMayHaveArrived, queue)) << out.err;
            EXPECT_TRUE(out.notices.empty());
            EXPECT_EQ(printing::UncertainJobs(), 1u);
            if (!c.onServer) {
                ExpectNoJob();
                break;
            }
            // Left to print: the program cancels nothing.
            const auto jobs = ArrivedJobs();
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(jobs[0].name, printing::JobName(report));
            EXPECT_EQ(printtest::SettledState(*gServer, kQueue, jobs[0].id), IPP_JSTATE_COMPLETED);
            const std::string kept = printtest::ReadAll(gServer->Spooled(jobs[0].id));
            EXPECT_EQ(kept.size(), PdfSize(doc));
            EXPECT_TRUE(printtest::WholePdf(kept));
            break;
        }
        case Then::Accepted:
            EXPECT_TRUE(out.told.empty()) << out.told.front();
            ASSERT_EQ(out.notices.size(), 1u);
            EXPECT_EQ(out.notices[0].rfind("プリンタ「" + queue + "」に印刷を送りました", 0), 0u) << out.notices[0] << "\n" << out.err;
            ASSERT_EQ(NewJobs(queue.c_str()).size(), 1u);
            if (queue == kQueue) {
                EXPECT_EQ(printtest::SettledState(*gServer, kQueue, NewJobs()[0].id), IPP_JSTATE_COMPLETED);
            }
            break;
        }
        Release();
        if (c.then != Then::MayHaveArrived) {
            EXPECT_EQ(printing::UncertainJobs(), 0u);
            continue;
        }
        // The next print of the same report looks for it first and asks.
        // Told it arrived, the user prints nothing more; told that this
        // could not be found out, the user prints.
        SCOPED_TRACE("the next print");
        Mark();
        const std::size_t asked = proxy_->Operations().size();
        script.answers = {c.onServer ? ui::Answer::No : ui::Answer::Yes};
        const Outcome next = PrintAsUsual(Small(), report);
        EXPECT_TRUE(next.told.empty()) << next.told.front() << "\n" << next.err;
        EXPECT_EQ(printing::UncertainJobs(), 0u);
        const std::vector<int> ops = proxy_->Operations();
        const std::vector<int> since(ops.begin() + static_cast<std::ptrdiff_t>(asked), ops.end());
        ASSERT_FALSE(since.empty());
        EXPECT_EQ(since.front(), IPP_OP_GET_JOBS);
        if (c.onServer) {
            ASSERT_EQ(next.questions.size(), 1u) << next.err;
            EXPECT_NE(next.questions[0].find("「" + printing::JobName(report) + "」"), std::string::npos) << next.questions[0];
            ExpectToldNotPrinted(next, report);
            EXPECT_EQ(std::count(since.begin(), since.end(), IPP_OP_PRINT_JOB), 0);
            ExpectNoJob();
        } else {
            // Not there: unknown, never "did not arrive".
            ASSERT_EQ(next.questions.size(), 1u) << next.err;
            EXPECT_NE(next.questions[0].find("届いたかどうか確かめられませんでした"), std::string::npos) << next.questions[0];
            EXPECT_EQ(next.notices.size(), 1u);
            ExpectPrintedOnceWhole(PdfSize(Small()));
        }
    }
}

// A job that may have arrived and did: the next print asks whether to print
// again, and only a yes sends a second job.
TEST_F(PrintFaults, AJobThatMayHaveArrivedIsLookedForAndPrintedAgainOnlyWhenTheUserSaysSo)
{
    for (const ui::Answer answer : {ui::Answer::No, ui::Answer::Yes}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "yes" : "no");
        const std::string report = answer == ui::Answer::Yes ? "計算書 はい" : "計算書 いいえ";
        PrintThatMayHaveArrived(At(A::HoldAnswer, IPP_OP_PRINT_JOB), report);
        const auto arrived = ArrivedJobs();
        ASSERT_EQ(arrived.size(), 1u);

        Mark();
        script.answers = {answer};
        const Outcome next = PrintAsUsual(Small(), report);
        ASSERT_EQ(next.questions.size(), 1u);
        EXPECT_NE(next.questions[0].find("ジョブ " + std::to_string(arrived[0].id) + " として受け付けられていました"),
                  std::string::npos)
            << next.questions[0];
        EXPECT_TRUE(next.told.empty()) << next.told.front();
        ExpectTheAnswerTakenOnce(answer, next, report);
    }
}

// ---- The job that may have arrived, found by its own identity ----

// The answer to a print lost after its last byte, on a queue that prints at
// once: the job completes. The next print of the same report finds that job
// by its identity and asks, いいえ first, also where the server was started
// again between the prints (it loads a finished job only when asked). The
// print of another report goes on without a question and without looking
// for it: the job is kept for the next print of its own report, which
// finds it and asks.
TEST_F(PrintFaults, AJobWhoseAnswerWasLostIsFoundByItsIdentityAtTheNextPrint)
{
    const struct {
        const char* name;
        bool restart;    // the server started again between the prints
        bool sameReport;
    } cases[] = {
        {"the same report", false, true},
        {"the same report, the server started again", true, true},
        {"another report", false, false},
        {"another report, the server started again", true, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = "計算書 " + std::to_string(++row);
        PrintThatMayHaveArrived(At(A::DropAnswer, IPP_OP_PRINT_JOB), report);
        const auto arrived = ArrivedJobs();
        ASSERT_EQ(arrived.size(), 1u);
        const int job = arrived[0].id;
        ASSERT_EQ(printtest::SettledState(*gServer, kQueue, job), IPP_JSTATE_COMPLETED);
        // The server keeps the identity the program gave the job.
        const std::string uuid = gServer->JobAttributes(job)["job-uuid"];
        EXPECT_EQ(uuid.rfind("urn:uuid:", 0), 0u) << uuid;
        if (c.restart) {
            ASSERT_TRUE(gServer->Restart()) << "the print server did not start again";
            // It kept the finished job, not loaded until asked for.
            ASSERT_EQ(printtest::JobIds(*gServer, kQueue).count(job), 1u);
        }
        Mark();

        script.answers = {ui::Answer::No};
        const Outcome next = PrintAsUsual(Small(), c.sameReport ? report : "柱リスト " + std::to_string(row));
        EXPECT_TRUE(next.told.empty()) << next.told.front() << "\n" << next.err;
        const std::string earlier = "前回の印刷「" + printing::JobName(report) + "」";
        const std::string found = "ジョブ " + std::to_string(job) + " として受け付けられていました（印刷済み）";
        if (c.sameReport) {
            EXPECT_EQ(printing::UncertainJobs(), 0u);
            ASSERT_EQ(next.questions.size(), 1u) << next.err;
            EXPECT_NE(next.questions[0].find(earlier), std::string::npos) << next.questions[0];
            EXPECT_NE(next.questions[0].find(found), std::string::npos) << next.questions[0];
            EXPECT_EQ(script.questionDefaults[0], ui::Answer::No) << "いいえ is not the answer offered first";
            ExpectToldNotPrinted(next, report);
            ExpectNoJob();
        } else {
            EXPECT_TRUE(next.questions.empty()) << next.questions.front();
            ASSERT_EQ(next.notices.size(), 1u);
            EXPECT_EQ(next.notices[0].find(earlier), std::string::npos) << next.notices[0];
            ExpectPrintedOnceWhole(PdfSize(Small()));
            EXPECT_EQ(printing::UncertainJobs(), 1u) << "a job not looked for was dropped";
            Mark();
            script.answers = {ui::Answer::No};
            const Outcome own = PrintAsUsual(Small(), report);
            ASSERT_EQ(own.questions.size(), 1u) << own.err;
            EXPECT_NE(own.questions[0].find(found), std::string::npos) << own.questions[0];
            ExpectToldNotPrinted(own, report);
            ExpectNoJob();
            EXPECT_EQ(printing::UncertainJobs(), 0u);
        }
    }
}

// More of the user's jobs on the printer than the server lists with their
// identities in one answer (500, oldest first): the job whose answer was
// lost is among the newest, newer ones after it, and is found in the
// listing of the newest jobs, none of them asked for one by one. (The
// server's lists stop at 500 here too: the jobs are told by their numbers,
// which the server gives in turn.)
TEST_F(PrintFaults, AJobWhoseAnswerWasLostIsFoundAmongMoreJobsThanOneListHolds)
{
    const fs::path doc = gServer->Dir() / "one-line.txt";
    std::ofstream(doc) << "waits\n";
    // Jobs of the user on the stopped queue, where they wait; the last one's
    // number.
    const auto add = [&doc](int jobs) {
        int last = 0;
        http_t* http = gServer->Connect();
        if (!http) return last;
        for (int i = 0; i < jobs; ++i) {
            last = cupsPrintFile2(http, kStopped, doc.c_str(), "waiting", 0, nullptr);
            if (last <= 0) break;
        }
        httpClose(http);
        return last;
    };
    const int older = add(620);
    ASSERT_GT(older, 0) << cupsLastErrorString();
    printing::gSavedDeviceName = kStopped;
    const std::string report = "計算書 多数";
    proxy_->Set(At(A::DropAnswer, IPP_OP_PRINT_JOB));
    const Outcome lost = Print(Small(), report);
    EXPECT_EQ(lost.told, std::vector<std::string>{Text(K::PrintMayHaveArrived, kStopped)}) << lost.err;
    Release();
    const int job = older + 1;
    ASSERT_TRUE(printtest::WaitFor([&] { return gServer->JobAttributes(job)["job-name"] == printing::JobName(report); }))
        << "the job never arrived";
    const int newest = add(20);
    ASSERT_EQ(newest, job + 20) << cupsLastErrorString();

    const std::size_t before = proxy_->Operations().size();
    script.answers = {ui::Answer::No};
    const Outcome next = PrintAsUsual(Small(), report);
    ASSERT_EQ(next.questions.size(), 1u) << next.err;
    EXPECT_NE(next.questions[0].find("ジョブ " + std::to_string(job) + " として受け付けられていました"), std::string::npos)
        << next.questions[0];
    EXPECT_TRUE(gServer->JobAttributes(newest + 1).empty()) << "printed again";
    // The job found is asked its state; the follower may have looked once.
    const std::vector<int> ops = proxy_->Operations();
    EXPECT_LE(std::count(ops.begin() + static_cast<std::ptrdiff_t>(before), ops.end(), IPP_OP_GET_JOB_ATTRIBUTES), 2)
        << "jobs were asked for one by one";
}

// A print whose request the server never got whole, after an earlier print
// of the same report that did print: the next print of that report is not
// asked about the earlier job. That the job is not there is no proof it
// never arrived: the user is told it could not be found out, once, and
// chooses (いいえ first); はい prints it once.
TEST_F(PrintFaults, ARequestTheServerNeverGotIsNotTakenForAnOlderJobOfTheSameName)
{
    for (const ui::Answer answer : {ui::Answer::Yes, ui::Answer::No}) {
        SCOPED_TRACE(answer == ui::Answer::Yes ? "はい" : "いいえ");
        const std::string report = answer == ui::Answer::Yes ? "計算書 はい" : "計算書 いいえ";
        Mark();
        const Outcome printed = PrintAsUsual(Small(), report);
        ASSERT_TRUE(printed.told.empty()) << printed.told.front();
        const auto older = ArrivedJobs();
        ASSERT_EQ(older.size(), 1u);

        PrintThatMayHaveArrived(At(A::HoldRequest, IPP_OP_PRINT_JOB, PdfSize(Small()) / 2 + 600), report);
        ExpectNoJob();

        script.answers = {answer};
        const Outcome next = PrintAsUsual(Small(), report);
        EXPECT_TRUE(next.told.empty()) << next.told.front() << "\n" << next.err;
        ASSERT_EQ(next.questions.size(), 1u) << next.err;
        EXPECT_NE(next.questions[0].find("前回の印刷「" + printing::JobName(report) + "」がプリンタ「" + kQueue +
                                         "」に届いたかどうか確かめられませんでした"),
                  std::string::npos)
            << next.questions[0];
        EXPECT_EQ(next.questions[0].find("ジョブ " + std::to_string(older[0].id)), std::string::npos) << next.questions[0];
        EXPECT_EQ(script.questionDefaults[0], ui::Answer::No);
        ExpectTheAnswerTakenOnce(answer, next, report);
    }
}

// What the look could not find out, at the print of another report and where
// the server refused the look itself: never taken for "did not arrive", told
// once, with its cause where there is one. A print of the same report asks
// (いいえ first); another report prints without looking for it, and the
// earlier job is looked for at the next print of its own report.
TEST_F(PrintFaults, WhatTheLookCouldNotFindOutIsToldAndTheUserChooses)
{
    const ipp_status_t refused = IPP_STATUS_ERROR_INTERNAL;
    const struct {
        const char* name;
        PrintProxy::Fault lost;  // how the first print's answer was lost
        bool lookRefused;        // the server refuses the look at the next print
        bool sameReport;
    } cases[] = {
        {"never got whole; another report", At(A::HoldRequest, IPP_OP_PRINT_JOB, PdfSize(Small()) / 2 + 600), false, false},
        {"the look refused; the same report", At(A::DropAnswer, IPP_OP_PRINT_JOB), true, true},
        {"the look refused; another report", At(A::DropAnswer, IPP_OP_PRINT_JOB), true, false},
    };
    int row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = "計算書 " + std::to_string(++row);
        const std::string other = "柱リスト " + std::to_string(row);
        Mark();
        proxy_->Set(c.lost);
        const Outcome first = Print(Small(), report);
        ASSERT_EQ(first.told.size(), 1u) << first.err;
        Release();
        const bool arrived = c.lost.action == A::DropAnswer;
        if (arrived) {
            ASSERT_EQ(ArrivedJobs().size(), 1u);
        }
        Mark();
        if (c.lookRefused) proxy_->Set(At(A::Refuse, IPP_OP_GET_JOBS, 0, refused));
        script.answers = {ui::Answer::No};
        const Outcome next = PrintAsUsual(Small(), c.sameReport ? report : other);
        Release();
        const std::string unknown =
            "前回の印刷「" + printing::JobName(report) + "」がプリンタ「" + kQueue + "」に届いたかどうか確かめられませんでした。";
        if (c.sameReport) {
            ASSERT_EQ(next.questions.size(), 1u) << next.err;
            EXPECT_NE(next.questions[0].find(unknown), std::string::npos) << next.questions[0];
            // The cause, as any refusal of the server is told.
            EXPECT_NE(next.questions[0].find(Text(K::PrintRefused)), std::string::npos) << next.questions[0];
            EXPECT_EQ(script.questionDefaults[0], ui::Answer::No);
            EXPECT_TRUE(next.told.empty()) << next.told.front();
            ExpectNoJob();
            // いいえ: nothing printed, said so; the job not asked about is
            // kept and asked about again, until the user prints again.
            ASSERT_EQ(next.notices.size(), 1u) << next.err;
            EXPECT_NE(next.notices[0].find("」を印刷しませんでした。"), std::string::npos) << next.notices[0];
            EXPECT_EQ(printing::UncertainJobs(), 1u) << "a job not asked about was dropped";
            {
                // はい, and the print refused by the queue: nothing went, so
                // the job is kept and asked about again.
                const std::string queue = "-h '" + gServer->Socket().string() + "' " + kQueue;
                ASSERT_EQ(std::system(("cupsreject " + queue).c_str()), 0);
                struct Accept {
                    std::string queue;
                    ~Accept() { std::system(("cupsaccept " + queue).c_str()); }
                } accept{queue};
                Mark();
                proxy_->Set(At(A::Refuse, IPP_OP_GET_JOBS, 0, refused));
                script.answers = {ui::Answer::Yes};
                const Outcome notSent = PrintAsUsual(Small(), report);
                Release();
                ASSERT_EQ(notSent.questions.size(), 1u) << notSent.err;
                EXPECT_NE(notSent.questions[0].find(unknown), std::string::npos) << notSent.questions[0];
                ASSERT_EQ(notSent.told.size(), 1u) << notSent.err;
                ExpectNoJob();
                EXPECT_EQ(printing::UncertainJobs(), 1u) << "a print that did not go let go of the job asked about";
            }
            Mark();
            proxy_->Set(At(A::Refuse, IPP_OP_GET_JOBS, 0, refused));
            script.answers = {ui::Answer::Yes};
            const Outcome again = PrintAsUsual(Small(), report);
            Release();
            ASSERT_EQ(again.questions.size(), 1u) << again.err;
            EXPECT_NE(again.questions[0].find(unknown), std::string::npos) << again.questions[0];
            ExpectPrintedOnceWhole(PdfSize(Small()));
            EXPECT_EQ(printing::UncertainJobs(), 0u) << "printed again knowing: nothing more to ask";
            continue;
        }
        EXPECT_TRUE(next.questions.empty()) << next.questions.front();
        ExpectPrintedOnceWhole(PdfSize(Small()));
        if (!c.lookRefused) {
            // Not looked for by another report; its own print does not
            // find it and asks, once.
            EXPECT_TRUE(next.told.empty()) << next.told.front();
            EXPECT_EQ(printing::UncertainJobs(), 1u);
            Mark();
            script.answers = {ui::Answer::No};
            const Outcome own = PrintAsUsual(Small(), report);
            ASSERT_EQ(own.questions.size(), 1u) << own.err;
            EXPECT_NE(own.questions[0].find(unknown), std::string::npos) << own.questions[0];
            ExpectToldNotPrinted(own, report);
            ExpectNoJob();
            continue;
        }
        // Not looked for: this print says nothing of it, the next one looks.
        EXPECT_TRUE(next.told.empty()) << next.told.front();
        EXPECT_EQ(printing::UncertainJobs(), 1u);
        Mark();
        script.answers = {ui::Answer::No};
        const Outcome then = PrintAsUsual(Small(), report);
        ASSERT_EQ(then.questions.size(), 1u) << then.err;
        EXPECT_NE(then.questions[0].find("として受け付けられていました"), std::string::npos) << then.questions[0];
        ExpectNoJob();
    }
}

// ---- Mid-document: the link cut, the server killed ----

TEST_F(PrintFaults, ALinkCutOrAServerKilledMidDocumentLeavesNothingOnTheServer)
{
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "the server killed and started again" : "the link cut");
        Mark();
        PrintProxy::Fault fault = At(kill ? A::Notify : A::Drop, IPP_OP_PRINT_JOB, 100 * 1024);
        if (kill) fault.notify = [] { gServer->Kill(); };
        proxy_->Set(fault);
        const Outcome out = Print(Big());
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerLost));
        EXPECT_LT(out.took, kBound);
        EXPECT_EQ(printing::UncertainJobs(), 0u);
        if (kill) {
            ASSERT_TRUE(gServer->Restart()) << "the print server did not start again";
        }
        // The server as it now is, what it kept of its spool included.
        ExpectNoJob();
        Release();
        // It answers again: the next print prints, once.
        const Outcome again = PrintAsUsual(Small());
        EXPECT_TRUE(again.told.empty()) << again.told.front();
        ExpectPrintedOnceWhole(PdfSize(Small()));
    }
}

// ---- 中止 ----

// 中止 ends the wait at once. Before the last byte nothing is told and
// nothing is left; after it the user is told the job may have arrived, and
// the job is left to print; once the server accepted the job, a 中止 during
// the look at it leaves it told as accepted.
TEST_F(PrintFaults, StopBeforeTheLastByteLeavesNothingAndAfterItTellsTheJobMayHaveArrived)
{
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    printing::SetPatience(kLongPatience);
    enum class When { BeforeTheLastByte, AfterTheLastByte, DuringTheLook };
    const struct {
        const char* name;
        When when;
        const char* waitSays;  // the wait's words at which 中止 is pressed; null: any
    } cases[] = {
        {"before the last byte", When::BeforeTheLastByte, nullptr},
        {"during the look at the accepted job", When::DuringTheLook, "印刷の様子を見ています"},
        // Last: the job it leaves is looked for at the next print.
        {"after the last byte", When::AfterTheLastByte, "すべて送りました"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mark();
        proxy_->Set(c.when == When::AfterTheLastByte    ? At(A::HoldAnswer, IPP_OP_PRINT_JOB)
                    : c.when == When::DuringTheLook     ? At(A::HoldRequest, IPP_OP_GET_JOB_ATTRIBUTES)
                                                        : At(A::HoldRequest, IPP_OP_PRINT_JOB, 64 * 1024));
        Clock::time_point pressed;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "waitWindow" || !proxy_->Met()) return;
            auto* status = w->findChild<QLabel*>("waitStatus");
            if (c.waitSays && (!status || status->text().indexOf(QString::fromUtf8(c.waitSays)) < 0)) return;
            press.stop();
            pressed = Clock::now();
            QTest::mouseClick(w->findChild<QPushButton*>("cmdAbort"), Qt::LeftButton);
        });
        press.start(50);
        const Outcome out = Print(c.when == When::BeforeTheLastByte ? Big() : Small());
        // Before the last byte: the server takes what comes again once the
        // print has given up, while its worker may still be sending. (Not
        // in the click itself: the print gives up when its wait has ended,
        // and a server that takes the rest before that has the whole job.)
        if (c.when == When::BeforeTheLastByte) proxy_->Set({});
        ASSERT_NE(pressed, Clock::time_point{}) << "no wait to stop: " << out.told.size() << " told, " << out.notices.size()
                                                << " notices, " << proxy_->Met() << " met; " << out.err;
        const auto stopped = Clock::now() - pressed;
        EXPECT_LT(stopped, kAtOnce) << std::chrono::duration_cast<std::chrono::milliseconds>(stopped).count() << " ms";
        switch (c.when) {
        case When::AfterTheLastByte: {
            ASSERT_EQ(out.told.size(), 1u);
            EXPECT_EQ(out.told[0], Text(K::PrintMayHaveArrived));
            const auto jobs = ArrivedJobs();
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_EQ(printtest::SettledState(*gServer, kQueue, jobs[0].id), IPP_JSTATE_COMPLETED);
            break;
        }
        case When::DuringTheLook: {
            EXPECT_TRUE(out.told.empty()) << out.told.front();
            ASSERT_EQ(out.notices.size(), 1u);
            const auto jobs = ArrivedJobs();
            ASSERT_EQ(jobs.size(), 1u);
            EXPECT_NE(out.notices[0].find("ジョブ " + std::to_string(jobs[0].id)), std::string::npos) << out.notices[0];
            EXPECT_EQ(printing::UncertainJobs(), 0u) << "an accepted job is looked for again";
            break;
        }
        case When::BeforeTheLastByte:
            EXPECT_TRUE(out.told.empty()) << out.told.front();
            // The print given up sends nothing more.
            std::this_thread::sleep_for(1s);
            ExpectNoJob();
            EXPECT_EQ(printing::UncertainJobs(), 0u);
            break;
        }
        Release();
    }
}

// 中止 after the last byte: the job is noted once, and the next print of the
// report asks about it once. The given-up print's worker, still waiting on
// the server's answer all the while, ends afterwards and notes nothing
// again: the print after asks nothing.
TEST_F(PrintFaults, AJobGivenUpAfterItsLastByteIsAskedAboutOnce)
{
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    printing::SetPatience(kLongPatience);
    const std::string report = "計算書 中止";
    proxy_->Set(At(A::HoldAnswer, IPP_OP_PRINT_JOB));
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "waitWindow" || proxy_->HeldAt() == Clock::time_point{}) return;
        auto* status = w->findChild<QLabel*>("waitStatus");
        if (!status || status->text().indexOf(QStringLiteral("すべて送りました")) < 0) return;
        press.stop();
        QTest::mouseClick(w->findChild<QPushButton*>("cmdAbort"), Qt::LeftButton);
    });
    press.start(50);
    const Outcome first = Print(Small(), report);
    press.stop();
    ASSERT_EQ(first.told, std::vector<std::string>{Text(K::PrintMayHaveArrived)}) << first.err;
    ASSERT_EQ(ArrivedJobs().size(), 1u);

    // The answer stays held: the first print's worker still waits on it.
    script.answers = {ui::Answer::No};
    const Outcome next = PrintAsUsual(Small(), report);
    ASSERT_EQ(next.questions.size(), 1u) << next.err;
    EXPECT_EQ(printing::UncertainJobs(), 0u);

    // Its link dropped, the worker ends.
    proxy_->DropHeld();
    for (const auto end = Clock::now() + 2s; printing::UncertainJobs() == 0 && Clock::now() < end;)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(printing::UncertainJobs(), 0u) << "the given-up print's worker noted its job again";
    Mark();
    const Outcome third = PrintAsUsual(Small(), report);
    EXPECT_TRUE(third.questions.empty()) << third.questions.front();
    ExpectPrintedOnceWhole(PdfSize(Small()));
}

// An end signal ends every event loop, the print's wait as well: the print
// gives up at once and says why, whatever the server does. The end comes
// once the server holds the request (or its answer), and the print ends
// well within the patience: the end ended the wait, not the server's
// silence.
TEST_F(PrintFaults, AnEndSignalDuringAPrintEndsItsWaitAtOnce)
{
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    printing::SetPatience(kLongPatience);
    for (const bool after : {false, true}) {
        SCOPED_TRACE(after ? "after the last byte" : "before the last byte");
        Mark();
        PrintProxy::Fault fault = after ? At(A::HoldAnswer, IPP_OP_PRINT_JOB) : At(A::HoldRequest, IPP_OP_PRINT_JOB, 64 * 1024);
        fault.thenHoldNewLinks = true;
        proxy_->Set(fault);
        Clock::time_point asked;
        // Goes with this turn: an end never comes after the print it was for.
        QTimer end;
        QObject::connect(&end, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || w->objectName() != "waitWindow" || proxy_->HeldAt() == Clock::time_point{}) return;
            end.stop();
            asked = Clock::now();
            QCoreApplication::exit(0);
        });
        end.start(50);
        const Outcome out = Print(after ? Small() : Big());
        end.stop();
        const auto ended = Clock::now() - asked;
        // The event loops run again for what follows.
        testqt::RunEventLoopsAgain();
        ASSERT_NE(asked, Clock::time_point{}) << "the print never waited on the held request: " << out.told.size()
                                              << " told, " << out.questions.size() << " asked, " << out.notices.size()
                                              << " notices, " << proxy_->Met() << " met; "
                                              << (out.questions.empty() ? out.err : out.questions[0]);
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], after ? Text(K::PrintMayHaveArrived) : kNotPrinted + Text(K::PrintInterrupted));
        EXPECT_LT(ended, kAtOnce) << std::chrono::duration_cast<std::chrono::milliseconds>(ended).count() << " ms";
        if (after) {
            EXPECT_EQ(ArrivedJobs().size(), 1u);
        } else {
            ExpectNoJob();
        }
        Release();
    }
}

TEST_F(PrintFaults, TheWindowStaysAliveSaysWhatItWaitsForAndOffersToStop)
{
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    proxy_->Set(At(A::HoldRequest, IPP_OP_PRINT_JOB, 64 * 1024));
    bool printing = true;
    int turns = 0;
    bool waitCursor = false;
    QString said;
    bool stopOffered = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!printing) return;
        ++turns;
        waitCursor = waitCursor || (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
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
    const Outcome out = Print(Big());
    printing = false;
    EXPECT_GE(turns, 5);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(stopOffered);
    EXPECT_TRUE(said.startsWith(QStringLiteral("プリンタ「kv-faults」に印刷データを送っています"))) << said.toStdString();
    EXPECT_NE(said.indexOf(QStringLiteral("応答を待っています")), -1) << said.toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
    ExpectNoJob();
}

// ---- Servers that answer slowly, not at all, or cannot take the job ----

// A server that answers every request, each a little within the patience:
// a print of several requests is waited for and printed once, whole.
TEST_F(PrintFaults, ASlowServerThatAnswersEveryRequestInTimePrintsOnceAndWhole)
{
    proxy_->DelayAnswers(std::chrono::duration_cast<std::chrono::milliseconds>(kPatience * 6 / 10));
    const Outcome out = Print(Big());
    EXPECT_TRUE(out.told.empty()) << out.told.front();
    EXPECT_EQ(out.notices.size(), 1u);
    // More than one patience in all: the patience is each answer's.
    EXPECT_GT(out.took, kPatience * 2);
    ExpectPrintedOnceWhole(PdfSize(Big()));
}

// Where the program looks for the print server, nothing, or nothing that
// takes a link: each told by its cause, within the patience.
TEST_F(PrintFaults, NoServerOrOneThatTakesNoLinkIsToldByItsCause)
{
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
        const Outcome out = Print(Small());
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerDown));
        EXPECT_LT(out.took, kPatience);
    }
    UseServer(proxy_->Path());
    proxy_->StopTakingLinks();
    const Outcome out = Print(Small());
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
    EXPECT_LT(out.took, kBound);
    ExpectNoJob();
}

// A queue deleted after the set-up chose it: the server is fine, the
// printer is gone, and the user is told that, by its name.
TEST_F(PrintFaults, APrinterDeletedAfterTheSetupIsToldByName)
{
    const std::string at = "-h '" + gServer->Socket().string() + "' ";
    ASSERT_EQ(std::system(("lpadmin " + at + "-p kv-gone -E -v file:///dev/null").c_str()), 0);
    ASSERT_EQ(std::system(("lpadmin " + at + "-x kv-gone").c_str()), 0);
    printing::gSavedDeviceName = "kv-gone";
    const Outcome out = Print(Small());
    ASSERT_EQ(out.told.size(), 1u);
    EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrinterGone, "kv-gone"));
    EXPECT_NE(out.told[0].find("「kv-gone」"), std::string::npos);
    EXPECT_LT(out.took, kBound);
}

// Servers of their own that cannot take the document: one whose limit of a
// request it is over, one whose spool is full. Each refuses it; the print is
// told so, and the server holds nothing of it.
TEST_F(PrintFaults, AServerThatCannotTakeTheDocumentIsToldSo)
{
    struct Case {
        const char* name;
        std::string conf;
        std::string spool;
    };
    for (const Case& c : {Case{"over its limit of a request", "MaxRequestSize 65536\n", ""}, Case{"its spool full", "", "320k"}}) {
        SCOPED_TRACE(c.name);
        // The test's own server again once this one is gone.
        struct Small : printtest::PrivatePrintServer {
            using PrivatePrintServer::PrivatePrintServer;
            ~Small()
            {
                TearDown();
                ::setenv("CUPS_SERVER", keptServer.c_str(), 1);
                ::setenv("CUPS_SERVERROOT", keptRoot.c_str(), 1);
            }
            const std::string keptServer = std::getenv("CUPS_SERVER");
            const std::string keptRoot = std::getenv("CUPS_SERVERROOT");
        } small({printtest::QueueSpec{"kv-small", "-v file:///dev/null"}}, "", c.conf, c.spool);
        small.SetUp();
        if (!small.Reason().empty()) {
            std::printf("[  SKIPPED ] %s: %s\n", c.name, small.Reason().c_str());
            continue;
        }
        printing::gSavedDeviceName = "kv-small";
        const Outcome out = Print(Big());
        ASSERT_EQ(out.told.size(), 1u);
        EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintTooLarge));
        EXPECT_LT(out.took, kBound);
        EXPECT_EQ(printing::UncertainJobs(), 0u);
        for (const Job& j : small.Jobs("kv-small")) ADD_FAILURE() << "job " << j.id << " in state " << j.state;
    }
}

// A server that cannot encrypt where the user asks for encryption: a TLS
// hello answered in plain HTTP, or the link dropped. Told as the encryption
// that failed, for the printer, not as a lost link.
TEST_F(PrintFaults, AnEncryptedLinkThatCannotBeMadeIsToldAsSuch)
{
    ::setenv("CUPS_ENCRYPTION", "Always", 1);
    for (const PrintProxy::Tls tls : {PrintProxy::Tls::PlainHttp, PrintProxy::Tls::Drop}) {
        SCOPED_TRACE(tls == PrintProxy::Tls::PlainHttp ? "answered in plain HTTP" : "dropped");
        proxy_->AnswerTls(tls);
        const int hellos = proxy_->TlsHellos();
        const Outcome out = Print(Small());
        EXPECT_GT(proxy_->TlsHellos(), hellos) << "no encrypted link was tried";
        ASSERT_EQ(out.told.size(), 1u) << out.err;
        EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintEncryptionFailed)) << out.err;
        EXPECT_NE(out.told[0].find("「kv-faults」"), std::string::npos);
        EXPECT_LT(out.took, kBound);
        ExpectNoJob();
    }
}

// No answer is remembered: a server silent at one print and back at the
// next prints, one that answered and then falls silent is told.
TEST_F(PrintFaults, EachPrintAsksTheServerAnew)
{
    const PrintProxy::Fault silent = PrintProxy::Silent();
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "silent, then back" : "answering, then silent");
        proxy_->Set(first ? silent : PrintProxy::Fault{});
        Outcome out = Print(Small());
        if (first) {
            ASSERT_EQ(out.told.size(), 1u);
            EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
        } else {
            EXPECT_TRUE(out.told.empty());
        }
        proxy_->Set(first ? PrintProxy::Fault{} : silent);
        out = Print(Small());
        if (first) {
            EXPECT_TRUE(out.told.empty()) << out.told.front();
        } else {
            ASSERT_EQ(out.told.size(), 1u);
            EXPECT_EQ(out.told[0], kNotPrinted + Text(K::PrintServerSilent));
        }
        Release();
    }
}

// ---- The windows that print, with a silent server ----

// The set-up opens at once on a silent server and lives; its list says,
// after the patience, that the server does not answer; キャンセル closes it
// at once, and nothing more is told. Anything that waited on the silent
// server would take the patience: "at once" is well before it.
TEST_F(PrintFaults, TheSetupOnASilentServerOpensAtOnceSaysSoAndClosesAtOnce)
{
    proxy_->Set(PrintProxy::Silent());
    const QString silent = QString::fromStdString(Text(K::PrintServerSilent));
    printing::PrinterSetupDialog* dialog = nullptr;
    Clock::time_point opened, said, pressed;
    QString first;
    int turns = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!dialog) {
            dialog = qobject_cast<printing::PrinterSetupDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            opened = Clock::now();
            first = dialog->searchStatus->text();
        }
        ++turns;
        if (said == Clock::time_point{} && dialog->searchStatus->text().contains(silent)) said = Clock::now();
        // A moment to show it, then キャンセル as the user clicks it; past
        // any bound, the user gives up waiting for it.
        const bool shown = said != Clock::time_point{} && Clock::now() - said > 300ms;
        if (pressed == Clock::time_point{} && (shown || Clock::now() - opened > kListBound + 2s)) {
            const fs::path samples = fs::path(KV_TEST_OUT_DIR) / "dialogs";
            fs::create_directories(samples);
            dialog->grab().save(QString::fromStdString((samples / "print_setup_silent.png").string()));
            pressed = Clock::now();
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        }
    });
    tick.start(20);
    const auto start = Clock::now();
    {
        Watchdog watch("the set-up");
        printing::ShowPrinterSetup(nullptr);
    }
    const auto closed = Clock::now();
    tick.stop();
    const auto ms = [](Clock::duration d) {
        return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(d).count()) + " ms";
    };
    ASSERT_TRUE(dialog) << "no set-up opened";
    // Shown while the list was still looked for.
    EXPECT_LT(opened - start, kPatience) << ms(opened - start);
    EXPECT_TRUE(first.startsWith(QStringLiteral("プリンタを探しています"))) << first.toStdString();
    ASSERT_NE(said, Clock::time_point{}) << "the list never said the server does not answer";
    // The search began after `start`: never said before the patience.
    EXPECT_GT(said - start, kPatience - 200ms) << ms(said - start);
    // One patience for the whole list, however many requests it takes, not
    // one a request.
    EXPECT_LT(said - start, kPatience * 2) << ms(said - start);
    // Alive all the while: a turn every few tenths of a second at least.
    EXPECT_GT(turns, static_cast<int>((said - opened) / 200ms));
    ASSERT_NE(pressed, Clock::time_point{});
    EXPECT_LT(closed - pressed, kPatience) << ms(closed - pressed);
    EXPECT_TRUE(script.messages.empty()) << script.messages.front().text;
    EXPECT_EQ(printing::gSavedDeviceName, kQueue);
}

// A set-up that gave up on a silent server keeps the user's printer: 決定
// with nothing picked leaves it chosen, with what was chosen for it,
// whether a set-up listed it before or none did; the PDF file picked is
// chosen.
TEST_F(PrintFaults, ASetupThatGaveUpKeepsTheUsersPrinter)
{
    const std::string pdf = printing::kPdfFileName;
    const struct {
        const char* name;
        bool listedBefore;  // by a set-up while the server answered
        bool pickPdf;
        std::string shown;   // once the set-up gave up
        std::string chosen;  // after 決定
    } cases[] = {
        {"never listed", false, false, "", kQueue},
        {"listed before", true, false, kQueue, kQueue},
        {"the PDF file picked", false, true, pdf, pdf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printing::SetPrinterBackend(nullptr);
        printing::gSavedDeviceName = kQueue;
        if (c.listedBefore) {
            printtest::WithSetup([] { printing::ShowPrinterSetup(nullptr); },
                                 [](printing::PrinterSetupDialog& d) { QTest::mouseClick(d.cmdOK, Qt::LeftButton); });
            ASSERT_EQ(printing::gSavedDeviceName, kQueue);
            // Chosen for it earlier: four pages on a sheet.
            printing::CurrentPrinterBackend().setJobOptions({{"number-up", "4"}});
        }
        script.messages.clear();
        proxy_->Set(PrintProxy::Silent());
        std::string shown;
        bool canConfirm = false;
        printtest::WithSetup([] { printing::ShowPrinterSetup(nullptr); }, [&](printing::PrinterSetupDialog& d) {
            if (c.pickPdf) printtest::ChoosePrinter(d, pdf);
            shown = d.ShownPrinter();
            canConfirm = d.cmdOK->isEnabled();
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        Release();
        EXPECT_EQ(shown, c.shown);
        EXPECT_TRUE(canConfirm);
        EXPECT_EQ(printing::gSavedDeviceName, c.chosen);
        EXPECT_TRUE(script.messages.empty()) << script.messages.front().text;
        if (c.listedBefore) {
            const auto& backend = dynamic_cast<printing::CupsPrinterBackend&>(printing::CurrentPrinterBackend());
            EXPECT_EQ(printing::OptionValue(backend.ChosenOptions(), "number-up"), "4");
        }
    }
}

// A printer list the server refuses or cuts off is told as the list the
// set-up asked for, never as a print, which it was not: as the set-up
// opens, and as it asks the printers' states again while open.
TEST_F(PrintFaults, AListTheServerRefusesIsToldAsTheListNotAsAPrint)
{
    const std::string refused =
        "プリントサーバーがプリンタの一覧の問い合わせを受け付けませんでした。プリントサーバーの状態を確かめるか、"
        "プリントサーバーを管理している人に問い合わせてください。";
    const struct {
        const char* name;
        PrintProxy::Fault fault;
        std::string told;
    } cases[] = {
        {"a bad request", PrintProxy::At(A::Refuse, IPP_OP_CUPS_GET_PRINTERS, 0, IPP_STATUS_ERROR_BAD_REQUEST), refused},
        {"the server failing", PrintProxy::At(A::Refuse, IPP_OP_CUPS_GET_PRINTERS, 0, IPP_STATUS_ERROR_INTERNAL), refused},
        {"not allowed", PrintProxy::At(A::Refuse, IPP_OP_CUPS_GET_PRINTERS, 0, IPP_STATUS_ERROR_FORBIDDEN),
         std::string("プリントサーバーはユーザー「") + cupsUser() +
             "」にプリンタの一覧を読むことを許可していません。プリントサーバーを管理している人に問い合わせてください。"},
        {"the link dropped", PrintProxy::At(A::DropAnswer, IPP_OP_CUPS_GET_PRINTERS),
         "プリンタの一覧を問い合わせている間に、プリントサーバーとの接続が切れました。プリントサーバーの状態を確かめてください。"},
    };
    for (const auto& c : cases) {
        for (const bool opening : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (opening ? ", as the set-up opens" : ", asked again"));
            PrintProxy::Fault fault = c.fault;
            fault.every = true;
            script.messages.clear();
            if (opening) proxy_->Set(fault);
            QString said;
            printtest::WithSetup([] { printing::ShowPrinterSetup(nullptr); }, [&](printing::PrinterSetupDialog& d) {
                if (!opening) {
                    proxy_->Set(fault);
                    const auto bound = printing::PrinterSetupDialog::kStateRefresh + kListBound;
                    // A list not read says so, and that the PDF file can save the pages.
                    EXPECT_TRUE(printtest::WaitFor(
                        [&d] { return d.searchStatus->text().contains(QStringLiteral("PDF ファイルには保存できます")); },
                        bound));
                }
                said = d.searchStatus->text();
            });
            Release();
            EXPECT_EQ(said.split(u'\n').front().toStdString(), c.told) << said.toStdString();
            EXPECT_TRUE(script.messages.empty()) << script.messages.front().text;
        }
    }
}

// The print dialog opens at once, its preview shows the pages, and only its
// print asks the server, told within its bound.
TEST_F(PrintFaults, ASilentServerHoldsNoWindowAndOnlyThePrintIsTold)
{
    Columns(1);
    proxy_->Set(PrintProxy::Silent());
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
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
    const int pages = reporttest::PreviewPages([&] {
        Watchdog watch("the preview");
        QTest::mouseClick(dlg->findChild<QPushButton*>("cmdPreview"), Qt::LeftButton);
    });
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_EQ(proxy_->Links(), 0) << "the preview asked the server";

    bool alive = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { alive = true; });
    tick.start(100);
    const auto start = Clock::now();
    {
        Watchdog watch("the print");
        QTest::mouseClick(dlg->findChild<QPushButton*>("cmdPrint"), Qt::LeftButton);
    }
    EXPECT_LT(Clock::now() - start, kBound);
    EXPECT_TRUE(alive);
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, kNotPrinted + Text(K::PrintServerSilent));
    ExpectNoJob();
}

TEST_F(PrintFaults, TheShearDialogsPreviewAndPrintWithASilentServer)
{
    proxy_->Set(PrintProxy::Silent());
    model::gShearDir = 0;
    model::gShearCase = 1;
    frmShear shear;
    script.messages.clear();
    const int pages = reporttest::PreviewPages([&] {
        Watchdog watch("the shear preview");
        QTest::mouseClick(shear.findChild<QPushButton*>("cmdPreview"), Qt::LeftButton);
    });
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
    ExpectNoJob();
}

// ---- Where the pages are made ----

// The pages are made in memory: a temporary folder that is full, read-only,
// missing or past the file size limit changes nothing, and the server gets
// the whole document.
TEST_F(PrintFaults, ATemporaryFolderThatCannotTakeTheJobChangesNothing)
{
    const std::size_t size = PdfSize(Big());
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
        Mark();
        ::setenv("TMPDIR", folder.c_str(), 1);
        rlimit kept{};
        ::getrlimit(RLIMIT_FSIZE, &kept);
        if (c.sizeLimit) {
            rlimit limit{64 * 1024, kept.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const Outcome out = PrintAsUsual(Big());
        ::setrlimit(RLIMIT_FSIZE, &kept);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
        EXPECT_TRUE(out.told.empty()) << out.told.front();
        ExpectPrintedOnceWhole(size);
        EXPECT_EQ(Entries(folder), "");
        if (c.sizeLimit) fs::remove(folder);
    }
}

}  // namespace
