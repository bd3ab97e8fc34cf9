// The PDF file among the printers: with no print server at all, 印刷 asks
// where and writes exactly the preview's pages on A4; an existing file is
// replaced only by a whole new one, so a full or read-only disk is told and
// leaves the old file as it was.
#include "model/globals.h"
#include "printing/pdf_file.h"
#include "printing/printers.h"
#include "reports/frmPrint.h"
#include "tests/printing/command_output.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/printing_program.h"

#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using reporttest::PrintFromDialog;
using reporttest::PrintFromPreview;

using printtest::Run;

// pdfinfo's page count and the size of every page, in points.
struct PdfPages {
    int count = 0;
    std::vector<std::pair<double, double>> sizes;
};

PdfPages PagesOf(const fs::path& pdf)
{
    PdfPages out;
    const QString info = QString::fromStdString(Run("pdfinfo -f 1 -l 999 '" + pdf.string() + "' 2>/dev/null"));
    const auto pages = QRegularExpression(QStringLiteral(R"(Pages:\s+(\d+))")).match(info);
    if (pages.hasMatch()) out.count = pages.captured(1).toInt();
    auto it = QRegularExpression(QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+))")).globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        out.sizes.emplace_back(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return out;
}

class PdfFile : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        if (!printtest::Have("pdfinfo")) GTEST_SKIP() << "no pdfinfo to read the file back";
        StartPrinting(8);
        model::gCond.Bukken = "テスト事務所ビル";
        dir_ = fs::temp_directory_path() / ("kv pdf " + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        model::gFileDir = dir_.string();
        printing::gSavedDeviceName = printing::kPdfFileName;
    }
    void TearDown() override
    {
        if (IsSkipped()) return;
        if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
        std::error_code ec;
        fs::remove_all(dir_, ec);
        model::gFileDir.clear();
        PrintingProgram::TearDown();
    }

    std::unique_ptr<frmPrint> Dialog(int style)
    {
        auto dlg = std::make_unique<frmPrint>();
        dlg->findChild<QRadioButton*>(("optStyle_" + std::to_string(style)).c_str())->setChecked(true);
        dlg->findChild<QPushButton*>("cmdAllSelect")->click();
        return dlg;
    }

    // The pages the preview shows for the dialog's choices.
    static int PreviewPages(frmPrint& dlg)
    {
        return reporttest::PreviewPages([&dlg] { dlg.findChild<QPushButton*>("cmdPreview")->click(); });
    }

    // A small file system of its own at the test's folder.
    bool Mount(const char* options)
    {
        mounted_ = ::mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
        return mounted_;
    }
    bool Remount(unsigned long flags, const char* options)
    {
        return ::mount("tmpfs", dir_.c_str(), "tmpfs", MS_REMOUNT | flags, options) == 0;
    }

    fs::path dir_;
    bool mounted_ = false;
};

// From the print dialog and from the preview: the file is proposed under the
// project's and the report's name in the project's folder, and holds the
// preview's pages, every one A4 portrait; no print server is asked.
TEST_F(PdfFile, HoldsThePreviewsPagesOnA4UnderTheReportsName)
{
    const struct {
        int style;
        const char* report;
    } styles[] = {{1, "柱脚断面算定表"}, {3, "柱リスト"}, {0, "計算書"}};
    for (const auto& s : styles) {
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(std::string(s.report) + (preview ? " preview" : " print dialog"));
            auto dlg = Dialog(s.style);
            const int shown = PreviewPages(*dlg);
            ASSERT_GT(shown, 0);
            const fs::path target = dir_ / (std::string(s.report) + (preview ? "-p" : "-d") + ".pdf");
            script.files.push_back(target.string());
            script.fileRequests.clear();
            script.messages.clear();
            preview ? PrintFromPreview(*dlg) : PrintFromDialog(*dlg);
            ASSERT_EQ(script.fileRequests.size(), 1u);
            EXPECT_TRUE(script.fileRequests[0].save);
            EXPECT_EQ(script.fileRequests[0].fileName, (dir_ / (std::string("テスト事務所ビル - ") + s.report + ".pdf")).string());
            EXPECT_TRUE(script.messages.empty()) << script.messages.front().text;
            const PdfPages pages = PagesOf(target);
            EXPECT_EQ(pages.count, shown);
            ASSERT_EQ(pages.sizes.size(), static_cast<std::size_t>(shown));
            for (const auto& [w, h] : pages.sizes) {
                EXPECT_NEAR(w, 595.28, 0.5);
                EXPECT_NEAR(h, 841.89, 0.5);
            }
            ASSERT_FALSE(script.notices.empty());
            EXPECT_NE(script.notices.back().find(target.string()), std::string::npos) << script.notices.back();
        }
    }
}

// The user gives the file dialog up: nothing is written, nothing told.
TEST_F(PdfFile, AFileDialogGivenUpWritesNothing)
{
    auto dlg = Dialog(3);
    PrintFromDialog(*dlg);
    ASSERT_EQ(script.fileRequests.size(), 1u);
    EXPECT_TRUE(script.messages.empty());
    EXPECT_TRUE(fs::is_empty(dir_));
}

// An existing file is asked about, and where the disk cannot take the new
// one the user is told so with the file's name and the old file stays whole.
TEST_F(PdfFile, AnOldFileStaysAsItWasWhereTheDiskCannotTakeTheNewOne)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    ASSERT_TRUE(Mount("size=64k")) << "no small disk";
    const fs::path target = dir_ / "old.pdf";
    const std::string old = "%PDF-1.4 the old file\n%%EOF\n";
    std::ofstream(target, std::ios::binary) << old;
    const struct {
        const char* name;
        std::function<bool()> make;
        const char* said;
    } disks[] = {
        {"a full disk", [] { return true; }, "ディスクがいっぱい"},
        {"a read-only disk", [this] { return Remount(MS_RDONLY, "size=64k"); }, "読み取り専用"},
    };
    for (const auto& d : disks) {
        SCOPED_TRACE(d.name);
        ASSERT_TRUE(d.make());
        auto dlg = Dialog(0);  // eight calculation sheets: far more than 64 KB
        script.files.push_back(target.string());
        script.answers.push_back(ui::Answer::Yes);  // replace it
        script.messages.clear();
        script.questions.clear();
        PrintFromDialog(*dlg);
        ASSERT_EQ(script.questions.size(), 1u) << "the existing file was not asked about";
        ASSERT_EQ(script.messages.size(), 1u);
        EXPECT_NE(script.messages[0].text.find(target.string()), std::string::npos) << script.messages[0].text;
        EXPECT_NE(script.messages[0].text.find(d.said), std::string::npos) << script.messages[0].text;
        EXPECT_EQ(printtest::ReadAll(target), old);
        // Nothing of the new file is left beside it.
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++files;
        EXPECT_EQ(files, 1u);
    }
}

}  // namespace
