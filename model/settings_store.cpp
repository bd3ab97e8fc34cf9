#include "model/settings_store.h"

#include "model/failure.h"
#include "model/file_util.h"
#include "model/owner_lock.h"
#include "model/project_file.h"
#include "platform/ui/ui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QSysInfo>
#include <QVariant>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <string_view>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace model {

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t kMaxSettingsBytes = 16u << 20;
// How long a close waits for another instance that is writing the file.
constexpr int kLockWaitMs = 10'000;

// The run's working folders: in the temporary folder, or hidden beside the
// settings file when the temporary folder cannot hold the copy. The live run
// holds the owner file locked, with its process number in it.
constexpr const char* kWorkPrefix = "SRC_Okv-";
constexpr const char* kBesidePrefix = ".SRC_Okv-";
constexpr const char* kOwnerFile = "owner.lock";

// Why the settings file could not be used or kept: a Settings kind.
using Cause = FailureKind;

class SettingsFailure : public std::runtime_error {
public:
    SettingsFailure(Cause cause, const std::string& detail, FailureValues values = {})
        : std::runtime_error(detail), cause_(cause), values_(std::move(values))
    {
    }
    Cause cause() const { return cause_; }
    // Who holds the lock or owns the folder, where the cause names one.
    const FailureValues& values() const { return values_; }

private:
    Cause cause_;
    FailureValues values_;
};

// The working folder could not hold a copy; another folder may.
class ScratchFailure : public SettingsFailure {
public:
    using SettingsFailure::SettingsFailure;
};

std::string SystemText(int err) { return std::generic_category().message(err); }

std::optional<Cause> CauseOfError(int err)
{
    switch (err) {
    case ENOSPC:
    case EDQUOT: return Cause::SettingsDiskFull;
    case EFBIG: return Cause::SettingsSizeLimit;
    case EROFS: return Cause::SettingsReadOnly;
    case EACCES:
    case EPERM: return Cause::SettingsNoPermission;
    default: return std::nullopt;
    }
}

// Why a write of about `bytes` into `dir` failed when the writer (Qt) tells
// no error number: the state of the disk and of the process tells, else
// `otherwise`.
Cause CauseOfFailedWrite(const std::string& dir, std::uintmax_t bytes, Cause otherwise = Cause::SettingsDiskFault)
{
    struct statvfs vfs {};
    if (::statvfs(dir.c_str(), &vfs) == 0) {
        if (vfs.f_flag & ST_RDONLY) return Cause::SettingsReadOnly;
        // The superuser may use the blocks kept back from others.
        const std::uintmax_t free = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
        if (free == 0 || free * vfs.f_frsize < bytes) return Cause::SettingsDiskFull;
    }
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && bytes >= limit.rlim_cur)
        return Cause::SettingsSizeLimit;
    if (::access(dir.c_str(), W_OK) != 0) return CauseOfError(errno).value_or(Cause::SettingsNoPermission);
    return otherwise;
}

// The system's error of a write, in the user's terms.
Cause CauseOfWriteError(int err) { return CauseOfError(err).value_or(Cause::SettingsDiskFault); }

// Empties `dir` but for its owner file, then closes that file and removes it
// and the folder. A file still open is only hidden by FUSE file systems
// (.fuse_hidden…) until it is closed, and the folder would stay.
void RemoveHeldFolder(const std::string& dir, int owner)
{
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().filename() == kOwnerFile) continue;
        std::error_code removed;
        fs::remove_all(it->path(), removed);
    }
    if (owner >= 0) ::close(owner);
    ::unlink((dir + "/" + kOwnerFile).c_str());
    // Nothing the user can act on at the close: the log says why it stayed.
    if (::rmdir(dir.c_str()) != 0 && errno != ENOENT)
        std::cerr << "SRC_Okv: cannot remove the working folder " << dir << ": " << SystemText(errno) << "\n";
}

// A folder of this run's own that no other run removes while it lives.
class WorkFolder {
public:
    // A new private folder in `parent`; nothing (and errno set) when it
    // cannot be made or cannot hold its first bytes.
    static std::unique_ptr<WorkFolder> Make(const std::string& parent, bool beside)
    {
        if (parent.empty()) {
            errno = ENOENT;
            return nullptr;
        }
        std::string name = (fs::path(parent) / (std::string(beside ? kBesidePrefix : kWorkPrefix) + "XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr) return nullptr;
        std::unique_ptr<WorkFolder> folder(new WorkFolder(name, beside));
        const std::string owner = name + "/" + kOwnerFile;
        folder->owner_ = ::open(owner.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (folder->owner_ < 0) return Failed(std::move(folder));
        // A cleaner of another run may hold it for a moment: it leaves an
        // owner file without a number alone.
        if (!HoldOwnerLock(folder->owner_)) return Failed(std::move(folder));
        const std::string pid = std::to_string(::getpid()) + "\n";
        const ssize_t n = ::write(folder->owner_, pid.data(), pid.size());
        if (n != static_cast<ssize_t>(pid.size())) {
            if (n >= 0) errno = ENOSPC;
            return Failed(std::move(folder));
        }
        return folder;
    }
    ~WorkFolder() { RemoveHeldFolder(path_, owner_); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    QString filePath(const QString& name) const { return QString::fromStdString(path_) + u'/' + name; }
    const std::string& path() const { return path_; }
    bool beside() const { return beside_; }

private:
    WorkFolder(std::string path, bool beside) : path_(std::move(path)), beside_(beside) {}
    static std::unique_ptr<WorkFolder> Failed(std::unique_ptr<WorkFolder> folder)
    {
        const int err = errno;
        folder.reset();
        errno = err;
        return nullptr;
    }

    std::string path_;
    bool beside_;
    int owner_ = -1;
};

// How long a run may take from making its working folder to making its
// owner file in it; an empty folder younger than this may be one being born.
constexpr time_t kBirthSeconds = 10 * 60;

// An empty folder of no recent change: a run ended after its owner file went
// and before the folder did (a FUSE file system keeps a removed file that is
// still open, and the folder with it, until it is closed).
bool EmptyAndOld(const std::string& dir, const struct stat& st)
{
    std::error_code ec;
    if (!fs::is_empty(dir, ec) || ec) return false;
    return ::time(nullptr) - st.st_mtime > kBirthSeconds;
}

// Removes the working folders in `parent` of runs that ended without
// removing them (a kill, a power loss). A folder is a dead run's when its
// owner file holds a number and nobody holds it locked, or when it is empty
// and old; anything else (a live run, a run being born, another user's
// folder, a link) stays.
void RemoveEndedRuns(const std::string& parent, const char* prefix)
{
    if (parent.empty()) return;
    const std::string start(prefix);
    std::error_code ec;
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != start.size() + 6 || name.compare(0, start.size(), start) != 0) continue;
        const std::string dir = it->path().string();
        struct stat st {};
        if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        UnheldOwnerFile owner(dir + "/" + kOwnerFile);
        char number[32];
        if (owner && ::pread(owner.fd(), number, sizeof number, 0) > 0) {
            RemoveHeldFolder(dir, owner.release());
        } else if (!owner && EmptyAndOld(dir, st)) {
            // Only an empty folder is removed: one a run being born has
            // just put its owner file in stays.
            ::rmdir(dir.c_str());
        }
    }
}

std::string TemporaryFolder()
{
    // As the system names it; a folder that is missing is not looked for
    // elsewhere (the root is no temporary folder).
    const QByteArray env = qgetenv("TMPDIR");
    return env.isEmpty() ? std::string("/tmp") : env.toStdString();
}

using KeyMap = std::map<QString, QVariant>;
using Changes = std::map<QString, std::optional<QVariant>>;

struct Session {
    std::string target;                   // the user's file
    std::string besideFolder;             // where the file is, links followed
    bool usable = true;                   // false: never written
    KeyMap original;                      // its keys and values at the start
    std::unique_ptr<WorkFolder> folder;   // scratch room of the run
    QString work;                         // the store AppSettings() opens
    // QSettings shares one record of a file among all its objects in the
    // process while any of them lives: held open, the run's values stay in
    // memory whatever becomes of the copy on disk (a size limit or a full
    // disk may cut or refuse it).
    std::unique_ptr<QSettings> held;
    int names = 0;                        // scratch names handed out
};

std::optional<Session>& Current()
{
    static std::optional<Session> session;
    return session;
}

std::optional<QString>& FolderOverride()
{
    static std::optional<QString> folder;
    return folder;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A key as QSettings files it: no leading, trailing or doubled slashes. One
// of slashes only names nothing Qt can read or write.
QString NormalKey(const QString& key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Values as the file keeps them: text read back equals the number written.
bool Same(const QVariant& a, const QVariant& b)
{
    if (a.metaType() == b.metaType()) return a == b;
    return a.canConvert<QString>() && b.canConvert<QString>() && a.toString() == b.toString();
}

bool SameKeys(const KeyMap& a, const KeyMap& b)
{
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !Same(i->second, j->second)) return false;
    return true;
}

// Under the names Qt files them by; a name of slashes only is none.
KeyMap KeysOf(const QSettings& s)
{
    KeyMap out;
    for (const QString& key : s.allKeys()) {
        const QString name = NormalKey(key);
        if (!name.isEmpty()) out[name] = s.value(key);
    }
    return out;
}

std::uintmax_t SizeOf(const KeyMap& keys)
{
    std::uintmax_t n = 0;
    for (const auto& [key, value] : keys)
        n += static_cast<std::uintmax_t>(key.toUtf8().size() + value.toString().toUtf8().size()) + 2;
    return n;
}

QString ScratchName(Session& s, const char* what)
{
    return s.folder->filePath(QStringLiteral("%1-%2").arg(QLatin1String(what)).arg(++s.names));
}

// The file system makes no symbolic links (exFAT, FAT).
bool NoLinksHere(int err) { return err == ENOSYS || err == EPERM || err == EOPNOTSUPP || err == ENOTSUP; }

// A copy of `file` at the new name `copy`, for a folder without links.
void CopyForReading(const std::string& file, const std::string& copy, const std::string& folder)
{
    std::string bytes;
    try {
        bytes = ReadRegularFile(file, kMaxSettingsBytes);
    } catch (const std::exception& e) {
        throw SettingsFailure(Cause::SettingsUnreadable, e.what());
    }
    const auto fail = [&](int err) {
        ::unlink(copy.c_str());
        return ScratchFailure(CauseOfWriteError(err), "cannot copy " + file + " into " + folder + ": " + SystemText(err));
    };
    const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw fail(errno);
    int err = 0;
    for (std::size_t done = 0; err == 0 && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n == 0)
            err = ENOSPC;
        else if (errno != EINTR)
            err = errno;
    }
    if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
    if (err != 0) throw fail(err);
}

// The keys of an INI file as they are on disk now. QSettings would answer
// from what it read of that name before, so it reads through a link of a new
// name, or a copy where no link can be made; the start, which has read
// nothing yet, may read the name itself.
KeyMap ReadKeys(Session& s, const std::string& file, bool mayReadDirectly = false)
{
    QString name = Q(file);
    bool linked = false;
    if (s.folder) {
        const QString link = ScratchName(s, "read");
        const std::string at = QFile::encodeName(link).toStdString();
        const std::string absolute = fs::absolute(file).string();
        if (::symlink(absolute.c_str(), at.c_str()) == 0) {
            name = link;
            linked = true;
        } else if (const int err = errno; NoLinksHere(err) && !mayReadDirectly) {
            CopyForReading(file, at, s.folder->path());
            name = link;
            linked = true;
        } else if (!mayReadDirectly) {
            throw ScratchFailure(CauseOfWriteError(err),
                                 "cannot make a link in " + s.folder->path() + ": " + SystemText(err));
        }
    }
    KeyMap keys;
    QSettings::Status status = QSettings::NoError;
    {
        const QSettings read(name, QSettings::IniFormat);
        keys = KeysOf(read);
        status = read.status();
    }
    if (linked) QFile::remove(name);
    // A format error leaves what could be read, as Qt reads the file anyway.
    if (status == QSettings::AccessError) throw SettingsFailure(Cause::SettingsUnreadable, "cannot read " + file);
    return keys;
}

// Every key is there after a round through a file: a copy cut short loses
// keys.
bool KeepsEveryKey(const KeyMap& written, const KeyMap& read)
{
    for (const auto& [key, value] : written)
        if (read.find(key) == read.end()) return false;
    return true;
}

// The settings file's bytes as Qt writes `keys`, checked to read back as
// what is meant to be kept. Qt reads a few forms that it writes in another
// (a key of slashes, a section left open): what it reads back from its own
// form is then what is kept, and that form reads back as itself.
std::string Serialize(Session& s, KeyMap keys)
{
    for (int round = 0; round < 4; ++round) {
        const QString file = ScratchName(s, "write");
        QSettings::Status status = QSettings::NoError;
        {
            QSettings out(file, QSettings::IniFormat);
            for (const auto& [key, value] : keys) out.setValue(key, value);
            out.sync();
            status = out.status();
        }
        const auto fail = [&](const std::string& why, Cause otherwise) {
            QFile::remove(file);
            return ScratchFailure(CauseOfFailedWrite(s.folder->path(), SizeOf(keys), otherwise),
                                  "cannot write a copy in " + s.folder->path() + ": " + why);
        };
        if (status != QSettings::NoError || !QFileInfo(file).isFile())
            throw fail("the write failed", Cause::SettingsDiskFault);
        // Read here before Qt reads it: Qt takes a read the disk refuses
        // for a file without those keys and tells no error.
        std::string bytes;
        try {
            bytes = ReadRegularFile(file.toStdString(), kMaxSettingsBytes);
        } catch (const Failure& e) {
            QFile::remove(file);
            const int err = e.values().systemError;
            throw ScratchFailure(err != 0 ? CauseOfWriteError(err) : Cause::SettingsNotWritten,
                                 std::string("cannot read back the copy: ") + e.what());
        }
        KeyMap back = ReadKeys(s, file.toStdString());
        if (SameKeys(back, keys)) {
            QFile::remove(file);
            return bytes;
        }
        if (!KeepsEveryKey(keys, back))
            throw fail("the copy did not read back as it was written", Cause::SettingsNotWritten);
        QFile::remove(file);
        keys = std::move(back);
    }
    throw SettingsFailure(Cause::SettingsNotWritten, "the settings never read back in the form Qt writes them");
}

// The folder the file goes in, made when missing.
void MakeFolder(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec) return;
    Cause cause = CauseOfWriteError(ec.value());
    if (ec == std::errc::file_exists || ec == std::errc::not_a_directory) cause = Cause::SettingsFolderBlocked;
    throw SettingsFailure(cause, "cannot create " + folder.string() + ": " + ec.message());
}

// About what QLockFile writes into a lock: the process's number and name,
// the machine's name and ids.
std::uintmax_t LockInfoSize()
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return static_cast<std::uintmax_t>(QByteArray::number(QCoreApplication::applicationPid()).size() +
                                       QFileInfo(self).fileName().toUtf8().size() +
                                       QSysInfo::machineHostName().toUtf8().size() +
                                       QSysInfo::machineUniqueId().size() + QSysInfo::bootUniqueId().size() + 5);
}

// The process that has the file `path` open, other than through `mine` in
// this one: its number; 0 when none has, -1 when that cannot be told. The
// descriptors of another user's processes are hidden from this user: a
// lock another user made is also judged by whether it is held locked.
pid_t OpenerOf(const std::string& path, const struct stat& st, int mine)
{
    std::error_code ec;
    if (const fs::directory_iterator probe("/proc/self/fd", ec); ec) return -1;
    const std::string name = "/" + fs::path(path).filename().string();
    const std::string self = std::to_string(::getpid());
    const std::string own = std::to_string(mine);
    for (fs::directory_iterator p("/proc", ec), end; !ec && p != end; p.increment(ec)) {
        const std::string pid = p->path().filename().string();
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code fdEc;
        for (fs::directory_iterator f(p->path() / "fd", fdEc), fend; !fdEc && f != fend; f.increment(fdEc)) {
            if (pid == self && f->path().filename() == own) continue;
            // By name first: a look at the file itself may wait on its disk.
            char to[4096];
            const ssize_t n = ::readlink(f->path().c_str(), to, sizeof to);
            if (n <= 0 || std::string_view(to, static_cast<std::size_t>(n)).find(name) == std::string_view::npos)
                continue;
            struct stat open {};
            if (::stat(f->path().c_str(), &open) == 0 && open.st_dev == st.st_dev && open.st_ino == st.st_ino)
                return static_cast<pid_t>(std::stol(pid));
        }
    }
    return 0;
}

// The file name of a program's path, as Qt names the program in a lock.
std::string ProgramFileName(std::string path)
{
    constexpr std::string_view deleted = " (deleted)";
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return fs::path(path).filename().string();
}

// The file name of the program process `pid` runs; none where this user
// may not look (another user's process) or it is gone.
std::optional<std::string> ExecutableOf(pid_t pid)
{
    char to[4096];
    const ssize_t n = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), to, sizeof to);
    if (n <= 0) return std::nullopt;
    return ProgramFileName(std::string(to, static_cast<std::size_t>(n)));
}

// The program running as process `pid`; empty when it cannot be told.
std::string ProgramOf(pid_t pid)
{
    if (auto exe = ExecutableOf(pid)) return *exe;
    // Of another user's process, its short name only.
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string UserName(uid_t uid)
{
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) return found->pw_name;
    return std::to_string(uid);
}

// What a lock says of the run that made it, in the form QLockFile writes it:
// a line each for its process number, program, machine name, machine id and
// boot id. Not `written`: no whole line with a process number first (empty,
// being written, or some other program's form).
struct LockInfo {
    bool written = false;
    long pid = 0;
    std::string program;
    std::string host;
    std::string hostId;
    std::string bootId;
};

LockInfo ReadLockInfo(int fd)
{
    char buffer[4096];
    ssize_t n = 0;
    do {
        n = ::pread(fd, buffer, sizeof buffer, 0);
    } while (n < 0 && errno == EINTR);
    LockInfo info;
    if (n <= 0) return info;
    std::vector<std::string> lines;
    std::string_view rest(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = rest.find('\n')) != std::string_view::npos; rest.remove_prefix(end + 1))
        lines.emplace_back(rest.substr(0, end));
    if (lines.empty() || lines[0].empty() || lines[0].size() > 18 ||
        lines[0].find_first_not_of("0123456789") != std::string::npos)
        return info;
    info.pid = std::stol(lines[0]);
    info.written = info.pid > 0;
    if (lines.size() > 1) info.program = lines[1];
    if (lines.size() > 2) info.host = lines[2];
    if (lines.size() > 3) info.hostId = lines[3];
    if (lines.size() > 4) info.bootId = lines[4];
    return info;
}

// The lock was written on this computer, by Qt's rule: by the machine's id
// where the lock and this machine have one, else by the machine's name.
bool WrittenHere(const LockInfo& info)
{
    bool here = info.host.empty() || Q(info.host) == QSysInfo::machineHostName();
    const QByteArray ours = QSysInfo::machineUniqueId();
    if (!info.hostId.empty() && !ours.isEmpty()) here = ours == QByteArray::fromStdString(info.hostId);
    return here;
}

// The run of this computer that wrote the lock has ended: the machine has
// started anew since, or its process is gone or runs another program now.
// A process this user may not look into goes on.
bool RunEnded(const LockInfo& info)
{
    if (!info.bootId.empty() && QByteArray::fromStdString(info.bootId) != QSysInfo::bootUniqueId()) return true;
    if (info.pid > std::numeric_limits<pid_t>::max()) return true;
    const auto pid = static_cast<pid_t>(info.pid);
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    const std::optional<std::string> exe = ExecutableOf(pid);
    return exe && *exe != ProgramFileName(info.program);
}

// A process inside its open() has made the file and has no descriptor of
// it yet: an unwritten lock younger than this may be one being made.
constexpr std::chrono::milliseconds kLockBirth{1000};

// Removes the lock at `path` when no live run can have it:
// - one a run on this computer wrote, whose run has ended (Qt would remove
//   only its own user's: one left by a run under sudo would stay);
// - one left unwritten by a run ended between making it and writing into
//   it (Qt writes at once, holding the lock locked meanwhile), when nobody
//   holds it locked and no process has it open from its making on (Qt
//   would wait for it for ever).
// One that a run on another computer wrote stays: that run may go on (a
// home folder shared over the network, a container). A lock that may go
// but that this user may not remove is told.
void RemoveLeftLock(const std::string& path)
{
    struct stat first {};
    if (::lstat(path.c_str(), &first) != 0 || !S_ISREG(first.st_mode)) return;
    const bool mine = first.st_uid == ::geteuid();
    LockInfo info;
    {
        // Only read: a run making it locks it right after. One this user
        // may not read is waited for.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        info = ReadLockInfo(fd);
        ::close(fd);
    }
    if (info.written) {
        if (!WrittenHere(info) || !RunEnded(info)) return;
    } else {
        if (OpenerOf(path, first, -1) != 0) return;
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        const auto age = std::chrono::seconds(now.tv_sec - first.st_mtim.tv_sec) +
                         std::chrono::nanoseconds(now.tv_nsec - first.st_mtim.tv_nsec);
        // A time ahead of the clock waits no longer than a new lock.
        if (age < kLockBirth)
            std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(kLockBirth - age, kLockBirth));
    }
    // As Qt removes a stale lock: two runs never remove each other's.
    QLockFile removing(Q(path + ".rmlock"));
    if (!removing.tryLock(0)) return;
    const UnheldOwnerFile lock(path);
    if (!lock || lock.status().st_dev != first.st_dev || lock.status().st_ino != first.st_ino ||
        !StillNamed(lock.fd(), path))
        return;
    // Judged again, held: it may have been written meanwhile.
    const LockInfo held = ReadLockInfo(lock.fd());
    if (held.written != info.written) return;
    if (held.written ? held.pid != info.pid || !WrittenHere(held) || !RunEnded(held)
                     : OpenerOf(path, lock.status(), lock.fd()) != 0)
        return;
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return;
    const int err = errno;
    if (!mine && (err == EACCES || err == EPERM)) {
        FailureValues who;
        who.user = UserName(first.st_uid);
        throw SettingsFailure(Cause::SettingsLockOtherUser,
                              "cannot remove the lock " + path + " that user " + who.user +
                                  " left and no run holds: " + SystemText(err),
                              who);
    }
    throw SettingsFailure(CauseOfWriteError(err), "cannot remove the left lock " + path + ": " + SystemText(err));
}

// Why the lock at `path` could not be taken in the time given, from what it
// says of its holder.
SettingsFailure HeldLock(const std::string& path)
{
    const std::string cannot = "cannot lock " + path + ": ";
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return SettingsFailure(Cause::SettingsLockHeld, cannot + "other programs held it all the while");
    FailureValues who;
    if (st.st_uid != ::geteuid()) who.user = UserName(st.st_uid);
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        return SettingsFailure(who.user.empty() ? Cause::SettingsLockHeld : Cause::SettingsLockOtherUser,
                               cannot + "it cannot be read: " + SystemText(err), who);
    }
    const LockInfo info = ReadLockInfo(fd);
    ::close(fd);
    const std::string ofUser = who.user.empty() ? "" : " of user " + who.user;
    if (!info.written) {
        const pid_t opener = OpenerOf(path, st, -1);
        if (opener > 0) {
            who.pid = opener;
            who.program = ProgramOf(opener);
        }
        return SettingsFailure(Cause::SettingsLockUnwritten,
                               cannot + "it is empty, and " +
                                   (opener > 0 ? "process " + std::to_string(opener) + " (" + who.program + ")"
                                               : std::string("a process")) +
                                   " has it open",
                               who);
    }
    who.program = ProgramFileName(info.program);
    if (!WrittenHere(info)) {
        who.host = info.host;
        return SettingsFailure(Cause::SettingsLockOtherHost,
                               cannot + "process " + std::to_string(info.pid) + " (" + who.program +
                                   ") on the computer " + info.host + " holds it",
                               who);
    }
    who.pid = info.pid;
    return SettingsFailure(Cause::SettingsLockHeld,
                           cannot + "process " + std::to_string(info.pid) + " (" + who.program + ")" + ofUser +
                               " holds it",
                           who);
}

// A folder where this user can make no lock is told at once: no wait would
// make one.
void CheckLockFolder(const std::string& folder)
{
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY))
        throw SettingsFailure(Cause::SettingsReadOnly, "cannot make a lock in " + folder + ": " + SystemText(EROFS));
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0) return;
    const int err = errno;
    if (err == EROFS)
        throw SettingsFailure(Cause::SettingsReadOnly, "cannot make a lock in " + folder + ": " + SystemText(err));
    if (err != EACCES && err != EPERM) return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0 && st.st_uid != ::geteuid()) {
        FailureValues who;
        who.user = UserName(st.st_uid);
        throw SettingsFailure(Cause::SettingsFolderOtherUser,
                              "cannot make a lock in " + folder + ", the folder of user " + who.user + ": " +
                                  SystemText(err),
                              who);
    }
    throw SettingsFailure(Cause::SettingsNoPermission, "cannot make a lock in " + folder + ": " + SystemText(err));
}

// The lock Qt itself takes to write the file. One that is no regular file
// would be read to see whether it is stale: a pipe blocks that for ever.
std::unique_ptr<QLockFile> TakeLock(const std::string& file)
{
    const std::string path = file + ".lock";
    const std::string folder = fs::path(file).parent_path().string();
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
        throw SettingsFailure(Cause::SettingsLockNotAFile, path + " is not a regular file");
    CheckLockFolder(folder);
    RemoveLeftLock(path);
    auto lock = std::make_unique<QLockFile>(Q(path));
    // Never stale for its age alone: a run on another computer may hold it
    // for as long as it runs. One of this computer's goes with its run.
    lock->setStaleLockTime(0);
    if (lock->tryLock(kLockWaitMs)) return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        // Its run may have ended meanwhile, leaving what Qt does not remove.
        RemoveLeftLock(path);
        if (lock->tryLock(0)) return lock;
        if (lock->error() == QLockFile::LockFailedError) throw HeldLock(path);
    }
    throw SettingsFailure(CauseOfFailedWrite(folder, LockInfoSize()), "cannot make the lock " + path);
}

// Why the user's file cannot be read, as the system tells.
SettingsFailure UnusableFile(const std::string& file, const std::exception& e)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        const int err = errno;
        return SettingsFailure(err == ELOOP ? Cause::SettingsNotAFile : Cause::SettingsUnreadable, file + ": " + SystemText(err));
    }
    if (!S_ISREG(st.st_mode)) return SettingsFailure(Cause::SettingsNotAFile, e.what());
    if (static_cast<std::uintmax_t>(st.st_size) > kMaxSettingsBytes) return SettingsFailure(Cause::SettingsTooLarge, e.what());
    return SettingsFailure(Cause::SettingsUnreadable, e.what());
}

// A working folder for the close when the run has none, or none that holds
// a copy: the temporary folder first, then beside the file.
void NextScratch(Session& s, const std::string& besideFolder)
{
    if (!s.folder) {
        s.folder = WorkFolder::Make(TemporaryFolder(), false);
        if (s.folder) return;
    }
    if (s.folder && s.folder->beside()) return;
    std::unique_ptr<WorkFolder> beside = WorkFolder::Make(besideFolder, true);
    // Before the folder that failed goes, which sets errno anew.
    const int err = errno;
    s.folder = std::move(beside);
    if (s.folder) return;
    throw SettingsFailure(CauseOfWriteError(err),
                  "cannot make a working copy in " + TemporaryFolder() + " nor in " + besideFolder + ": " +
                      SystemText(err));
}

void WriteBack(Session& s, const Changes& changes)
{
    // Through links to the file they name.
    std::string file;
    try {
        file = ResolveLinks(s.target);
    } catch (const std::exception& e) {
        throw SettingsFailure(Cause::SettingsNotAFile, e.what());
    }
    const fs::path folder = fs::path(file).parent_path();
    MakeFolder(folder);
    const std::unique_ptr<QLockFile> lock = TakeLock(file);
    // Over the file as another instance may have left it: only what this run
    // changed is put in.
    struct stat st {};
    bool exists = false;
    if (::stat(file.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) throw SettingsFailure(Cause::SettingsNotAFile, "cannot replace " + file + ": it is not a regular file");
        try {
            ReadRegularFile(file, kMaxSettingsBytes);
        } catch (const std::exception& e) {
            throw UnusableFile(file, e);
        }
        exists = true;
    } else if (errno != ENOENT) {
        const int err = errno;
        throw SettingsFailure(err == ELOOP ? Cause::SettingsNotAFile : Cause::SettingsUnreadable, "cannot read " + file + ": " + SystemText(err));
    }
    std::string bytes;
    if (!s.folder) NextScratch(s, folder.string());
    for (;;) {
        try {
            KeyMap keys;
            if (exists) keys = ReadKeys(s, file);
            for (const auto& [key, value] : changes) {
                if (value)
                    keys[key] = *value;
                else
                    keys.erase(key);
            }
            bytes = Serialize(s, keys);
            break;
        } catch (const ScratchFailure& f) {
            // Beside the file, the disk that could not hold the copy is the
            // one the file is on: that is the cause.
            if (s.folder->beside()) throw SettingsFailure(f.cause(), f.what());
            NextScratch(s, folder.string());
        }
    }
    // Beside the file, synced, read back equal, then renamed over it.
    try {
        WriteFileAtomically(file, bytes);
    } catch (const Failure& e) {
        // Without an error number the new file did not read back as written.
        const int err = e.values().systemError;
        throw SettingsFailure(err != 0 ? CauseOfError(err).value_or(CauseOfFailedWrite(folder.string(), bytes.size()))
                                       : CauseOfFailedWrite(folder.string(), bytes.size(), Cause::SettingsNotWritten),
                              e.what());
    } catch (const std::exception& e) {
        throw SettingsFailure(CauseOfFailedWrite(folder.string(), bytes.size()), e.what());
    }
}

// The run's copy in its working folder, written and checked; false when the
// folder cannot hold it.
bool PlaceWorkingCopy(Session& s)
{
    s.work = s.folder->filePath(QStringLiteral("SRC_Okv.conf"));
    s.held = std::make_unique<QSettings>(s.work, QSettings::IniFormat);
    for (const auto& [key, value] : s.original) s.held->setValue(key, value);
    s.held->sync();
    if (s.held->status() == QSettings::NoError) return true;
    s.held.reset();
    return false;
}

std::string FolderOfFile(const std::string& path)
{
    try {
        return fs::path(ResolveLinks(path)).parent_path().string();
    } catch (const std::exception&) {
        return fs::path(path).parent_path().string();
    }
}

}  // namespace

QString SettingsSessionFile()
{
    const std::optional<Session>& s = Current();
    return s ? s->work : QString();
}

void SetUserSettingsFolder(const QString& folder)
{
    FolderOverride() = folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder);
}

std::string UserSettingsPath()
{
    // Where QSettings keeps the user files of this platform, worked out
    // without opening anything there.
    const QString root = FolderOverride().value_or(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    return QDir::toNativeSeparators(QDir(root).filePath(QStringLiteral("Vendra/SRC_Okv.conf"))).toStdString();
}

void OpenSettingsSession()
{
    Session s;
    s.target = UserSettingsPath();
    s.besideFolder = FolderOfFile(s.target);
    RemoveEndedRuns(TemporaryFolder(), kWorkPrefix);
    RemoveEndedRuns(s.besideFolder, kBesidePrefix);
    s.folder = WorkFolder::Make(TemporaryFolder(), false);
    std::error_code ec;
    const fs::file_status st = fs::status(s.target, ec);
    if (st.type() != fs::file_type::not_found) {
        try {
            try {
                ReadRegularFile(s.target, kMaxSettingsBytes);
            } catch (const std::exception& e) {
                throw UnusableFile(s.target, e);
            }
            s.original = ReadKeys(s, s.target, true);
        } catch (const SettingsFailure& f) {
            s.usable = false;
            std::cerr << "SRC_Okv: " << f.what() << "\n";
            ui::Current().message(SettingsUnusableText(s.target, f.cause()), "", ui::MessageKind::Warning);
        }
    }
    bool placed = s.folder && PlaceWorkingCopy(s);
    // A file that is never written needs no room beside it.
    if (!placed && s.usable) {
        s.folder = WorkFolder::Make(s.besideFolder, true);
        placed = s.folder && PlaceWorkingCopy(s);
    }
    if (!placed) {
        // The run's settings live in memory only: a path below a device is
        // one no write can create. The close looks for room again.
        s.folder.reset();
        s.work = QStringLiteral("/dev/null/SRC_Okv.conf");
        s.held = std::make_unique<QSettings>(s.work, QSettings::IniFormat);
        for (const auto& [key, value] : s.original) s.held->setValue(key, value);
    }
    Current() = std::move(s);
}

void CloseSettingsSession()
{
    std::optional<Session>& current = Current();
    if (!current) return;
    Session s = std::move(*current);
    current.reset();
    s.held->sync();
    const KeyMap now = KeysOf(*s.held);
    s.held.reset();
    if (!s.usable) return;
    Changes changes;
    for (const auto& [key, value] : now) {
        const auto was = s.original.find(key);
        if (was == s.original.end() || !Same(was->second, value)) changes[key] = value;
    }
    for (const auto& [key, value] : s.original)
        if (now.find(key) == now.end()) changes[key] = std::nullopt;
    if (changes.empty()) return;
    Cause cause = Cause::SettingsNotWritten;
    FailureValues values;
    std::string detail;
    try {
        WriteBack(s, changes);
        return;
    } catch (const SettingsFailure& f) {
        cause = f.cause();
        values = f.values();
        detail = f.what();
    } catch (const Failure& f) {
        if (f.values().systemError != 0) cause = CauseOfWriteError(f.values().systemError);
        detail = f.what();
    } catch (const std::exception& e) {
        detail = e.what();
    }
    std::cerr << "SRC_Okv: " << detail << "\n";
    ui::Current().message(SettingsNotSavedText(s.target, cause, values), "", ui::MessageKind::Warning);
}

void IgnoreFileSizeLimitSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace model
