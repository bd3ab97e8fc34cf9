// Talks to the print server through its own library, never waiting on it for
// long: the server may refuse a job, stop answering, answer slowly, drop the
// link or not run at all, and the user is told which.
//
// Every conversation runs on a thread of its own while the calling thread
// waits through ui::Current().wait, which says what is waited for and offers
// 中止, so the window stays alive. Each request and each piece of a document
// must be answered within the patience; an answer is the sign that the server
// lives, so a slow server that answers is waited for and a silent one is not.
// A wait that ends (silence, 中止, the program ending) leaves the library's
// call behind on its thread, which stops at its next step: the calling thread
// never waits for it.
//
// Qt's own print support asks the print server on the GUI thread and waits on
// it for minutes; it is kept away from the server (KeepQtPrintSupportOffTheServer)
// and used for drawing pages only.
#pragma once

#include "reports/printers.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace reports {

// How long the print server may take to answer one request, or to take one
// piece of a document, before the program gives up on it.
std::chrono::milliseconds PrintServerPatience();
// Tests shorten it.
void SetPrintServerPatience(std::chrono::milliseconds patience);

// Points Qt's print support on the calling thread (the GUI thread) at no
// print server: it then finds no printers at once and prints to PDF, which is
// all the program asks of it. Call before the first QPrinter is made.
void KeepQtPrintSupportOffTheServer();

// One printer as the jobs see it: a queue of the server, or an instance of
// one that the user's own settings (lpoptions) define.
struct PrinterInfo {
    std::string name;  // "queue" or "queue/instance"
    std::string queue;
    std::string instance;
    std::string info;  // the queue's description
    std::string location;
    std::string makeAndModel;
    int state = 3;  // 3 idle, 4 printing, 5 stopped
    bool accepting = true;
    // What a job gets when it asks for nothing: the queue's own defaults
    // with the user's own options for it over them; by job attribute name
    // ("sides", "print-color-mode", "copies", "number-up",
    // "multiple-document-handling", "media", "outputorder").
    std::map<std::string, std::string> defaults;
    // What the queue takes; empty: not said.
    std::vector<std::string> media;
    std::vector<std::string> sides;
    std::vector<std::string> colourModes;
    std::vector<int> numberUp;
    std::vector<std::string> documentHandling;
    int copiesMax = 1;
    // The user's own options for it, which every job of it carries.
    PrintOptions own;

    // The effective default of an attribute; empty when there is none.
    std::string Default(const std::string& attribute) const;
    // The same as a number; `fallback` when there is none.
    int DefaultNumber(const std::string& attribute, int fallback) const;
    bool TakesA4() const;
};

struct PrinterList {
    std::vector<PrinterInfo> printers;
    std::string defaultName;  // empty: the server and the user name none

    const PrinterInfo* Find(const std::string& name) const;
};

// Printer names as the print server compares them: letter case ignored.
bool SamePrinterName(const std::string& a, const std::string& b);

// The "sides" attribute of a duplex code of PrinterSetup (1 one-sided, 2 long
// edge, 3 short edge); nullptr for another code.
const char* SidesOfDuplex(int32_t duplex);

// The printers of the server with what they take, and the default one.
// Throws a model::Failure when the server cannot be asked.
PrinterList ListPrinters();

// The default printer ("name" or "name/instance") as it is now; empty when
// there is none.
std::string DefaultQueue();

// Submits the PDF `document` to `printer` ("name" or "name/instance"; empty:
// the default printer of the moment) under `title`, with the printer's own
// options and then `options`, in steps each checked: the queue there and
// taking jobs, the job made, the document sent whole and answered, and the
// job then held by the server with its document. Returns the job number.
// Anything less is a model::Failure, and a job made is cancelled, at once or,
// when the server does not answer, as soon as it answers again.
int SubmitPrintJob(const std::string& printer, std::string_view document, const std::string& title,
                   const PrintOptions& options);

// Jobs the program gave up on that the server may still hold open.
std::size_t GivenUpJobs();
// Cancels what it can of them within `bound`, without a window; for the end
// of the program.
void CancelGivenUpJobs(std::chrono::milliseconds bound);

}  // namespace reports
