// Printing through a real print server the test starts itself: a queue that
// refuses jobs and one that takes them, each reached the way the program
// prints, the print dialog's print, the preview's print and the printing
// procedure all of them share.
#include "model/failure.h"
#include "platform/qt/print_control.h"
#include "printing/pdf_file.h"
#include "printing/print_command.h"
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <vector>
#include <string>

namespace {

constexpr const char* kRefusing = "kv-refusing";
constexpr const char* kTaking = "kv-taking";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kRefusing, "-v file:///dev/null", true}, {kTaking, "-v file:///dev/null"}})));

// Jobs the server holds or has held for a queue.
int JobsOf(const char* queue) { return static_cast<int>(gServer->Jobs(queue).size()); }

struct Queue {
    const char* name;
    bool takes;
};
constexpr Queue kQueues[] = {{kRefusing, false}, {kTaking, true}};

// Told by name; cupsreject gave no reason.
const std::string kRefusedMessage = std::string("印刷できませんでした。\rプリンタ「") + kRefusing +
                                    "」は今は印刷を受け付けていません。別のプリンタを選ぶか、"
                                    "プリンタを管理している人に問い合わせてください。";

class PrintServer : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        StartPrinting();
    }

    // What one print told: the messages shown and what standard error got.
    struct Told {
        std::vector<std::string> messages;
        std::string stderrText;
        int newJobs = 0;
        std::vector<std::string> notices;
    };
    template <typename Print>
    Told PrintOn(const Queue& q, Print print)
    {
        script.messages.clear();
        const int before = JobsOf(q.name);
        ::testing::internal::CaptureStderr();
        print();
        Told told;
        told.stderrText = ::testing::internal::GetCapturedStderr();
        for (const auto& m : script.messages) told.messages.push_back(m.text);
        told.newJobs = JobsOf(q.name) - before;
        told.notices = script.notices;
        script.notices.clear();
        return told;
    }
    void ExpectTold(const Queue& q, const Told& told)
    {
        SCOPED_TRACE(q.name);
        if (q.takes) {
            EXPECT_TRUE(told.messages.empty());
            // Handed over: a word in passing.
            ASSERT_EQ(told.notices.size(), 1u);
            EXPECT_EQ(told.notices[0].rfind("プリンタ「" + std::string(q.name) + "」", 0), 0u) << told.notices[0];
            EXPECT_EQ(told.stderrText.find("print server"), std::string::npos) << told.stderrText;
            EXPECT_EQ(told.newJobs, 1);
        } else {
            ASSERT_EQ(told.messages.size(), 1u);
            EXPECT_EQ(told.messages[0], kRefusedMessage);
            EXPECT_TRUE(told.notices.empty());
            // The server's own reason, for whoever reads the log.
            EXPECT_NE(told.stderrText.find(q.name), std::string::npos) << told.stderrText;
            EXPECT_NE(told.stderrText.find("not accepting"), std::string::npos) << told.stderrText;
            EXPECT_EQ(told.newJobs, 0);
        }
    }
};

// The set-up lists the server's queues, the PDF file after them, and the
// program's printers are those it listed.
TEST_F(PrintServer, TheProgramsPrintersAreTheServers)
{
    std::vector<std::string> listed;
    printtest::WithSetup([] { printing::ShowPrinterSetup(nullptr); },
                         [&listed](printing::PrinterSetupDialog& d) {
                             for (int i = 0; i < d.printers->topLevelItemCount(); ++i)
                                 listed.push_back(d.printers->topLevelItem(i)->data(0, Qt::UserRole).toString().toStdString());
                             QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
                         });
    const std::vector<std::string> want{kRefusing, kTaking, printing::kPdfFileName};
    EXPECT_EQ(listed, want);
    EXPECT_EQ(printing::CurrentPrinterBackend().InstalledPrinters(), want);
}

TEST_F(PrintServer, ThePrintingProcedureTellsARefusedJob)
{
    for (const Queue& q : kQueues) {
        printing::gSavedDeviceName = q.name;
        vbqt::PrintControl doc;
        doc.StartDoc();
        doc.DrawLine(1000, 1000, 5000, 5000);
        doc.EndDoc();
        ExpectTold(q, PrintOn(q, [&] { printing::PrintOnChosenPrinter(doc, printing::PrintWords{}); }));
    }
}

TEST_F(PrintServer, EveryStyleFromThePrintDialogAndThePreviewTellsARefusedJob)
{
    Columns(2);
    ShearNG(1);
    for (const Queue& q : kQueues) {
        for (int style = 0; style < 4; ++style) {
            SCOPED_TRACE("style " + std::to_string(style));
            printing::gSavedDeviceName = q.name;
            const auto dlg = reporttest::DialogOnFirstColumn(style);
            {
                SCOPED_TRACE("print dialog");
                ExpectTold(q, PrintOn(q, [&] { reporttest::PrintFromDialog(*dlg); }));
            }
            SCOPED_TRACE("preview");
            ExpectTold(q, PrintOn(q, [&] { reporttest::PrintFromPreview(*dlg); }));
        }
    }
}

}  // namespace
