/*
 * Keeps the program subscribed, by pull ("ippget") and for a lease, to the job and printer events
 * of a printer on a CUPS server, and sorts what the server kept since the last read into an
 * EndWatch. WatchEnds makes the subscription, RenewWatch extends it once half its lease has
 * passed, ReadEnds fetches the events and EndWatching cancels it. The watch's subscription field
 * steers every call: 0 means make one anew, -1 means the server keeps none for the program, and
 * only a positive one is renewed, read or cancelled. A refusal that needs a password or is
 * forbidden sets -1 and returns quietly; any other failure reaches the caller.
 */
#include "printing/job_ends.h"

#include "model/failure.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <atomic>
#include <stdexcept>

namespace printing {

namespace {

// A subscription left behind by a program that ended without giving it
// back goes with its lease, within minutes; one followed longer is renewed.
std::atomic<std::chrono::seconds::rep> gLeaseSeconds{300};

// Asks, where a server that wants a password or refuses the program its
// subscriptions leaves the watch without one: the job is looked at alone.
Ipp AskOrNone(Link& link, ipp_t* request, const RecordedJob& job, const Step& step, EndWatch& watch)
{
    try {
        return Ask(link, request, ResourceOf(job.printerUri), step, "");
    } catch (const model::Failure& f) {
        using K = model::FailureKind;
        // Only these three kinds are held as a lasting refusal; any other failure, such as a
        // server that did not answer, is rethrown to the caller.
        if (f.kind() != K::PrintPasswordNeeded && f.kind() != K::PrintAuthFailed && f.kind() != K::PrintForbidden) throw;
        model::LogFailure(f);
        watch.subscription = -1;
        return nullptr;
    }
}

// Takes the words of the answer, a group each, into the watches they are of.
void Take(ipp_t* answer, const std::vector<Watched>& watched)
{
    // The fields of one event group, reset after each group by `take`; 0 marks a field the group
    // did not carry.
    int subscription = 0, sequence = 0, jobId = 0, state = 0, printerState = 0;
    std::string reasons;
    const auto take = [&] {
        for (const Watched& w : watched) {
            EndWatch& watch = *w.watch;
            // A group without a subscription id is taken by every watch.
            if (subscription != 0 && watch.subscription != subscription) continue;
            // Canceled, aborted and completed are the job states at or above IPP_JSTATE_CANCELED,
            // so only a real end is kept as one.
            if (jobId > 0 && state >= IPP_JSTATE_CANCELED) watch.ended[jobId] = state;
            if (jobId > 0) watch.moved.insert(jobId);
            // What the printer says of its progress alone is no news.
            const std::string now = std::to_string(printerState) + " " + reasons;
            // Compared as state plus reasons: "4 media-empty," following "4 media-empty," is no
            // change, but "5 media-empty," is.
            if (printerState > 0 && now != watch.printerState) {
                watch.printerState = now;
                watch.printerMoved = true;
            }
            // After sequence 7 is read, the next read asks from 8, so nothing is read twice.
            if (sequence >= watch.next) watch.next = sequence + 1;
        }
        subscription = sequence = jobId = state = printerState = 0;
        reasons.clear();
    };
    ipp_tag_t group = IPP_TAG_ZERO;
    for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
        const char* name = ippGetName(a);
        // A nameless attribute separates groups, and so does a change of group tag; either one
        // closes the group before it.
        if (!name || ippGetGroupTag(a) != group) {
            if (group == IPP_TAG_EVENT_NOTIFICATION) take();
            group = ippGetGroupTag(a);
            if (!name) continue;
        }
        if (group != IPP_TAG_EVENT_NOTIFICATION) continue;
        const std::string n = name;
        if (n == "notify-subscription-id") subscription = ippGetInteger(a, 0);
        else if (n == "notify-sequence-number") sequence = ippGetInteger(a, 0);
        else if (n == "notify-job-id") jobId = ippGetInteger(a, 0);
        else if (n == "job-state") state = ippGetInteger(a, 0);
        else if (n == "printer-state") printerState = ippGetInteger(a, 0);
        else if (n == "printer-state-reasons")
            for (int i = 0; i < ippGetCount(a); ++i) reasons += std::string(ippGetString(a, i, nullptr)) + ",";
    }
    // The last group has no separator after it, so it is taken here.
    if (group == IPP_TAG_EVENT_NOTIFICATION) take();
}

}  // namespace

// Atomic, so that each follower's thread can read the lease without a lock.
std::chrono::seconds SubscriptionLease() { return std::chrono::seconds(gLeaseSeconds.load()); }

void SetSubscriptionLease(std::chrono::seconds lease) { gLeaseSeconds = lease.count(); }

void WatchEnds(Link& link, const RecordedJob& job, EndWatch& watch)
{
    // Nonzero is either a subscription already held or a lasting refusal (-1); neither one is
    // asked again.
    if (watch.subscription != 0) return;
    ipp_t* request = NewRequest(IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS, job.printerUri, job.requestingUser);
    ippAddString(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-pull-method", nullptr, "ippget");
    static const char* const events[] = {"job-completed", "job-state-changed", "printer-state-changed"};
    ippAddStrings(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_KEYWORD, "notify-events", 3, nullptr, events);
    const auto lease = SubscriptionLease();
    ippAddInteger(request, IPP_TAG_SUBSCRIPTION, IPP_TAG_INTEGER, "notify-lease-duration", static_cast<int>(lease.count()));
    const Step step{"subscribing to the ends of the jobs", job.printer};
    // Timed before the request, so a renewal due at half the lease comes early rather than late.
    const auto asked = Clock::now();
    Ipp answer = AskOrNone(link, request, job, step, watch);
    if (!answer) return;
    const int id = IntegerValue(answer.get(), "notify-subscription-id", 0);
    // A missing id reads as 0 and counts as a refusal, just like a failed status.
    if (!Succeeded(ippGetStatusCode(answer.get())) || id <= 0) {
        // The follower looks at the job alone.
        model::LogFailure(RefusalOf(step, answer.get()));
        watch.subscription = -1;
        return;
    }
    watch.subscription = id;
    // The server numbers a subscription's events from 1.
    watch.next = 1;
    watch.leased = asked;
    // What came before it is not in it: the jobs are looked at.
    watch.printerMoved = true;
}

void RenewWatch(Link& link, const RecordedJob& job, EndWatch& watch)
{
    const auto lease = SubscriptionLease();
    // With a 300 s lease, renewal waits until 150 s have passed since `leased`.
    if (watch.subscription <= 0 || Clock::now() - watch.leased < lease / 2) return;
    ipp_t* request = NewRequest(IPP_OP_RENEW_SUBSCRIPTION, job.printerUri, job.requestingUser);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", watch.subscription);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-lease-duration", static_cast<int>(lease.count()));
    const Step step{"renewing the subscription", job.printer};
    const auto asked = Clock::now();
    Ipp answer = AskOrNone(link, request, job, step, watch);
    if (!answer) return;
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // The lease already ended; 0 lets the next WatchEnds subscribe anew.
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        watch.subscription = 0;
        return;
    }
    if (!Succeeded(status)) {
        // Asked again at the next read; the lease may still end it.
        model::LogFailure(RefusalOf(step, answer.get()));
        return;
    }
    watch.leased = asked;
}

void ReadEnds(Link& link, const RecordedJob& job, EndWatch& watch) { ReadEnds(link, {Watched{&job, &watch}}); }

void ReadEnds(Link& link, const std::vector<Watched>& all)
{
    std::vector<Watched> watched;
    for (const Watched& w : all)
        if (w.watch->subscription > 0) watched.push_back(w);
    if (watched.empty()) return;
    // All the ids go in one request, sent to the first job's printer and user.
    const RecordedJob& job = *watched.front().job;
    ipp_t* request = NewRequest(IPP_OP_GET_NOTIFICATIONS, job.printerUri, job.requestingUser);
    ipp_attribute_t* ids =
        ippAddIntegers(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-ids", static_cast<int>(watched.size()), nullptr);
    ipp_attribute_t* next =
        ippAddIntegers(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-sequence-numbers", static_cast<int>(watched.size()), nullptr);
    for (std::size_t i = 0; i < watched.size(); ++i) {
        ippSetInteger(request, &ids, static_cast<int>(i), watched[i].watch->subscription);
        // Each subscription is read from its own first unread sequence number.
        ippSetInteger(request, &next, static_cast<int>(i), watched[i].watch->next);
    }
    const Step step{"reading the ends of the jobs", job.printer};
    Ipp answer = AskOrNone(link, request, job, step, *watched.front().watch);
    if (!answer) return;
    const ipp_status_t status = ippGetStatusCode(answer.get());
    if (status == IPP_STATUS_ERROR_NOT_FOUND) {
        // With only one subscription, the one the server no longer has is this one.
        if (watched.size() == 1) {
            watched.front().watch->subscription = 0;
            return;
        }
        // One of them is gone: each is read alone, which tells which.
        for (const Watched& w : watched) ReadEnds(link, {w});
        return;
    }
    if (!Succeeded(status)) {
        model::LogFailure(RefusalOf(step, answer.get()));
        return;
    }
    Take(answer.get(), watched);
}

void EndWatching(Link& link, const RecordedJob& job, const EndWatch& watch)
{
    if (watch.subscription <= 0) return;
    ipp_t* request = NewRequest(IPP_OP_CANCEL_SUBSCRIPTION, job.printerUri, job.requestingUser);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "notify-subscription-id", watch.subscription);
    // Asked without AskOrNone, so every failure, a password refusal included, reaches the caller;
    // the answer itself is not looked at.
    Ask(link, request, ResourceOf(job.printerUri), Step{"giving back the subscription", job.printer}, "");
}

}  // namespace printing
