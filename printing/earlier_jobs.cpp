#include "printing/earlier_jobs.h"

#include "model/failure.h"
#include "printing/conversation.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include "platform/ui/ui.h"
#include "printing/destinations.h"
#include "printing/job_follower.h"
#include "printing/server_silence.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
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
EarlierJob LookForUncertain(Link& link, const RecordedJob& u, const std::string& say)
{
    EarlierJob e;
    e.sent = u;
    const Step step{"looking for job " + u.jobUuid + " (\"" + u.jobName + "\")", u.printer};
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
    // Its names reach another queue now: nothing there is of it.
    if (ReachesAnotherQueue(link, u, say)) {
        e.status.anotherQueue = true;
        return e;
    }
    e.found = EarlierJob::Found::No;
    model::LogFailure(std::runtime_error("print server: the job " + u.jobUuid + " (\"" + u.jobName + "\") that may have reached \"" +
                                         u.printer + "\" is not among the newest " + std::to_string(all.size()) +
                                         " jobs of \"" + u.requestingUser + "\" (" + std::to_string(asked) +
                                         " asked one by one; sent at server time " +
                                         std::to_string(static_cast<long long>(u.serverTime)) + ")"));
    return e;
}

EarlierJob LookFor(Link& link, const RecordedJob& u, const std::string& say)
{
    EarlierJob e;
    if (u.jobId > 0) {
        e.sent = u;
        e.found = EarlierJob::Found::Yes;
        e.job = u.jobId;
    } else {
        e = LookForUncertain(link, u, say);
    }
    e.accepted = u.jobId > 0;
    if (e.found != EarlierJob::Found::Yes) return e;
    e.status = ReadJobStatus(link, e.sent, say);
    // Named and matched where the server shows it now.
    e.sent = AtItsQueueNow(e.sent, e.status);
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
    // One the server began and put back or holds is not told as waiting to
    // print: it stopped, and is sent again from its first page; one that
    // began only at a queue it was moved from waits to print where it is.
    std::string text = PutBack(status) && !status.startedElsewhere
                           ? std::string("印刷が止まり、最初のページから送り直されるのを待っています")
                           : JobStateText(status.state);
    if (!status.blockingText.empty()) text += "：" + status.blockingText;
    return text;
}

namespace {

using K = model::FailureKind;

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

// What a worker learns, read by the caller once it is done.
template <typename T>
struct Shared {
    std::mutex m;
    T value{};
};

}  // namespace

bool Unanswered(const std::exception& e)
{
    const K kind = model::KindOf(e);
    return kind == K::PrintServerSilent || kind == K::PrintServerDown || kind == K::PrintServerLost;
}

std::vector<EarlierJob> LookAtEarlierJobs(const std::string& server, const std::vector<RecordedJob>& jobs,
                                          const std::string& say)
{
    if (jobs.empty()) return {};
    auto talk = std::make_shared<Conversation>(Patience());
    talk->Say(say);
    auto looked = std::make_shared<Shared<std::vector<EarlierJob>>>();
    // The worker keeps its own copies: it may outlive this call.
    Converse(talk, [server, jobs, looked, say](Conversation& c) {
        ReachServer(server);
        for (const RecordedJob& u : jobs) {
            EarlierJob e;
            try {
                Link link(c);
                e = LookFor(link, u, say);
            } catch (const model::Failure& f) {
                // 中止 and a server that does not answer end the look.
                if (c.StoppedBy() != Stop::None || Unanswered(f)) throw;
                model::LogFailure(f);
                e = NotAsked(u, f);
            }
            // Its names reach another queue now: nothing there is of it.
            if (e.status.anotherQueue) continue;
            std::lock_guard lock(looked->m);
            if (c.Abandoned()) return;
            looked->value.push_back(std::move(e));
        }
    });
    std::vector<EarlierJob> out;
    {
        std::lock_guard lock(looked->m);
        out = looked->value;
    }
    for (EarlierJob& e : out) {
        if (e.found == EarlierJob::Found::NotAsked) continue;
        // A job the follower settled meanwhile stays settled.
        if (e.found == EarlierJob::Found::Yes && !e.status.Finished()) {
            UpdateRecordedJob(e.sent);
            continue;
        }
        // The user's last word of it is that it had not printed, and a
        // second copy is on its way: this print asks, whoever follows it,
        // and takes it out once the question is answered; a follower that
        // finds it gone says nothing, and takes back what it said.
        const auto& told = e.sent.told;
        if (e.found == EarlierJob::Found::Yes && e.status.state == IPP_JSTATE_COMPLETED &&
            std::find(told.begin(), told.end(), kToldNotPrinted) != told.end()) {
            e.printedSince = true;
            continue;
        }
        // An end an open program's follower learns too is that one's to
        // tell, and to settle.
        if (e.found == EarlierJob::Found::Yes && (FollowedNow(e.sent.jobUuid) || FollowedElsewhere(e.sent))) continue;
        e.settled = SettleJob(e.sent.jobUuid);
    }
    return out;
}

std::vector<RecordedJob> WhereJobsAreNow(const std::string& server, const std::vector<RecordedJob>& jobs,
                                         const std::string& say)
{
    if (jobs.empty()) return jobs;
    auto talk = std::make_shared<Conversation>(Patience());
    talk->Say(say);
    auto looked = std::make_shared<Shared<std::vector<RecordedJob>>>();
    looked->value = jobs;
    Converse(talk, [server, jobs, looked, say](Conversation& c) {
        ReachServer(server);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (jobs[i].jobId <= 0) continue;
            std::optional<JobStatus> moved;
            try {
                Link link(c);
                moved = SeenMoved(link, jobs[i], say);
            } catch (const model::Failure& f) {
                if (c.StoppedBy() != Stop::None || Unanswered(f)) throw;
                // Left where it was recorded: its own look tells the rest.
                model::LogFailure(f);
            }
            if (!moved) continue;
            std::lock_guard lock(looked->m);
            if (c.Abandoned()) return;
            looked->value[i] = AtItsQueueNow(jobs[i], *moved);
        }
    });
    std::vector<RecordedJob> out;
    {
        std::lock_guard lock(looked->m);
        out = looked->value;
    }
    for (std::size_t i = 0; i < out.size(); ++i)
        if (out[i].printerUri != jobs[i].printerUri) UpdateRecordedJob(out[i]);
    return out;
}

struct EndsWhileAsked::State {
    std::mutex m;
    std::condition_variable cv;
    bool stopped = false;
    // The look on its way, given up as the question closes.
    std::shared_ptr<Conversation> talk;
};

namespace {

// The question's paragraph about the job says its end.
void Retell(const std::shared_ptr<EndsWhileAsked::State>& state, const RecordedJob& job, const JobStatus& s)
{
    const std::string text = s.shown ? EndWordOf(job, s).text : JobWords(job) + kGoneWords;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [state, about = job.jobUuid, text] {
            {
                std::lock_guard lock(state->m);
                if (state->stopped) return;
            }
            ui::Current().retellAbout(about, text);
        },
        Qt::QueuedConnection);
}

void WatchWhileAsked(std::shared_ptr<EndsWhileAsked::State> state, std::vector<RecordedJob> jobs)
{
    const auto since = Clock::now();
    std::set<std::string> failed;  // logged once each
    while (!jobs.empty()) {
        {
            std::unique_lock lock(state->m);
            const auto next =
                Clock::now() + FollowInterval(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since));
            if (state->cv.wait_until(lock, next, [&] { return state->stopped; })) return;
        }
        for (auto it = jobs.begin(); it != jobs.end();) {
            auto talk = std::make_shared<Conversation>(Patience());
            {
                std::lock_guard lock(state->m);
                if (state->stopped) return;
                state->talk = talk;
            }
            std::optional<JobStatus> s;
            try {
                // Nobody answers a password here.
                GuardThread(nullptr);
                ReachServer(it->server);
                Link link(*talk);
                s = ReadJobStatus(link, *it, "");
            } catch (const std::exception& e) {
                if (failed.insert(it->jobUuid).second) model::LogFailure(e);
            }
            {
                std::lock_guard lock(state->m);
                state->talk.reset();
            }
            if (s && s->movedTo) *it = AtItsQueueNow(*it, *s);
            // A job whose names reach another queue now is not there to see.
            if (s && !s->anotherQueue && (!s->shown || s->Finished())) {
                Retell(state, *it, *s);
                it = jobs.erase(it);
            } else {
                ++it;
            }
        }
    }
}

}  // namespace

EndsWhileAsked::EndsWhileAsked(const std::vector<RecordedJob>& jobs) : state_(std::make_shared<State>())
{
    if (jobs.empty()) return;
    std::thread(WatchWhileAsked, state_, jobs).detach();
}

EndsWhileAsked::~EndsWhileAsked()
{
    std::lock_guard lock(state_->m);
    state_->stopped = true;
    if (state_->talk) state_->talk->Abandon();
    state_->cv.notify_all();
}

namespace {

constexpr const char* kTitle = "印刷";

// The servers asked now beside a print: one question at a time each.
struct Asking {
    std::mutex m;
    std::set<std::string> servers;
};
Asking& AskingNow()
{
    // Never destroyed: a worker may outlive everything else.
    static auto* asking = new Asking;
    return *asking;
}

std::string ServerWords(const std::string& server)
{
    const std::string shown = ServerShown(server);
    return shown.empty() ? std::string("このコンピューターのプリントサーバー") : "プリントサーバー「" + shown + "」";
}

std::string LongWords(std::chrono::seconds silence)
{
    const long long days = silence.count() / (24 * 60 * 60);
    return days > 0 ? " " + std::to_string(days) + " 日以上" : std::string("長いあいだ");
}

// The jobs of this run on a server that has been silent too long leave the
// record, and the user is told once which they are.
void LetGoOfJobsOf(const std::string& server)
{
    std::vector<std::string> which;
    for (const RecordedJob& j : RecordedJobs()) {
        if (j.server != server || !OwnJob(j.jobUuid)) continue;
        which.push_back("前回の印刷「" + j.jobName + "」（プリンタ「" + j.printer + "」" +
                        (j.jobId > 0 ? "のジョブ " + std::to_string(j.jobId) : std::string("に送ったもの")) + "）");
        SettleJob(j.jobUuid);
    }
    if (which.empty()) return;
    std::string jobs;
    for (const std::string& w : which) jobs += (jobs.empty() ? "" : "、") + w;
    const std::string text = ServerWords(server) + "が" + LongWords(LongSilence()) + "応答しないため、" + jobs +
                             "の様子を見るのをやめました。印刷されたかどうかは、プリンタで確かめてください。";
    model::LogFailure(std::runtime_error("print server \"" + server + "\": silent too long; its jobs were let go"));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app, [text] { ui::Current().message(text, kTitle, ui::MessageKind::Warning); }, Qt::QueuedConnection);
}

// Asks the server whether it answers, on a worker nothing waits for.
void AskWhetherItAnswers(const std::string& server)
{
    {
        Asking& a = AskingNow();
        std::lock_guard lock(a.m);
        if (!a.servers.insert(server).second) return;
    }
    auto talk = std::make_shared<Conversation>(Patience());
    StartWorker(talk, [server](Conversation& c) {
        bool silent = false;
        try {
            ReachServer(server);
            Link link(c);
            ipp_t* request = NewRequest(IPP_OP_CUPS_GET_DEFAULT, {});
            static const char* const wanted[] = {"printer-name"};
            ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 1, nullptr, wanted);
            Ask(link, request, "/", Step{"asking whether the server answers", {}}, {});
            ServerAnswered(server);
        } catch (const std::exception& e) {
            // Any answer, a refusal too, is one; an ask that was not made
            // is none.
            silent = Unanswered(e);
            if (silent) model::LogFailure(e);
            ServerAskFailed(server, e);
        }
        if (silent) {
            const std::optional<std::time_t> since = SilentSince(server);
            if (since && std::time(nullptr) - *since >= LongSilence().count()) LetGoOfJobsOf(server);
        }
        Asking& a = AskingNow();
        std::lock_guard lock(a.m);
        a.servers.erase(server);
    });
}

}  // namespace

std::size_t ServersBeingAsked()
{
    Asking& a = AskingNow();
    std::lock_guard lock(a.m);
    return a.servers.size();
}

void LookBesideThePrint(const std::vector<RecordedJob>& record, const std::vector<RecordedJob>& notLookedAt,
                        const std::string& printServer)
{
    for (const RecordedJob& j : notLookedAt)
        if (j.jobId > 0) FollowJob(j, {});
    // The print's own server is heard by the print.
    std::set<std::string> servers;
    for (const RecordedJob& j : record)
        if (OwnJob(j.jobUuid) && j.server != printServer) servers.insert(j.server);
    for (const std::string& server : servers) AskWhetherItAnswers(server);
}

std::string ServerOfPrints()
{
    // A new thread's, as the user's settings give it.
    std::string server;
    std::thread([&server] { server = ServerAsReached(); }).join();
    return server;
}

PrintTarget WhereThePrintGoes(const std::string& chosen, bool identity, const std::string& say)
{
    PrintTarget target;
    target.printer = chosen;
    target.server = ServerOfPrints();
    if (!chosen.empty() && !identity) return target;
    try {
        target = Converse<PrintTarget>(say, [target, identity, say](Conversation& c) {
            PrintTarget t = target;
            const std::string what = t.printer.empty() ? "finding the default printer" : "finding \"" + t.printer + "\"";
            cupsSetServer(t.server.empty() ? nullptr : t.server.c_str());
            Link link(c);
            const auto [queue, instance] = SplitPrinterName(t.printer);
            cups_dest_t* dest = NamedDest(link, queue, instance);
            if (!dest) {
                // The library says "not found" whatever happened: the link
                // tells whether the server answered at all.
                if (c.StoppedBy() != Stop::None) throw FailureOfStop(c, what);
                if (httpGetStatus(link.get()) != HTTP_STATUS_OK) throw NoAnswerFailure(Step{what, t.printer}, link.get(), c);
                return t;
            }
            if (t.printer.empty()) t.printer = NameOf(*dest);
            const char* uri = cupsGetOption("printer-uri-supported", dest->num_options, dest->options);
            const std::string queueUri = uri ? uri : "";
            cupsFreeDests(1, dest);
            // A printer found on the network has no queue yet; a queue the
            // server will not tell of is known by its names.
            try {
                if (identity && !queueUri.empty()) t.printerUuid = QueueIdentity(link, queueUri, {}, say);
            } catch (const model::Failure& f) {
                if (c.StoppedBy() != Stop::None || Unanswered(f)) throw;
                model::LogFailure(f);
            }
            return t;
        });
    } catch (const std::exception& e) {
        const K kind = model::KindOf(e);
        if (kind == K::PrintCancelled || kind == K::PrintInterrupted || Unanswered(e)) throw;
        // The print itself tells what it meets.
        model::LogFailure(e);
    }
    return target;
}

}  // namespace printing
