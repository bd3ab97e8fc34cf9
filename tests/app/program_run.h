// One run of the built program as a user starts it: headless, on a desktop
// that is not Japanese, in a settings folder and a temporary folder of its
// own, with Qt's accessibility log on standard error describing each window
// as Qt first meets it and, where a user would press buttons, a plugin of the
// test's (driver.cpp) doing it and telling what it saw.
#pragma once

#include "tests/platform/qt/test_screens.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <grp.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace apptest {

namespace fs = std::filesystem;

inline const fs::path kProgram = KV_PROGRAM;

// A start takes about a second; a loaded machine or a sanitizer build may
// take many times that.
constexpr int kStartMs = 180'000;
// How long a started program must keep running on its own.
constexpr int kStayMs = 3'000;

// A home folder of its own for a run, `name` and the test's pid in the
// work folder: settings, caches, a runtime folder (Qt accepts none that
// others may enter) and a temporary folder, all empty.
inline fs::path MakeHome(const std::string& name, const fs::path& base = KV_TEST_WORK_DIR)
{
    const fs::path home = base / (name + " " + std::to_string(::getpid()));
    fs::remove_all(home);
    for (const char* sub : {"config", "cache", "runtime", "tmp"}) fs::create_directories(home / sub);
    fs::permissions(home / "runtime", fs::perms::owner_all);
    return home;
}

// Whether `user` may enter every folder down to `path` and read it (and run
// it, with `run`), asked of the system by a child that becomes that user.
inline bool UserReaches(uid_t user, const fs::path& path, bool run = false)
{
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(2);
        ::_exit(::access(path.c_str(), R_OK | (run ? X_OK : 0)) == 0 ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The built program as another user can reach it wherever the build lies
// (a clone in a home only its owner may enter): the program with what lies
// beside it except other programs (the libraries it finds there through its
// run path, $ORIGIN, and the catalogue it opens there), the test's driver
// plugin, the test screens and the sanitizer's suppressions, copied into a
// temporary folder that user may enter and read. Folder() also takes the
// run's home. Gone with the object; Reason() says why none could be made.
class ReachableCopy {
public:
    explicit ReachableCopy(uid_t user)
    {
        std::string pattern = (fs::temp_directory_path() / "kv-program-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            reason_ = "no temporary folder for a copy of the program";
            return;
        }
        folder_ = pattern;
        std::error_code ec;
        fs::permissions(folder_, fs::perms(0755), ec);
        const fs::path from = kProgram.parent_path();
        for (const auto& e : fs::directory_iterator(from, ec)) {
            const fs::path name = e.path().filename();
            const bool program = e.path() == kProgram;
            const bool library = name.string().find(".so") != std::string::npos;
            const bool runnable = (e.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
            if (!e.is_regular_file() || (runnable && !program && !library)) continue;
            fs::copy_file(e.path(), folder_ / name, ec);
            if (ec) {
                reason_ = "the program's " + name.string() + " could not be copied: " + ec.message();
                return;
            }
            fs::permissions(folder_ / name, runnable ? fs::perms(0755) : fs::perms(0644), ec);
        }
        fs::copy(KV_DRIVER_PLUGINS, folder_ / "plugins", fs::copy_options::recursive, ec);
        if (!ec) fs::copy_file(KV_LSAN_SUPPRESSIONS, folder_ / "lsan.supp", ec);
        if (!ec) fs::copy_file(KV_TEST_SCREENS, folder_ / "test_screens.json", ec);
        if (ec) {
            reason_ = "the test's driver, screens or suppressions could not be copied beside the program: " +
                      ec.message();
            return;
        }
        for (const auto& e : fs::recursive_directory_iterator(folder_ / "plugins", ec))
            fs::permissions(e.path(), e.is_directory() ? fs::perms(0755) : fs::perms(0644), ec);
        for (const char* name : {"lsan.supp", "test_screens.json"})
            fs::permissions(folder_ / name, fs::perms(0644), ec);
        if (!UserReaches(user, Program(), true))
            reason_ = "user " + std::to_string(user) + " cannot run a copy of the program in " + folder_.string() +
                      " (a temporary folder it cannot enter?)";
    }
    ~ReachableCopy()
    {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    ReachableCopy(const ReachableCopy&) = delete;
    ReachableCopy& operator=(const ReachableCopy&) = delete;

    const std::string& Reason() const { return reason_; }
    const fs::path& Folder() const { return folder_; }
    fs::path Program() const { return folder_ / kProgram.filename(); }

private:
    fs::path folder_;
    std::string reason_;
};

// The driver's plugins, the test screens and the sanitizer's suppressions:
// beside a copy made by ReachableCopy, else the build's and the sources'.
inline fs::path SupportFile(const fs::path& program, const char* name, const fs::path& built)
{
    return program.parent_path() != kProgram.parent_path() && fs::exists(program.parent_path() / name)
               ? program.parent_path() / name
               : built;
}

// The offscreen platform cannot pass a window's size limits on and says so
// for each window of fixed size; that is no error of the program.
inline const QString kPlatformNotice = QStringLiteral("This plugin does not support propagateSizeHints()");
inline const QString kLogPrefix = QStringLiteral("qt.accessibility.cache: ");
inline const QString kDriverPrefix = QStringLiteral("driver: ");

// A top-level window of the program as the log first describes it.
struct Window {
    QString title;  // its accessible name, which for a window is its title
    bool visible = false;
    qsizetype line = 0;  // where among the lines of standard error
};

// One run of the program, reading its standard error. Whatever happens to
// the test, the program does not outlive it: it is ended by its pid when the
// run goes, and the kernel ends it should the test itself die.
class ProgramRun {
public:
    // `user`: the program runs as that user (the test is the superuser's).
    // `extra`: variables set last, over the run's own (a display, say).
    ProgramRun(const fs::path& program, const QStringList& args, const fs::path& home, const QString& drive = {},
               const fs::path& driveFile = {}, std::optional<uid_t> user = {},
               const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A desktop in no language of the program's.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LC_TIME", "LANGUAGE"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        if (!drive.isEmpty()) {
            env.insert(QStringLiteral("QT_PLUGIN_PATH"),
                       QString::fromStdString(SupportFile(program, "plugins", KV_DRIVER_PLUGINS).string()));
            env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kvdriver"));
            env.insert(QStringLiteral("KV_DRIVE"), drive);
            if (!driveFile.empty()) env.insert(QStringLiteral("KV_FILE"), QString::fromStdString(driveFile.string()));
        }
        env.remove(QStringLiteral("QT_LOGGING_CONF"));
        env.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") +
                       QString::fromStdString(SupportFile(program, "test_screens.json", KV_TEST_SCREENS).string()));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.accessibility.cache.debug=true"));
        // Log to standard error even though it is a pipe, not a terminal.
        env.insert(QStringLiteral("QT_ASSUME_STDERR_HAS_CONSOLE"), QStringLiteral("1"));
        // A sanitizer build: what fontconfig keeps is no finding of the program.
        QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
        if (!lsan.isEmpty()) lsan += u':';
        lsan += QStringLiteral("print_suppressions=0:suppressions=\"") +
                QString::fromStdString(SupportFile(program, "lsan.supp", KV_LSAN_SUPPRESSIONS).string()) + u'"';
        env.insert(QStringLiteral("LSAN_OPTIONS"), lsan);
        // Settings, caches and the runtime folder of its own: the user's stay untouched.
        const auto set = [&](const char* name, const fs::path& p) {
            env.insert(QString::fromLatin1(name), QString::fromStdString(p.string()));
        };
        set("HOME", home);
        set("XDG_CONFIG_HOME", home / "config");
        set("XDG_CACHE_HOME", home / "cache");
        set("XDG_RUNTIME_DIR", home / "runtime");
        set("TMPDIR", home / "tmp");
        for (const QString& name : extra.keys()) env.insert(name, extra.value(name));
        proc_.setProcessEnvironment(env);
        proc_.setStandardOutputFile(QProcess::nullDevice());
        proc_.setReadChannel(QProcess::StandardError);
        proc_.setChildProcessModifier([user] {
            if (user && (::setgroups(0, nullptr) != 0 || ::setgid(*user) != 0 || ::setuid(*user) != 0)) ::_exit(127);
            // After the change of user, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });
        proc_.start(QString::fromStdString(program.string()), args);
    }
    ~ProgramRun() { stop(); }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool started() { return proc_.waitForStarted(kStartMs); }

    // Reads until `done` holds; false when the program ended or the time ran
    // out before.
    bool readUntil(const std::function<bool()>& done, int ms)
    {
        const QDeadlineTimer deadline(ms);
        for (;;) {
            take();
            if (done()) return true;
            if (proc_.state() == QProcess::NotRunning || deadline.hasExpired()) return false;
            proc_.waitForReadyRead(200);
        }
    }
    // True when the program ended within `ms`.
    bool endsWithin(int ms)
    {
        readUntil([this] { return proc_.state() == QProcess::NotRunning; }, ms);
        return proc_.state() == QProcess::NotRunning;
    }
    // Sends the program `signo` by its pid.
    void signal(int signo)
    {
        const auto pid = static_cast<pid_t>(proc_.processId());
        if (proc_.state() != QProcess::NotRunning && pid > 0) ::kill(pid, signo);
    }
    // Asks the program to end by its pid, and makes sure it has.
    void stop()
    {
        if (proc_.state() == QProcess::NotRunning) return;
        const auto pid = static_cast<pid_t>(proc_.processId());
        if (pid > 0) ::kill(pid, SIGTERM);
        if (!proc_.waitForFinished(30'000) && pid > 0) {
            ::kill(pid, SIGKILL);
            proc_.waitForFinished(-1);
        }
        take();
    }

    QProcess::ExitStatus exitStatus() const { return proc_.exitStatus(); }
    int exitCode() const { return proc_.exitCode(); }

    // The complete lines of standard error so far.
    QStringList lines() const
    {
        QString text = QString::fromUtf8(err_);
        if (proc_.state() != QProcess::NotRunning) text.truncate(text.lastIndexOf(u'\n') + 1);
        return text.split(u'\n', Qt::SkipEmptyParts);
    }
    // What the program (or a sanitizer) wrote itself: every line but Qt's
    // log, the platform's notice and the driver's.
    QStringList ownLines() const
    {
        QStringList out;
        for (const QString& l : lines())
            if (!l.startsWith(kLogPrefix) && l != kPlatformNotice && !l.startsWith(kDriverPrefix)) out << l;
        return out;
    }
    // What the driver told, without its prefix.
    QStringList driverLines() const
    {
        QStringList out;
        for (const QString& l : lines())
            if (l.startsWith(kDriverPrefix)) out << l.mid(kDriverPrefix.size());
        return out;
    }
    // The window of class `cls` as the log first describes it.
    std::optional<Window> window(const QString& cls) const
    {
        static const QRegularExpression entry(QStringLiteral(
            R"re(QAccessibleInterface\(0x[0-9a-f]+ name="((?:[^"\\]|\\.)*)" role=\w+ (?:childc=\d+ )?obj=(\w+)\((.*)$)re"));
        const QStringList all = lines();
        for (qsizetype i = 0; i < all.size(); ++i) {
            if (!all[i].startsWith(kLogPrefix)) continue;
            const QRegularExpressionMatch m = entry.match(all[i]);
            if (!m.hasMatch() || m.captured(2) != cls) continue;
            QString title = m.captured(1);
            title.replace(QStringLiteral("\\\""), QStringLiteral("\""));
            title.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
            // Qt gives the place of a visible object only.
            const QString rest = m.captured(3);
            const bool visible =
                !rest.contains(QStringLiteral("invisible")) && rest.contains(QStringLiteral("rect="));
            return Window{title, visible, i};
        }
        return std::nullopt;
    }
    QString errText() const { return QString::fromUtf8(err_); }

private:
    void take()
    {
        err_ += proc_.readAllStandardError();
        if (proc_.state() == QProcess::NotRunning && !err_.isEmpty() && !err_.endsWith('\n')) err_ += '\n';
    }

    QProcess proc_;
    QByteArray err_;
};

}  // namespace apptest
