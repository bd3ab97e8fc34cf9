#include "printing/job_look.h"

#include "model/failure.h"
#include "printing/requests.h"
#include "printing/state_reasons.h"

#include <cups/cups.h>

#include <chrono>
#include <thread>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

// How long the program looks at a job it handed over.
constexpr milliseconds kLook{1500};

// Why a job that waits does not print, in the server's words where it gave
// some, else in the program's.
std::string HeldReason(ipp_t* job)
{
    const auto has = [job](const char* reason) { return HasValue(job, "job-state-reasons", reason); };
    std::string text;
    if (has("job-hold-until-specified")) text = "保留が指定されています（job-hold-until）";
    else if (has("cups-held-for-authentication") || has("job-held-for-authentication")) text = "認証を待っています";
    else if (has("job-held-for-review")) text = "確認を待っています";
    else text = "保留されています";
    if (const std::string m = AttributeText(job, "job-state-message"); !m.empty()) text += "：" + m;
    return text;
}

}  // namespace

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

JobOutcome LookAtAcceptedJob(Link& link, const std::string& printerUri, JobOutcome out)
{
    Conversation& talk = link.talk();
    const auto lookEnd = Clock::now() + kLook;
    talk.SetDeadline(lookEnd);
    Bound(link.get(), talk, kLook.count() / 1000.0);
    try {
        for (;;) {
            ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, printerUri);
            ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", out.job);
            static const char* const wanted[] = {"job-state", "job-state-reasons", "job-state-message",
                                                 "job-printer-state-message"};
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
            Ipp job = Ask(link, request, ResourceOf(printerUri), Step{"looking at job " + std::to_string(out.job), out.printer},
                          "プリンタ「" + out.printer + "」がジョブを受け付けました。印刷の様子を見ています…");
            const ipp_status_t status = ippGetStatusCode(job.get());
            // A server that keeps no finished jobs has let it go.
            if (status == IPP_STATUS_ERROR_NOT_FOUND) {
                out.state = JobOutcome::State::Printed;
                break;
            }
            if (!Succeeded(status)) break;
            const int state = IntegerValue(job.get(), "job-state");
            if (state == IPP_JSTATE_COMPLETED) {
                out.state = JobOutcome::State::Printed;
                break;
            }
            if (state == IPP_JSTATE_HELD) {
                out.state = JobOutcome::State::Waiting;
                out.reason = HeldReason(job.get());
                break;
            }
            if (state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_STOPPED) {
                out.state = state == IPP_JSTATE_STOPPED ? JobOutcome::State::Waiting : JobOutcome::State::Stopped;
                out.reason = AttributeText(job.get(), "job-printer-state-message");
                if (out.reason.empty()) out.reason = JobStateText(state);
                break;
            }
            // Printing or pending: the printer tells whether it will come.
            ipp_t* ask = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, printerUri);
            static const char* const printerWanted[] = {"printer-state", "printer-state-message", "printer-state-reasons"};
            ippAddStrings(ask, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, printerWanted);
            Ipp printer = Ask(link, ask, ResourceOf(printerUri), Step{"looking at the printer", out.printer},
                              "プリンタ「" + out.printer + "」の状態を見ています…");
            const bool answered = Succeeded(ippGetStatusCode(printer.get()));
            const std::string message = answered ? AttributeText(printer.get(), "printer-state-message") : std::string();
            if (answered && IntegerValue(printer.get(), "printer-state") == IPP_PSTATE_STOPPED) {
                out.state = JobOutcome::State::Waiting;
                out.reason = "プリンタが停止しています" + (message.empty() ? std::string() : "：" + message);
                break;
            }
            const std::vector<std::string> reasons =
                answered ? SplitReasons(AttributeText(printer.get(), "printer-state-reasons")) : std::vector<std::string>{};
            // Out of paper, offline, ...: the job waits for someone.
            if (const PrinterCondition condition = ConditionOf(reasons, message); condition.blocks) {
                out.state = JobOutcome::State::Waiting;
                out.reason = condition.text;
                break;
            }
            // What does not stop it (toner low) in the table's words only:
            // the message of a printer at work tells its progress.
            out.reason = ConditionOf(reasons, "").text;
            if (state == IPP_JSTATE_PROCESSING) {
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
