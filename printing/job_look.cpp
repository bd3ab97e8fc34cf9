#include "printing/job_look.h"

#include "model/failure.h"
#include "printing/requests.h"
#include "printing/state_reasons.h"

#include <cups/cups.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

// How long the program looks at a job it handed over before it tells the
// user; the job is followed after that (job_follower.h).
constexpr milliseconds kLook{1500};

// Why a held job does not print, by its cause: someone held it, or the
// server holds it to send it again later (its message says why).
void Held(JobStatus& s, ipp_t* job)
{
    const auto has = [job](const char* reason) { return HasValue(job, "job-state-reasons", reason); };
    std::string printer = AttributeText(job, "job-printer-state-message");
    if (printer.empty()) printer = AttributeText(job, "job-state-message");
    if (has("job-hold-until-specified")) {
        s.blocking.emplace_back(kJobHeld);
        // Held after it began, the server starts it again from its first
        // page once released.
        s.blockingText = s.begun ? "保留にされています。保留が解かれると、最初のページから送り直されます"
                                 : "保留にされています。保留が解かれると印刷されます";
    } else if (has("cups-held-for-authentication") || has("job-held-for-authentication")) {
        s.blocking.emplace_back("job-held-for-authentication");
        s.blockingText = "認証を待っています";
    } else if (has("job-held-for-review")) {
        s.blocking.emplace_back("job-held-for-review");
        s.blockingText = "確認を待っています";
    } else {
        s.blocking.emplace_back("job-held-for-retry");
        s.blockingText = "プリンタへの送信がうまくいかなかったため、プリントサーバーが後で送り直します" +
                         (printer.empty() ? std::string() : "（" + printer + "）");
    }
}

void Stopping(JobStatus& s, const std::string& key, const std::string& text)
{
    s.blocking.push_back(key);
    s.blockingText += (s.blockingText.empty() ? "" : "。") + text;
}

// What the server calls a queue without a printer description.
constexpr const char* kRawQueue = "Local Raw Printer";

// Whether `pages` (job-impressions-completed) of a job on `printer` are the
// printer's: a queue without a printer description, its backend's pages;
// `ipp`: the queue sends on with the ipp backend (SentOnByIpp).
bool PrintersPages(ipp_t* printer, bool ipp, int pages, int copies)
{
    return AttributeText(printer, "printer-make-and-model") == kRawQueue && PrinterCountedPages(pages, copies, ipp);
}

// Whether the pages of a job that ended are the printer's (PrintersPages);
// false where the server does not say.
bool PrintersPagesAtEnd(Link& link, const RecordedJob& job, int pages, int copies, const std::string& say)
{
    ipp_t* ask = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, job.printerUri, job.requestingUser);
    static const char* const wanted[] = {"printer-make-and-model", "device-uri", "printer-state-reasons"};
    ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(std::size(wanted)),
                  nullptr, wanted);
    Ipp printer = Ask(link, ask, ResourceOf(job.printerUri), Step{"looking at the printer", job.printer}, say);
    if (!Succeeded(ippGetStatusCode(printer.get()))) return false;
    const bool ipp = SentOnByIpp(AttributeText(printer.get(), "device-uri"),
                                 SplitReasons(AttributeText(printer.get(), "printer-state-reasons")));
    return PrintersPages(printer.get(), ipp, pages, copies);
}

}  // namespace

bool JobStatus::Finished() const { return state >= IPP_JSTATE_CANCELED; }

bool PutBack(const JobStatus& status)
{
    // A printer stopped under its job (on an error, or by its administrator)
    // has the server put the job back a moment later.
    const bool stoppedUnder = status.state == IPP_JSTATE_PROCESSING && status.printerStopped;
    return status.begun && (status.state == IPP_JSTATE_PENDING || status.state == IPP_JSTATE_HELD ||
                            status.state == IPP_JSTATE_STOPPED || stoppedUnder);
}

std::string WaitingWords(const JobStatus& status)
{
    // What came out of the printer is not known: the server counts pages as
    // its filters convert them.
    return status.state == IPP_JSTATE_PROCESSING || PutBack(status) ? "印刷が止まっています" : "印刷されずに待っています";
}

std::string WhatFollows(const JobStatus& status)
{
    return PutBack(status) && !status.startedElsewhere ? "プリントサーバーがこの印刷を最初のページから送り直します" : "印刷は続きます";
}

std::string JobWords(const RecordedJob& job)
{
    return "プリンタ「" + job.printer + "」のジョブ " + std::to_string(job.jobId) + "（" + job.jobName + "）";
}

EndWord EndWordOf(const RecordedJob& job, const JobStatus& status)
{
    // Only what holds at the end: a warning the printer dropped before is
    // not told.
    if (status.state == IPP_JSTATE_COMPLETED)
        return {JobWords(job) + "の印刷が終わりました。" + (status.noteText.empty() ? "" : status.noteText + "。"), false};
    const std::string why = "（" + JobStateText(status.state) + (status.blockingText.empty() ? "" : "：" + status.blockingText) + "）。";
    // What came out is not known: the server's counts are its filters'.
    // What was seen of it before (kept with it) counts as what is seen now.
    if (status.atPrinter || job.atPrinter) return {JobWords(job) + "の印刷は途中で止まりました" + why + kPartWayWords, true};
    // Started by the server, and never seen at the printer.
    if (status.begun) return {JobWords(job) + "の印刷は、終わる前に止まりました" + why + kUnsureWords, true};
    return {JobWords(job) + "は印刷されませんでした" + why, true};
}

bool JobWaits(const JobStatus& status, const RecordedJob&)
{
    if (status.Finished()) return false;
    return !status.blocking.empty() || status.stalled;
}

std::string HeldAdvice(const std::vector<std::string>& blocking)
{
    if (blocking.size() != 1 || blocking[0] != kJobHeld) return {};
    return "。\r保留を解いてよいかは、保留にした人かプリンタを管理している人に問い合わせてください。";
}

std::string JobStateText(int state)
{
    switch (state) {
    case IPP_JSTATE_PENDING: return "印刷待ち";
    case IPP_JSTATE_HELD: return "保留中";
    case IPP_JSTATE_PROCESSING: return "印刷中";
    case IPP_JSTATE_STOPPED: return "停止中";
    case IPP_JSTATE_CANCELED: return "取り消し済み";
    case IPP_JSTATE_ABORTED: return "中断";
    case IPP_JSTATE_COMPLETED: return "印刷済み";
    default: return "不明";
    }
}

std::string QueueIdentity(Link& link, const std::string& printerUri, const std::string& user, const std::string& say)
{
    ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printerUri, user);
    static const char* const wanted[] = {"printer-uuid"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
    const Step step{"asking the identity of " + printerUri, {}};
    // Asked at the server's root, as its list of printers is: a queue that
    // wants a password for its jobs tells its identity without one, and
    // closes the link on a request it takes only with one.
    Ipp answer = Ask(link, request, "/", step, say);
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // A queue the server does not have has no identity there; one it will
    // not tell of is not known.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return {};
    if (!Succeeded(status)) throw RefusalOf(step, answer.get());
    return AttributeText(answer.get(), "printer-uuid");
}

bool ReachesAnotherQueue(Link& link, const RecordedJob& job, const std::string& say)
{
    if (job.printerUuid.empty()) return false;
    const PrintTarget reached{job.server, job.printer, QueueIdentity(link, job.printerUri, job.requestingUser, say)};
    return PrinterOfJob(job, reached) == JobPrinter::Another;
}

namespace {

// The queue `jobPrinterUri` (the job's job-printer-uri) names, where it is
// another than the one `job` is recorded on. The server writes its own
// host name in it: the queue is reached as the job's is, at its path.
std::optional<JobQueue> MovedQueue(Link& link, const RecordedJob& job, const std::string& jobPrinterUri,
                                   const std::string& say)
{
    if (jobPrinterUri.empty()) return std::nullopt;
    const std::string resource = ResourceOf(jobPrinterUri);
    // The server's queue names are the same in any case.
    if (resource == "/" || ::strcasecmp(resource.c_str(), ResourceOf(job.printerUri).c_str()) == 0) return std::nullopt;
    char scheme[32], userpass[256], host[256], rest[1024], uri[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, job.printerUri.c_str(), scheme, sizeof scheme, userpass, sizeof userpass, host,
                        sizeof host, &port, rest, sizeof rest) < HTTP_URI_STATUS_OK ||
        httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, scheme, nullptr, host, port, resource.c_str()) <
            HTTP_URI_STATUS_OK)
        return std::nullopt;
    JobQueue q{resource.substr(resource.rfind('/') + 1), uri, {}};
    q.uuid = QueueIdentity(link, q.uri, job.requestingUser, say);
    // The same queue at another path is where it was.
    if (!q.uuid.empty() && q.uuid == job.printerUuid) return std::nullopt;
    return q;
}

}  // namespace

RecordedJob AtItsQueueNow(RecordedJob job, const JobStatus& status)
{
    if (!status.movedTo) return job;
    job.printer = status.movedTo->printer;
    job.printerUri = status.movedTo->uri;
    job.printerUuid = status.movedTo->uuid;
    // A move puts a job back to wait, keeping the time it last started at
    // the queue it left: the first start here is no start again.
    const bool waits =
        status.state == IPP_JSTATE_PENDING || status.state == IPP_JSTATE_HELD || status.state == IPP_JSTATE_STOPPED;
    job.startedElsewhere = waits ? status.processingAt : 0;
    job.processingAt = 0;
    return job;
}

std::optional<JobStatus> SeenMoved(Link& link, const RecordedJob& job, const std::string& say)
{
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, job.printerUri, job.requestingUser);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job.jobId);
    static const char* const wanted[] = {"job-printer-uri", "job-uuid", "job-state", "time-at-processing"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(std::size(wanted)),
                  nullptr, wanted);
    const Step step{"looking where job " + std::to_string(job.jobId) + " (" + job.jobUuid + ") is", job.printer};
    Ipp answer = Ask(link, request, ResourceOf(job.printerUri), step, say);
    const ipp_status_t status = ippGetStatusCode(answer.get());
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return std::nullopt;
    if (!Succeeded(status)) throw RefusalOf(step, answer.get());
    const std::string uuid = AttributeText(answer.get(), "job-uuid");
    if (!uuid.empty() && uuid != job.jobUuid) return std::nullopt;
    JobStatus s;
    s.movedTo = MovedQueue(link, job, AttributeText(answer.get(), "job-printer-uri"), say);
    if (!s.movedTo) return std::nullopt;
    s.shown = true;
    s.state = IntegerValue(answer.get(), "job-state");
    s.processingAt = std::max(0, IntegerValue(answer.get(), "time-at-processing"));
    return s;
}

namespace {

// A job the server does not show: where its names reach a queue of another
// identity now, it is not there to look at, and nothing is said of it there.
JobStatus NotShown(Link& link, const RecordedJob& job, const std::string& say)
{
    JobStatus s;
    s.anotherQueue = ReachesAnotherQueue(link, job, say);
    return s;
}

}  // namespace

JobStatus ReadJobStatus(Link& link, const RecordedJob& job, const std::string& say)
{
    JobStatus s;
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, job.printerUri, job.requestingUser);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job.jobId);
    static const char* const wanted[] = {"job-state",
                                         "job-state-reasons",
                                         "job-state-message",
                                         "job-printer-state-message",
                                         "job-printer-state-reasons",
                                         "job-uuid",
                                         "job-printer-uri",
                                         "time-at-processing",
                                         "job-media-sheets-completed",
                                         "job-impressions-completed",
                                         "copies"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(std::size(wanted)), nullptr,
                  wanted);
    const Step step{"looking at job " + std::to_string(job.jobId) + " (" + job.jobUuid + ")", job.printer};
    Ipp answer = Ask(link, request, ResourceOf(job.printerUri), step, say);
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // Gone: a server that keeps no finished jobs, or a queue removed.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) return NotShown(link, job, say);
    if (!Succeeded(status)) throw RefusalOf(step, answer.get());
    // A number the server gave another job since (a server made anew) is
    // not this job.
    const std::string uuid = AttributeText(answer.get(), "job-uuid");
    if (!uuid.empty() && uuid != job.jobUuid) return NotShown(link, job, say);
    s.shown = true;
    // An administrator may have moved it: it is read, and named, at the
    // queue the server shows it on.
    s.movedTo = MovedQueue(link, job, AttributeText(answer.get(), "job-printer-uri"), say);
    s.state = IntegerValue(answer.get(), "job-state");
    // time-at-processing has no value until the server starts the job, and
    // keeps its value when the job is put back.
    s.processingAt = std::max(0, IntegerValue(answer.get(), "time-at-processing"));
    s.begun = s.state == IPP_JSTATE_PROCESSING || s.processingAt > 0 ||
              IntegerValue(answer.get(), "job-media-sheets-completed") > 0 ||
              IntegerValue(answer.get(), "job-impressions-completed") > 0;
    const int pages =
        std::max(IntegerValue(answer.get(), "job-media-sheets-completed"), IntegerValue(answer.get(), "job-impressions-completed"));
    const int copies = IntegerValue(answer.get(), "copies");
    const RecordedJob here = AtItsQueueNow(job, s);
    const std::string resource = ResourceOf(here.printerUri);
    s.startedElsewhere = here.startedElsewhere > 0 && s.processingAt == here.startedElsewhere;
    if (s.Finished()) {
        if (s.state != IPP_JSTATE_COMPLETED) {
            s.blockingText = AttributeText(answer.get(), "job-printer-state-message");
            if (s.blockingText.empty()) s.blockingText = AttributeText(answer.get(), "job-state-message");
            // A page counted on a queue without a printer description is
            // its backend's: the printer's, but for the ipp backend's own.
            if (pages > 0) s.atPrinter = PrintersPagesAtEnd(link, here, pages, copies, say);
        } else {
            // The printer's reasons as the server kept them with the job at
            // its end: what holds then, not what went before.
            s.noteText = ConditionOf(SplitReasons(AttributeText(answer.get(), "job-printer-state-reasons")), "").text;
        }
        return s;
    }
    if (s.state == IPP_JSTATE_HELD) Held(s, answer.get());
    if (s.state == IPP_JSTATE_STOPPED) {
        const std::string m = AttributeText(answer.get(), "job-printer-state-message");
        Stopping(s, "job-stopped", "印刷が止められています" + (m.empty() ? std::string() : "：" + m));
    }
    // The printer tells whether it will come, and whether its queue is
    // stopped as well.
    ipp_t* ask = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, here.printerUri, here.requestingUser);
    static const char* const printerWanted[] = {"printer-state", "printer-state-message", "printer-state-reasons",
                                                "printer-make-and-model", "device-uri"};
    ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(printerWanted)), nullptr, printerWanted);
    Ipp printer = Ask(link, ask, resource, Step{"looking at the printer", here.printer}, say);
    if (!Succeeded(ippGetStatusCode(printer.get()))) return s;
    const std::string message = AttributeText(printer.get(), "printer-state-message");
    s.printerMessage = message;
    const std::vector<std::string> reasons = SplitReasons(AttributeText(printer.get(), "printer-state-reasons"));
    const bool ipp = SentOnByIpp(AttributeText(printer.get(), "device-uri"), reasons);
    if (PrintersPages(printer.get(), ipp, pages, copies)) s.atPrinter = true;
    if (IntegerValue(printer.get(), "printer-state") == IPP_PSTATE_STOPPED) {
        // The administrator's reason is the queue's message. A stop that
        // breaks off a job at the printer leaves it empty on the server
        // (the job's own message is the printer's, not the reason).
        s.printerStopped = true;
        Stopping(s, "printer-stopped", "プリンタが停止しています" + (message.empty() ? std::string() : "：" + message));
        return s;
    }
    if (!s.blocking.empty()) return s;
    const PrinterCondition condition = ConditionOf(reasons, message);
    // Out of paper, offline, ...: the job waits for someone.
    if (condition.blocks) s.blocking = condition.blocking;
    if (condition.offline) s.blocking.emplace_back(kPrinterSilent);
    if (!s.blocking.empty()) {
        s.blockingText = condition.text;
        s.blockingWords = ConditionOf(reasons, "").text;
    }
    s.wordless = condition.blocks && message.empty();
    // A printer switched off or out of reach: the server's backends try
    // again and again, and say so in the message while they run (the
    // printer at work) and in its reasons. Whatever else a printer at work
    // says is its progress.
    const bool trying = IntegerValue(printer.get(), "printer-state") == IPP_PSTATE_PROCESSING && SaysPrinterUnreachable(message);
    s.stalled = !condition.blocks && (condition.offline || condition.connecting || trying);
    if (s.stalled) s.stallText = condition.text.empty() ? message : condition.text;
    // A printer that refuses the link, or says it is busy: at another job,
    // or not answering; the server cannot tell which.
    if (s.stalled && condition.text == message && SaysPrinterInUse(message))
        s.stallText = "プリンタがほかの印刷で使用中か、応答していません（" + message + "）";
    // The printer at work on this job (ShowsPrinterTookJob). The server
    // starting the job shows none of these.
    const bool atWork = s.state == IPP_JSTATE_PROCESSING && IntegerValue(printer.get(), "printer-state") == IPP_PSTATE_PROCESSING &&
                        !s.stalled && !condition.offline && !condition.connecting;
    if (atWork && ShowsPrinterTookJob(reasons, message, ipp, job.seenClear)) s.atPrinter = true;
    s.clear = s.state == IPP_JSTATE_PROCESSING && !condition.blocks;
    if (!s.blocking.empty()) return s;
    // What does not stop it (toner low) in the table's words only: the
    // message of a printer at work tells its progress.
    s.noteText = ConditionOf(reasons, "").text;
    return s;
}

void KeepEarlierMessageApart(JobStatus& status, std::optional<std::string>& quiet)
{
    if (!status.blockingWords.empty() && quiet && !quiet->empty() && status.printerMessage == *quiet)
        status.blockingText = status.blockingWords;
    if (status.blocking.empty()) quiet = status.printerMessage;
}

JobOutcome LookAtAcceptedJob(Link& link, JobOutcome out)
{
    Conversation& talk = link.talk();
    const auto lookEnd = Clock::now() + kLook;
    talk.SetDeadline(lookEnd);
    Bound(link.get(), talk, kLook.count() / 1000.0);
    // The printer's message while nothing held the job.
    std::optional<std::string> quiet;
    try {
        for (;;) {
            JobStatus s = ReadJobStatus(link, out.record,
                                        "プリンタ「" + out.printer + "」がジョブを受け付けました。印刷の様子を見ています…");
            // Named where the server shows it now.
            if (s.movedTo) {
                out.record = AtItsQueueNow(out.record, s);
                out.printer = out.record.printer;
            }
            // The first start read is what later readings are compared with.
            if (out.record.processingAt == 0 && s.processingAt != out.record.startedElsewhere)
                out.record.processingAt = s.processingAt;
            out.record.atPrinter = out.record.atPrinter || s.atPrinter;
            out.record.seenClear = out.record.seenClear || s.clear;
            if (s.shown && !s.Finished()) KeepEarlierMessageApart(s, quiet);
            // A server that keeps no finished jobs has let it go.
            if (!s.shown || s.state == IPP_JSTATE_COMPLETED) {
                out.state = JobOutcome::State::Printed;
                break;
            }
            if (s.state == IPP_JSTATE_CANCELED || s.state == IPP_JSTATE_ABORTED) {
                out.state = JobOutcome::State::Stopped;
                out.reason = s.blockingText.empty() ? JobStateText(s.state) : s.blockingText;
                out.begun = s.begun;
                break;
            }
            // A printer being reached is told only once that lasts (the
            // follower); what it reports itself is told now.
            if (!s.blocking.empty()) {
                out.state = JobOutcome::State::Waiting;
                out.reason = s.blockingText;
                out.blocking = s.blocking;
                if (s.begun) {
                    out.waiting = WaitingWords(s);
                    out.follows = WhatFollows(s);
                }
                break;
            }
            out.reason = s.noteText;
            if (s.state == IPP_JSTATE_PROCESSING) {
                out.state = JobOutcome::State::Printing;
                break;
            }
            out.state = JobOutcome::State::Queued;
            if (Clock::now() + milliseconds(250) >= lookEnd) break;
            std::this_thread::sleep_for(milliseconds(200));
            if (talk.StoppedBy() != Stop::None) break;
        }
    } catch (const model::Failure& f) {
        // The job is the server's; what it did not say in time is unknown.
        if (f.kind() != K::PrintServerSilent && f.kind() != K::PrintCancelled) model::LogFailure(f);
    }
    talk.ClearDeadline();
    return out;
}

}  // namespace printing
