// What the server says of a job it took: its state and what holds it, in
// the user's words; and the short look at a job just accepted.
#pragma once

#include "printing/conversation.h"
#include "printing/job_record.h"

#include <optional>
#include <string>
#include <vector>

namespace printing {

// A queue of the server, as a job is on it.
struct JobQueue {
    std::string printer;  // its name
    std::string uri;      // as the program reaches the server
    std::string uuid;     // printer-uuid; empty where the server tells none
};

// What the server says now of a job.
struct JobStatus {
    // The queue the server shows the job on now (job-printer-uri), where it
    // is another than the one the job was looked at on (an administrator
    // moved it); what is said below of its printer is that queue's. Empty
    // where it is the same, or the server does not tell.
    std::optional<JobQueue> movedTo;
    // The server shows the job (under the program's identity, where it
    // tells the job's identity).
    bool shown = false;
    // Not shown, and the job's names reach a queue of another identity
    // (JobPrinter::Another): the job is not there to look at.
    bool anotherQueue = false;
    int state = 0;  // job-state
    // What keeps it from printing (held, the queue stopped, no paper, ...),
    // one entry a condition, and the same in the user's words.
    std::vector<std::string> blocking;
    std::string blockingText;
    // What does not stop it (toner low), in the user's words; of a job
    // completed, what the printer reported as it ended.
    std::string noteText;
    // The printer does not answer, as the server knows it: offline, its
    // device being reached (connecting-to-device), or the server's backend
    // saying it cannot reach it (SaysPrinterUnreachable). One sign however
    // the words change between the backend's tries; the job waits from the
    // first, and is said as waiting for the printer once it lasts
    // (job_follower.h). `stallText` in the user's words. A printer that has
    // the job (its backend waits for it to finish, or sends the data) is
    // printing, however long it takes.
    bool stalled = false;
    std::string stallText;
    // The printer reports what stops it, without a message of its own yet:
    // the message often comes a moment after the reason.
    bool wordless = false;
    // The server began it once (time-at-processing, or pages counted): it
    // may have reached the printer, and one put back to wait or held is
    // sent again from its first page. The server's page counts are its
    // filters', made as they convert, not sheets out of the printer: they
    // tell only that it began.
    bool begun = false;
    // time-at-processing (0: never began). The server sets it anew each
    // time it starts the job from its first page: a new value is a restart.
    long processingAt = 0;
    // It began only at a queue it was moved from: where it is now it is
    // sent from its first page, not sent again.
    bool startedElsewhere = false;
    // The server showed the printer at work on it: on a queue without a
    // printer description, a page the printer reported (the counts are the
    // backend's there; PrinterCountedPages); else, neither offline nor
    // being reached, the backend saying the printer took the link or the
    // job, or the printer reporting a condition of its own that came while
    // the job was at work (ShowsPrinterTookJob). Begun alone is the server
    // starting it: its filters and backend, not the printer; a job another
    // server keeps waiting, or only handed on by the ipp backend, is not at
    // a printer.
    bool atPrinter = false;
    // Seen at work (processing) with no condition of the printer's: a
    // condition at a later look is this job's (RecordedJob::seenClear).
    bool clear = false;
    // What holds it, in the user's words, without the printer's message
    // (blockingText has it after these words): for a message that was
    // there before the condition came.
    std::string blockingWords;
    // The printer's message as the server has it now.
    std::string printerMessage;
    // The job's printer is stopped (on an error, or by its administrator).
    bool printerStopped = false;
    // The job is done with: completed, cancelled or aborted.
    bool Finished() const;
};

struct JobOutcome {
    enum class State {
        Printed,   // done, or gone from the server's list because it is done
        Printing,  // the printer has it
        Queued,    // waiting its turn
        Waiting,   // held, or the printer cannot print now: it will not print by itself
        Stopped,   // cancelled or aborted on the server
        Unknown,   // accepted; the server said nothing more in time
    };
    std::string printer;
    int job = 0;
    State state = State::Unknown;
    std::string reason;  // the server's own words, where it gave some
    // How the job is found again, and what was told of it.
    RecordedJob record;
    std::vector<std::string> blocking;
    // What it is told as where it waits at the printer (WaitingWords), and
    // what follows (WhatFollows); empty: not yet at the printer.
    std::string waiting;
    std::string follows;
    // The server began it: one stopped may have paper out where the
    // printer took it (record.atPrinter).
    bool begun = false;
};

// The condition of a job told as waiting for a printer that does not
// answer, as it is kept in RecordedJob::told; an offline printer's entry in
// JobStatus::blocking too.
inline constexpr const char* kPrinterSilent = "printer-not-answering";
// What holds a job that was put on hold.
inline constexpr const char* kJobHeld = "job-held";

// What the user is asked to do about a job that waits for nothing but its
// hold (a person, not the printer, releases it); empty for any other.
std::string HeldAdvice(const std::vector<std::string>& blocking);

// A job's state ("job-state") in the user's words.
std::string JobStateText(int state);

// The identity the server gives the queue of `printerUri` (printer-uuid);
// empty where it has no such queue, or tells none. Throws the failure of a
// request that got no answer, or was refused.
std::string QueueIdentity(Link& link, const std::string& printerUri, const std::string& user, const std::string& say);

// Whether the names of `job`, which the server does not show, reach a
// queue of another identity now (JobPrinter::Another); false for a job
// kept without its queue's identity. Throws as QueueIdentity.
bool ReachesAnotherQueue(Link& link, const RecordedJob& job, const std::string& say);

// Asks the server for the job of `job` (its number and identity) and its
// printer, the one the server shows it on now: one request for the job,
// one for the identity of the queue it was moved to, and, while it is not
// done, one for that printer; a job not shown, whose queue's identity is
// recorded, one for the identity of the queue its names reach now. Throws
// the failure of a request that got no answer.
JobStatus ReadJobStatus(Link& link, const RecordedJob& job, const std::string& say);

// The job as it is where `status` shows it: on the queue it was moved to,
// named and known by that one, its start at the queue it left no start
// here (RecordedJob::startedElsewhere); else `job` as it is.
RecordedJob AtItsQueueNow(RecordedJob job, const JobStatus& status);

// Where the server shows `job` moved to another queue than the one recorded:
// the job's state, its start and that queue (one request for the job, one
// for that queue's identity), its printer not asked; none where it is on
// the recorded one, the server does not tell, or does not show the job
// under its identity. Throws as QueueIdentity.
std::optional<JobStatus> SeenMoved(Link& link, const RecordedJob& job, const std::string& say);

// Whether the job, as `status` shows it, will not print by itself: what
// holds it needs someone (no paper, held, the queue stopped), or its printer
// does not answer (from the first sign, told or not; what was told of
// `job` before does not change it).
bool JobWaits(const JobStatus& status, const RecordedJob& job);

// The words of the window that tells a job as waiting for a printer that
// does not answer, before the printer's own words.
inline constexpr const char* kSilentWords = "プリンタの応答を待っていて、印刷が進んでいません";

// What is said of a job the printer took and that was then stopped
// (aborted or cancelled): paper may be out, whatever its end.
inline constexpr const char* kPartWayWords = "途中まで印刷されたページが出ているかもしれません。プリンタで確かめてください。";
// What is said of one the server started but was never seen at the
// printer: nothing is claimed either way.
inline constexpr const char* kUnsureWords = "プリンタに届いたものがあるかどうかは、プリンタで確かめてください。";
// What is said after JobWords of a job the user was told had not printed
// and that printed since.
inline constexpr const char* kPrintedSinceWords = "は、印刷が終わっていないとお知らせしましたが、その後印刷が終わりました。";
// What is said of a job the server sends again from its first page.
inline constexpr const char* kAgainWords = "すでに出たページが、もう一度印刷されることがあります。";

// Begun, and not at the printer now: the server put it back to wait (its
// printer stopped on an error, or by its administrator, also while the job
// is still shown at it), holds it to send it again, or stopped it; it
// starts such a job again from its first page.
bool PutBack(const JobStatus& status);
// What a job that waits is told as before what holds it: stopped, where the
// server began it (at the printer now, or put back to wait or held to be
// sent again), else not printed (it never reached the printer).
std::string WaitingWords(const JobStatus& status);
// What follows once what holds a job is mended: printing goes on at the
// printer; one the server put back or holds is sent again from its first
// page, but one that began only at a queue it was moved from.
std::string WhatFollows(const JobStatus& status);

// The job as the user is told it: "プリンタ「…」のジョブ 6（…）".
std::string JobWords(const RecordedJob& job);
// What is said after JobWords of a job the server no longer shows, where
// nothing tells whether it printed.
inline constexpr const char* kGoneWords = "は、プリントサーバーにもうありません。印刷されたかどうかは、プリンタで確かめてください。";

// The word that tells the end of a job the server shows finished
// (completed, cancelled or aborted), as whoever learns it tells it; `box`:
// cancelled or aborted, told in a box: as not printed where it never began,
// as stopped part-way where the printer took it, else as stopped before
// it finished, what reached the printer to be checked there.
struct EndWord {
    std::string text;
    bool box = false;
};
EndWord EndWordOf(const RecordedJob& job, const JobStatus& status);

// A printer's message that stood while nothing held the job (`quiet`, as
// last seen) is not about a condition that came since: `status` tells the
// condition without it. `quiet` then takes the message of a job nothing
// holds.
void KeepEarlierMessageApart(JobStatus& status, std::optional<std::string>& quiet);

// The short look at an accepted job on the link: whether it prints, or what
// holds it. Nothing it fails to learn undoes the acceptance.
JobOutcome LookAtAcceptedJob(Link& link, JobOutcome out);

}  // namespace printing
