// File systems as users keep files on them, for tests: an exFAT image on a
// loop device through exfat-fuse (no symbolic links, no unnamed files) and a
// bindfs view of a folder, both FUSE (a removed file that is still open stays
// as .fuse_hidden… until closed). Each needs the superuser, /dev/fuse and its
// programs; where one cannot be made, why() says what was missing.
//
// NoLinksHere() makes the calling process see every folder as such a file
// system does, and SyncFails() every disk as one that fails, by a
// system-call filter: for a child process only.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iterator>
#include <filesystem>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace modeltest {

class FuseDisk {
public:
    // An exFAT disk of 64 MB mounted at `at`; its image beside it.
    static FuseDisk Exfat(const std::filesystem::path& at)
    {
        FuseDisk d(at);
        d.image_ = at.string() + ".img";
        if (!d.run("truncate -s 64M " + Quote(d.image_) + " && mkfs.exfat " + Quote(d.image_)))
            return d.failed("no exFAT image could be made (exfatprogs)");
        d.loop_ = Output("losetup -f --show " + Quote(d.image_));
        if (d.loop_.empty()) return d.failed("no loop device could be attached");
        if (!d.run("mount.exfat-fuse " + Quote(d.loop_) + " " + Quote(at.string())))
            return d.failed("exfat-fuse could not mount the image");
        return d.checked();
    }
    // `source` seen again at `at` through bindfs.
    static FuseDisk Bind(const std::filesystem::path& source, const std::filesystem::path& at)
    {
        FuseDisk d(at);
        std::filesystem::create_directories(source);
        if (!d.run("bindfs " + Quote(source.string()) + " " + Quote(at.string())))
            return d.failed("bindfs could not mount the folder");
        return d.checked();
    }
    FuseDisk(FuseDisk&& o) noexcept
        : at_(std::move(o.at_)), image_(std::move(o.image_)), loop_(std::move(o.loop_)), why_(std::move(o.why_)),
          mounted_(o.mounted_)
    {
        o.mounted_ = false;
        o.loop_.clear();
        o.image_.clear();
    }
    FuseDisk& operator=(FuseDisk&&) = delete;
    ~FuseDisk()
    {
        if (mounted_ && !run("fusermount3 -u " + Quote(at_.string()))) run("umount -l " + Quote(at_.string()));
        if (!loop_.empty()) run("losetup -d " + Quote(loop_));
        std::error_code ec;
        if (!image_.empty()) std::filesystem::remove(image_, ec);
    }

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }

private:
    explicit FuseDisk(std::filesystem::path at) : at_(std::move(at)) { std::filesystem::create_directories(at_); }

    static std::string Quote(const std::string& s)
    {
        std::string out = "'";
        for (const char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }
    // The first line the command writes; empty when it fails.
    static std::string Output(const std::string& command)
    {
        std::string line;
        if (FILE* f = ::popen((command + " 2>/dev/null").c_str(), "r")) {
            char buffer[256];
            if (std::fgets(buffer, sizeof buffer, f)) line = buffer;
            if (::pclose(f) != 0) line.clear();
        }
        while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
        return line;
    }
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }
    FuseDisk failed(std::string why)
    {
        why_ = std::move(why);
        return std::move(*this);
    }
    FuseDisk checked()
    {
        mounted_ = true;
        struct statfs fs {};
        // FUSE_SUPER_MAGIC
        if (::statfs(at_.c_str(), &fs) != 0 || fs.f_type != 0x65735546) why_ = "the mount is no FUSE file system";
        return std::move(*this);
    }

    std::filesystem::path at_;
    std::string image_;
    std::string loop_;
    std::string why_;
    bool mounted_ = false;
};

// The start of every system-call filter: calls of another architecture
// pass, the call's number is loaded. Empty where the architecture is not
// known here.
inline std::vector<sock_filter> CallFilterStart()
{
#if defined(__x86_64__)
    constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
    return {};
#endif
    return {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
}

// Installs, for the rest of this process, a system-call filter: `rules`
// look at the call's number (loaded) and return; a call they let through is
// allowed. False when no filter can be set here.
inline bool InstallCallFilter(const std::vector<sock_filter>& rules)
{
    std::vector<sock_filter> f = CallFilterStart();
    if (f.empty()) return false;
    f.insert(f.end(), rules.begin(), rules.end());
    f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(f.size()), f.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

inline sock_filter RefuseWith(int err)
{
    return BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(err) & SECCOMP_RET_DATA));
}

// From here on, in this process: making a symbolic link fails with
// `linkError`, as on exFAT (ENOSYS through FUSE) or FAT (EPERM), and an
// unnamed file (O_TMPFILE) with EOPNOTSUPP. False when no filter can be set.
inline bool NoLinksHere(int linkError)
{
    constexpr unsigned kUnnamed = O_TMPFILE & ~O_DIRECTORY;
    std::vector<sock_filter> f;
    for (const long nr : {
#ifdef __NR_symlink
             static_cast<long>(__NR_symlink),
#endif
             static_cast<long>(__NR_symlinkat)}) {
        f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(nr), 0, 1));
        f.push_back(RefuseWith(linkError));
    }
    // openat(dir, name, flags): the low word of the flags.
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 4));
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[2])));
    f.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kUnnamed));
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kUnnamed, 0, 1));
    f.push_back(RefuseWith(EOPNOTSUPP));
    return InstallCallFilter(f);
}

// From here on, in this process: fsync fails with `err`, as a disk that
// cannot keep what was written tells it. False when no filter can be set.
inline bool SyncFails(int err)
{
    return InstallCallFilter({
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(__NR_fsync), 0, 1),
        RefuseWith(err),
    });
}

}  // namespace modeltest
