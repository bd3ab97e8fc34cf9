#include "printing/job_ends.h"

#include "model/failure.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <stdexcept>

namespace printing {

namespace {

// A subscription left behind by a program that ended goes with its lease;
// one followed longer is made again.
constexpr int kLeaseSeconds = 3600;

// Asks, where a server that wants a password or refuses the program its
// subscriptions leaves the watch without one: the job is looked at alone.
Ipp AskOrNone(Link& link, ipp_t* request, const RecordedJob& job, const Step& step, EndWatch& watch)
{
    try {
        return Ask(link, request, ResourceOf(job.printerUri), step, "");
    } catch (const model::Failure& f) {
        using K = model::FailureKind;
        if (f.kind() != K::PrintPasswordNeeded && f.kind() != K::PrintAuthFailed && f.kind() != K::PrintForbidden) throw;
        model::LogFailure(f);
        watch.subscription = -1;
        return nullptr;
    }
}

}  // namespace

void WatchEnds(Link& link, const RecordedJob& job, EndWatch& watch)
{
    if (watch.subscription != 0) return;
    ipp_t* request = NewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, job.printerUri, job.requestingUser);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", nullptr, "job-completed");
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", kLeaseSeconds);
    const Step step{"subscribing to the ends of the jobs", job.printer};
    Ipp answer = AskOrNone(link, request, job, step, watch);
    if (!answer) return;
    const int id = IntegerValue(answer.get(), "notify-subscription-id", 0);
    if (!Succeeded(ippGetStatusCode(answer.get())) || id <= 0) {
        // The follower looks at the job alone.
        model::LogFailure(RefusalOf(step, answer.get()));
        watch.subscription = -1;
        return;
    }
    watch.subscription = id;
    watch.next = 1;
}

void ReadEnds(Link& link, const RecordedJob& job, EndWatch& watch)
{
    if (watch.subscription <= 0) return;
    ipp_t* request = NewRequest(IPP_OP_GET_NOTIFICATIONS, job.printerUri, job.requestingUser);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", watch.subscription);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", watch.next);
    const Step step{"reading the ends of the jobs", job.printer};
    Ipp answer = AskOrNone(link, request, job, step, watch);
    if (!answer) return;
    const ipp_status_t status = ippGetStatusCode(answer.get());
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        watch.subscription = 0;
        return;
    }
    if (!Succeeded(status)) {
        model::LogFailure(RefusalOf(step, answer.get()));
        return;
    }
    // One group a word: its number, the job and the job's state then.
    int sequence = 0, jobId = 0, state = 0;
    const auto take = [&] {
        if (jobId > 0 && state >= IPP_JSTATE_CANCELED) watch.ended[jobId] = state;
        if (sequence >= watch.next) watch.next = sequence + 1;
        sequence = jobId = state = 0;
    };
    ipp_tag_t group = IPP_TAG_ZERO;
    for (ipp_attribute_t* a = ippFirstAttribute(answer.get()); a; a = ippNextAttribute(answer.get())) {
        const char* name = ippGetName(a);
        if (!name || ippGetGroupTag(a) != group) {
            if (group == IPP_TAG_EVENT_NOTIFICATION) take();
            group = ippGetGroupTag(a);
            if (!name) continue;
        }
        if (group != IPP_TAG_EVENT_NOTIFICATION) continue;
        const std::string n = name;
        if (n == "notify-sequence-number") sequence = ippGetInteger(a, 0);
        else if (n == "notify-job-id") jobId = ippGetInteger(a, 0);
        else if (n == "job-state") state = ippGetInteger(a, 0);
    }
    if (group == IPP_TAG_EVENT_NOTIFICATION) take();
}

void EndWatching(Link& link, const RecordedJob& job, const EndWatch& watch)
{
    if (watch.subscription <= 0) return;
    ipp_t* request = NewRequest(IPP_OP_CANCEL_SUBSCRIPTION, job.printerUri, job.requestingUser);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", watch.subscription);
    Ask(link, request, ResourceOf(job.printerUri), Step{"giving back the subscription", job.printer}, "");
}

}  // namespace printing
