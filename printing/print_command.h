// The print command of the print dialog and the preview: the pages go to the
// printer chosen in the set-up (the default printer of the moment while none
// was chosen) or to the PDF file, and the user is told what became of them.
#pragma once

#include <string>

namespace vbqt {
class PrintControl;
}

namespace printing {

// What is said of a document without pages where nothing more is known.
inline constexpr const char* kNothingToPrintText = "印刷するページがありません。";

struct PrintWords {
    std::string title = "印刷プレビュー";  // of the messages
    std::string failedText = "印刷できませんでした。\r";
    std::string emptyText = kNothingToPrintText;
    std::string reportName = "印刷";  // in the job's name and the PDF file's
};

// The job's name: the project's and the report's ("物件名 - 計算書").
std::string JobName(const std::string& reportName);

// Prints the document, its pages with their own paper, and leaves the
// program's printer as it was. Every outcome is told once: a document
// without pages, a job the printer does not print now (with the server's
// reason), a failure (with its cause), a job that may have arrived; a job
// handed over is told in a short notice. A print the user gave up with
// 中止 says nothing more. Before it, a job of an earlier print that may
// have arrived is looked for by its identity: a print of the same report to
// the same printer asks whether to print (いいえ first), saying whether the
// server holds that job or that this could not be found out; any other
// print goes on, and its notice tells the earlier job's state.
void PrintOnChosenPrinter(vbqt::PrintControl& document, const PrintWords& words);

}  // namespace printing
