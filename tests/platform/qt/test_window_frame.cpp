// Asking the window manager for a window's frame before the window shows, on
// an X server of the test's own (Xvfb) with no window manager running: the
// root names _NET_REQUEST_FRAME_EXTENTS as one that has gone away in a session
// that goes on leaves it, and the test itself plays a window manager that
// answers where one is wanted.
#include "platform/qt/window_frame.h"

#include <QApplication>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
        // The root says a window manager answers frame requests.
        const xcb_atom_t request = Atom(x.get(), "_NET_REQUEST_FRAME_EXTENTS");
        xcb_change_property(x.get(), XCB_PROP_MODE_REPLACE, x.root(), Atom(x.get(), "_NET_SUPPORTED"), XCB_ATOM_ATOM,
                            32, 1, &request);
        x.sync();
    }
    void TearDown() override
    {
        if (!gUnavailable.empty()) return;
        xcb_delete_property(x.get(), x.root(), Atom(x.get(), "_NET_SUPPORTED"));
        x.sync();
    }
    Connection x;
};

// No window manager answers: the ask ends at its bound with a single look at
// the frame's property, not one every few milliseconds.
TEST_F(FrameRequest, WithNoWindowManagerToAnswerTheAskWaitsWithoutLookingAgain)
{
    QWindow window;
    window.create();
    const auto before = vbqt::FrameExtentsReads();
    EXPECT_FALSE(vbqt::AskFrameExtents(window));
    EXPECT_LE(vbqt::FrameExtentsReads() - before, 1u);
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
        ::execlp("Xvfb", "Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x600x24",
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
