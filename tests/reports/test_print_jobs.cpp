// What a print server keeps for the program's jobs and what its queues print:
// a raw queue and queues with the generic PostScript and PDF printer
// descriptions, all with Letter as their own paper, the described ones
// printing into a file. The reports are A4 portrait at full size on every queue; the set-up
// dialog's copies, sides, colour, pages per sheet and order reach the job;
// an instance's own settings hold where the user chose nothing; every print
// goes to the printer the set-up chose.
#include "model/globals.h"
#include "platform/qt/japanese.h"
#include "platform/qt/print_control.h"
#include "reports/frmPreview.h"
#include "reports/frmPrint.h"
#include "reports/install_print.h"
#include "reports/printers.h"
#include "reports/report_common.h"
#include "reports/shear_page.h"
#include "tests/reports/print_commands.h"
#include "tests/reports/private_print_server.h"
#include "tests/reports/report_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cups/cups.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using reporttest::PrintFromDialog;
using reporttest::PrintFromPreview;

constexpr const char* kRaw = "kv-raw";
constexpr const char* kPs = "kv-ps";
constexpr const char* kPdf = "kv-pdf";
constexpr const char* kPdfDescription = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";

printtest::PrivatePrintServer* gServer = static_cast<printtest::PrivatePrintServer*>(
    ::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kRaw, "-v file:///dev/null -o media-default=na_letter_8.5x11in"},
         {kPs, "-v file://{out}/kv-ps.out -m drv:///sample.drv/generic.ppd -o PageSize=Letter"},
         {kPdf, std::string("-v file://{out}/kv-pdf.out -P ") + kPdfDescription + " -o PageSize=Letter"}},
        "Dest kv-ps/inst media=iso_a3_297x420mm sides=two-sided-long-edge copies=2 print-color-mode=monochrome\n"
        "Dest kv-raw/inst sides=two-sided-short-edge\n")));

// What a command printed on its standard output.
std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buf{};
        while (const size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
        ::pclose(p);
    }
    return out;
}

bool Have(const char* tool) { return !Run(std::string("command -v ") + tool + " 2>/dev/null").empty(); }

// The newest job of a queue, 0 for none.
int NewestJob(const char* queue)
{
    cups_job_t* jobs = nullptr;
    const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < n; ++i) newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(n, jobs);
    return newest;
}

// The job's attributes as the server keeps them, each value as text.
std::map<std::string, std::string> JobAttributes(int job)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    std::map<std::string, std::string> out;
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response) return out;
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (!ippGetName(a) || ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        char value[1024];
        ippAttributeString(a, value, sizeof value);
        out[ippGetName(a)] = value;
    }
    ippDelete(response);
    return out;
}

// A default of the queue as the server keeps it ("print-color-mode-default").
std::string QueueDefault(const char* queue, const char* name)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    const std::string uri = std::string("ipp://localhost/printers/") + queue;
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    std::string out;
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    if (!response) return out;
    if (ipp_attribute_t* a = ippFindAttribute(response, name, IPP_TAG_ZERO)) {
        char value[1024];
        ippAttributeString(a, value, sizeof value);
        out = value;
    }
    ippDelete(response);
    return out;
}

// Waits until the job has printed (or ended otherwise); its final state.
int WaitForJob(int job)
{
    for (int i = 0; i < 1800; ++i) {  // three minutes: the filters of a loaded machine are slow
        const auto a = JobAttributes(job);
        const auto it = a.find("job-state");
        if (it != a.end() && (it->second == "completed" || it->second == "aborted" || it->second == "canceled"))
            return it->second == "completed" ? IPP_JSTATE_COMPLETED : IPP_JSTATE_ABORTED;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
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
    {
        std::ifstream in(file, std::ios::binary);
        p.text.assign(std::istreambuf_iterator<char>(in), {});
    }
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

class PrintJobs : public reporttest::ReportProgram {
protected:
    void SetUp() override
    {
        if (!gServer->Reason().empty()) GTEST_SKIP() << gServer->Reason();
        for (const char* tool : {"pdfinfo", "gs", "ps2pdf", "pdftoppm"})
            if (!Have(tool)) GTEST_SKIP() << "no " << tool << " to read what the queues printed";
        if (!fs::exists(kPdfDescription)) GTEST_SKIP() << "no generic PDF printer description";
        ReportProgram::SetUp();
        ui::InstallJapanese(*qApp);  // as the program does at its start
        reports::SetPrinterBackend(nullptr);
        reports::CurrentPrinterBackend().setJobOptions({});  // nothing chosen yet
        kept_ = reports::ShearPicture();
        InstallReportPages();
        Columns(2);
        ShearNG(1);
    }
    void TearDown() override
    {
        if (!gServer->Reason().empty() || IsSkipped()) return;
        reports::gSavedDeviceName.clear();
        reports::SetShearPictureSource(kept_);
        ReportProgram::TearDown();
    }

    // The print dialog on column 1, the style chosen.
    std::unique_ptr<frmPrint> Dialog(int style)
    {
        auto dlg = std::make_unique<frmPrint>();
        dlg->findChild<QRadioButton*>(("optStyle_" + std::to_string(style)).c_str())->setChecked(true);
        auto* list = dlg->findChild<QTreeWidget*>("lvwColumn");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, i == 0 ? Qt::Checked : Qt::Unchecked);
        return dlg;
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
        EXPECT_EQ(WaitForJob(job), IPP_JSTATE_COMPLETED) << "job " << job;
        return job;
    }

private:
    reports::ShearPictureSource kept_;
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
                reports::gSavedDeviceName = queue;
                auto dlg = Dialog(style);
                const int job = PrintedJob(queue, [&] { preview ? PrintFromPreview(*dlg) : PrintFromDialog(*dlg); });
                ASSERT_GT(job, 0);
                const auto a = JobAttributes(job);
                EXPECT_EQ(a.count("media") ? a.at("media") : "", "iso_a4_210x297mm");
                EXPECT_EQ(a.count("orientation-requested") ? a.at("orientation-requested") : "", "portrait");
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
// the user chose there on the job the print dialog sends next.
struct SetupChoice {
    const char* name;
    int copies;
    bool collate;
    const char* duplexButton;  // in the options tab
    const char* colourButton;
    bool reverse;
    int pagesPerSheetIndex;  // in the properties dialog; 0 leaves one
    std::map<std::string, std::string> job;
};

// A click on a check or radio button where a user clicks it: its box.
void ClickBox(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }

void ChooseInSetupDialog(const SetupChoice& c, std::vector<std::string>* faults, bool* rangeShown,
                         QString* confirmText)
{
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        auto* printers = dialog->findChild<QComboBox*>("printers");
        printers->setCurrentIndex(printers->findText(kPdf));
        // Open the options, then set copies, collation, order, sides, colour.
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text().contains(QStringLiteral("オプション"))) QTest::mouseClick(b, Qt::LeftButton);
        auto* copies = dialog->findChild<QSpinBox*>("copies");
        copies->selectAll();
        QTest::keyClicks(copies, QString::number(c.copies));
        auto* collate = dialog->findChild<QCheckBox*>("collate");
        if (collate->isChecked() != c.collate) ClickBox(collate);
        auto* reverse = dialog->findChild<QCheckBox*>("reverse");
        if (reverse->isChecked() != c.reverse) ClickBox(reverse);
        auto* tabs = dialog->findChild<QTabWidget*>("tabs");
        tabs->setCurrentWidget(dialog->findChild<QWidget*>("optionsTab"));
        QApplication::processEvents();  // the tab laid out, as a user sees it before a click
        ClickBox(dialog->findChild<QRadioButton*>(c.duplexButton));
        ClickBox(dialog->findChild<QRadioButton*>(c.colourButton));
        *rangeShown = dialog->findChild<QWidget*>("gbPrintRange")->isVisible();
        const auto words = [faults](QWidget* window) {
            static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
            for (auto* w : window->findChildren<QWidget*>()) {
                if (!w->isVisible() || w->objectName() == "type" || w->objectName() == "location") continue;
                QString t;
                if (auto* b = qobject_cast<QAbstractButton*>(w)) t = b->text();
                else if (auto* l = qobject_cast<QLabel*>(w)) t = l->text();
                else if (auto* g = qobject_cast<QGroupBox*>(w)) t = g->title();
                if (word.match(t).hasMatch()) faults->push_back(t.toStdString());
            }
            for (auto* bar : window->findChildren<QTabBar*>())
                for (int i = 0; i < bar->count(); ++i)
                    if (bar->isVisible() && word.match(bar->tabText(i)).hasMatch())
                        faults->push_back(bar->tabText(i).toStdString());
            // Nothing the set-up cannot pass to the jobs.
            for (const char* hidden : {"gbPrintRange", "topMargin"})
                if (auto* w = window->findChild<QWidget*>(hidden); w && w->isVisible()) faults->push_back(hidden);
        };
        const fs::path samples = fs::path(KV_TEST_OUT_DIR) / "dialogs";
        fs::create_directories(samples);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            words(dialog);
            // For a person to look at.
            dialog->grab().save(QString::fromStdString((samples / ("print_setup_" + std::to_string(i) + ".png")).string()));
        }
        // Pages per sheet in the printer's properties.
        QTimer::singleShot(0, [=] {
            auto* props = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!props || props == dialog) return;
            auto* pages = props->findChild<QTabWidget*>();
            for (int i = 0; pages && i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                // The printer description's own options speak its language.
                if (pages->tabText(i) != QStringLiteral("詳細設定")) words(props);
                props->grab().save(QString::fromStdString(
                    (fs::path(KV_TEST_OUT_DIR) / "dialogs" / ("print_setup_properties_" + std::to_string(i) + ".png"))
                        .string()));
            }
            if (pages) pages->setCurrentIndex(0);
            if (auto* perSheet = props->findChild<QComboBox*>("pagesPerSheetCombo"))
                perSheet->setCurrentIndex(c.pagesPerSheetIndex);
            props->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        QTest::mouseClick(dialog->findChild<QPushButton*>("properties"), Qt::LeftButton);
        auto* ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
        *confirmText = ok->text();
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}

TEST_F(PrintJobs, WhatTheSetupDialogShowsReachesTheJob)
{
    const SetupChoice choices[] = {
        {"two copies collated, long edge, two pages a sheet, reverse", 2, true, "duplexLong", "color", true, 1,
         {{"copies", "2"},
          {"multiple-document-handling", "separate-documents-collated-copies"},
          {"sides", "two-sided-long-edge"},
          {"number-up", "2"},
          {"outputorder", "reverse"}}},
        {"three copies not collated, short edge, grey", 3, false, "duplexShort", "grayscale", false, 0,
         {{"copies", "3"},
          {"multiple-document-handling", "separate-documents-uncollated-copies"},
          {"sides", "two-sided-short-edge"},
          {"print-color-mode", "monochrome"}}},
    };
    for (const SetupChoice& c : choices) {
        SCOPED_TRACE(c.name);
        auto dlg = Dialog(3);
        std::vector<std::string> faults;
        bool rangeShown = true;
        QString confirmText;
        ChooseInSetupDialog(c, &faults, &rangeShown, &confirmText);
        QTest::mouseClick(dlg->findChild<QPushButton*>("cmdPrOption"), Qt::LeftButton);
        ASSERT_EQ(reports::gSavedDeviceName, kPdf);
        EXPECT_EQ(confirmText.toStdString(), "決定");
        EXPECT_FALSE(rangeShown) << "a page range the set-up cannot take";
        for (const auto& fault : faults) ADD_FAILURE() << "the set-up dialog shows: " << fault;

        const int job = PrintedJob(kPdf, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        const auto a = JobAttributes(job);
        for (const auto& [key, value] : c.job) EXPECT_EQ(a.count(key) ? a.at(key) : "(none)", value) << key;
        EXPECT_EQ(a.count("media") ? a.at("media") : "", "iso_a4_210x297mm");
        // The preview's print sends the same job.
        const int again = PrintedJob(kPdf, [&] { PrintFromPreview(*dlg); });
        ASSERT_GT(again, 0);
        const auto b = JobAttributes(again);
        for (const auto& [key, value] : c.job) EXPECT_EQ(b.count(key) ? b.at(key) : "(none)", value) << key;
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
    const QStringList names = QPrinterInfo::availablePrinterNames();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.instance);
        ASSERT_TRUE(names.contains(c.instance)) << names.join(',').toStdString();
        reports::gSavedDeviceName = c.instance;
        auto dlg = Dialog(3);
        const int job = PrintedJob(c.queue, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        const auto a = JobAttributes(job);
        for (const auto& [key, value] : c.job) EXPECT_EQ(a.count(key) ? a.at(key) : "(none)", value) << key;
        EXPECT_EQ(a.count("media") ? a.at("media") : "", "iso_a4_210x297mm");
    }
}

// カラー印刷 on a queue without a printer description, which Qt takes for
// grey: the pages go in the colours of the preview.
TEST_F(PrintJobs, ColourPrintReachesARawQueueInColour)
{
    for (const bool colour : {true, false}) {
        SCOPED_TRACE(colour ? "colour" : "black");
        reports::gSavedDeviceName = kRaw;
        auto dlg = Dialog(0);
        dlg->findChild<QPushButton*>("cmdOpt")->click();
        auto* box = dlg->findChild<QCheckBox*>("chkColorMode");
        if (box->isChecked() != colour) ClickBox(box);
        ASSERT_EQ(box->isChecked(), colour);
        const int job = PrintedJob(kRaw, [&] { PrintFromDialog(*dlg); });
        ASSERT_GT(job, 0);
        const auto a = JobAttributes(job);
        EXPECT_EQ(a.count("print-color-mode"), 0u) << a.at("print-color-mode");
        EXPECT_EQ(HasColour(gServer->Spooled(job)), colour);
    }
}

// The preview's print and the print dialog's go to one printer: the one the
// set-up chose, else the system's default printer as it is at the print.
TEST_F(PrintJobs, PreviewAndDialogPrintOnTheSamePrinterAfterTheDefaultChanged)
{
    // The program started when the raw queue was the default.
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kRaw).c_str()), 0);
    reports::CurrentPrinter().setPrinterName(kRaw);
    ASSERT_EQ(reports::CurrentPrinter().printerName().toStdString(), kRaw);
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kPdf).c_str()), 0);
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "preview" : "print dialog");
        auto dlg = Dialog(3);
        EXPECT_GT(PrintedJob(kPdf, [&] { preview ? PrintFromPreview(*dlg) : PrintFromDialog(*dlg); }), 0);
        EXPECT_EQ(reports::CurrentPrinter().printerName().toStdString(), kRaw) << "the program's printer moved";
    }
    // Chosen in the set-up: that one, whatever the default.
    reports::gSavedDeviceName = kPs;
    for (const bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "chosen, preview" : "chosen, print dialog");
        auto dlg = Dialog(3);
        EXPECT_GT(PrintedJob(kPs, [&] { preview ? PrintFromPreview(*dlg) : PrintFromDialog(*dlg); }), 0);
    }
}

// A shear report where no checked column has an "OK*" or "NG" case has no
// pages: the preview shows none and the print sends nothing.
TEST_F(PrintJobs, AShearReportWithoutPagesPrintsNothing)
{
    reports::gSavedDeviceName = kRaw;
    auto dlg = Dialog(2);
    auto* list = dlg->findChild<QTreeWidget*>("lvwColumn");
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    list->topLevelItem(1)->setCheckState(0, Qt::Checked);  // a column whose shear holds
    int pages = -1;
    QTimer::singleShot(0, [&pages] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        pages = preview->findChild<QPrintPreviewWidget*>("VSPrinter1")->pageCount();
        preview->findChild<QPushButton*>("cmdPrint")->click();
        preview->close();
    });
    const int before = NewestJob(kRaw);
    dlg->findChild<QPushButton*>("cmdPreview")->click();
    EXPECT_EQ(pages, 0);
    PrintFromDialog(*dlg);
    EXPECT_EQ(NewestJob(kRaw), before) << "a job without pages was sent";
    EXPECT_TRUE(script.messages.empty());
}

// A preview of several pages on a default printer with a printer
// description changes no paper while the pages are drawn.
TEST_F(PrintJobs, APreviewOfManyPagesOnADescribedPrinterSaysNothing)
{
    ASSERT_EQ(std::system((std::string("lpadmin -d ") + kPs).c_str()), 0);
    Columns(8);
    auto dlg = Dialog(1);
    dlg->findChild<QPushButton*>("cmdAllSelect")->click();
    int pages = 0;
    ::testing::internal::CaptureStderr();
    QTimer::singleShot(0, [&pages] {
        auto* preview = qobject_cast<reports::frmPreview*>(QApplication::activeModalWidget());
        if (!preview) return;
        pages = preview->findChild<QPrintPreviewWidget*>("VSPrinter1")->pageCount();
        preview->close();
    });
    dlg->findChild<QPushButton*>("cmdPreview")->click();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(pages, 3);
    EXPECT_EQ(err.find("Cannot be changed while printer is active"), std::string::npos) << err;
}

}  // namespace
