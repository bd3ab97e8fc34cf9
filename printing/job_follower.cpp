#include "printing/job_follower.h"

#include "model/failure.h"
#include "platform/ui/ui.h"
#include "printing/conversation.h"
#include "printing/job_look.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace printing {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using K = model::FailureKind;

// Looks that got no answer one after another before the job is left to the
// next print's look.
constexpr int kMostFailures = 5;

constexpr const char* kTitle = "印刷";

struct Followed {
    RecordedJob job;
    std::set<std::string> told;
    Clock::time_point since;
    Clock::time_point next;
    int failures = 0;
    std::string note;  // what does not stop the printer, last heard
};

struct Follower {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Followed> jobs;
    bool running = false;
    bool looking = false;  // a look is on the server now
    unsigned generation = 0;
    // Where the words go: an object on the window's thread, gone with the
    // application.
    QObject* words = nullptr;
};

Follower& F()
{
    // Never destroyed: the follower's thread may outlive everything else.
    static auto* f = new Follower;
    return *f;
}

std::string Whose(const RecordedJob& j)
{
    return "プリンタ「" + j.printer + "」のジョブ " + std::to_string(j.jobId) + "（" + j.jobName + "）";
}

// Runs `tell` on the window's thread, unless the follower was stopped
// meanwhile; without an application it is only logged.
void Tell(unsigned generation, std::function<void()> tell, const std::string& log)
{
    Follower& f = F();
    std::lock_guard lock(f.m);
    if (generation != f.generation) return;
    if (!f.words) {
        model::LogFailure(std::runtime_error("print job: " + log));
        return;
    }
    QMetaObject::invokeMethod(
        f.words,
        [generation, tell = std::move(tell)] {
            {
                Follower& g = F();
                std::lock_guard l(g.m);
                if (generation != g.generation) return;
            }
            tell();
        },
        Qt::QueuedConnection);
}

// What one look at the job found, and what is told of it.
void Heard(Followed& item, const JobStatus& s, unsigned generation)
{
    const RecordedJob& j = item.job;
    if (!s.shown) {
        const std::string text = Whose(j) + "は、プリントサーバーにもうありません。印刷されたかどうかは、プリンタで確かめてください。";
        Tell(generation, [text] { ui::Current().notice(text); }, text);
        return;
    }
    if (!s.noteText.empty()) item.note = s.noteText;
    if (s.state == IPP_JSTATE_COMPLETED) {
        const std::string text = Whose(j) + "の印刷が終わりました。" + (item.note.empty() ? "" : item.note + "。");
        Tell(generation, [text] { ui::Current().notice(text); }, text);
        return;
    }
    if (s.Finished()) {
        const std::string text = Whose(j) + "は印刷されませんでした（" + JobStateText(s.state) +
                                 (s.blockingText.empty() ? "" : "：" + s.blockingText) + "）。";
        Tell(generation, [text] { ui::Current().message(text, kTitle, ui::MessageKind::Warning); }, text);
        return;
    }
    // A condition is told once, as it appears: one told of this job before
    // is not told again.
    bool fresh = false;
    for (const std::string& b : s.blocking) fresh = item.told.insert(b).second || fresh;
    if (!fresh) return;
    const std::string text = Whose(j) + "は、印刷されずに待っています。\r" + s.blockingText +
                             "\rプリンタを確かめるか、プリンタを管理している人に問い合わせてください。直れば、印刷は続きます。";
    Tell(generation, [text] { ui::Current().message(text, kTitle, ui::MessageKind::Warning); }, text);
}

// One look at the job on the server it went to, on a link of its own.
JobStatus Look(const RecordedJob& job)
{
    auto talk = std::make_shared<Conversation>(Patience());
    // Nobody answers a password here: a job the server shows only with one
    // is left to the next print's look.
    GuardThread(nullptr, job.server.empty() ? nullptr : job.server.c_str());
    Link link(*talk);
    return ReadJobStatus(link, job, "");
}

void Run()
{
    Follower& f = F();
    std::unique_lock lock(f.m);
    for (;;) {
        if (f.jobs.empty()) {
            f.running = false;
            return;
        }
        const auto due = std::min_element(f.jobs.begin(), f.jobs.end(),
                                          [](const Followed& a, const Followed& b) { return a.next < b.next; });
        if (Clock::now() < due->next) {
            f.cv.wait_until(lock, due->next);
            continue;
        }
        Followed item = *due;
        const unsigned generation = f.generation;
        f.looking = true;
        lock.unlock();
        bool done = false;
        try {
            const JobStatus s = Look(item.job);
            item.failures = 0;
            Heard(item, s, generation);
            done = !s.shown || s.Finished();
        } catch (const std::exception& e) {
            model::LogFailure(e);
            const K kind = model::KindOf(e);
            // What needs a password or a server that is gone is the next
            // print's to look at.
            done = ++item.failures >= kMostFailures || kind == K::PrintPasswordNeeded || kind == K::PrintAuthFailed ||
                   kind == K::PrintForbidden;
            if (done)
                model::LogFailure(std::runtime_error("print job " + std::to_string(item.job.jobId) + " on \"" +
                                                     item.job.printer + "\" is no longer followed; it stays in " +
                                                     JobRecordPath() + " for the next print"));
        }
        const auto now = Clock::now();
        item.next = now + FollowInterval(std::chrono::duration_cast<milliseconds>(now - item.since));
        lock.lock();
        f.looking = false;
        f.cv.notify_all();
        if (generation != f.generation) continue;
        const auto at = std::find_if(f.jobs.begin(), f.jobs.end(),
                                     [&](const Followed& x) { return x.job.jobUuid == item.job.jobUuid; });
        if (at == f.jobs.end()) continue;
        if (done) {
            const bool settled = item.failures == 0;
            f.jobs.erase(at);
            if (settled) {
                lock.unlock();
                SettleJob(item.job.jobUuid);
                lock.lock();
            }
        } else {
            *at = std::move(item);
        }
    }
}

}  // namespace

milliseconds FollowInterval(milliseconds followedFor)
{
    // Often while someone may be at the printer, then a few a minute.
    if (followedFor < seconds(20)) return seconds(1);
    if (followedFor < seconds(120)) return seconds(5);
    return seconds(15);
}

void FollowJob(const RecordedJob& job, const std::vector<std::string>& told)
{
    if (job.jobId <= 0) return;
    Follower& f = F();
    std::lock_guard lock(f.m);
    if (!f.words && QCoreApplication::instance()) {
        // Made on the window's thread, which calls this.
        f.words = new QObject(QCoreApplication::instance());
        QObject::connect(f.words, &QObject::destroyed, [] {
            Follower& g = F();
            std::lock_guard l(g.m);
            g.words = nullptr;
        });
    }
    if (std::any_of(f.jobs.begin(), f.jobs.end(), [&](const Followed& x) { return x.job.jobUuid == job.jobUuid; })) return;
    Followed item;
    item.job = job;
    item.told.insert(told.begin(), told.end());
    item.since = Clock::now();
    item.next = item.since + FollowInterval(milliseconds(0));
    f.jobs.push_back(std::move(item));
    if (!f.running) {
        f.running = true;
        std::thread(Run).detach();
    }
    f.cv.notify_all();
}

std::size_t FollowedJobs()
{
    Follower& f = F();
    std::lock_guard lock(f.m);
    return f.jobs.size();
}

void StopFollowingJobs()
{
    Follower& f = F();
    std::unique_lock lock(f.m);
    f.jobs.clear();
    ++f.generation;
    f.cv.notify_all();
    // A look on its way ends within its patience; nothing of it is told.
    f.cv.wait_for(lock, Patience() + seconds(5), [&f] { return !f.looking; });
}

}  // namespace printing
