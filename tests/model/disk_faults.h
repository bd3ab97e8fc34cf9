// A disk that fails some calls on some files, for tests: a system-call filter
// hands each chosen call to a watcher thread of the same process, which
// looks at the file the call is about and lets it run or fails it with the
// given error (EIO, as a failing disk answers). For a child process only:
// the filter stays for the rest of the process.
#pragma once

#include "tests/model/fuse_disk.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace modeltest {

// What a call does to a file.
enum class DiskCall {
    Read,    // read, pread64, readv, preadv: of an open file
    Write,   // write, pwrite64, writev, pwritev: of an open file
    Sync,    // fsync, fdatasync: of an open file or folder
    Create,  // openat with O_CREAT or O_TMPFILE, mkdir(at): of the new name
    Link,    // link(at), symlink(at): of the new name
};

// A call of that kind fails with `error` where the file's path holds
// `where` (ends with it: `atEnd`). For an open file that path is the one the
// system gives for it (an unnamed file's is its folder's, "/#inode" and
// " (deleted)").
struct DiskFault {
    DiskCall call;
    const char* where;
    int error = EIO;
    bool atEnd = false;
};

namespace detail {

struct FaultTable {
    static constexpr int kMax = 8;
    DiskFault faults[kMax];
    int count = 0;
    int listener = -1;
};

inline FaultTable& Faults()
{
    static FaultTable table;
    return table;
}

// Only calls that take no lock the blocked caller may hold: the watcher
// runs while a call of that caller waits on it.
inline bool Holds(const char* path, const char* part, bool atEnd)
{
    if (atEnd) {
        std::size_t n = 0;
        std::size_t m = 0;
        while (path[n]) ++n;
        while (part[m]) ++m;
        if (m > n) return false;
        for (std::size_t i = 0; i < m; ++i)
            if (path[n - m + i] != part[i]) return false;
        return true;
    }
    for (const char* p = path; *p; ++p) {
        const char* a = p;
        const char* b = part;
        while (*a && *b && *a == *b) {
            ++a;
            ++b;
        }
        if (*b == '\0') return true;
    }
    return false;
}

inline void Append(char* to, std::size_t size, const char* s)
{
    std::size_t n = 0;
    while (n < size && to[n]) ++n;
    while (n + 1 < size && *s) to[n++] = *s++;
    if (n < size) to[n] = '\0';
}

inline void AppendNumber(char* to, std::size_t size, unsigned long v)
{
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char out[24];
    for (int i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
    out[n] = '\0';
    Append(to, size, out);
}

// The path of the open file `fd` of this process.
inline bool PathOfDescriptor(long fd, char* out, std::size_t size)
{
    char link[64] = "/proc/self/fd/";
    AppendNumber(link, sizeof link, static_cast<unsigned long>(fd));
    const ssize_t n = ::readlink(link, out, size - 1);
    if (n < 0) return false;
    out[n] = '\0';
    return true;
}

// The path a call names, `name` taken from `dirfd` as the system takes it.
inline bool PathOfName(long dirfd, const char* name, char* out, std::size_t size)
{
    out[0] = '\0';
    if (name == nullptr) return false;
    if (name[0] != '/') {
        if (static_cast<int>(dirfd) == AT_FDCWD) {
            if (::getcwd(out, size) == nullptr) return false;
        } else if (!PathOfDescriptor(dirfd, out, size)) {
            return false;
        }
        Append(out, size, "/");
    }
    Append(out, size, name);
    return true;
}

inline DiskCall KindOf(long nr, bool& known)
{
    known = true;
    switch (nr) {
    case __NR_read:
    case __NR_pread64:
    case __NR_readv:
    case __NR_preadv: return DiskCall::Read;
    case __NR_write:
    case __NR_pwrite64:
    case __NR_writev:
    case __NR_pwritev: return DiskCall::Write;
    case __NR_fsync:
    case __NR_fdatasync: return DiskCall::Sync;
    case __NR_openat:
#ifdef __NR_mkdir
    case __NR_mkdir:
#endif
    case __NR_mkdirat: return DiskCall::Create;
#ifdef __NR_link
    case __NR_link:
#endif
#ifdef __NR_symlink
    case __NR_symlink:
#endif
    case __NR_linkat:
    case __NR_symlinkat: return DiskCall::Link;
    default: known = false; return DiskCall::Read;
    }
}

// The file the call is about; false when it is about none of the chosen
// kind (an open without O_CREAT).
inline bool PathOfCall(const seccomp_data& d, char* out, std::size_t size)
{
    const auto arg = [&d](int i) { return reinterpret_cast<const char*>(d.args[i]); };
    const auto fd = [&d](int i) { return static_cast<long>(static_cast<int>(d.args[i])); };
    switch (d.nr) {
    case __NR_openat: {
        const long flags = static_cast<long>(d.args[2]);
        if ((flags & O_CREAT) == 0 && (flags & (O_TMPFILE & ~O_DIRECTORY)) == 0) return false;
        return PathOfName(fd(0), arg(1), out, size);
    }
#ifdef __NR_mkdir
    case __NR_mkdir: return PathOfName(AT_FDCWD, arg(0), out, size);
#endif
    case __NR_mkdirat: return PathOfName(fd(0), arg(1), out, size);
#ifdef __NR_link
    case __NR_link: return PathOfName(AT_FDCWD, arg(1), out, size);
#endif
#ifdef __NR_symlink
    case __NR_symlink: return PathOfName(AT_FDCWD, arg(1), out, size);
#endif
    case __NR_linkat: return PathOfName(fd(2), arg(3), out, size);
    case __NR_symlinkat: return PathOfName(fd(1), arg(2), out, size);
    default: return PathOfDescriptor(fd(0), out, size);
    }
}

inline void Watch()
{
    FaultTable& t = Faults();
    for (;;) {
        seccomp_notif call {};
        if (::ioctl(t.listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) {
            if (errno == EINTR || errno == ENOENT) continue;
            return;
        }
        seccomp_notif_resp answer {};
        answer.id = call.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        bool known = false;
        const DiskCall kind = KindOf(call.data.nr, known);
        char path[4096];
        if (known && PathOfCall(call.data, path, sizeof path)) {
            for (int i = 0; i < t.count; ++i) {
                if (t.faults[i].call != kind || !Holds(path, t.faults[i].where, t.faults[i].atEnd)) continue;
                answer.flags = 0;
                answer.error = -t.faults[i].error;
                break;
            }
        }
        ::ioctl(t.listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
}

}  // namespace detail

// From here on, in this process: the calls of `faults` fail on their files.
// False when no such filter can be set here (then nothing changed).
inline bool FailOnDisk(const std::vector<DiskFault>& faults)
{
    std::vector<sock_filter> f = CallFilterStart();
    if (f.empty()) return false;
    detail::FaultTable& t = detail::Faults();
    if (faults.size() > static_cast<std::size_t>(detail::FaultTable::kMax)) return false;
    t.count = 0;
    for (const DiskFault& f : faults) t.faults[t.count++] = f;
    std::vector<long> calls;
    for (const DiskFault& f : faults) {
        std::vector<long> of;
        switch (f.call) {
        case DiskCall::Read: of = {__NR_read, __NR_pread64, __NR_readv, __NR_preadv}; break;
        case DiskCall::Write: of = {__NR_write, __NR_pwrite64, __NR_writev, __NR_pwritev}; break;
        case DiskCall::Sync: of = {__NR_fsync, __NR_fdatasync}; break;
        case DiskCall::Create:
            of = {__NR_openat, __NR_mkdirat};
#ifdef __NR_mkdir
            of.push_back(__NR_mkdir);
#endif
            break;
        case DiskCall::Link:
            of = {__NR_linkat, __NR_symlinkat};
#ifdef __NR_link
            of.push_back(__NR_link);
#endif
#ifdef __NR_symlink
            of.push_back(__NR_symlink);
#endif
            break;
        }
        calls.insert(calls.end(), of.begin(), of.end());
    }
    for (const long nr : calls) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 1));
        f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;

    // The watcher is made before the filter, which therefore leaves it
    // alone; what it calls is bound now, so that it loads nothing later.
    // It learns the filter's descriptor through memory: a write of the
    // caller's could already be one the filter holds for it.
    char probe[64];
    detail::PathOfDescriptor(0, probe, sizeof probe);
    detail::PathOfName(AT_FDCWD, "x", probe, sizeof probe);
    ::ioctl(-1, SECCOMP_IOCTL_NOTIF_RECV, nullptr);
    static std::atomic<int> handed{-2};
    handed = -2;
    std::thread watcher([] {
        while (handed.load() == -2) ::usleep(100);
        if (handed.load() < 0) return;
        detail::Faults().listener = handed.load();
        detail::Watch();
    });
    const long listener =
        ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program);
    handed = listener < 0 ? -1 : static_cast<int>(listener);
    if (listener < 0) {
        watcher.join();
        return false;
    }
    watcher.detach();
    return true;
}

}  // namespace modeltest
