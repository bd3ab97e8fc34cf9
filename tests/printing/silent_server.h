// Servers that take what comes and never say a word: a print server behind
// a dead tunnel (TCP on the loopback) and a name server that never answers
// (UDP), for the program's bounds on each.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace printtest {

// A listening socket on `address` (port 0: a free one). TCP: every link is
// taken and held; UDP: every packet is read and dropped.
class SilentServer {
public:
    explicit SilentServer(int port = 0, int type = SOCK_STREAM, const char* address = "127.0.0.1") : type_(type)
    {
        fd_ = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return;
        const int on = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, address, &a.sin_addr);
        socklen_t n = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            (type == SOCK_STREAM && ::listen(fd_, 16) != 0) ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                if (type_ == SOCK_STREAM) {
                    const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (c < 0) continue;
                    held_.push_back(c);
                } else {
                    char packet[2048];
                    if (::recv(fd_, packet, sizeof packet, 0) < 0) continue;
                }
                ++heard_;
            }
        });
    }
    ~SilentServer()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (int c : held_) ::close(c);
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool Listening() const { return fd_ >= 0; }
    int Port() const { return port_; }
    // Links taken (TCP) or packets read (UDP).
    int Heard() const { return heard_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

private:
    const int type_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> heard_{0};
    std::vector<int> held_;
    std::thread thread_;
};

}  // namespace printtest
