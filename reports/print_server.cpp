#include "reports/print_server.h"

#include "model/failure.h"
#include "platform/ui/ui.h"

#include <cups/cups.h>

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace reports {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

std::atomic<long long> gPatienceMs{10000};

// A quick answer is waited for without the wait window, which would only
// flash.
constexpr milliseconds kQuietWait{300};
// The waiting thread cuts a link that gave no sign for this long past the
// patience: the library bounds its own waits, but not every one.
constexpr milliseconds kCutSlack{1000};
// A cancel asks a server that may have stopped answering; it gets a short
// while only, so that a program that ends is not held by it.
constexpr milliseconds kCancelPatience{2000};
// How long a check of the server holds.
constexpr milliseconds kCheckHolds{3000};
// The document goes in pieces, each a sign that the server takes it.
constexpr std::size_t kPiece = 64 * 1024;

// Where the calling thread's library finds the server. The library keeps it
// per thread, and a new thread would start again from the environment.
struct Server {
    std::string host;  // a name or a local socket's path
    int port = 0;
    http_encryption_t encryption = HTTP_ENCRYPTION_IF_REQUESTED;
    std::string user;
};

Server CallersServer()
{
    Server s;
    s.host = cupsServer();
    s.port = ippPort();
    s.encryption = cupsEncryption();
    s.user = cupsUser();
    return s;
}

void UseServer(const Server& s)
{
    cupsSetServer(s.host.c_str());
    ippSetPort(s.port);
    cupsSetEncryption(s.encryption);
    cupsSetUser(s.user.c_str());
}

// The present link of a run to the server. The waiting thread cuts it when
// the server gave no sign for too long, or when the wait ends early; a cut
// link fails every call on it at once.
class Link {
public:
    void Attach(http_t* http)
    {
        std::lock_guard lock(m_);
        http_ = http;
        cut_ = false;
        last_ = Clock::now();
    }
    void Detach()
    {
        std::lock_guard lock(m_);
        http_ = nullptr;
    }
    void Touch()
    {
        std::lock_guard lock(m_);
        last_ = Clock::now();
    }
    bool QuietFor(milliseconds limit) const
    {
        std::lock_guard lock(m_);
        return http_ && Clock::now() - last_ > limit;
    }
    // why: for the log, what the cut stands for.
    void Cut(const char* why)
    {
        std::lock_guard lock(m_);
        if (!http_) return;
        cut_ = true;
        why_ = why;
        const int fd = httpGetFd(http_);
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    bool WasCut() const
    {
        std::lock_guard lock(m_);
        return cut_;
    }
    std::string WhyCut() const
    {
        std::lock_guard lock(m_);
        return why_;
    }

private:
    mutable std::mutex m_;
    http_t* http_ = nullptr;
    bool cut_ = false;
    std::string why_;
    Clock::time_point last_ = Clock::now();
};

int GiveUp(http_t*, void*) { return 0; }

std::string SystemText(int err) { return err ? std::string(std::strerror(err)) : std::string("no system error"); }

// One connection of the run, bounded in every wait and cuttable by the
// waiting thread. `connected` is false with the reason when there is none.
class Connection {
public:
    Connection(const Server& s, milliseconds patience, Link& link) : link_(link)
    {
        const auto start = Clock::now();
        errno = 0;
        http_ = httpConnect2(s.host.c_str(), s.port, nullptr, AF_UNSPEC, s.encryption, 1,
                             static_cast<int>(patience.count()), nullptr);
        if (!http_) {
            error_ = errno;
            // The library leaves no error of its own for a connect that ran
            // out of time; the time taken tells it.
            timedOut_ = error_ == ETIMEDOUT || Clock::now() - start >= patience;
            return;
        }
        httpSetTimeout(http_, static_cast<double>(patience.count()) / 1000.0, GiveUp, nullptr);
        link_.Attach(http_);
    }
    ~Connection()
    {
        if (!http_) return;
        link_.Detach();
        httpClose(http_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    http_t* get() const { return http_; }
    int error() const { return error_; }
    bool timedOut() const { return timedOut_; }

private:
    Link& link_;
    http_t* http_ = nullptr;
    int error_ = 0;
    bool timedOut_ = false;
};

// A step that failed, by what the library and the link tell.
model::Failure StepFailure(const std::string& step, const std::string& printer, http_t* http, const Link& link,
                           milliseconds patience)
{
    const int err = http ? httpError(http) : 0;
    const ipp_status_t status = cupsLastError();
    const char* reason = cupsLastErrorString();
    // The library's text is stale after a failure of the link itself.
    const std::string said = err ? SystemText(err) : reason && *reason ? reason : "no reason given";
    const std::string technical =
        "print server, " + step + " for \"" + printer + "\": " + said + " (" + ippErrorString(status) + ")";
    using K = model::FailureKind;
    if (link.WasCut()) return model::Failure(K::PrintServerSilent, technical + ": " + link.WhyCut());
    if (err == ETIMEDOUT || err == EAGAIN || err == EWOULDBLOCK)
        return model::Failure(K::PrintServerSilent, technical + ": no answer within " +
                                                        std::to_string(patience.count()) + " ms");
    if (err || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE || status == IPP_STATUS_ERROR_INTERNAL)
        return model::Failure(K::PrintServerLost, technical);
    if (status == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS) return model::Failure(K::PrintNotAccepted, technical);
    return model::Failure(K::PrintRefused, technical);
}

model::Failure NoConnection(const Server& s, const Connection& c, milliseconds patience)
{
    const std::string technical = "print server \"" + s.host + "\" cannot be reached: " + SystemText(c.error());
    if (c.timedOut())
        return model::Failure(model::FailureKind::PrintServerSilent,
                              technical + ", no answer within " + std::to_string(patience.count()) + " ms");
    return model::Failure(model::FailureKind::PrintServerLost, technical);
}

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

// Runs work(link) on a thread of its own while this thread waits: quietly at
// first, then through the user interface's wait, cutting a link that stays
// quiet too long. When the wait ends before the work, the link is cut and the
// work given the little time its own bounds leave it.
template <typename Result, typename Work>
Result RunWhileWaiting(Work work)
{
    Link link;
    std::mutex m;
    std::condition_variable ended;
    bool done = false;
    std::optional<Result> result;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            result.emplace(work(link));
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(m);
            done = true;
        }
        ended.notify_all();
    });
    const auto finished = [&] {
        std::lock_guard lock(m);
        return done;
    };
    bool interrupted = false;
    try {
        {
            std::unique_lock lock(m);
            ended.wait_for(lock, kQuietWait, [&] { return done; });
        }
        const milliseconds patience = PrintServerPatience();
        if (!finished())
            ui::Current().waitUntil(
                [&] {
                    if (finished()) return true;
                    if (link.QuietFor(patience + kCutSlack)) link.Cut("no sign from the server in time");
                    return false;
                },
                50);
        interrupted = !finished();
    } catch (...) {
        interrupted = true;
    }
    if (interrupted) link.Cut("the wait was given up");
    worker.join();
    if (result) return std::move(*result);
    if (interrupted) {
        // What the work met on its way out is the log's; the user learns that
        // the wait was given up.
        if (failure) try {
                std::rethrow_exception(failure);
            } catch (const std::exception& e) {
                model::LogFailure(e);
            } catch (...) {
            }
        throw model::Failure(model::FailureKind::PrintInterrupted,
                             "print server: the wait was given up before the print server's answer");
    }
    std::rethrow_exception(failure);
}

// A job made and not taken whole goes; what the server says to that is only
// for the log.
void CancelJob(const Server& s, Link& link, const std::string& name, int job)
{
    const milliseconds patience = std::min(PrintServerPatience(), kCancelPatience);
    Connection c(s, patience, link);
    const ipp_status_t status =
        c.get() ? cupsCancelJob2(c.get(), name.c_str(), job, 0) : IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    if (!Succeeded(status))
        model::LogFailure(std::runtime_error("print server: job " + std::to_string(job) + " on \"" + name +
                                             "\" could not be cancelled: " + cupsLastErrorString()));
}

struct DestFree {
    void operator()(cups_dest_t* d) const { cupsFreeDests(1, d); }
};

struct InfoFree {
    void operator()(cups_dinfo_t* i) const { cupsFreeDestInfo(i); }
};

// Whether the printer's own default for the option is this value: the
// library lists the printer's defaults among a destination's options,
// and those are the queue's to apply, not the job's to repeat.
bool IsPrintersDefault(http_t* http, cups_dest_t* dest, cups_dinfo_t* info, const char* name, const char* value)
{
    if (!info) return false;
    ipp_attribute_t* def = cupsFindDestDefault(http, dest, info, name);
    if (!def) return false;
    char text[1024];
    ippAttributeString(def, text, sizeof text);
    if (std::strcmp(text, value) == 0) return true;
    const ipp_tag_t tag = ippGetValueTag(def);
    return (tag == IPP_TAG_INTEGER || tag == IPP_TAG_ENUM) && ippGetCount(def) == 1 &&
           std::to_string(ippGetInteger(def, 0)) == value;
}

struct OptionsFree {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFree() { cupsFreeOptions(count, options); }
};

int Submit(const Server& s, Link& link, const std::string& printer, std::string_view document,
           const std::string& title, const PrintOptions& options)
{
    UseServer(s);
    const milliseconds patience = PrintServerPatience();
    const auto slash = printer.find('/');
    const std::string name = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);

    Connection c(s, patience, link);
    if (!c.get()) throw NoConnection(s, c, patience);
    http_t* http = c.get();
    const auto failed = [&](const std::string& step) { return StepFailure(step, printer, http, link, patience); };

    // What the user set for the queue or its instance (its copies, paper,
    // sides) first, ours over them; the printer's own defaults stay its own.
    OptionsFree opts;
    std::unique_ptr<cups_dest_t, DestFree> dest(
        cupsGetNamedDest(http, name.c_str(), instance.empty() ? nullptr : instance.c_str()));
    // No such queue is the job's to tell; a link that failed is told now.
    if (link.WasCut() || httpError(http)) throw failed("reading the queue's options");
    if (dest) {
        link.Touch();
        const std::unique_ptr<cups_dinfo_t, InfoFree> info(cupsCopyDestInfo(http, dest.get()));
        if (link.WasCut() || httpError(http)) throw failed("reading the queue's defaults");
        for (int i = 0; i < dest->num_options; ++i) {
            const cups_option_t& o = dest->options[i];
            if (!IsPrintersDefault(http, dest.get(), info.get(), o.name, o.value))
                opts.count = cupsAddOption(o.name, o.value, opts.count, &opts.options);
        }
    }
    for (const auto& [key, value] : options)
        opts.count = cupsAddOption(key.c_str(), value.c_str(), opts.count, &opts.options);

    link.Touch();
    const int job = cupsCreateJob(http, name.c_str(), title.c_str(), opts.count, opts.options);
    if (job <= 0) throw failed("making the job");
    try {
        link.Touch();
        if (cupsStartDocument(http, name.c_str(), job, title.c_str(), CUPS_FORMAT_PDF, 1) != HTTP_STATUS_CONTINUE ||
            link.WasCut())
            throw failed("starting the document of job " + std::to_string(job));
        for (std::size_t at = 0; at < document.size(); at += kPiece) {
            const std::size_t n = std::min(kPiece, document.size() - at);
            if (cupsWriteRequestData(http, document.data() + at, n) != HTTP_STATUS_CONTINUE || link.WasCut())
                throw failed("sending the document of job " + std::to_string(job) + " at byte " + std::to_string(at));
            link.Touch();
        }
        // The server answers only when it holds the whole document.
        if (!Succeeded(cupsFinishDocument(http, name.c_str())) || link.WasCut())
            throw failed("finishing the document of job " + std::to_string(job));
    } catch (...) {
        CancelJob(s, link, name, job);
        throw;
    }
    return job;
}

void Probe(const Server& s, Link& link)
{
    UseServer(s);
    const milliseconds patience = PrintServerPatience();
    Connection c(s, patience, link);
    if (!c.get()) {
        // Refused or no socket: no server here, and Qt's print support finds
        // none at once.
        if (c.timedOut()) throw NoConnection(s, c, patience);
        return;
    }
    ipp_t* answer = cupsDoRequest(c.get(), ippNewRequest(IPP_OP_CUPS_GET_DEFAULT), "/");
    if (answer) {
        ippDelete(answer);
        return;
    }
    model::Failure f = StepFailure("asking for the default queue", s.host, c.get(), link, patience);
    // Any answer, even a refusal, is an answer.
    if (f.kind() == model::FailureKind::PrintServerSilent || f.kind() == model::FailureKind::PrintServerLost)
        throw model::Failure(model::FailureKind::PrintServerSilent, f.what());
}

struct Checked {
    std::string server;
    Clock::time_point at;
    std::exception_ptr silent;
};
std::optional<Checked> gChecked;

}  // namespace

std::chrono::milliseconds PrintServerPatience() { return milliseconds(gPatienceMs.load()); }

void SetPrintServerPatience(std::chrono::milliseconds patience)
{
    gPatienceMs = std::max<long long>(patience.count(), 1);
    gChecked.reset();
}

void CheckPrintServer()
{
    const Server s = CallersServer();
    const std::string key = s.host + ":" + std::to_string(s.port);
    if (gChecked && gChecked->server == key && Clock::now() - gChecked->at < kCheckHolds) {
        if (gChecked->silent) std::rethrow_exception(gChecked->silent);
        return;
    }
    std::exception_ptr silent;
    try {
        RunWhileWaiting<bool>([&s](Link& link) {
            Probe(s, link);
            return true;
        });
    } catch (const model::Failure& f) {
        if (f.kind() != model::FailureKind::PrintServerSilent) throw;
        silent = std::current_exception();
    }
    gChecked = Checked{key, Clock::now(), silent};
    if (silent) std::rethrow_exception(silent);
}

std::string DefaultQueue()
{
    // Asked of the server each time: the default may change while the
    // program runs, and Qt's printer list keeps the one it first saw.
    const Server s = CallersServer();
    return RunWhileWaiting<std::string>([&s](Link& link) {
        UseServer(s);
        const milliseconds patience = PrintServerPatience();
        Connection c(s, patience, link);
        if (!c.get()) {
            if (c.timedOut()) throw NoConnection(s, c, patience);
            return std::string();  // no server here: no default either
        }
        const std::unique_ptr<cups_dest_t, DestFree> dest(cupsGetNamedDest(c.get(), nullptr, nullptr));
        if (link.WasCut() || httpError(c.get()))
            throw StepFailure("asking for the default queue", s.host, c.get(), link, patience);
        if (!dest) return std::string();
        std::string name = dest->name;
        if (dest->instance) name += std::string("/") + dest->instance;
        return name;
    });
}

int SubmitPrintJob(const std::string& printer, std::string_view document, const std::string& title,
                   const PrintOptions& options)
{
    const Server s = CallersServer();
    return RunWhileWaiting<int>(
        [&](Link& link) { return Submit(s, link, printer, document, title, options); });
}

}  // namespace reports
