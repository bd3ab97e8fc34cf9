// Where the built program's windows stand on a desktop with a window
// manager: an X server of the test's own (Xvfb) with three screens, a
// 1920x1080 desktop, a 1366x768 laptop and a 1024x600 netbook, each managed
// by openbox, which frames every window with a title bar and borders. What
// the test reads is the window manager's record: the inside of each window
// as the X server places it (xwininfo) and the frame around it
// (_NET_FRAME_EXTENTS, xprop). A user's hands in the program (driver.cpp)
// open the windows and tell which X window each is; the test moves and
// resizes a window as a user does, with the mouse on its frame (xdotool).
#include "model/startup.h"
#include "tests/app/program_run.h"
#include "tests/printing/print_checks.h"
#include "tests/printing/private_print_server.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMargins>
#include <QRect>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Rectangles and points in failures, as x,y wxh.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}
inline void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }
inline void PrintTo(const QSize& s, std::ostream* os) { *os << s.width() << "x" << s.height(); }

namespace {

using namespace apptest;

// The screens, in the X server's order; the last one, on an X server of
// its own, is run by twm, which frames windows and publishes no frame.
const QSize kScreens[] = {{1920, 1080}, {1366, 768}, {1024, 600}, {800, 600}};
constexpr int kDesktopScreen = 0;
constexpr int kLaptopScreen = 1;
constexpr int kNetbookScreen = 2;
constexpr int kTwmScreen = 3;
// A print server of the test's own with a printer of many settings, the
// user's default, for the printer set-up with a server.
constexpr const char* kQueue = "kv-ps";
// And a printer whose queue the tests stop: what is printed there waits.
constexpr const char* kStoppedQueue = "kv-stopped";
printtest::PrivatePrintServer* gServer =
    static_cast<printtest::PrivatePrintServer*>(::testing::AddGlobalTestEnvironment(new printtest::PrivatePrintServer(
        {{kQueue, "-v file:///dev/null -m drv:///sample.drv/generic.ppd"}, {kStoppedQueue, "-v file:///dev/null"}},
        std::string("Default ") + kQueue + "\n")));

// A row of the main window's column list (255 twips at 96 dots an inch).
constexpr int kListRowPx = 17;
// The height the test's desktop panel reserves at the bottom of a screen.
constexpr int kPanelHeight = 40;

// Runs a tool to its end (within 20 seconds) and gives what it wrote.
std::optional<QString> Tool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20'000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool Installed(const char* program) { return !Tool(QStringLiteral("sh"), {"-c", QStringLiteral("command -v ") + program}).value_or(QString()).isEmpty(); }

// A process of the test's, ended by its pid when it goes (and by the
// kernel should the test die).
class Child {
public:
    // `pipeOut`: what the child writes to standard output is read back
    // (firstLine).
    Child(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env, bool pipeOut = false)
    {
        int fds[2] = {-1, -1};
        if (pipeOut && ::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(pipeOut ? fds[1] : null, 1);
            ::dup2(null, 2);
            std::vector<char*> args;
            for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            ::execvp(args[0], args.data());
            ::_exit(127);
        }
        if (pipeOut) {
            ::close(fds[1]);
            out_ = fds[0];
        }
    }
    ~Child()
    {
        if (out_ >= 0) ::close(out_);
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(20'000);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool started() const { return pid_ > 0; }
    // The first line the child writes, within `ms`.
    std::string firstLine(int ms) const
    {
        std::string line;
        const QDeadlineTimer deadline(ms);
        char c = 0;
        while (!deadline.hasExpired()) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(out_, &set);
            timeval tv{0, 100'000};
            if (::select(out_ + 1, &set, nullptr, nullptr, &tv) <= 0) continue;
            if (::read(out_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
        return line;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// The X server with its three screens and a window manager on each, one for
// the whole test program.
class Desktop {
public:
    static Desktop& Get()
    {
        static Desktop d;
        return d;
    }
    // Why the tests cannot run here; empty when they can.
    const std::string& unavailable() const { return unavailable_; }
    // Why the twm screen cannot be had; empty when it can.
    const std::string& twmUnavailable()
    {
        StartTwm();
        return twmUnavailable_;
    }
    QString display(int screen) const
    {
        if (screen == kTwmScreen) return QStringLiteral(":%1.0").arg(twmNumber_);
        return QStringLiteral(":%1.%2").arg(number_).arg(screen);
    }

    // The available area of a screen as the window manager keeps it.
    std::optional<QRect> workArea(int screen) const
    {
        const auto out = Tool(QStringLiteral("xprop"), {"-display", display(screen), "-root", "_NET_WORKAREA"});
        const QRegularExpression re(QStringLiteral(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))"));
        const auto m = re.match(out.value_or(QString()));
        if (!m.hasMatch()) return std::nullopt;
        return QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    }

private:
    Desktop()
    {
        for (const char* tool : {"Xvfb", "openbox", "xwininfo", "xprop", "xdotool"})
            if (!Installed(tool)) {
                unavailable_ = std::string(tool) + " is not installed (scripts/deps.sh installs it)";
                return;
            }
        // The server picks a free display and writes its number.
        server_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1920x1080x24",
                                     "-screen", "1", "1366x768x24", "-screen", "2", "1024x600x24"},
            std::map<std::string, std::string>{}, true);
        const std::string number = server_->firstLine(30'000);
        if (number.empty()) {
            unavailable_ = "the X server (Xvfb) did not start";
            return;
        }
        number_ = std::stoi(number);
        for (int s = 0; s < 3; ++s) {
            managers_.push_back(std::make_unique<Child>(
                std::vector<std::string>{"openbox", "--sm-disable"},
                std::map<std::string, std::string>{{"DISPLAY", display(s).toStdString()},
                                                   {"HOME", managerHome_.path().toStdString()},
                                                   {"XDG_CACHE_HOME", managerHome_.filePath("cache").toStdString()},
                                                   {"XDG_CONFIG_HOME", managerHome_.filePath("config").toStdString()}}));
        }
        // A window manager that runs says what it supports on the root window.
        for (int s = 0; s < 3; ++s) {
            const QDeadlineTimer deadline(30'000);
            while (!workArea(s) && !deadline.hasExpired()) QThread::msleep(100);
            if (!workArea(s)) {
                unavailable_ = "the window manager (openbox) did not start on screen " + std::to_string(s);
                return;
            }
        }
    }

    // The twm screen, started the first time a test asks for it.
    void StartTwm()
    {
        if (twmServer_ || !twmUnavailable_.empty()) return;
        if (!Installed("twm")) {
            twmUnavailable_ = "twm is not installed (scripts/deps.sh installs it)";
            return;
        }
        twmServer_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24"},
            std::map<std::string, std::string>{}, true);
        const std::string number = twmServer_->firstLine(30'000);
        if (number.empty()) {
            twmUnavailable_ = "the X server (Xvfb) for twm did not start";
            return;
        }
        twmNumber_ = std::stoi(number);
        // twm places a window with no place of its own where the user
        // clicks: here anywhere; and its fonts are the X server's own.
        QFile rc(managerHome_.filePath(QStringLiteral(".twmrc")));
        rc.open(QIODevice::WriteOnly);
        rc.write("RandomPlacement\nUsePPosition \"on\"\n");
        for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
            rc.write(QByteArray(font) + " \"fixed\"\n");
        rc.close();
        twm_ = std::make_unique<Child>(std::vector<std::string>{"twm"},
                                       std::map<std::string, std::string>{
                                           {"DISPLAY", display(kTwmScreen).toStdString()},
                                           {"HOME", managerHome_.path().toStdString()}});
        // Running once it has made its own windows on the root.
        const QDeadlineTimer deadline(30'000);
        const QRegularExpression children(QStringLiteral(R"(\s(\d+) child)"));
        const auto made = [&] {
            const auto out = Tool(QStringLiteral("xwininfo"), {"-display", display(kTwmScreen), "-root", "-children"});
            const auto m = children.match(out.value_or(QString()));
            return m.hasMatch() && m.captured(1).toInt() > 0;
        };
        while (!made() && !deadline.hasExpired()) QThread::msleep(100);
        if (!made()) twmUnavailable_ = "twm did not start";
    }

    // The window managers' home: what they write goes with it.
    QTemporaryDir managerHome_;
    std::string unavailable_;
    int number_ = 0;
    std::unique_ptr<Child> server_;
    std::vector<std::unique_ptr<Child>> managers_;
    std::string twmUnavailable_;
    int twmNumber_ = -1;
    // Ended before the X server it runs on.
    std::unique_ptr<Child> twmServer_;
    std::unique_ptr<Child> twm_;
};

// A desktop panel on a screen for as long as it lives.
class Panel {
public:
    explicit Panel(int screen)
        : child_({KV_TEST_PANEL, std::to_string(kPanelHeight)},
                 {{"DISPLAY", Desktop::Get().display(screen).toStdString()}}, true)
    {
        ready_ = child_.firstLine(20'000) == "ready";
        // The window manager takes the strut off the available area.
        const QRect expected(0, 0, kScreens[screen].width(), kScreens[screen].height() - kPanelHeight);
        const QDeadlineTimer deadline(20'000);
        while (ready_ && Desktop::Get().workArea(screen) != expected && !deadline.hasExpired()) QThread::msleep(50);
        ready_ = ready_ && Desktop::Get().workArea(screen) == expected;
    }
    bool ready() const { return ready_; }

private:
    Child child_;
    bool ready_ = false;
};

// A window the program showed, as the window manager has it.
struct Shown {
    QString name;
    QString id;     // its X window
    QRect inside;   // on the screen
    QRect frame;    // with the window manager's title bar and borders
    std::vector<std::pair<QString, QRect>> buttons;  // on the screen
    int listShown = -1;  // pixels of the column list shown (the main window's)
    QSize mapped;        // its inside's size as the X server first mapped it
};

std::optional<QRect> Inside(const QString& display, const QString& id)
{
    const auto out = Tool(QStringLiteral("xwininfo"), {"-display", display, "-id", id});
    if (!out) return std::nullopt;
    const auto value = [&](const char* label) {
        const QRegularExpression re(QString::fromLatin1(label) + QStringLiteral(R"(:\s*(-?\d+))"));
        const auto m = re.match(*out);
        return m.hasMatch() ? std::optional<int>(m.captured(1).toInt()) : std::nullopt;
    };
    const auto x = value("Absolute upper-left X"), y = value("Absolute upper-left Y"), w = value("Width"),
               h = value("Height");
    if (!x || !y || !w || !h) return std::nullopt;
    return QRect(*x, *y, *w, *h);
}

// The window's frame margins as the window manager publishes them.
std::optional<QMargins> Extents(const QString& display, const QString& id)
{
    const auto out = Tool(QStringLiteral("xprop"), {"-display", display, "-id", id, "_NET_FRAME_EXTENTS"});
    const QRegularExpression re(QStringLiteral(R"(=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+))"));
    const auto m = re.match(out.value_or(QString()));
    if (!m.hasMatch()) return std::nullopt;
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

// The child of the root window that holds the window `id` (its frame,
// where the window manager framed it); nothing where the X server does not
// say.
std::optional<QString> TopLevelOf(const QString& display, const QString& id)
{
    static const QRegularExpression root(QStringLiteral(R"(Root window id:\s*(0x[0-9a-f]+))"));
    static const QRegularExpression parent(QStringLiteral(R"(Parent window id:\s*(0x[0-9a-f]+))"));
    QString top = id;
    for (int depth = 0; depth < 10; ++depth) {
        const auto out = Tool(QStringLiteral("xwininfo"), {"-display", display, "-children", "-id", top});
        const auto r = root.match(out.value_or(QString()));
        const auto p = parent.match(out.value_or(QString()));
        if (!r.hasMatch() || !p.hasMatch()) return std::nullopt;
        if (p.captured(1) == r.captured(1)) break;
        top = p.captured(1);
    }
    return top;
}

// The frame around the window as the X server has it: the window manager's
// window that holds it (a child of the root), its border included.
std::optional<QRect> TreeFrame(const QString& display, const QString& id)
{
    const auto framed = TopLevelOf(display, id);
    if (!framed) return std::nullopt;
    const QString top = *framed;
    if (top == id) return std::nullopt;  // not framed yet
    const auto out = Tool(QStringLiteral("xwininfo"), {"-display", display, "-id", top});
    // xwininfo's upper-left is the border's outer corner; its width and
    // height are those inside the border.
    const auto inner = Inside(display, top);
    static const QRegularExpression border(QStringLiteral(R"(Border width:\s*(\d+))"));
    const auto b = border.match(out.value_or(QString()));
    if (!inner || !b.hasMatch()) return std::nullopt;
    const int bw = b.captured(1).toInt();
    return QRect(inner->topLeft(), inner->size() + QSize(2 * bw, 2 * bw));
}

// Reads the window until it stands still (two readings alike): its frame as
// the window manager publishes it, or, on the twm screen, as the X server
// has it.
bool ReadStill(const QString& display, Shown& w)
{
    const bool published = display != Desktop::Get().display(kTwmScreen);
    std::optional<QRect> last;
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired()) {
        const auto inside = Inside(display, w.id);
        const auto margins = published ? Extents(display, w.id) : std::optional<QMargins>(QMargins());
        const auto tree = published ? std::nullopt : TreeFrame(display, w.id);
        if (inside && margins && (published || tree)) {
            const QRect frame = published ? inside->marginsAdded(*margins) : *tree;
            if (last == frame) {
                w.inside = *inside;
                w.frame = frame;
                return true;
            }
            last = frame;
        }
        QThread::msleep(200);
    }
    return false;
}

class WindowPlaces : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Desktop::Get().unavailable().empty()) GTEST_SKIP() << Desktop::Get().unavailable();
        const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        home = MakeHome("places " + test);
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(home, ec);
    }

    fs::path SettingsFile() const { return home / "config" / "Vendra" / "SRC_Okv.conf"; }
    void KeepSettings(const std::map<QString, int>& values) const
    {
        fs::create_directories(SettingsFile().parent_path());
        QSettings s(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
        s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
        for (const auto& [k, v] : values) s.setValue(k, QString::number(v));
    }
    // A window's frame as a session left it (twips, 15 a pixel), under the
    // keys <prefix>Left, Top, Width and Height.
    void KeepFrame(const QString& prefix, const QRect& r) const
    {
        KeepSettings({{prefix + QStringLiteral("Left"), r.x() * 15},
                      {prefix + QStringLiteral("Top"), r.y() * 15},
                      {prefix + QStringLiteral("Width"), r.width() * 15},
                      {prefix + QStringLiteral("Height"), r.height() * 15}});
    }
    // The frame kept under those keys, in pixels; nothing where one is missing.
    std::optional<QRect> KeptFrame(const QString& prefix) const
    {
        int v[4] = {};
        const char* parts[] = {"Left", "Top", "Width", "Height"};
        for (int i = 0; i < 4; ++i) {
            const auto kept = Kept((prefix + QString::fromLatin1(parts[i])).toLatin1().constData());
            if (!kept) return std::nullopt;
            v[i] = kept->toInt() / 15;
        }
        return QRect(v[0], v[1], v[2], v[3]);
    }
    std::optional<QString> Kept(const char* key) const
    {
        const QSettings s(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
        const QVariant v = s.value(QStringLiteral("%1/%2").arg(model::kSettingsGroup, key));
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    }

    // One run of the program on `screen`, showing `windows` (driver.cpp's
    // names) one after another; `onShown` may work a window before it closes.
    std::vector<Shown> Run(int screen, const QString& windows, const std::function<void(Shown&)>& onShown = {},
                           bool printServer = false)
    {
        const QString display = Desktop::Get().display(screen);
        const fs::path go = home / "go";
        QProcessEnvironment extra;
        extra.insert(QStringLiteral("DISPLAY"), display);
        extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        extra.insert(QStringLiteral("KV_WINDOWS"), windows);
        extra.insert(QStringLiteral("KV_GO"), QString::fromStdString(go.string()));
        // The test's print server, or one that does not run: the printer
        // set-up says so.
        const fs::path server = printServer ? gServer->Socket() : home / "no print server";
        extra.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(server.string()));
        ProgramRun run(kProgram, {}, home, QStringLiteral("places"), {}, std::nullopt, extra);
        std::vector<Shown> out;
        if (!run.started()) {
            ADD_FAILURE() << "the program did not start";
            return out;
        }
        for (;;) {
            const auto told = [&] {
                const QStringList lines = run.driverLines();
                return lines.filter(QRegularExpression(QStringLiteral("^shown "))).size() > qsizetype(out.size()) ||
                       lines.contains(QStringLiteral("closing"));
            };
            if (!run.readUntil(told, 60'000)) {
                ADD_FAILURE() << "the program stopped short; standard error:\n" << run.errText().toStdString();
                return out;
            }
            const QStringList shownLines = run.driverLines().filter(QRegularExpression(QStringLiteral("^shown ")));
            if (shownLines.size() == qsizetype(out.size())) break;
            const QStringList parts = shownLines[qsizetype(out.size())].split(u' ');
            Shown w;
            w.name = parts.value(1);
            w.id = parts.value(2);
            if (!ReadStill(display, w)) ADD_FAILURE() << "the window manager never placed " << w.name.toStdString();
            static const QRegularExpression button(QStringLiteral(R"(^(-?\d+),(-?\d+),(\d+),(\d+)=(.*)$)"));
            w.listShown = parts.value(3).toInt();
            const QStringList mapped =
                run.driverLines().filter(QRegularExpression(QStringLiteral("^mapped ") + w.id + QStringLiteral(" ")));
            if (!mapped.isEmpty()) {
                const QStringList size = mapped.front().section(u' ', 2).split(u'x');
                w.mapped = QSize(size.value(0).toInt(), size.value(1).toInt());
            }
            for (const QString& b : parts.mid(4).join(u' ').split(u'|', Qt::SkipEmptyParts)) {
                const auto m = button.match(b);
                if (m.hasMatch())
                    w.buttons.emplace_back(m.captured(5), QRect(m.captured(1).toInt(), m.captured(2).toInt(),
                                                                 m.captured(3).toInt(), m.captured(4).toInt())
                                                              .translated(w.inside.topLeft()));
            }
            if (onShown) onShown(w);
            out.push_back(w);
            QFile f(QString::fromStdString(go.string()));
            f.open(QIODevice::WriteOnly);
        }
        EXPECT_TRUE(run.endsWithin(60'000)) << "it did not end after its close";
        return out;
    }

    fs::path home;
};

// xdotool on the screen `screen`, within 10 seconds.
bool Xdo(int screen, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), Desktop::Get().display(screen));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("xdotool"), args);
    const bool ok = p.waitForFinished(10'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
    }
    return ok;
}

// The pointer moved to `p` on the screen `screen` (a screen of its own on
// the X server: only a move that names it takes the pointer there).
bool MoveMouse(int screen, QPoint p)
{
    return Xdo(screen, {"mousemove", "--sync", "--screen", QString::number(screen), QString::number(p.x()),
                        QString::number(p.y())});
}

// The mouse, as a user works it on the screen `screen`: a drag with the
// left button, or with the right one while Alt is held (the window
// manager's resize from the nearest edge).
bool Drag(int screen, QPoint from, QPoint to, bool altRight = false)
{
    const QString button = altRight ? QStringLiteral("3") : QStringLiteral("1");
    bool ok = MoveMouse(screen, from) && (!altRight || Xdo(screen, {"keydown", "alt"}));
    ok = ok && Xdo(screen, {"mousedown", button});
    // In steps, as a hand moves, so that the window manager follows.
    for (int i = 1; ok && i <= 5; ++i) {
        QThread::msleep(50);
        ok = MoveMouse(screen, from + (to - from) * i / 5);
    }
    QThread::msleep(50);
    ok = Xdo(screen, {"mouseup", button}) && ok;
    return (!altRight || Xdo(screen, {"keyup", "alt"})) && ok;
}

// A double click on the window's title bar, which toggles maximising.
bool DoubleClickTitle(int screen, const Shown& w)
{
    const QPoint title(w.frame.center().x(), (w.frame.top() + w.inside.top()) / 2);
    return MoveMouse(screen, title) &&
           Xdo(screen, {"click", "--repeat", "2", "--delay", "80", "1"});
}

// Whether the window manager has the window maximised both ways
// (_NET_WM_STATE); nothing when it cannot be read.
std::optional<bool> Maximised(const QString& display, const QString& id)
{
    const auto out = Tool(QStringLiteral("xprop"), {"-display", display, "-id", id, "_NET_WM_STATE"});
    if (!out) return std::nullopt;
    return out->contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) &&
           out->contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ"));
}

// Polls until `holds`, within `ms`.
bool Until(const std::function<bool()>& holds, int ms = 20'000)
{
    const QDeadlineTimer deadline(ms);
    while (!holds()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(100);
    }
    return true;
}

// Started eight times without a move, the main window and the dialogs that
// keep their place (and the printer set-up, which the platform places) come
// back to the same pixels, frame and all; moved and resized once with the
// mouse, the main window comes back there.
TEST_F(WindowPlaces, EveryStartComesBackToTheSamePixelsAndAMovedWindowToWhereItWasLeft)
{
    const QString windows = QStringLiteral("main,print,stress,selectkv,setup");
    std::vector<Shown> first;
    for (int start = 1; start <= 8; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        const std::vector<Shown> shown = Run(kDesktopScreen, windows);
        ASSERT_EQ(shown.size(), 5u);
        if (start == 1) {
            first = shown;
            // The kept place is the frame's: the title bar is on the screen.
            EXPECT_GT(first[0].frame.top(), 0);
            EXPECT_GT(first[0].inside.top(), first[0].frame.top()) << "no frame drawn around the main window";
            continue;
        }
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].frame, first[i].frame) << shown[i].name.toStdString();
            EXPECT_EQ(shown[i].inside, first[i].inside) << shown[i].name.toStdString();
        }
    }

    // Dragged by its title bar and made taller by its bottom edge.
    QRect left;
    Run(kDesktopScreen, QStringLiteral("main"), [&](Shown& w) {
        const QPoint title(w.frame.center().x(), (w.frame.top() + w.inside.top()) / 2);
        ASSERT_TRUE(Drag(kDesktopScreen, title, title + QPoint(70, 45)));
        ASSERT_TRUE(ReadStill(Desktop::Get().display(kDesktopScreen), w));
        const QPoint edge(w.frame.center().x(), (w.inside.bottom() + w.frame.bottom()) / 2 + 1);
        ASSERT_TRUE(Drag(kDesktopScreen, edge, edge + QPoint(0, 60)));
        ASSERT_TRUE(ReadStill(Desktop::Get().display(kDesktopScreen), w));
        left = w.frame;
    });
    ASSERT_EQ(left.topLeft(), first[0].frame.topLeft() + QPoint(70, 45)) << "the drag did not move the window";
    ASSERT_EQ(left.height(), first[0].frame.height() + 60) << "the drag did not resize the window";
    const std::vector<Shown> again = Run(kDesktopScreen, QStringLiteral("main"));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].frame, left);
    EXPECT_EQ(Kept("MainTop"), QString::number((left.top()) * 15));
    EXPECT_EQ(Kept("MainHeight"), QString::number(left.height() * 15));
}

// Every core kept busy, twice over, for as long as it lives.
class BusyCores {
public:
    BusyCores()
    {
        const unsigned n = 2 * std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            spinners_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~BusyCores()
    {
        stop_ = true;
        for (std::thread& t : spinners_) t.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> spinners_;
};

// One start of the program as a user makes it on `screen`: the terms of use
// answered with a click on 同意する, the main window read once it stands
// still, then closed with Alt+F4 through the window manager. The driver
// only tells where things are (its "watch"). Nothing where a step failed
// (the failure added).
std::optional<Shown> UserStart(const fs::path& home, int screen, Shown* termsShown = nullptr)
{
    const QString display = Desktop::Get().display(screen);
    QProcessEnvironment extra;
    extra.insert(QStringLiteral("DISPLAY"), display);
    extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    extra.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString((home / "no print server").string()));
    ProgramRun run(kProgram, {}, home, QStringLiteral("watch"), {}, std::nullopt, extra);
    if (!run.started()) {
        ADD_FAILURE() << "the program did not start";
        return std::nullopt;
    }
    // The line of the driver's that begins with `prefix`.
    const auto told = [&](const QString& prefix) -> std::optional<QString> {
        const QStringList lines = run.driverLines().filter(QRegularExpression(QLatin1Char('^') + prefix + u' '));
        return lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.front().mid(prefix.size() + 1));
    };
    if (!run.readUntil([&] { return told(QStringLiteral("terms")).has_value(); }, 60'000)) {
        ADD_FAILURE() << "the terms of use never showed; standard error:\n" << run.errText().toStdString();
        return std::nullopt;
    }
    const QStringList terms = told(QStringLiteral("terms"))->split(u' ');
    const QStringList at = terms.value(1).split(u',');
    Shown termsWindow;
    termsWindow.id = terms.value(0);
    if (!ReadStill(display, termsWindow)) {
        ADD_FAILURE() << "the terms of use never stood still";
        return std::nullopt;
    }
    if (termsShown) *termsShown = termsWindow;
    const QPoint accept = termsWindow.inside.topLeft() + QRect(at.value(0).toInt(), at.value(1).toInt(),
                                                               at.value(2).toInt(), at.value(3).toInt())
                                                             .center();
    // The pointer may stand there already from the last start: moved without
    // waiting for it to move, the X server takes the click after the move.
    if (!Xdo(screen, {"mousemove", "--screen", QString::number(screen), QString::number(accept.x()),
                      QString::number(accept.y()), "click", "1"})) {
        ADD_FAILURE() << "the click on 同意する failed";
        return std::nullopt;
    }
    if (!run.readUntil([&] { return told(QStringLiteral("main")).has_value(); }, 60'000)) {
        ADD_FAILURE() << "the main window never came free of the terms; standard error:\n"
                      << run.errText().toStdString();
        return std::nullopt;
    }
    Shown main;
    main.name = QStringLiteral("main");
    main.id = *told(QStringLiteral("main"));
    if (!ReadStill(display, main)) ADD_FAILURE() << "the main window never stood still";
    if (const auto mapped = told(QStringLiteral("mapped ") + main.id)) {
        const QStringList size = mapped->split(u'x');
        main.mapped = QSize(size.value(0).toInt(), size.value(1).toInt());
    }
    EXPECT_TRUE(Xdo(screen, {"windowactivate", "--sync", main.id}) && Xdo(screen, {"key", "alt+F4"}))
        << "Alt+F4 could not be given to the main window";
    EXPECT_TRUE(run.endsWithin(60'000)) << "it did not end after Alt+F4";
    return main;
}

// Started as a user starts it, eight times with every core busy, the main
// window opens on the frame it was left with each time: mapped by the X
// server at the inside that frame leaves within the window manager's title
// bar and borders, not first as if it had none, and the frame kept as it was;
// the terms of use before it stand in its middle, frame on frame.
TEST_F(WindowPlaces, EveryUsersStartOnABusyMachineOpensTheMainWindowOnItsKeptFrame)
{
    const QRect kept(67, 33, 856, 727);
    KeepFrame(QStringLiteral("Main"), kept);
    const BusyCores busy;
    for (int start = 1; start <= 8; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        Shown terms;
        const auto main = UserStart(home, kDesktopScreen, &terms);
        ASSERT_TRUE(main);
        EXPECT_EQ(main->frame, kept);
        // The terms of use stand frame on frame in the middle of it.
        const QPoint off = terms.frame.center() - kept.center();
        EXPECT_LE(off.manhattanLength(), 2) << "terms at " << ::testing::PrintToString(terms.frame);
        EXPECT_EQ(main->mapped, main->inside.size()) << "mapped before its frame was known";
        EXPECT_EQ(KeptFrame(QStringLiteral("Main")), kept);
    }
}

// The program's windows as the window manager stacks them, the lowest first
// (decimal X window ids, as the driver tells them).
QStringList Stacking(int screen)
{
    const auto out = Tool(QStringLiteral("xprop"),
                          {"-display", Desktop::Get().display(screen), "-root", "_NET_CLIENT_LIST_STACKING"});
    QStringList ids;
    static const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = id.globalMatch(out.value_or(QString())); it.hasNext();)
        ids << QString::number(it.next().captured(0).toULongLong(nullptr, 16));
    return ids;
}

// Where a session on the desktop left the main window and the print preview.
const QRect kMainOnDesktop(399, 100, 856, 925);
const QRect kPreviewOnDesktop(600, 40, 1202, 1025);

// The printer whose queue the tests stop, for the program's runs.
QProcessEnvironment PrintingAt(const std::string& queue)
{
    QProcessEnvironment printing;
    printing.insert(QStringLiteral("CUPS_SERVER"), QString::fromStdString(gServer->Socket().string()));
    printing.insert(QStringLiteral("PRINTER"), QString::fromStdString(queue));
    return printing;
}

// A job told not printed (its queue stopped) by a run of the program in
// `home`, printed once that run has closed: the next start tells it in a box.
// Its number; 0 where that failed (the failure added).
int PrintedWhileClosed(const fs::path& home)
{
    const std::string queue = kStoppedQueue;
    if (std::system(("cupsdisable " + queue).c_str()) != 0) {
        ADD_FAILURE() << "the queue could not be stopped";
        return 0;
    }
    QProcessEnvironment first = PrintingAt(queue);
    first.insert(QStringLiteral("KV_COUNT"), QStringLiteral("1"));
    {
        ProgramRun run(kProgram, {}, home, QStringLiteral("print-failures"), {}, std::nullopt, first);
        if (!run.started() ||
            !run.readUntil([&] { return run.driverLines().contains(QStringLiteral("closing")); }, kStartMs) ||
            !run.endsWithin(60'000)) {
            ADD_FAILURE() << "the print was not told and closed; standard error:\n" << run.errText().toStdString();
            return 0;
        }
    }
    const int job = gServer->NewestJob(queue);
    if (job <= 0 || std::system(("cupsenable " + queue).c_str()) != 0 ||
        printtest::SettledState(*gServer, queue, job, std::chrono::seconds(30)) != IPP_JSTATE_COMPLETED) {
        ADD_FAILURE() << "the first run's print did not reach the server or did not print";
        return 0;
    }
    return job;
}

// A start on `screen` with a box to tell (PrintedWhileClosed): the box is
// asked for while the terms of use wait, then 同意する is clicked as a user
// clicks it. `shown` gets the box and the main window once both are mapped;
// where KV_GO is then made, the driver closes the box with OK and the main
// window.
void StartWithABox(const fs::path& home, int screen, const std::function<void(ProgramRun&, Shown&, Shown&)>& shown)
{
    const QString display = Desktop::Get().display(screen);
    QProcessEnvironment extra = PrintingAt(kStoppedQueue);
    extra.insert(QStringLiteral("DISPLAY"), display);
    extra.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    extra.insert(QStringLiteral("KV_GO"), QString::fromStdString((home / "go").string()));
    ProgramRun run(kProgram, {}, home, QStringLiteral("start-box-watch"), {}, std::nullopt, extra);
    ASSERT_TRUE(run.started());
    const auto told = [&](const QString& prefix) -> std::optional<QString> {
        const QStringList lines = run.driverLines().filter(QRegularExpression(QLatin1Char('^') + prefix + u' '));
        return lines.isEmpty() ? std::nullopt : std::optional<QString>(lines.front().mid(prefix.size() + 1));
    };
    ASSERT_TRUE(run.readUntil(
        [&] { return told(QStringLiteral("terms")) && run.driverLines().contains(QStringLiteral("asked box")); }, kStartMs))
        << "no terms and box; standard error:\n" << run.errText().toStdString();
    const QStringList terms = told(QStringLiteral("terms"))->split(u' ');
    const QStringList at = terms.value(1).split(u',');
    Shown termsWindow;
    termsWindow.id = terms.value(0);
    ASSERT_TRUE(ReadStill(display, termsWindow));
    const QPoint accept =
        termsWindow.inside.topLeft() +
        QRect(at.value(0).toInt(), at.value(1).toInt(), at.value(2).toInt(), at.value(3).toInt()).center();
    // The twm screen is the only one of its X server.
    const QString xScreen = QString::number(screen == kTwmScreen ? 0 : screen);
    ASSERT_TRUE(Xdo(screen, {"mousemove", "--screen", xScreen, QString::number(accept.x()), QString::number(accept.y()),
                             "click", "1"}));
    ASSERT_TRUE(run.readUntil(
        [&] { return told(QStringLiteral("box")).has_value() && told(QStringLiteral("main")).has_value(); }, 60'000))
        << "the box or the main window never showed; standard error:\n" << run.errText().toStdString();
    Shown box, main;
    box.id = *told(QStringLiteral("box"));
    main.id = *told(QStringLiteral("main"));
    ASSERT_TRUE(ReadStill(display, box)) << "box " << box.id.toStdString() << " inside "
                                         << ::testing::PrintToString(Inside(display, box.id)) << " extents "
                                         << (Extents(display, box.id) ? "yes" : "none") << "\n"
                                         << run.driverLines().join(u'\n').toStdString();
    ASSERT_TRUE(ReadStill(display, main));
    shown(run, box, main);
}

// The top-level windows of the X server (the window manager's frames), the
// lowest first, as decimal ids.
QStringList ServerStacking(const QString& display)
{
    const auto out = Tool(QStringLiteral("xwininfo"), {"-display", display, "-root", "-children"});
    QStringList ids;
    static const QRegularExpression child(QStringLiteral(R"(^\s+(0x[0-9a-fA-F]+) )"),
                                          QRegularExpression::MultilineOption);
    for (auto it = child.globalMatch(out.value_or(QString())); it.hasNext();)
        ids << QString::number(it.next().captured(1).toULongLong(nullptr, 16));
    // xwininfo lists the top first.
    std::reverse(ids.begin(), ids.end());
    return ids;
}

// The top-level window that holds the window `id`, as ServerStacking names it.
QString FrameOf(const QString& display, const QString& id)
{
    return QString::number(TopLevelOf(display, id).value_or(id).toULongLong(nullptr, 0));
}

// A job told not printed (its queue stopped) that printed while the program
// was closed is told in a box as the program starts. Asked for before the
// user has answered the terms of use, it shows once they are answered, over
// the main window in the window manager's stacking and the X server's, and
// stays there, a click on the main window taken.
TEST_F(WindowPlaces, ABoxAtTheStartStandsOverTheMainWindowOnceTheTermsAreAnswered)
{
    ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
    ASSERT_GT(PrintedWhileClosed(home), 0);
    const int screen = kDesktopScreen;
    const QString display = Desktop::Get().display(screen);
    StartWithABox(home, screen, [&](ProgramRun&, Shown& box, Shown& main) {
        const auto over = [&] {
            const QStringList stack = Stacking(screen);
            const QStringList server = ServerStacking(display);
            return stack.contains(main.id) && stack.indexOf(box.id) > stack.indexOf(main.id) &&
                   server.indexOf(FrameOf(display, box.id)) > server.indexOf(FrameOf(display, main.id));
        };
        EXPECT_TRUE(Until(over)) << "stacking " << Stacking(screen).join(u' ').toStdString() << ", box "
                                 << box.id.toStdString() << ", main " << main.id.toStdString();
        const QRect uncovered = main.inside.adjusted(4, 4, -4, -4);
        const QPoint click = box.frame.contains(uncovered.topLeft()) ? uncovered.bottomRight() : uncovered.topLeft();
        EXPECT_TRUE(Xdo(screen, {"mousemove", "--screen", QString::number(screen), QString::number(click.x()),
                                 QString::number(click.y()), "click", "1"}));
        ASSERT_TRUE(ReadStill(display, main));
        EXPECT_TRUE(over()) << "stacking " << Stacking(screen).join(u' ').toStdString();
    });
}

// Under twm on a small screen, a start with a box to tell gives the main
// window the frame a start without one gives it, its title bar on the
// screen, under the box; its close keeps the place the user left, not the
// one fitted to this screen.
TEST_F(WindowPlaces, UnderTwmAStartWithABoxOpensTheMainWindowOnTheFrameOfAStartWithout)
{
    if (!Desktop::Get().twmUnavailable().empty()) GTEST_SKIP() << Desktop::Get().twmUnavailable();
    ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
    const QString display = Desktop::Get().display(kTwmScreen);
    KeepFrame(QStringLiteral("Main"), kMainOnDesktop);
    const std::vector<Shown> without = Run(kTwmScreen, QStringLiteral("main"));
    ASSERT_EQ(without.size(), 1u);
    // Its width is the window's own on this screen; its place the user's.
    const auto keptWithout = KeptFrame(QStringLiteral("Main"));
    ASSERT_TRUE(keptWithout);
    ASSERT_EQ(keptWithout->topLeft(), kMainOnDesktop.topLeft());
    ASSERT_GT(PrintedWhileClosed(home), 0);
    // As the desktop's session left it.
    KeepFrame(QStringLiteral("Main"), kMainOnDesktop);
    StartWithABox(home, kTwmScreen, [&](ProgramRun& run, Shown& box, Shown& main) {
        EXPECT_EQ(main.frame, without[0].frame);
        EXPECT_EQ(main.inside, without[0].inside);
        const QStringList server = ServerStacking(display);
        EXPECT_GT(server.indexOf(FrameOf(display, box.id)), server.indexOf(FrameOf(display, main.id)))
            << server.join(u' ').toStdString();
        QFile go(QString::fromStdString((home / "go").string()));
        go.open(QIODevice::WriteOnly);
        go.close();
        EXPECT_TRUE(run.endsWithin(60'000)) << run.errText().toStdString();
    });
    EXPECT_EQ(KeptFrame(QStringLiteral("Main")), keptWithout);
}


// A run on the laptop fits both windows to its screen. Left as they were
// there, neither fitted frame is kept and both come back on the desktop where
// they were. Of a window the user moves or resizes there, what the user
// changed is kept: the main window's new place with its size, the preview's
// new size with its place.
TEST_F(WindowPlaces, ARunOnASmallScreenKeepsOnlyWhatTheUserChanged)
{
    KeepFrame(QStringLiteral("Main"), kMainOnDesktop);
    KeepFrame(QStringLiteral("PrView"), kPreviewOnDesktop);
    std::vector<Shown> shown = Run(kLaptopScreen, QStringLiteral("main,preview"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].frame, QRect(399, 0, 856, 768));
    EXPECT_EQ(shown[1].frame, QRect(164, 0, 1202, 768));
    EXPECT_EQ(KeptFrame(QStringLiteral("Main")), kMainOnDesktop);
    EXPECT_EQ(KeptFrame(QStringLiteral("PrView")), kPreviewOnDesktop);

    shown = Run(kDesktopScreen, QStringLiteral("main,preview"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].frame, kMainOnDesktop);
    EXPECT_EQ(shown[1].frame, kPreviewOnDesktop);

    const QString laptop = Desktop::Get().display(kLaptopScreen);
    QRect moved, shortened;
    Run(kLaptopScreen, QStringLiteral("main,preview"), [&](Shown& w) {
        if (w.name == u"main") {
            const QPoint title(w.frame.center().x(), (w.frame.top() + w.inside.top()) / 2);
            ASSERT_TRUE(Drag(kLaptopScreen, title, title - QPoint(150, 0)));
            ASSERT_TRUE(ReadStill(laptop, w));
            moved = w.frame;
        } else {
            const QPoint edge(w.frame.center().x(), (w.inside.bottom() + w.frame.bottom()) / 2 + 1);
            ASSERT_TRUE(Drag(kLaptopScreen, edge, edge - QPoint(0, 68)));
            ASSERT_TRUE(ReadStill(laptop, w));
            shortened = w.frame;
        }
    });
    ASSERT_EQ(moved, QRect(249, 0, 856, 768)) << "the drag did not move the main window";
    ASSERT_EQ(shortened, QRect(164, 0, 1202, 700)) << "the drag did not make the preview shorter";
    EXPECT_EQ(KeptFrame(QStringLiteral("Main")), QRect(moved.topLeft(), kMainOnDesktop.size()));
    EXPECT_EQ(KeptFrame(QStringLiteral("PrView")), QRect(kPreviewOnDesktop.topLeft(), shortened.size()));
}

// The windows that keep a maximised state: the main window and the print
// preview.
struct Maximisable {
    const char* window;  // driver.cpp's name
    const char* prefix;  // of its place keys
    const char* stateKey;
    QRect normal;
};
const Maximisable kMaximisable[] = {
    {"main", "Main", "MainWindowState", kMainOnDesktop},
    {"preview", "PrView", "PrViewWindowState", kPreviewOnDesktop},
};

// Maximised by a double click on its title bar, the main window (and the
// print preview alike) keeps its normal frame and the state, and comes back
// maximised start after start; a double click there gives the earlier normal
// frame back, which the next start keeps.
TEST_F(WindowPlaces, AMaximisedWindowComesBackMaximisedOverItsNormalFrame)
{
    const auto& cases = kMaximisable;
    const QString display = Desktop::Get().display(kDesktopScreen);
    const QRect area = Desktop::Get().workArea(kDesktopScreen).value_or(QRect());
    const auto maximised = [&](const Shown& w) { return Maximised(display, w.id).value_or(false); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        const QString window = QString::fromLatin1(c.window);
        const QString prefix = QString::fromLatin1(c.prefix);
        KeepFrame(prefix, c.normal);
        std::vector<Shown> shown = Run(kDesktopScreen, window, [&](Shown& w) {
            ASSERT_EQ(w.frame, c.normal);
            ASSERT_TRUE(DoubleClickTitle(kDesktopScreen, w));
            ASSERT_TRUE(Until([&] { return maximised(w); })) << "the window manager did not maximise the window";
            ASSERT_TRUE(ReadStill(display, w));
        });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(Kept(c.stateKey), QStringLiteral("2"));
        EXPECT_EQ(KeptFrame(prefix), c.normal);

        QRect normal;
        for (int start = 2; start <= 4; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            shown = Run(kDesktopScreen, window, [&](Shown& w) {
                EXPECT_TRUE(Until([&] { return maximised(w); })) << "not maximised";
                ASSERT_TRUE(ReadStill(display, w));
                EXPECT_EQ(w.frame, area);
                if (start < 4) return;
                ASSERT_TRUE(DoubleClickTitle(kDesktopScreen, w));
                EXPECT_TRUE(Until([&] { return !maximised(w); })) << "the window manager did not restore the window";
                // The window manager restores it first to the frame it was
                // given before its margins were known; the program then
                // puts it where it was placed.
                Until([&] { return ReadStill(display, w) && w.frame == c.normal; });
                normal = w.frame;
            });
            ASSERT_EQ(shown.size(), 1u);
        }
        EXPECT_EQ(normal, c.normal);
        EXPECT_EQ(Kept(c.stateKey), QStringLiteral("0"));
        shown = Run(kDesktopScreen, window, [&](Shown& w) { EXPECT_FALSE(maximised(w)); });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].frame, c.normal);
    }
}

// A window kept maximised opens maximised: the X server maps it at the
// maximised size, with no normal frame shown (and painted) first.
TEST_F(WindowPlaces, AWindowKeptMaximisedIsMappedMaximisedWithNoNormalFrameFirst)
{
    const auto& cases = kMaximisable;
    const QString display = Desktop::Get().display(kDesktopScreen);
    const QRect area = Desktop::Get().workArea(kDesktopScreen).value_or(QRect());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        KeepFrame(QString::fromLatin1(c.prefix), c.normal);
        KeepSettings({{QString::fromLatin1(c.stateKey), 2}});
        const std::vector<Shown> shown = Run(kDesktopScreen, QString::fromLatin1(c.window), [&](Shown& w) {
            EXPECT_TRUE(Until([&] { return Maximised(display, w.id).value_or(false); })) << "not maximised";
            ASSERT_TRUE(ReadStill(display, w));
            EXPECT_EQ(w.frame, area);
            ASSERT_TRUE(w.mapped.isValid()) << "the driver never saw the window mapped";
            EXPECT_EQ(w.mapped, w.inside.size()) << "mapped at " << w.mapped.width() << "x" << w.mapped.height()
                                                 << ", not at its maximised size";
        });
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(Kept(c.stateKey), QStringLiteral("2"));
        EXPECT_EQ(KeptFrame(QString::fromLatin1(c.prefix)), c.normal);
    }
}

// Sizes kept larger than the screen (left by a fault) open within it, start
// after start, on the desktop and on the laptop. A window the user makes
// taller than the screen (moved down, then its top edge dragged up past the
// screen's) is kept as large as the screen's available area.
TEST_F(WindowPlaces, NoWindowIsKeptOrOpenedLargerThanItsScreen)
{
    for (const int screen : {kDesktopScreen, kLaptopScreen}) {
        SCOPED_TRACE("screen " + std::to_string(screen));
        KeepFrame(QStringLiteral("Main"), {0, 0, 1713, 2184});
        KeepFrame(QStringLiteral("PrView"), {-100, -50, 3000, 2500});
        const QRect area = Desktop::Get().workArea(screen).value_or(QRect());
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            const std::vector<Shown> shown = Run(screen, QStringLiteral("main,preview"));
            ASSERT_EQ(shown.size(), 2u);
            for (const Shown& w : shown)
                EXPECT_TRUE(area.contains(w.frame)) << w.name.toStdString() << ": frame " << ::testing::PrintToString(w.frame);
        }
    }

    const QString laptop = Desktop::Get().display(kLaptopScreen);
    const QRect area = Desktop::Get().workArea(kLaptopScreen).value_or(QRect());
    QRect made;
    Run(kLaptopScreen, QStringLiteral("preview"), [&](Shown& w) {
        const QPoint title(w.frame.center().x(), (w.frame.top() + w.inside.top()) / 2);
        ASSERT_TRUE(Drag(kLaptopScreen, title, title + QPoint(0, 100)));
        ASSERT_TRUE(ReadStill(laptop, w));
        const QPoint nearTop(w.frame.center().x(), w.frame.top() + 40);
        ASSERT_TRUE(Drag(kLaptopScreen, nearTop, nearTop - QPoint(0, 150), true));
        ASSERT_TRUE(ReadStill(laptop, w));
        made = w.frame;
    });
    ASSERT_GT(made.height(), area.height()) << "the drags did not make the preview taller than the screen";
    const auto kept = KeptFrame(QStringLiteral("PrView"));
    ASSERT_TRUE(kept);
    EXPECT_TRUE(area.contains(*kept)) << "kept " << ::testing::PrintToString(*kept);
    EXPECT_EQ(kept->size(), QSize(made.width(), area.height()));
}

// Under twm, which frames windows and publishes no frame, a dialog kept at
// an 800x600 screen's bottom right stands there with its whole frame on the
// screen, not below its edge; the program's first start there puts the main
// window's whole frame, title bar and border, on the screen, as large as it.
// twm draws no title bar over a dialog: its frame is its border.
TEST_F(WindowPlaces, UnderAWindowManagerThatPublishesNoFrameEveryFrameLiesOnTheScreen)
{
    if (!Desktop::Get().twmUnavailable().empty()) GTEST_SKIP() << Desktop::Get().twmUnavailable();
    const QRect screen(QPoint(0, 0), kScreens[kTwmScreen]);
    KeepSettings({{QStringLiteral("PrLeft"), 790 * 15}, {QStringLiteral("PrTop"), 590 * 15}});
    const std::vector<Shown> shown = Run(kTwmScreen, QStringLiteral("main,print"));
    ASSERT_EQ(shown.size(), 2u);
    const Shown& main = shown[0];
    EXPECT_GT(main.inside.top() - main.frame.top(), 10) << "no title bar over the main window";
    EXPECT_EQ(main.frame, screen) << "the main window's whole frame on the screen, as large as it";
    EXPECT_TRUE(screen.contains(shown[1].frame)) << "print: frame " << ::testing::PrintToString(shown[1].frame);
}

// On a laptop's screen under a desktop panel, the print server slow to
// answer: the printer set-up grows when its printer's settings arrive with
// its top where it stood (the list does not move under the pointer), within
// the screen; moved by the user and closed with 決定, it opens again where
// the user left it.
TEST_F(WindowPlaces, ThePrinterSetUpKeepsItsTopWhenItsSettingsComeLateAndReopensWhereTheUserLeftIt)
{
    ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
    const Panel panel(kLaptopScreen);
    ASSERT_TRUE(panel.ready()) << "the desktop panel did not reserve its part of the screen";
    const QRect area(0, 0, kScreens[kLaptopScreen].width(), kScreens[kLaptopScreen].height() - kPanelHeight);
    const QString laptop = Desktop::Get().display(kLaptopScreen);
    // The server answers again whatever becomes of the test.
    struct Resume {
        ~Resume() { gServer->Signal(SIGCONT); }
    } resume;
    QRect opened, grown, moved, reopened;
    const std::vector<Shown> shown = Run(
        kLaptopScreen, QStringLiteral("main,setup-late,setup"),
        [&](Shown& w) {
            if (w.name == u"main") {
                // Silent from now on, until the set-up stands.
                gServer->Signal(SIGSTOP);
            } else if (w.name == u"setup-late") {
                opened = w.frame;
                gServer->Signal(SIGCONT);
                Until([&] { return ReadStill(laptop, w) && w.frame.height() > opened.height(); }, 60'000);
                grown = w.frame;
                // Dragged by its title bar to the top of the screen, right.
                const QPoint title(w.frame.center().x(), (w.frame.top() + w.inside.top()) / 2);
                ASSERT_TRUE(Drag(kLaptopScreen, title, title + QPoint(500 - w.frame.left(), -w.frame.top())));
                ASSERT_TRUE(ReadStill(laptop, w));
                moved = w.frame;
            } else {
                reopened = w.frame;
            }
        },
        true);
    ASSERT_EQ(shown.size(), 3u);
    ASSERT_GT(grown.height(), opened.height()) << "it never grew: " << ::testing::PrintToString(opened);
    EXPECT_EQ(grown.top(), opened.top()) << "opened at " << ::testing::PrintToString(opened) << ", grown to "
                                         << ::testing::PrintToString(grown);
    EXPECT_TRUE(area.contains(grown)) << "grown to " << ::testing::PrintToString(grown);
    ASSERT_EQ(moved.topLeft(), QPoint(500, 0)) << "the drag did not move it";
    EXPECT_EQ(reopened.topLeft(), moved.topLeft()) << "reopened at " << ::testing::PrintToString(reopened);
}

// The small screens, bare and with a desktop panel along the bottom.
struct SmallScreen {
    const char* what;
    int screen;
    bool panel;
};
constexpr SmallScreen kSmallScreens[] = {
    {"laptop", kLaptopScreen, false},
    {"netbook", kNetbookScreen, false},
    {"laptop with a panel", kLaptopScreen, true},
    {"netbook with a panel", kNetbookScreen, true},
};

class SmallScreens : public WindowPlaces {
protected:
    // Where a session on the large screen left the windows (twips, 15 a pixel).
    void KeepLargeScreenSession() const
    {
        KeepSettings({{QStringLiteral("MainLeft"), 900 * 15},
                      {QStringLiteral("MainTop"), 30 * 15},
                      {QStringLiteral("MainWidth"), 856 * 15},
                      {QStringLiteral("MainHeight"), 1040 * 15},
                      {QStringLiteral("PrLeft"), 1500 * 15},
                      {QStringLiteral("PrTop"), 700 * 15},
                      {QStringLiteral("PrViewLeft"), 60 * 15},
                      {QStringLiteral("PrViewTop"), 20 * 15},
                      {QStringLiteral("PrViewWidth"), 1800 * 15},
                      {QStringLiteral("PrViewHeight"), 1050 * 15},
                      {QStringLiteral("SelKVLeft"), 950 * 15},
                      {QStringLiteral("SelKVTop"), 470 * 15}});
    }
    // Shows `windows` on each small screen after a session on the large one:
    // each lies inside the screen's available area with its frame, its
    // buttons whole on it, and the main window's column list keeps its
    // heading and three rows.
    void ExpectInside(const QString& windows, std::size_t count, bool printServer)
    {
        for (const SmallScreen& c : kSmallScreens) {
            SCOPED_TRACE(c.what);
            KeepLargeScreenSession();
            std::unique_ptr<Panel> panel;
            if (c.panel) {
                panel = std::make_unique<Panel>(c.screen);
                ASSERT_TRUE(panel->ready()) << "the desktop panel did not reserve its part of the screen";
            }
            const QSize size = kScreens[c.screen];
            const QRect area(0, 0, size.width(), size.height() - (c.panel ? kPanelHeight : 0));
            const std::vector<Shown> shown = Run(c.screen, windows, {}, printServer);
            ASSERT_EQ(shown.size(), count);
            for (const Shown& w : shown) ExpectWithin(area, w);
        }
    }
    // The window lies inside `area` with its frame, its title bar drawn, its
    // buttons whole there; the main window's column list keeps its heading
    // and three rows.
    static void ExpectWithin(const QRect& area, const Shown& w)
    {
        EXPECT_TRUE(area.contains(w.frame)) << w.name.toStdString() << ": frame " << ::testing::PrintToString(w.frame);
        EXPECT_GT(w.inside.top(), w.frame.top()) << w.name.toStdString() << ": no title bar";
        EXPECT_FALSE(w.buttons.empty()) << w.name.toStdString();
        for (const auto& [text, rect] : w.buttons)
            EXPECT_TRUE(area.contains(rect) && w.inside.contains(rect))
                << w.name.toStdString() << ": " << text.toStdString() << " at " << ::testing::PrintToString(rect)
                << ", its inside " << ::testing::PrintToString(w.inside) << ", its frame "
                << ::testing::PrintToString(w.frame);
        if (w.name == u"main") EXPECT_GE(w.listShown, 4 * kListRowPx);
    }
};

// After a session on a 1920x1080 screen, every window opens on a laptop's
// and a netbook's screen with its frame and its buttons on it, also where a
// desktop panel reserves the bottom of the screen; the print server does
// not run.
TEST_F(SmallScreens, AfterASessionOnALargeScreenEveryWindowLiesInsideASmallOneWithItsFrameAndButtons)
{
    ExpectInside(QStringLiteral("main,print,preview,setup,selectkv"), 5, false);
}

// The printer set-up with a print server, its printer's settings shown.
TEST_F(SmallScreens, ThePrinterSetUpWithAPrintServerLiesInsideASmallScreenWithItsFrameAndButtons)
{
    ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
    ExpectInside(QStringLiteral("setup"), 1, true);
}

// With every core busy, twice over, each window the program places opens on
// a laptop's screen under a desktop panel with its frame, its title bar and
// its buttons on it, on the same frame start after start: placed with the
// frame the window manager gives it, whenever its answer comes.
TEST_F(SmallScreens, OnABusyMachineEveryWindowOpensOnTheSameFrameInsideASmallScreen)
{
    ASSERT_TRUE(gServer->Reason().empty()) << "the test's print server did not start: " << gServer->Reason();
    const Panel panel(kLaptopScreen);
    ASSERT_TRUE(panel.ready()) << "the desktop panel did not reserve its part of the screen";
    const QRect area(0, 0, kScreens[kLaptopScreen].width(), kScreens[kLaptopScreen].height() - kPanelHeight);
    const BusyCores busy;
    std::vector<Shown> first;
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        KeepLargeScreenSession();
        const std::vector<Shown> shown = Run(kLaptopScreen, QStringLiteral("main,print,preview,setup,selectkv"), {}, true);
        ASSERT_EQ(shown.size(), 5u);
        for (const Shown& w : shown) ExpectWithin(area, w);
        if (start == 1) {
            first = shown;
            continue;
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(shown[i].frame, first[i].frame) << shown[i].name.toStdString();
    }
}

}  // namespace
