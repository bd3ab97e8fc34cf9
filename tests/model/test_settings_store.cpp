// The user's settings file: the program works on a copy, writes it back whole
// at the close or not at all, and never opens what is no regular file.
#include "model/project_file.h"
#include "model/settings_store.h"
#include "model/startup.h"
#include "tests/model/disk_faults.h"
#include "tests/model/file_size_limit.h"
#include "tests/model/fuse_disk.h"
#include "tests/platform/ui/scripted_ui.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QSysInfo>

#include <algorithm>

#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace model;

std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const fs::path& p, const std::string& bytes)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// Last changed an hour ago. Both times are given: exfat-fuse drops a change
// that leaves the access time out.
bool MakeOld(const fs::path& p)
{
    const timespec hourAgo{::time(nullptr) - 3600, 0};
    const timespec both[2] = {hourAgo, hourAgo};
    return ::utimensat(AT_FDCWD, p.c_str(), both, 0) == 0;
}

std::vector<std::string> Names(const fs::path& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// What the program keeps, as Qt writes it.
const char* const kStored =
    "[Settings]\nDataFileName=\\\\data.mdb\nDispSIFlag=False\nFcUpperLimit=300\nKvV=4\nPrLeft=1000\nPrTop=800\n";
// kStored after a run that set MainLeft and removed PrTop.
const std::map<std::string, std::string> kChanged = {
    {"Settings/DataFileName", "\\data.mdb"}, {"Settings/DispSIFlag", "False"}, {"Settings/FcUpperLimit", "300"},
    {"Settings/KvV", "4"}, {"Settings/MainLeft", "1234"}, {"Settings/PrLeft", "1000"},
};

class SettingsStore : public ::testing::Test {
protected:
    fs::path root = fs::temp_directory_path() / ("kv settings " + std::to_string(::getpid()));
    fs::path config = root / "config";
    fs::path target = config / "Vendra" / "SRC_Okv.conf";
    ui::testing::ScriptedUi shown;
    ui::testing::ScopedUi scoped{shown};

    void SetUp() override
    {
        fs::remove_all(root);
        fs::create_directories(root);
        UseConfigFolder(config);
    }
    void TearDown() override
    {
        CloseSettingsSession();
        std::error_code ec;
        fs::permissions(config / "Vendra", fs::perms::owner_all, ec);
        fs::remove_all(root, ec);
    }
    static void UseConfigFolder(const fs::path& p)
    {
        SetUserSettingsFolder(QString::fromStdString(p.string()));
    }
    // Opens the session on another thread, so a file that blocks its reader
    // fails the test instead of hanging it.
    static void OpenWithin(const std::vector<fs::path>& fifosToRelease = {})
    {
        Within("opening", OpenSettingsSession, fifosToRelease);
    }
    // The close, on another thread for the same reason.
    static void CloseWithin(const std::vector<fs::path>& fifosToRelease = {})
    {
        Within("closing", CloseSettingsSession, fifosToRelease);
    }
    static void Within(const char* step, void (*run)(), const std::vector<fs::path>& fifosToRelease)
    {
        auto done = std::async(std::launch::async, run);
        if (done.wait_for(std::chrono::seconds(20)) == std::future_status::timeout) {
            ADD_FAILURE() << step << " the settings waited on a pipe";
            // A writer that comes and goes lets each waiting reader on.
            while (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
                for (const fs::path& fifo : fifosToRelease) {
                    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                    if (fd >= 0) ::close(fd);
                }
        }
        done.wait();
    }
    static void WriteSetting(const char* key, const QString& value)
    {
        QSettings s = AppSettings();
        s.beginGroup(QString::fromLatin1(kSettingsGroup));
        s.setValue(QString::fromLatin1(key), value);
        s.endGroup();
    }
    static void RemoveSetting(const char* key)
    {
        QSettings s = AppSettings();
        s.remove(QStringLiteral("Settings/") + QString::fromLatin1(key));
    }
    // The keys of the user's file, read fresh.
    std::map<std::string, std::string> FileKeys() const { return KeysIn(target); }
    std::map<std::string, std::string> KeysIn(const fs::path& settings) const
    {
        const fs::path copy = root / ("keys " + std::to_string(++reads_));
        fs::copy_file(settings, copy);
        const QSettings file(QString::fromStdString(copy.string()), QSettings::IniFormat);
        std::map<std::string, std::string> out;
        for (const QString& k : file.allKeys()) out[k.toStdString()] = file.value(k).toString().toStdString();
        return out;
    }
    // Runs `body` in a child process; its exit code (99: it threw), or -1
    // when a signal ended it.
    static int InChild(const std::function<int()>& body)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            // Nothing of the child may run on into the rest of the tests.
            int code = 99;
            try {
                code = body();
            } catch (...) {
            }
            ::_exit(code);
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }
    // In a child process: a run with its settings in `folder` and `tmp` as
    // its temporary folder that starts and closes at once; its exit code.
    static int StartAndClose(const fs::path& folder, const fs::path& tmp)
    {
        return InChild([&] {
            ::setenv("TMPDIR", tmp.c_str(), 1);
            UseConfigFolder(folder);
            OpenSettingsSession();
            CloseSettingsSession();
            return 0;
        });
    }
    // In a child process: a run with its settings in `folder` and `tmp` as
    // its temporary folder, that sets MainLeft and removes PrTop. 0 when it
    // ends without a word.
    int ChangeTwoKeys(const fs::path& folder, const fs::path& tmp)
    {
        ::setenv("TMPDIR", tmp.c_str(), 1);
        UseConfigFolder(folder);
        OpenSettingsSession();
        if (ReadStartupSettings("/prog/").kvSeries != 4) return 3;
        WriteSetting("MainLeft", QStringLiteral("1234"));
        RemoveSetting("PrTop");
        CloseSettingsSession();
        for (const auto& m : shown.messages) std::cerr << "told: " << m.text << "\n";
        return shown.messages.empty() ? 0 : 4;
    }
    // The one message told, with the file and `reason` in it.
    bool ToldOnce(const char* reason) const
    {
        return shown.messages.size() == 1 &&
               shown.messages[0].text.find("設定を保存できませんでした") != std::string::npos &&
               shown.messages[0].text.find(target.string()) != std::string::npos &&
               shown.messages[0].text.find(reason) != std::string::npos;
    }
    mutable int reads_ = 0;
};

TEST_F(SettingsStore, PathIsTheOneQtKeepsTheProgramsSettingsIn)
{
    EXPECT_EQ(UserSettingsPath(), target.string());
    EXPECT_EQ(QSettings(QStringLiteral("Vendra"), QStringLiteral("SRC_Okv")).fileName().toStdString(), target.string());
}

TEST_F(SettingsStore, TheFileChangesOnlyAtTheCloseAndThenWhole)
{
    Put(target, kStored);
    OpenWithin();
    const StartupSettings read = ReadStartupSettings("/prog/");
    EXPECT_EQ(read.kvSeries, 4);
    EXPECT_FALSE(read.siDisp);
    EXPECT_EQ(read.fcUpperLimit, 300);
    WriteSetting("KvV", QStringLiteral("6"));
    WriteSetting("MainLeft", QStringLiteral("1234"));
    // Readers in the same run see the change; the user's file does not yet.
    EXPECT_EQ(ReadStartupSettings("/prog/").kvSeries, 6);
    EXPECT_EQ(Bytes(target), kStored);

    CloseSettingsSession();
    QSettings after(QString::fromStdString(target.string()), QSettings::IniFormat);
    after.beginGroup(QStringLiteral("Settings"));
    EXPECT_EQ(after.value("KvV").toString(), "6");
    EXPECT_EQ(after.value("MainLeft").toString(), "1234");
    for (const char* key : {"DispSIFlag", "FcUpperLimit", "PrLeft", "PrTop", "DataFileName"})
        EXPECT_TRUE(after.contains(QString::fromLatin1(key))) << key;
    EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    EXPECT_TRUE(shown.messages.empty());
    // After the close the store is the user's file itself again.
    EXPECT_EQ(AppSettings().fileName().toStdString(), target.string());
}

TEST_F(SettingsStore, AMissingFileAndFolderAreMadeOnlyWhenSomethingIsKept)
{
    OpenWithin();
    CloseSettingsSession();
    EXPECT_FALSE(fs::exists(config));

    OpenWithin();
    WriteSetting("PrTop", QStringLiteral("800"));
    CloseSettingsSession();
    EXPECT_NE(Bytes(target).find("PrTop=800"), std::string::npos);
    EXPECT_TRUE(shown.messages.empty());
}

TEST_F(SettingsStore, WhatIsNoRegularFileIsToldOnceAndNeverWritten)
{
    struct Case {
        const char* name;
        void (*make)(const fs::path& target);
    };
    const Case cases[] = {
        {"fifo", [](const fs::path& t) { ASSERT_EQ(::mkfifo(t.c_str(), 0600), 0); }},
        {"folder",
         [](const fs::path& t) {
             fs::create_directory(t);
             Put(t / "inside", "x");
         }},
        {"link to a fifo",
         [](const fs::path& t) {
             ASSERT_EQ(::mkfifo((t.parent_path() / "pipe").c_str(), 0600), 0);
             fs::create_symlink("pipe", t);
         }},
        {"link to a device", [](const fs::path& t) { fs::create_symlink("/dev/zero", t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        fs::create_directories(target.parent_path());
        c.make(target);
        const auto before = Names(target.parent_path());
        const fs::file_type typeBefore = fs::symlink_status(target).type();
        shown.messages.clear();

        OpenWithin({fs::is_symlink(target) ? target.parent_path() / "pipe" : target});
        ASSERT_EQ(shown.messages.size(), 1u);
        EXPECT_NE(shown.messages[0].text.find(target.string()), std::string::npos) << shown.messages[0].text;
        EXPECT_NE(shown.messages[0].text.find("既定の設定"), std::string::npos);
        // The defaults stand, and what the run keeps goes nowhere near the file.
        const StartupSettings read = ReadStartupSettings("/prog/");
        EXPECT_EQ(read.kvSeries, 1);
        EXPECT_TRUE(read.siDisp);
        WriteSetting("KvV", QStringLiteral("6"));
        CloseSettingsSession();
        EXPECT_EQ(shown.messages.size(), 1u);
        EXPECT_EQ(fs::symlink_status(target).type(), typeBefore);
        EXPECT_EQ(Names(target.parent_path()), before);
    }
}

TEST_F(SettingsStore, AFailedWriteIsToldOnceAndKeepsTheOldFile)
{
    // Each fault strikes between the start and the close.
    struct Case {
        const char* name;
        void (*fault)(const fs::path& target);
        const char* reason;
    };
    const Case cases[] = {
        {"file-size limit", nullptr, "上限"},
        {"a folder in the file's place",
         [](const fs::path& t) {
             fs::remove(t);
             fs::create_directory(t);
         },
         "通常のファイルではありません"},
        {"a file in the folder's place",
         [](const fs::path& t) {
             fs::remove_all(t.parent_path());
             Put(t.parent_path(), "blocks the folder");
         },
         "フォルダーでないもの"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, kStored);
        shown.messages.clear();
        OpenWithin();
        WriteSetting("DataFilePath", QString(20000, QLatin1Char('x')));
        if (c.fault) c.fault(target);
        const std::string old = fs::is_regular_file(target) ? Bytes(target) : std::string();

        if (c.fault == nullptr) {
            const modeltest::FileSizeLimit limit(4096);
            ASSERT_TRUE(limit.set());
            CloseSettingsSession();
        } else {
            CloseSettingsSession();
        }
        ASSERT_EQ(shown.messages.size(), 1u);
        const std::string& text = shown.messages[0].text;
        EXPECT_NE(text.find("設定を保存できませんでした"), std::string::npos) << text;
        EXPECT_NE(text.find(target.string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        if (fs::is_regular_file(target)) {
            EXPECT_EQ(Bytes(target), old);
        }
        if (fs::is_directory(target.parent_path())) {
            for (const std::string& n : Names(target.parent_path())) EXPECT_EQ(n.find(".tmp"), std::string::npos) << n;
        }
    }
}

TEST_F(SettingsStore, AWriteTheSystemRefusesForAReasonWithoutAMessageOfItsOwnIsToldAsTheDiskFault)
{
    // The disk refuses to keep the new file (its sync fails) with an error
    // that has no message of the program's own, or no text at all.
    struct Case {
        const char* name;
        int error;
    };
    const Case cases[] = {{"an input/output error", EIO}, {"an error number the system has no text for", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, kStored);
        shown.messages.clear();
        const int code = InChild([&] {
            OpenSettingsSession();
            WriteSetting("KvV", QStringLiteral("6"));
            if (!modeltest::SyncFails(c.error)) return 2;
            CloseSettingsSession();
            if (ToldOnce("ディスクに書き込めませんでした")) return 0;
            for (const auto& m : shown.messages) std::cerr << "told: " << m.text << "\n";
            return 3;
        });
        if (code == 2) GTEST_SKIP() << "no system-call filter can be set here";
        EXPECT_EQ(code, 0) << "3: not told once as the disk fault, with the file";
        EXPECT_EQ(Bytes(target), kStored);
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
}

TEST_F(SettingsStore, ADiskErrorOnTheSavesOwnFilesIsToldAsTheDiskFaultWithTheSystemsWords)
{
    // The disk fails (EIO) at the close, in one place of the save: its
    // working copy (in the temporary folder or beside the file), the link
    // it reads through, its working folder, or the new file beside the
    // settings and that file's folder.
    using modeltest::DiskCall;
    struct Case {
        const char* name;
        modeltest::DiskFault fault;
        bool placed;  // the new file is in place when the fault strikes
    };
    const Case cases[] = {
        {"the working copy is written", {DiskCall::Write, "SRC_Okv-"}, false},
        {"the working copy is read back", {DiskCall::Read, "SRC_Okv-"}, false},
        {"the link to read through is made", {DiskCall::Link, "SRC_Okv-"}, false},
        {"no file can be made in the working folder", {DiskCall::Create, "SRC_Okv-"}, false},
        {"the new file beside the settings is read back", {DiskCall::Read, "/Vendra/#"}, false},
        {"the new file is given its name", {DiskCall::Link, "/Vendra/.SRC_Okv.conf.tmp"}, false},
        {"the settings folder is synced after the rename", {DiskCall::Sync, "/Vendra", EIO, true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, kStored);
        shown.messages.clear();
        const int code = InChild([&] {
            OpenSettingsSession();
            WriteSetting("KvV", QStringLiteral("6"));
            if (!modeltest::FailOnDisk({c.fault})) return 2;
            ::testing::internal::CaptureStderr();
            CloseSettingsSession();
            const std::string log = ::testing::internal::GetCapturedStderr();
            for (const auto& m : shown.messages) std::cerr << "told: " << m.text << "\n";
            if (!ToldOnce("ディスクに書き込めませんでした")) return 3;
            if (shown.messages[0].text.find("読み戻せません") != std::string::npos) return 4;
            if (log.find("Input/output error") == std::string::npos) {
                std::cerr << "logged: " << log;
                return 5;
            }
            return 0;
        });
        if (code == 2) GTEST_SKIP() << "no system-call filter can be set here";
        EXPECT_EQ(code, 0) << "3: not told once as the disk fault, with the file; 4: told as not read back; "
                              "5: the system's words are not on standard error";
        if (!c.placed) {
            EXPECT_EQ(Bytes(target), kStored);
        }
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
}

TEST_F(SettingsStore, AFolderTheUserCannotWriteIsToldAndKeepsTheOldFile)
{
    Put(target, kStored);
    fs::permissions(root, fs::perms::all);
    fs::permissions(config, fs::perms::all);
    // The superuser writes anywhere: the run then belongs to nobody.
    const bool asNobody = ::geteuid() == 0;
    if (!asNobody) fs::permissions(target.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (asNobody && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        OpenSettingsSession();
        WriteSetting("KvV", QStringLiteral("6"));
        CloseSettingsSession();
        const bool told = shown.messages.size() == 1 &&
                          shown.messages[0].text.find(target.string()) != std::string::npos &&
                          shown.messages[0].text.find("設定を保存できませんでした") != std::string::npos;
        ::_exit(told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not become nobody; 1: not told once with the file";
    EXPECT_EQ(Bytes(target), kStored);
    EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
}

TEST_F(SettingsStore, UnderAFileSizeLimitTheRunKeepsItsSettingsAndTheFileStaysWhole)
{
    // The limit holds for the whole run, as `prlimit --fsize` sets it: below
    // the old size no copy of the file can be written at all; between the
    // old and the new size every copy comes out short.
    const auto oldSize = static_cast<rlim_t>(std::string(kStored).size());
    struct Case {
        const char* name;
        rlim_t limit;
    };
    const Case cases[] = {{"below the old size", oldSize - 20}, {"between the old and the new size", oldSize + 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, kStored);
        shown.messages.clear();
        const int code = InChild([&] {
            const modeltest::FileSizeLimit limit(c.limit);
            if (!limit.set()) return 2;
            OpenSettingsSession();
            // The user's settings stand for the run all the same.
            if (ReadStartupSettings("/prog/").kvSeries != 4) return 3;
            WriteSetting("MainLeft", QStringLiteral("1234567"));
            QSettings seen = AppSettings();
            if (seen.value("Settings/MainLeft").toString() != "1234567" || seen.value("Settings/PrTop") != "800")
                return 4;
            CloseSettingsSession();
            return ToldOnce("上限") ? 0 : 5;
        });
        EXPECT_EQ(code, 0) << "2: no limit; 3, 4: the run lost a setting; 5: not told once with the file and why";
        EXPECT_EQ(Bytes(target), kStored);
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
}

TEST_F(SettingsStore, TheCloseWritesOnlyWhatThisRunChangedOverTheFileAsItIsThen)
{
    Put(target, kStored);
    OpenWithin();
    // What this run does: the main window writes back every value it read,
    // changed or not.
    WriteSetting("KvV", QStringLiteral("6"));
    WriteSetting("PrLeft", QStringLiteral("1000"));
    WriteSetting("DispSIFlag", QStringLiteral("False"));
    WriteSetting("MainLeft", QStringLiteral("1234"));
    RemoveSetting("PrTop");
    // Meanwhile another instance closed and wrote the file.
    Put(target,
        "[Settings]\nDataFileName=\\\\data.mdb\nDispSIFlag=True\nKvV=5\nPrLeft=2000\nPrTop=900\nPrintX=7\n");

    CloseSettingsSession();
    EXPECT_TRUE(shown.messages.empty());
    const std::map<std::string, std::string> expected = {
        {"Settings/DataFileName", "\\data.mdb"},  // neither run changed it
        {"Settings/DispSIFlag", "True"},  // the other run's: this run wrote back the value it read
        {"Settings/KvV", "6"},            // both changed it: this run closed last
        {"Settings/PrLeft", "2000"},      // the other run's
        {"Settings/PrintX", "7"},         // the other run's new key
        {"Settings/MainLeft", "1234"},    // this run's new key
        // PrTop removed by this run; FcUpperLimit removed by the other.
    };
    EXPECT_EQ(FileKeys(), expected);
    EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
}

TEST_F(SettingsStore, FindingTheFileOpensNothingInTheSettingsFolder)
{
    // Pipes wherever a look-up through another store of Qt's would read.
    fs::create_directories(config / "~kv-probe~");
    ASSERT_EQ(::mkfifo((config / "~kv-probe~.conf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((config / "~kv-probe~" / "~kv-probe~.conf").c_str(), 0600), 0);
    Put(config / "Vendra.conf", "[Settings]\nKvV=6\n");
    Put(target, kStored);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, config.c_str(), IN_OPEN), 0);

    OpenWithin({config / "~kv-probe~.conf", config / "~kv-probe~" / "~kv-probe~.conf"});
    EXPECT_EQ(ReadStartupSettings("/prog/").kvSeries, 4);
    WriteSetting("KvV", QStringLiteral("1"));
    CloseSettingsSession();

    std::vector<std::string> opened;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            // Folders are opened to sync what was renamed in them.
            if ((e->mask & IN_ISDIR) == 0) opened.push_back(e->len ? e->name : "(the folder itself)");
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(opened, std::vector<std::string>{});
    EXPECT_EQ(FileKeys().at("Settings/KvV"), "1");
}

TEST_F(SettingsStore, OneFullDiskForTheTemporaryFolderAndTheSettingsIsTold)
{
    // A small disk of its own, mounted where only a child process sees it,
    // full from the start or filling while the program runs.
    const fs::path disk = root / "disk";
    fs::create_directories(disk);
    for (const bool fullAtStart : {true, false}) {
        SCOPED_TRACE(fullAtStart ? "full at the start" : "full at the close");
        const int code = InChild([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("kvdisk", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
                return 2;
            const fs::path tmp = disk / "tmp";
            fs::create_directories(tmp);
            ::setenv("TMPDIR", tmp.c_str(), 1);
            UseConfigFolder(disk / "config");
            const fs::path file = disk / "config" / "Vendra" / "SRC_Okv.conf";
            Put(file, kStored);
            const auto fill = [&] {
                std::ofstream out(disk / "filler", std::ios::binary);
                const std::string block(4096, 'f');
                while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
                }
            };
            if (fullAtStart) fill();
            OpenSettingsSession();
            if (ReadStartupSettings("/prog/").kvSeries != 4) return 7;
            WriteSetting("DataFilePath", QString(3000, QLatin1Char('x')));
            if (!fullAtStart) fill();
            CloseSettingsSession();
            const bool told = shown.messages.size() == 1 &&
                              shown.messages[0].text.find(file.string()) != std::string::npos &&
                              shown.messages[0].text.find("ディスクがいっぱい") != std::string::npos;
            if (!told) return 3;
            if (Bytes(file) != kStored) return 4;
            if (Names(file.parent_path()) != std::vector<std::string>{"SRC_Okv.conf"}) return 5;
            if (!Names(tmp).empty()) return 6;
            return 0;
        });
        if (code == 2) GTEST_SKIP() << "no small disk could be mounted here";
        EXPECT_EQ(code, 0) << "3: not told once with the file and why; 4: the old file changed; 5, 6: files left; "
                              "7: the run lost the user's settings";
    }
}

TEST_F(SettingsStore, AFileInAFormQtWritesOtherwiseIsWrittenOnceInQtsFormAndKeptFromThenOn)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        // Read as a list of texts, written back as a list of values.
        {"NUL bytes at the end of a value after a comma", "[Settings]\nKvV=4\nPrLeft=1000,\0\0\n"s},
        // A section header without its end swallows what follows.
        {"a section left open", "[Settings]\nKvV=4\n[\n="s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, c.bytes);
        shown.messages.clear();
        OpenWithin();
        EXPECT_EQ(ReadStartupSettings("/prog/").kvSeries, 4);
        WriteSetting("MainLeft", QStringLiteral("1234"));
        CloseSettingsSession();
        EXPECT_TRUE(shown.messages.empty()) << shown.messages[0].text;
        std::map<std::string, std::string> keys = FileKeys();
        EXPECT_EQ(keys["Settings/KvV"], "4");
        EXPECT_EQ(keys["Settings/MainLeft"], "1234");
        const std::string normal = Bytes(target);

        // Written in Qt's own form, it reads back as itself: every later
        // close keeps what it changed, and only that.
        shown.messages.clear();
        OpenWithin();
        WriteSetting("MainLeft", QStringLiteral("99"));
        CloseSettingsSession();
        EXPECT_TRUE(shown.messages.empty()) << shown.messages[0].text;
        std::string expected = normal;
        const auto at = expected.find("MainLeft=1234");
        if (at == std::string::npos) {
            ADD_FAILURE() << "not kept: " << normal;
            continue;
        }
        expected.replace(at, 13, "MainLeft=99");
        EXPECT_EQ(Bytes(target), expected);
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
}

TEST_F(SettingsStore, WhenTheTemporaryFolderCannotHoldTheCopyItGoesToAPrivateFolderBesideTheFile)
{
    // Each fault in a child process, with a temporary folder of its own.
    struct Case {
        const char* name;
        bool (*fault)(const fs::path& tmp);  // false: it cannot be made here
    };
    const Case cases[] = {
        {"missing", [](const fs::path&) { return true; }},
        {"read-only",
         [](const fs::path& tmp) {
             fs::create_directories(tmp);
             if (::geteuid() != 0) {
                 fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_exec);
                 return true;
             }
             // The superuser writes past any permission: a read-only mount.
             return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount(tmp.c_str(), tmp.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, tmp.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
         }},
        {"full",
         [](const fs::path& tmp) {
             fs::create_directories(tmp);
             if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount("kvtmp", tmp.c_str(), "tmpfs", 0, "size=64k") != 0)
                 return false;
             std::ofstream out(tmp / "filler", std::ios::binary);
             const std::string block(4096, 'f');
             while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
             }
             return true;
         }},
    };
    const fs::path tmp = root / "tmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        std::error_code ec;
        fs::permissions(tmp, fs::perms::owner_all, ec);
        fs::remove_all(tmp, ec);
        Put(target, kStored);
        shown.messages.clear();
        const int code = InChild([&] {
            if (!c.fault(tmp)) return 2;
            ::setenv("TMPDIR", tmp.c_str(), 1);
            const std::vector<std::string> rootBefore = Names("/");
            OpenSettingsSession();
            // The run's copy is in a folder of its own beside the file, and
            // nowhere else.
            const fs::path folder = fs::path(SettingsSessionFile().toStdString()).parent_path();
            if (folder.parent_path() != target.parent_path() || folder.filename().string().rfind(".SRC_Okv-", 0) != 0)
                return 3;
            if ((fs::status(folder).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
                return 4;
            if (Names("/") != rootBefore) return 5;
            if (ReadStartupSettings("/prog/").kvSeries != 4) return 6;
            WriteSetting("MainLeft", QStringLiteral("1234"));
            CloseSettingsSession();
            if (!shown.messages.empty()) return 7;
            return 0;
        });
        if (code == 2) GTEST_SKIP() << "the fault cannot be made here";
        EXPECT_EQ(code, 0) << "3: the copy is not beside the file; 4: others may enter its folder; 5: a folder was made "
                              "at the root; 6: the run lost a setting; 7: a message";
        EXPECT_EQ(FileKeys()["Settings/MainLeft"], "1234");
        EXPECT_EQ(FileKeys()["Settings/PrTop"], "800");
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
    std::error_code ec;
    fs::permissions(tmp, fs::perms::owner_all, ec);
}

TEST_F(SettingsStore, TheNextStartRemovesTheWorkingFoldersOfRunsThatEndedAndOnlyThose)
{
    const fs::path tmp = root / "tmp";
    fs::create_directories(tmp);
    Put(target, kStored);

    // A run that is still going, until told to close (or the test ends).
    int toLive[2];
    int fromLive[2];
    ASSERT_EQ(::pipe(toLive), 0);
    ASSERT_EQ(::pipe(fromLive), 0);
    const pid_t live = ::fork();
    ASSERT_GE(live, 0);
    if (live == 0) {
        ::close(toLive[1]);
        ::close(fromLive[0]);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        OpenSettingsSession();
        char byte = 'r';
        [[maybe_unused]] ssize_t n = ::write(fromLive[1], &byte, 1);
        n = ::read(toLive[0], &byte, 1);
        CloseSettingsSession();
        ::_exit(0);
    }
    ::close(toLive[0]);
    ::close(fromLive[1]);
    struct Release {
        int fd;
        pid_t child;
        ~Release()
        {
            if (fd >= 0) ::close(fd);
            ::waitpid(child, nullptr, 0);
        }
    } release{toLive[1], live};
    char byte = 0;
    ASSERT_EQ(::read(fromLive[0], &byte, 1), 1);
    ::close(fromLive[0]);
    const std::vector<std::string> liveRun = Names(tmp);
    ASSERT_EQ(liveRun.size(), 1u);

    // Runs that end without their close, as a kill leaves them: one with its
    // copy in the temporary folder, then one beside the file.
    for (const fs::path& folder : {tmp, root / "missing"}) {
        const int code = InChild([&] {
            ::setenv("TMPDIR", folder.c_str(), 1);
            OpenSettingsSession();
            WriteSetting("MainLeft", QStringLiteral("1"));
            ::_exit(SettingsSessionFile().startsWith(QString::fromStdString(root.string())) ? 0 : 1);
            return 1;
        });
        ASSERT_EQ(code, 0);
    }
    // Not a working folder of this program's, though it looks like one.
    fs::create_directories(tmp / "SRC_Okv-abcdef");
    Put(tmp / "SRC_Okv-abcdef" / "inside", "x");
    ASSERT_EQ(Names(tmp).size(), 3u);
    ASSERT_EQ(Names(target.parent_path()).size(), 2u);

    // The next start.
    const int code = StartAndClose(config, tmp);
    EXPECT_EQ(code, 0);
    std::vector<std::string> expected = {"SRC_Okv-abcdef", liveRun[0]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(tmp), expected) << "the live run's folder and the look-alike stay";
    EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});

    // The live run's goes at its close.
    ::close(release.fd);
    release.fd = -1;
    int status = 0;
    ASSERT_EQ(::waitpid(live, &status, 0), live);
    EXPECT_EQ(Names(tmp), std::vector<std::string>{"SRC_Okv-abcdef"});
}

TEST_F(SettingsStore, TheNextStartTellsTheFoldersOfEndedRunsFromThoseOfRunsBeingBorn)
{
    // Each folder as the clean-up of the next start finds it, in the
    // temporary folder and beside the file.
    struct Case {
        const char* name;
        void (*fill)(const fs::path& folder);
        bool old;
        bool stays;
    };
    const Case cases[] = {
        // As a FUSE file system leaves it when the owner file went while open.
        {"ended: empty, its owner file gone", [](const fs::path&) {}, true, false},
        {"being born: just made, its owner file not yet", [](const fs::path&) {}, false, true},
        {"being born: its owner file made, not yet locked nor written",
         [](const fs::path& f) { Put(f / "owner.lock", ""); }, true, true},
        {"not a working folder: another file in it, no owner file",
         [](const fs::path& f) { Put(f / "inside", "x"); }, true, true},
    };
    const fs::path tmp = root / "tmp";
    Put(target, kStored);
    std::vector<fs::path> folders;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "SRC_Okv-case0" + std::to_string(i);
        for (const fs::path& folder : {tmp / name, target.parent_path() / ("." + name)}) {
            fs::create_directories(folder);
            fs::permissions(folder, fs::perms::owner_all);
            cases[i].fill(folder);
            if (cases[i].old) {
                ASSERT_TRUE(MakeOld(folder));
            }
            folders.push_back(folder);
        }
    }

    const int code = StartAndClose(config, tmp);
    ASSERT_EQ(code, 0);
    for (std::size_t i = 0; i < folders.size(); ++i) {
        SCOPED_TRACE(folders[i].string());
        EXPECT_EQ(fs::exists(folders[i]), cases[i / 2].stays) << cases[i / 2].name;
    }
    EXPECT_EQ(Bytes(target), kStored);
}

TEST_F(SettingsStore, ATemporaryFolderThatFillsOrTurnsReadOnlyBeforeTheCloseGivesWayToTheFolderBesideTheFile)
{
    // The temporary folder, a small disk of its own, takes the working copy
    // at the start; the settings folder has room all along.
    struct Case {
        const char* name;
        bool (*fault)(const fs::path& tmp);  // false: it cannot be made here
    };
    const Case cases[] = {
        {"full",
         [](const fs::path& tmp) {
             std::ofstream out(tmp / "filler", std::ios::binary);
             const std::string block(4096, 'f');
             while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
             }
             return true;
         }},
        // Remounted read-only under the run's open owner file.
        {"read-only",
         [](const fs::path& tmp) {
             return ::mount(tmp.c_str(), tmp.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, tmp.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
         }},
    };
    const fs::path tmp = root / "tmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        fs::create_directories(tmp);
        Put(target, kStored);
        const int code = InChild([&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("kvtmp", tmp.c_str(), "tmpfs", 0, "size=256k") != 0)
                return 2;
            ::setenv("TMPDIR", tmp.c_str(), 1);
            OpenSettingsSession();
            if (!SettingsSessionFile().startsWith(QString::fromStdString(tmp.string()))) return 3;
            WriteSetting("MainLeft", QStringLiteral("1234"));
            RemoveSetting("PrTop");
            if (!c.fault(tmp)) return 2;
            CloseSettingsSession();
            for (const auto& m : shown.messages) std::cerr << "told: " << m.text << "\n";
            return shown.messages.empty() ? 0 : 4;
        });
        if (code == 2) GTEST_SKIP() << "no small disk could be mounted here";
        EXPECT_EQ(code, 0) << "3: the copy was not in the temporary folder at the start; 4: a message";
        EXPECT_EQ(FileKeys(), kChanged);
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
}

TEST_F(SettingsStore, WhereNoLinkNorUnnamedFileCanBeMadeTheCloseKeepsWhatChanged)
{
    // Every folder as such a file system shows it, with the temporary folder
    // unable to hold the copy (it goes beside the file) or able.
    struct Case {
        const char* name;
        int linkError;
        bool tmpMissing;
    };
    const Case cases[] = {
        {"exFAT through FUSE (ENOSYS), the copy beside the file", ENOSYS, true},
        {"FAT (EPERM), the copy beside the file", EPERM, true},
        {"EOPNOTSUPP, the copy in the temporary folder", EOPNOTSUPP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        const fs::path tmp = root / (c.tmpMissing ? "missing" : "tmp");
        if (!c.tmpMissing) fs::create_directories(tmp);
        Put(target, kStored);
        const int code = InChild([&] {
            if (!modeltest::NoLinksHere(c.linkError)) return 2;
            if (::symlink("x", (root / "probe").c_str()) == 0 || errno != c.linkError) return 5;
            return ChangeTwoKeys(config, tmp);
        });
        if (code == 2) GTEST_SKIP() << "no system-call filter can be set here";
        EXPECT_EQ(code, 0) << "3: the run lost a setting; 4: a message; 5: links are still made";
        EXPECT_EQ(FileKeys(), kChanged);
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
        if (!c.tmpMissing) {
            EXPECT_EQ(Names(tmp), std::vector<std::string>{});
        }
    }
}

TEST_F(SettingsStore, OnFuseFileSystemsTheCloseKeepsWhatChangedAndLeavesNoWorkingFolder)
{
    const modeltest::FuseDisk exfat = modeltest::FuseDisk::Exfat(root / "exfat");
    if (!exfat.mounted()) GTEST_SKIP() << exfat.why();
    ASSERT_EQ(exfat.why(), "");
    const modeltest::FuseDisk bind = modeltest::FuseDisk::Bind(root / "bound", root / "bind");
    ASSERT_TRUE(bind.mounted()) << bind.why();
    ASSERT_EQ(bind.why(), "");

    struct Case {
        const char* name;
        fs::path disk;
        bool tmpOnDisk;  // else missing: the copy goes beside the file
    };
    const Case cases[] = {
        {"exFAT, the copy beside the file", root / "exfat", false},
        {"exFAT, the temporary folder on it", root / "exfat", true},
        {"bindfs, the copy beside the file", root / "bind", false},
        {"bindfs, the temporary folder on it", root / "bind", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = c.disk / "config";
        const fs::path file = folder / "Vendra" / "SRC_Okv.conf";
        const fs::path tmp = c.tmpOnDisk ? c.disk / "tmp" : root / "missing";
        fs::remove_all(folder);
        if (c.tmpOnDisk) fs::create_directories(tmp);
        Put(file, kStored);
        const int code = InChild([&] { return ChangeTwoKeys(folder, tmp); });
        EXPECT_EQ(code, 0) << "3: the run lost a setting; 4: a message";
        EXPECT_EQ(KeysIn(file), kChanged);
        EXPECT_EQ(Names(file.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
        if (c.tmpOnDisk) {
            EXPECT_EQ(Names(tmp), std::vector<std::string>{});
        }
    }

    // A run that ended as such a file system leaves it: the owner file
    // removed while still open, then the folder emptied when it closed.
    const fs::path folder = root / "exfat" / "config";
    const fs::path file = folder / "Vendra" / "SRC_Okv.conf";
    const fs::path tmp = root / "exfat" / "tmp";
    const std::vector<fs::path> leftovers = {tmp / "SRC_Okv-ended1", file.parent_path() / ".SRC_Okv-ended2"};
    for (const fs::path& left : leftovers) {
        fs::create_directories(left);
        const int fd = ::open((left / "owner.lock").c_str(), O_RDWR | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::unlink((left / "owner.lock").c_str()), 0);
        ASSERT_EQ(Names(left).size(), 1u) << "no hidden file: this is no FUSE file system";
        ::close(fd);
        for (int wait = 0; wait < 100 && !Names(left).empty(); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_EQ(Names(left), std::vector<std::string>{});
        ASSERT_TRUE(MakeOld(left));
    }
    const int code = StartAndClose(folder, tmp);
    EXPECT_EQ(code, 0);
    for (const fs::path& left : leftovers) EXPECT_FALSE(fs::exists(left)) << left;
}

TEST_F(SettingsStore, ALockThatIsNoRegularFileIsToldOnceAndNeverWaitedOn)
{
    struct Case {
        const char* name;
        void (*make)(const fs::path& lock);
    };
    const Case cases[] = {
        {"a pipe", [](const fs::path& l) { ASSERT_EQ(::mkfifo(l.c_str(), 0600), 0); }},
        {"a folder", [](const fs::path& l) { fs::create_directory(l); }},
    };
    const fs::path lock = target.string() + ".lock";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, kStored);
        c.make(lock);
        const fs::file_type type = fs::symlink_status(lock).type();
        shown.messages.clear();
        OpenWithin();
        WriteSetting("KvV", QStringLiteral("6"));
        CloseWithin({lock});
        EXPECT_TRUE(ToldOnce("ロック（SRC_Okv.conf.lock）が通常のファイルではありません"))
            << (shown.messages.empty() ? "" : shown.messages[0].text);
        EXPECT_EQ(Bytes(target), kStored);
        EXPECT_EQ(fs::symlink_status(lock).type(), type);
    }
}

// Another run with the settings lock as it has it while it makes the lock:
// made (O_EXCL, as Qt makes it) and held open, locked or not yet, until
// released as Qt releases it (removed, then closed).
class LockMaker {
public:
    LockMaker(const fs::path& lock, bool locked) : lock_(lock)
    {
        int ready[2];
        int go[2];
        if (::pipe(ready) != 0 || ::pipe(go) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // Nothing of another maker's: each is released by its own pipe.
            for (int other = 3; other < 1024; ++other)
                if (other != ready[1] && other != go[0]) ::close(other);
            const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            const char ok = fd >= 0 && (!locked || ::flock(fd, LOCK_EX | LOCK_NB) == 0) ? 'y' : 'n';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &ok, 1);
            char byte = 0;
            n = ::read(go[0], &byte, 1);
            ::unlink(lock.c_str());
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(go[0]);
        release_ = go[1];
        char ok = 0;
        made_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == 'y' && ::stat(lock.c_str(), &st_) == 0;
        ::close(ready[0]);
    }
    ~LockMaker() { release(); }
    LockMaker(const LockMaker&) = delete;
    LockMaker& operator=(const LockMaker&) = delete;

    bool made() const { return made_; }
    pid_t pid() const { return pid_; }
    // The lock's name still names the file this run made.
    bool stillItsOwn() const
    {
        struct stat now {};
        return ::lstat(lock_.c_str(), &now) == 0 && now.st_dev == st_.st_dev && now.st_ino == st_.st_ino;
    }
    void release()
    {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    fs::path lock_;
    pid_t pid_ = -1;
    int release_ = -1;
    bool made_ = false;
    struct stat st_ {};
};

// What becomes of the lock's name in its folder while a close waits on it.
class LockWatch {
public:
    explicit LockWatch(const fs::path& lock) : name_(lock.filename().string())
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 &&
            ::inotify_add_watch(fd_, lock.parent_path().c_str(), IN_OPEN | IN_CREATE | IN_DELETE | IN_MOVE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockWatch()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    LockWatch(const LockWatch&) = delete;
    LockWatch& operator=(const LockWatch&) = delete;

    bool watching() const { return fd_ >= 0; }
    // Waits until the lock has been read `reads` times, as a close that waits
    // for it reads who holds it, or until it is removed or replaced first
    // (false). Gives up after 20 s, against a hang.
    bool readWithoutBeingTaken(int reads)
    {
        alignas(inotify_event) char buffer[4096];
        for (int polls = 0; polls < 200;) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                ++polls;
                continue;
            }
            for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
                for (ssize_t at = 0; at < n;) {
                    const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                    at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
                    if (e->len == 0 || name_ != e->name) continue;
                    if ((e->mask & IN_OPEN) == 0) return false;
                    if (--reads == 0) return true;
                }
            }
        }
        ADD_FAILURE() << "the close never read the lock";
        return false;
    }

private:
    std::string name_;
    int fd_ = -1;
};

TEST_F(SettingsStore, AnEmptyLockIsTakenAtOnceWhenNoLiveRunCanHaveMadeIt)
{
    // Qt makes the lock, locks it and only then writes its process number
    // into it: a run killed in between leaves it empty, and a live run has
    // it so for a moment.
    enum class Maker { KilledRun, ByHand, LiveRunOpening, LiveRunLocking };
    struct Case {
        const char* name;
        Maker maker;
    };
    const Case cases[] = {
        {"left by a run killed before it wrote its number", Maker::KilledRun},
        {"left empty by hand", Maker::ByHand},
        {"being made by a live run: open, not yet locked nor written", Maker::LiveRunOpening},
        {"being made by a live run: locked, not yet written", Maker::LiveRunLocking},
    };
    const fs::path lock = target.string() + ".lock";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(config);
        Put(target, kStored);
        shown.messages.clear();
        OpenWithin();
        WriteSetting("KvV", QStringLiteral("6"));

        switch (c.maker) {
        case Maker::KilledRun: {
            const int code = InChild([&] {
                const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) return 1;
                ::raise(SIGKILL);
                return 2;
            });
            ASSERT_EQ(code, -1) << "the run was not killed";
            ASSERT_TRUE(fs::exists(lock));
            CloseSettingsSession();
            break;
        }
        case Maker::ByHand:
            Put(lock, "");
            CloseSettingsSession();
            break;
        case Maker::LiveRunOpening:
        case Maker::LiveRunLocking: {
            LockMaker live(lock, c.maker == Maker::LiveRunLocking);
            ASSERT_TRUE(live.made());
            LockWatch watch(lock);
            ASSERT_TRUE(watch.watching());
            auto done = std::async(std::launch::async, CloseSettingsSession);
            // Read three times, the close waits for the lock's owner.
            EXPECT_TRUE(watch.readWithoutBeingTaken(3)) << "the lock was taken from a live run";
            EXPECT_TRUE(live.stillItsOwn()) << "the lock was taken from a live run";
            EXPECT_EQ(Bytes(target), kStored);
            // The live run is done with it: the close goes on.
            live.release();
            ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
            break;
        }
        }
        EXPECT_TRUE(shown.messages.empty()) << shown.messages[0].text;
        EXPECT_EQ(FileKeys()["Settings/KvV"], "6");
        EXPECT_EQ(Names(target.parent_path()), std::vector<std::string>{"SRC_Okv.conf"});
    }
}

// A lock in the form QLockFile writes it: process number, program, machine
// name, machine id and boot id, a line each; `lines` of them.
std::string QtLock(long pid, const std::string& program, const std::string& host, const std::string& hostId,
                   const std::string& bootId, int lines = 5)
{
    const std::string all[] = {std::to_string(pid), program, host, hostId, bootId};
    std::string out;
    for (int i = 0; i < lines; ++i) out += all[i] + "\n";
    return out;
}

// This machine's name and ids, as Qt writes them into a lock.
std::string HostName() { return QSysInfo::machineHostName().toStdString(); }
std::string HostId() { return QSysInfo::machineUniqueId().toStdString(); }
std::string BootId() { return QSysInfo::bootUniqueId().toStdString(); }

// The number of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// How long the close waits for a lock that a live run holds.
constexpr auto kLockWait = std::chrono::seconds(10);

TEST_F(SettingsStore, ALockNoLiveRunCanHoldIsTakenAtOnceOrItsRealCauseIsToldAtOnce)
{
    // The user (nobody) closes the program; a run of the superuser's (under
    // sudo) or of the user's own, that has ended, left the lock in one of
    // these folders.
    constexpr uid_t kUser = 65534;
    const uid_t superuser = 0;
    if (::geteuid() != superuser) GTEST_SKIP() << "not root: no lock can be given to another user";
    enum class Folder { Users, UsersReadOnly, SuperusersSticky, Superusers, UsersOnAReadOnlyDisk };
    struct Case {
        const char* name;
        Folder folder;
        uid_t lockOwner;
        std::string lock;   // its bytes
        const char* told;   // nullptr: taken, the settings kept, nothing told
    };
    const std::string ended = QtLock(EndedProcess(), "SRC_Okv", HostName(), HostId(), BootId());
    const Case cases[] = {
        {"the superuser's, its process gone", Folder::Users, superuser, ended, nullptr},
        {"the superuser's, written before the machine last started", Folder::Users, superuser,
         QtLock(::getpid(), "SRC_Okv", HostName(), HostId(), "an-earlier-boot"), nullptr},
        {"the superuser's, left empty", Folder::Users, superuser, "", nullptr},
        {"the superuser's, in a shared folder where only the owner removes a file", Folder::SuperusersSticky,
         superuser, ended, "ほかのユーザー「root」が残したもので、このユーザーの権限では削除できません"},
        {"the superuser's, in the superuser's folder", Folder::Superusers, superuser, ended,
         "設定フォルダーはほかのユーザー「root」のもので、書き込む権限がありません"},
        {"the user's, in a folder the user made read-only", Folder::UsersReadOnly, kUser, ended,
         "設定フォルダーに書き込む権限がありません"},
        {"the user's, on a disk mounted read-only", Folder::UsersOnAReadOnlyDisk, kUser, ended,
         "設定フォルダーのあるディスクが読み取り専用です"},
    };
    const fs::path folder = target.parent_path();
    const fs::path lock = target.string() + ".lock";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, ec);
        fs::remove_all(config);
        Put(target, kStored);
        Put(lock, c.lock);
        ASSERT_TRUE(MakeOld(lock));
        fs::permissions(root, fs::perms(0755));
        fs::permissions(config, fs::perms(0755));
        const bool usersFolder = c.folder != Folder::Superusers && c.folder != Folder::SuperusersSticky;
        ASSERT_EQ(::chown(folder.c_str(), usersFolder ? kUser : superuser, usersFolder ? kUser : superuser), 0);
        ASSERT_EQ(::chown(target.c_str(), kUser, kUser), 0);
        ASSERT_EQ(::chown(lock.c_str(), c.lockOwner, c.lockOwner), 0);
        ::chmod(lock.c_str(), 0644);
        ::chmod(folder.c_str(), c.folder == Folder::UsersReadOnly      ? 0555
                                : c.folder == Folder::SuperusersSticky ? 01777
                                                                       : 0755);
        const std::vector<std::string> before = Names(folder);
        shown.messages.clear();
        const int code = InChild([&] {
            if (c.folder == Folder::UsersOnAReadOnlyDisk &&
                (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                 ::mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                 ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
                return 2;
            if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) return 2;
            OpenSettingsSession();
            WriteSetting("KvV", QStringLiteral("6"));
            const auto start = std::chrono::steady_clock::now();
            CloseSettingsSession();
            const bool waited = std::chrono::steady_clock::now() - start >= kLockWait;
            for (const auto& m : shown.messages) std::cerr << "told: " << m.text << "\n";
            if (waited) return 3;
            if (c.told == nullptr) return shown.messages.empty() ? 0 : 4;
            return ToldOnce(c.told) ? 0 : 5;
        });
        if (code == 2) GTEST_SKIP() << "cannot run as another user or mount a folder read-only here";
        EXPECT_EQ(code, 0) << "3: waited for the lock; 4: told something; 5: not told once with the real cause";
        if (c.told == nullptr) {
            EXPECT_EQ(FileKeys()["Settings/KvV"], "6");
            EXPECT_EQ(Names(folder), std::vector<std::string>{"SRC_Okv.conf"});
        } else {
            EXPECT_EQ(Bytes(target), kStored);
            EXPECT_EQ(Bytes(lock), c.lock);
            EXPECT_EQ(Names(folder), before);
        }
    }
}

TEST_F(SettingsStore, ALockALiveRunOrAnotherComputerMayHoldIsWaitedForThenToldForWhatItIs)
{
    // Each close waits for its lock in a process of its own, all at once;
    // none of the locks is ever taken.
    struct Case {
        const char* name;
        enum { OpenEmpty, WrittenHere, OtherComputer } holder;
        std::string lock;  // an other computer's
        std::vector<std::string> told;
    };
    const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
    const pid_t ended = EndedProcess();
    const Case cases[] = {
        {"empty, open in a live process", Case::OpenEmpty, "", {"空のまま、実行中のプログラム", program}},
        {"written by a live run here", Case::WrittenHere, "", {"ほかのプログラム「" + program + "」", "書き込み中"}},
        {"another computer's, as Qt writes it",
         Case::OtherComputer,
         QtLock(ended, "SRC_Okv", "fileserver-b", "0f3c9a7e5d2b4c6a8e1f0d3b5a7c9e2f", "another-boot"),
         {"別のコンピューター「fileserver-b」のプログラム「SRC_Okv」が使用中です"}},
        {"another computer's: process, program, machine and a number",
         Case::OtherComputer,
         QtLock(ended, "SRC_Okv", "cad-ws7", "4242", "", 4),
         {"別のコンピューター「cad-ws7」"}},
    };
    struct Run {
        fs::path lock;
        fs::path file;
        struct stat made {};
        std::unique_ptr<LockMaker> live;
        pid_t child = -1;
    };
    std::vector<Run> runs(std::size(cases));
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i];
        Run& r = runs[i];
        const fs::path folder = root / ("run " + std::to_string(i)) / "config";
        r.file = folder / "Vendra" / "SRC_Okv.conf";
        r.lock = r.file.string() + ".lock";
        Put(r.file, kStored);
        if (c.holder == Case::OtherComputer) {
            Put(r.lock, c.lock);
            ASSERT_TRUE(MakeOld(r.lock));
        } else {
            r.live = std::make_unique<LockMaker>(r.lock, c.holder == Case::WrittenHere);
            ASSERT_TRUE(r.live->made());
            if (c.holder == Case::WrittenHere)
                Put(r.lock, QtLock(r.live->pid(), program, HostName(), HostId(), BootId()));
        }
        ASSERT_EQ(::stat(r.lock.c_str(), &r.made), 0);
        r.child = ::fork();
        ASSERT_GE(r.child, 0);
        if (r.child == 0) {
            UseConfigFolder(folder);
            shown.messages.clear();
            OpenSettingsSession();
            WriteSetting("KvV", QStringLiteral("6"));
            CloseSettingsSession();
            bool told = shown.messages.size() == 1 &&
                        shown.messages[0].text.find("設定を保存できませんでした") != std::string::npos;
            for (const std::string& part : c.told) told = told && shown.messages[0].text.find(part) != std::string::npos;
            for (const auto& m : shown.messages) std::cerr << c.name << ": told: " << m.text << "\n";
            ::_exit(told ? 0 : 3);
        }
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        Run& r = runs[i];
        int status = 0;
        ASSERT_EQ(::waitpid(r.child, &status, 0), r.child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not told once what holds the lock";
        struct stat now {};
        EXPECT_EQ(::stat(r.lock.c_str(), &now), 0) << "the lock was taken";
        EXPECT_EQ(now.st_ino, r.made.st_ino) << "the lock was taken";
        if (cases[i].holder == Case::OtherComputer) {
            EXPECT_EQ(Bytes(r.lock), cases[i].lock);
        }
        EXPECT_EQ(Bytes(r.file), kStored);
        EXPECT_EQ(Names(r.file.parent_path()), (std::vector<std::string>{"SRC_Okv.conf", "SRC_Okv.conf.lock"}));
    }
}

TEST(FileSizeLimit, AWritePastTheLimitFailsInsteadOfEndingTheProgram)
{
    const fs::path dir = fs::temp_directory_path() / ("kv xfsz " + std::to_string(::getpid()));
    fs::create_directories(dir);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        IgnoreFileSizeLimitSignal();
        try {
            WriteFileAtomically((dir / "big.kud").string(), std::string(10000, 'x'));
        } catch (const std::exception&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 3);
    EXPECT_TRUE(Names(dir).empty());
    fs::remove_all(dir);
}

}  // namespace
