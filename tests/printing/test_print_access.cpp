// Who may print, as a print server of the test's own decides it: a queue
// whose server asks for a user name and password (Basic, checked by the
// system's own passwords, with no identity taken from the local socket), a
// queue only another user may use, a stopped queue and a job held by the
// user's own options. The password is asked in the program's own window,
// driven here with the keys and the mouse, and never on a console: the
// program is also run as a child with a terminal, and with an empty pipe
// that stays open, as its standard input.
//
// The password cases need root (a system user with a password is made in a
// mount namespace of the test's own); they are skipped otherwise. They take about eleven seconds, most
// of it the system's delay after each wrong password; the console case
// about four, the others two or less.
#include "model/failure.h"
#include "platform/qt/qt_user_interface.h"
#include "printing/conversation.h"
#include "printing/printers.h"
#include "printing/job_record.h"
#include "reports/frmPrint.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/print_commands.h"
#include "tests/printing/print_proxy.h"
#include "tests/printing/printing_program.h"
#include "tests/printing/private_print_server.h"
#include "tests/printing/setup_driver.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <crypt.h>
#include <cups/cups.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using K = model::FailureKind;

constexpr const char* kAuth = "kv-auth";        // asks for the test user's password
constexpr const char* kOther = "kv-other";      // only another user may print
constexpr const char* kStopped = "kv-stopped";  // stopped with a reason
constexpr const char* kHeld = "kv-held";        // the user's options hold every job
constexpr const char* kPdfDescription = "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd";
constexpr const char* kStopReason = "トナー交換のため停止";
// The program run again as a child that prints once: the print server's
// socket.
constexpr const char* kChildVariable = "KV_PRINT_CHILD_SERVER";

const bool kChild = std::getenv(kChildVariable) != nullptr;

// The system user the server asks for, made for this run only.
const std::string kUser = "kvpa" + std::to_string(::getpid());
const std::string kPassword = "Kv-pa55-" + std::to_string(::getpid() * 7 % 10007);
constexpr const char* kUserComment = "SRC_Okv print test";

// A user with a password the system checks (the server asks PAM), while
// the tests run: written into a copy of the user database (of /etc) that is
// bind-mounted over the machine's in a mount namespace of the test's own, so
// that only the test and what it starts (the print server included) know
// the user. The machine's own files are never written; the environment
// checks at its end that none of them names the user, and that the machine
// never knew it. Only what the test could have written is looked for:
// another program may add or remove users of its own meanwhile.
class SystemUser : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            reason_ = "not root: no mount namespace with a system user of the test's own can be made";
            return;
        }
        // The machine's namespace, to ask it who it knows, and its files as they are now.
        machineNamespace_ = ::open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
        machineRoot_ = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (machineNamespace_ < 0 || machineRoot_ < 0) {
            reason_ = std::string("the machine's mount namespace cannot be kept: ") + std::strerror(errno);
            return;
        }
        // The environment's SetUp runs on the main thread, which starts the
        // server and the children: they share its namespace.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
            reason_ = std::string("no mount namespace of the test's own: ") + std::strerror(errno);
            return;
        }
        char pattern[] = "/tmp/kv-users-XXXXXX";
        if (!::mkdtemp(pattern)) {
            reason_ = "no temporary folder for the copy of the user database";
            return;
        }
        dir_ = pattern;
        fs::permissions(dir_, fs::perms(0755));
        // The whole folder is copied and mounted, not the three files alone:
        // a file mounted over another is let go the moment the machine
        // replaces that file (as useradd or passwd do), and the user with it.
        const fs::path etc = dir_ / "etc";
        if (std::system(("cp -a /etc '" + etc.string() + "'").c_str()) != 0) {
            reason_ = "the folder /etc could not be copied for the test's user database";
            return;
        }
        std::string passwd = printtest::ReadAll(etc / "passwd");
        if (Known(passwd, kUser)) {
            reason_ = "a user " + kUser + " exists already";
            return;
        }
        const std::string hash = Hash(kPassword);
        if (hash.empty()) {
            reason_ = "crypt could not make the password's hash";
            return;
        }
        const long today = static_cast<long>(std::time(nullptr) / 86400);
        // Appended to the copies, which keep the originals' owners and modes.
        std::ofstream(etc / "passwd", std::ios::app) << kUser << ":x:" << FreeUid(passwd) << ":" << UsersGid() << ":"
                                                     << kUserComment << ":/nonexistent:/usr/sbin/nologin\n";
        std::ofstream(etc / "shadow", std::ios::app) << kUser << ":" << hash << ":" << today << ":0:99999:7:::\n";
        if (::mount(etc.c_str(), "/etc", nullptr, MS_BIND, nullptr) != 0) {
            reason_ = std::string("the copy of /etc cannot take its place: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
        if (!::getpwnam(kUser.c_str())) {
            reason_ = "the user " + kUser + " is not known inside the test's namespace";
            return;
        }
        EXPECT_FALSE(MachineKnows(kUser)) << "the machine knows the test's user " << kUser;
        reason_.clear();
    }
    void TearDown() override
    {
        if (mounted_) ::umount2("/etc", MNT_DETACH);
        mounted_ = false;
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
        if (machineRoot_ >= 0) {
            EXPECT_FALSE(MachineKnows(kUser)) << "the machine knows the test's user " << kUser;
            for (const char* f : kFiles) {
                const std::string text = MachineFile(f);
                EXPECT_NE(text.rfind("(unreadable", 0), 0u) << "the machine's " << f << ": " << text;
                EXPECT_FALSE(Known(text, kUser)) << "the machine's " << f << " names the test's user " << kUser;
                EXPECT_EQ(text.find(kUserComment), std::string::npos)
                    << "the machine's " << f << " has a line the test wrote";
            }
            ::close(machineRoot_);
            ::close(machineNamespace_);
            machineRoot_ = machineNamespace_ = -1;
        }
    }
    const std::string& Reason() const { return reason_; }

private:
    static constexpr const char* kFiles[] = {"/etc/passwd", "/etc/shadow", "/etc/group"};

    // A file as the machine has it, whatever this namespace mounts over it.
    std::string MachineFile(const char* path) const
    {
        const int fd = ::openat(machineRoot_, path + 1, O_RDONLY | O_CLOEXEC);
        if (fd < 0) return "(unreadable: " + std::string(std::strerror(errno)) + ")";
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return text;
    }
    // Whether `getent passwd user`, run in the machine's namespace, finds the user.
    bool MachineKnows(const std::string& user) const
    {
        const char* getent = "/usr/bin/getent";
        char* argv[] = {const_cast<char*>("getent"), const_cast<char*>("passwd"), const_cast<char*>(user.c_str()),
                        nullptr};
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            if (null >= 0) ::dup2(null, 1);
            if (::setns(machineNamespace_, CLONE_NEWNS) != 0) ::_exit(100);
            ::execv(getent, argv);
            ::_exit(101);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) >= 100) {
            ADD_FAILURE() << "getent could not be run in the machine's namespace";
            return false;
        }
        return WEXITSTATUS(status) == 0;
    }
    static bool Known(const std::string& passwd, const std::string& user)
    {
        return ("\n" + passwd).find("\n" + user + ":") != std::string::npos;
    }
    // A user number no line of the copy has.
    static long FreeUid(const std::string& passwd)
    {
        std::set<long> taken;
        std::istringstream lines(passwd);
        for (std::string line; std::getline(lines, line);) {
            const auto a = line.find(':'), b = line.find(':', a + 1), c = line.find(':', b + 1);
            if (c != std::string::npos) taken.insert(std::atol(line.substr(b + 1, c - b - 1).c_str()));
        }
        long uid = 40000;
        while (taken.count(uid)) ++uid;
        return uid;
    }
    static long UsersGid()
    {
        const group* g = ::getgrnam("users");
        return g ? static_cast<long>(g->gr_gid) : 100;
    }
    // The password as the shadow file keeps it (SHA-512, a random salt).
    static std::string Hash(const std::string& password)
    {
        char salt[CRYPT_GENSALT_OUTPUT_SIZE];
        if (!::crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt)) return {};
        crypt_data data{};
        const char* hash = ::crypt_r(password.c_str(), salt, &data);
        return hash && hash[0] == '$' ? std::string(hash) : std::string();
    }

    std::string reason_ = "not made";
    int machineNamespace_ = -1;
    int machineRoot_ = -1;
    bool mounted_ = false;
    fs::path dir_;
};

SystemUser* gUser = kChild ? nullptr : static_cast<SystemUser*>(::testing::AddGlobalTestEnvironment(new SystemUser));

// With PeerCred off the local socket vouches for nobody, so the server asks
// kv-auth's printing user for a password; every other operation needs none,
// so that the test itself can add and stop queues and read jobs.
printtest::PrivatePrintServer* AddServer()
{
    if (kChild) return nullptr;
    std::vector<printtest::QueueSpec> queues = {{kAuth, std::string("-v file://{out}/kv-auth.out -P ") + kPdfDescription},
                                                {kOther, "-v file:///dev/null -u allow:someoneelse"},
                                                {kStopped, "-v file:///dev/null"},
                                                {kHeld, "-v file:///dev/null"}};
    const std::string conf = "<Policy kv>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\nDefaultPolicy kv\n"
                             "<Location /printers/kv-auth>\n  AuthType Basic\n  Require user " +
                             kUser + "\n  Order allow,deny\n  Allow all\n</Location>\n";
    return static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(
        new printtest::PrivatePrintServer(std::move(queues), {}, conf, {}, "PeerCred Off\n")));
}
printtest::PrivatePrintServer* gServer = AddServer();

// Answers the password window as a user does, with the keys and the mouse,
// one reply each time it opens.
class PasswordUser {
public:
    struct Reply {
        bool give = true;  // false: 中止
        std::string user;
        std::string password;
        std::chrono::milliseconds after{0};  // how long after the window appeared
    };
    static Reply Give(std::string user, std::string password, std::chrono::milliseconds after = {})
    {
        return {true, std::move(user), std::move(password), after};
    }
    static Reply Cancel() { return {false, {}, {}, {}}; }

    explicit PasswordUser(std::vector<Reply> replies) : replies_(replies.begin(), replies.end())
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }

    std::vector<std::string> texts;  // what each window said
    std::vector<std::string> users;  // the name each offered

private:
    void Look()
    {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w->objectName() != "passwordDialog" || !w->isVisible() || w->property("kvAnswered").toBool()) return;
        // A person takes the time to look the password up.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (!w->property("kvSeenAt").isValid()) w->setProperty("kvSeenAt", now);
        if (!replies_.empty() && now - w->property("kvSeenAt").toLongLong() < replies_.front().after.count()) return;
        w->setProperty("kvAnswered", true);
        auto* text = w->findChild<QLabel*>("lblText");
        auto* user = w->findChild<QLineEdit*>("txtUser");
        auto* password = w->findChild<QLineEdit*>("txtPassword");
        auto* ok = w->findChild<QPushButton*>("cmdOK");
        auto* cancel = w->findChild<QPushButton*>("cmdCancel");
        if (!text || !user || !password || !ok || !cancel) {
            ADD_FAILURE() << "the password window lacks its fields or buttons";
            w->close();
            return;
        }
        EXPECT_EQ(ok->text().toStdString(), "OK");
        EXPECT_EQ(cancel->text().toStdString(), "中止");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        texts.push_back(text->text().toStdString());
        users.push_back(user->text().toStdString());
        if (replies_.empty()) {
            ADD_FAILURE() << "the password was asked once more than the test answers: " << texts.back();
            QTest::mouseClick(cancel, Qt::LeftButton);
            return;
        }
        const Reply r = replies_.front();
        replies_.pop_front();
        if (!r.give) {
            QTest::mouseClick(cancel, Qt::LeftButton);
            return;
        }
        user->setFocus();
        user->selectAll();
        QTest::keyClicks(user, QString::fromStdString(r.user));
        password->setFocus();
        QTest::keyClicks(password, QString::fromStdString(r.password));
        // For a person to look at: the window as the user answers it.
        const std::filesystem::path samples = std::filesystem::path(KV_TEST_OUT_DIR) / "dialogs";
        std::filesystem::create_directories(samples);
        w->grab().save(QString::fromStdString((samples / "print_password.png").string()));
        QTest::mouseClick(ok, Qt::LeftButton);
    }

    std::deque<Reply> replies_;
    QTimer timer_;
};

// Waits until the job has printed (or ended otherwise); its final state.
ipp_jstate_t WaitForJob(int job) { return printtest::SettledState(*gServer, kAuth, job, std::chrono::minutes(1)); }

// The user's own printer options for one test.
struct UserOptions : printtest::UserOptions {
    explicit UserOptions(const std::string& lpoptions) : printtest::UserOptions(gServer->Dir(), lpoptions) {}
};

std::string Text(K kind, const std::string& printer, const std::string& user = {})
{
    model::FailureValues v = model::FailureValues::Printer(printer);
    v.user = user;
    return model::FailureText(model::Failure(kind, "", v));
}

using printtest::Contains;

class PrintAccess : public printtest::PrintingProgram {
protected:
    void SetUp() override
    {
        if (!kChild) {
            KV_NEED_PRINT_SERVER(gServer);
            if (!fs::exists(kPdfDescription)) GTEST_SKIP() << "no generic PDF printer description";
        }
        StartPrinting();
        // The password is asked in the program's own window, driven below
        // as a user answers it.
        script.passwordsTo = &window_;
    }
    void TearDown() override
    {
        PutBackProcess();
        // A test that stopped the queue and failed leaves it taking jobs.
        if (!kChild && gServer->Reason().empty()) std::system((std::string("cupsenable ") + kStopped).c_str());
        PrintingProgram::TearDown();
    }



    ui::QtUserInterface window_;
};

// The queue that asks for a password, answered in the program's window. A
// right answer prints, and is told only in the notice; it serves that print
// only, so the next print asks again. A wrong one is asked again, saying
// so. 中止 says nothing more when nothing was answered, and tells that the
// server took no name and password after a wrong one; nothing is printed
// then.
TEST_F(PrintAccess, APasswordTheServerAsksForIsAskedInTheProgramsWindow)
{
    if (!gUser->Reason().empty()) GTEST_SKIP() << gUser->Reason();
    using R = PasswordUser::Reply;
    const struct {
        const char* name;
        std::vector<R> replies;
        bool printed;
        std::optional<K> told;  // the failure told; none: the notice only, or nothing
    } cases[] = {
        {"right", {PasswordUser::Give(kUser, kPassword)}, true, std::nullopt},
        {"wrong, then right", {PasswordUser::Give(kUser, "wrong"), PasswordUser::Give(kUser, kPassword)}, true, std::nullopt},
        {"wrong, then 中止", {PasswordUser::Give(kUser, "wrong"), PasswordUser::Cancel()}, false, K::PrintAuthFailed},
        {"中止 at once", {PasswordUser::Cancel()}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A print of its own: the rows before are not looked at first.
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
        std::error_code ec;
        fs::remove(gServer->Printed(kAuth), ec);
        const int before = gServer->NewestJob(kAuth);
        PasswordUser user(c.replies);
        PrintList(kAuth);
        ASSERT_EQ(user.texts.size(), c.replies.size()) << "the password window opened " << user.texts.size() << " times";
        for (std::size_t i = 0; i < user.texts.size(); ++i) {
            EXPECT_TRUE(Contains(user.texts[i], std::string("「") + kAuth + "」")) << user.texts[i];
            // Asked again, it says the answer was wrong; first, it does not.
            EXPECT_EQ(Contains(user.texts[i], "違います"), i > 0) << user.texts[i];
        }
        EXPECT_EQ(user.users.front(), cupsUser()) << "the window offers the user's own name first";
        const int job = gServer->NewestJob(kAuth);
        if (c.printed) {
            ASSERT_GT(job, before) << "no job reached the server; told:\n" << Told();
            EXPECT_EQ(WaitForJob(job), IPP_JSTATE_COMPLETED);
            EXPECT_EQ(gServer->JobAttributes(job)["job-originating-user-name"], kUser);
            EXPECT_TRUE(fs::exists(gServer->Printed(kAuth))) << "the queue printed nothing";
            EXPECT_TRUE(script.messages.empty()) << Told();
            ASSERT_EQ(script.notices.size(), 1u) << Told();
            EXPECT_TRUE(Contains(script.notices[0], std::string("「") + kAuth + "」")) << script.notices[0];
        } else {
            EXPECT_EQ(job, before) << "a job reached the server";
            if (c.told) {
                EXPECT_TRUE(script.notices.empty()) << Told();
                ASSERT_EQ(script.messages.size(), 1u) << Told();
                EXPECT_TRUE(Contains(script.messages[0].text, Text(*c.told, kAuth))) << script.messages[0].text;
            } else {
                // 中止: nothing was printed, and the word says so.
                EXPECT_TRUE(script.messages.empty()) << Told();
                ASSERT_EQ(script.notices.size(), 1u) << Told();
                EXPECT_TRUE(Contains(script.notices[0], "」を印刷しませんでした。")) << script.notices[0];
            }
        }
    }
    // The right answer served its print only: the next one asks again.
    PasswordUser again({PasswordUser::Cancel()});
    PrintList(kAuth);
    EXPECT_EQ(again.texts.size(), 1u) << "the password of the earlier print was used again";
}

// The program run as a child with a terminal as its standard input and
// controlling terminal, and with none and an empty pipe held open: the
// library's own console prompt would write to the terminal or to standard
// error, and wait on the input. The child answers the program's window and prints; the test sees
// nothing on the terminal and the child ends by itself.
TEST_F(PrintAccess, APasswordIsNeverAskedOnTheConsole)
{
    if (!gUser->Reason().empty()) GTEST_SKIP() << gUser->Reason();
    // Where the machine can make no terminal (no /dev/pts), the pipe case runs
    // and the test is then skipped, saying why.
    std::string noTerminal;
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "a terminal" : "no terminal, a pipe");
        // Everything the child needs is made before it is forked: the
        // process has threads.
        int master = -1;
        std::string slave;
        int pipeFds[2] = {-1, -1};
        if (terminal) {
            master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
            const char* name = nullptr;
            if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 || !(name = ::ptsname(master))) {
                noTerminal = std::string("no terminal can be made here (") + std::strerror(errno) + ")";
                if (master >= 0) ::close(master);
                continue;
            }
            slave = name;
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        } else {
            ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
        }
        const std::string log = (gServer->Dir() / ("child-" + std::string(terminal ? "tty" : "pipe") + ".log")).string();
        const std::string exe = fs::read_symlink("/proc/self/exe").string();
        const std::string filter = "--gtest_filter=PrintAccessChild.*";
        char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back(std::string(kChildVariable) + "=" + gServer->Socket().string());
        env.push_back("KV_PRINT_CHILD_USER=" + kUser);
        env.push_back("KV_PRINT_CHILD_PASSWORD=" + kPassword);
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        const int before = gServer->NewestJob(kAuth);

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::setsid();
            int in = -1;
            if (terminal) {
                in = ::open(slave.c_str(), O_RDWR);  // the session's controlling terminal
                if (in >= 0) ::ioctl(in, TIOCSCTTY, 0);
            } else {
                in = pipeFds[0];
            }
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (in < 0 || out < 0) ::_exit(126);
            ::dup2(in, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        if (!terminal) ::close(pipeFds[0]);  // the write end stays open and empty
        std::string onTerminal;
        int status = 0;
        bool ended = false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end) {
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                break;
            }
            if (terminal) {
                pollfd p{master, POLLIN, 0};
                if (::poll(&p, 1, 50) == 1 && (p.revents & POLLIN)) {
                    char buf[512];
                    const ssize_t n = ::read(master, buf, sizeof buf);
                    if (n > 0) onTerminal.append(buf, static_cast<std::size_t>(n));
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        if (terminal) ::close(master);
        else ::close(pipeFds[1]);
        const std::string childOutput = printtest::ReadAll(log);
        EXPECT_TRUE(ended) << "the print waited on the console; the child's output:\n" << childOutput;
        EXPECT_EQ(onTerminal, "") << "the terminal was written to";
        EXPECT_FALSE(Contains(childOutput, "Password for")) << childOutput;
        EXPECT_TRUE(ended && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's output:\n" << childOutput;
        const int job = gServer->NewestJob(kAuth);
        ASSERT_GT(job, before) << "the child printed nothing";
        EXPECT_EQ(WaitForJob(job), IPP_JSTATE_COMPLETED);
    }
    if (!noTerminal.empty()) GTEST_SKIP() << "the case with a terminal: " << noTerminal;
}

// The child's one print, run by the test above only.
class PrintAccessChild : public PrintAccess {
public:
    void TestBody() override
    {
        ::setenv("CUPS_SERVER", std::getenv(kChildVariable), 1);
        const char* user = std::getenv("KV_PRINT_CHILD_USER");
        const char* password = std::getenv("KV_PRINT_CHILD_PASSWORD");
        ASSERT_TRUE(user && password);
        PasswordUser answers({PasswordUser::Give(user, password)});
        PrintList(kAuth);
        EXPECT_EQ(answers.texts.size(), 1u) << "the program's password window was not used";
        EXPECT_TRUE(script.messages.empty()) << Told();
        EXPECT_EQ(script.notices.size(), 1u) << Told();
    }
};

[[maybe_unused]] const bool kChildRegistered =
    kChild && (::testing::RegisterTest("PrintAccessChild", "PrintsOnce", nullptr, nullptr, __FILE__, __LINE__,
                                       []() -> PrintAccess* { return new PrintAccessChild; }),
               true);

// A queue only another user may print on: the server refuses the job, and
// the user is told who may not print where. No password is asked.
TEST_F(PrintAccess, AQueueOnlyAnotherUserMayUseIsToldWithThePrinterAndTheUser)
{
    const int before = gServer->NewestJob(kOther);
    PasswordUser none({});
    PrintList(kOther);
    EXPECT_TRUE(none.texts.empty());
    EXPECT_EQ(gServer->NewestJob(kOther), before);
    EXPECT_TRUE(script.notices.empty()) << Told();
    ASSERT_EQ(script.messages.size(), 1u) << Told();
    EXPECT_TRUE(Contains(script.messages[0].text, Text(K::PrintForbidden, kOther, cupsUser()))) << script.messages[0].text;
}

// A job the server accepted that does not print now: on a queue stopped
// with a reason, and held by the user's own options. The user is told that
// it was accepted and waits, with the server's reason; the job stays on the
// server as it was.
TEST_F(PrintAccess, AnAcceptedJobThatWaitsIsToldWithTheServersReasonAndStays)
{
    ASSERT_EQ(std::system((std::string("cupsdisable -r '") + kStopReason + "' " + kStopped).c_str()), 0);
    UserOptions options(std::string("Dest ") + kHeld + " job-hold-until=indefinite\n");
    const struct {
        const char* queue;
        std::string reason;
        ipp_jstate_t state;
    } cases[] = {
        {kStopped, kStopReason, IPP_JSTATE_PENDING},
        {kHeld, "保留にされています。保留が解かれると印刷されます。\r保留を解いてよいかは", IPP_JSTATE_HELD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.queue);
        const int before = gServer->NewestJob(c.queue);
        PrintList(c.queue);
        const int job = gServer->NewestJob(c.queue);
        ASSERT_GT(job, before) << Told();
        EXPECT_TRUE(script.notices.empty()) << Told();
        ASSERT_EQ(script.messages.size(), 1u) << Told();
        const std::string& told = script.messages[0].text;
        EXPECT_TRUE(Contains(told, std::string("プリンタ「") + c.queue + "」は印刷を受け付けました（ジョブ " +
                                       std::to_string(job) + "）が、まだ印刷していません。"))
            << told;
        EXPECT_TRUE(Contains(told, c.reason)) << told;
        // Looked at a while later, it is still there, waiting.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        bool found = false;
        for (const auto& j : gServer->Jobs(c.queue)) {
            if (j.id != job) continue;
            found = true;
            EXPECT_EQ(j.state, c.state);
        }
        EXPECT_TRUE(found) << "the job is gone from the server";
    }
}

// The set-up on the queue that asks for a password: choosing it asks in the
// program's window. Answered, the printer's settings are shown; given up,
// the set-up says that a password is needed and will be asked at printing,
// never that one was wrong.
TEST_F(PrintAccess, TheSetupAsksForThePasswordOfAProtectedPrinterOrSaysItIsAskedAtPrinting)
{
    if (!gUser->Reason().empty()) GTEST_SKIP() << gUser->Reason();
    const struct {
        const char* name;
        PasswordUser::Reply reply;
        bool loaded;
    } cases[] = {
        {"answered", PasswordUser::Give(kUser, kPassword), true},
        {"中止", PasswordUser::Cancel(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        printing::SetPrinterBackend(nullptr);
        const auto dlg = reporttest::DialogOnFirstColumn(3);
        PasswordUser user({c.reply});
        std::string status;
        bool copiesEnabled = false;
        bool ended = false;
        reporttest::WithSetupOf(*dlg, [&](printing::PrinterSetupDialog& d) {
            QTreeWidgetItem* item = printtest::PrinterItem(d, kAuth);
            ASSERT_TRUE(item) << kAuth << " is not listed";
            d.printers->scrollToItem(item);
            QTest::mouseClick(d.printers->viewport(), Qt::LeftButton, {}, d.printers->visualItemRect(item).center());
            ended = printtest::WaitFor([&d] { return !d.Loading(); });
            status = d.detailsStatus->text().toStdString();
            copiesEnabled = d.copies->isEnabled();
        });
        EXPECT_TRUE(ended) << "the settings never came nor a word why";
        ASSERT_EQ(user.texts.size(), 1u) << "the password window opened " << user.texts.size() << " times; the set-up says: "
                                         << status;
        EXPECT_TRUE(Contains(user.texts[0], std::string("「") + kAuth + "」")) << user.texts[0];
        EXPECT_FALSE(Contains(status, "違います")) << status;
        EXPECT_FALSE(Contains(status, "失敗")) << status;
        EXPECT_EQ(copiesEnabled, c.loaded) << status;
        if (c.loaded) EXPECT_EQ(status, "") << status;
        else EXPECT_TRUE(Contains(status, "パスワードは印刷のときに尋ねます")) << status;
    }
}

// A print whose look at an earlier job that may have arrived and whose job
// both meet the queue's password: asked once, for both. The earlier job is
// sent through a link that never brings the server's answer back.
TEST_F(PrintAccess, APrintWithItsLookAtAnEarlierJobAsksForThePasswordOnce)
{
    if (!gUser->Reason().empty()) GTEST_SKIP() << gUser->Reason();
    const std::string server = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
    {
        printtest::PrintProxy proxy(gServer->Dir() / "lose.sock", gServer->Socket());
        ASSERT_TRUE(proxy.Running());
        // The server's answer to the job never comes back.
        printtest::PrintProxy::Fault lose =
            printtest::PrintProxy::At(printtest::PrintProxy::Action::HoldAnswer, IPP_OP_PRINT_JOB);
        lose.every = true;
        proxy.Set(lose);
        ::setenv("CUPS_SERVER", proxy.Path().c_str(), 1);
        printing::SetPatience(std::chrono::seconds(2));
        // The server may refuse the unsigned request by closing the link
        // under the document, before its refusal can be read: that print is
        // told as a cut link and left nothing; the next one gets the job there.
        std::size_t asked = 0;
        for (int tries = 0; tries < 3; ++tries) {
            PasswordUser first({PasswordUser::Give(kUser, kPassword), PasswordUser::Give(kUser, kPassword)});
            PrintList(kAuth);
            asked = first.texts.size();
            if (script.messages.size() != 1 || !Contains(script.messages[0].text, Text(K::PrintServerLost, kAuth))) break;
        }
        printing::SetPatience(std::chrono::seconds(10));
        ::setenv("CUPS_SERVER", server.c_str(), 1);
        proxy.DropHeld();
        ASSERT_GE(asked, 1u) << Told();
        ASSERT_EQ(script.messages.size(), 1u) << Told();
        ASSERT_TRUE(Contains(script.messages[0].text, Text(K::PrintMayHaveArrived, kAuth))) << Told();
    }
    const int before = gServer->NewestJob(kAuth);
    script.answers.assign(4, ui::Answer::Yes);  // print again, where asked
    PasswordUser user({PasswordUser::Give(kUser, kPassword), PasswordUser::Give(kUser, kPassword)});
    PrintList(kAuth);
    script.answers.clear();
    EXPECT_EQ(user.texts.size(), 1u) << "the password window opened " << user.texts.size() << " times";
    const int job = gServer->NewestJob(kAuth);
    ASSERT_GT(job, before) << Told();
    EXPECT_EQ(WaitForJob(job), IPP_JSTATE_COMPLETED);
}

// A queue that wants a password for its jobs tells its identity without
// one, asked at the server's root. An earlier job of the same report, held
// on the stopped queue, went through another name of the server (a link to
// its socket), so the print asks the queue's identity before anything else:
// the password is asked once, for the look and the job, and the new job is
// kept with the queue's identity. Asked at the queue, the ask meets the
// password without one, or a closed link.
TEST_F(PrintAccess, AJobOnAQueueThatWantsAPasswordIsKeptWithItsQueuesIdentity)
{
    if (!gUser->Reason().empty()) GTEST_SKIP() << gUser->Reason();
    const std::string identity = gServer->QueueAttribute(kAuth, "printer-uuid");
    ASSERT_FALSE(identity.empty());
    const std::string server = std::getenv("CUPS_SERVER") ? std::getenv("CUPS_SERVER") : "";
    const fs::path otherName = gServer->Dir() / "other-name.sock";
    std::error_code ec;
    fs::create_symlink(gServer->Socket(), otherName, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_EQ(std::system((std::string("cupsdisable ") + kAuth).c_str()), 0);
    struct Back {
        std::string server;
        ~Back()
        {
            ::setenv("CUPS_SERVER", server.c_str(), 1);
            std::system((std::string("cupsenable ") + kAuth).c_str());
        }
    } back{server};
    const auto keptIdentity = [](int job) {
        for (const printing::RecordedJob& r : printing::RecordedJobs())
            if (r.jobId == job) return r.printerUuid;
        return std::string("(not kept)");
    };
    for (int print = 1; print <= 3; ++print) {
        SCOPED_TRACE(print);
        printing::StopFollowingJobs();
        printing::ForgetJobsOfThisRun();
        ::setenv("CUPS_SERVER", otherName.c_str(), 1);
        {
            PasswordUser first({PasswordUser::Give(kUser, kPassword), PasswordUser::Give(kUser, kPassword)});
            PrintList(kAuth);
            EXPECT_EQ(first.texts.size(), 1u) << Told();
        }
        const int earlier = gServer->NewestJob(kAuth);
        ASSERT_GT(earlier, 0) << Told();
        ASSERT_EQ(keptIdentity(earlier), identity) << Told();

        ::setenv("CUPS_SERVER", server.c_str(), 1);
        script.questions.clear();
        script.answers = {ui::Answer::Yes};
        PasswordUser user({PasswordUser::Give(kUser, kPassword), PasswordUser::Give(kUser, kPassword)});
        PrintList(kAuth);
        script.answers.clear();
        EXPECT_EQ(user.texts.size(), 1u) << "the password window opened " << user.texts.size() << " times";
        EXPECT_EQ(script.questions.size(), 1u) << Told();
        const int job = gServer->NewestJob(kAuth);
        ASSERT_GT(job, earlier) << Told();
        EXPECT_EQ(keptIdentity(job), identity) << Told();
        for (int j : {earlier, job}) gServer->Cancel(kAuth, j);
    }
}

// A password typed long after its window appeared, as a person who looks it
// up or asks for it does: far past the server's patience and the wait
// window's own bound beyond it (here the patience is one second, so that the
// test is short; 8 and 14 s stand for 30 s and 2 minutes of a 10 s
// patience). The time is the user's, not the server's silence: the request
// goes again with its patience afresh, and prints exactly one job.
TEST_F(PrintAccess, APasswordTypedLongAfterItsWindowAppearedPrintsOneJob)
{
    if (!gUser->Reason().empty()) GTEST_SKIP() << gUser->Reason();
    struct Patience {
        Patience() { printing::SetPatience(std::chrono::seconds(1)); }
        ~Patience() { printing::SetPatience(std::chrono::seconds(10)); }
    } patience;
    for (const auto after : {std::chrono::seconds(8), std::chrono::seconds(14)}) {
        SCOPED_TRACE(std::to_string(after.count()) + " s after the window appeared");
        const int before = gServer->NewestJob(kAuth);
        PasswordUser user({PasswordUser::Give(kUser, kPassword, after)});
        PrintList(kAuth);
        EXPECT_EQ(user.texts.size(), 1u) << "the password window opened " << user.texts.size() << " times";
        std::vector<int> made;
        for (const auto& j : gServer->Jobs(kAuth))
            if (j.id > before) made.push_back(j.id);
        ASSERT_EQ(made.size(), 1u) << "jobs on the server; told:\n" << Told();
        EXPECT_EQ(WaitForJob(made[0]), IPP_JSTATE_COMPLETED);
        EXPECT_TRUE(script.messages.empty()) << Told();
        ASSERT_EQ(script.notices.size(), 1u) << Told();
        EXPECT_TRUE(Contains(script.notices[0], "（ジョブ " + std::to_string(made[0]) + "）")) << script.notices[0];
    }
}

}  // namespace
