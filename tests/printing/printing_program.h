// The program on the sample catalogue, ready to print as it is at its start:
// its printer choice as at its start (nothing chosen), the report pages
// installed, the project n copies of its first column.
#pragma once

#include "platform/qt/japanese.h"
#include "printing/job_follower.h"
#include "printing/printers.h"
#include "reports/install_print.h"
#include "reports/shear_page.h"
#include "tests/printing/kept_process.h"
#include "tests/printing/print_commands.h"
#include "tests/reports/report_fixture.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace printtest {

class PrintingProgram : public reporttest::ReportProgram {
protected:
    // Call from SetUp once the test knows it can run.
    void StartPrinting(int columns = 1)
    {
        ReportProgram::SetUp();
        ui::InstallJapanese(*qApp);  // as the program does at its start
        printing::SetPrinterBackend(nullptr);
        printing::CurrentPrinterBackend().setJobOptions({});  // nothing chosen yet
        kept_ = reports::ShearPicture();
        started_ = true;
        InstallReportPages();
        Columns(columns);
    }
    // A test skipped after its start is put back as any other.
    void TearDown() override
    {
        if (!started_) return;
        // What a test printed is neither followed nor looked for after it.
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
        printing::gSavedDeviceName.clear();
        reports::SetShearPictureSource(kept_);
        ReportProgram::TearDown();
        PutBackProcess();
    }
    // The environment, the patience and the event loops as they were before
    // the test; a derived TearDown that talks to the server calls it first.
    void PutBackProcess() const { process_.PutBack(); }

    // Prints the one-page list of column 1 from the print dialog on `queue`.
    void PrintList(const char* queue)
    {
        printing::gSavedDeviceName = queue;
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        script.messages.clear();
        script.notices.clear();
        reporttest::PrintFromDialog(*dlg);
    }
    // What the user was told, for a failure's text.
    std::string Told() const
    {
        std::string all;
        for (const auto& m : script.messages) all += "[message] " + m.text + "\n";
        for (const auto& n : script.notices) all += "[notice] " + n + "\n";
        return all;
    }

private:
    reports::ShearPictureSource kept_;
    bool started_ = false;
    KeptProcess process_;
};

// The user's own printer options for one test, as lpoptions writes them, in
// a home folder of its own under `dir`.
class UserOptions {
public:
    UserOptions(const std::filesystem::path& dir, const std::string& lpoptions)
    {
        if (const char* h = std::getenv("HOME")) kept_ = h;
        const std::filesystem::path home = dir / ("home-" + std::to_string(++count_));
        std::filesystem::create_directories(home / ".cups");
        std::ofstream(home / ".cups" / "lpoptions") << lpoptions;
        ::setenv("HOME", home.c_str(), 1);
    }
    ~UserOptions()
    {
        if (kept_) ::setenv("HOME", kept_->c_str(), 1);
        else ::unsetenv("HOME");
    }
    UserOptions(const UserOptions&) = delete;
    UserOptions& operator=(const UserOptions&) = delete;

private:
    std::optional<std::string> kept_;
    static inline int count_ = 0;
};

}  // namespace printtest
