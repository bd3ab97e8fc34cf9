// A link of the test's own between the program and the test's print server:
// a local socket that passes the bytes both ways, reads the program's HTTP
// requests far enough to know each one's IPP operation, and, when told,
// misbehaves at one of them: it holds the request part way (the server falls
// silent in the middle of it), holds the answer (the server did the work and
// its answer is lost), drops the link (part way, or once the whole request
// passed), gives the answer another IPP status, or refuses the request
// itself with an IPP status (the server never gets the rest of it). It can also hold every answer a while (a slow server),
// stop taking links (a full queue of links), and answer an encrypted link's
// first words (a TLS hello) with plain HTTP or by dropping the link (a
// server that cannot encrypt). Point the program's print server at Path().
#pragma once

#include <cups/ipp.h>

#include <sys/socket.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace printtest {

class PrintProxy {
public:
    using Clock = std::chrono::steady_clock;

    enum class Action {
        None,
        HoldRequest,  // pass `afterBytes` of the request's body, then nothing more either way
        HoldAnswer,   // pass the whole request; its answer and all after it never come
        Drop,         // pass `afterBytes` of the request's body, then close both ends
        FailAnswer,   // pass the request; its answer carries `status`
        Notify,       // pass everything; call `notify` once `afterBytes` of the body have passed
        Refuse,       // the server gets none of the body (its link closes); the proxy answers `status`
        DropAnswer,   // pass the whole request, then close both ends: the server has it, its answer is lost
    };
    // What a link that begins with a TLS hello gets.
    enum class Tls {
        Pass,       // passed to the server like anything else
        PlainHttp,  // an HTTP error in plain text, and the link closed
        Drop,       // the link closed
    };
    struct Fault {
        Action action = Action::None;
        int operation = 0;           // the IPP operation it waits for; 0: any request
        int nth = 1;                 // the nth such request from now
        std::size_t afterBytes = 0;  // into that request's body
        ipp_status_t status = IPP_STATUS_ERROR_INTERNAL;
        bool every = false;          // also every such request after it, on every link
        bool thenHoldNewLinks = false;  // once met, every link taken after it passes nothing
        std::function<void()> notify;
    };
    // A fault at one operation.
    static Fault At(Action action, ipp_op_t op, std::size_t afterBytes = 0,
                    ipp_status_t status = IPP_STATUS_ERROR_INTERNAL)
    {
        Fault f;
        f.action = action;
        f.operation = op;
        f.afterBytes = afterBytes;
        f.status = status;
        return f;
    }
    // Every request from now on held, on every link: a server that falls
    // silent.
    static Fault Silent()
    {
        Fault f;
        f.action = Action::HoldRequest;
        f.every = true;
        return f;
    }

    PrintProxy(std::filesystem::path path, std::filesystem::path server) : path_(std::move(path)), server_(std::move(server))
    {
        std::filesystem::remove(path_);
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const sockaddr_un addr = Address(path_);
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 4) != 0)
            return;
        if (::pipe2(wake_, O_CLOEXEC) != 0) return;
        thread_ = std::thread([this] { Run(); });
    }
    ~PrintProxy()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        for (Pair& p : pairs_) Close(p);
        for (int fd : fillers_) ::close(fd);
        for (int fd : {listen_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    PrintProxy(const PrintProxy&) = delete;
    PrintProxy& operator=(const PrintProxy&) = delete;

    bool Running() const { return thread_.joinable(); }
    const std::filesystem::path& Path() const { return path_; }

    // The fault for the requests from now on; a default Fault clears it and
    // lets held links go on.
    void Set(Fault fault)
    {
        {
            std::lock_guard lock(m_);
            fault_ = std::move(fault);
            seen_ = 0;
            met_ = 0;
            heldAt_ = {};
            if (fault_.action == Action::None)
                for (Pair& p : pairs_) p.held = false;
        }
        Wake();
    }
    // Every link held now is closed at both ends: what it held reaches
    // neither side. Returns once done.
    void DropHeld()
    {
        std::unique_lock lock(m_);
        const int asked = ++dropAsked_;
        Wake();
        changed_.wait(lock, [&] { return dropDone_ >= asked || !thread_.joinable(); });
    }
    // Every answer reaches the program this long after the server gave it.
    void DelayAnswers(std::chrono::milliseconds delay)
    {
        {
            std::lock_guard lock(m_);
            delay_ = delay;
        }
        Wake();
    }
    // No link is taken any more, and the queue of links waiting to be taken
    // is full: a connect waits or is refused for lack of room.
    void StopTakingLinks()
    {
        std::lock_guard lock(m_);
        accepting_ = false;
        for (int i = 0; i < 64; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            const sockaddr_un addr = Address(path_);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
                ::close(fd);
                break;
            }
            fillers_.push_back(fd);
        }
    }
    // Every link taken from now on passes nothing either way: a server
    // that takes links and never answers on them.
    void HoldNewLinks(bool hold)
    {
        std::lock_guard lock(m_);
        holdNew_ = hold;
    }
    void AnswerTls(Tls tls)
    {
        std::lock_guard lock(m_);
        tls_ = tls;
    }
    // How many links began with a TLS hello.
    int TlsHellos() const
    {
        std::lock_guard lock(m_);
        return hellos_;
    }
    // How many requests have met the fault.
    int Met() const
    {
        std::lock_guard lock(m_);
        return met_;
    }
    // When the fault first held a request or its answer since it was set:
    // the moment the server fell silent. The epoch while none is held.
    Clock::time_point HeldAt() const
    {
        std::lock_guard lock(m_);
        return heldAt_;
    }
    bool WaitMet(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_);
        return changed_.wait_for(lock, limit, [this] { return met_ > 0; });
    }
    // The IPP operations of every request seen, in order.
    std::vector<int> Operations() const
    {
        std::lock_guard lock(m_);
        return operations_;
    }
    int Links() const
    {
        std::lock_guard lock(m_);
        return links_;
    }

private:
    struct Pair {
        int program = -1;
        int server = -1;
        bool held = false;
        // The request being read.
        std::string head;           // its headers while they come
        bool inBody = false;
        std::size_t length = 0;     // its body's length
        std::size_t body = 0;       // bytes of it passed
        std::string opBytes;        // its first bytes, for the operation and the request's number
        std::string stash;          // bytes from the program held back while the link is held
        bool begun = false;         // a byte came from the program
        bool faulty = false;        // the fault is this request's
        std::size_t cutAt = 0;      // HoldRequest, Drop: body bytes passed before the cut
        bool notified = false;
        // The answer being read, when its status is to be changed.
        bool rewrite = false;
        std::string answer;
        // Answers on their way, when they are held a while.
        std::deque<std::pair<Clock::time_point, std::string>> later;
    };

    static sockaddr_un Address(const std::filesystem::path& p)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
        return addr;
    }
    static void Close(Pair& p)
    {
        if (p.program >= 0) ::close(p.program);
        if (p.server >= 0) ::close(p.server);
        p.program = p.server = -1;
    }
    static bool SendAll(int fd, const char* data, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            data += w;
            n -= static_cast<std::size_t>(w);
        }
        return true;
    }
    void Wake() const
    {
        const char b = 0;
        if (wake_[1] >= 0) [[maybe_unused]] const ssize_t n = ::write(wake_[1], &b, 1);
    }

    // An HTTP answer that carries an IPP answer of `status` to the request
    // whose first bytes are `request`.
    static std::string Refusal(const std::string& request, ipp_status_t status)
    {
        ipp_t* answer = ippNew();
        ippSetVersion(answer, 2, 0);
        ippSetStatusCode(answer, status);
        int id = 1;
        if (request.size() >= 8)
            id = (static_cast<unsigned char>(request[4]) << 24) | (static_cast<unsigned char>(request[5]) << 16) |
                 (static_cast<unsigned char>(request[6]) << 8) | static_cast<unsigned char>(request[7]);
        ippSetRequestId(answer, id);
        ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_CHARSET, "attributes-charset", nullptr, "utf-8");
        ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_LANGUAGE, "attributes-natural-language", nullptr, "en");
        ippAddString(answer, IPP_TAG_OPERATION, IPP_TAG_TEXT, "status-message", nullptr, "refused by the test's proxy");
        std::string body;
        ippWriteIO(
            &body,
            [](void* to, ipp_uchar_t* bytes, size_t n) -> ssize_t {
                static_cast<std::string*>(to)->append(reinterpret_cast<const char*>(bytes), n);
                return static_cast<ssize_t>(n);
            },
            1, nullptr, answer);
        ippDelete(answer);
        return "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\n\r\n" + body;
    }

    // The fault holds the link here. Under m_.
    void Hold(Pair& p)
    {
        p.held = true;
        if (heldAt_ == Clock::time_point{}) heldAt_ = Clock::now();
        changed_.notify_all();
    }

    // A request's operation is known: does the fault take it? Under m_.
    void Judge(Pair& p, int op)
    {
        operations_.push_back(op);
        p.faulty = false;
        if (fault_.action == Action::None) return;
        if (fault_.operation != 0 && fault_.operation != op) return;
        ++seen_;
        if (seen_ < fault_.nth) return;
        if (seen_ > fault_.nth && !fault_.every) return;
        p.faulty = true;
        p.cutAt = fault_.afterBytes;
        p.notified = false;
        if (fault_.thenHoldNewLinks) holdNew_ = true;
        ++met_;
        changed_.notify_all();
    }

    // Bytes from the program; false when the link ends.
    bool FromProgram(Pair& p, const char* data, std::size_t n)
    {
        std::unique_lock lock(m_);
        if (!p.begun && n > 0) {
            p.begun = true;
            // A TLS record of the handshake.
            if (static_cast<unsigned char>(data[0]) == 0x16) {
                ++hellos_;
                changed_.notify_all();
                if (tls_ == Tls::Drop) return false;
                if (tls_ == Tls::PlainHttp) {
                    lock.unlock();
                    static const char kPlain[] = "HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
                    SendAll(p.program, kPlain, sizeof kPlain - 1);
                    return false;
                }
            }
        }
        while (n > 0) {
            if (!p.inBody) {
                // Headers, up to the blank line.
                const std::size_t before = p.head.size();
                p.head.append(data, n);
                const auto end = p.head.find("\r\n\r\n");
                if (end == std::string::npos) {
                    lock.unlock();
                    const bool ok = SendAll(p.server, data, n);
                    return ok;
                }
                const std::size_t take = end + 4 - before;
                std::string lower = p.head.substr(0, end);
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                const auto cl = lower.find("content-length:");
                p.length = cl == std::string::npos ? 0 : std::stoul(lower.substr(cl + 15));
                p.inBody = true;
                p.body = 0;
                p.opBytes.clear();
                p.faulty = false;
                p.head.clear();
                lock.unlock();
                if (!SendAll(p.server, data, take)) return false;
                lock.lock();
                data += take;
                n -= take;
                if (p.length == 0) p.inBody = false;
                continue;
            }
            // The body: its first four bytes name the operation.
            std::size_t take = std::min(n, p.length - p.body);
            if (p.opBytes.size() < 8) {
                const bool known = p.opBytes.size() >= 4;
                p.opBytes.append(data, std::min<std::size_t>(8 - p.opBytes.size(), take));
                if (!known && p.opBytes.size() >= 4)
                    Judge(p, (static_cast<unsigned char>(p.opBytes[2]) << 8) | static_cast<unsigned char>(p.opBytes[3]));
            }
            const Action action = p.faulty ? fault_.action : Action::None;
            if (action == Action::Refuse) {
                // The server gets nothing it could make a job of.
                if (p.server >= 0) ::close(p.server);
                p.server = -1;
                p.body += take;
                data += take;
                n -= take;
                if (p.body < p.length) continue;
                p.inBody = false;
                const std::string answer = Refusal(p.opBytes, fault_.status);
                lock.unlock();
                if (!SendAll(p.program, answer.data(), answer.size())) return false;
                lock.lock();
                continue;
            }
            if ((action == Action::HoldRequest || action == Action::Drop) && p.body + take > p.cutAt) {
                take = p.cutAt > p.body ? p.cutAt - p.body : 0;
                lock.unlock();
                if (take && !SendAll(p.server, data, take)) return false;
                if (action == Action::Drop) return false;
                lock.lock();
                // The rest waits until the link goes on.
                p.body += take;
                p.stash.assign(data + take, n - take);
                Hold(p);
                return true;
            }
            if (action == Action::FailAnswer) p.rewrite = true;
            std::function<void()> notify;
            if (action == Action::Notify && !p.notified && p.body + take > p.cutAt) {
                p.notified = true;
                notify = fault_.notify;
            }
            lock.unlock();
            if (!SendAll(p.server, data, take)) return false;
            lock.lock();
            p.body += take;
            data += take;
            n -= take;
            if (p.body >= p.length) {
                p.inBody = false;
                if (action == Action::DropAnswer) return false;
                if (action == Action::HoldAnswer) Hold(p);
            }
            if (notify) {
                lock.unlock();
                notify();
                lock.lock();
            }
            if (p.held) {
                p.stash.assign(data, n);
                return true;
            }
        }
        return true;
    }

    // Bytes from the server, on their way to the program; false when the
    // link ends.
    bool ToProgram(Pair& p, std::string bytes)
    {
        std::unique_lock lock(m_);
        if (p.rewrite) {
            p.answer += bytes;
            bytes.clear();
            // Past a 100 Continue to the answer's headers and the first
            // bytes of its IPP message (after a chunk's size line, if any).
            for (;;) {
                const auto end = p.answer.find("\r\n\r\n");
                if (end == std::string::npos) return true;
                if (p.answer.compare(0, 12, "HTTP/1.1 100") == 0) {
                    bytes += p.answer.substr(0, end + 4);
                    p.answer.erase(0, end + 4);
                    continue;
                }
                std::string lower = p.answer.substr(0, end);
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                std::size_t at = end + 4;
                if (lower.find("chunked") != std::string::npos) {
                    const auto line = p.answer.find("\r\n", at);
                    if (line == std::string::npos) return true;
                    at = line + 2;
                }
                if (p.answer.size() < at + 4) return true;
                p.answer[at + 2] = static_cast<char>((fault_.status >> 8) & 0xff);
                p.answer[at + 3] = static_cast<char>(fault_.status & 0xff);
                bytes += p.answer;
                p.answer.clear();
                p.rewrite = false;
                break;
            }
        }
        if (delay_.count() > 0 || !p.later.empty()) {
            p.later.emplace_back(Clock::now() + delay_, std::move(bytes));
            return true;
        }
        lock.unlock();
        return SendAll(p.program, bytes.data(), bytes.size());
    }

    // Answers whose time has come; the time of the next one.
    std::optional<Clock::time_point> Deliver(Pair& p, bool& ended)
    {
        while (!p.later.empty()) {
            if (p.later.front().first > Clock::now()) return p.later.front().first;
            const std::string bytes = std::move(p.later.front().second);
            p.later.pop_front();
            if (!SendAll(p.program, bytes.data(), bytes.size())) {
                ended = true;
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    void Accept()
    {
        {
            std::lock_guard lock(m_);
            if (!accepting_) return;
        }
        const int program = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (program < 0) return;
        Pair p;
        p.program = program;
        p.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = Address(server_);
        if (p.server < 0 || ::connect(p.server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            Close(p);
            return;
        }
        std::lock_guard lock(m_);
        ++links_;
        p.held = holdNew_;
        pairs_.push_back(std::move(p));
    }

    void Run()
    {
        for (;;) {
            bool accepting;
            {
                std::lock_guard lock(m_);
                if (stop_) return;
                accepting = accepting_;
                if (dropDone_ < dropAsked_) {
                    for (Pair& p : pairs_)
                        if (p.held) Close(p);
                    std::erase_if(pairs_, [](const Pair& p) { return p.program < 0; });
                    dropDone_ = dropAsked_;
                    changed_.notify_all();
                }
            }
            std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listen_, static_cast<short>(accepting ? POLLIN : 0), 0}};
            std::vector<std::size_t> owner;
            int timeout = -1;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                bool ended = false;
                std::optional<Clock::time_point> next;
                {
                    std::lock_guard lock(m_);
                    if (pairs_[i].held) continue;
                }
                // A link that goes on again passes what it held back first.
                if (!pairs_[i].stash.empty()) {
                    const std::string held = std::move(pairs_[i].stash);
                    pairs_[i].stash.clear();
                    if (!FromProgram(pairs_[i], held.data(), held.size())) {
                        Close(pairs_[i]);
                        continue;
                    }
                }
                next = Deliver(pairs_[i], ended);
                if (ended) {
                    Close(pairs_[i]);
                    continue;
                }
                if (next) {
                    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now()).count();
                    timeout = timeout < 0 ? static_cast<int>(std::max<long long>(ms, 1))
                                          : std::min(timeout, static_cast<int>(std::max<long long>(ms, 1)));
                }
                if (pairs_[i].program < 0) continue;
                fds.push_back({pairs_[i].program, POLLIN, 0});
                fds.push_back({pairs_[i].server, POLLIN, 0});
                owner.push_back(i);
            }
            if (::poll(fds.data(), fds.size(), timeout) < 0) continue;
            if (fds[0].revents) {
                char drain[64];
                [[maybe_unused]] const ssize_t n = ::read(wake_[0], drain, sizeof drain);
            }
            for (std::size_t k = 0; k < owner.size(); ++k) {
                Pair& p = pairs_[owner[k]];
                bool ended = false;
                if (fds[2 + 2 * k].revents) {
                    char buf[16384];
                    const ssize_t n = ::read(p.program, buf, sizeof buf);
                    if (n <= 0 || !FromProgram(p, buf, static_cast<std::size_t>(n))) ended = true;
                }
                bool held;
                {
                    std::lock_guard lock(m_);
                    held = p.held;
                }
                // A refused request's server is gone.
                if (!ended && !held && p.server >= 0 && fds[3 + 2 * k].revents) {
                    char buf[16384];
                    const ssize_t n = ::read(p.server, buf, sizeof buf);
                    if (n <= 0 || !ToProgram(p, std::string(buf, static_cast<std::size_t>(n)))) ended = true;
                }
                if (ended) Close(p);
            }
            {
                std::lock_guard lock(m_);
                std::erase_if(pairs_, [](const Pair& p) { return p.program < 0; });
            }
            if (accepting && fds[1].revents) Accept();
        }
    }

    std::filesystem::path path_;
    std::filesystem::path server_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::vector<Pair> pairs_;
    std::vector<int> fillers_;

    mutable std::mutex m_;
    std::condition_variable changed_;
    bool stop_ = false;
    bool accepting_ = true;
    bool holdNew_ = false;
    Fault fault_;
    int seen_ = 0;
    int met_ = 0;
    Clock::time_point heldAt_{};
    int links_ = 0;
    int dropAsked_ = 0;
    int dropDone_ = 0;
    Tls tls_ = Tls::Pass;
    int hellos_ = 0;
    std::chrono::milliseconds delay_{0};
    std::vector<int> operations_;
};

}  // namespace printtest
