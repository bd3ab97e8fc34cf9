// Printing when things go wrong on the way: a print server that drops the
// link or stops answering in the middle of a document, one that never
// answers, a temporary folder that cannot take the job, and a full disk under
// the PDF file written when no printer is installed. The program reaches the
// test's own print server through a proxy of the test's that can drop or hold
// a link. Each fault is told once, within a bounded time; nothing cut is
// printed and nothing is left behind.
#include "model/failure.h"
#include "model/settings_store.h"
#include "platform/qt/print_control.h"
#include "platform/qt/qt_user_interface.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "reports/print_server.h"
#include "reports/printers.h"
#include "reports/shear_page.h"
#include "tests/reports/link_proxy.h"
#include "tests/reports/private_print_server.h"
#include "tests/reports/report_fixture.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QPrinter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <sys/mount.h>
#include <sys/resource.h>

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
using printtest::LinkProxy;

constexpr const char* kQueue = "kv-faults";
constexpr auto kPatience = 1500ms;

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer({printtest::QueueSpec{kQueue, "-v file:///dev/null"}})));

const std::string kNotPrinted = "印刷できませんでした。\r";

std::string Text(model::FailureKind kind) { return model::FailureText(kind); }

// Ends the test run when a call does not come back: a frozen program is a
// failure, not a wait.
class Watchdog {
public:
    explicit Watchdog(const char* what, std::chrono::seconds limit = 90s)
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
    void waitUntil(const std::function<bool()>& finished, int intervalMs) override
    {
        ++waits;
        qt_.waitUntil(finished, intervalMs);
    }
    int waits = 0;

private:
    ui::testing::ScriptedUi& script_;
    ui::QtUserInterface qt_;
};

// A document far larger than any request and than a small folder: pages of
// noise that no compression makes small.
vbqt::PrintControl BigDocument()
{
    vbqt::PrintControl doc;
    doc.StartDoc();
    QRandomGenerator noise(58);
    for (int page = 0; page < 3; ++page) {
        if (page > 0) doc.NewPage();
        QImage img(400, 400, QImage::Format_RGB32);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, noise.generate() | 0xFF000000u);
        doc.DrawPicture(img, 1000, 1000, 10000, 10000);
        doc.DrawLine(1000, 12000, 9000, 12000);
    }
    doc.EndDoc();
    return doc;
}

std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Job {
    int id;
    ipp_jstate_t state;
};

// The jobs the server holds for the queue, asked directly, not through the
// proxy.
std::vector<Job> ServerJobs()
{
    http_t* http = httpConnect2(gServer->Socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http) return {};
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(http, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    std::vector<Job> out;
    for (int i = 0; i < n; ++i) out.push_back({jobs[i].id, jobs[i].state});
    cupsFreeJobs(n, jobs);
    httpClose(http);
    return out;
}

std::vector<Job> NewJobs(const std::vector<Job>& before)
{
    std::set<int> old;
    for (const Job& j : before) old.insert(j.id);
    std::vector<Job> out;
    for (const Job& j : ServerJobs())
        if (!old.count(j.id)) out.push_back(j);
    return out;
}

// What the server keeps of a job's document.
std::string Spooled(int job)
{
    char name[32];
    std::snprintf(name, sizeof name, "d%05d-001", job);
    return ReadAll(gServer->Dir() / "spool" / name);
}

void Cancel(int job)
{
    http_t* http = httpConnect2(gServer->Socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                                5000, nullptr);
    if (!http) return;
    cupsCancelJob2(http, kQueue, job, 1);
    httpClose(http);
}

std::string Entries(const fs::path& dir)
{
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        out += it->path().string() + "\n";
    return out;
}

// The job folders in the root folder, where one made while the temporary
// folder is missing lands; Qt names them after the program.
std::string RootEntries()
{
    const std::string program = QCoreApplication::applicationName().toStdString() + "-";
    std::string out;
    for (const auto& e : fs::directory_iterator("/")) {
        const std::string name = e.path().filename().string();
        if (name.rfind(program, 0) == 0 || name.rfind("SRC_Okv", 0) == 0) out += e.path().string() + "\n";
    }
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
        reports::SetPrinterBackend(nullptr);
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

        proxy_ = std::make_unique<LinkProxy>(gServer->Dir() / "proxy.sock", gServer->Socket());
        ASSERT_TRUE(proxy_->Running());
        UseServer(proxy_->Path());
        reports::CurrentPrinter().setPrinterName(kQueue);
        rootBefore_ = RootEntries();
        before_ = ServerJobs();
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty()) return;
        UseServer(gServer->Socket());
        proxy_.reset();
        if (keptTmp_) ::setenv("TMPDIR", keptTmp_->c_str(), 1);
        else ::unsetenv("TMPDIR");
        std::error_code ec;
        fs::remove_all(tmp_, ec);
        reports::SetPrintServerPatience(10s);
        reports::gSavedDeviceName.clear();
        reports::SetShearPictureSource(kept_);
        ReportProgram::TearDown();
    }
    static void UseServer(const fs::path& socket)
    {
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        cupsSetServer(socket.c_str());
    }

    // Prints through the printing procedure the print commands share.
    std::vector<std::string> Print(vbqt::PrintControl& doc)
    {
        script.messages.clear();
        {
            Watchdog watch("the print");
            reports::PrintOnChosenPrinter(doc, "印刷", kNotPrinted.c_str());
        }
        std::vector<std::string> told;
        for (const auto& m : script.messages) told.push_back(m.text);
        return told;
    }
    // Every job this test made is gone from the queue: none waits to be
    // printed with what the server got of it.
    void ExpectNothingPrinted()
    {
        for (const Job& j : NewJobs(before_)) {
            EXPECT_TRUE(j.state == IPP_JOB_CANCELED || j.state == IPP_JOB_ABORTED)
                << "job " << j.id << " in state " << j.state << " with " << Spooled(j.id).size() << " bytes";
        }
    }
    void ExpectNothingLeft()
    {
        EXPECT_EQ(Entries(tmp_), "");
        EXPECT_EQ(RootEntries(), rootBefore_);
    }

    std::unique_ptr<LinkProxy> proxy_;
    fs::path tmp_;

private:
    reports::ShearPictureSource kept_;
    std::optional<std::string> keptTmp_;
    std::string rootBefore_;
    std::vector<Job> before_;
    static inline int runs_ = 0;
};

TEST_F(PrintFaults, ALinkDroppedInTheMiddleOfTheDocumentIsToldAndNothingIsPrinted)
{
    vbqt::PrintControl doc = BigDocument();
    // The fault's point lies well inside the document.
    ASSERT_GT(doc.pdf(reports::CurrentPrinter().resolution()).size(), 300 * 1024);
    proxy_->Set(LinkProxy::Fault::Drop, 64 * 1024);
    const auto told = Print(doc);
    EXPECT_EQ(proxy_->Met(), 1);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kNotPrinted + Text(model::FailureKind::PrintServerLost));
    ExpectNothingPrinted();
    ExpectNothingLeft();
}

// A server that stops answering in the middle: the wait ends, the job is
// cancelled, and while it waited no file of the job was anywhere a killed
// run would leave it, in the temporary folder or, where that is missing, in
// the root folder.
TEST_F(PrintFaults, AServerThatStopsAnsweringInTheMiddleIsToldAndNothingIsPrintedOrLeft)
{
    vbqt::PrintControl doc = BigDocument();
    for (const fs::path& folder : {tmp_, tmp_ / "missing"}) {
        SCOPED_TRACE(folder);
        ::setenv("TMPDIR", folder.c_str(), 1);
        proxy_->Set(LinkProxy::Fault::Hold, 64 * 1024);
        const std::string root = RootEntries();
        std::string duringTmp = "not looked";
        std::string duringRoot;
        std::thread look([&] {
            if (!proxy_->WaitMet(60s)) return;
            std::this_thread::sleep_for(200ms);
            duringTmp = Entries(tmp_);
            duringRoot = RootEntries();
        });
        script.waits = 0;
        const auto told = Print(doc);
        look.join();
        ::setenv("TMPDIR", tmp_.c_str(), 1);
        EXPECT_EQ(duringTmp, "");
        EXPECT_EQ(duringRoot, root);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], kNotPrinted + Text(model::FailureKind::PrintServerSilent));
        EXPECT_GE(script.waits, 1);
    }
    ExpectNothingPrinted();
    ExpectNothingLeft();
}

// The print dialog asks the server before Qt's print support does, which
// would hold the window for minutes and then say that no printer is
// installed.
TEST_F(PrintFaults, AServerThatNeverAnswersIsToldWhenTheDialogOpensAndOnEveryCommand)
{
    Columns(1);
    reports::gSavedDeviceName = kQueue;
    proxy_->Set(LinkProxy::Fault::Hold, 0, true);
    const std::string silent = Text(model::FailureKind::PrintServerSilent);
    script.messages.clear();
    std::unique_ptr<frmPrint> dlg;
    {
        Watchdog watch("opening the print dialog");
        dlg = std::make_unique<frmPrint>();
    }
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].text, silent);
    EXPECT_EQ(script.messages[0].title, "印刷設定");

    struct Command {
        const char* button;
        std::string told;
    };
    for (const Command& c : {Command{"cmdPrint", kNotPrinted + silent}, Command{"cmdPreview", silent},
                             Command{"cmdPrOption", "プリンタを使用できません。\r\n" + silent}}) {
        SCOPED_TRACE(c.button);
        script.messages.clear();
        // Any window the command opens would be a preview or a dialog the
        // server's silence should have kept shut.
        bool opened = false;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                opened = true;
                w->close();
            }
        });
        {
            Watchdog watch(c.button);
            dlg->findChild<QPushButton*>(c.button)->click();
        }
        QApplication::processEvents();
        EXPECT_FALSE(opened);
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_EQ(script.messages[0].text, c.told);
        EXPECT_NE(script.messages[0].text, reports::kNoPrinterText);
    }
    ExpectNothingPrinted();
    ExpectNothingLeft();
}

TEST_F(PrintFaults, TheWindowStaysAliveAndShowsThatItWaits)
{
    vbqt::PrintControl doc = BigDocument();
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    proxy_->Set(LinkProxy::Fault::Hold, 64 * 1024);
    bool printing = true;
    int turns = 0;
    bool waitCursor = false;
    bool waitWindow = false;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!printing) return;
        ++turns;
        waitCursor = waitCursor || (QApplication::overrideCursor() &&
                                    QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        QWidget* modal = QApplication::activeModalWidget();
        waitWindow = waitWindow || (modal && modal->isVisible());
    });
    tick.start(100);
    const auto told = Print(doc);
    printing = false;
    ui::SetCurrent(&script);
    EXPECT_GE(turns, 1);
    EXPECT_TRUE(waitCursor);
    EXPECT_TRUE(waitWindow);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kNotPrinted + Text(model::FailureKind::PrintServerSilent));
    ExpectNothingPrinted();
}

// An end signal ends every event loop, the print's wait as well: the print
// gives up within its own short bounds, cancels its job, and the program can
// close.
TEST_F(PrintFaults, AnEndSignalDuringAPrintEndsItsWaitAtOnce)
{
    vbqt::PrintControl doc = BigDocument();
    LiveWaitUi live(script);
    ui::SetCurrent(&live);
    reports::SetPrintServerPatience(60s);
    proxy_->Set(LinkProxy::Fault::Hold, 64 * 1024);
    QTimer::singleShot(500, [] { QCoreApplication::exit(0); });
    std::vector<std::string> told;
    {
        Watchdog watch("the print after the end signal", 20s);
        told = Print(doc);
    }
    ui::SetCurrent(&script);
    // The event loops run again for the tests that follow.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], kNotPrinted + Text(model::FailureKind::PrintInterrupted));
    ExpectNothingPrinted();
    ExpectNothingLeft();
}

// The pages are made in memory: a temporary folder that is full, read-only,
// missing or past the file size limit changes nothing, and the server gets
// the whole document.
TEST_F(PrintFaults, ATemporaryFolderThatCannotTakeTheJobChangesNothing)
{
    vbqt::PrintControl doc = BigDocument();
    const qsizetype size = doc.pdf(reports::CurrentPrinter().resolution()).size();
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
            rlimit small{64 * 1024, kept.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &small);
        }
        const auto jobs = ServerJobs();
        const auto told = Print(doc);
        ::setrlimit(RLIMIT_FSIZE, &kept);
        ::setenv("TMPDIR", tmp_.c_str(), 1);
        EXPECT_TRUE(told.empty()) << told.front();
        const auto taken = NewJobs(jobs);
        ASSERT_EQ(taken.size(), 1u);
        EXPECT_EQ(taken[0].state, IPP_JOB_PENDING);
        const std::string got = Spooled(taken[0].id);
        EXPECT_EQ(static_cast<qsizetype>(got.size()), size);
        EXPECT_TRUE(WholePdf(got));
        Cancel(taken[0].id);
        EXPECT_EQ(Entries(folder), "");
        if (c.sizeLimit) fs::remove(folder);
    }
    ExpectNothingLeft();
}

// With no printer installed the pages go to Qt's PDF file: written whole, or
// told by the real cause and not left cut.
TEST_F(PrintFaults, ThePdfFileOfNoPrinterIsWholeOrTold)
{
    vbqt::PrintControl doc = BigDocument();
    model::IgnoreFileSizeLimitSignal();
    SmallFolder small(tmp_ / "small", 0);
    struct Case {
        const char* name;
        fs::path file;
        bool needsMount;
        bool sizeLimit;
        std::optional<model::FailureKind> kind;  // none: written whole
    };
    const Case cases[] = {
        {"a folder with room", tmp_ / "report.pdf", false, false, std::nullopt},
        {"a full device", "/dev/full", false, false, model::FailureKind::DiskFull},
        {"a small file system", tmp_ / "small" / "report.pdf", true, false, model::FailureKind::DiskFull},
        {"the file size limit", tmp_ / "limited.pdf", false, true, model::FailureKind::FileSizeLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsMount && !small.mounted()) {
            std::printf("[  SKIPPED ] %s: no right to mount a small folder\n", c.name);
            continue;
        }
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(QString::fromStdString(c.file.string()));
        reports::QtPrinterBackend backend(pdf);
        rlimit kept{};
        ::getrlimit(RLIMIT_FSIZE, &kept);
        if (c.sizeLimit) {
            rlimit limit{64 * 1024, kept.rlim_max};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::optional<model::FailureKind> kind;
        try {
            backend.PrintDocument(doc);
        } catch (const std::exception& e) {
            kind = model::KindOf(e);
        }
        ::setrlimit(RLIMIT_FSIZE, &kept);
        EXPECT_EQ(kind, c.kind);
        if (c.file.string().rfind("/dev/", 0) == 0) continue;
        if (c.kind) {
            EXPECT_FALSE(fs::exists(c.file));
        } else {
            const std::string out = ReadAll(c.file);
            EXPECT_EQ(static_cast<qsizetype>(out.size()), doc.pdf(pdf.resolution()).size());
            EXPECT_TRUE(WholePdf(out));
        }
    }
}

}  // namespace
