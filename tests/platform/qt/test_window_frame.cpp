// A window's frame on an X server of the test's own (Xvfb). Asked before the
// window shows, with no window manager running: the root names
// _NET_REQUEST_FRAME_EXTENTS as one that has gone away in a session that goes
// on leaves it, and the test itself plays a window manager that answers where
// one is wanted. Read once shown, under real window managers: twm, which
// frames windows and publishes no frame, and openbox, which publishes it.
#include "platform/qt/window_frame.h"
#include "platform/qt/qt_user_interface.h"
#include "tests/platform/qt/on_modal.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QPointer>
#include <algorithm>

// The test's X screen: a laptop's, unless built for another.
#ifndef KV_TEST_SCREEN
#define KV_TEST_SCREEN "1366x768x24"
#endif

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <ostream>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Rectangles in failures, as x,y wxh.
inline void PrintTo(const QRect& r, std::ostream* os)
{
    *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace {

std::string gUnavailable;

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// A connection of the test's to the server the program's windows are on.
class Connection {
public:
    Connection() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Connection() { xcb_disconnect(c_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    xcb_connection_t* get() const { return c_; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }
    // Everything sent so far has been done by the server.
    void sync() const { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

private:
    xcb_connection_t* c_;
};

class FrameRequest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
        // The root says a window manager answers frame requests, and names a
        // check window that names itself, as a running one does.
        const xcb_atom_t request = Atom(x.get(), "_NET_REQUEST_FRAME_EXTENTS");
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), Atom(x.get(), "_NET_SUPPORTED"), XCB_ATOM_ATOM,
                            32, 1, &request);
        check = xcb_generate_id(x.get());
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, check, x.root(), -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        NameCheck(x.root(), check);
        NameCheck(check, check);
        x.sync();
    }
    void TearDown() override
    {
        if (!gUnavailable.empty()) return;
        xcb_delete_property(x.get(), x.root(), Atom(x.get(), "_NET_SUPPORTED"));
        xcb_delete_property(x.get(), x.root(), Atom(x.get(), "_NET_SUPPORTING_WM_CHECK"));
        if (check != XCB_WINDOW_NONE) xcb_destroy_window(x.get(), check);
        x.sync();
    }

public:
    void NameCheck(xcb_window_t on, xcb_window_t named)
    {
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, on, Atom(x.get(), "_NET_SUPPORTING_WM_CHECK"),
                            XCB_ATOM_WINDOW, 32, 1, &named);
    }
    Connection x;
    xcb_window_t check = XCB_WINDOW_NONE;
};

// No window manager answers: the ask waits out its bound (two seconds) with
// a single look at the frame's property, not one every few milliseconds.
TEST_F(FrameRequest, WithNoWindowManagerToAnswerTheAskWaitsWithoutLookingAgain)
{
    QWindow window;
    window.create();
    const auto before = vbqt::FrameExtentsReads();
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(vbqt::AskFrameExtents(window));
    EXPECT_GE(waited.elapsed(), 1900) << "it did not wait for an answer";
    EXPECT_LE(vbqt::FrameExtentsReads() - before, 1u);
}

// A root whose _NET_SUPPORTED names the frame request but whose window
// manager is not running (it died, or its check window is not its own): the
// frame is not asked for, so nothing is waited for, the property never read.
TEST_F(FrameRequest, WithoutARunningWindowManagerNothingIsAskedNorWaitedFor)
{
    struct Case {
        const char* what;
        std::function<void(FrameRequest&)> make;
    };
    const Case cases[] = {
        {"no check window named", [](FrameRequest& t) {
             xcb_delete_property(t.x.get(), t.x.root(), Atom(t.x.get(), "_NET_SUPPORTING_WM_CHECK"));
         }},
        {"the check window gone", [](FrameRequest& t) {
             xcb_destroy_window(t.x.get(), t.check);
             t.check = XCB_WINDOW_NONE;
         }},
        {"the check window names another", [](FrameRequest& t) { t.NameCheck(t.check, t.x.root()); }},
        {"the check window names none", [](FrameRequest& t) {
             xcb_delete_property(t.x.get(), t.check, Atom(t.x.get(), "_NET_SUPPORTING_WM_CHECK"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        c.make(*this);
        x.sync();
        QWindow window;
        window.create();
        const auto before = vbqt::FrameExtentsReads();
        EXPECT_FALSE(vbqt::AskFrameExtents(window));
        EXPECT_EQ(vbqt::FrameExtentsReads() - before, 0u) << "asked and waited for an answer";
    }
}

// A window manager that answers: its frame comes back as it wrote it
// (left, right, top, bottom), read once the property changed.
TEST_F(FrameRequest, TheWindowManagersAnswerIsTheFrame)
{
    Connection manager;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(manager.get(), manager.root(), XCB_CW_EVENT_MASK, &mask);
    manager.sync();
    const xcb_atom_t request = Atom(manager.get(), "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = Atom(manager.get(), "_NET_FRAME_EXTENTS");
    std::thread answers([&] {
        while (xcb_generic_event_t* e = xcb_wait_for_event(manager.get())) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            const bool asked = (e->response_type & 0x7f) == XCB_CLIENT_MESSAGE && m->type == request;
            if (asked) {
                const uint32_t frame[] = {4, 5, 22, 6};
                xcb_change_property(manager.get(), XCB_PROP_MODE_REPLACE, m->window, extents, XCB_ATOM_CARDINAL, 32,
                                    4, frame);
                xcb_flush(manager.get());
            }
            std::free(e);
            if (asked) return;
        }
    });
    QWindow window;
    window.create();
    const auto before = vbqt::FrameExtentsReads();
    EXPECT_EQ(vbqt::AskFrameExtents(window), QMargins(4, 22, 5, 6));
    EXPECT_LE(vbqt::FrameExtentsReads() - before, 2u);
    answers.join();
}

// A window manager of the test's on its X server, for one test: ended (and
// the folder it writes in removed) when the test ends, failed or not.
class WindowManager {
public:
    explicit WindowManager(const char* program)
    {
        if (std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) != 0) {
            missing_ = std::string(program) + " is not installed (scripts/deps.sh installs it)";
            return;
        }
        const std::string home = home_.path().toStdString();
        // twm places a window with no place of its own where the user
        // clicks: here where it says, or anywhere; it gives a box a title
        // bar, as a desktop's twm does; and its fonts are the one the X
        // server has built in.
        if (std::strcmp(program, "twm") == 0)
            if (std::FILE* rc = std::fopen((home + "/.twmrc").c_str(), "w")) {
                std::fputs("RandomPlacement\nUsePPosition \"on\"\nDecorateTransients\n", rc);
                for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
                    std::fprintf(rc, "%s \"fixed\"\n", font);
                std::fclose(rc);
            }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::setenv("HOME", home.c_str(), 1);
            ::setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
            ::setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, 0);
            ::dup2(null, 1);
            ::dup2(null, 2);
            if (std::strcmp(program, "openbox") == 0)
                ::execlp(program, program, "--sm-disable", static_cast<char*>(nullptr));
            else
                ::execlp(program, program, static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~WindowManager()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 250 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) ::usleep(20'000);
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    const std::string& missing() const { return missing_; }
    pid_t pid() const { return pid_; }

private:
    QTemporaryDir home_;
    std::string missing_;
    pid_t pid_ = -1;
};

// The window's frame as the X server has it: the window manager's window
// that holds it, border and all, around the window's inside.
std::optional<QMargins> TrueMargins(const Connection& x, xcb_window_t window)
{
    xcb_window_t top = window;
    for (;;) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), top), nullptr);
        if (!t) return std::nullopt;
        const xcb_window_t parent = t->parent;
        const xcb_window_t root = t->root;
        std::free(t);
        if (parent == root) break;
        top = parent;
    }
    if (top == window) return std::nullopt;  // not framed (yet)
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), top), nullptr);
    xcb_get_geometry_reply_t* in = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr);
    xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(
        x.get(), xcb_translate_coordinates(x.get(), window, x.root(), 0, 0), nullptr);
    std::optional<QMargins> m;
    if (g && in && at) {
        const QRect outer(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width);
        const QRect inside(at->dst_x, at->dst_y, in->width, in->height);
        m = QMargins(inside.left() - outer.left(), inside.top() - outer.top(), outer.right() - inside.right(),
                     outer.bottom() - inside.bottom());
    }
    std::free(g);
    std::free(in);
    std::free(at);
    return m;
}

// The window's frame as the X server has it once it stands (two readings
// alike), shown and framed by the window manager.
std::optional<QRect> StandingFrame(const Connection& x, QWidget& window, bool framed = true)
{
    std::optional<QRect> last;
    std::optional<QRect> stood;
    (void)QTest::qWaitFor(
        [&] {
            std::optional<QRect> now;
            if (window.testAttribute(Qt::WA_Mapped)) {
                const auto id = static_cast<xcb_window_t>(window.winId());
                xcb_translate_coordinates_reply_t* at =
                    xcb_translate_coordinates_reply(x.get(), xcb_translate_coordinates(x.get(), id, x.root(), 0, 0), nullptr);
                xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), id), nullptr);
                auto m = TrueMargins(x, id);
                if (!framed && !m) m = QMargins();
                if (at && g && m && (!framed || !m->isNull()))
                    now = QRect(at->dst_x, at->dst_y, g->width, g->height).marginsAdded(*m);
                std::free(at);
                std::free(g);
            }
            if (now && now == last) stood = now;
            last = now;
            return stood.has_value();
        },
        20'000);
    return stood;
}

// The window the boxes stand over, at `at`, once the window manager framed it.
bool ShowOwner(const Connection& x, QWidget& owner, QPoint at)
{
    owner.setWindowTitle(QStringLiteral("owner"));
    owner.resize(280, 160);
    owner.move(at);
    owner.show();
    return StandingFrame(x, owner).has_value();
}

// A window shown under the window manager, framed by it: its frame's
// margins as the X server has them.
std::optional<QMargins> ShowFramed(const Connection& x, QWidget& window)
{
    window.resize(320, 200);
    window.show();
    if (!StandingFrame(x, window)) return std::nullopt;
    return TrueMargins(x, static_cast<xcb_window_t>(window.winId()));
}

// Under a window manager that frames windows and publishes no frame (twm), a
// shown window's margins are the platform's reading of its frame: the title
// bar and borders as they stand, not none.
TEST(FrameShown, UnderAWindowManagerThatPublishesNoFrameItIsThePlatformsReading)
{
    if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
    const WindowManager twm("twm");
    if (!twm.missing().empty()) GTEST_SKIP() << twm.missing();
    Connection x;
    // A window of its own (a dialog of none gets no title bar from twm).
    QWidget window;
    const auto truth = ShowFramed(x, window);
    ASSERT_TRUE(truth) << "twm never framed the window";
    // The platform reads the frame from the window manager's windows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.windowHandle()->frameMargins() == *truth; }, 20'000))
        << "the platform never read the frame";
    EXPECT_EQ(vbqt::FrameMargins(window), *truth);
    EXPECT_EQ(vbqt::FrameGeometry(window), window.geometry().marginsAdded(*truth));
}

// Under openbox, which publishes each window's frame, a shown window's
// margins are the ones it publishes (_NET_FRAME_EXTENTS), even where the
// platform reads others; here the test writes margins the platform cannot
// have read.
TEST(FrameShown, UnderAWindowManagerThatPublishesTheFrameItIsThePublishedOne)
{
    if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
    const WindowManager openbox("openbox");
    if (!openbox.missing().empty()) GTEST_SKIP() << openbox.missing();
    Connection x;
    QDialog dialog;
    ASSERT_TRUE(ShowFramed(x, dialog)) << "openbox never framed the window";
    const auto id = static_cast<xcb_window_t>(dialog.winId());
    const xcb_atom_t extents = Atom(x.get(), "_NET_FRAME_EXTENTS");
    const auto published = [&] {
        xcb_get_property_reply_t* r =
            xcb_get_property_reply(x.get(), xcb_get_property(x.get(), 0, id, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
        const bool there = r && xcb_get_property_value_length(r) == 16;
        std::free(r);
        return there;
    };
    ASSERT_TRUE(QTest::qWaitFor(published, 20'000)) << "openbox never published the frame";
    // The platform keeps its reading of the frame until it has taken the
    // property's change from its events: read before the test writes, and
    // no events taken since, it differs from the window manager's word.
    const QMargins read = dialog.windowHandle()->frameMargins();
    const uint32_t said[] = {9, 8, 31, 7};  // left, right, top, bottom
    xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, id, extents, XCB_ATOM_CARDINAL, 32, 4, said);
    x.sync();
    const QMargins written(9, 31, 8, 7);
    const QRect f = dialog.frameGeometry();
    const QRect g = dialog.geometry();
    ASSERT_NE(QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom()),
              written);
    ASSERT_NE(dialog.windowHandle()->frameMargins(), written) << "the platform read the test's frame too";
    ASSERT_EQ(dialog.windowHandle()->frameMargins(), read);
    EXPECT_EQ(vbqt::FrameMargins(dialog), written);
    EXPECT_EQ(vbqt::FrameGeometry(dialog), dialog.geometry().marginsAdded(written));
}

// Keeps the window manager's news of a window's frame (its reparenting, its
// frame's property, its new places) from the platform while it lives, so
// that the platform's reading of the frame stays as it was: on a busy
// machine the program may place a window shown before it has taken them.
class HeldFrameNews : public QAbstractNativeEventFilter {
public:
    HeldFrameNews(xcb_window_t window, xcb_atom_t extents) : window_(window), extents_(extents)
    {
        qApp->installNativeEventFilter(this);
    }
    ~HeldFrameNews() override { qApp->removeNativeEventFilter(this); }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: return reinterpret_cast<const xcb_reparent_notify_event_t*>(e)->window == window_;
        case XCB_CONFIGURE_NOTIFY: return reinterpret_cast<const xcb_configure_notify_event_t*>(e)->window == window_;
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            return p->window == window_ && p->atom == extents_;
        }
        default: return false;
        }
    }

private:
    xcb_window_t window_;
    xcb_atom_t extents_;
};

// A shown window whose frame the platform has not read yet (it reads none)
// is put with its frame where it is meant to be under openbox, which frames
// it late: whether it was placed before it showed (openbox keeping its
// frame's corner then) or left where the platform put it, its title bar
// does not go above the screen's top.
TEST(FrameShown, AWindowMovedBeforeThePlatformReadItsFrameLandsWithItsFrameWhereItIsPut)
{
    if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
    const WindowManager openbox("openbox");
    if (!openbox.missing().empty()) GTEST_SKIP() << openbox.missing();
    Connection x;
    const xcb_atom_t extents = Atom(x.get(), "_NET_FRAME_EXTENTS");
    struct Case {
        const char* what;
        bool placedBefore;
    };
    for (const Case c : {Case{"placed before it showed", true}, Case{"where the platform put it", false}}) {
        SCOPED_TRACE(c.what);
        QDialog dialog;
        if (c.placedBefore) dialog.move(200, 150);
        dialog.resize(320, 200);
        const auto id = static_cast<xcb_window_t>(dialog.winId());
        std::optional<QRect> before;
        {
            const HeldFrameNews held(id, extents);
            {
                // Stopped while the window shows: the platform reads no frame
                // before the window manager has framed it.
                struct Resume {
                    pid_t pid;
                    ~Resume() { ::kill(pid, SIGCONT); }
                } resume{openbox.pid()};
                ::kill(openbox.pid(), SIGSTOP);
                dialog.show();
                ASSERT_EQ(dialog.windowHandle()->frameMargins(), QMargins());
            }
            // Framed, shown and its frame published; the platform told of
            // the showing only.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return dialog.testAttribute(Qt::WA_Mapped) && vbqt::FrameOnServer(dialog) && !vbqt::FrameMargins(dialog).isNull(); },
                20'000))
                << "openbox never framed the window";
            ASSERT_EQ(dialog.windowHandle()->frameMargins(), QMargins()) << "the platform read the frame";
            const auto truth = TrueMargins(x, id);
            ASSERT_TRUE(truth);
            ASSERT_EQ(vbqt::FrameMargins(dialog), *truth);
            before = vbqt::FrameOnServer(dialog)->frame;
            vbqt::MoveFrame(dialog, QRect(QPoint(0, 0), before->size()), *truth);
        }
        // Where the window manager put it once it took the move.
        ASSERT_TRUE(QTest::qWaitFor([&] { return vbqt::FrameOnServer(dialog)->frame.topLeft() != before->topLeft(); }, 20'000))
            << "the window never moved from " << ::testing::PrintToString(*before);
        const auto stood = StandingFrame(x, dialog);
        ASSERT_TRUE(stood);
        EXPECT_EQ(*stood, QRect(QPoint(0, 0), before->size()));
    }
}

// Two message boxes at once (the second opened inside the first's event
// loop, as two printers' warnings are) on a laptop's screen, under twm (the
// frames the platform reads) and openbox (the frames it publishes), read as
// the X server has them: where the screen has room, the second stands below
// and right of the first; where the first stands at the screen's right edge,
// the second stands clear of it, not over its text; both on the screen.
class TwoBoxes : public ::testing::TestWithParam<const char*> {};

TEST_P(TwoBoxes, TheSecondStandsBelowRightOfTheFirstWhereTheScreenAllowsElseClearOfIt)
{
    if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
    const WindowManager manager(GetParam());
    if (!manager.missing().empty()) GTEST_SKIP() << manager.missing();
    Connection x;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const std::string firstText = "プリンタ「kv-a」のジョブ 5（柱脚）は印刷されませんでした（中止）。";
    const std::string secondText = "プリンタ「kv-b」のジョブ 6（柱脚）は印刷されませんでした（中止）。";
    const struct {
        const char* what;
        QPoint owner;      // where the window the boxes are centred on stands
        bool belowRight;   // room for the second below and right of the first
    } cases[] = {{"room below and right", {400, 150}, true},
                 {"the first at the screen's right edge", {area.right() - 300, 150}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        ASSERT_TRUE(ShowOwner(x, owner, c.owner)) << "the window manager never framed the owner";
        ui::QtUserInterface qui(&owner);
        std::optional<QRect> first, second;
        qttest::OnModal([&](QWidget* w) {
            auto* box1 = qobject_cast<QMessageBox*>(w);
            ASSERT_TRUE(box1);
            first = StandingFrame(x, *box1);
            QTimer::singleShot(0, box1, [&, box1] {
                qttest::OnModal([&, box1](QWidget* w2) {
                    auto* box2 = qobject_cast<QMessageBox*>(w2);
                    if (box2 && box2 != box1) second = StandingFrame(x, *box2);
                    w2->close();
                });
                qui.message(secondText, "印刷", ui::MessageKind::Warning);
                box1->reject();
            });
        });
        qui.message(firstText, "印刷", ui::MessageKind::Warning);
        ASSERT_TRUE(first) << "the first box never stood";
        ASSERT_TRUE(second) << "the second box never stood";
        EXPECT_TRUE(area.contains(*first)) << "first at " << ::testing::PrintToString(*first);
        EXPECT_TRUE(area.contains(*second)) << "second at " << ::testing::PrintToString(*second);
        if (c.belowRight) {
            EXPECT_GT(second->left(), first->left())
                << "first " << ::testing::PrintToString(*first) << ", second " << ::testing::PrintToString(*second);
            EXPECT_GT(second->top(), first->top())
                << "first " << ::testing::PrintToString(*first) << ", second " << ::testing::PrintToString(*second);
        } else {
            ASSERT_GT(first->right() + second->width(), area.right()) << "the first box is not at the edge";
            EXPECT_FALSE(second->intersects(*first))
                << "first " << ::testing::PrintToString(*first) << ", second " << ::testing::PrintToString(*second);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(UnderWindowManagers, TwoBoxes, ::testing::Values("twm", "openbox"));

// Boxes about print jobs that come one after another (each returns at
// once) or one inside another's event loop, under twm and openbox, read as
// the X server has them once they stand: each box's words and buttons show,
// none covered by a box that came later, and all stand on the screen; also
// three boxes over a window at the screen's bottom right corner.
class BoxesAtOnce : public ::testing::TestWithParam<const char*> {};

// Where the box's words and buttons show on the X server.
std::vector<QRect> WordsAndButtons(QMessageBox& box)
{
    std::vector<QRect> out;
    const auto on = vbqt::FrameOnServer(box);
    if (!on) return out;
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_buttonbox"})
        if (const auto* w = box.findChild<QWidget*>(QLatin1String(name)))
            out.emplace_back(on->inside.topLeft() + w->mapTo(&box, QPoint()), w->size());
    return out;
}

TEST_P(BoxesAtOnce, EachBoxsWordsAndButtonsShow)
{
    if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
    const WindowManager manager(GetParam());
    if (!manager.missing().empty()) GTEST_SKIP() << manager.missing();
    Connection x;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* what;
        QPoint owner;     // where the window the boxes stand over stands
        int boxes;
        bool nested;      // each opened inside the last one's event loop
        bool stairs;      // room for each below and right of the one before
    } cases[] = {{"two in the middle", {area.center().x() - 140, 150}, 2, false, true},
                 {"three in the middle", {area.center().x() - 140, 150}, 3, false, true},
                 {"three, each inside the last one's loop, in the middle", {area.center().x() - 140, 150}, 3, true, true},
                 {"three at the bottom right", {area.right() - 300, area.bottom() - 200}, 3, false, false},
                 {"three, each inside the last one's loop", {area.right() - 300, area.bottom() - 200}, 3, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget owner;
        ASSERT_TRUE(ShowOwner(x, owner, c.owner)) << "the window manager never framed the owner";
        owner.activateWindow();
        ui::QtUserInterface qui(&owner);
        const auto text = [](int i) {
            return "プリンタ「kv-" + std::to_string(i) + "」のジョブ " + std::to_string(i) +
                   "（柱脚）は、印刷されずに待っています。\r用紙がありません";
        };
        std::vector<QPointer<QMessageBox>> boxes;
        const auto newBox = [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w);
                    b && b->isVisible() && std::find(boxes.begin(), boxes.end(), b) == boxes.end())
                    return b;
            return static_cast<QMessageBox*>(nullptr);
        };
        // Measured once all stand; then each is closed.
        std::vector<std::optional<QRect>> frames;
        std::vector<std::vector<QRect>> shown;
        const auto measure = [&] {
            for (auto& b : boxes) {
                frames.push_back(b ? StandingFrame(x, *b) : std::nullopt);
                shown.push_back(b ? WordsAndButtons(*b) : std::vector<QRect>());
            }
            for (auto& b : boxes)
                if (b) b->reject();
        };
        if (c.nested) {
            std::function<void(int)> open = [&](int i) {
                QTimer::singleShot(0, [&, i] {
                    QMessageBox* b = newBox();
                    if (!b) return;
                    boxes.push_back(b);
                    if (i + 1 < c.boxes) {
                        open(i + 1);
                        qui.message(text(i + 1), "印刷", ui::MessageKind::Warning);
                    } else {
                        measure();
                    }
                });
            };
            open(0);
            qui.message(text(0), "印刷", ui::MessageKind::Warning);
        } else {
            for (int i = 0; i < c.boxes; ++i) {
                qui.messageAbout("urn:uuid:" + std::to_string(i), text(i), "印刷", ui::MessageKind::Warning);
                boxes.push_back(newBox());
            }
            measure();
        }
        ASSERT_EQ(frames.size(), static_cast<std::size_t>(c.boxes));
        for (int i = 0; i < c.boxes; ++i) {
            ASSERT_TRUE(frames[i]) << "box " << i << " never stood";
            ASSERT_FALSE(shown[i].empty()) << "box " << i;
            EXPECT_TRUE(area.contains(*frames[i])) << "box " << i << " at " << ::testing::PrintToString(*frames[i]);
            for (int later = i + 1; later < c.boxes; ++later)
                for (const QRect& s : shown[i])
                    EXPECT_FALSE(frames[later]->intersects(s))
                        << "box " << later << " at " << ::testing::PrintToString(*frames[later]) << " covers box " << i
                        << "'s words or buttons at " << ::testing::PrintToString(s);
        }
        // Each from the newest open before it: below and right of it, not
        // of an older one.
        if (c.stairs)
            for (int i = 1; i < c.boxes; ++i) {
                EXPECT_GT(frames[i]->left(), frames[i - 1]->left())
                    << "box " << i << " at " << ::testing::PrintToString(*frames[i]) << ", box " << i - 1 << " at "
                    << ::testing::PrintToString(*frames[i - 1]);
                EXPECT_GT(frames[i]->top(), frames[i - 1]->top())
                    << "box " << i << " at " << ::testing::PrintToString(*frames[i]) << ", box " << i - 1 << " at "
                    << ::testing::PrintToString(*frames[i - 1]);
            }
        // Closed, the boxes go.
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::all_of(boxes.begin(), boxes.end(), [](auto& b) { return !b; }); }));
    }
}

INSTANTIATE_TEST_SUITE_P(UnderWindowManagers, BoxesAtOnce, ::testing::Values("twm", "openbox"));

// The work area as the window manager publishes it now (_NET_WORKAREA of
// the first desktop), else as the platform reads it.
QRect WorkAreaNow(const Connection& x, bool published)
{
    const QRect read = QGuiApplication::primaryScreen()->availableGeometry();
    if (!published) return read;
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, x.root(), Atom(x.get(), "_NET_WORKAREA"), XCB_ATOM_CARDINAL, 0, 4), nullptr);
    QRect area;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        area = QRect(static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]), static_cast<int>(v[3]));
    }
    std::free(r);
    return area;
}

// A panel along the screen's top, as a desktop's: a dock window whose strut
// the window manager leaves out of the work area.
class TopPanel {
public:
    TopPanel(const Connection& x, int height) : x_(x)
    {
        const int width = QGuiApplication::primaryScreen()->geometry().width();
        window_ = xcb_generate_id(x.get());
        xcb_create_window(x.get(), XCB_COPY_FROM_PARENT, window_, x.root(), 0, 0, static_cast<uint16_t>(width),
                          static_cast<uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t dock = Atom(x.get(), "_NET_WM_WINDOW_TYPE_DOCK");
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window_, Atom(x.get(), "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM,
                            32, 1, &dock);
        const uint32_t strut[12] = {0, 0, static_cast<uint32_t>(height), 0, 0, 0, 0, 0, 0, static_cast<uint32_t>(width - 1), 0, 0};
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, window_, Atom(x.get(), "_NET_WM_STRUT_PARTIAL"),
                            XCB_ATOM_CARDINAL, 32, 12, strut);
        xcb_map_window(x.get(), window_);
        x.sync();
    }
    ~TopPanel()
    {
        xcb_destroy_window(x_.get(), window_);
        x_.sync();
    }
    TopPanel(const TopPanel&) = delete;
    TopPanel& operator=(const TopPanel&) = delete;

private:
    const Connection& x_;
    xcb_window_t window_;
};

// The window's inside as the X server has it.
QRect InsideOnServer(const Connection& x, QWidget& window)
{
    const auto id = static_cast<xcb_window_t>(window.winId());
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(x.get(), xcb_translate_coordinates(x.get(), id, x.root(), 0, 0), nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), id), nullptr);
    QRect r;
    if (at && g) r = QRect(at->dst_x, at->dst_y, g->width, g->height);
    std::free(at);
    std::free(g);
    return r;
}

// Where a child of the box shows on the X server.
QRect ShownOnServer(const Connection& x, QMessageBox& box, const QWidget& child)
{
    return QRect(InsideOnServer(x, box).topLeft() + child.mapTo(&box, QPoint()), child.size());
}

// The pointer and the wheel of the X server, as a user moves and clicks them.
bool UserPointer(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10'000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The screen as the user sees it, under the build folder.
void KeepPicture(const QString& name)
{
    QDir().mkpath(QStringLiteral(KV_TEST_OUT_DIR));
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral(KV_TEST_OUT_DIR "/") + name + QStringLiteral(".png"));
}

// The question before a print as the print builds it: the print, one
// paragraph per earlier job of the same report, the question.
std::vector<ui::AboutPart> QuestionBeforeAPrint(int earlier, bool longMessage)
{
    std::vector<ui::AboutPart> parts{{{}, "「柱脚 - 柱脚の検討書」をプリンタ「kv-office」に印刷します。"}};
    const std::string message =
        longMessage ? "（停止中：The printer is not responding. Unable to connect to the printer; will retry in 30 seconds. "
                      "Check that the printer is turned on, that its cable is plugged in and that it has paper, then try again.）"
                    : "（用紙切れで止まっています）";
    for (int i = 1; i <= earlier; ++i)
        parts.push_back({"urn:uuid:" + std::to_string(i), "前回の印刷「柱脚 - 柱脚の検討書」は、プリンタ「kv-office」にジョブ " +
                                                              std::to_string(100 + i) + " として受け付けられていました" +
                                                              message + "。終われば同じものが印刷されます。"});
    parts.push_back({{}, "このまま印刷しますか？"});
    return parts;
}

// A text that scrolls is wrapped at the width it shows at, none of it cut
// at the right.
void ExpectWrapped(const QScrollArea& scroll)
{
    const auto* label = qobject_cast<const QLabel*>(scroll.widget());
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_LE(label->width(), scroll.viewport()->width());
    EXPECT_LE(label->heightForWidth(label->width()), label->height()) << "the text is cut below";
}

// A box and its buttons, read from the X server, lie in the work area.
void ExpectOnTheWorkArea(const Connection& x, QMessageBox& box, const QRect& frame, const QRect& area)
{
    EXPECT_TRUE(area.contains(frame)) << "the box at " << ::testing::PrintToString(frame) << ", the work area "
                                      << ::testing::PrintToString(area);
    const auto* buttons = box.findChild<QWidget*>(QStringLiteral("qt_msgbox_buttonbox"));
    ASSERT_TRUE(buttons);
    const QRect shown = ShownOnServer(x, box, *buttons);
    EXPECT_TRUE(area.contains(shown)) << "its buttons at " << ::testing::PrintToString(shown);
    EXPECT_TRUE(frame.contains(shown)) << "its buttons at " << ::testing::PrintToString(shown);
}

// Every box and question lies wholly in the screen's work area, title bar
// and buttons too, read from the X server under twm, openbox (with a panel
// whose strut it leaves out) and no window manager: a question before a
// print with eight earlier jobs and a long printer message under a main
// window at the top, one with seven in the middle, and a box with as long a
// text. A text longer than the area holds scrolls under the real wheel, the
// default button keeps the focus, Tab goes among the buttons, and a real
// click, Enter or Escape answers as before.
class BoxesOnTheWorkArea : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        if (!gUnavailable.empty()) GTEST_SKIP() << gUnavailable;
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed (scripts/deps.sh installs it)";
        if (std::strcmp(GetParam(), "none") != 0) {
            manager.emplace(GetParam());
            if (!manager->missing().empty()) GTEST_SKIP() << manager->missing();
        }
        // A window manager that publishes the work area takes the panel off it.
        published = std::strcmp(GetParam(), "openbox") == 0;
        if (published) {
            panel.emplace(x, kPanel);
            ASSERT_TRUE(QTest::qWaitFor([&] { return WorkAreaNow(x, true).top() == kPanel; }, 20'000))
                << "the window manager never took the panel off the work area";
        }
        area = WorkAreaNow(x, published);
        ASSERT_FALSE(area.isEmpty());
    }
    void TearDown() override
    {
        // The work area whole again for the next test, as the platform reads it.
        if (!panel) return;
        panel.reset();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return WorkAreaNow(x, true).top() == 0 && QGuiApplication::primaryScreen()->availableGeometry().top() == 0; },
            20'000));
    }
    // The window the boxes belong to, as a main window, at `at`.
    bool ShowMain(QWidget& main, QPoint at)
    {
        main.setWindowTitle(QStringLiteral("main"));
        main.resize(std::min(area.width() - 40, 760), std::min(area.height() - 60, 520));
        main.move(at);
        main.show();
        if (!StandingFrame(x, main, manager.has_value())) return false;
        main.activateWindow();
        return true;
    }
    QString Picture(const char* what) const
    {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        return QStringLiteral("boxes_%1x%2_%3_%4").arg(screen.width()).arg(screen.height()).arg(QLatin1String(GetParam()),
                                                                                              QLatin1String(what));
    }
    static constexpr int kPanel = 28;
    std::optional<WindowManager> manager;
    Connection x;
    std::optional<TopPanel> panel;
    bool published = false;
    QRect area;
};

TEST_P(BoxesOnTheWorkArea, EveryBoxAndQuestionLiesWhollyOnItWithItsButtons)
{
    enum class End { ClickYes, Enter, Escape };
    const struct {
        const char* what;
        const char* picture;
        bool top;          // the main window at the work area's top, else in the middle
        int earlier;       // earlier jobs in the question
        bool longMessage;  // each with a long printer message
        bool question;     // else a box with the same text
        End end;
        ui::Answer answer;
    } cases[] = {{"eight earlier jobs, a long message, the main window at the top", "question_8_long", true, 8, true, true,
                  End::ClickYes, ui::Answer::Yes},
                 {"seven earlier jobs in the middle", "question_7", false, 7, false, true, End::Enter, ui::Answer::No},
                 {"a box with as long a text", "box_8_long", true, 8, true, false, End::Escape, ui::Answer::Ok}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget main;
        ASSERT_TRUE(ShowMain(main, c.top ? area.topLeft() : area.center() - QPoint(main.width() / 2, main.height() / 2)))
            << "the main window never stood";
        ui::QtUserInterface qui(&main);
        const std::vector<ui::AboutPart> parts = QuestionBeforeAPrint(c.earlier, c.longMessage);
        bool measured = false;
        const auto act = [&](QMessageBox* box) {
            if (!box) return;
            const auto frame = StandingFrame(x, *box, manager.has_value());
            if (!frame) {
                box->reject();
                return;
            }
            ExpectOnTheWorkArea(x, *box, *frame, area);
            KeepPicture(Picture(c.picture));
            // Once the user is in it (twm gives the keys to the window under
            // the pointer), the default button has the focus; Tab goes to
            // the other one, not into the text, and back.
            box->activateWindow();
            const auto* defaultButton = c.question ? box->button(QMessageBox::No) : box->button(QMessageBox::Ok);
            EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == defaultButton; }, 10'000));
            const auto press = [&](Qt::Key key) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(box), key);
            };
            if (c.question) {
                press(Qt::Key_Tab);
                EXPECT_EQ(QApplication::focusWidget(), box->button(QMessageBox::Yes));
                press(Qt::Key_Backtab);
                EXPECT_EQ(QApplication::focusWidget(), defaultButton);
            }
            // A text the area cannot hold scrolls under the wheel.
            if (auto* scroll = box->findChild<QScrollArea*>()) {
                QScrollBar* bar = scroll->verticalScrollBar();
                EXPECT_GT(bar->maximum(), 0);
                ExpectWrapped(*scroll);
                const QPoint at = ShownOnServer(x, *box, *scroll->viewport()).center();
                EXPECT_TRUE(UserPointer({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "5"}));
                EXPECT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 10'000)) << "the wheel did not scroll it";
            }
            measured = true;
            switch (c.end) {
            case End::ClickYes: {
                const QPoint at = ShownOnServer(x, *box, *box->button(QMessageBox::Yes)).center();
                EXPECT_TRUE(UserPointer({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
                break;
            }
            case End::Enter: press(Qt::Key_Return); break;
            case End::Escape: press(Qt::Key_Escape); break;
            }
            // Not answered (a button off the screen takes no click): closed
            // for the next case.
            const QPointer<QMessageBox> open(box);
            if (!QTest::qWaitFor([&] { return !open || !open->isVisible(); }, 10'000)) {
                ADD_FAILURE() << "the box did not take its answer";
                if (open) open->reject();
            }
        };
        if (c.question) {
            qttest::OnModal([&](QWidget* w) { act(qobject_cast<QMessageBox*>(w)); });
            EXPECT_EQ(qui.questionAbout(parts, "印刷", ui::Buttons::YesNo, ui::Answer::No), c.answer);
        } else {
            qui.messageAbout("urn:uuid:box", ui::JoinedParts(parts), "印刷", ui::MessageKind::Warning);
            QPointer<QMessageBox> box;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            act(box);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !box; }, 10'000)) << "the box did not close";
        }
        ASSERT_TRUE(measured) << "the box never stood";
        // None left open for the next case.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) b->reject();
    }
}

// A question retold while open (a paragraph replaced by a job's end) keeps
// its buttons where they stood as far as the work area allows: with room
// above, its bottom edge stays; under a main window at the top, it grows
// up to the work area's top, then down; given more than the area holds, it
// takes the area's height and its text scrolls, its buttons on the screen.
TEST_P(BoxesOnTheWorkArea, ARetoldQuestionGrowsUpToTheWorkAreasTopThenDownThenScrolls)
{
    const std::string line = "プリンタ「kv-office」のジョブ 101（柱脚 - 柱脚の検討書）は印刷されました。";
    const struct {
        const char* what;
        const char* picture;
        bool top;   // the main window at the work area's top, else in the middle
        int lines;  // paragraphs the job's end takes
    } cases[] = {{"room above", "retold_middle", false, 4},
                 {"under a main window at the top", "retold_top", true, 8},
                 {"more than the work area holds", "retold_long", true, 80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget main;
        ASSERT_TRUE(ShowMain(main, c.top ? area.topLeft() : area.center() - QPoint(main.width() / 2, main.height() / 2 - 60)))
            << "the main window never stood";
        ui::QtUserInterface qui(&main);
        std::string retold;
        for (int i = 0; i < c.lines; ++i) retold += (retold.empty() ? "" : "\r\r") + line;
        bool measured = false;
        qttest::OnModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box) return;
            const auto before = StandingFrame(x, *box, manager.has_value());
            // Closed whatever the checks find.
            struct Close {
                QMessageBox* box;
                ~Close() { box->reject(); }
            } close{box};
            if (!before) return;
            ExpectOnTheWorkArea(x, *box, *before, area);
            const QRect buttonsBefore = ShownOnServer(x, *box, *box->findChild<QWidget*>(QStringLiteral("qt_msgbox_buttonbox")));
            qui.retellAbout("urn:uuid:1", retold);
            // Moved or grown as the X server has it, then standing.
            const auto frameNow = [&] {
                QRect f = InsideOnServer(x, *box);
                const auto m = TrueMargins(x, static_cast<xcb_window_t>(box->winId()));
                return m ? f.marginsAdded(*m) : f;
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return frameNow() != *before; }, 20'000)) << "the question never grew";
            const auto after = StandingFrame(x, *box, manager.has_value());
            ASSERT_TRUE(after);
            KeepPicture(Picture(c.picture));
            ExpectOnTheWorkArea(x, *box, *after, area);
            // A text that comes to scroll keeps the box wider than half
            // the screen, a pixel at most, so that it stays wrapped.
            EXPECT_GE(after->width(), before->width());
            EXPECT_LE(after->width(), before->width() + 1);
            EXPECT_GT(after->height(), before->height());
            const QRect buttonsAfter = ShownOnServer(x, *box, *box->findChild<QWidget*>(QStringLiteral("qt_msgbox_buttonbox")));
            if (!c.top) {
                EXPECT_EQ(after->bottom(), before->bottom()) << "before " << ::testing::PrintToString(*before) << ", after "
                                                             << ::testing::PrintToString(*after);
                EXPECT_EQ(buttonsAfter, buttonsBefore);
            } else {
                EXPECT_EQ(after->top(), area.top()) << "after " << ::testing::PrintToString(*after);
            }
            if (c.lines > 40) {
                EXPECT_EQ(after->height(), area.height()) << "after " << ::testing::PrintToString(*after);
                const auto* scroll = box->findChild<QScrollArea*>();
                ASSERT_TRUE(scroll) << "the text does not scroll";
                EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
                ExpectWrapped(*scroll);
            }
            measured = true;
        });
        auto parts = QuestionBeforeAPrint(2, false);
        // Closed by the test, no button pressed: no answer.
        EXPECT_EQ(qui.questionAbout(parts, "印刷", ui::Buttons::YesNo, ui::Answer::No), ui::Answer::Cancel);
        ASSERT_TRUE(measured) << "the question never stood";
    }
}

INSTANTIATE_TEST_SUITE_P(UnderWindowManagers, BoxesOnTheWorkArea, ::testing::Values("twm", "openbox", "none"));

// The test's X server, ended with the test program.
pid_t StartServer(int& display)
{
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        gUnavailable = "Xvfb is not installed (scripts/deps.sh installs it)";
        return -1;
    }
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(fds[1], 1);
        ::dup2(null, 2);
        ::execlp("Xvfb", "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", KV_TEST_SCREEN,
                 static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    // The server writes its display's number once it listens.
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
        gUnavailable = "the X server (Xvfb) did not start";
        return pid;
    }
    display = std::stoi(number);
    return pid;
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef KV_TEST_ONLY
    // Built for the tests that need its screen only, unless told otherwise.
    GTEST_FLAG_SET(filter, KV_TEST_ONLY);
#endif
    int display = -1;
    bool listing = false;
    for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // A listing runs nothing: no server for it.
    const pid_t server = listing ? -1 : StartServer(display);
    int status = 0;
    if (display >= 0 && !listing) {
        ::setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    } else {
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    if (server > 0) {
        ::kill(server, SIGTERM);
        ::waitpid(server, nullptr, 0);
    }
    return status;
}
