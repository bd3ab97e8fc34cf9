#include "printing/uncertain_jobs.h"

#include "model/failure.h"
#include "printing/conversation.h"
#include "printing/job_look.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace printing {

namespace {

// Jobs the scheduler lists without their identity (finished ones it has not
// loaded) are asked one by one, the newest first, up to this many.
constexpr int kMostAskedOneByOne = 100;

struct Kept {
    std::mutex m;
    std::vector<UncertainJob> jobs;
};
Kept& Store()
{
    // Never destroyed: a worker may outlive everything else.
    static auto* kept = new Kept;
    return *kept;
}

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

// A request about the jobs of the user the job was sent as.
ipp_t* JobsRequest(ipp_op_t op, const UncertainJob& u)
{
    ipp_t* request = NewRequest(op, u.printerUri, u.requestingUser);
    static const char* const wanted[] = {"job-id", "job-state", "job-uuid"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    return request;
}

// The library's own Get-Jobs asks for neither the jobs' identity nor the
// user the job was sent as: the request is made here.
EarlierJob LookFor(Link& link, const UncertainJob& u)
{
    EarlierJob e;
    e.sent = u;
    const std::string resource = ResourceOf(u.printerUri);
    const Step step{"looking for job " + u.jobUuid + " (\"" + u.jobName + "\")", u.printer};
    const std::string say = "前回の印刷「" + u.jobName + "」を探しています…";
    ipp_t* request = JobsRequest(IPP_OP_GET_JOBS, u);
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "all");
    Ipp answer = Ask(link, request, resource, step, say);
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // No jobs at all is "not found" to the scheduler.
    if (!Succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND) throw RefusalOf(step, answer.get());
    std::vector<Listed> listed = JobsOf(answer.get());
    const auto take = [&](const Listed& j) {
        e.found = EarlierJob::Found::Yes;
        e.job = j.jobId;
        e.state = JobStateText(j.jobState);
    };
    for (const Listed& j : listed)
        if (j.jobUuid == u.jobUuid) {
            take(j);
            return e;
        }
    // A finished job the scheduler has not loaded is listed with its number
    // and state only: the job itself tells its identity.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.jobId > b.jobId; });
    int asked = 0;
    for (const Listed& j : listed) {
        if (!j.jobUuid.empty()) continue;
        if (++asked > kMostAskedOneByOne) break;
        ipp_t* one = JobsRequest(IPP_OP_GET_JOB_ATTRIBUTES, u);
        ippAddInteger(one, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", j.jobId);
        Ipp got = Ask(link, one, resource, Step{step.what + ", job " + std::to_string(j.jobId), u.printer}, say);
        if (!Succeeded(ippGetStatusCode(got.get()))) continue;
        for (const Listed& full : JobsOf(got.get()))
            if (full.jobUuid == u.jobUuid) {
                take(full);
                return e;
            }
    }
    e.found = EarlierJob::Found::No;
    model::LogFailure(std::runtime_error(
        "print server: the job " + u.jobUuid + " (\"" + u.jobName + "\") that may have reached \"" + u.printer +
        "\" is not among the " + std::to_string(listed.size()) + " jobs of \"" + u.requestingUser + "\" it lists (" +
        std::to_string(std::min(asked, kMostAskedOneByOne)) + " asked one by one; sent at server time " +
        std::to_string(static_cast<long long>(u.serverTime)) + ")"));
    return e;
}

}  // namespace

std::string NewJobUuid()
{
    unsigned char b[16];
    std::size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
        else if (errno != EINTR) break;
    }
    if (got < sizeof b) {
        // No random source: the library's, which mixes the host, the time
        // and this process in.
        char uuid[64];
        return httpAssembleUUID(cupsServer(), ippPort(), "job", static_cast<int>(::getpid() ^ ::time(nullptr)), uuid,
                                sizeof uuid);
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC's variant
    char text[64];
    std::snprintf(text, sizeof text,
                  "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

void NoteUncertainJob(const UncertainJob& job)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    if (std::find(k.jobs.begin(), k.jobs.end(), job) == k.jobs.end()) k.jobs.push_back(job);
}

std::size_t UncertainJobs()
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    return k.jobs.size();
}

void ForgetUncertainJob(const UncertainJob& job)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    std::erase(k.jobs, job);
}

std::vector<EarlierJob> LookForUncertainJobs()
{
    std::vector<UncertainJob> jobs;
    {
        Kept& k = Store();
        std::lock_guard lock(k.m);
        jobs = k.jobs;
    }
    if (jobs.empty()) return {};
    std::vector<EarlierJob> out;
    try {
        out = Converse<std::vector<EarlierJob>>("前回の印刷を探しています…", [jobs](Conversation& talk) {
            std::vector<EarlierJob> looked;
            Link link(talk);
            for (const UncertainJob& u : jobs) {
                try {
                    looked.push_back(LookFor(link, u));
                } catch (const model::Failure& f) {
                    // 中止 and a silent server end the whole look.
                    if (talk.StoppedBy() != Stop::None) throw;
                    model::LogFailure(f);
                    EarlierJob e;
                    e.sent = u;
                    e.failure = model::FailureText(f);
                    looked.push_back(e);
                }
            }
            return looked;
        });
    } catch (const std::exception& e) {
        const model::FailureKind kind = model::KindOf(e);
        if (kind == model::FailureKind::PrintCancelled || kind == model::FailureKind::PrintInterrupted) throw;
        model::LogFailure(e);
        out.clear();
        for (const UncertainJob& u : jobs) {
            EarlierJob notAsked;
            notAsked.sent = u;
            notAsked.failure = model::FailureText(e);
            out.push_back(notAsked);
        }
        return out;
    }
    Kept& k = Store();
    std::lock_guard lock(k.m);
    for (const EarlierJob& e : out)
        if (e.found != EarlierJob::Found::NotAsked) std::erase(k.jobs, e.sent);
    return out;
}

}  // namespace printing
