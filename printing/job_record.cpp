#include "printing/job_record.h"

#include "model/failure.h"
#include "model/file_util.h"
#include "model/project_file.h"
#include "model/settings_store.h"
#include "printing/destinations.h"

#include <cups/cups.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace printing {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "SRC_Okv.jobs";
// A record this large is no record of ours.
constexpr std::uintmax_t kMostBytes = 1024 * 1024;
// The newest this many are kept: a look at the next print stays short.
constexpr std::size_t kMostJobs = 50;
// Another program of the user changes the file only for a moment.
constexpr std::chrono::milliseconds kLockWait{2000};

struct Kept {
    std::mutex m;
    std::vector<RecordedJob> jobs;  // this run's, until settled
    std::set<std::string> own;      // the identities of this run's jobs and of those kept at its start
};
Kept& Store()
{
    // Never destroyed: a worker may outlive everything else.
    static auto* kept = new Kept;
    return *kept;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QJsonValue& v) { return v.toString().toStdString(); }

QJsonObject ToJson(const RecordedJob& j)
{
    QJsonObject o;
    o["server"] = Q(j.server);
    o["printer"] = Q(j.printer);
    o["chosen"] = Q(j.chosen);
    o["printerUri"] = Q(j.printerUri);
    if (!j.printerUuid.empty()) o["printerUuid"] = Q(j.printerUuid);
    o["jobName"] = Q(j.jobName);
    o["jobUuid"] = Q(j.jobUuid);
    o["user"] = Q(j.requestingUser);
    o["jobId"] = j.jobId;
    o["serverTime"] = static_cast<double>(j.serverTime);
    QJsonArray told;
    for (const std::string& t : j.told) told.append(Q(t));
    o["told"] = told;
    if (!j.computer.empty()) o["computer"] = Q(j.computer);
    if (!j.followedBy.empty()) o["followedBy"] = Q(j.followedBy);
    if (j.processingAt > 0) o["processingAt"] = static_cast<double>(j.processingAt);
    if (j.restarts > 0) o["restarts"] = j.restarts;
    if (j.startedElsewhere > 0) o["startedElsewhere"] = static_cast<double>(j.startedElsewhere);
    if (j.atPrinter) o["atPrinter"] = true;
    if (j.seenClear) o["seenClear"] = true;
    return o;
}

std::optional<RecordedJob> FromJson(const QJsonValue& v)
{
    if (!v.isObject()) return std::nullopt;
    const QJsonObject o = v.toObject();
    RecordedJob j;
    j.server = S(o["server"]);
    j.printer = S(o["printer"]);
    j.chosen = S(o["chosen"]);
    j.printerUri = S(o["printerUri"]);
    j.printerUuid = S(o["printerUuid"]);
    j.jobName = S(o["jobName"]);
    j.jobUuid = S(o["jobUuid"]);
    j.requestingUser = S(o["user"]);
    j.jobId = o["jobId"].toInt(0);
    j.serverTime = static_cast<std::time_t>(o["serverTime"].toDouble(0));
    for (const QJsonValue& t : o["told"].toArray())
        if (t.isString()) j.told.push_back(S(t));
    j.computer = S(o["computer"]);
    j.followedBy = S(o["followedBy"]);
    j.processingAt = static_cast<long>(std::max(0.0, o["processingAt"].toDouble(0)));
    j.restarts = std::max(0, o["restarts"].toInt(0));
    j.startedElsewhere = static_cast<long>(std::max(0.0, o["startedElsewhere"].toDouble(0)));
    j.atPrinter = o["atPrinter"].toBool(false);
    j.seenClear = o["seenClear"].toBool(false);
    // Without its identity and where it went a job cannot be looked for.
    if (j.jobUuid.rfind("urn:uuid:", 0) != 0 || j.printerUri.empty() || j.jobId < 0) return std::nullopt;
    return j;
}

void Log(const std::string& what) { model::LogFailure(std::runtime_error("print job record: " + what)); }

// The first line of a small file, without its end; empty where there is none.
std::string FirstLine(const char* path)
{
    std::string line;
    if (std::FILE* f = std::fopen(path, "re")) {
        char buf[1024];
        if (std::fgets(buf, sizeof buf, f)) line = buf;
        std::fclose(f);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    return line;
}

const std::string& Boot()
{
    static const std::string boot = FirstLine("/proc/sys/kernel/random/boot_id");
    return boot;
}

// The host of a server with its port, lower case, without brackets.
std::string HostOf(const std::string& withPort)
{
    std::string host = withPort.substr(0, withPort.rfind(':'));
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return host;
}

// A computer's own server: its socket, its loopback, its own name. The same
// name on another computer is another server.
bool LocalServer(const std::string& server)
{
    if (server.empty() || server[0] == '/') return true;
    const std::string host = HostOf(WithDefaultPort(server));
    char name[256] = {};
    const bool named = ::gethostname(name, sizeof name - 1) == 0 && name[0];
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "::1" ||
           (named && QString::fromUtf8(name).compare(QString::fromStdString(host), Qt::CaseInsensitive) == 0);
}

// Whether the job is this computer's to look for: one on a server of the
// network, or on this computer's own.
bool ThisComputers(const RecordedJob& j) { return j.computer.empty() || j.computer == ThisComputer(); }

// Whether the program named is open: on this computer it is asked; one on
// another computer cannot be, and counts as open while it keeps the job.
bool Open(const std::string& program)
{
    std::istringstream parts(program);
    std::string computer, boot;
    int pid = 0;
    parts >> computer >> boot >> pid;
    if (computer != ThisComputer()) return true;
    return RunningProgram(pid) == program;
}

// The file as it is now; a file that is not ours to read is told and read
// as empty (it is replaced at the next change).
std::vector<RecordedJob> ReadFile(const std::string& path)
{
    std::error_code ec;
    if (!fs::exists(path, ec)) return {};
    std::string bytes;
    try {
        bytes = model::ReadRegularFile(path, kMostBytes);
    } catch (const std::exception& e) {
        Log("cannot read " + path + ": " + e.what());
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(bytes), &error);
    if (!doc.isObject() || !doc.object()["jobs"].isArray()) {
        Log(path + " is not a record of print jobs (" + error.errorString().toStdString() + "); it is left out");
        return {};
    }
    std::vector<RecordedJob> out;
    for (const QJsonValue& v : doc.object()["jobs"].toArray())
        if (std::optional<RecordedJob> j = FromJson(v)) out.push_back(std::move(*j));
    return out;
}

void WriteFile(const std::string& path, const std::vector<RecordedJob>& jobs)
{
    std::error_code ec;
    if (jobs.empty() && !fs::exists(path, ec)) return;
    QJsonArray list;
    for (const RecordedJob& j : jobs) list.append(ToJson(j));
    QJsonObject root;
    root["jobs"] = list;
    const QByteArray bytes = QJsonDocument(root).toJson(QJsonDocument::Indented);
    fs::create_directories(fs::path(path).parent_path(), ec);
    model::WriteFileAtomically(path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// The last change of the file could not be written.
std::atomic<bool> gWriteFailed{false};

// Changes the file as it is now by `change`; false when it cannot be
// written (told on standard error).
template <typename Change>
bool ChangeFile(Change change, std::vector<RecordedJob>* dropped = nullptr)
{
    const std::string path = JobRecordPath();
    try {
        const FileLock lock(path);
        std::vector<RecordedJob> jobs = ReadFile(path);
        change(jobs);
        if (jobs.size() > kMostJobs) {
            const auto past = jobs.end() - static_cast<std::ptrdiff_t>(kMostJobs);
            if (dropped) dropped->assign(jobs.begin(), past);
            jobs.erase(jobs.begin(), past);
        }
        WriteFile(path, jobs);
        gWriteFailed = false;
        return true;
    } catch (const std::exception& e) {
        Log(std::string("cannot write ") + path + ": " + e.what());
        gWriteFailed = true;
        return false;
    }
}

void PutInPlace(std::vector<RecordedJob>& jobs, const RecordedJob& job)
{
    const auto same = std::find_if(jobs.begin(), jobs.end(), [&](const RecordedJob& j) { return j.jobUuid == job.jobUuid; });
    if (same != jobs.end()) *same = job;
    else jobs.push_back(job);
}

}  // namespace

FileLock::FileLock(const std::string& path)
{
    fd_ = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    const auto end = std::chrono::steady_clock::now() + kLockWait;
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() > end) {
            model::LogFailure(std::runtime_error("the lock of " + path + " is held elsewhere; changed without it"));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

FileLock::~FileLock()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string ThisComputer()
{
    static const std::string computer = [] {
        std::string id = FirstLine("/etc/machine-id");
        if (id.empty()) {
            char name[256] = {};
            if (::gethostname(name, sizeof name - 1) == 0) id = name;
        }
        // A space parts the names of a program.
        std::replace(id.begin(), id.end(), ' ', '_');
        return id.empty() ? std::string("this-computer") : id;
    }();
    return computer;
}

std::string RunningProgram(int pid)
{
    if (pid <= 0) return {};
    // Its start, in ticks since the boot: the number alone may be another
    // process's later.
    const std::string stat = FirstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
    const auto name = stat.rfind(')');
    if (name == std::string::npos) return {};
    std::size_t at = name + 1;
    // The fields after the name: the state is the first, the start the 20th.
    for (int field = 0; field < 19 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
    if (at == std::string::npos) return {};
    const std::string started = stat.substr(at + 1, stat.find(' ', at + 1) - at - 1);
    if (started.empty()) return {};
    return ThisComputer() + " " + Boot() + " " + std::to_string(pid) + " " + started;
}

std::string WithDefaultPort(const std::string& server)
{
    if (server.empty() || server[0] == '/') return server;
    const std::string port = ":" + std::to_string(IPP_PORT);
    if (server[0] == '[') {
        const auto close = server.find(']');
        if (close == std::string::npos || close + 1 < server.size()) return server;
        return server + port;
    }
    const auto colons = std::count(server.begin(), server.end(), ':');
    if (colons == 0) return server + port;
    if (colons == 1) return server;
    // An IPv6 address without its brackets.
    return "[" + server + "]" + port;
}

JobPrinter PrinterOfJob(const RecordedJob& job, const PrintTarget& target)
{
    // A record of an earlier version kept the host alone, which is the host
    // at the default port; where it could not be learnt which printer the
    // print goes to, any may be.
    const bool sameServer =
        job.server.empty() || target.server.empty() || WithDefaultPort(job.server) == WithDefaultPort(target.server);
    const bool samePrinter =
        target.printer.empty() || SamePrinterName(SplitPrinterName(job.printer).first, SplitPrinterName(target.printer).first);
    const bool sameNames = sameServer && samePrinter;
    if (!job.printerUuid.empty() && !target.printerUuid.empty()) {
        if (job.printerUuid == target.printerUuid) return JobPrinter::Same;
        return sameNames ? JobPrinter::Another : JobPrinter::Other;
    }
    // A server reached by another name may be the same one.
    if (!job.printerUuid.empty() && samePrinter && !sameServer) return JobPrinter::Unknown;
    return sameNames ? JobPrinter::Same : JobPrinter::Other;
}

void ReachServer(const std::string& server)
{
    // A name alone would keep the port the thread last talked to.
    cupsSetServer(server.empty() ? nullptr : WithDefaultPort(server).c_str());
}

std::string NewJobUuid()
{
    unsigned char b[16];
    std::size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
        else if (errno != EINTR) break;
    }
    if (got < sizeof b) {
        // No random source: the library's, which mixes the host, the time
        // and this process in.
        char uuid[64];
        return httpAssembleUUID(cupsServer(), ippPort(), "job", static_cast<int>(::getpid() ^ ::time(nullptr)), uuid,
                                sizeof uuid);
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4: random
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // the RFC's variant
    char text[64];
    std::snprintf(text, sizeof text,
                  "urn:uuid:%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", b[0], b[1], b[2],
                  b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

std::string JobRecordPath()
{
    return (fs::path(model::UserSettingsPath()).parent_path() / kFileName).string();
}

namespace {

// The first job this run takes or hands over has its jobs let go of at the end.
void LetGoAtTheEnd()
{
    static const bool once = [] {
        // What the end uses is made first, so that it is gone after it.
        (void)JobRecordPath();
        (void)RunningProgram(::getpid());
        return std::atexit([] { LetGoOfFollowedJobs(); }) == 0;
    }();
    (void)once;
}

}  // namespace

void RecordJob(const RecordedJob& given)
{
    // This run tells of what it handed over.
    RecordedJob job = given;
    if (job.computer.empty() && LocalServer(job.server)) job.computer = ThisComputer();
    job.followedBy = RunningProgram(::getpid());
    LetGoAtTheEnd();
    Kept& k = Store();
    std::lock_guard lock(k.m);
    PutInPlace(k.jobs, job);
    k.own.insert(job.jobUuid);
    std::vector<RecordedJob> dropped;
    ChangeFile([&](std::vector<RecordedJob>& jobs) { PutInPlace(jobs, job); }, &dropped);
    // What the file let go of past the cap this run lets go of too; what it
    // could not write stays this run's.
    std::erase_if(k.jobs, [&](const RecordedJob& mine) {
        return std::any_of(dropped.begin(), dropped.end(), [&](const RecordedJob& j) { return j.jobUuid == mine.jobUuid; });
    });
}

namespace {

// What a look learnt of a kept job; what was told of it and who follows it
// are the follower's, noted since the look read them. A look that saw it
// moved to another queue brings its starts there.
RecordedJob Updated(const RecordedJob& kept, const RecordedJob& looked)
{
    RecordedJob job = looked;
    job.told = kept.told;
    job.computer = kept.computer;
    job.followedBy = kept.followedBy;
    job.restarts = kept.restarts;
    job.atPrinter = kept.atPrinter;
    job.seenClear = kept.seenClear;
    if (looked.printerUri == kept.printerUri) {
        job.processingAt = kept.processingAt;
        job.startedElsewhere = kept.startedElsewhere;
    }
    return job;
}

}  // namespace

bool UpdateRecordedJob(const RecordedJob& job)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    // Another computer's job is that computer's to change.
    const auto same = [&](const RecordedJob& j) { return j.jobUuid == job.jobUuid && ThisComputers(j); };
    bool kept = false;
    const bool written = ChangeFile([&](std::vector<RecordedJob>& jobs) {
        const auto at = std::find_if(jobs.begin(), jobs.end(), same);
        if (at == jobs.end()) return;
        *at = Updated(*at, job);
        kept = true;
    });
    // Where the file could not be written this run's own copy stands for it.
    const auto own = std::find_if(k.jobs.begin(), k.jobs.end(), same);
    if (own != k.jobs.end() && (kept || !written)) {
        *own = Updated(*own, job);
        kept = true;
    }
    return kept;
}

namespace {

// Changes the kept job of that identity by `note`, in this run's copy and in
// the file; another computer's job is that computer's to change.
template <typename Note>
void NoteOn(const std::string& jobUuid, Note note)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    const auto same = [&](const RecordedJob& j) { return j.jobUuid == jobUuid && ThisComputers(j); };
    if (const auto own = std::find_if(k.jobs.begin(), k.jobs.end(), same); own != k.jobs.end()) note(*own);
    ChangeFile([&](std::vector<RecordedJob>& jobs) {
        if (const auto at = std::find_if(jobs.begin(), jobs.end(), same); at != jobs.end()) note(*at);
    });
}

}  // namespace

void NoteTold(const std::string& jobUuid, const std::vector<std::string>& told)
{
    NoteOn(jobUuid, [&told](RecordedJob& j) { j.told = told; });
}

void NoteProgress(const RecordedJob& job)
{
    NoteOn(job.jobUuid, [&job](RecordedJob& j) {
        j.told = job.told;
        j.processingAt = job.processingAt;
        j.restarts = job.restarts;
        j.atPrinter = job.atPrinter;
        j.seenClear = job.seenClear;
        j.printer = job.printer;
        j.printerUri = job.printerUri;
        j.printerUuid = job.printerUuid;
        j.startedElsewhere = job.startedElsewhere;
    });
}

bool JobKept(const std::string& jobUuid)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    const auto same = [&](const RecordedJob& j) { return j.jobUuid == jobUuid; };
    std::vector<RecordedJob> jobs;
    {
        const std::string path = JobRecordPath();
        const FileLock fileLock(path);
        jobs = ReadFile(path);
    }
    if (std::any_of(jobs.begin(), jobs.end(), same)) return true;
    // The file is what the programs share; this run's copy stands for it
    // only while the file cannot be written.
    return gWriteFailed && std::any_of(k.jobs.begin(), k.jobs.end(), same);
}

bool SettleJob(const std::string& jobUuid)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    const auto same = [&](const RecordedJob& j) { return j.jobUuid == jobUuid && ThisComputers(j); };
    const bool kept = std::erase_if(k.jobs, same) > 0;
    bool taken = false;
    const bool written = ChangeFile([&](std::vector<RecordedJob>& jobs) { taken = std::erase_if(jobs, same) > 0; });
    // The file is what the programs share: this run's own copy stands for
    // it only where it could not be written. A job another program took
    // out is that one's to tell.
    return written ? taken : kept;
}

std::vector<RecordedJob> RecordedJobs()
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    std::vector<RecordedJob> jobs;
    {
        const std::string path = JobRecordPath();
        const FileLock fileLock(path);
        jobs = ReadFile(path);
    }
    std::erase_if(jobs, [](const RecordedJob& j) { return !ThisComputers(j); });
    // What this run could not write is still its own.
    for (const RecordedJob& j : k.jobs)
        if (std::none_of(jobs.begin(), jobs.end(), [&](const RecordedJob& f) { return f.jobUuid == j.jobUuid; }))
            jobs.push_back(j);
    return jobs;
}

void TakeJobsKeptAtStart()
{
    const std::string me = RunningProgram(::getpid());
    LetGoAtTheEnd();
    Kept& k = Store();
    std::lock_guard lock(k.m);
    // Looked at and taken under the file's lock: of two programs starting
    // together, one takes a job.
    const bool written = ChangeFile([&](std::vector<RecordedJob>& jobs) {
        for (RecordedJob& j : jobs) {
            if (!ThisComputers(j) || (!j.followedBy.empty() && j.followedBy != me && Open(j.followedBy))) continue;
            j.followedBy = me;
            k.own.insert(j.jobUuid);
        }
    });
    // What this run could not write is still its own.
    if (!written)
        for (const RecordedJob& j : k.jobs) k.own.insert(j.jobUuid);
}

void LetGoOfFollowedJobs()
{
    const std::string me = RunningProgram(::getpid());
    if (me.empty()) return;
    Kept& k = Store();
    std::lock_guard lock(k.m);
    const std::string path = JobRecordPath();
    {
        const FileLock fileLock(path);
        const std::vector<RecordedJob> jobs = ReadFile(path);
        if (std::none_of(jobs.begin(), jobs.end(), [&](const RecordedJob& j) { return j.followedBy == me; })) return;
    }
    ChangeFile([&](std::vector<RecordedJob>& jobs) {
        for (RecordedJob& j : jobs)
            if (j.followedBy == me) j.followedBy.clear();
    });
}

bool OwnJob(const std::string& jobUuid)
{
    Kept& k = Store();
    std::lock_guard lock(k.m);
    return k.own.count(jobUuid) > 0;
}

bool FollowedElsewhere(const RecordedJob& job)
{
    return !job.followedBy.empty() && job.followedBy != RunningProgram(::getpid()) && Open(job.followedBy);
}

std::size_t UncertainJobs()
{
    const std::vector<RecordedJob> jobs = RecordedJobs();
    return static_cast<std::size_t>(std::count_if(jobs.begin(), jobs.end(), [](const RecordedJob& j) { return j.jobId == 0; }));
}

void ForgetJobsOfThisRun()
{
    std::vector<std::string> uuids;
    {
        Kept& k = Store();
        std::lock_guard lock(k.m);
        for (const RecordedJob& j : k.jobs) uuids.push_back(j.jobUuid);
        k.own.clear();
    }
    for (const std::string& u : uuids) SettleJob(u);
}

}  // namespace printing
