#include "printing/job_follower.h"

#include "model/failure.h"
#include "platform/ui/ui.h"
#include "printing/conversation.h"
#include "printing/job_ends.h"
#include "printing/job_look.h"
#include "printing/requests.h"
#include "printing/server_silence.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace printing {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using K = model::FailureKind;

constexpr const char* kTitle = "印刷";

// How long a printer may not answer before the job is told as waiting for
// it: a network printer being reached takes a moment, and one that wakes
// from its sleep some seconds.
std::atomic<std::chrono::milliseconds::rep> gStallBound{milliseconds(30000).count()};

// How long a condition of the printer may wait for the printer's message,
// which the server often sets a moment after the reason.
constexpr milliseconds kMessageWait{2500};

// How often what the server keeps for the program (the jobs' ends, the
// changes of their states and the printer's) is read: an end or a new
// condition is told within about that, however seldom a job is looked at.
constexpr milliseconds kEndsEvery{2000};

// How long the program's end may wait for its subscriptions to be given
// back; a server that does not answer by then lets them go with their lease.
constexpr milliseconds kGiveBackBound{2000};

struct Followed {
    RecordedJob job;
    std::set<std::string> told;
    Clock::time_point since;
    Clock::time_point next;
    int failures = 0;
    // Found in the record at the start: what the user knows of it came
    // before, and an end that went well is no news, unless the user was
    // last told that it has not printed (kToldNotPrinted).
    bool earlier = false;
    bool seenPrinting = false;
    // Since when the printer has not answered.
    std::optional<Clock::time_point> stalledSince;
    // Since when a new condition waits for the printer's message.
    std::optional<Clock::time_point> wordlessSince;
    // When the server last started the job (time-at-processing), as seen
    // before (the record keeps it across runs): a new one is a start again
    // from its first page.
    long processingAt = 0;
    bool restarted = false;
    int restarts = 0;
    // The server showed the printer at work on it.
    bool atPrinter = false;
    // The printer's message while nothing held the job: one still there as
    // a condition comes is not about it.
    std::optional<std::string> quietMessage;
};

// How often a job may start again from its first page before its printer
// is told to keep failing on it, once, instead of each start.
constexpr int kFewRestarts = 2;

// Kept with what was told of a job that the printer kept failing on.
constexpr const char* kKeepsFailing = "printer-keeps-failing";

// How the end of a job is told, once the run that settles it is known.
struct EndTold {
    enum class How {
        None,
        Word,
        Box,
        // The user's last word of it was that it had not printed, and it
        // printed: a box, and the job stays kept until the user has seen it.
        BoxUntilSeen,
    } how = How::None;
    std::string text;
};

struct Follower {
    std::mutex m;
    std::condition_variable cv;
    std::vector<Followed> jobs;
    // Each server's jobs are looked at on a thread of its own, so that a
    // server that does not answer holds up no other.
    std::set<std::string> running;
    int looking = 0;  // looks on the servers now
    // The subscriptions the program holds, by server: each one's number,
    // with a job that names its printer and the user.
    std::map<std::string, std::map<int, RecordedJob>> held;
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

std::string Whose(const RecordedJob& j) { return JobWords(j); }

// The job the look on this thread is about: its words and boxes name it
// to the window, where a later word about it takes the place of an earlier.
thread_local std::string tAbout;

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

void Warn(unsigned generation, const std::string& text)
{
    Tell(
        generation,
        [text, about = tAbout] {
            // A word about the job that the box overtakes goes; the box
            // goes once the job's end is told.
            ui::Current().messageAbout(about, text, kTitle, ui::MessageKind::Warning);
        },
        text);
}

void Say(unsigned generation, const std::string& text)
{
    Tell(generation, [text, about = tAbout] { ui::Current().noticeAbout(about, text); }, text);
}

// The record's copy of what was told and seen of the item.
RecordedJob Progress(const Followed& item)
{
    RecordedJob j = item.job;
    j.told.assign(item.told.begin(), item.told.end());
    j.processingAt = item.processingAt;
    j.restarts = item.restarts;
    j.atPrinter = item.atPrinter;
    return j;
}

// What one look at the job found, and what is told of it now; its end is
// given back, to be told by the run that settles it.
EndTold Heard(Followed& item, JobStatus s, unsigned generation)
{
    const RecordedJob& j = item.job;
    const RecordedJob before = Progress(item);
    // Moved by an administrator: told of, and looked at, where the server
    // shows it now; its starts at the queue it left are none here.
    if (s.movedTo) {
        item.job = AtItsQueueNow(item.job, s);
        item.processingAt = item.job.processingAt;
    }
    const long started = s.processingAt == item.job.startedElsewhere ? 0 : s.processingAt;
    // Started again from its first page since it was last seen (a retry, a
    // release after a hold, also while no program looked): pages already
    // out may come again.
    const bool again = item.processingAt > 0 && started > 0 && started != item.processingAt;
    if (started > 0) item.processingAt = started;
    if (again) ++item.restarts;
    item.restarted = item.restarted || again;
    item.atPrinter = item.atPrinter || s.atPrinter;
    s.atPrinter = item.atPrinter;
    // The next look takes a condition as this job's.
    item.job.seenClear = item.job.seenClear || s.clear;
    const bool notPrinted = item.told.count(kToldNotPrinted) > 0;
    const bool quietEnd = item.earlier && !notPrinted && !item.restarted;
    const auto noted = [&] {
        if (Progress(item) != before) NoteProgress(Progress(item));
    };
    if (!s.shown) {
        noted();
        // A server that keeps no finished jobs lets a printed job go: one
        // seen at the printer has printed. What held the printer then is
        // not known.
        if (!item.seenPrinting) return {EndTold::How::Word, Whose(j) + kGoneWords};
        if (quietEnd) return {};
        if (notPrinted) return {EndTold::How::BoxUntilSeen, Whose(j) + kPrintedSinceWords};
        return {EndTold::How::Word, Whose(j) + "の印刷が終わりました。"};
    }
    if (s.Finished()) {
        noted();
        if (quietEnd && s.state == IPP_JSTATE_COMPLETED) return {};
        EndWord end = EndWordOf(j, s);
        // The word of its end takes the place of the notice of a restart.
        const std::string restarted =
            item.restarted ? std::string("途中で最初のページから送り直されたため、") + kAgainWords : std::string();
        if (s.state == IPP_JSTATE_COMPLETED && notPrinted)
            return {EndTold::How::BoxUntilSeen,
                    Whose(j) + kPrintedSinceWords + (s.noteText.empty() ? "" : s.noteText + "。") + restarted};
        if (s.state == IPP_JSTATE_COMPLETED) end.text += restarted;
        return {end.box ? EndTold::How::Box : EndTold::How::Word, end.text};
    }
    if (again && item.restarts <= kFewRestarts)
        Say(generation, "プリントサーバーが" + Whose(j) + "を最初のページから送り直しています。" + kAgainWords);
    // Started again and again: the printer keeps failing on it. Told once,
    // in a box, with what the server says of it.
    if (again && item.restarts > kFewRestarts && item.told.insert(kKeepsFailing).second) {
        item.told.insert(kToldNotPrinted);
        const std::string why = s.printerMessage.empty() ? std::string() : "（" + s.printerMessage + "）";
        Warn(generation, Whose(j) + "は、プリンタでの印刷が失敗し続けていて、プリントサーバーが最初のページから " +
                             std::to_string(item.restarts) + " 回送り直しました" + why + "。\r" + kAgainWords +
                             "\rプリンタを確かめるか、プリンタを管理している人に問い合わせてください。直らないときは、このジョブを取り消してください。");
    }
    if (s.state == IPP_JSTATE_PROCESSING) item.seenPrinting = true;
    KeepEarlierMessageApart(s, item.quietMessage);
    // A condition that went is forgotten: it is told again if it comes back.
    std::erase_if(item.told, [&s](const std::string& t) {
        if (t == kToldNotPrinted || t == kKeepsFailing) return false;
        if (t == kPrinterSilent) return !s.stalled;
        return std::find(s.blocking.begin(), s.blocking.end(), t) == s.blocking.end();
    });
    // A condition is told once, as it appears, with the printer's message
    // where it comes within a moment (while the next look is that near); a
    // printer that does not answer only once that lasts.
    bool fresh = false;
    for (const std::string& b : s.blocking)
        if (b != kPrinterSilent) fresh = fresh || item.told.count(b) == 0;
    if (!fresh) item.wordlessSince.reset();
    if (fresh && s.wordless) {
        const auto now = Clock::now();
        if (!item.wordlessSince) item.wordlessSince = now;
        const auto next = FollowInterval(std::chrono::duration_cast<milliseconds>(now - item.since));
        if (now - *item.wordlessSince + next <= kMessageWait) fresh = false;
    }
    if (fresh) {
        item.wordlessSince.reset();
        for (const std::string& b : s.blocking)
            if (b != kPrinterSilent) item.told.insert(b);
        item.told.insert(kToldNotPrinted);
        const std::string held = HeldAdvice(s.blocking);
        Warn(generation, Whose(j) + "は、" + WaitingWords(s) + "。\r" + s.blockingText +
                             (!held.empty() ? held
                                            : "\rプリンタを確かめるか、プリンタを管理している人に問い合わせてください。直れば、" +
                                                  WhatFollows(s) + "。"));
    }
    if (!s.stalled) {
        item.stalledSince.reset();
    } else {
        // One sign however the backend's words change between its tries.
        const auto now = Clock::now();
        if (!item.stalledSince) item.stalledSince = now;
        if (now - *item.stalledSince >= StallBound() && item.told.insert(kPrinterSilent).second) {
            item.told.insert(kToldNotPrinted);
            Warn(generation, Whose(j) + "は、" + kSilentWords + "。\r" + s.stallText + "\rプリンタの電源とネットワークへの接続を確かめてください。プリンタが応答すれば、" +
                                 WhatFollows(s) + "。");
        }
    }
    noted();
    return {};
}

// One look at the job on the server it went to, on a link of its own.
// Where the server no longer shows the job, its end as the server told it
// (`watch`, the subscription of the job's printer) says what became of it.
// `begun`, `atPrinter`: what was seen of the job before, for an end learnt
// only that way.
JobStatus Look(const RecordedJob& job, EndWatch& watch, bool begun, bool atPrinter)
{
    auto talk = std::make_shared<Conversation>(Patience());
    // Nobody answers a password here: a job the server shows only with one
    // is left to the next print's look.
    GuardThread(nullptr);
    ReachServer(job.server);
    Link link(*talk);
    // Subscribed before the look: an end that comes between is heard.
    WatchEnds(link, job, watch);
    JobStatus s = ReadJobStatus(link, job, "");
    if (s.shown || s.anotherQueue) return s;
    ReadEnds(link, job, watch);
    if (const auto end = watch.ended.find(job.jobId); end != watch.ended.end()) {
        s.shown = true;
        s.state = end->second;
        s.begun = begun;
        s.atPrinter = atPrinter;
    }
    return s;
}

using Watches = std::map<std::string, std::pair<RecordedJob, EndWatch>>;

// Gives back the subscriptions of a server whose jobs are all done with.
void EndWatches(const std::string& server, const Watches& watches)
{
    for (const auto& [uri, w] : watches) {
        if (w.second.subscription <= 0) continue;
        try {
            auto talk = std::make_shared<Conversation>(Patience());
            GuardThread(nullptr);
            ReachServer(server);
            Link link(*talk);
            EndWatching(link, w.first, w.second);
        } catch (const std::exception& e) {
            // Its lease ends it.
            model::LogFailure(e);
        }
    }
}

// Gives back the subscriptions `held`, on a thread of its own (the
// caller's stays pointed at its server) and within `bound` in all.
void GiveBack(const std::map<std::string, std::map<int, RecordedJob>>& held, milliseconds bound)
{
    if (held.empty()) return;
    std::thread([held, end = Clock::now() + bound] {
        GuardThread(nullptr);
        for (const auto& [server, subscriptions] : held) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
            if (left <= milliseconds(0)) break;
            try {
                auto talk = std::make_shared<Conversation>(std::min(Patience(), left));
                talk->SetDeadline(end);
                ReachServer(server);
                Link link(*talk);
                for (const auto& [id, job] : subscriptions) {
                    EndWatch watch;
                    watch.subscription = id;
                    EndWatching(link, job, watch);
                }
            } catch (const std::exception& e) {
                // Their lease ends them.
                model::LogFailure(e);
            }
        }
    }).join();
}

// Reads what the server said of the jobs of the printers `watched` (by
// printer-uri, with a job of each) on one link, in one request, first
// making anew a subscription the server no longer has and renewing those
// due; gives back those of printers no job is followed on any more. False
// when the server did not answer.
bool ReadEndsOn(const std::string& server, const std::map<std::string, RecordedJob>& watched, Watches& watches)
{
    try {
        auto talk = std::make_shared<Conversation>(Patience());
        GuardThread(nullptr);
        ReachServer(server);
        Link link(*talk);
        for (auto it = watches.begin(); it != watches.end();) {
            if (watched.count(it->first)) {
                ++it;
                continue;
            }
            EndWatching(link, it->second.first, it->second.second);
            it = watches.erase(it);
        }
        std::vector<Watched> all;
        for (const auto& [uri, job] : watched) {
            EndWatch& watch = watches.at(uri).second;
            WatchEnds(link, job, watch);
            RenewWatch(link, job, watch);
            all.push_back(Watched{&job, &watch});
        }
        ReadEnds(link, all);
        return true;
    } catch (const std::exception& e) {
        // The next look at a job finds out the same.
        model::LogFailure(e);
        return false;
    }
}

// Notes the subscriptions this server's thread holds now, for the program's
// end to give back.
void Publish(Follower& f, const std::string& server, const Watches& watches)
{
    auto& held = f.held[server];
    held.clear();
    for (const auto& [uri, w] : watches)
        if (w.second.subscription > 0) held.emplace(w.second.subscription, w.first);
    if (held.empty()) f.held.erase(server);
}

// How often a box about a job kept until it is seen checks that no other
// program took the job out of the record meanwhile.
constexpr milliseconds kKeptEvery{2000};

// The end of a job that was told not printed and printed: a box, and the
// job stays kept, so that a print of the same report asks first, until the
// user has seen it; a job another program took out meanwhile (it asked the
// user) has its box taken away.
void TellUntilSeen(unsigned generation, const std::string& uuid, const std::string& text)
{
    Tell(
        generation,
        [uuid, text] {
            QPointer<QTimer> watch = new QTimer(F().words);
            watch->setInterval(static_cast<int>(kKeptEvery.count()));
            QObject::connect(watch, &QTimer::timeout, [watch, uuid] {
                if (JobKept(uuid)) return;
                watch->deleteLater();
                ui::Current().noticeAbout(uuid, {});
            });
            watch->start();
            ui::Current().messageSeen(uuid, text, kTitle, ui::MessageKind::Information, [watch, uuid] {
                if (watch) watch->deleteLater();
                SettleJob(uuid);
            });
        },
        text);
}

// Tells the end of a job that is done with, where this run is the one to:
// told by whichever program, or look, settles it, once. A job another
// program took out of the record is that one's, and what this run said of
// it goes.
void TellEnd(unsigned generation, const std::string& uuid, const EndTold& end)
{
    tAbout = uuid;
    if (end.how == EndTold::How::BoxUntilSeen) {
        if (JobKept(uuid)) TellUntilSeen(generation, uuid, end.text);
        else Say(generation, {});
    } else if (!SettleJob(uuid)) {
        Say(generation, {});
    } else if (end.how == EndTold::How::Word) {
        Say(generation, end.text);
    } else if (end.how == EndTold::How::Box) {
        Warn(generation, end.text);
    }
    tAbout.clear();
}

// Follows the jobs on `server` until none is left there.
void Run(const std::string server)
{
    Follower& f = F();
    // The subscription of each printer, by its printer-uri, with a job that
    // names the printer and the user; this thread's own.
    Watches watches;
    Clock::time_point endsRead = Clock::now();
    std::unique_lock lock(f.m);
    const unsigned started = f.generation;
    for (;;) {
        auto due = f.jobs.end();
        for (auto it = f.jobs.begin(); it != f.jobs.end(); ++it)
            if (it->job.server == server && (due == f.jobs.end() || it->next < due->next)) due = it;
        if (due == f.jobs.end()) {
            f.running.erase(server);
            const bool stopped = f.generation != started;
            // Given back here, or by the stop.
            if (!stopped) f.held.erase(server);
            lock.unlock();
            // Nothing of it is told: no stop waits for it.
            if (!stopped) EndWatches(server, watches);
            return;
        }
        // Where the server keeps the ends for the program, they are read
        // every moment or so in one request for all its printers, however
        // seldom a job is looked at: an end is told within a moment of it,
        // and a change of a job or its printer brings a look at it forward.
        std::map<std::string, RecordedJob> watched;
        bool subscribed = false;  // where the server keeps none, the jobs are looked at alone
        for (const Followed& x : f.jobs)
            if (x.job.server == server)
                if (const auto w = watches.find(x.job.printerUri); w != watches.end()) {
                    watched.emplace(x.job.printerUri, x.job);
                    subscribed = subscribed || w->second.second.subscription >= 0;
                }
        if (!subscribed) watched.clear();
        const auto endsDue = endsRead + kEndsEvery;
        const auto wake = watched.empty() ? due->next : std::min(due->next, endsDue);
        if (Clock::now() < wake) {
            f.cv.wait_until(lock, wake);
            continue;
        }
        if (!watched.empty() && Clock::now() >= endsDue && Clock::now() < due->next) {
            const unsigned generation = f.generation;
            ++f.looking;
            lock.unlock();
            const bool heard = ReadEndsOn(server, watched, watches);
            if (heard) ServerAnswered(server);
            // A server that does not answer is asked a few times a minute.
            endsRead = Clock::now() + (heard ? milliseconds(0) : FollowInterval(std::chrono::minutes(2)) - kEndsEvery);
            lock.lock();
            --f.looking;
            Publish(f, server, watches);
            f.cv.notify_all();
            if (generation != f.generation) continue;
            // A job the server said ended or changed, or whose printer
            // changed, is looked at now, for what is told of it.
            for (Followed& x : f.jobs) {
                if (x.job.server != server) continue;
                const auto w = watches.find(x.job.printerUri);
                if (w == watches.end()) continue;
                const EndWatch& watch = w->second.second;
                if (watch.printerMoved || watch.ended.count(x.job.jobId) || watch.moved.count(x.job.jobId))
                    x.next = Clock::now();
            }
            for (auto& [uri, w] : watches) {
                w.second.moved.clear();
                w.second.printerMoved = false;
            }
            continue;
        }
        Followed item = *due;
        const unsigned generation = f.generation;
        ++f.looking;
        lock.unlock();
        auto& watch = watches.try_emplace(item.job.printerUri, item.job, EndWatch{}).first->second.second;
        tAbout = item.job.jobUuid;
        bool done = false;
        bool leftAlone = false;
        EndTold end;
        try {
            const JobStatus s = Look(item.job, watch, item.seenPrinting || item.processingAt > 0, item.atPrinter);
            ServerAnswered(server);
            item.failures = 0;
            // Where its names reach another queue now, nothing there is of
            // it: it is neither told nor let go of.
            leftAlone = s.anotherQueue;
            if (leftAlone)
                model::LogFailure(std::runtime_error("print job " + std::to_string(item.job.jobId) + " on \"" +
                                                     item.job.printer + "\": the queue of that name is another one now (not " +
                                                     item.job.printerUuid + "); the job stays in " + JobRecordPath()));
            else
                end = Heard(item, s, generation);
            done = !s.shown || s.Finished();
        } catch (const std::exception& e) {
            model::LogFailure(e);
            ServerAskFailed(server, e);
            const K kind = model::KindOf(e);
            // What needs a password is the next print's to look at. A
            // server that does not answer is asked again, a few times a
            // minute, until it tells what became of the job.
            ++item.failures;
            done = kind == K::PrintPasswordNeeded || kind == K::PrintAuthFailed || kind == K::PrintForbidden;
            if (done)
                model::LogFailure(std::runtime_error("print job " + std::to_string(item.job.jobId) + " on \"" +
                                                     item.job.printer + "\" is no longer followed; it stays in " +
                                                     JobRecordPath() + " for the next print"));
        }
        tAbout.clear();
        const auto now = Clock::now();
        item.next = now + FollowInterval(item.failures > 0 ? std::chrono::minutes(2)
                                                           : std::chrono::duration_cast<milliseconds>(now - item.since));
        lock.lock();
        --f.looking;
        Publish(f, server, watches);
        f.cv.notify_all();
        if (generation != f.generation) continue;
        const auto at = std::find_if(f.jobs.begin(), f.jobs.end(),
                                     [&](const Followed& x) { return x.job.jobUuid == item.job.jobUuid; });
        if (at == f.jobs.end()) continue;
        if (done) {
            const bool settled = item.failures == 0 && !leftAlone;
            f.jobs.erase(at);
            if (settled) {
                lock.unlock();
                TellEnd(generation, item.job.jobUuid, end);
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

milliseconds StallBound() { return milliseconds(gStallBound.load()); }

void SetStallBound(milliseconds bound) { gStallBound = bound.count(); }

namespace {

// The program's end, however it came (its close, an end signal), gives
// back what it holds on the servers: the server's room for subscriptions is
// every client's. A look on its way (it may have just subscribed) is waited
// for a moment only.
void GiveBackAtTheEnd()
{
    Follower& f = F();
    std::unique_lock lock(f.m);
    f.jobs.clear();
    ++f.generation;
    f.cv.notify_all();
    const auto end = Clock::now() + kGiveBackBound;
    f.cv.wait_until(lock, end - kGiveBackBound / 2, [&f] { return f.looking == 0; });
    const auto held = std::exchange(f.held, {});
    lock.unlock();
    GiveBack(held, std::chrono::duration_cast<milliseconds>(end - Clock::now()));
}

void Follow(const RecordedJob& job, const std::vector<std::string>& told, bool earlier)
{
    // Another program's job is that program's to tell of.
    if (job.jobId <= 0 || !OwnJob(job.jobUuid)) return;
    static const bool atTheEnd = std::atexit(GiveBackAtTheEnd) == 0;
    (void)atTheEnd;
    Follower& f = F();
    std::unique_lock lock(f.m);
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
    item.earlier = earlier;
    item.processingAt = job.processingAt;
    item.restarts = job.restarts;
    item.atPrinter = job.atPrinter;
    item.told.insert(job.told.begin(), job.told.end());
    item.told.insert(told.begin(), told.end());
    // Told what keeps it from printing (a box, a question, the word after
    // the print): its end is told too, by whichever run learns it.
    if (!item.told.empty()) item.told.insert(kToldNotPrinted);
    item.since = Clock::now();
    // Looked at at once: the subscription to its end is made then.
    item.next = item.since;
    // What was told and seen after the print is kept with the job for a
    // later run.
    const RecordedJob progress = Progress(item);
    const bool noted = std::set<std::string>(job.told.begin(), job.told.end()) == item.told && job.processingAt == 0 &&
                       !job.atPrinter && !job.seenClear;
    const std::string server = job.server;
    f.jobs.push_back(std::move(item));
    if (f.running.insert(server).second) std::thread(Run, server).detach();
    f.cv.notify_all();
    lock.unlock();
    if (!noted) NoteProgress(progress);
}

}  // namespace

void FollowJob(const RecordedJob& job, const std::vector<std::string>& told) { Follow(job, told, false); }

void FollowJobsKeptAtStart()
{
    TakeJobsKeptAtStart();
    for (const RecordedJob& j : RecordedJobs())
        if (j.jobId > 0) Follow(j, j.told, true);
}

std::size_t FollowedJobs()
{
    Follower& f = F();
    std::lock_guard lock(f.m);
    return f.jobs.size();
}

bool FollowedNow(const std::string& jobUuid)
{
    Follower& f = F();
    std::lock_guard lock(f.m);
    return std::any_of(f.jobs.begin(), f.jobs.end(), [&](const Followed& x) { return x.job.jobUuid == jobUuid; });
}

void StopFollowingJobs()
{
    Follower& f = F();
    std::unique_lock lock(f.m);
    f.jobs.clear();
    ++f.generation;
    f.cv.notify_all();
    // A look on its way ends within its patience; nothing of it is told.
    f.cv.wait_for(lock, Patience() + seconds(5), [&f] { return f.looking == 0; });
    const auto held = std::exchange(f.held, {});
    lock.unlock();
    GiveBack(held, Patience());
}

}  // namespace printing
