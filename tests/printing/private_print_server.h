// A print server of the test's own on a local socket, with the queues a test
// asks for. It must be running before anything asks for printers, so that
// the library's choice of server is this one: register it as a global test
// environment.
#pragma once

#include "tests/printing/command_output.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/mount.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace printtest {

namespace fs = std::filesystem;

// A folder for the server's programs (its ServerBin): the machine's, with a
// backend `name` of the test's own running `script`. Returns the backend.
inline fs::path ServerBinWithBackend(const fs::path& bin, const std::string& name, const std::string& script)
{
    std::error_code ec;
    fs::create_directories(bin / "backend", ec);
    for (const char* sub : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"})
        fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub, bin / sub, ec);
    const fs::path backend = bin / "backend" / name;
    std::ofstream(backend) << script;
    fs::permissions(backend, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec);
    return backend;
}

// The server's programs (ServerBin) with a backend `name` of the test's own
// whose script `script` writes for the folder. The folder is named now, for
// the server's configuration, and made only when the tests run: listing
// them leaves nothing behind.
class BackendFolder : public ::testing::Environment {
public:
    BackendFolder(const std::string& prefix, std::string name, std::function<std::string(const fs::path&)> script)
        : dir_(fs::temp_directory_path() / (prefix + std::to_string(::getpid()))), name_(std::move(name)),
          script_(std::move(script))
    {
    }
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        if (!fs::create_directories(dir_, ec)) return;
        // The server's user runs the backend.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        ServerBinWithBackend(dir_, name_, script_(dir_));
        made_ = fs::exists(dir_ / "backend" / name_);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    const fs::path& Dir() const { return dir_; }
    bool Made() const { return made_; }
    // The line of cups-files.conf that makes it the server's.
    std::string ServerBinLine() const { return "ServerBin " + dir_.string() + "\n"; }

private:
    const fs::path dir_;
    const std::string name_;
    const std::function<std::string(const fs::path&)> script_;
    bool made_ = false;
};

// A backend "kvslow" that takes the document and `seconds` to print it.
inline std::string SlowBackendScript(int seconds)
{
    return "#!/bin/sh\n"
           "if [ $# -eq 0 ]; then echo 'direct kvslow \"Unknown\" \"Slow\"'; exit 0; fi\n"
           "cat \"${6:-/dev/stdin}\" >/dev/null; sleep " +
           std::to_string(seconds) + "; exit 0\n";
}

// A port of the test's own on the loopback where nothing listens now:
// taken from the system and let go at once; 0 where none could be had.
inline int FreeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0) ::close(fd);
    return port;
}

struct QueueSpec {
    std::string name;
    // More lpadmin arguments: a device, a printer description, options;
    // "{out}" stands for the folder the queues print into (Printed()).
    std::string lpadminArgs;
    bool refuses = false;
};

class PrivatePrintServer : public ::testing::Environment {
public:
    // `lpoptions`: the client's instances and options, as lpoptions writes them.
    // `conf`: more lines of the server's configuration; `spool`: the size
    // of a file system of its own for the spool ("256k"), empty for none;
    // `files`: more lines of cups-files.conf (PeerCred is one of them).
    explicit PrivatePrintServer(std::vector<QueueSpec> queues, std::string lpoptions = {}, std::string conf = {},
                                std::string spool = {}, std::string files = {})
        : queues_(std::move(queues)), lpoptions_(std::move(lpoptions)), conf_(std::move(conf)), spool_(std::move(spool)),
          files_(std::move(files))
    {
    }

    void SetUp() override
    {
        reason_ = Start();
        lacking_ = reason_ == kNoServer || reason_ == kNoMount;
    }
    void TearDown() override
    {
        Stop();
        if (mounted_) ::umount2((dir_ / "spool").c_str(), MNT_DETACH);
        mounted_ = false;
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    // Why the tests cannot run here; empty when the server runs.
    const std::string& Reason() const { return reason_; }
    // The machine lacks what the server needs (not a server that failed to
    // start): the tests are skipped rather than failed.
    bool Lacking() const { return lacking_; }
    const fs::path& Dir() const { return dir_; }
    fs::path Socket() const { return dir_ / "cups.sock"; }
    // The document of a job as the server keeps it.
    fs::path Spooled(int job) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "d%05d-001", job);
        return dir_ / "spool" / name;
    }
    // Where a queue whose device is file://{out}/NAME.out prints.
    fs::path Printed(const std::string& queue) const { return dir_ / "out" / (queue + ".out"); }

    // The test asks its server on links of its own: the program keeps Qt's
    // print support on this thread away from any server.
    http_t* Connect() const
    {
        return httpConnect2(Socket().c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_IF_REQUESTED, 1, 5000, nullptr);
    }
    struct Job {
        int id = 0;
        ipp_jstate_t state = IPP_JSTATE_PENDING;
        std::string name;
    };
    // The jobs of a queue, every one the server keeps.
    std::vector<Job> Jobs(const std::string& queue) const
    {
        std::vector<Job> out;
        http_t* http = Connect();
        if (!http) return out;
        cups_job_t* jobs = nullptr;
        const int n = cupsGetJobs2(http, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
        for (int i = 0; i < n; ++i) out.push_back({jobs[i].id, jobs[i].state, jobs[i].title ? jobs[i].title : ""});
        cupsFreeJobs(n, jobs);
        httpClose(http);
        return out;
    }
    int NewestJob(const std::string& queue) const
    {
        int newest = 0;
        for (const Job& j : Jobs(queue)) newest = std::max(newest, j.id);
        return newest;
    }
    // One IPP request to the server; its answer's attributes of `group`, each
    // value as text.
    std::map<std::string, std::string> Ask(ipp_t* request, ipp_tag_t group) const
    {
        std::map<std::string, std::string> out;
        http_t* http = Connect();
        if (!http) {
            ippDelete(request);
            return out;
        }
        ipp_t* response = cupsDoRequest(http, request, "/");
        httpClose(http);
        if (!response) return out;
        for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
            if (!ippGetName(a) || ippGetGroupTag(a) != group) continue;
            char value[1024];
            ippAttributeString(a, value, sizeof value);
            out[ippGetName(a)] = value;
        }
        ippDelete(response);
        return out;
    }
    // The job's attributes as the server keeps them, as ipptool reads them
    // back (Get-Job-Attributes); empty when ipptool cannot.
    std::map<std::string, std::string> JobAttributesByIpptool(int job) const
    {
        char uri[1024];
        httpAssembleURI(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, Socket().c_str(), 0,
                        ("/jobs/" + std::to_string(job)).c_str());
        std::map<std::string, std::string> out;
        std::istringstream lines(Run(std::string("ipptool -tv '") + uri + "' get-job-attributes.test 2>/dev/null"));
        for (std::string l; std::getline(lines, l);) {
            // "        name (type) = value"
            while (!l.empty() && l.back() == '\r') l.pop_back();
            const auto open = l.find(" (");
            const auto eq = l.find(") = ");
            if (open == std::string::npos || eq == std::string::npos || eq < open) continue;
            const auto start = l.find_first_not_of(' ');
            out[l.substr(start, open - start)] = l.substr(eq + 4);
        }
        return out;
    }
    // The job's attributes as the server keeps them.
    std::map<std::string, std::string> JobAttributes(int job) const
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
        const std::string uri = "ipp://localhost/jobs/" + std::to_string(job);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.c_str());
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
        return Ask(request, IPP_TAG_JOB);
    }
    // A printer attribute of the queue ("print-color-mode-default").
    std::string QueueAttribute(const std::string& queue, const char* name) const
    {
        ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
        const std::string uri = "ipp://localhost/printers/" + queue;
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
        const auto a = Ask(request, IPP_TAG_PRINTER);
        const auto it = a.find(name);
        return it == a.end() ? std::string() : it->second;
    }
    void Cancel(const std::string& queue, int job) const
    {
        if (http_t* http = Connect()) {
            cupsCancelJob2(http, queue.c_str(), job, 1);
            httpClose(http);
        }
    }

    // The server killed as a crash would end it.
    void Kill()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            pid_ = 0;
        }
    }
    // A signal to the server (SIGSTOP: it takes links and answers nothing).
    void Signal(int sig) const
    {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Started again on what it kept; false when it does not answer.
    bool Restart()
    {
        Kill();
        return Spawn() && Answering().empty();
    }

private:
    // A machine with every core busy and its caches cold takes many
    // seconds to start a server: waited for until it answers, or has ended.
    // Empty once it answers, else why not, with the end of its log.
    std::string Answering()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = 0;
                return "the print server (cupsd) ended as it started; " + LogEnd();
            }
            if (http_t* http = fs::exists(Socket()) ? Connect() : nullptr) {
                httpClose(http);
                return {};
            }
            if (std::chrono::steady_clock::now() > end)
                return "the print server (cupsd) did not answer within 120 s; " + LogEnd();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    // The last lines of the server's log (gone with the test's folder).
    std::string LogEnd() const
    {
        std::ifstream log(dir_ / "log" / "error_log");
        std::vector<std::string> lines;
        for (std::string l; std::getline(log, l);) lines.push_back(l);
        if (lines.empty()) return "its log is empty";
        std::string out = "the end of its log:";
        for (std::size_t i = lines.size() > 15 ? lines.size() - 15 : 0; i < lines.size(); ++i) out += "\n  " + lines[i];
        return out;
    }

    bool Spawn()
    {
        const char* daemon = "/usr/sbin/cupsd";
        const std::string conf = (dir_ / "cupsd.conf").string();
        const std::string files = (dir_ / "cups-files.conf").string();
        char* argv[] = {const_cast<char*>(daemon), const_cast<char*>("-f"), const_cast<char*>("-c"),
                        const_cast<char*>(conf.c_str()), const_cast<char*>("-s"), const_cast<char*>(files.c_str()),
                        nullptr};
        if (::posix_spawn(&pid_, daemon, nullptr, nullptr, argv, environ) != 0) {
            pid_ = 0;
            return false;
        }
        return true;
    }

    // Asked to stop, and asked again every half second while it has not: a
    // signal that comes between the server's look at it and its sleep in its
    // wait for links (a busy machine makes that moment long) is seen by the
    // next one only. Killed when it is still there after half a minute.
    void Stop()
    {
        if (pid_ <= 0) return;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto ask = std::chrono::steady_clock::now();
        while (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            const auto now = std::chrono::steady_clock::now();
            if (now > end) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
                break;
            }
            if (now >= ask) {
                ::kill(pid_, SIGTERM);
                ask = now + std::chrono::milliseconds(500);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        pid_ = 0;
    }

    std::string Start()
    {
        const char* daemon = "/usr/sbin/cupsd";
        if (::access(daemon, X_OK) != 0) return kNoServer;
        char pattern[] = "/tmp/kv-cups-XXXXXX";
        if (!::mkdtemp(pattern)) return "no temporary folder";
        dir_ = pattern;
        // The server's filters run as its own user: they read the spool and
        // write the queues' output.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        for (const char* sub : {"spool", "cache", "state", "log", "out"}) fs::create_directories(dir_ / sub);
        if (!spool_.empty()) {
            if (::mount("tmpfs", (dir_ / "spool").c_str(), "tmpfs", 0, ("size=" + spool_).c_str()) != 0)
                return kNoMount;
            mounted_ = true;
        }
        // The server empties its temporary folder as it starts: apart from
        // the jobs it keeps, so that a restarted server still has them.
        fs::create_directories(dir_ / "spool" / "tmp");
        fs::permissions(dir_ / "out", fs::perms::all);
        const fs::path socket = Socket();
        std::ofstream(dir_ / "cupsd.conf") << "Listen " << socket.string() << "\n"
                                           << "LogLevel info\nPreserveJobFiles Yes\nDirtyCleanInterval 0\n"
                                           << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                           << conf_;
        const std::string d = dir_.string();
        std::ofstream(dir_ / "cups-files.conf") << "ServerRoot " << d << "\nRequestRoot " << d << "/spool\n"
                                                << "TempDir " << d << "/spool/tmp\nCacheDir " << d << "/cache\n"
                                                << "StateDir " << d << "/state\nErrorLog " << d << "/log/error_log\n"
                                                << "AccessLog " << d << "/log/access_log\n"
                                                << "PageLog " << d << "/log/page_log\nFileDevice Yes\n"
                                                << files_;
        if (!Spawn()) return "the print server could not be started";
        if (std::string why = Answering(); !why.empty()) return why;
        // The client's own settings (instances, options) are the test's.
        fs::create_directories(dir_ / "client");
        std::ofstream(dir_ / "client" / "lpoptions") << lpoptions_;
        ::setenv("CUPS_SERVERROOT", (dir_ / "client").c_str(), 1);
        ::setenv("CUPS_SERVER", socket.c_str(), 1);
        for (const QueueSpec& q : queues_) {
            std::string args = q.lpadminArgs;
            for (auto at = args.find("{out}"); at != std::string::npos; at = args.find("{out}"))
                args.replace(at, 5, (dir_ / "out").string());
            const std::string add = "lpadmin -p " + q.name + " -E " + args;
            if (std::system(add.c_str()) != 0) return "lpadmin could not add the queue " + q.name + "; " + LogEnd();
            if (q.refuses && std::system(("cupsreject " + q.name).c_str()) != 0)
                return "cupsreject could not set " + q.name + " to refuse";
        }
        return {};
    }

    std::vector<QueueSpec> queues_;
    std::string lpoptions_;
    std::string conf_;
    std::string spool_;
    std::string files_;
    bool mounted_ = false;
    fs::path dir_;
    pid_t pid_ = 0;
    static constexpr const char* kNoServer = "no print server (cupsd) on this machine";
    static constexpr const char* kNoMount = "no right to mount a small spool";
    std::string reason_ = "not started";
    bool lacking_ = false;
};

// In a test's SetUp: a machine without a print server skips the test, and a
// server that did not start fails it, saying why.
#define KV_NEED_PRINT_SERVER(server)                                                           \
    do {                                                                                       \
        if ((server)->Lacking()) GTEST_SKIP() << (server)->Reason();                           \
        if (!(server)->Reason().empty()) FAIL() << "the test's print server did not start: " \
                                                << (server)->Reason();                         \
    } while (0)

}  // namespace printtest
