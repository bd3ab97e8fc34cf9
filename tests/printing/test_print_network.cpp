// Printers announced on the network, as the print server's library finds
// them (DNS-SD through avahi), and an IPP Everywhere printer: ippeveprinter
// stands for the printer (a colour one, whose own colour mode is auto), with
// a print server of the test's own that holds a permanent queue for it
// (kv-eve) and browses nothing itself.
//
// Run as root, the whole executable lives in a network namespace of its own
// with only loopback (made at the start of main, before any thread), with a
// D-Bus system bus, an avahi-daemon on loopback and ippeveprinter announcing
// itself there; nothing reaches any other network. The print server also
// listens on an address of the namespace's own that is not loopback, where
// it is a server on another computer to the program. Where the namespace or
// avahi cannot be had, the announced printer's tests are skipped with the
// reason and the permanent queue is still tested, ippeveprinter then
// announcing nothing on a private bus.
//
// How long the parts take here, each test run on its own: the namespace, the
// bus, avahi and ippeveprinter answering about a second; the server and its
// IPP Everywhere queue a fraction of one; the set-up listing the announced
// printer under three seconds; the two prints on the announced printer
// (each making the server's queue) about eleven; the three paper-source
// prints about ten, mostly the set-up's search and the look at each job;
// the server on another computer about four; the printer slow to wake
// about ten, nine of them its sleep.
#include "printing/job_follower.h"
#include "printing/job_record.h"
#include "printing/local_queue.h"
#include "printing/pdf_file.h"
#include "printing/printer_setup_dialog.h"
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/command_output.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/own_namespaces.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/processes.h"
#include "tests/printing/setup_driver.h"
#include "tests/platform/ui/scripted_ui.h"
#include "model/failure.h"

#include <QApplication>
#include <QLabel>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using printtest::ChooseInList;
using printtest::ChoosePrinter;
using printtest::PrinterItem;
using printtest::SettingBox;
using printtest::WaitFor;

constexpr const char* kAnnounced = "KV Eve Net";       // the service ippeveprinter announces
constexpr const char* kAnnouncedName = "KV_Eve_Net";   // the printer's name as the library gives it
constexpr const char* kPermanent = "kv-eve";
// An address of this namespace's own that is not loopback: the print server
// also listens there, and a client reaching it there is another computer to
// it.
constexpr const char* kRemoteAddress = "192.0.2.1";
const int kRemotePort = 20000 + ::getpid() % 20000;

// What main could make before any thread: a network and mount namespace of
// the test's own, loopback up with multicast.
printtest::Isolation gIsolation;

int FreePort()
{
    const int port = printtest::FreeLoopbackPort();
    return port > 0 ? port : 8631;
}

bool Answers(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (fd >= 0) ::close(fd);
    return ok;
}

template <typename Until>
bool Within(std::chrono::milliseconds bound, Until until)
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!until()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The bus, avahi where the namespace is the test's own, and ippeveprinter.
class NetworkPrinter : public ::testing::Environment {
public:
    NetworkPrinter() : port(FreePort()) {}

    void SetUp() override
    {
        char pattern[] = "/tmp/kv-net-XXXXXX";
        if (!::mkdtemp(pattern)) {
            reason_ = "no temporary folder";
            return;
        }
        dir_ = pattern;
        fs::create_directories(dir_ / "eve");
        for (const char* tool : {"dbus-daemon", "ippeveprinter", "ipptool"})
            if (!printtest::Have(tool)) {
                reason_ = std::string("no ") + tool + " on this machine";
                return;
            }
        // A system bus of the test's own: ippeveprinter, avahi and the
        // library's search all find each other there.
        const fs::path bus = dir_ / "bus.sock";
        std::ofstream(dir_ / "bus.conf")
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>system</type>\n  <listen>unix:path="
            << bus.string()
            << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
               "    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
               "    <allow send_type=\"method_call\"/>\n    <allow send_type=\"signal\"/>\n"
               "    <allow send_type=\"method_return\"/>\n    <allow send_type=\"error\"/>\n"
               "    <allow receive_type=\"method_call\"/>\n    <allow receive_type=\"signal\"/>\n"
               "    <allow receive_type=\"method_return\"/>\n    <allow receive_type=\"error\"/>\n"
               "  </policy>\n</busconfig>\n";
        bus_ = printtest::StartProcess(
            {"dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--nopidfile"},
            (dir_ / "dbus.log").string());
        if (!Within(std::chrono::seconds(5), [&] { return fs::exists(bus); })) {
            reason_ = "the private D-Bus bus did not start (see " + (dir_ / "dbus.log").string() + ")";
            return;
        }
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus.string()).c_str(), 1);

        announceReason_ = gIsolation.reason;
        if (gIsolation.own) StartAvahi();

        std::vector<std::string> eve = {"ippeveprinter", "-p", std::to_string(port), "-d", (dir_ / "eve").string(),
                                        "-k", "-n", "localhost", "-c", "/bin/true",
                                        // A colour printer, whose own colour mode is auto.
                                        "-s", "10,10"};
        // Without avahi it announces nothing; it still wants the bus.
        if (!announceReason_.empty()) eve.insert(eve.end(), {"-r", "off"});
        eve.push_back(kAnnounced);
        eve_ = printtest::StartProcess(eve, (dir_ / "ippeveprinter.log").string());
        if (!Within(std::chrono::seconds(10), [&] { return Answers(port); })) {
            reason_ = "ippeveprinter does not answer on port " + std::to_string(port) + " (see " +
                      (dir_ / "ippeveprinter.log").string() + ")";
            return;
        }
        std::ofstream(dir_ / "jobs.test") << "{\n  OPERATION Get-Jobs\n  GROUP operation-attributes-tag\n"
                                             "  ATTR charset attributes-charset utf-8\n"
                                             "  ATTR naturalLanguage attributes-natural-language en\n"
                                             "  ATTR uri printer-uri $uri\n  ATTR keyword which-jobs all\n"
                                             "  ATTR keyword requested-attributes all\n  STATUS successful-ok\n}\n";
        reason_.clear();
    }

    void TearDown() override
    {
        printtest::EndProcess(eve_);
        printtest::EndProcess(avahi_);
        printtest::EndProcess(bus_);
        if (avahiRun_) ::umount2("/run/avahi-daemon", MNT_DETACH);
        avahiRun_ = false;
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Why ippeveprinter is not there; empty when it is.
    const std::string& Reason() const { return reason_; }
    // Why it is not announced; empty when it is.
    const std::string& AnnounceReason() const { return announceReason_; }

    struct EveJob {
        int id = 0;
        std::string mediaCol;
        std::string colourMode;  // print-color-mode; empty: not given
    };
    // The newest job ippeveprinter holds, as ipptool reads it (id 0: none).
    EveJob NewestJob() const
    {
        EveJob newest;
        for (const EveJob& j : Jobs())
            if (j.id > newest.id) newest = j;
        return newest;
    }
    std::vector<EveJob> Jobs() const
    {
        const std::string out = printtest::Run("ipptool -tv ipp://localhost:" + std::to_string(port) + "/ipp/print '" +
                                               (dir_ / "jobs.test").string() + "' 2>/dev/null");
        // One group of attributes for each job, between separators.
        std::vector<EveJob> jobs(1);
        std::istringstream lines(out);
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find("-- separator --") != std::string::npos) {
                jobs.emplace_back();
                continue;
            }
            const auto eq = line.find(") = ");
            if (eq == std::string::npos) continue;
            const std::string value = line.substr(eq + 4);
            if (line.find(" job-id (") != std::string::npos) jobs.back().id = std::atoi(value.c_str());
            else if (line.find(" media-col (") != std::string::npos) jobs.back().mediaCol = value;
            else if (line.find(" print-color-mode (") != std::string::npos) jobs.back().colourMode = value;
        }
        std::erase_if(jobs, [](const EveJob& j) { return j.id == 0; });
        return jobs;
    }

    // A printer that sleeps answers nothing until it wakes.
    void Sleep(bool on) const
    {
        if (eve_ > 0) ::kill(eve_, on ? SIGSTOP : SIGCONT);
    }

    const int port;

private:
    void StartAvahi()
    {
        if (!printtest::Have("avahi-daemon")) {
            announceReason_ = "no avahi-daemon on this machine";
            return;
        }
        // Its pid file and socket go where avahi keeps them, in a folder of
        // this namespace's own.
        fs::create_directories("/run/avahi-daemon");
        if (::mount("tmpfs", "/run/avahi-daemon", "tmpfs", 0, "size=1m") != 0) {
            announceReason_ = std::string("no folder of its own for avahi: ") + std::strerror(errno);
            return;
        }
        avahiRun_ = true;
        std::ofstream(dir_ / "avahi.conf") << "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo\n"
                                              "[wide-area]\nenable-wide-area=no\n"
                                              "[publish]\npublish-hinfo=no\npublish-workstation=no\n";
        avahi_ = printtest::StartProcess({"avahi-daemon", "--no-drop-root", "--no-chroot", "--no-rlimits", "-f",
                                          (dir_ / "avahi.conf").string()},
                                         (dir_ / "avahi.log").string());
        if (!Within(std::chrono::seconds(5), [] { return fs::exists("/run/avahi-daemon/socket"); }) ||
            !printtest::Running(avahi_)) {
            announceReason_ = "avahi-daemon did not start (see " + (dir_ / "avahi.log").string() + ")";
            return;
        }
        announceReason_.clear();
    }

    fs::path dir_;
    pid_t bus_ = 0;
    pid_t avahi_ = 0;
    pid_t eve_ = 0;
    bool avahiRun_ = false;
    std::string reason_ = "not started";
    std::string announceReason_ = "not started";
};

NetworkPrinter* gNetwork = nullptr;
printtest::PrivatePrintServer* gServer = nullptr;

class NetworkPrinters : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        if (!gNetwork->Reason().empty()) GTEST_SKIP() << gNetwork->Reason();
        KV_NEED_PRINT_SERVER(gServer);
        StartPrinting();
    }
    void TearDown() override
    {
        PutBackProcess();
        // The queue the server made for the announced printer goes with the
        // test, also where the test failed before removing it.
        if (!IsSkipped()) std::system((std::string("lpadmin -x ") + kAnnouncedName + " 2>/dev/null").c_str());
        PrintingProgram::TearDown();
    }

    static std::unique_ptr<frmPrint> Dialog() { return reporttest::DialogOnFirstColumn(3); }

    // Opens the set-up from the print dialog once the announced printer is
    // listed, and runs `drive` on it.
    void Setup(frmPrint& dlg, const std::function<void(printing::PrinterSetupDialog&)>& drive)
    {
        reporttest::WithSetupOf(dlg, [&](printing::PrinterSetupDialog& d) {
            if (gNetwork->AnnounceReason().empty()) {
                EXPECT_TRUE(WaitFor([&d] { return PrinterItem(d, kAnnouncedName) != nullptr; }))
                    << "the announced printer was never listed";
            }
            drive(d);
        });
    }

    // Prints from the dialog; what the user was told must be the notice only.
    void PrintTold(frmPrint& dlg)
    {
        script.messages.clear();
        script.notices.clear();
        reporttest::PrintFromDialog(dlg);
        for (const auto& m : script.messages) ADD_FAILURE() << "told: " << m.text;
        EXPECT_EQ(script.notices.size(), 1u);
    }

    static bool ServerHasQueue(const std::string& name)
    {
        return !gServer->QueueAttribute(name, "printer-name").empty();
    }

    // A printer and what the case chooses on it.
    struct Case {
        const char* printer;
        bool choose;
    };
    // The cases on the permanent queue, and the one on the announced
    // printer where it can be announced here.
    static std::vector<Case> WithAnnounced(std::vector<Case> cases, bool announcedChooses)
    {
        if (gNetwork->AnnounceReason().empty()) cases.push_back({kAnnouncedName, announcedChooses});
        else std::cerr << "the announced printer is left out: " << gNetwork->AnnounceReason() << "\n";
        return cases;
    }

    // Prints from the dialog and takes the job the printer got; false when
    // none came.
    bool PrintAndTakeJob(frmPrint& dlg, NetworkPrinter::EveJob& job)
    {
        // Printed again once the earlier print is done: one not done yet
        // would be asked about first.
        EXPECT_TRUE(WaitFor([] { return printing::RecordedJobs().empty(); }, std::chrono::seconds(60)))
            << "an earlier print was never done with";
        const int before = gNetwork->NewestJob().id;
        PrintTold(dlg);
        return Within(std::chrono::seconds(30), [&] {
            job = gNetwork->NewestJob();
            return job.id > before;
        });
    }
};

std::set<std::string> Lines(const std::string& text)
{
    std::set<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) out.insert(line);
    return out;
}

// The set-up lists what the library finds, as lpstat -e lists it: the
// server's queue and the announced printer, for which the server holds no
// queue; listing it makes none.
TEST_F(NetworkPrinters, TheSetupListsTheAnnouncedPrinterAsLpstatDoes)
{
    if (!gNetwork->AnnounceReason().empty()) GTEST_SKIP() << gNetwork->AnnounceReason();
    auto dlg = Dialog();
    std::set<std::string> listed;
    Setup(*dlg, [&](printing::PrinterSetupDialog& d) {
        for (int i = 0; i < d.printers->topLevelItemCount(); ++i) {
            const std::string name = d.printers->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString();
            if (!printing::IsPdfFile(name)) listed.insert(name);
        }
    });
    const std::set<std::string> lpstat = Lines(printtest::Run("lpstat -e 2>/dev/null"));
    EXPECT_EQ(listed, lpstat);
    EXPECT_TRUE(listed.count(kAnnouncedName));
    EXPECT_TRUE(listed.count(kPermanent));
    EXPECT_FALSE(ServerHasQueue(kAnnouncedName)) << "the server holds a queue for the announced printer";
}

// With the print server out of reach the announced printer is still found,
// but it cannot print without the server: the PDF file is the one chosen.
TEST_F(NetworkPrinters, WithoutThePrintServerThePdfFileIsChosenNotTheAnnouncedPrinter)
{
    if (!gNetwork->AnnounceReason().empty()) GTEST_SKIP() << gNetwork->AnnounceReason();
    ::setenv("CUPS_SERVER", (gServer->Dir() / "no-server.sock").c_str(), 1);
    auto dlg = Dialog();
    Setup(*dlg, [](printing::PrinterSetupDialog& d) {
        EXPECT_FALSE(d.searchStatus->text().isEmpty());
        ASSERT_TRUE(d.printers->currentItem()) << "nothing chosen";
        EXPECT_EQ(d.printers->currentItem()->data(0, Qt::UserRole).toString().toStdString(), printing::kPdfFileName);
        EXPECT_EQ(d.ShownPrinter(), printing::kPdfFileName);
    });
}

// Chosen in the set-up, the announced printer prints: the server makes its
// queue for it at the printer's address, as for lp -d, and the job reaches
// the printer. The server removes such a queue when idle; the next print
// makes it again.
TEST_F(NetworkPrinters, TheAnnouncedPrinterPrintsThroughAQueueTheServerMakesAgainAfterItIsRemoved)
{
    if (!gNetwork->AnnounceReason().empty()) GTEST_SKIP() << gNetwork->AnnounceReason();
    auto dlg = Dialog();
    Setup(*dlg, [&](printing::PrinterSetupDialog& d) {
        ChoosePrinter(d, kAnnouncedName);
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    ASSERT_EQ(printing::gSavedDeviceName, kAnnouncedName);
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "after its queue was removed" : "first print");
        EXPECT_FALSE(ServerHasQueue(kAnnouncedName));
        const int before = gNetwork->NewestJob().id;
        PrintTold(*dlg);
        EXPECT_TRUE(ServerHasQueue(kAnnouncedName)) << "no queue was made for the announced printer";
        // The server is given the printer's address, not its announced name:
        // on this computer, at the port and path it announced (with or
        // without encryption, as the library found it).
        const std::string device = gServer->QueueAttribute(kAnnouncedName, "device-uri");
        const std::string address = "://localhost:" + std::to_string(gNetwork->port) + "/ipp/print";
        EXPECT_TRUE(device == "ipp" + address || device == "ipps" + address) << device;
        EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return gNetwork->NewestJob().id > before; }))
            << "the job never reached the printer";
        // The server removes such a queue once idle: its job done, and the
        // program done with it. Removed while the job is still on it, the job
        // is cancelled and then purged with the queue, and the next print,
        // finding the job it recorded gone, rightly asks first.
        EXPECT_TRUE(WaitFor([] { return printing::FollowedJobs() == 0 && printing::RecordedJobs().empty(); },
                            std::chrono::seconds(60)))
            << "the job was never done with";
        ASSERT_EQ(std::system((std::string("lpadmin -x ") + kAnnouncedName).c_str()), 0);
    }
}

// A paper source chosen in the set-up (the printer's own setting, as the
// printer or its queue names its sources) reaches the printer's job inside
// the paper's description; chosen nothing, the job asks for no source.
TEST_F(NetworkPrinters, APaperSourceChosenInTheSetupReachesThePrinter)
{
    for (const Case& c : WithAnnounced({{kPermanent, true}, {kPermanent, false}}, true)) {
        SCOPED_TRACE(std::string(c.printer) + (c.choose ? ", 写真用トレイ chosen" : ", nothing chosen"));
        printing::SetPrinterBackend(nullptr);
        auto dlg = Dialog();
        QString shown;
        Setup(*dlg, [&](printing::PrinterSetupDialog& d) {
            ChoosePrinter(d, c.printer);
            if (c.choose) {
                QComboBox* source = SettingBox(d, "media-source");
                ASSERT_TRUE(source) << "no paper source in the set-up";
                ChooseInList(source, "photo");
                shown = source->currentText();
            }
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        ASSERT_EQ(printing::gSavedDeviceName, c.printer);
        if (c.choose) {
            EXPECT_EQ(shown.toStdString(), "写真用トレイ");
        }
        NetworkPrinter::EveJob job;
        ASSERT_TRUE(PrintAndTakeJob(*dlg, job)) << "the job never reached the printer";
        EXPECT_EQ(job.mediaCol.find("media-source=photo") != std::string::npos, c.choose) << job.mediaCol;
        if (std::string(c.printer) == kAnnouncedName) std::system((std::string("lpadmin -x ") + kAnnouncedName).c_str());
    }
}

// The printer's own colour mode is auto (colour where the page has colour):
// with nothing chosen the set-up shows colour, and the job the printer gets
// is not made grey; grey is what the user chooses.
TEST_F(NetworkPrinters, AnAutoColourPrinterPrintsInItsOwnColourUnlessGreyIsChosen)
{
    for (const Case& c : WithAnnounced({{kPermanent, false}, {kPermanent, true}}, false)) {
        const bool grey = c.choose;
        SCOPED_TRACE(std::string(c.printer) + (grey ? ", grey chosen" : ", nothing chosen"));
        printing::SetPrinterBackend(nullptr);
        auto dlg = Dialog();
        bool shownColour = false;
        Setup(*dlg, [&](printing::PrinterSetupDialog& d) {
            ChoosePrinter(d, c.printer);
            shownColour = d.color->isChecked() && !d.grayscale->isChecked();
            if (grey) QTest::mouseClick(d.grayscale, Qt::LeftButton, {}, QPoint(6, d.grayscale->height() / 2));
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        EXPECT_TRUE(shownColour) << "the set-up shows grey for a printer whose own mode is auto";
        ASSERT_EQ(printing::gSavedDeviceName, c.printer);
        NetworkPrinter::EveJob job;
        ASSERT_TRUE(PrintAndTakeJob(*dlg, job)) << "the job never reached the printer";
        // What the print server keeps for the job, and what the printer got.
        const std::string kept = gServer->JobAttributes(gServer->NewestJob(c.printer))["print-color-mode"];
        if (grey) {
            EXPECT_EQ(kept, "monochrome");
            EXPECT_EQ(job.colourMode, "monochrome");
        } else {
            EXPECT_NE(kept, "monochrome");
            EXPECT_NE(job.colourMode, "monochrome");
        }
        if (std::string(c.printer) == kAnnouncedName) std::system((std::string("lpadmin -x ") + kAnnouncedName).c_str());
    }
}

// With the print server on another computer (here: reached at an address
// that is not loopback), the printers this computer finds on the network
// are not offered: the server makes no queue for them. A print on one
// chosen before is told by that cause, and the server holds no queue for
// it.
TEST_F(NetworkPrinters, WithAServerOnAnotherComputerTheAnnouncedPrinterIsNotOfferedAndToldByItsCause)
{
    if (!gNetwork->AnnounceReason().empty()) GTEST_SKIP() << gNetwork->AnnounceReason();
    const std::string local = std::getenv("CUPS_SERVER");
    ::setenv("CUPS_SERVER", (std::string(kRemoteAddress) + ":" + std::to_string(kRemotePort)).c_str(), 1);
    struct Back {
        std::string server;
        ~Back() { ::setenv("CUPS_SERVER", server.c_str(), 1); }
    } back{local};
    auto dlg = Dialog();
    bool searched = false;
    std::set<std::string> listed;
    reporttest::WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        // Long enough for the announced printer to be found, where it is looked for.
        searched = WaitFor([&d] { return !d.Searching(); }, std::chrono::seconds(15));
        QTest::qWait(1500);
        for (int i = 0; i < d.printers->topLevelItemCount(); ++i)
            listed.insert(d.printers->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString());
    });
    EXPECT_TRUE(searched);
    EXPECT_TRUE(listed.count(kPermanent)) << "the server's own queue is not listed";
    EXPECT_FALSE(listed.count(kAnnouncedName)) << "the announced printer is offered";

    printing::gSavedDeviceName = kAnnouncedName;
    script.messages.clear();
    script.notices.clear();
    reporttest::PrintFromDialog(*dlg);
    EXPECT_TRUE(script.notices.empty());
    ASSERT_EQ(script.messages.size(), 1u);
    const std::string expected =
        model::FailureText(model::Failure(model::FailureKind::PrinterNeedsLocalServer, "", model::FailureValues::Printer(kAnnouncedName)));
    EXPECT_NE(script.messages[0].text.find(expected), std::string::npos) << script.messages[0].text;
    EXPECT_FALSE(ServerHasQueue(kAnnouncedName));
}

// What the wait window says, each different line once.
class SaidUi final : public ui::testing::ForwardingUi {
public:
    using ForwardingUi::ForwardingUi;
    ui::WaitEnd wait(const ui::WaitRequest& request) override
    {
        while (!request.finished()) {
            if (request.status) {
                const std::string now = request.status();
                if (said.empty() || said.back() != now) said.push_back(now);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(request.intervalMs));
        }
        return ui::WaitEnd::Finished;
    }
    std::vector<std::string> said;
};

// A printer found on the network that sleeps longer than the server's
// patience while its queue is made: the program waits for the queue under
// its own longer wait, saying so, while the server answers each question in
// time; the print reaches the printer once it wakes.
TEST_F(NetworkPrinters, APrinterSlowToWakeIsMadeReadyUnderTheProgramsOwnWait)
{
    if (!gNetwork->AnnounceReason().empty()) GTEST_SKIP() << gNetwork->AnnounceReason();
    std::system((std::string("lpadmin -x ") + kAnnouncedName + " 2>/dev/null").c_str());
    ASSERT_FALSE(ServerHasQueue(kAnnouncedName));
    printing::SetPatience(std::chrono::seconds(2));
    SaidUi said(script);
    ui::SetCurrent(&said);
    struct Back {
        ~Back()
        {
            gNetwork->Sleep(false);
            printing::SetPatience(std::chrono::seconds(10));
        }
    } back;
    auto dlg = Dialog();
    printing::gSavedDeviceName = kAnnouncedName;
    const int before = gNetwork->NewestJob().id;
    gNetwork->Sleep(true);
    std::thread wake([] {
        std::this_thread::sleep_for(std::chrono::seconds(9));
        gNetwork->Sleep(false);
    });
    PrintTold(*dlg);
    wake.join();
    ui::SetCurrent(&script);
    bool preparing = false;
    for (const std::string& line : said.said)
        if (line.find(std::string("プリンタ「") + kAnnouncedName + "」の準備をしています") != std::string::npos) preparing = true;
    EXPECT_TRUE(preparing) << "the wait never said that the printer is being prepared";
    EXPECT_TRUE(ServerHasQueue(kAnnouncedName));
    EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return gNetwork->NewestJob().id > before; }))
        << "the job never reached the printer";
    std::system((std::string("lpadmin -x ") + kAnnouncedName).c_str());
}

// Waits as a user would, but presses 中止 where the wait outlasts the
// backstop: a wait that would never end by itself fails the test instead
// of hanging it.
class BackstopUi final : public ui::testing::ForwardingUi {
public:
    BackstopUi(ui::testing::ScriptedUi& script, std::chrono::seconds backstop) : ForwardingUi(script), backstop_(backstop) {}
    ui::WaitEnd wait(const ui::WaitRequest& request) override
    {
        const auto end = std::chrono::steady_clock::now() + backstop_;
        while (!request.finished()) {
            if (std::chrono::steady_clock::now() > end) {
                gaveUp = true;
                return ui::WaitEnd::Cancelled;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(request.intervalMs));
        }
        return ui::WaitEnd::Finished;
    }
    bool gaveUp = false;

private:
    const std::chrono::seconds backstop_;
};

// A printer found on the network that never answers while the server makes
// its queue (the server keeps the queue stopped for a minute at least): the
// program's wait for the queue ends at its bound, shortened here, and the
// user is told that the printer is not ready, by its name. The backstop is
// long past the shortened bound even on a busy machine, and short of the
// bound a print has by default.
TEST_F(NetworkPrinters, AnAnnouncedPrinterThatNeverGetsReadyIsToldAtTheBound)
{
    if (!gNetwork->AnnounceReason().empty()) GTEST_SKIP() << gNetwork->AnnounceReason();
    std::system((std::string("lpadmin -x ") + kAnnouncedName + " 2>/dev/null").c_str());
    ASSERT_FALSE(ServerHasQueue(kAnnouncedName));
    const auto bound = std::chrono::seconds(3);
    printing::SetPrepareBound(bound);
    printing::SetPatience(std::chrono::seconds(2));
    BackstopUi backstop(script, std::chrono::seconds(30));
    ui::SetCurrent(&backstop);
    struct Back {
        ui::UserInterface& script;
        ~Back()
        {
            ui::SetCurrent(&script);
            printing::SetPrepareBound(printing::kPrepareBound);
            printing::SetPatience(std::chrono::seconds(10));
            gNetwork->Sleep(false);
            // The server finishes its queue once the printer answers; then
            // it is removed, as the server would remove it when idle.
            Within(std::chrono::seconds(30), [] { return gServer->QueueAttribute(kAnnouncedName, "printer-state") != "stopped"; });
            std::system((std::string("lpadmin -x ") + kAnnouncedName + " 2>/dev/null").c_str());
        }
    } back{script};
    auto dlg = Dialog();
    printing::gSavedDeviceName = kAnnouncedName;
    script.messages.clear();
    script.notices.clear();
    gNetwork->Sleep(true);
    const auto start = std::chrono::steady_clock::now();
    reporttest::PrintFromDialog(*dlg);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(backstop.gaveUp) << "the wait for the printer's queue did not end at its bound";
    EXPECT_GE(took, bound) << "given up before the bound";
    EXPECT_TRUE(script.notices.empty());
    ASSERT_EQ(script.messages.size(), 1u);
    const std::string expected =
        model::FailureText(model::Failure(model::FailureKind::PrinterNotReady, "", model::FailureValues::Printer(kAnnouncedName)));
    EXPECT_NE(script.messages[0].text.find(expected), std::string::npos) << script.messages[0].text;
}

}  // namespace

// The namespace is made before anything starts a thread, so that every
// thread of the test and every process it starts lives in it.
int main(int argc, char** argv)
{
    gIsolation = printtest::Isolate(argc, argv, CLONE_NEWNET | CLONE_NEWNS, "avahi",
                                    std::string("ip link set lo up && ip link set lo multicast on && ip addr add ") + kRemoteAddress +
                                        "/32 dev lo");
    printtest::StartHeadlessWithoutThePrintServer();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    gNetwork = static_cast<NetworkPrinter*>(::testing::AddGlobalTestEnvironment(new NetworkPrinter));
    gServer = static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kPermanent, "-v ipp://localhost:" + std::to_string(gNetwork->port) + "/ipp/print -m everywhere"}}, {},
        "Browsing No\n" + (gIsolation.own ? "Listen " + std::string(kRemoteAddress) + ":" + std::to_string(kRemotePort) + "\n"
                                              : std::string()))));
    return RUN_ALL_TESTS();
}
