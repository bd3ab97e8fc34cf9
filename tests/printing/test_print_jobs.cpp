// What a print server keeps for the program's jobs and what its queues print:
// a raw queue and queues with the generic PostScript and PDF printer
// descriptions, all with Letter as their own paper, the described ones
// printing into a file. The reports are A4 portrait at full size on every queue; the set-up
// dialog's copies, sides, colour, pages per sheet and order reach the job;
// an instance's own settings hold where the user chose nothing; every print
// goes to the printer the set-up chose. The set-up shows what the job gets:
// the user's own paper source and type, an instance's pages per sheet as lp
// reads them, and the description's Japanese texts in any locale.
#include "model/globals.h"
#include "platform/qt/japanese.h"
#include "platform/qt/print_control.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "printing/pdf_file.h"
#include "printing/printer_setup_dialog.h"
#include "printing/printers.h"
#include "reports/report_common.h"
#include "reports/shear_page.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"
#include "tests/reports/report_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <clocale>
#include <cmath>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using reporttest::DialogOnFirstColumn;
using reporttest::Print;
using reporttest::PrintFromDialog;
using reporttest::PreviewPages;
using reporttest::WithSetupOf;
using printtest::ChooseInList;
using printtest::ChoosePrinter;

constexpr const char* kRaw = "kv-raw";
constexpr const char* kPs = "kv-ps";
constexpr const char* kPdf = "kv-pdf";
constexpr const char* kPdfDescription = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kRaw, "-v file:///dev/null -o media-default=na_letter_8.5x11in"},
         {"Second_Server_Q", "-v file:///dev/null -D '二階サーバー室のプリンタ' -L '2F サーバー室'"},
         {"annex_lobby", "-v file:///dev/null -D '別館ロビーのプリンタ' -L '別館 1F ロビー'"},
         {"kv-stopped", "-v file:///dev/null -D '止めてあるプリンタ'"},
         {"kv-others", "-v file:///dev/null -u allow:someoneelse"},
         {kPs, "-v file://{out}/kv-ps.out -m drv:///sample.drv/generic.ppd -o PageSize=Letter"},
         {kPdf, std::string("-v file://{out}/kv-pdf.out -P ") + kPdfDescription + " -o PageSize=Letter"}},
        "Dest kv-ps/inst media=iso_a3_297x420mm sides=two-sided-long-edge copies=2 print-color-mode=monochrome\n"
        "Dest kv-raw/inst sides=two-sided-short-edge\n"
        "Dest kv-pdf/duplex sides=two-sided-long-edge\n")));

// The user's own printer settings for one test: a home folder of its own
// with them in its lpoptions, as lpoptions writes them there.
struct Home : printtest::UserOptions {
    explicit Home(const std::string& lpoptions) : printtest::UserOptions(gServer->Dir(), lpoptions) {}
};

using printtest::Have;
using printtest::Run;

int NewestJob(const char* queue) { return gServer->NewestJob(queue); }
std::map<std::string, std::string> JobAttributes(int job) { return gServer->JobAttributes(job); }
std::string QueueDefault(const char* queue, const char* name) { return gServer->QueueAttribute(queue, name); }

// Waits until the job has printed (or ended otherwise); its final state.
ipp_jstate_t WaitForJob(const char* queue, int job)
{
    // Three minutes: the filters of a loaded machine are slow.
    return printtest::SettledState(*gServer, queue, job, std::chrono::minutes(3));
}

// lp's own print of a line of text on `dest`, one of kPdf's instances,
// waited for: its job, to set ours beside.
void PrintByLp(const char* dest, int& job)
{
    const fs::path text = gServer->Dir() / "lp.txt";
    std::ofstream(text) << "one line\n";
    const int before = NewestJob(kPdf);
    ASSERT_EQ(std::system(("lp -d " + std::string(dest) + " '" + text.string() + "' >/dev/null").c_str()), 0);
    job = NewestJob(kPdf);
    ASSERT_GT(job, before);
    WaitForJob(kPdf, job);
}

// An attribute of the job, or `none` when it has none.
std::string Value(const std::map<std::string, std::string>& a, const std::string& key, const char* none = "(none)")
{
    const auto it = a.find(key);
    return it == a.end() ? none : it->second;
}

// What came out of a queue: the paper of its first page and where the ink
// lies, in points.
struct Printed {
    double width = 0, height = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    std::string text;  // the printed file itself
};

std::optional<Printed> ReadPrinted(const fs::path& file)
{
    if (!fs::exists(file)) return std::nullopt;
    Printed p;
    p.text = printtest::ReadAll(file);
    fs::path pdf = file;
    if (p.text.find("%!PS") != std::string::npos && p.text.find("%PDF-") == std::string::npos) {
        pdf = file.string() + ".pdf";
        Run("ps2pdf '" + file.string() + "' '" + pdf.string() + "' 2>/dev/null");
    }
    const QString info = QString::fromStdString(Run("pdfinfo -f 1 -l 1 '" + pdf.string() + "' 2>/dev/null"));
    const auto size = QRegularExpression(R"(Page\s+1 size:\s+([\d.]+) x ([\d.]+))").match(info);
    if (!size.hasMatch()) return std::nullopt;
    p.width = size.captured(1).toDouble();
    p.height = size.captured(2).toDouble();
    const QString box = QString::fromStdString(
        Run("gs -q -dNOPAUSE -dBATCH -dFirstPage=1 -dLastPage=1 -sDEVICE=bbox '" + file.string() + "' 2>&1 >/dev/null"));
    const auto b = QRegularExpression(R"(%%HiResBoundingBox: ([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+))").match(box);
    if (!b.hasMatch()) return std::nullopt;
    p.x1 = b.captured(1).toDouble();
    p.y1 = b.captured(2).toDouble();
    p.x2 = b.captured(3).toDouble();
    p.y2 = b.captured(4).toDouble();
    return p;
}

// Whether any dot of the first page is coloured, not grey.
bool HasColour(const fs::path& pdf)
{
    const std::string png = pdf.string() + "-colour";
    Run("pdftoppm -r 40 -f 1 -l 1 -png '" + pdf.string() + "' '" + png + "' 2>/dev/null");
    for (const auto& e : fs::directory_iterator(pdf.parent_path())) {
        if (e.path().string().rfind(png, 0) != 0 || e.path().extension() != ".png") continue;
        const QImage img(QString::fromStdString(e.path().string()));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (std::abs(c.red() - c.green()) > 40 || std::abs(c.green() - c.blue()) > 40) return true;
            }
    }
    return false;
}

class PrintJobs : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        KV_NEED_PRINT_SERVER(gServer);
        for (const char* tool : {"pdfinfo", "gs", "ps2pdf", "pdftoppm"})
            if (!Have(tool)) GTEST_SKIP() << "no " << tool << " to read what the queues printed";
        if (!fs::exists(kPdfDescription)) GTEST_SKIP() << "no generic PDF printer description";
        StartPrinting(2);
        ShearNG(1);
    }

    // The one job that `print` sent to `queue`, printed; 0 when none or more.
    int PrintedJob(const char* queue, const std::function<void()>& print)
    {
        std::error_code ec;
        fs::remove(gServer->Printed(queue), ec);
        script.messages.clear();
        const int before = NewestJob(queue);
        print();
        for (const auto& m : script.messages) ADD_FAILURE() << "told: " << m.text;
        const int job = NewestJob(queue);
        if (job == before) return 0;
        EXPECT_EQ(WaitForJob(queue, job), IPP_JSTATE_COMPLETED) << "job " << job;
        return job;
    }

};

// The pages of every style, from the print dialog and from the preview,
// reach every queue as A4 portrait and print on A4 at full size, although
// each queue's own paper is Letter.
TEST_F(PrintJobs, EveryStylePrintsOnA4AtFullSizeOnEveryQueue)
{
    for (int style = 0; style < 4; ++style) {
        for (const bool preview : {false, true}) {
            SCOPED_TRACE("style " + std::to_string(style) + (preview ? " preview" : " print dialog"));
            std::optional<Printed> original;
            for (const char* queue : {kRaw, kPs, kPdf}) {
                SCOPED_TRACE(queue);
                printing::gSavedDeviceName = queue;
                auto dlg = DialogOnFirstColumn(style);
                const int job = PrintedJob(queue, [&] { Print(*dlg, preview); });
                ASSERT_GT(job, 0);
                const auto a = JobAttributes(job);
                EXPECT_EQ(Value(a, "media", ""), "iso_a4_210x297mm");
                EXPECT_EQ(Value(a, "orientation-requested", ""), "portrait");
                // Nobody chose sides, colour or copies: the queue's own hold.
                for (const std::string own : {"sides", "print-color-mode", "copies"}) {
                    if (a.count(own)) {
                        EXPECT_EQ(a.at(own), QueueDefault(queue, (own + "-default").c_str())) << own;
                    }
                }
                // A raw queue prints what the server keeps.
                const auto printed =
                    ReadPrinted(queue == kRaw ? gServer->Spooled(job) : gServer->Printed(queue));
                ASSERT_TRUE(printed) << "nothing readable printed";
                EXPECT_NEAR(printed->width, 595, 1.5);
                EXPECT_NEAR(printed->height, 842, 1.5);
                // The raw queue prints the pages as sent: the A4 original.
                if (!original) {
                    original = printed;
                    EXPECT_LT(original->x1, 100) << "the page has no drawing to compare";
                    continue;
                }
                for (const auto& [got, want] : {std::pair{printed->x1, original->x1}, {printed->y1, original->y1},
                                                {printed->x2, original->x2}, {printed->y2, original->y2}})
                    EXPECT_NEAR(got, want, 2.0) << "the drawing is scaled or moved";
            }
        }
    }
}

// The set-up dialog, driven by the mouse and keys: what it shows, and what
// the user chose there on the jobs the print dialog and the preview send
// next. Each row names the attributes the job must carry and those it must
// not: what the user left as the printer has it is the queue's to apply.
using SetupDialog = printing::PrinterSetupDialog;

// A click on a check or radio button where a user clicks it: its box.
void ClickBox(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

void TypeCopies(SetupDialog& d, int n)
{
    d.copies->setFocus();
    d.copies->selectAll();
    QTest::keyClicks(d.copies, QString::number(n));
}

struct SetupChoice {
    const char* name;
    std::function<void(SetupDialog&)> choose;
    std::map<std::string, std::string> job;
    std::vector<std::string> absent;
    int printedPages;
};

// Opens the set-up from the print dialog, chooses kv-pdf and then `choose`,
// and confirms. What the dialog showed is checked for words that are not
// Japanese.
void RunSetup(frmPrint& dlg, const std::function<void(SetupDialog&)>& choose, std::vector<std::string>* faults,
              QString* confirmText)
{
    WithSetupOf(dlg, [=](SetupDialog& d) {
        ChoosePrinter(d, kPdf);
        choose(d);
        static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
        for (auto* w : d.findChildren<QWidget*>()) {
            // The printer's own names, descriptions and settings are the
            // print server's and its description's.
            if (!w->isVisible() || w == d.printers || w->parentWidget() == d.printers || w == d.type ||
                w == d.location || w == d.comment || d.settingsBox->isAncestorOf(w))
                continue;
            QString t;
            if (auto* b = qobject_cast<QAbstractButton*>(w)) t = b->text();
            else if (auto* l = qobject_cast<QLabel*>(w)) t = l->text();
            else if (auto* g = qobject_cast<QGroupBox*>(w)) t = g->title();
            if (word.match(t).hasMatch()) faults->push_back(t.toStdString());
        }
        const fs::path samples = fs::path(KV_TEST_OUT_DIR) / "dialogs";
        fs::create_directories(samples);
        d.grab().save(QString::fromStdString((samples / "print_setup.png").string()));
        *confirmText = d.cmdOK->text();
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
}

TEST_F(PrintJobs, WhatTheSetupDialogShowsReachesTheJob)
{
    const std::vector<std::string> all = {"copies", "multiple-document-handling", "sides", "print-color-mode",
                                          "number-up", "outputorder"};
    const SetupChoice choices[] = {
        {"two copies collated, long edge, colour, two pages a sheet, reverse",
         [](SetupDialog& d) {
             TypeCopies(d, 2);
             ClickBox(d.collate);
             ClickBox(d.duplexLong);
             ClickBox(d.color);
             ChooseInList(d.pagesPerSheet, "2");
             ClickBox(d.reverse);
         },
         {{"copies", "2"},
          {"multiple-document-handling", "separate-documents-collated-copies"},
          {"sides", "two-sided-long-edge"},
          {"print-color-mode", "color"},
          {"number-up", "2"},
          {"outputorder", "reverse"}},
         {},
         4},
        {"three copies, short edge, grey as the printer has it",
         [](SetupDialog& d) {
             TypeCopies(d, 3);
             ClickBox(d.duplexShort);
             ClickBox(d.grayscale);
         },
         {{"copies", "3"}, {"sides", "two-sided-short-edge"}},
         {"multiple-document-handling", "print-color-mode", "number-up", "outputorder"},
         6},
        {"only collated, the copies left as they were", [](SetupDialog& d) { ClickBox(d.collate); },
         {{"multiple-document-handling", "separate-documents-collated-copies"}},
         {"copies", "sides", "print-color-mode", "number-up", "outputorder"},
         1},
        {"reverse order chosen and taken back",
         [](SetupDialog& d) {
             ClickBox(d.reverse);
             ClickBox(d.reverse);
         },
         {},
         all,
         1},
        {"four pages a sheet and back to one, one-sided again",
         [](SetupDialog& d) {
             ChooseInList(d.pagesPerSheet, "4");
             ChooseInList(d.pagesPerSheet, "1");
             ClickBox(d.duplexLong);
             ClickBox(d.noDuplex);
         },
         {},
         all,
         1},
    };
    for (const SetupChoice& c : choices) {
        SCOPED_TRACE(c.name);
        // Each row from a program that chose nothing yet.
        printing::SetPrinterBackend(nullptr);
        printing::gSavedDeviceName.clear();
        auto dlg = DialogOnFirstColumn(3);
        std::vector<std::string> faults;
        QString confirmText;
        RunSetup(*dlg, c.choose, &faults, &confirmText);
        ASSERT_EQ(printing::gSavedDeviceName, kPdf);
        EXPECT_EQ(confirmText.toStdString(), "決定");
        for (const auto& fault : faults) ADD_FAILURE() << "the set-up dialog shows: " << fault;

        for (const bool preview : {false, true}) {
            SCOPED_TRACE(preview ? "preview" : "print dialog");
            const int job = PrintedJob(kPdf, [&] { Print(*dlg, preview); });
            ASSERT_GT(job, 0);
            const auto a = JobAttributes(job);
            for (const auto& [key, value] : c.job) EXPECT_EQ(Value(a, key), value) << key;
            // The same as ipptool reads it back.
            const auto byTool = gServer->JobAttributesByIpptool(job);
            ASSERT_FALSE(byTool.empty()) << "ipptool read nothing back";
            for (const auto& [key, value] : c.job) EXPECT_EQ(Value(byTool, key), value) << key;
            // What the queue printed of the one-page list: each copy, its
            // pages a sheet, and a blank back to every copy printed
            // two-sided.
            const QString info = QString::fromStdString(printtest::Run("pdfinfo '" + gServer->Printed(kPdf).string() + "' 2>/dev/null"));
            const auto pages = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
            ASSERT_TRUE(pages.hasMatch()) << "nothing readable printed";
            EXPECT_EQ(pages.captured(1).toInt(), c.printedPages);
            for (const auto& key : c.absent) {
                if (!a.count(key)) continue;
                // What was not chosen goes, as lp sends it, as the queue has it.
                EXPECT_EQ(a.at(key), QueueDefault(kPdf, (key + "-default").c_str())) << key;
            }
            EXPECT_EQ(Value(a, "media", ""), "iso_a4_210x297mm");
        }
    }
}

// The default printer is an instance that prints two-sided. The set-up
// shows it so; another queue chosen shows that queue's own sides, and 両面
// clicked there is what its jobs get, and what the set-up shows again.
TEST_F(PrintJobs, ASetupThatSwitchesFromATwoSidedInstanceShowsAndSendsWhatItChose)
{
    Home home("Default kv-pdf/duplex\n");
    printing::SetPrinterBackend(nullptr);
    auto dlg = DialogOnFirstColumn(3);
    bool openedTwoSided = false;
    bool switchedOneSided = false;
    QString openedOn;
    WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        ASSERT_TRUE(printtest::WaitFor([&d] { return !d.Loading(); }));
        openedOn = d.printers->currentItem() ? d.printers->currentItem()->text(0) : QString();
        openedTwoSided = d.duplexLong->isChecked();
        ChoosePrinter(d, kPdf);
        switchedOneSided = d.noDuplex->isChecked();
        ClickBox(d.duplexLong);
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(openedOn.startsWith(QStringLiteral("kv-pdf/duplex"))) << openedOn.toStdString();
    EXPECT_TRUE(openedTwoSided);
    EXPECT_TRUE(switchedOneSided);
    ASSERT_EQ(printing::gSavedDeviceName, kPdf);

    const int job = PrintedJob(kPdf, [&] { PrintFromDialog(*dlg); });
    ASSERT_GT(job, 0);
    EXPECT_EQ(JobAttributes(job)["sides"], "two-sided-long-edge");

    bool shownAgain = false;
    WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        ASSERT_TRUE(printtest::WaitFor([&d] { return !d.Loading(); }));
        shownAgain = d.ShownPrinter() == kPdf && d.duplexLong->isChecked();
        QTest::mouseClick(d.cmdCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(shownAgain);
}

// The default printer is an instance and nothing was chosen in the set-up:
// the print dialog's and the preview's jobs get the instance's own settings.
TEST_F(PrintJobs, TheDefaultInstancesOwnSettingsHoldWhereNothingWasChosen)
{
    Home home("Default kv-ps/inst\n");
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "print dialog");
        printing::SetPrinterBackend(nullptr);
        printing::gSavedDeviceName.clear();
        auto dlg = DialogOnFirstColumn(3);
        const int job = PrintedJob(kPs, [&] { Print(*dlg, preview); });
        ASSERT_GT(job, 0);
        const auto a = JobAttributes(job);
        EXPECT_EQ(Value(a, "sides"), "two-sided-long-edge");
        EXPECT_EQ(Value(a, "print-color-mode"), "monochrome");
        EXPECT_EQ(Value(a, "copies"), "2");
        EXPECT_EQ(Value(a, "media", ""), "iso_a4_210x297mm");
    }
}

// An instance's own sides, colour and copies hold where the user chose
// nothing; the paper is the pages' own.
TEST_F(PrintJobs, AnInstancesOwnSettingsHoldWhereNothingWasChosen)
{
    const struct {
        const char* instance;
        const char* queue;
        std::map<std::string, std::string> job;
    } cases[] = {
        {"kv-ps/inst", kPs, {{"sides", "two-sided-long-edge"}, {"print-color-mode", "monochrome"}, {"copies", "2"}}},
        {"kv-raw/inst", kRaw, {{"sides", "two-sided-short-edge"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        printing::gSavedDeviceName = c.instance;
        auto dlg = DialogOnFirstColumn(3);
        const int job = PrintedJob(c.queue, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        const auto a = JobAttributes(job);
        for (const auto& [key, value] : c.job) EXPECT_EQ(Value(a, key), value) << key;
        EXPECT_EQ(Value(a, "media", ""), "iso_a4_210x297mm");
    }
}

// カラー印刷 on a queue without a printer description, which Qt takes for
// grey: the pages go in the colours of the preview.
TEST_F(PrintJobs, ColourPrintReachesARawQueueInColour)
{
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "black");
        printing::gSavedDeviceName = kRaw;
        auto dlg = DialogOnFirstColumn(0);
        dlg->findChild<QPushButton*>("cmdOpt")->click();
        auto* box = dlg->findChild<QCheckBox*>("chkColorMode");
        if (box->isChecked() != colour) ClickBox(box);
        ASSERT_EQ(box->isChecked(), colour);
        const int job = PrintedJob(kRaw, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        const auto a = JobAttributes(job);
        // Only what the queue has anyway, as lp sends it.
        if (a.count("print-color-mode"))
            EXPECT_EQ(a.at("print-color-mode"), QueueDefault(kRaw, "print-color-mode-default"));
        EXPECT_EQ(HasColour(gServer->Spooled(job)), colour);
    }
}

// The preview's print and the print dialog's go to one printer: the one the
// set-up chose, else the system's default printer as it is at the print.
TEST_F(PrintJobs, PreviewAndDialogPrintOnTheSamePrinterAfterTheDefaultChanged)
{
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kRaw).c_str()), 0);
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kPdf).c_str()), 0);
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "print dialog");
        auto dlg = DialogOnFirstColumn(3);
        EXPECT_GT(PrintedJob(kPdf, [&] { Print(*dlg, preview); }), 0);
    }
    // Chosen in the set-up: that one, whatever the default.
    printing::gSavedDeviceName = kPs;
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "chosen, preview" : "chosen, print dialog");
        auto dlg = DialogOnFirstColumn(3);
        EXPECT_GT(PrintedJob(kPs, [&] { Print(*dlg, preview); }), 0);
    }
}

// A shear report where no checked column has an "OK*" or "NG" case has no
// pages: the preview shows none and the print sends nothing.
TEST_F(PrintJobs, AShearReportWithoutPagesPrintsNothing)
{
    printing::gSavedDeviceName = kRaw;
    auto dlg = DialogOnFirstColumn(2);
    auto* list = dlg->findChild<QTreeWidget*>("lvwColumn");
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);  // a column whose shear holds
    const int before = NewestJob(kRaw);
    const int pages = PreviewPages([&] { dlg->findChild<QPushButton*>("cmdPreview")->click(); }, true);
    EXPECT_EQ(pages, 0);
    PrintFromDialog(*dlg);
    EXPECT_EQ(NewestJob(kRaw), before) << "a job without pages was sent";
    // Both prints say why nothing was printed.
    ASSERT_EQ(script.messages.size(), 2u);
    for (const auto& m : script.messages)
        EXPECT_EQ(m.text, "選ばれた柱には、せん断の判定が「OK*」か「NG」になる検討がないため、印刷するページがありません。");
}

// A preview of several pages on a default printer with a printer
// description changes no paper while the pages are drawn.
TEST_F(PrintJobs, APreviewOfManyPagesOnADescribedPrinterSaysNothing)
{
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kPs).c_str()), 0);
    Columns(8);
    auto dlg = DialogOnFirstColumn(1);
    dlg->findChild<QPushButton*>("cmdAllSelect")->click();
    ::testing::internal::CaptureStderr();
    const int pages = PreviewPages([&] { dlg->findChild<QPushButton*>("cmdPreview")->click(); });
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(err.find("Cannot be changed while printer is active"), std::string::npos) << err;
}

// ---- The set-up's list and the printer's own settings ----

// What a set-up opened from the print dialog shows once the server answered.
struct Listed {
    std::vector<std::string> names;  // as the list has them, in its order
    std::map<std::string, std::vector<std::string>> rows;  // the columns of each
    std::string current;
    std::string said;
};

Listed OpenAndRead(frmPrint& dlg)
{
    Listed out;
    WithSetupOf(dlg, [&out](printing::PrinterSetupDialog& d) {
        for (int i = 0; i < d.printers->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = d.printers->topLevelItem(i);
            const std::string name = item->data(0, Qt::UserRole).toString().toStdString();
            out.names.push_back(name);
            for (int c = 0; c < d.printers->columnCount(); ++c) out.rows[name].push_back(item->text(c).toStdString());
        }
        out.current = d.ShownPrinter();
        out.said = d.searchStatus->text().toStdString();
    });
    return out;
}

// The list holds what lpstat -e lists and the PDF file, in reading order
// whatever the letter case, each printer with its description, location and
// state in the server's own words, the default marked.
TEST_F(PrintJobs, TheSetupListsWhatTheLibraryListsInReadingOrderWithWhatTheServerSays)
{
    ASSERT_EQ(std::system("cupsdisable -r 'トナー交換のため停止' kv-stopped"), 0);
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kPs).c_str()), 0);
    auto dlg = DialogOnFirstColumn(3);
    const Listed l = OpenAndRead(*dlg);
    const std::vector<std::string> expected = {"annex_lobby", "kv-others", "kv-pdf", "kv-pdf/duplex", "kv-ps", "kv-ps/inst",
                                               "kv-raw", "kv-raw/inst", "kv-stopped", "Second_Server_Q",
                                               printing::kPdfFileName};
    EXPECT_EQ(l.names, expected);
    // What the print server's own tool lists, the same.
    QStringList byTool = QString::fromStdString(printtest::Run("lpstat -e 2>/dev/null")).split(u'\n', Qt::SkipEmptyParts);
    byTool.sort(Qt::CaseInsensitive);
    QStringList byUs;
    for (const auto& n : l.names)
        if (n != printing::kPdfFileName) byUs << QString::fromStdString(n);
    byUs.sort(Qt::CaseInsensitive);
    EXPECT_EQ(byUs, byTool);
    ASSERT_TRUE(l.rows.count("annex_lobby"));
    EXPECT_EQ(l.rows.at("annex_lobby")[2], "別館 1F ロビー");
    EXPECT_EQ(l.rows.at("annex_lobby")[3], "別館ロビーのプリンタ");
    EXPECT_EQ(l.rows.at("kv-stopped")[1], "停止中：トナー交換のため停止");
    EXPECT_EQ(l.rows.at(kPs)[0], std::string(kPs) + "（既定のプリンタ）");
    // Only the default is marked.
    for (const auto& [name, row] : l.rows)
        if (name != kPs) EXPECT_EQ(row[0].find("既定"), std::string::npos) << name;
    EXPECT_EQ(l.current, kPs);
    ASSERT_EQ(std::system("cupsenable kv-stopped"), 0);
}

// A default printer this user may not use is said, and the set-up opens on
// it, where 印刷 would go.
TEST_F(PrintJobs, ADefaultThisUserMayNotUseIsSaid)
{
    ASSERT_EQ(std::system("lpadmin -d kv-others"), 0);
    auto dlg = DialogOnFirstColumn(3);
    const Listed l = OpenAndRead(*dlg);
    EXPECT_EQ(l.current, "kv-others");
    EXPECT_NE(l.said.find("既定のプリンタ「kv-others」は、このユーザーには使えません"), std::string::npos) << l.said;
    EXPECT_NE(l.rows.at("kv-others")[1].find("このユーザーは使えません"), std::string::npos);
    // A default this user may use is not said to be unusable.
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kPs).c_str()), 0);
    const Listed again = OpenAndRead(*dlg);
    EXPECT_EQ(again.said.find("既定のプリンタ"), std::string::npos) << again.said;
}

// The generic PostScript queue's paper sources and the PDF printer's own
// options are offered; what is chosen reaches the job (the source as the
// paper's own description, which the queue's PostScript then feeds by hand)
// and shows again when the set-up is opened again.
TEST_F(PrintJobs, APrintersOwnSettingsReachTheJobAndShowAgain)
{
    auto dlg = DialogOnFirstColumn(3);
    QStringList sources;
    WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        ChoosePrinter(d, kPs);
        QComboBox* box = printtest::SettingBox(d, "media-source");
        ASSERT_TRUE(box) << "no paper source offered";
        for (int i = 0; i < box->count(); ++i) sources << box->itemText(i);
        ChooseInList(box, QStringLiteral("manual"));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    // The queue names no default source: the printer decides unless one is chosen.
    EXPECT_EQ(sources, (QStringList{QStringLiteral("プリンタの既定"), QStringLiteral("自動選択"), QStringLiteral("上段トレイ"),
                                    QStringLiteral("手差し")}));
    ASSERT_EQ(printing::gSavedDeviceName, kPs);
    const int job = PrintedJob(kPs, [&] { PrintFromDialog(*dlg); });
    ASSERT_GT(job, 0);
    const auto a = JobAttributes(job);
    ASSERT_TRUE(a.count("media-col"));
    EXPECT_NE(a.at("media-col").find("media-source=manual"), std::string::npos) << a.at("media-col");
    EXPECT_NE(a.at("media-col").find("x-dimension=21000 y-dimension=29700"), std::string::npos) << a.at("media-col");
    EXPECT_EQ(a.count("media"), 0u) << "both the paper's name and its description were sent";
    const auto printed = ReadPrinted(gServer->Printed(kPs));
    ASSERT_TRUE(printed);
    EXPECT_NE(printed->text.find("/ManualFeed true"), std::string::npos) << "the queue did not feed by hand";
    EXPECT_NEAR(printed->width, 595, 1.5);

    // The PDF printer's own options, and the source shown again.
    std::string option, value, byDefault;
    QString shownAgain;
    WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        ASSERT_TRUE(printtest::WaitFor([&d] { return !d.Loading(); }));
        if (QComboBox* box = printtest::SettingBox(d, "media-source")) shownAgain = box->currentData().toString();
        ChoosePrinter(d, kPdf);
        QComboBox* resolution = printtest::SettingBox(d, "Resolution");
        ASSERT_TRUE(resolution) << "the PDF printer's own options are not offered";
        option = "Resolution";
        byDefault = resolution->currentData().toString().toStdString();
        const int other = resolution->currentIndex() == 0 ? 1 : 0;
        value = resolution->itemData(other).toString().toStdString();
        ChooseInList(resolution, QString::fromStdString(value));
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_EQ(shownAgain, QStringLiteral("manual"));
    ASSERT_FALSE(value.empty());
    ASSERT_NE(value, byDefault);
    const int pdfJob = PrintedJob(kPdf, [&] { PrintFromDialog(*dlg); });
    ASSERT_GT(pdfJob, 0);
    const auto b = JobAttributes(pdfJob);
    EXPECT_EQ(Value(b, option), value);
    // The other queue's choice stays with it.
    EXPECT_EQ(b.count("media-col"), 0u);
}

// A raw queue runs none of the server's filters: pages per sheet and their
// order, which only those apply, are not offered, nor any setting.
TEST_F(PrintJobs, ARawQueueOffersNoLayoutItCannotApply)
{
    auto dlg = DialogOnFirstColumn(3);
    bool perSheet = true, order = true;
    int settings = -1;
    WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
        ChoosePrinter(d, kRaw);
        perSheet = d.pagesPerSheet->isEnabled();
        order = d.reverse->isEnabled();
        settings = static_cast<int>(d.settingsBox->findChildren<QComboBox*>().size());
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    EXPECT_FALSE(perSheet);
    EXPECT_FALSE(order);
    EXPECT_EQ(settings, 0);
    const int job = PrintedJob(kRaw, [&] { PrintFromDialog(*dlg); });
    ASSERT_GT(job, 0);
    const auto a = JobAttributes(job);
    EXPECT_EQ(a.count("outputorder"), 0u);
    if (a.count("number-up")) EXPECT_EQ(a.at("number-up"), "1");
}

// An instance under a queue line of the user's own settings prints as lp
// prints it: the instance's own options, not the queue line's.
TEST_F(PrintJobs, AnInstanceUnderAQueueLinePrintsAsLpPrintsIt)
{
    Home home("Dest kv-pdf sides=two-sided-short-edge number-up=2\nDest kv-pdf/inst copies=2 print-color-mode=monochrome\n");
    printing::gSavedDeviceName = "kv-pdf/inst";
    auto dlg = DialogOnFirstColumn(3);
    const int ours = PrintedJob(kPdf, [&] { PrintFromDialog(*dlg); });
    ASSERT_GT(ours, 0);
    int lps = 0;
    ASSERT_NO_FATAL_FAILURE(PrintByLp("kv-pdf/inst", lps));
    const auto a = JobAttributes(ours);
    const auto b = JobAttributes(lps);
    for (const char* key : {"copies", "sides", "number-up", "print-color-mode", "multiple-document-handling",
                            "job-hold-until", "finishings", "outputorder"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(Value(a, key), Value(b, key));
    }
    EXPECT_EQ(a.at("copies"), "2");
    EXPECT_EQ(Value(a, "sides"), Value(b, "sides"));
}

// A job is named after the project and the report, so that a queue's list
// tells whose and which it is.
TEST_F(PrintJobs, AJobIsNamedAfterTheProjectAndTheReport)
{
    model::gCond.Bukken = "テスト事務所ビル（30本）";
    printing::gSavedDeviceName = kRaw;
    const struct {
        int style;
        const char* report;
    } styles[] = {{0, "計算書"}, {1, "柱脚断面算定表"}, {3, "柱リスト"}};
    for (const auto& s : styles) {
        SCOPED_TRACE(s.report);
        auto dlg = DialogOnFirstColumn(s.style);
        const int job = PrintedJob(kRaw, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        EXPECT_EQ(JobAttributes(job)["job-name"], std::string("テスト事務所ビル（30本） - ") + s.report);
    }
}

}  // namespace

namespace {

// ---- What the set-up shows is what the job gets ----

// A queue of the test's own for one test, with a printer description the
// test writes; removed again however the test ends.
class OwnQueue {
public:
    OwnQueue(const std::string& name, const std::string& description) : name_(name)
    {
        const fs::path ppd = gServer->Dir() / (name + ".ppd");
        std::ofstream(ppd) << description;
        added_ = std::system(("lpadmin -p " + name + " -E -v file://" + gServer->Printed(name).string() + " -P '" +
                              ppd.string() + "' >/dev/null 2>&1")
                                 .c_str()) == 0;
    }
    ~OwnQueue() { std::system(("lpadmin -x " + name_ + " >/dev/null 2>&1").c_str()); }
    OwnQueue(const OwnQueue&) = delete;
    OwnQueue& operator=(const OwnQueue&) = delete;
    bool Added() const { return added_; }

private:
    std::string name_;
    bool added_ = false;
};

// A PostScript printer's description with paper types and settings of its
// own, in groups, with Japanese texts under both `ja` and `ja_JP`.
constexpr const char* kOwnDescription = R"PPD(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KVOWN.PPD"
*Manufacturer: "KV"
*Product: "(KV Office Printer)"
*ModelName: "KV Office Printer"
*ShortNickName: "KV Office Printer"
*NickName: "KV Office Printer"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: False
*DefaultColorSpace: Gray
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsLanguages: "ja ja_JP"
*OpenGroup: General/General
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A4
*PageSize A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageSize Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A4
*PageRegion A4/A4: "<</PageSize[595 842]/ImagingBBox null>>setpagedevice"
*PageRegion Letter/Letter: "<</PageSize[612 792]/ImagingBBox null>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A4
*ImageableArea A4/A4: "18 36 577 806"
*ImageableArea Letter/Letter: "18 36 594 756"
*DefaultPaperDimension: A4
*PaperDimension A4/A4: "595 842"
*PaperDimension Letter/Letter: "612 792"
*OpenUI *MediaType/Media Type: PickOne
*OrderDependency: 10 AnySetup *MediaType
*DefaultMediaType: Plain
*MediaType Plain/Plain Paper: "<</MediaType(KVPlain)>>setpagedevice"
*MediaType Labels/Labels: "<</MediaType(KVLabels)>>setpagedevice"
*MediaType Transparency/Transparency: "<</MediaType(KVFilm)>>setpagedevice"
*MediaType Office/Office Paper: "<</MediaType(KVOffice)>>setpagedevice"
*CloseUI: *MediaType
*CloseGroup: General
*OpenGroup: Security/Security
*OpenUI *KVStamp/Confidential Stamp: PickOne
*OrderDependency: 20 AnySetup *KVStamp
*DefaultKVStamp: No
*KVStamp No/No: ""
*KVStamp Yes/Yes: ""
*CloseUI: *KVStamp
*CloseGroup: Security
*OpenGroup: Saving/Saving
*OpenUI *KVToner/Toner Saving: Boolean
*OrderDependency: 20 AnySetup *KVToner
*DefaultKVToner: False
*KVToner False/Off: ""
*KVToner True/On: ""
*CloseUI: *KVToner
*CloseGroup: Saving
*ja.MediaType Office/事務用紙: ""
*ja.Translation Security/セキュリティ: ""
*ja.Translation KVStamp/機密スタンプ: ""
*ja.KVStamp No/なし: ""
*ja.KVStamp Yes/あり: ""
*ja_JP.Translation Saving/節約: ""
*ja_JP.Translation KVToner/トナー節約: ""
*ja_JP.KVToner False/しない: ""
*ja_JP.KVToner True/する: ""
*DefaultFont: Courier
*Font Courier: Standard "(002.004S)" Standard ROM
)PPD";

// The user's own paper source or type in lpoptions is what the set-up shows
// before a choice; a source or type chosen there replaces it in the job, and
// the queue's PostScript feeds and types the paper as chosen.
TEST_F(PrintJobs, APaperSourceOrTypeChosenReplacesTheUsersOwn)
{
    OwnQueue own("kv-own", kOwnDescription);
    ASSERT_TRUE(own.Added()) << "lpadmin could not add the queue of the test's own description";
    const struct {
        const char* queue;
        const char* lpoptions;
        const char* setting;
        const char* ownOption;
        const char* shownBefore;  // what the set-up shows before a choice
        const char* chosen;
        const char* printedChosen;  // in the queue's PostScript
        const char* printedOwn;
    } cases[] = {
        {kPs, "Dest kv-ps InputSlot=Upper\n", "media-source", "InputSlot", "top", "manual", "/ManualFeed true",
         "/ManualFeed false"},
        {"kv-own", "Dest kv-own MediaType=Transparency\n", "media-type", "MediaType", "transparency",
         "labels", "(KVLabels)", "(KVFilm)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        Home home(c.lpoptions);
        printing::SetPrinterBackend(nullptr);
        printing::gSavedDeviceName.clear();
        auto dlg = DialogOnFirstColumn(3);
        QString before, after;
        WithSetupOf(*dlg, [&](SetupDialog& d) {
            ChoosePrinter(d, c.queue);
            QComboBox* box = printtest::SettingBox(d, c.setting);
            ASSERT_TRUE(box) << "no " << c.setting << " offered";
            before = box->currentData().toString();
            ChooseInList(box, QString::fromLatin1(c.chosen));
            after = box->currentData().toString();
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        EXPECT_EQ(before.toStdString(), c.shownBefore);
        ASSERT_EQ(after.toStdString(), c.chosen);
        ASSERT_EQ(printing::gSavedDeviceName, c.queue);
        const int job = PrintedJob(c.queue, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        for (const auto& a : {gServer->JobAttributesByIpptool(job), JobAttributes(job)})
            EXPECT_EQ(a.count(c.ownOption), 0u) << c.ownOption << "=" << Value(a, c.ownOption);
        const auto a = JobAttributes(job);
        EXPECT_NE(Value(a, "media-col", "").find(std::string(c.setting) + "=" + c.chosen), std::string::npos)
            << Value(a, "media-col");
        const std::string printed = printtest::ReadAll(gServer->Printed(c.queue));
        EXPECT_NE(printed.find(c.printedChosen), std::string::npos) << "the queue did not print as chosen";
        EXPECT_EQ(printed.find(c.printedOwn), std::string::npos) << "the queue printed the user's own " << c.ownOption;
    }
}

// An instance's pages per sheet: the set-up shows what its jobs get, and
// they get what lp -d gives the instance: its own line's options (two pages
// a sheet), not its queue's line's, nor a line after the user's default
// line that names it already (lp reads the first line only).
TEST_F(PrintJobs, AnInstancesPagesPerSheetShowAsTheJobAndLpGetThem)
{
    const struct {
        const char* lpoptions;
        const char* perSheet;
    } cases[] = {
        {"Dest kv-pdf/two number-up=2\n", "2"},
        {"Dest kv-pdf number-up=2\nDest kv-pdf/two copies=2\n", "1"},
        {"Default kv-pdf/two\nDest kv-pdf/two number-up=2\n", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lpoptions);
        Home home(c.lpoptions);
        printing::SetPrinterBackend(nullptr);
        printing::gSavedDeviceName.clear();
        auto dlg = DialogOnFirstColumn(3);
        QString shown;
        WithSetupOf(*dlg, [&](SetupDialog& d) {
            ChoosePrinter(d, "kv-pdf/two");
            shown = d.pagesPerSheet->currentText();
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        ASSERT_EQ(printing::gSavedDeviceName, "kv-pdf/two");
        const int ours = PrintedJob(kPdf, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(ours, 0);
        int lps = 0;
        ASSERT_NO_FATAL_FAILURE(PrintByLp("kv-pdf/two", lps));
        const std::string job = Value(gServer->JobAttributesByIpptool(ours), "number-up", "1");
        EXPECT_EQ(job, Value(gServer->JobAttributesByIpptool(lps), "number-up", "1"));
        EXPECT_EQ(job, c.perSheet);
        EXPECT_EQ(shown.toStdString(), job) << "the set-up shows other than the job gets";
    }
}

// Under a locale that is not Japanese, the description's own Japanese
// texts (under `ja` and `ja_JP`) are what the set-up shows.
TEST_F(PrintJobs, TheDescriptionsJapaneseShowsInAnyLocale)
{
    OwnQueue own("kv-own", kOwnDescription);
    ASSERT_TRUE(own.Added()) << "lpadmin could not add the queue of the test's own description";
    struct Locale {
        std::string kept, lang;
        bool hadLang = false;
        Locale()
        {
            kept = std::setlocale(LC_ALL, nullptr);
            if (const char* l = std::getenv("LANG")) lang = l, hadLang = true;
            ::setenv("LANG", "C.UTF-8", 1);
            ::unsetenv("LC_ALL");
            ::unsetenv("LC_MESSAGES");
            std::setlocale(LC_ALL, "C.UTF-8");
        }
        ~Locale()
        {
            std::setlocale(LC_ALL, kept.c_str());
            if (hadLang) ::setenv("LANG", lang.c_str(), 1);
            else ::unsetenv("LANG");
        }
    } locale;
    printing::SetPrinterBackend(nullptr);
    auto dlg = DialogOnFirstColumn(3);
    std::map<std::string, std::vector<std::string>> rows;  // label: the choices
    std::vector<std::string> labels;
    WithSetupOf(*dlg, [&](SetupDialog& d) {
        ChoosePrinter(d, "kv-own");
        // The rows show once the window has handled its events.
        printtest::WaitFor([&d] {
            const auto all = d.settingsBox->findChildren<QLabel*>();
            return !all.isEmpty() && std::all_of(all.begin(), all.end(), [](QLabel* l) { return l->isVisible(); });
        });
        for (auto* l : d.settingsBox->findChildren<QLabel*>())
            if (l->isVisible()) labels.push_back(l->text().toStdString());
        for (const char* name : {"KVStamp", "KVToner", "media-type"}) {
            QComboBox* box = printtest::SettingBox(d, name);
            if (!box) continue;
            auto* label = qobject_cast<QLabel*>(d.settingsBox->layout() ? static_cast<QFormLayout*>(d.settingsBox->layout())->labelForField(box) : nullptr);
            std::vector<std::string>& row = rows[label ? label->text().toStdString() : name];
            for (int i = 0; i < box->count(); ++i) row.push_back(box->itemText(i).toStdString());
        }
    });
    // The paper types the program has words for in its own, the others in
    // the description's.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"機密スタンプ:", {"なし", "あり"}},
        {"トナー節約:", {"しない", "する"}},
        {"用紙の種類:", {"プリンタの既定", "普通紙", "ラベル", "OHP フィルム", "事務用紙"}},
    };
    EXPECT_EQ(rows, expected);
    for (const char* group : {"セキュリティ", "節約"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), group), labels.end()) << group << " is not shown";
    for (const auto& l : labels)
        EXPECT_EQ(QString::fromStdString(l).contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}"))), false) << l;
}

}  // namespace
