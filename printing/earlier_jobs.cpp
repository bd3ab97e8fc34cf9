#include "printing/earlier_jobs.h"

#include "model/failure.h"
#include "printing/conversation.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace printing {

namespace {

// The newest jobs of the user looked at by their identity: the job looked
// for was made after every older one.
constexpr int kNewestLookedAt = 100;

struct Listed {
    int jobId = 0;
    int jobState = 0;
    std::string jobUuid;
};

// The jobs of an answer, one per attribute group.
std::vector<Listed> JobsOf(ipp_t* answer)
{
    std::vector<Listed> out;
    Listed j;
    const auto flush = [&] {
        if (j.jobId > 0) out.push_back(j);
        j = {};
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
        const char* name = ippGetName(a);
        if (!name) {
            flush();
            continue;
        }
        if (ippGetGroupTag(a) != IPP_TAG_JOB) continue;
        if (std::strcmp(name, "job-id") == 0) j.jobId = ippGetInteger(a, 0);
        else if (std::strcmp(name, "job-state") == 0) j.jobState = ippGetInteger(a, 0);
        else if (std::strcmp(name, "job-uuid") == 0) j.jobUuid = FirstValue(a);
    }
    flush();
    return out;
}

// A request about the jobs of the user the job was sent as, for `wanted`.
ipp_t* JobsRequest(ipp_op_t op, const RecordedJob& u, std::vector<const char*> wanted)
{
    ipp_t* request = NewRequest(op, u.printerUri, u.requestingUser);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", static_cast<int>(wanted.size()),
                  nullptr, wanted.data());
    return request;
}

// The user's jobs on the job's printer, from `firstId` on (0: all).
std::vector<Listed> ListJobs(Link& link, const RecordedJob& u, std::vector<const char*> wanted, int firstId,
                             const Step& step, const std::string& say)
{
    ipp_t* request = JobsRequest(IPP_OP_GET_JOBS, u, std::move(wanted));
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    if (firstId > 0) ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "first-job-id", firstId);
    Ipp answer = Ask(link, request, ResourceOf(u.printerUri), step, say);
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // No jobs at all is "not found" to the scheduler.
    if (!Succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND) throw RefusalOf(step, answer.get());
    return JobsOf(answer.get());
}

// A job whose answer never came, among the user's jobs. A scheduler lists
// the jobs' identities only of as many jobs as it loads (cupsd: the oldest
// 500): the numbers of all are listed first, then the newest are asked for
// their identity.
EarlierJob LookForUncertain(Link& link, const RecordedJob& u)
{
    EarlierJob e;
    e.sent = u;
    const Step step{"looking for job " + u.jobUuid + " (\"" + u.jobName + "\")", u.printer};
    const std::string say = "前回の印刷「" + u.jobName + "」を探しています…";
    std::vector<Listed> all = ListJobs(link, u, {"job-id", "job-state"}, 0, step, say);
    std::sort(all.begin(), all.end(), [](const Listed& a, const Listed& b) { return a.jobId > b.jobId; });
    if (all.size() > kNewestLookedAt) all.resize(kNewestLookedAt);
    const auto take = [&](const Listed& j) {
        e.found = EarlierJob::Found::Yes;
        e.job = j.jobId;
        e.sent.jobId = j.jobId;
        return e;
    };
    std::vector<Listed> newest;
    if (!all.empty()) newest = ListJobs(link, u, {"job-id", "job-state", "job-uuid"}, all.back().jobId, step, say);
    for (const Listed& j : newest)
        if (j.jobUuid == u.jobUuid) return take(j);
    // A job listed without its identity tells it itself.
    int asked = 0;
    for (const Listed& j : all) {
        const auto listed = std::find_if(newest.begin(), newest.end(), [&](const Listed& n) { return n.jobId == j.jobId; });
        if (listed != newest.end() && !listed->jobUuid.empty()) continue;
        ++asked;
        ipp_t* one = JobsRequest(IPP_OP_GET_JOB_ATTRIBUTES, u, {"job-id", "job-state", "job-uuid"});
        ippAddInteger(one, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", j.jobId);
        Ipp got = Ask(link, one, ResourceOf(u.printerUri), Step{step.what + ", job " + std::to_string(j.jobId), u.printer},
                      say);
        if (!Succeeded(ippGetStatusCode(got.get()))) continue;
        for (const Listed& full : JobsOf(got.get()))
            if (full.jobUuid == u.jobUuid) return take(full);
    }
    e.found = EarlierJob::Found::No;
    model::LogFailure(std::runtime_error("print server: the job " + u.jobUuid + " (\"" + u.jobName + "\") that may have reached \"" +
                                         u.printer + "\" is not among the newest " + std::to_string(all.size()) +
                                         " jobs of \"" + u.requestingUser + "\" (" + std::to_string(asked) +
                                         " asked one by one; sent at server time " +
                                         std::to_string(static_cast<long long>(u.serverTime)) + ")"));
    return e;
}

EarlierJob LookFor(Link& link, const RecordedJob& u)
{
    EarlierJob e;
    if (u.jobId > 0) {
        e.sent = u;
        e.found = EarlierJob::Found::Yes;
        e.job = u.jobId;
    } else {
        e = LookForUncertain(link, u);
    }
    e.accepted = u.jobId > 0;
    if (e.found != EarlierJob::Found::Yes) return e;
    e.status = ReadJobStatus(link, e.sent, "前回の印刷「" + u.jobName + "」の様子を見ています…");
    // Found once by its identity, a job is asked by its number.
    if (!e.status.shown) e.found = u.jobId > 0 ? EarlierJob::Found::Gone : EarlierJob::Found::No;
    return e;
}

}  // namespace

std::string StateWords(const JobStatus& status)
{
    std::string text = JobStateText(status.state);
    if (!status.blockingText.empty()) text += "：" + status.blockingText;
    return text;
}

namespace {

// A job the server was not asked about, with why.
EarlierJob NotAsked(const RecordedJob& u, const std::exception& why)
{
    EarlierJob e;
    e.sent = u;
    e.accepted = u.jobId > 0;
    e.failure = model::FailureText(why);
    return e;
}

}  // namespace

std::vector<EarlierJob> LookAtEarlierJobs()
{
    const std::vector<RecordedJob> jobs = RecordedJobs();
    if (jobs.empty()) return {};
    std::vector<EarlierJob> out;
    try {
        out = Converse<std::vector<EarlierJob>>("前回の印刷を探しています…", [jobs](Conversation& talk) {
            std::vector<EarlierJob> looked;
            for (const RecordedJob& u : jobs) {
                try {
                    // Each job on the server it went to.
                    cupsSetServer(u.server.empty() ? nullptr : u.server.c_str());
                    Link link(talk);
                    looked.push_back(LookFor(link, u));
                } catch (const model::Failure& f) {
                    // 中止 and a silent server end the whole look.
                    if (talk.StoppedBy() != Stop::None) throw;
                    model::LogFailure(f);
                    looked.push_back(NotAsked(u, f));
                }
            }
            return looked;
        });
    } catch (const std::exception& e) {
        const model::FailureKind kind = model::KindOf(e);
        if (kind == model::FailureKind::PrintCancelled || kind == model::FailureKind::PrintInterrupted) throw;
        model::LogFailure(e);
        out.clear();
        for (const RecordedJob& u : jobs) out.push_back(NotAsked(u, e));
        return out;
    }
    for (const EarlierJob& e : out) {
        if (e.found == EarlierJob::Found::NotAsked) continue;
        if (e.found == EarlierJob::Found::Yes && !e.status.Finished()) RecordJob(e.sent);
        else SettleJob(e.sent.jobUuid);
    }
    return out;
}

}  // namespace printing
