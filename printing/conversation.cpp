#include "printing/conversation.h"

#include "model/failure.h"
#include "platform/ui/ui.h"
#include "printing/requests.h"

#include <cups/cups.h>

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace printing {

namespace {

using std::chrono::milliseconds;
using K = model::FailureKind;

std::atomic<long long> gPatienceMs{10000};

// A quick answer is waited for without the wait window, which would only
// flash; the window's thread goes on painting meanwhile, a slice at a time.
constexpr milliseconds kQuietWait{300};
constexpr milliseconds kQuietSlice{20};
// The waiting thread's backstop past the patience: the worker stops at its
// next poll once silent that long, which may come a little later; the wait
// ends this much later at the latest.
constexpr milliseconds kBackstop{1000};

// The password the library is handed stays valid until the next question
// on the same thread; it is overwritten then and when the thread ends.
struct HandedPassword {
    std::string text;
    ~HandedPassword() { ui::Wipe(text); }
};
thread_local HandedPassword tPassword;

const char* NoPassword(const char*, http_t*, const char*, const char*, void*) { return nullptr; }

// The printer a request is for, from its resource ("/printers/NAME").
std::string PrinterOfResource(const char* resource)
{
    if (!resource) return {};
    for (const char* prefix : {"/printers/", "/classes/"}) {
        const std::size_t n = std::strlen(prefix);
        if (std::strncmp(resource, prefix, n) == 0) return std::string(resource + n);
    }
    return {};
}

const char* AskForPassword(const char*, http_t* http, const char*, const char* resource, void* data)
{
    auto* talk = static_cast<Conversation*>(data);
    ui::Wipe(tPassword.text);
    // One answer serves the whole print command: asked again only once the
    // server refused it on this link.
    std::optional<Credentials> answer = talk->TakeKeptAnswer(http);
    if (!answer) {
        PasswordQuestion q;
        q.printer = PrinterOfResource(resource);
        q.server = cupsServer();
        q.user = cupsUser();
        q.tries = talk->PasswordsGiven();
        answer = talk->AskPassword(q);
    }
    if (!answer) return nullptr;
    // The name goes with the password: the library sends this thread's user.
    if (!answer->user.empty()) cupsSetUser(answer->user.c_str());
    tPassword.text = answer->password;
    return tPassword.text.c_str();
}

int Poll(http_t* http, void* data)
{
    if (static_cast<Conversation*>(data)->KeepWaiting()) return 1;
    // Stopped: a later wait of the library's on this link (the next request
    // of one call) ends at once, not after another whole period.
    httpSetTimeout(http, 0.01, Poll, data);
    return 0;
}

}  // namespace

std::chrono::milliseconds Patience() { return milliseconds(gPatienceMs.load()); }

void SetPatience(std::chrono::milliseconds patience) { gPatienceMs = std::max<long long>(patience.count(), 1); }

// ---- Conversation ----

Conversation::Conversation(std::chrono::milliseconds p) : patience(p) {}

void Conversation::Say(std::string status)
{
    std::lock_guard lock(m_);
    status_ = std::move(status);
}

void Conversation::Sign()
{
    std::lock_guard lock(m_);
    lastSign_ = Clock::now();
}

bool Conversation::KeepWaiting()
{
    std::lock_guard lock(m_);
    if (abandoned_) {
        stop_ = Stop::Abandoned;
        return false;
    }
    const auto now = Clock::now();
    // The user's time to answer a question is no silence of the server.
    if (question_) return true;
    if (deadline_ && now >= *deadline_) {
        stop_ = Stop::Deadline;
        return false;
    }
    if (SilenceLocked(now) >= patience) {
        stop_ = Stop::Silent;
        return false;
    }
    return true;
}

Stop Conversation::StoppedBy() const
{
    std::lock_guard lock(m_);
    return abandoned_ ? Stop::Abandoned : stop_;
}

bool Conversation::Abandoned() const { return Read(abandoned_); }

void Conversation::SetDeadline(Clock::time_point deadline)
{
    std::lock_guard lock(m_);
    deadline_ = deadline;
}

void Conversation::ClearDeadline()
{
    std::lock_guard lock(m_);
    deadline_.reset();
    if (stop_ == Stop::Deadline) stop_ = Stop::None;
}

int* Conversation::CancelFlag()
{
    static_assert(sizeof(std::atomic<int>) == sizeof(int) && alignof(std::atomic<int>) == alignof(int) &&
                  std::atomic<int>::is_always_lock_free);
    return reinterpret_cast<int*>(&cancel_);
}

Clock::duration Conversation::SilenceLocked(Clock::time_point now) const
{
    return question_ ? Clock::duration::zero() : now - lastSign_;
}

std::optional<Credentials> Conversation::AskPassword(const PasswordQuestion& question)
{
    std::unique_lock lock(m_);
    if (abandoned_ || refusedByUser_) return std::nullopt;
    question_ = question;
    questionTaken_ = false;
    answered_ = false;
    answer_.reset();
    cv_.notify_all();
    const Clock::time_point asked = Clock::now();
    if (onQuestion_) {
        const std::function<void()> notify = onQuestion_;
        lock.unlock();
        notify();
        lock.lock();
    }
    cv_.wait(lock, [&] { return answered_ || abandoned_; });
    std::optional<Credentials> answer = answered_ ? std::move(answer_) : std::nullopt;
    question_.reset();
    answer_.reset();
    // The request starts its patience afresh from the answer, and its
    // deadline is later by the user's time.
    lastSign_ = Clock::now();
    if (deadline_) *deadline_ += lastSign_ - asked;
    if (answer) ++given_;
    else refusedByUser_ = true;
    return answer;
}

std::optional<Credentials> Conversation::TakeKeptAnswer(const void* link)
{
    {
        std::lock_guard lock(m_);
        if (keptOn_ == link) return std::nullopt;
        keptOn_ = link;
    }
    std::optional<Credentials> kept = KeptAnswer();
    if (kept) {
        std::lock_guard lock(m_);
        ++given_;
    }
    return kept;
}

std::optional<Credentials> Conversation::KeptAnswer() const
{
    return kept_ ? kept_->Get() : std::nullopt;
}

void Conversation::OnQuestion(std::function<void()> notify)
{
    std::lock_guard lock(m_);
    onQuestion_ = std::move(notify);
}

bool Conversation::HeardElsewhere() const
{
    std::lock_guard lock(m_);
    return static_cast<bool>(onQuestion_);
}

void AnswerQuestion(Conversation& c)
{
    if (std::optional<PasswordQuestion> q = c.TakeQuestion()) c.Answer(c.Abandoned() ? std::nullopt : AskUser(*q));
}

int Conversation::PasswordsGiven() const { return Read(given_); }

bool Conversation::PasswordRefusedByUser() const { return Read(refusedByUser_); }

bool Conversation::MarkCommitted()
{
    std::lock_guard lock(m_);
    if (abandoned_) return false;
    committed_ = true;
    return true;
}

void Conversation::Uncommit()
{
    std::lock_guard lock(m_);
    committed_ = false;
}

bool Conversation::Committed() const { return Read(committed_); }

std::string Conversation::Status() const { return Read(status_); }

Clock::duration Conversation::Silence() const
{
    std::lock_guard lock(m_);
    return SilenceLocked(Clock::now());
}

bool Conversation::Done() const { return Read(done_); }

void Conversation::SetDone()
{
    {
        std::lock_guard lock(m_);
        done_ = true;
    }
    cv_.notify_all();
}

void Conversation::Abandon()
{
    {
        std::lock_guard lock(m_);
        abandoned_ = true;
        cancel_.store(1);
    }
    cv_.notify_all();
}

std::optional<PasswordQuestion> Conversation::TakeQuestion()
{
    std::lock_guard lock(m_);
    if (!question_ || questionTaken_) return std::nullopt;
    questionTaken_ = true;
    return question_;
}

void Conversation::Answer(std::optional<Credentials> answer)
{
    if (answer && kept_) kept_->Keep(*answer);
    {
        std::lock_guard lock(m_);
        answer_ = std::move(answer);
        answered_ = true;
        // Until the worker takes it the question stays open; from then on
        // the patience counts from here.
        lastSign_ = Clock::now();
    }
    cv_.notify_all();
}

bool Conversation::WaitQuietly(std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_);
    return cv_.wait_for(lock, bound, [&] { return done_ || (question_ && !questionTaken_); });
}

// ---- Threads ----

void GuardThread(Conversation* conversation, const char* server)
{
    if (conversation) cupsSetPasswordCB2(AskForPassword, conversation);
    else cupsSetPasswordCB2(NoPassword, nullptr);
    if (server) cupsSetServer(server);
}

std::string ServerAsReached()
{
    std::string host = cupsServer();
    if (host.empty() || host[0] == '/') return host;
    // An address of IPv6 without its brackets would lose its last part to
    // the port.
    if (host.find(':') != std::string::npos && host.front() != '[') host = "[" + host + "]";
    return host + ":" + std::to_string(ippPort());
}

void KeepQtPrintSupportOffTheServer()
{
    // The library keeps its server per thread: only this thread's calls
    // (Qt's) find nothing; the workers ask the real one.
    GuardThread(nullptr, kNoPrintServer);
}

namespace {

// The one way a worker starts: it outlives the call that started it (a
// given-up wait leaves it to stop at its next poll), so it owns what it
// reads; its failure goes to `failed`.
void RunWorker(std::shared_ptr<Conversation> c, bool answersPasswords, std::function<void(Conversation&)> work,
               std::function<void(std::exception_ptr)> failed)
{
    std::thread([c = std::move(c), answersPasswords, work = std::move(work), failed = std::move(failed)] {
        GuardThread(answersPasswords ? c.get() : nullptr);
        try {
            work(*c);
        } catch (...) {
            failed(std::current_exception());
        }
        c->SetDone();
    }).detach();
}

}  // namespace

void StartWorker(const std::shared_ptr<Conversation>& c, std::function<void(Conversation&)> work)
{
    RunWorker(c, c->HeardElsewhere(), std::move(work), [](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            model::LogFailure(x);
        } catch (...) {
        }
    });
}

namespace {

// The quiet start of a wait: on the window's thread what waits to be
// repainted is repainted between slices, so that the window never stands
// still on the server; anything else waits for the wait, as before.
void WaitQuietlyAlive(Conversation& c)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        c.WaitQuietly(kQuietWait);
        return;
    }
    const auto end = Clock::now() + kQuietWait;
    while (Clock::now() < end) {
        if (c.WaitQuietly(kQuietSlice)) return;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
}

}  // namespace

void Converse(const std::shared_ptr<Conversation>& c, std::function<void(Conversation&)> work,
              const std::function<bool(Stop)>& onGiveUp)
{
    auto failure = std::make_shared<std::exception_ptr>();
    RunWorker(c, true, std::move(work), [failure](std::exception_ptr e) { *failure = std::move(e); });

    WaitQuietlyAlive(*c);
    ui::WaitEnd end = ui::WaitEnd::Finished;
    bool backstop = false;
    if (!c->Done()) {
        ui::WaitRequest request;
        bool asking = false;
        request.finished = [&] {
            if (!asking) {
                if (std::optional<PasswordQuestion> q = c->TakeQuestion()) {
                    asking = true;
                    c->Answer(AskUser(*q));
                    asking = false;
                }
            }
            if (c->Done()) return true;
            // The worker decides silence at its patience; this only ends a
            // library wait that does not poll it. An open question is the
            // user's time, up to the moment the worker has the answer.
            backstop = !asking && c->Silence() >= c->patience + kBackstop;
            return backstop;
        };
        request.status = [&] {
            std::string text = c->Status();
            const Clock::duration silence = c->Silence();
            const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(silence);
            if (!asking && quiet >= std::min<milliseconds>(std::chrono::seconds(2), c->patience / 3)) {
                // Whole seconds left, rounded up: 0 once the patience is
                // spent, as the wait ends.
                const auto left = std::chrono::duration_cast<milliseconds>(c->patience - silence).count();
                text += "\n応答を待っています（" + std::to_string(quiet.count()) + " 秒）。あと " +
                        std::to_string(std::max<long long>(0, (left + 999) / 1000)) + " 秒で応答がなければ中止します。";
            }
            return text;
        };
        request.cancellable = true;
        request.intervalMs = 50;
        try {
            end = ui::Current().wait(request);
        } catch (...) {
            end = ui::WaitEnd::Ended;
        }
    }
    if (c->Done()) {
        if (*failure) std::rethrow_exception(*failure);
        return;
    }
    c->Abandon();
    const Stop how = end == ui::WaitEnd::Finished && backstop ? Stop::Silent : Stop::Abandoned;
    const std::string status = c->Status();
    if (onGiveUp && onGiveUp(how)) return;
    if (end == ui::WaitEnd::Cancelled)
        throw model::Failure(K::PrintCancelled, "print: the user gave the wait up while: " + status);
    if (end == ui::WaitEnd::Ended)
        throw model::Failure(K::PrintInterrupted, "print: the program ends; the wait was given up while: " + status);
    throw model::Failure(K::PrintServerSilent, "print server: no sign of life within " +
                                                   std::to_string((c->patience + kBackstop).count()) + " ms while: " + status);
}

// ---- Link ----

void Bound(http_t* http, Conversation& talk)
{
    Bound(http, talk, static_cast<double>(talk.patience.count()) / 1000.0);
}

void Bound(http_t* http, Conversation& talk, double seconds) { httpSetTimeout(http, seconds, Poll, &talk); }

namespace {

struct AddressesFree {
    void operator()(http_addrlist_t* p) const { httpAddrFreeList(p); }
};
using Addresses = std::unique_ptr<http_addrlist_t, AddressesFree>;

// The server's addresses. The system's lookup of a name has no bound of
// ours (a resolver that never answers holds it for many seconds), so it
// runs on a thread of its own and is waited for only within the
// conversation's patience; one that outlives it ends alone.
Addresses LookUp(Conversation& talk, const std::string& server, int port)
{
    const std::string service = std::to_string(port);
    // A socket and an address need no lookup.
    if (server.empty() || server[0] == '/') return Addresses(httpAddrGetList(server.c_str(), AF_UNSPEC, service.c_str()));
    struct Lookup {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        bool givenUp = false;
        http_addrlist_t* list = nullptr;
    };
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, server, service] {
        http_addrlist_t* list = httpAddrGetList(server.c_str(), AF_UNSPEC, service.c_str());
        std::lock_guard lock(lookup->m);
        if (lookup->givenUp) {
            httpAddrFreeList(list);
            return;
        }
        lookup->list = list;
        lookup->done = true;
        lookup->cv.notify_all();
    }).detach();
    std::unique_lock lock(lookup->m);
    while (!lookup->cv.wait_for(lock, milliseconds(50), [&] { return lookup->done; })) {
        lock.unlock();
        const bool keep = talk.KeepWaiting();
        lock.lock();
        if (!keep && !lookup->done) {
            lookup->givenUp = true;
            throw FailureOfStop(talk, "looking up the print server's name \"" + server + "\"");
        }
    }
    return Addresses(lookup->list);
}

}  // namespace

Link::Link(Conversation& talk) : talk_(talk)
{
    if (talk_.Abandoned()) throw FailureOfStop(talk_, "connecting");
    const auto start = Clock::now();
    const http_encryption_t wanted = cupsEncryption();
    const std::string server = cupsServer();
    const Addresses addresses = LookUp(talk_, server, ippPort());
    for (;;) {
        const auto took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        if (!addresses) throw ConnectFailure(EHOSTUNREACH, took, talk_.patience);
        errno = 0;
        // The link is made plain and encrypted afterwards, where the time-out
        // callback bounds the handshake too.
        http_ = httpConnect2(server.c_str(), ippPort(), addresses.get(), AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1,
                             static_cast<int>(std::max<long long>(1, (talk_.patience - took).count())),
                             talk_.CancelFlag());
        if (http_) break;
        const int err = errno;
        if (talk_.Abandoned()) throw FailureOfStop(talk_, "connecting");
        const auto now = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
        const int why = now + milliseconds(100) < talk_.patience ? ConnectError(server.c_str(), addresses.get()) : 0;
        // A server whose queue of links is full now may take one in a
        // moment: it has the patience to.
        if (why == EAGAIN || why == EWOULDBLOCK) {
            std::this_thread::sleep_for(milliseconds(100));
            continue;
        }
        throw ConnectFailure(why ? why : err, now, talk_.patience);
    }
    Bound(http_, talk_);
    if (wanted == HTTP_ENCRYPTION_REQUIRED || wanted == HTTP_ENCRYPTION_ALWAYS) {
        talk_.Say("プリントサーバーと暗号化した接続を作っています…");
        if (httpEncryption(http_, wanted) != 0) {
            const model::Failure f = EncryptionFailure(talk_, http_);
            httpClose(http_);
            http_ = nullptr;
            throw f;
        }
    }
    talk_.Sign();
}

Link::~Link()
{
    if (!http_) return;
    // The name and password the link was signed in with, encoded, are
    // overwritten before the library lets them go.
    if (char* signIn = httpGetAuthString(http_)) ::explicit_bzero(signIn, std::strlen(signIn));
    httpClose(http_);
}

}  // namespace printing
