// What a printer is doing, as the print server says it in the printer's
// state reasons (printer-state-reasons): the ones people need, in their
// words; any other in the server's own words (printer-state-message). The
// job's look after a print and the set-up's list tell the same.
#pragma once

#include <string>
#include <vector>

namespace printing {

struct PrinterCondition {
    // What to tell, in sentences without a closing mark; empty: nothing.
    std::string text;
    // The printer cannot print now (no paper, a jam, a cover open, offline):
    // a job waits until someone sees to it.
    bool blocks = false;
    // What stops it, one entry a condition (reasons that say the same are
    // one), so that each is told once.
    std::vector<std::string> blocking;
    // The printer takes no job (offline, in any severity), or its device is
    // being reached (connecting-to-device): signs that the printer does not
    // answer, which the caller tells once they last.
    bool offline = false;
    bool connecting = false;
};

// `reasons` as the server gives them ("media-empty-error", "offline-report",
// "none"); `message` the server's printer-state-message. A reason stops the
// printer only as an error: its keyword ends in "-error", or in no severity
// at all, which the protocol reads as an error; a "-warning" or "-report"
// is told in words of its own (what the printer warns of, what it
// reported), saying no more than the keyword does, but never stops it. A
// stopped queue's "paused" is its state, said by the caller; its message is
// still told.
PrinterCondition ConditionOf(const std::vector<std::string>& reasons, const std::string& message);

// The items of a comma-separated list, as the library's options give a
// list of keywords; empty items dropped.
std::vector<std::string> SplitList(const std::string& list);
// The reasons of such a list, without "none".
std::vector<std::string> SplitReasons(const std::string& list);

// A reason's keyword without its severity (-error, -warning, -report).
std::string ReasonKeyword(const std::string& reason);

// Whether `message` (printer-state-message) is what the server's backends
// say while they cannot reach the printer: connecting to it, looking for
// it, and the warnings between their tries ("unavailable", "unreachable",
// "not responding", "not connected"). A backend writes them in the job's
// language: English, Japanese, or any language of the message catalogs of
// the print server's library on this computer (LOCALEDIR, as the library
// reads it). What a backend says once the printer has the job ("Waiting for
// printer to finish.", its progress) is none of them. The words a backend
// says while the printer refuses its link or says it is busy ("The printer
// is in use.") are among them: from the server's side a printer at another
// job cannot be told from one that does not answer.
bool SaysPrinterUnreachable(const std::string& message);
// Whether `message` is one of those that allow both: the printer busy, or
// not answering.
bool SaysPrinterInUse(const std::string& message);
// Whether `message` is what the server's socket and lpd backends say once
// the printer has taken the link and the job ("Connected to printer.",
// "Waiting for printer to finish."), in the same languages.
bool SaysPrinterHasJob(const std::string& message);

// Whether `reasons` (a queue's) say that the queue's ipp backend handed the
// job to another print server, which keeps it waiting there (its
// cups-remote-pending, -pending-held, -stopped): no printer has it.
bool WaitsAtAnotherServer(const std::vector<std::string>& reasons);
// Whether the queue sends its jobs on through the server's ipp backend: its
// device URI (ipp, ipps, http, https), or that backend's own reasons
// (cups-waiting-for-job-completed, cups-remote-*). Its words ("Waiting for
// job to complete.", set once the other side accepts the job) and its
// "PAGE: 1 n" (logged once the document is sent) are the sending, not the
// printer's.
bool SentOnByIpp(const std::string& deviceUri, const std::vector<std::string>& reasons);
// Whether a job's page count (job-impressions-completed) on a queue without
// a printer description is the printer's: the backend's own pages, except
// the ipp backend's, whose "PAGE: 1 n" (n the copies) is the sending and
// whose "PAGE: total" relays the other side's count: that count shows only
// above the copies.
bool PrinterCountedPages(int impressions, int copies, bool sentOnByIpp);
// Whether a printer at work on the job (the job and its queue processing,
// the printer neither offline nor being reached) shows it took it: not
// while another server keeps it waiting; a condition of its own that came
// while the job was seen at work without one (`conditionNew`: one the
// queue kept from an earlier job is not this one's); or, where the queue's
// own backend reaches the printer (not the ipp backend), its words of a
// taken link or job.
bool ShowsPrinterTookJob(const std::vector<std::string>& reasons, const std::string& message, bool sentOnByIpp,
                         bool conditionNew);

}  // namespace printing
