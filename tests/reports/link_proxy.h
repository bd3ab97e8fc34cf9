// A link of the test's own between the program and the test's print server:
// a local socket that passes the bytes both ways and, when told, drops or
// holds a link once the program has sent a number of bytes on it. Point the
// program's print server at Path().
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace printtest {

class LinkProxy {
public:
    enum class Fault {
        None,
        Drop,  // both ends closed, as a server killed in the middle
        Hold,  // nothing passed any more either way, the link left open
    };

    LinkProxy(std::filesystem::path path, std::filesystem::path server) : path_(std::move(path)), server_(std::move(server))
    {
        std::filesystem::remove(path_);
        listen_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = Address(path_);
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listen_, 64) != 0)
            return;
        if (::pipe2(wake_, O_CLOEXEC) != 0) return;
        thread_ = std::thread([this] { Run(); });
    }
    ~LinkProxy()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        for (const Pair& p : pairs_) Close(p);
        for (int fd : {listen_, wake_[0], wake_[1]})
            if (fd >= 0) ::close(fd);
        std::error_code ec;
        std::filesystem::remove(path_, ec);
    }
    LinkProxy(const LinkProxy&) = delete;
    LinkProxy& operator=(const LinkProxy&) = delete;

    bool Running() const { return thread_.joinable(); }
    const std::filesystem::path& Path() const { return path_; }

    // The first link on which the program sends more than `afterBytes` from
    // now meets the fault, open links as well as new ones; the others pass
    // on unless `everyLink`. Hold after 0 bytes on every link is a server
    // that never answers.
    void Set(Fault fault, std::size_t afterBytes, bool everyLink = false)
    {
        {
            std::lock_guard lock(m_);
            fault_ = fault;
            after_ = afterBytes;
            every_ = everyLink;
            met_ = 0;
            ++generation_;
        }
        Wake();
        // The open links take it before this returns.
        std::unique_lock lock(m_);
        taken_.wait_for(lock, std::chrono::seconds(5), [this] { return takenGeneration_ == generation_; });
    }
    // How many links have met the fault.
    int Met() const
    {
        std::lock_guard lock(m_);
        return met_;
    }
    // Waits until a link has met the fault; false after `limit`.
    bool WaitMet(std::chrono::milliseconds limit)
    {
        std::unique_lock lock(m_);
        return metChanged_.wait_for(lock, limit, [this] { return met_ > 0; });
    }

private:
    struct Pair {
        int program = -1;
        int server = -1;
        std::size_t sent = 0;  // bytes from the program since the fault was set
        bool held = false;
    };

    static sockaddr_un Address(const std::filesystem::path& p)
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, p.c_str(), sizeof addr.sun_path - 1);
        return addr;
    }
    static void Close(const Pair& p)
    {
        if (p.program >= 0) ::close(p.program);
        if (p.server >= 0) ::close(p.server);
    }
    static bool SendAll(int fd, const char* data, std::size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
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
    void NoteMet()
    {
        ++met_;
        if (!every_) fault_ = Fault::None;
        metChanged_.notify_all();
    }

    void Accept()
    {
        const int program = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (program < 0) return;
        Pair p;
        p.program = program;
        std::lock_guard lock(m_);
        if (fault_ == Fault::Hold && after_ == 0) {
            p.held = true;
            NoteMet();
            pairs_.push_back(p);
            return;
        }
        p.server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un addr = Address(server_);
        if (p.server < 0 || ::connect(p.server, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
            Close(p);
            return;
        }
        pairs_.push_back(p);
    }

    // False when the link ends.
    bool FromProgram(Pair& p)
    {
        char buf[16384];
        const ssize_t n = ::read(p.program, buf, sizeof buf);
        if (n <= 0) return false;
        std::size_t pass = static_cast<std::size_t>(n);
        std::unique_lock lock(m_);
        const bool meets = fault_ != Fault::None && p.sent + pass > after_;
        const Fault fault = fault_;
        if (meets) {
            pass = after_ > p.sent ? after_ - p.sent : 0;
            NoteMet();
        }
        lock.unlock();
        p.sent += pass;
        if (!SendAll(p.server, buf, pass)) return false;
        if (!meets) return true;
        if (fault == Fault::Drop) return false;
        p.held = true;
        return true;
    }

    void Run()
    {
        for (;;) {
            {
                std::lock_guard lock(m_);
                if (stop_) return;
                if (takenGeneration_ != generation_) {
                    for (Pair& p : pairs_) {
                        p.sent = 0;
                        if (fault_ == Fault::Hold && after_ == 0 && !p.held && (every_ || met_ == 0)) {
                            p.held = true;
                            NoteMet();
                        }
                    }
                    takenGeneration_ = generation_;
                    taken_.notify_all();
                }
            }
            std::vector<pollfd> fds{{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            std::vector<std::size_t> owner;
            for (std::size_t i = 0; i < pairs_.size(); ++i) {
                if (pairs_[i].held) continue;
                fds.push_back({pairs_[i].program, POLLIN, 0});
                fds.push_back({pairs_[i].server, POLLIN, 0});
                owner.push_back(i);
            }
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[1].revents) {
                char drain[64];
                [[maybe_unused]] const ssize_t n = ::read(wake_[0], drain, sizeof drain);
            }
            std::vector<bool> ended(pairs_.size(), false);
            for (std::size_t k = 0; k < owner.size(); ++k) {
                Pair& p = pairs_[owner[k]];
                const pollfd& fromProgram = fds[2 + 2 * k];
                const pollfd& fromServer = fds[3 + 2 * k];
                if (fromProgram.revents && !FromProgram(p)) ended[owner[k]] = true;
                if (!ended[owner[k]] && !p.held && fromServer.revents) {
                    char buf[16384];
                    const ssize_t n = ::read(p.server, buf, sizeof buf);
                    if (n <= 0 || !SendAll(p.program, buf, static_cast<std::size_t>(n))) ended[owner[k]] = true;
                }
            }
            for (std::size_t i = pairs_.size(); i-- > 0;) {
                if (!ended[i]) continue;
                Close(pairs_[i]);
                pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(i));
            }
            if (fds[0].revents) Accept();
        }
    }

    std::filesystem::path path_;
    std::filesystem::path server_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::vector<Pair> pairs_;  // the proxy's thread's own

    mutable std::mutex m_;
    std::condition_variable metChanged_;
    std::condition_variable taken_;
    unsigned generation_ = 0;
    unsigned takenGeneration_ = 0;
    bool stop_ = false;
    Fault fault_ = Fault::None;
    std::size_t after_ = 0;
    bool every_ = false;
    int met_ = 0;
};

}  // namespace printtest
