#include "printing/earlier_jobs.h"

#include "model/failure.h"
#include "printing/conversation.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include "printing/destinations.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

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
    // As the window that tells it says it, not as printing.
    const bool silentOnly = std::all_of(status.blocking.begin(), status.blocking.end(),
                                        [](const std::string& b) { return b == kPrinterSilent; });
    if (status.stalled && silentOnly && !status.Finished())
        return kSilentWords + (status.stallText.empty() ? std::string() : "：" + status.stallText);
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
    e.job = u.jobId;
    e.failure = model::FailureText(why);
    return e;
}

}  // namespace

namespace {

// A server that did not answer the last look is given this long at the next
// one: it holds the print a moment, not the whole patience every time.
constexpr std::chrono::milliseconds kShortBound{3000};

struct ServerMemory {
    std::mutex m;
    std::set<std::string> failed;  // servers whose last look went unanswered
};
ServerMemory& Servers()
{
    // Never destroyed: a worker may outlive everything else.
    static auto* memory = new ServerMemory;
    return *memory;
}

bool FailedBefore(const std::string& server)
{
    ServerMemory& s = Servers();
    std::lock_guard lock(s.m);
    return s.failed.count(server) > 0;
}

void Remember(const std::string& server, bool failed)
{
    ServerMemory& s = Servers();
    std::lock_guard lock(s.m);
    if (failed) s.failed.insert(server);
    else s.failed.erase(server);
}

// 中止 and the program's end are the print's, not the look's.
bool EndsThePrint(const std::exception& e)
{
    const model::FailureKind kind = model::KindOf(e);
    return kind == model::FailureKind::PrintCancelled || kind == model::FailureKind::PrintInterrupted;
}

// A server gave no answer: it is not there, or not there for us now.
bool Unanswered(model::FailureKind kind)
{
    using K = model::FailureKind;
    return kind == K::PrintServerSilent || kind == K::PrintServerDown || kind == K::PrintServerLost;
}

// The jobs of one server, looked at on a conversation of its own, bounded by
// its own patience. What it answered for before it fell silent is kept.
std::vector<EarlierJob> LookOnServer(const std::string& server, const std::vector<RecordedJob>& jobs)
{
    const std::chrono::milliseconds bound = FailedBefore(server) ? std::min(Patience(), kShortBound) : Patience();
    auto talk = std::make_shared<Conversation>(bound);
    talk->Say("前回の印刷を探しています…");
    struct Looked {
        std::mutex m;
        std::vector<EarlierJob> jobs;
    };
    auto looked = std::make_shared<Looked>();
    bool unanswered = false;
    try {
        // The worker keeps its own copies: it may outlive this call.
        Converse(talk, [server, jobs, looked](Conversation& c) {
            ReachServer(server);
            for (const RecordedJob& u : jobs) {
                EarlierJob e;
                try {
                    Link link(c);
                    e = LookFor(link, u);
                } catch (const model::Failure& f) {
                    // 中止 and a silent server end this server's look.
                    if (c.StoppedBy() != Stop::None) throw;
                    model::LogFailure(f);
                    e = NotAsked(u, f);
                    if (Unanswered(f.kind())) {
                        Remember(server, true);
                        // The rest of its jobs would wait for the same.
                        std::lock_guard lock(looked->m);
                        if (c.Abandoned()) return;
                        looked->jobs.push_back(e);
                        for (std::size_t i = looked->jobs.size(); i < jobs.size(); ++i)
                            looked->jobs.push_back(NotAsked(jobs[i], f));
                        return;
                    }
                }
                std::lock_guard lock(looked->m);
                if (c.Abandoned()) return;
                looked->jobs.push_back(std::move(e));
            }
        });
    } catch (const std::exception& e) {
        if (EndsThePrint(e)) throw;
        model::LogFailure(e);
        unanswered = true;
        std::lock_guard lock(looked->m);
        // What the worker had not looked at when the server fell silent.
        for (std::size_t i = looked->jobs.size(); i < jobs.size(); ++i) looked->jobs.push_back(NotAsked(jobs[i], e));
    }
    std::lock_guard lock(looked->m);
    if (unanswered) Remember(server, true);
    else if (std::none_of(looked->jobs.begin(), looked->jobs.end(),
                          [](const EarlierJob& e) { return e.found == EarlierJob::Found::NotAsked; }))
        Remember(server, false);
    return looked->jobs;
}

}  // namespace

std::vector<EarlierJob> LookAtEarlierJobs(const std::vector<RecordedJob>& jobs)
{
    if (jobs.empty()) return {};
    // Each server on its own: one that does not answer makes only its own
    // jobs not asked.
    std::vector<std::string> servers;
    for (const RecordedJob& u : jobs)
        if (std::find(servers.begin(), servers.end(), u.server) == servers.end()) servers.push_back(u.server);
    std::vector<EarlierJob> out;
    for (const std::string& server : servers) {
        std::vector<RecordedJob> mine;
        std::copy_if(jobs.begin(), jobs.end(), std::back_inserter(mine),
                     [&](const RecordedJob& u) { return u.server == server; });
        for (EarlierJob& e : LookOnServer(server, mine)) out.push_back(std::move(e));
    }
    for (const EarlierJob& e : out) {
        if (e.found == EarlierJob::Found::NotAsked) continue;
        // A job the follower settled meanwhile stays settled.
        if (e.found == EarlierJob::Found::Yes && !e.status.Finished()) UpdateRecordedJob(e.sent);
        else SettleJob(e.sent.jobUuid);
    }
    return out;
}

PrintTarget WhereThePrintGoes(const std::string& chosen)
{
    PrintTarget target;
    target.printer = chosen;
    // The server a print's worker reaches: a new thread's, as the user's
    // settings give it.
    std::thread([&target] { target.server = ServerAsReached(); }).join();
    if (!chosen.empty() || FailedBefore(target.server)) return target;
    try {
        target.printer = Converse<std::string>("プリンタを確かめています…", [server = target.server](Conversation& c) {
            cupsSetServer(server.empty() ? nullptr : server.c_str());
            Link link(c);
            cups_dest_t* dest = NamedDest(link, "", "");
            if (!dest) return std::string();
            std::string name = NameOf(*dest);
            cupsFreeDests(1, dest);
            return name;
        });
    } catch (const std::exception& e) {
        if (EndsThePrint(e)) throw;
        // The print itself tells what it meets; the look goes on not knowing.
        model::LogFailure(e);
        if (Unanswered(model::KindOf(e))) Remember(target.server, true);
    }
    return target;
}

}  // namespace printing
