// A window that prints: it builds its whole document on the page control it
// is given, so that a preview and a print of the same choices are alike.
// The document may also be made a part at a time, so that the window that
// waits for it stays alive: a preview shows its first pages while the rest
// are made, and a print's wait window offers 中止 while its pages are made.
#pragma once

#include "printing/print_command.h"

#include <chrono>
#include <memory>
#include <string>

namespace vbqt {
class PageTarget;
class PrintControl;
}  // namespace vbqt

namespace reports {

// A document being made on a page target.
class PrintRun {
public:
    virtual ~PrintRun() = default;
    // Makes the next part; false once the document is ended. A run given up
    // before (destroyed) ends its document with the pages made so far and
    // puts back what it changed, as a run that fails does.
    virtual bool Step() = 0;
    // Once Step gave false: false when a failure was told on the way.
    virtual bool Whole() const = 0;
};

class IPrintForm {
public:
    virtual ~IPrintForm() = default;
    // Starts the document on target, draws every page and ends it; mode is
    // the owner's (the print dialog's report style), which it may ignore.
    // False when a failure was told on the way: the target then holds only
    // the pages drawn before it.
    virtual bool psub_Print(vbqt::PageTarget& target, int mode) = 0;
    // The same document a part at a time; by default in one part.
    virtual std::unique_ptr<PrintRun> StartPrint(vbqt::PageTarget& target, int mode);
    // The report's name, for the job and the PDF file ("計算書").
    virtual std::string ReportName(int mode) const
    {
        (void)mode;
        return "印刷";
    }
    // Why a document of that mode has no pages, for the user.
    virtual std::string NothingToPrintText(int mode) const
    {
        (void)mode;
        return printing::kNothingToPrintText;
    }
};

// Makes the whole of the run; its Whole().
bool MakeAll(PrintRun& run);

// Makes parts of the run for about `budget`, at least one; true once the
// document is ended.
bool MakeFor(PrintRun& run, std::chrono::milliseconds budget);

// Makes the rest of a print's document: quietly at first, then under the
// wait window, which says which page of `document` is being made and offers
// 中止. False when the wait was given up (中止, or the program ends): the
// run is left where it stopped, and nothing is to be printed.
bool MakeWithWait(PrintRun& run, const vbqt::PrintControl& document);

}  // namespace reports
