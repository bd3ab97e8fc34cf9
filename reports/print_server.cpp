#include "reports/print_server.h"

#include "model/failure.h"
#include "platform/text/vb.h"
#include "platform/ui/ui.h"

#include <cups/cups.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace reports {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using K = model::FailureKind;

std::atomic<long long> gPatienceMs{10000};

// A quick answer is waited for without the wait window, which would only
// flash.
constexpr milliseconds kQuietWait{300};
// The waiting thread gives up this long past the patience: the library's
// own bound usually ends the call first and tells more precisely why.
constexpr milliseconds kGiveUpSlack{1000};
// A cancel gets a short while only: the job is kept to be cancelled later
// when it cannot be done now.
constexpr milliseconds kCancelPatience{2000};
// The document goes in pieces, each a sign that the server takes it.
constexpr std::size_t kPiece = 64 * 1024;

std::string SystemText(int err) { return err ? std::string(std::strerror(err)) : std::string("no system error"); }

struct IppFree {
    void operator()(ipp_t* p) const { ippDelete(p); }
};
using Ipp = std::unique_ptr<ipp_t, IppFree>;

// ---- One conversation with the server, on a thread of its own ----

// What the waiting thread and the conversation's thread share; the latter
// may outlive the wait.
struct Conversation {
    std::mutex m;
    std::condition_variable cv;
    milliseconds patience{10000};
    bool done = false;
    bool abandoned = false;
    Clock::time_point lastSign = Clock::now();
    std::string status;
    http_t* http = nullptr;  // the present link, cut when the wait is given up
    int cancelConnect = 0;   // the library's own flag to stop a connect
    std::exception_ptr failure;
};

int GiveUp(http_t*, void*) { return 0; }

// The conversation's side: what it waits for now, the signs of life, and
// whether the waiting thread still waits.
class Talk {
public:
    explicit Talk(std::shared_ptr<Conversation> c) : c_(std::move(c)) {}

    milliseconds Patience() const { return c_->patience; }
    // What it waits for from now.
    void Say(std::string status)
    {
        std::lock_guard lock(c_->m);
        c_->status = std::move(status);
        waitingSince_ = Clock::now();
    }
    void Sign()
    {
        std::lock_guard lock(c_->m);
        c_->lastSign = Clock::now();
        waitingSince_ = c_->lastSign;
    }
    // How long the present wait has lasted.
    milliseconds Waited() const
    {
        return std::chrono::duration_cast<milliseconds>(Clock::now() - waitingSince_);
    }
    bool Abandoned() const
    {
        std::lock_guard lock(c_->m);
        return c_->abandoned;
    }
    void StopIfAbandoned() const
    {
        if (Abandoned())
            throw model::Failure(K::PrintInterrupted, "print server: the wait was given up; the conversation stops");
    }
    int* ConnectCancelFlag() { return &c_->cancelConnect; }
    // The link the waiting thread may cut; false when it was given up
    // already.
    bool Attach(http_t* http)
    {
        std::lock_guard lock(c_->m);
        if (c_->abandoned) return false;
        c_->http = http;
        return true;
    }
    void Detach(http_t* http)
    {
        std::lock_guard lock(c_->m);
        if (c_->http == http) c_->http = nullptr;
    }

private:
    std::shared_ptr<Conversation> c_;
    Clock::time_point waitingSince_ = Clock::now();
};

// Why nothing takes a link where the server should be, asked of the
// system directly: the library does not keep the reason.
int ConnectError(const char* server, int port)
{
    if (server[0] == '/') {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return errno;
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, server, sizeof addr.sun_path - 1);
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        const int err = rc == 0 ? 0 : errno;
        ::close(fd);
        return err;
    }
    char portText[16];
    std::snprintf(portText, sizeof portText, "%d", port);
    http_addrlist_t* list = httpAddrGetList(server, AF_UNSPEC, portText);
    if (!list) return EHOSTUNREACH;
    int err = ECONNREFUSED;
    for (http_addrlist_t* a = list; a; a = a->next) {
        const int fd = ::socket(httpAddrFamily(&a->addr), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) continue;
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&a->addr), static_cast<socklen_t>(httpAddrLength(&a->addr)));
        err = rc == 0 ? 0 : errno;
        if (err == EINPROGRESS) {
            // Its answer, if it comes at once.
            pollfd p{fd, POLLOUT, 0};
            socklen_t len = sizeof err;
            if (::poll(&p, 1, 300) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
        ::close(fd);
        if (err != ECONNREFUSED) break;
    }
    httpAddrFreeList(list);
    return err;
}

// Where nothing answers: a connect that failed, by what the system said and
// how long it took.
model::Failure NoConnection(int err, milliseconds took, milliseconds patience)
{
    const std::string technical = std::string("print server \"") + cupsServer() +
                                  "\" cannot be reached: " + SystemText(err) + " after " +
                                  std::to_string(took.count()) + " ms";
    // The library tells no error of its own for a connect that ran out of
    // time, and a server that takes no link (a full queue of links, packets
    // dropped) looks like that: the time taken tells it.
    if (took + milliseconds(100) >= patience || err == ETIMEDOUT || err == EAGAIN || err == EINPROGRESS ||
        err == EALREADY || err == EHOSTUNREACH || err == ENETUNREACH || err == EHOSTDOWN)
        return model::Failure(K::PrintServerSilent, technical);
    if (err == ENOENT || err == ECONNREFUSED || err == ENOTSOCK || err == ENOTDIR || err == EADDRNOTAVAIL)
        return model::Failure(K::PrintServerDown, technical);
    return model::Failure(K::PrintServerLost, technical);
}

// One link of a conversation, bounded in every wait and cuttable by the
// waiting thread.
class Link {
public:
    Link(Talk& talk, milliseconds patience) : talk_(talk)
    {
        talk_.StopIfAbandoned();
        const auto start = Clock::now();
        for (;;) {
            const milliseconds took = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
            errno = 0;
            http_ = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 static_cast<int>(std::max<long long>(1, (patience - took).count())),
                                 talk_.ConnectCancelFlag());
            if (http_) break;
            int err = errno;
            talk_.StopIfAbandoned();
            const milliseconds now = std::chrono::duration_cast<milliseconds>(Clock::now() - start);
            if (now + milliseconds(100) < patience) {
                const int probed = ConnectError(cupsServer(), ippPort());
                if (probed) err = probed;
                // A server whose queue of links is full now may take one in
                // a moment: it has the patience to.
                if (err == EAGAIN || err == EWOULDBLOCK) {
                    std::this_thread::sleep_for(milliseconds(100));
                    continue;
                }
            }
            throw NoConnection(err, now, patience);
        }
        httpSetTimeout(http_, static_cast<double>(patience.count()) / 1000.0, GiveUp, nullptr);
        if (!talk_.Attach(http_)) {
            httpClose(http_);
            http_ = nullptr;
            talk_.StopIfAbandoned();
        }
    }
    ~Link()
    {
        if (!http_) return;
        talk_.Detach(http_);
        httpClose(http_);
    }
    Link(const Link&) = delete;
    Link& operator=(const Link&) = delete;

    http_t* get() const { return http_; }

private:
    Talk& talk_;
    http_t* http_ = nullptr;
};

// A request that got no IPP answer, by what the link and the library tell
// and how long it waited.
model::Failure NoAnswer(const std::string& step, http_t* http, const Talk& talk)
{
    const int err = httpError(http);
    const http_status_t status = httpGetStatus(http);
    const milliseconds waited = talk.Waited();
    std::string technical = "print server, " + step + ": ";
    if (err) technical += SystemText(err);
    else technical += std::string("HTTP ") + std::to_string(static_cast<int>(status)) + " " + httpStatus(status);
    technical += std::string(" (") + cupsLastErrorString() + ") after " + std::to_string(waited.count()) + " ms";
    // The library's own word for a wait that ran out is not always the
    // same; a wait as long as the patience is silence whatever it says.
    if (err == ETIMEDOUT || err == EAGAIN || err == EWOULDBLOCK || waited + milliseconds(100) >= talk.Patience())
        return model::Failure(K::PrintServerSilent, technical);
    if (err) return model::Failure(K::PrintServerLost, technical);
    if (status == HTTP_STATUS_REQUEST_TOO_LARGE) return model::Failure(K::PrintTooLarge, technical);
    if (status == HTTP_STATUS_UNAUTHORIZED || status == HTTP_STATUS_FORBIDDEN)
        return model::Failure(K::PrintRefused, technical);
    // The link ended without an answer: the server went away.
    return model::Failure(K::PrintServerLost, technical);
}

bool Succeeded(ipp_status_t status) { return status <= IPP_STATUS_OK_CONFLICTING; }

std::string StatusText(ipp_t* answer)
{
    const ipp_status_t status = ippGetStatusCode(answer);
    std::string text = ippErrorString(status);
    if (ipp_attribute_t* m = ippFindAttribute(answer, "status-message", IPP_TAG_TEXT))
        text += std::string(": ") + ippGetString(m, 0, nullptr);
    return text;
}

// An answer that refuses, by its status.
model::Failure Refused(const std::string& step, ipp_t* answer, const std::string& printer)
{
    const std::string technical = "print server, " + step + ": " + StatusText(answer);
    switch (ippGetStatusCode(answer)) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return model::Failure(K::PrinterGone, technical, model::FailureValues::Printer(printer));
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS: return model::Failure(K::PrintNotAccepted, technical);
    case IPP_STATUS_ERROR_REQUEST_ENTITY:
    case IPP_STATUS_ERROR_TOO_MANY_DOCUMENTS:
    case IPP_STATUS_ERROR_TOO_MANY_JOBS: return model::Failure(K::PrintTooLarge, technical);
    default: return model::Failure(K::PrintRefused, technical);
    }
}

// One request and its answer; the answer is a sign of life. Throws when none
// came; the caller reads its status.
Ipp Ask(Talk& talk, http_t* http, ipp_t* request, const char* resource, const std::string& step,
        std::string say)
{
    talk.StopIfAbandoned();
    talk.Say(std::move(say));
    ipp_t* answer = cupsDoRequest(http, request, resource);
    if (!answer) {
        talk.StopIfAbandoned();
        throw NoAnswer(step, http, talk);
    }
    talk.Sign();
    return Ipp(answer);
}

ipp_t* NewRequest(ipp_op_t op, const std::string& queue)
{
    ipp_t* request = ippNewRequest(op);
    if (!queue.empty()) {
        char uri[1024];
        httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                         queue.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    }
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

std::string QueueResource(const std::string& queue) { return "/printers/" + queue; }

// Runs work(talk) on a thread of its own while this thread waits: quietly at
// first, then through the user interface's wait. The wait ends with the
// work, or when no sign of life came within the patience, or by 中止, or when
// the program ends; then the link is cut and the work left to stop on its own.
template <typename Result, typename Work>
Result Converse(std::string firstStatus, Work work)
{
    auto c = std::make_shared<Conversation>();
    c->patience = PrintServerPatience();
    c->status = std::move(firstStatus);
    auto result = std::make_shared<std::optional<Result>>();
    std::thread([c, result, work = std::move(work)]() mutable {
        Talk talk(c);
        std::exception_ptr failure;
        std::optional<Result> r;
        try {
            r.emplace(work(talk));
        } catch (...) {
            failure = std::current_exception();
        }
        {
            std::lock_guard lock(c->m);
            if (r) *result = std::move(r);
            c->failure = failure;
            c->done = true;
        }
        c->cv.notify_all();
    }).detach();

    bool quick;
    {
        std::unique_lock lock(c->m);
        quick = c->cv.wait_for(lock, kQuietWait, [&] { return c->done; });
    }
    ui::WaitEnd end = ui::WaitEnd::Finished;
    if (!quick) {
        const milliseconds giveUp = c->patience + kGiveUpSlack;
        ui::WaitRequest request;
        // Done, or silent too long.
        request.finished = [&] {
            std::lock_guard l(c->m);
            return c->done || Clock::now() - c->lastSign > giveUp;
        };
        request.status = [&] {
            std::lock_guard l(c->m);
            std::string text = c->status;
            const auto quiet = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - c->lastSign);
            if (quiet >= std::min<milliseconds>(std::chrono::seconds(2), c->patience / 3)) {
                const auto left = std::chrono::duration_cast<std::chrono::seconds>(giveUp - (Clock::now() - c->lastSign));
                text += "\n応答を待っています（" + std::to_string(quiet.count()) + " 秒）。あと " +
                        std::to_string(std::max<long long>(0, left.count())) + " 秒で応答がなければ中止します。";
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
    std::unique_lock lock(c->m);
    if (c->done) {
        if (*result) return std::move(**result);
        std::rethrow_exception(c->failure);
    }
    // Given up: the work stops at its next step and cancels what it made.
    c->abandoned = true;
    c->cancelConnect = 1;
    if (c->http) {
        const int fd = httpGetFd(c->http);
        if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    }
    const std::string status = c->status;
    lock.unlock();
    if (end == ui::WaitEnd::Cancelled)
        throw model::Failure(K::PrintCancelled, "print server: the user gave the wait up while: " + status);
    if (end == ui::WaitEnd::Ended)
        throw model::Failure(K::PrintInterrupted, "print server: the program ends; the wait was given up while: " + status);
    throw model::Failure(K::PrintServerSilent, "print server: no sign within " +
                                                   std::to_string(c->patience.count()) + " ms while: " + status);
}

// ---- The user's own printer settings (lpoptions) ----

struct LocalDest {
    std::string queue;
    std::string instance;
    PrintOptions options;
};

struct LocalSettings {
    std::vector<LocalDest> dests;
    std::string defaultName;  // "queue" or "queue/instance"
};

void ReadLpoptions(const std::string& path, LocalSettings& out)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string keyword;
        std::string name;
        if (!(words >> keyword >> name)) continue;
        const bool isDefault = SamePrinterName(keyword, "Default");
        if (!isDefault && !SamePrinterName(keyword, "Dest")) continue;
        const auto slash = name.find('/');
        const std::string queue = name.substr(0, slash);
        const std::string instance = slash == std::string::npos ? std::string() : name.substr(slash + 1);
        std::string rest;
        std::getline(words, rest);
        cups_option_t* parsed = nullptr;
        const int n = cupsParseOptions(rest.c_str(), 0, &parsed);
        auto it = std::find_if(out.dests.begin(), out.dests.end(), [&](const LocalDest& d) {
            return SamePrinterName(d.queue, queue) && SamePrinterName(d.instance, instance);
        });
        if (it == out.dests.end()) it = out.dests.insert(out.dests.end(), LocalDest{queue, instance, {}});
        for (int i = 0; i < n; ++i) {
            auto o = std::find_if(it->options.begin(), it->options.end(),
                                  [&](const auto& kv) { return kv.first == parsed[i].name; });
            if (o != it->options.end()) o->second = parsed[i].value;
            else it->options.emplace_back(parsed[i].name, parsed[i].value);
        }
        cupsFreeOptions(n, parsed);
        if (isDefault) out.defaultName = name;
    }
}

LocalSettings ReadLocalSettings()
{
    LocalSettings s;
    const char* root = std::getenv("CUPS_SERVERROOT");
    ReadLpoptions(std::string(root && *root ? root : "/etc/cups") + "/lpoptions", s);
    if (const char* home = std::getenv("HOME")) ReadLpoptions(std::string(home) + "/.cups/lpoptions", s);
    const char* env = std::getenv("LPDEST");
    if (!env) {
        env = std::getenv("PRINTER");
        if (env && std::strcmp(env, "lp") == 0) env = nullptr;
    }
    if (env && *env) s.defaultName = env;
    return s;
}

const PrintOptions* OwnOptions(const LocalSettings& s, const std::string& queue, const std::string& instance)
{
    for (const LocalDest& d : s.dests)
        if (SamePrinterName(d.queue, queue) && SamePrinterName(d.instance, instance)) return &d.options;
    return nullptr;
}

std::pair<std::string, std::string> SplitName(const std::string& printer)
{
    const auto slash = printer.find('/');
    if (slash == std::string::npos) return {printer, std::string()};
    return {printer.substr(0, slash), printer.substr(slash + 1)};
}

// ---- Jobs given up on ----

struct GivenUp {
    std::string queue;
    std::string name;  // the job's name, which is the program's own
    int id = 0;        // 0: the server's answer never came
    bool inFlight = true;  // its conversation still runs
};

// Kept to the end of the process: a conversation's thread may outlive
// everything else.
class GivenUpJobList {
public:
    static GivenUpJobList& Get()
    {
        static auto* list = new GivenUpJobList;
        return *list;
    }
    void Add(const std::string& queue, const std::string& name)
    {
        std::lock_guard lock(m_);
        jobs_.push_back({queue, name, 0, true});
    }
    void SetId(const std::string& name, int id)
    {
        std::lock_guard lock(m_);
        for (GivenUp& j : jobs_)
            if (j.name == name) j.id = id;
    }
    void Landed(const std::string& name)
    {
        std::lock_guard lock(m_);
        std::erase_if(jobs_, [&](const GivenUp& j) { return j.name == name; });
    }
    void Release(const std::string& name)
    {
        std::lock_guard lock(m_);
        for (GivenUp& j : jobs_)
            if (j.name == name) j.inFlight = false;
    }
    // The ones no conversation works on, each then taken by the caller.
    std::vector<GivenUp> Take()
    {
        std::lock_guard lock(m_);
        std::vector<GivenUp> out;
        for (GivenUp& j : jobs_)
            if (!j.inFlight) {
                j.inFlight = true;
                out.push_back(j);
            }
        return out;
    }
    std::size_t Size()
    {
        std::lock_guard lock(m_);
        return jobs_.size();
    }

private:
    std::mutex m_;
    std::vector<GivenUp> jobs_;
};

std::atomic<int> gJobSerial{0};

// A name no other job of this or another run of the program has.
std::string UniqueJobName(const std::string& title)
{
    return title + " (" + std::to_string(::getpid()) + "-" + std::to_string(++gJobSerial) + ")";
}

// Cancels the job; true when the server holds nothing of it open any more.
bool CancelJob(Talk& talk, http_t* http, const std::string& queue, int id)
{
    ipp_t* request = NewRequest(IPP_OP_CANCEL_JOB, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
    Ipp answer = Ask(talk, http, request, "/jobs/", "cancelling job " + std::to_string(id),
                     "印刷ジョブを取り消しています…");
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // Gone, or ended already: nothing is open.
    if (Succeeded(status) || status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_NOT_POSSIBLE)
        return true;
    model::LogFailure(std::runtime_error("print server: job " + std::to_string(id) + " on \"" + queue +
                                         "\" could not be cancelled: " + StatusText(answer.get())));
    return false;
}

// The jobs of this user on the queue that are not done, by name.
std::vector<int> JobsNamed(Talk& talk, http_t* http, const std::string& queue, const std::string& name)
{
    ipp_t* request = NewRequest(IPP_OP_GET_JOBS, queue);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 1);
    static const char* const wanted[] = {"job-id", "job-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    Ipp answer = Ask(talk, http, request, "/", "looking for job \"" + name + "\"", "印刷ジョブを探しています…");
    std::vector<int> ids;
    if (!Succeeded(ippGetStatusCode(answer.get()))) return ids;
    int id = 0;
    std::string jobName;
    const auto flush = [&] {
        if (id > 0 && jobName == name) ids.push_back(id);
        id = 0;
        jobName.clear();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer.get()); a; a = ippNextAttribute(answer.get())) {
        const char* attr = ippGetName(a);
        if (!attr) {
            flush();
            continue;
        }
        if (std::strcmp(attr, "job-id") == 0) id = ippGetInteger(a, 0);
        else if (std::strcmp(attr, "job-name") == 0) jobName = ippGetString(a, 0, nullptr);
    }
    flush();
    return ids;
}

// Cancels a job given up on, by its number or, where its answer was lost,
// by its name; true when nothing of it is open any more.
bool CloseJob(Talk& talk, http_t* http, const std::string& queue, const std::string& name, int id)
{
    if (id > 0) return CancelJob(talk, http, queue, id);
    bool closed = true;
    for (const int found : JobsNamed(talk, http, queue, name)) closed = CancelJob(talk, http, queue, found) && closed;
    return closed;
}

// Cancels the jobs given up on earlier; what cannot be done now stays for
// the next time. Stops at the first request that gets no answer, and then
// gives false.
bool CancelGivenUp(Talk& talk, http_t* http)
{
    GivenUpJobList& list = GivenUpJobList::Get();
    std::vector<GivenUp> jobs = list.Take();
    std::size_t i = 0;
    try {
        for (; i < jobs.size(); ++i) {
            const GivenUp& j = jobs[i];
            if (CloseJob(talk, http, j.queue, j.name, j.id)) list.Landed(j.name);
            else list.Release(j.name);
        }
    } catch (const std::exception& e) {
        model::LogFailure(e);
        for (; i < jobs.size(); ++i) list.Release(jobs[i].name);
        return false;
    }
    return true;
}

// A job the conversation gave up on: cancelled on a link of its own at once,
// else kept for later.
void CancelOnFreshLink(const std::string& queue, const std::string& name, int id)
{
    auto c = std::make_shared<Conversation>();
    c->patience = std::min(PrintServerPatience(), kCancelPatience);
    Talk talk(c);
    bool closed = false;
    try {
        Link link(talk, c->patience);
        closed = CloseJob(talk, link.get(), queue, name, id);
    } catch (const std::exception& e) {
        model::LogFailure(e);
    }
    if (closed) GivenUpJobList::Get().Landed(name);
    else GivenUpJobList::Get().Release(name);
}

// ---- The printers ----

std::vector<std::string> Strings(ipp_attribute_t* a)
{
    std::vector<std::string> out;
    for (int i = 0; i < ippGetCount(a); ++i) {
        if (ippGetValueTag(a) == IPP_TAG_INTEGER || ippGetValueTag(a) == IPP_TAG_ENUM)
            out.push_back(std::to_string(ippGetInteger(a, i)));
        else if (const char* s = ippGetString(a, i, nullptr))
            out.push_back(s);
    }
    return out;
}

void Read(PrinterInfo& p, ipp_attribute_t* a)
{
    const std::string name = ippGetName(a);
    const auto first = [&] {
        const auto all = Strings(a);
        return all.empty() ? std::string() : all.front();
    };
    if (name == "printer-name") p.queue = first();
    else if (name == "printer-info") p.info = first();
    else if (name == "printer-location") p.location = first();
    else if (name == "printer-make-and-model") p.makeAndModel = first();
    else if (name == "printer-state") p.state = ippGetInteger(a, 0);
    else if (name == "printer-is-accepting-jobs") p.accepting = ippGetBoolean(a, 0) != 0;
    else if (name == "media-supported") p.media = Strings(a);
    else if (name == "sides-supported") p.sides = Strings(a);
    else if (name == "print-color-mode-supported") p.colourModes = Strings(a);
    else if (name == "multiple-document-handling-supported") p.documentHandling = Strings(a);
    else if (name == "number-up-supported") {
        for (int i = 0; i < ippGetCount(a); ++i) {
            if (ippGetValueTag(a) == IPP_TAG_RANGE) {
                int upper = 0;
                const int lower = ippGetRange(a, i, &upper);
                for (const int n : {1, 2, 4, 6, 9, 16})
                    if (n >= lower && n <= upper) p.numberUp.push_back(n);
            } else {
                p.numberUp.push_back(ippGetInteger(a, i));
            }
        }
    } else if (name == "copies-supported") {
        int upper = 1;
        if (ippGetValueTag(a) == IPP_TAG_RANGE) ippGetRange(a, 0, &upper);
        else upper = ippGetInteger(a, 0);
        p.copiesMax = std::max(1, upper);
    } else if (name.size() > 8 && name.compare(name.size() - 8, 8, "-default") == 0) {
        p.defaults[name.substr(0, name.size() - 8)] = first();
    }
}

const char* const kPrinterAttributes[] = {
    "printer-name",          "printer-info",          "printer-location",
    "printer-make-and-model", "printer-state",        "printer-is-accepting-jobs",
    "media-default",         "media-supported",       "sides-default",
    "sides-supported",       "print-color-mode-default", "print-color-mode-supported",
    "copies-default",        "copies-supported",      "number-up-default",
    "number-up-supported",   "multiple-document-handling-default", "multiple-document-handling-supported",
};

std::vector<PrinterInfo> ReadPrinters(ipp_t* answer)
{
    std::vector<PrinterInfo> out;
    PrinterInfo p;
    const auto flush = [&] {
        if (!p.queue.empty()) {
            p.name = p.queue;
            out.push_back(p);
        }
        p = PrinterInfo();
    };
    for (ipp_attribute_t* a = ippFirstAttribute(answer); a; a = ippNextAttribute(answer)) {
        if (!ippGetName(a)) {
            flush();
            continue;
        }
        if (ippGetGroupTag(a) == IPP_TAG_PRINTER) Read(p, a);
    }
    flush();
    return out;
}

// The queues with the user's instances after each, their own options over
// the queue's defaults.
std::vector<PrinterInfo> WithLocalSettings(std::vector<PrinterInfo> queues, const LocalSettings& local)
{
    std::sort(queues.begin(), queues.end(), [](const PrinterInfo& a, const PrinterInfo& b) { return a.queue < b.queue; });
    std::vector<PrinterInfo> out;
    const auto apply = [](PrinterInfo& p, const PrintOptions* own) {
        if (!own) return;
        p.own = *own;
        for (const auto& [key, value] : *own) p.defaults[key] = value;
    };
    for (const PrinterInfo& q : queues) {
        PrinterInfo base = q;
        apply(base, OwnOptions(local, q.queue, ""));
        out.push_back(base);
        for (const LocalDest& d : local.dests) {
            if (d.instance.empty() || !SamePrinterName(d.queue, q.queue)) continue;
            PrinterInfo inst = q;
            inst.instance = d.instance;
            inst.name = q.queue + "/" + d.instance;
            apply(inst, &d.options);
            out.push_back(inst);
        }
    }
    return out;
}

// The default printer: the user's own choice, else the server's.
std::string DefaultName(Talk& talk, http_t* http, const LocalSettings& local)
{
    if (!local.defaultName.empty()) return local.defaultName;
    Ipp answer = Ask(talk, http, NewRequest(IPP_OP_CUPS_GET_DEFAULT, ""), "/", "asking for the default printer",
                     "既定のプリンタを問い合わせています…");
    if (!Succeeded(ippGetStatusCode(answer.get()))) return {};  // none set
    ipp_attribute_t* name = ippFindAttribute(answer.get(), "printer-name", IPP_TAG_NAME);
    return name ? ippGetString(name, 0, nullptr) : std::string();
}

PrinterList AskPrinters(Talk& talk, http_t* http)
{
    ipp_t* request = NewRequest(IPP_OP_CUPS_GET_PRINTERS, "");
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
    Ipp answer = Ask(talk, http, request, "/", "listing the printers", "プリンタの一覧を問い合わせています…");
    PrinterList list;
    const ipp_status_t status = ippGetStatusCode(answer.get());
    // No printers is an answer of its own.
    if (!Succeeded(status) && status != IPP_STATUS_ERROR_NOT_FOUND)
        throw Refused("listing the printers", answer.get(), "");
    const LocalSettings local = ReadLocalSettings();
    list.printers = WithLocalSettings(ReadPrinters(answer.get()), local);
    if (!list.printers.empty()) list.defaultName = DefaultName(talk, http, local);
    return list;
}

// What a job of the printer must get: the queue there and taking jobs.
PrinterInfo AskPrinter(Talk& talk, http_t* http, const std::string& printer, const LocalSettings& local)
{
    const auto [queue, instance] = SplitName(printer);
    ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, queue);
    static const char* const wanted[] = {"printer-name", "printer-is-accepting-jobs"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, wanted);
    Ipp answer = Ask(talk, http, request, "/", "asking for printer \"" + printer + "\"",
                     "プリンタ「" + printer + "」を問い合わせています…");
    if (!Succeeded(ippGetStatusCode(answer.get())))
        throw Refused("asking for printer \"" + printer + "\"", answer.get(), printer);
    std::vector<PrinterInfo> found = ReadPrinters(answer.get());
    if (found.empty()) found.emplace_back();
    PrinterInfo p = found.front();
    p.queue = queue;
    p.instance = instance;
    p.name = printer;
    if (const PrintOptions* own = OwnOptions(local, queue, instance)) p.own = *own;
    return p;
}

struct OptionsFree {
    int count = 0;
    cups_option_t* options = nullptr;
    ~OptionsFree() { cupsFreeOptions(count, options); }
};

// The job as the server holds it after its document: whole, or the reason
// it is not.
void CheckHeld(Talk& talk, http_t* http, const std::string& queue, int job, std::size_t size)
{
    ipp_t* request = NewRequest(IPP_OP_GET_JOB_ATTRIBUTES, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    static const char* const wanted[] = {"job-state", "job-state-reasons", "number-of-documents", "job-k-octets"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 4, nullptr, wanted);
    const std::string step = "reading job " + std::to_string(job) + " back";
    Ipp answer = Ask(talk, http, request, "/", step, "プリントサーバーが印刷データを受け取ったか確かめています…");
    if (!Succeeded(ippGetStatusCode(answer.get()))) throw Refused(step, answer.get(), queue);
    ipp_attribute_t* state = ippFindAttribute(answer.get(), "job-state", IPP_TAG_ENUM);
    ipp_attribute_t* reasons = ippFindAttribute(answer.get(), "job-state-reasons", IPP_TAG_KEYWORD);
    ipp_attribute_t* documents = ippFindAttribute(answer.get(), "number-of-documents", IPP_TAG_INTEGER);
    ipp_attribute_t* koctets = ippFindAttribute(answer.get(), "job-k-octets", IPP_TAG_INTEGER);
    const int s = state ? ippGetInteger(state, 0) : 0;
    std::string why;
    if (s == IPP_JSTATE_CANCELED || s == IPP_JSTATE_ABORTED || s == 0)
        why = std::string("the job is ") + (s ? ippEnumString("job-state", s) : "without a state");
    else if (reasons && ippContainsString(reasons, "job-incoming"))
        why = "the job still waits for its document";
    else if (documents && ippGetInteger(documents, 0) < 1)
        why = "the job has no document";
    else if (koctets && static_cast<std::size_t>(ippGetInteger(koctets, 0)) < size / 1024)
        why = "the job holds " + std::to_string(ippGetInteger(koctets, 0)) + " kB of " + std::to_string(size / 1024);
    if (!why.empty()) throw model::Failure(K::PrintServerLost, "print server, " + step + ": " + why);
}

// The status of an answer the server sent while the request was still being
// written, before it closed the link: read from what the library holds and
// what lies on the link; 0 when there is none.
int EarlyAnswer(http_t* http)
{
    if (httpGetStatus(http) >= HTTP_STATUS_MULTIPLE_CHOICES) return httpGetStatus(http);
    // The link is given up anyway: its lines may be read as they come.
    char line[1024];
    for (int lines = 0; lines < 8; ++lines) {
        if (httpGetReady(http) == 0) {
            pollfd p{httpGetFd(http), POLLIN, 0};
            if (::poll(&p, 1, 200) != 1) return 0;
        }
        if (!httpGets(line, static_cast<int>(sizeof line), http)) return 0;
        if (std::strncmp(line, "HTTP/", 5) != 0 || std::strlen(line) < 12) continue;
        const int code = std::atoi(line + 9);
        if (code != HTTP_STATUS_CONTINUE) return code;
    }
    return 0;
}

void SendDocument(Talk& talk, http_t* http, const std::string& queue, int job, const std::string& name,
                  std::string_view document)
{
    ipp_t* request = NewRequest(IPP_OP_SEND_DOCUMENT, queue);
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "document-name", nullptr, name.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, CUPS_FORMAT_PDF);
    ippAddBoolean(request, IPP_TAG_OPERATION, "last-document", 1);
    const Ipp own(request);
    const std::string resource = QueueResource(queue);
    const std::string step = "sending the document of job " + std::to_string(job);
    const std::string kb = std::to_string((document.size() + 1023) / 1024);
    talk.StopIfAbandoned();
    talk.Say("印刷データを送っています…（0 / " + kb + " KB）");
    // The length is the whole body's: the request and the document after it.
    const http_status_t started = cupsSendRequest(http, request, resource.c_str(), ippLength(request) + document.size());
    if (started != HTTP_STATUS_CONTINUE) {
        talk.StopIfAbandoned();
        throw NoAnswer(step + " (its start)", http, talk);
    }
    for (std::size_t at = 0; at < document.size(); at += kPiece) {
        talk.StopIfAbandoned();
        const std::size_t n = std::min(kPiece, document.size() - at);
        if (cupsWriteRequestData(http, document.data() + at, n) != HTTP_STATUS_CONTINUE) {
            talk.StopIfAbandoned();
            // A server that will not take the rest answers before it closes.
            if (const int code = EarlyAnswer(http); code >= 300)
                throw model::Failure(code == HTTP_STATUS_REQUEST_TOO_LARGE ? K::PrintTooLarge : K::PrintRefused,
                                     "print server, " + step + " at byte " + std::to_string(at) + ": HTTP " +
                                         std::to_string(code) + " " + httpStatus(static_cast<http_status_t>(code)));
            throw NoAnswer(step + " at byte " + std::to_string(at), http, talk);
        }
        talk.Sign();
        talk.Say("印刷データを送っています…（" + std::to_string((at + n + 1023) / 1024) + " / " + kb + " KB）");
    }
    // The server answers once it holds the whole document; an answer that
    // never came is no success, whatever the library last said.
    talk.Say("プリントサーバーの受け取りの返事を待っています…");
    ipp_t* answer = cupsGetResponse(http, resource.c_str());
    if (!answer) {
        talk.StopIfAbandoned();
        throw NoAnswer(step + " (its answer)", http, talk);
    }
    const Ipp answered(answer);
    talk.Sign();
    if (!Succeeded(ippGetStatusCode(answer))) throw Refused(step, answer, queue);
}

int Submit(Talk& talk, const std::string& target, const std::string& document, const std::string& title,
           const PrintOptions& options)
{
    Link link(talk, talk.Patience());
    http_t* http = link.get();
    // What earlier prints left open goes first.
    CancelGivenUp(talk, http);

    const LocalSettings local = ReadLocalSettings();
    std::string printer = target;
    if (printer.empty()) {
        printer = DefaultName(talk, http, local);
        if (printer.empty()) {
            const PrinterList all = AskPrinters(talk, http);
            if (all.printers.empty())
                throw model::Failure(K::NoPrinterInstalled, "print server: no printer installed");
            throw model::Failure(K::NoDefaultPrinter, "print server: no default printer and none chosen");
        }
    }
    const PrinterInfo p = AskPrinter(talk, http, printer, local);
    if (!p.accepting)
        throw model::Failure(K::PrintNotAccepted, "print server: printer \"" + printer + "\" is not accepting jobs now");

    // The user's own options for the printer, ours over them.
    OptionsFree opts;
    for (const auto& [key, value] : p.own) opts.count = cupsAddOption(key.c_str(), value.c_str(), opts.count, &opts.options);
    for (const auto& [key, value] : options)
        opts.count = cupsAddOption(key.c_str(), value.c_str(), opts.count, &opts.options);

    const std::string name = UniqueJobName(title);
    GivenUpJobList& given = GivenUpJobList::Get();
    talk.StopIfAbandoned();
    // Noted before it is asked for, so that a job whose answer is lost is
    // found and cancelled by its name.
    given.Add(p.queue, name);
    int job = 0;
    try {
        ipp_t* request = NewRequest(IPP_OP_CREATE_JOB, p.queue);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, name.c_str());
        cupsEncodeOptions2(request, opts.count, opts.options, IPP_TAG_OPERATION);
        cupsEncodeOptions2(request, opts.count, opts.options, IPP_TAG_JOB);
        Ipp answer = Ask(talk, http, request, QueueResource(p.queue).c_str(), "making the job on \"" + printer + "\"",
                         "プリンタ「" + printer + "」に印刷ジョブを作っています…");
        if (!Succeeded(ippGetStatusCode(answer.get())))
            throw Refused("making the job on \"" + printer + "\"", answer.get(), printer);
        ipp_attribute_t* id = ippFindAttribute(answer.get(), "job-id", IPP_TAG_INTEGER);
        job = id ? ippGetInteger(id, 0) : 0;
        if (job <= 0)
            throw model::Failure(K::PrintServerLost, "print server: the job made on \"" + printer + "\" has no number");
        given.SetId(name, job);
        SendDocument(talk, http, p.queue, job, name, document);
        CheckHeld(talk, http, p.queue, job, document.size());
    } catch (const model::Failure& f) {
        // A refusal of the job itself leaves nothing to cancel.
        if (job <= 0 && f.kind() != K::PrintServerSilent && f.kind() != K::PrintServerLost &&
            f.kind() != K::PrintInterrupted) {
            given.Landed(name);
            throw;
        }
        CancelOnFreshLink(p.queue, name, job);
        throw;
    } catch (...) {
        CancelOnFreshLink(p.queue, name, job);
        throw;
    }
    given.Landed(name);
    return job;
}

}  // namespace

bool SamePrinterName(const std::string& a, const std::string& b) { return vb::UCase(a) == vb::UCase(b); }

const char* SidesOfDuplex(int32_t duplex)
{
    switch (duplex) {
    case 1: return "one-sided";
    case 2: return "two-sided-long-edge";
    case 3: return "two-sided-short-edge";
    default: return nullptr;
    }
}

int PrinterInfo::DefaultNumber(const std::string& attribute, int fallback) const
{
    try {
        const std::string text = Default(attribute);
        return text.empty() ? fallback : std::stoi(text);
    } catch (const std::exception&) {
        return fallback;
    }
}

std::string PrinterInfo::Default(const std::string& attribute) const
{
    const auto it = defaults.find(attribute);
    return it == defaults.end() ? std::string() : it->second;
}

bool PrinterInfo::TakesA4() const
{
    return media.empty() || std::find(media.begin(), media.end(), "iso_a4_210x297mm") != media.end();
}

const PrinterInfo* PrinterList::Find(const std::string& name) const
{
    for (const PrinterInfo& p : printers)
        if (SamePrinterName(p.name, name)) return &p;
    return nullptr;
}

std::chrono::milliseconds PrintServerPatience() { return milliseconds(gPatienceMs.load()); }

void SetPrintServerPatience(std::chrono::milliseconds patience) { gPatienceMs = std::max<long long>(patience.count(), 1); }

void KeepQtPrintSupportOffTheServer()
{
    // The library keeps its server per thread: only this thread's calls
    // (Qt's) find nothing; the conversations' threads ask the real one.
    // Nothing can listen under /proc.
    cupsSetServer("/proc/self/no-print-server");
}

PrinterList ListPrinters()
{
    return Converse<PrinterList>("プリンタの一覧を問い合わせています…", [](Talk& talk) {
        Link link(talk, talk.Patience());
        PrinterList list = AskPrinters(talk, link.get());
        // What earlier prints left open, now that the server answers; a
        // failure here is the log's.
        CancelGivenUp(talk, link.get());
        return list;
    });
}

std::string DefaultQueue()
{
    return Converse<std::string>("既定のプリンタを問い合わせています…", [](Talk& talk) {
        const LocalSettings local = ReadLocalSettings();
        if (!local.defaultName.empty()) return local.defaultName;
        Link link(talk, talk.Patience());
        return DefaultName(talk, link.get(), local);
    });
}

int SubmitPrintJob(const std::string& printer, std::string_view document, const std::string& title,
                   const PrintOptions& options)
{
    // The conversation's thread may outlive this call: it keeps its own copy.
    return Converse<int>("プリントサーバーに接続しています…",
                         [printer, doc = std::string(document), title, options](Talk& talk) {
                             return Submit(talk, printer, doc, title, options);
                         });
}

std::size_t GivenUpJobs() { return GivenUpJobList::Get().Size(); }

void CancelGivenUpJobs(std::chrono::milliseconds bound)
{
    if (GivenUpJobs() == 0) return;
    const auto deadline = Clock::now() + bound;
    auto c = std::make_shared<Conversation>();
    c->patience = std::min(PrintServerPatience(), bound);
    // A conversation that is cancelling its own job is given the time too.
    std::thread([c, deadline] {
        Talk talk(c);
        try {
            std::optional<Link> link;
            while (GivenUpJobs() > 0 && Clock::now() < deadline && !talk.Abandoned()) {
                if (!link) link.emplace(talk, c->patience);
                if (!CancelGivenUp(talk, link->get())) break;
                if (GivenUpJobs() > 0) std::this_thread::sleep_for(milliseconds(50));
            }
        } catch (const std::exception& e) {
            model::LogFailure(e);
        }
        {
            std::lock_guard lock(c->m);
            c->done = true;
        }
        c->cv.notify_all();
    }).detach();
    std::unique_lock lock(c->m);
    if (!c->cv.wait_until(lock, deadline, [&] { return c->done; })) c->abandoned = true;
}

}  // namespace reports
