#include "platform/qt/window_frame.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#if KV_WITH_XCB
#include <poll.h>
#include <xcb/xcb.h>
#endif

namespace vbqt {

namespace {

// The margins of the last window that showed with a frame: the window
// manager frames the next ones alike.
QMargins gLearntMargins;

std::atomic<std::uint64_t> gExtentsReads{0};

QMargins PlatformMargins(const QWidget& w)
{
    const QWindow* native = w.testAttribute(Qt::WA_WState_Created) ? w.windowHandle() : nullptr;
    return native ? native->frameMargins() : QMargins();
}

#if KV_WITH_XCB
xcb_connection_t* X11Connection()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t X11Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return atom;
}

// The frame the window manager says it gives the window (_NET_FRAME_EXTENTS:
// left, right, top, bottom); nothing where it has not said.
std::optional<QMargins> PublishedExtents(xcb_connection_t* c, xcb_window_t window, xcb_atom_t extents)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> m;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        m = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
    }
    std::free(r);
    return m;
}

std::optional<QMargins> PublishedExtents(xcb_connection_t* c, xcb_window_t window)
{
    static const xcb_atom_t extents = X11Atom(c, "_NET_FRAME_EXTENTS");
    return PublishedExtents(c, window, extents);
}

// Whether the root's _NET_SUPPORTED names `atom`.
bool Supported(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    xcb_get_property_reply_t* s = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, X11Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool named = false;
    if (s && s->format == 32) {
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(s));
        const auto* end = atoms + xcb_get_property_value_length(s) / 4;
        named = std::find(atoms, end, atom) != end;
    }
    std::free(s);
    return named;
}

// The window a property of `window` names; none where it names none or the
// window is gone (its error taken here, not left for the program's events).
xcb_window_t NamedWindow(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    xcb_generic_error_t* error = nullptr;
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, property, XCB_ATOM_WINDOW, 0, 1), &error);
    xcb_window_t named = XCB_WINDOW_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
    std::free(r);
    std::free(error);
    return named;
}

// A window manager runs: the root names its check window, and that window
// names itself. One that died leaves the root's words (_NET_SUPPORTED)
// behind, with no window that answers for them.
bool WindowManagerRuns(xcb_connection_t* c, xcb_window_t root)
{
    const xcb_atom_t check = X11Atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_window_t named = NamedWindow(c, root, check);
    return named != XCB_WINDOW_NONE && NamedWindow(c, named, check) == named;
}

// A running window manager says `atom` is among what it does.
bool RunningSupports(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    return WindowManagerRuns(c, root) && Supported(c, root, atom);
}

// Asks on a connection of its own, whose events no other reader takes.
std::optional<QMargins> AskedExtents(xcb_window_t window)
{
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::seconds(2);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> own(xcb_connect(nullptr, nullptr),
                                                                             xcb_disconnect);
    xcb_connection_t* c = own.get();
    if (xcb_connection_has_error(c)) return std::nullopt;
    // The same server as the program's windows: the window is there.
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    const xcb_window_t root = g ? g->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(g);
    if (root == XCB_WINDOW_NONE) return std::nullopt;
    // Only of a window manager that says it answers.
    const xcb_atom_t request = X11Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    if (!RunningSupports(c, root, request)) return std::nullopt;
    const xcb_atom_t extents = X11Atom(c, "_NET_FRAME_EXTENTS");
    // Told of the answer as the window manager writes it.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, window, XCB_CW_EVENT_MASK, &mask);
    xcb_client_message_event_t ask{};
    ask.response_type = XCB_CLIENT_MESSAGE;
    ask.format = 32;
    ask.window = window;
    ask.type = request;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&ask));
    const auto read = [&] {
        ++gExtentsReads;
        return PublishedExtents(c, window, extents);
    };
    // Said before the mask took hold, or already there.
    if (auto m = read()) return m;
    const auto answered = [&](xcb_generic_event_t* e) {
        const bool is = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY &&
                        reinterpret_cast<xcb_property_notify_event_t*>(e)->window == window &&
                        reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == extents;
        std::free(e);
        return is;
    };
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_queued_event(c))
            if (answered(e))
                if (auto m = read()) return m;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(c)) return std::nullopt;
        pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready == 0) return std::nullopt;
        if (ready < 0) continue;  // a signal: the bound still holds
        if (xcb_generic_event_t* e = xcb_poll_for_event(c))
            if (answered(e))
                if (auto m = read()) return m;
    }
}
#endif

// What the window manager says of the window's frame: as it has framed it,
// or, asked (`ask`), as it will.
std::optional<QMargins> WindowManagerMargins(const QWindow& native, bool ask)
{
#if KV_WITH_XCB
    if (xcb_connection_t* c = X11Connection()) {
        const auto id = static_cast<xcb_window_t>(native.winId());
        const auto m = ask ? AskedExtents(id) : PublishedExtents(c, id);
        // In the X server's pixels.
        const qreal ratio = native.devicePixelRatio();
        if (!m || ratio == 1.0) return m;
        return QMargins(qRound(m->left() / ratio), qRound(m->top() / ratio), qRound(m->right() / ratio),
                        qRound(m->bottom() / ratio));
    }
#else
    (void)native;
    (void)ask;
#endif
    return std::nullopt;
}

// Shown on the X server in no window manager's window: nothing frames it
// (a window manager that frames windows takes them in before it shows them).
bool ShownUnframed(const QWidget& window)
{
#if KV_WITH_XCB
    xcb_connection_t* c = X11Connection();
    if (!c || !window.testAttribute(Qt::WA_Mapped)) return false;
    xcb_query_tree_reply_t* t =
        xcb_query_tree_reply(c, xcb_query_tree(c, static_cast<xcb_window_t>(window.windowHandle()->winId())), nullptr);
    const bool unframed = t && t->parent == t->root;
    std::free(t);
    return unframed;
#else
    (void)window;
    return false;
#endif
}

// A window manager, not the platform, frames the windows: only its word
// tells a frame.
bool UnderWindowManager()
{
#if KV_WITH_XCB
    return X11Connection() != nullptr;
#else
    return false;
#endif
}

// The window manager tells each window's frame (_NET_FRAME_EXTENTS). One
// that frames windows without telling (twm) leaves them to the platform's
// reading.
bool FramesPublished(const QWindow& native)
{
#if KV_WITH_XCB
    xcb_connection_t* c = X11Connection();
    if (!c) return false;
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(c, xcb_get_geometry(c, static_cast<xcb_window_t>(native.winId())), nullptr);
    const xcb_window_t root = g ? g->root : xcb_window_t{XCB_WINDOW_NONE};
    std::free(g);
    static const xcb_atom_t extents = X11Atom(c, "_NET_FRAME_EXTENTS");
    return root != XCB_WINDOW_NONE && RunningSupports(c, root, extents);
#else
    (void)native;
    return false;
#endif
}

// The margins taken for a window not shown yet: those learnt from a window
// shown with a frame, else the window manager's answer for this window
// (made) or one made for asking, else those a platform that frames windows
// itself tells of it (none where nothing answers).
QMargins Learnt(const QWidget& w)
{
    static bool asked = false;
    if (!asked && gLearntMargins.isNull()) {
        asked = true;
        QWindow probe;
        probe.setFlags(w.windowType());
        const QWindow* native = w.testAttribute(Qt::WA_WState_Created) ? w.windowHandle() : nullptr;
        if (!native) {
            probe.create();
            native = &probe;
        }
        gLearntMargins = WindowManagerMargins(*native, true).value_or(native->frameMargins());
    }
    return gLearntMargins;
}

// The margins of the window's normal frame when it last settled, else the
// last learnt.
QMargins KeptMargins(const QWidget& window)
{
    const QVariant kept = window.property(kNormalMarginsProperty);
    return kept.isValid() && !kept.value<QMargins>().isNull() ? kept.value<QMargins>() : gLearntMargins;
}

}  // namespace

bool HasFrame(const QWidget& w)
{
    if (!w.isWindow() || (w.windowFlags() & Qt::FramelessWindowHint)) return false;
    switch (w.windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
    case Qt::SubWindow:
        return false;
    default:
        return true;
    }
}

// Only then does the platform know the frame (one that draws frames itself
// knows it before).
bool ShownFramed(const QWidget& w)
{
    if (!w.isVisible()) return false;
    const QWindow* native = w.windowHandle();
    return w.testAttribute(Qt::WA_Mapped) || (native && !native->frameMargins().isNull());
}

bool SizedByPlatform(const QWidget& w)
{
    return w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
}

QMargins FrameMargins(const QWidget& window)
{
    if (!HasFrame(window)) return {};
    if (!ShownFramed(window)) {
        // A platform that frames windows itself knows the frame beforehand.
        const QMargins own = PlatformMargins(window);
        return own.isNull() || UnderWindowManager() ? Learnt(window) : own;
    }
    // The window manager's own word, where it gives one.
    if (const auto said = WindowManagerMargins(*window.windowHandle(), false)) {
        if (!said->isNull() && !SizedByPlatform(window)) gLearntMargins = *said;
        return *said;
    }
    if (ShownUnframed(window)) return {};
    // Not said yet by one that says: the platform's reading may be of the
    // window before it was framed.
    if (FramesPublished(*window.windowHandle())) return SizedByPlatform(window) ? QMargins() : KeptMargins(window);
    // Else the platform's reading: under a window manager, its window's own
    // (the widget's may be of before the window manager framed it).
    const QRect f = window.frameGeometry();
    const QRect g = window.geometry();
    const QMargins m = UnderWindowManager() ? window.windowHandle()->frameMargins()
                                            : QMargins(g.left() - f.left(), g.top() - f.top(),
                                                       f.right() - g.right(), f.bottom() - g.bottom());
    // Between a new size and the platform's answer it may measure the frame
    // it had against the new inside (a margin below nothing), or none before
    // it has read the frame again: the window's own then, else the last one
    // learnt. A maximised window may truly have none.
    const bool unread = m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 ||
                        (m.isNull() && !SizedByPlatform(window));
    if (unread) return KeptMargins(window);
    if (!m.isNull()) gLearntMargins = m;
    return m;
}

QRect FrameGeometry(const QWidget& window)
{
    const QMargins m = FrameMargins(window);
    // A window not made yet holds its frame's position as moved.
    if (!ShownFramed(window) && !window.testAttribute(Qt::WA_WState_Created))
        return {window.pos(), window.size().grownBy(m)};
    return window.geometry().marginsAdded(m);
}

bool MoveFrame(QWidget& window, const QRect& frame, const QMargins& margins)
{
    const QSize inside = frame.size().shrunkBy(margins).expandedTo(QSize(0, 0));
    if (!window.testAttribute(Qt::WA_WState_Created)) {
        // A window's position is its frame's: on a window not made yet it is
        // passed on as such, and the window manager puts the frame there.
        window.move(frame.topLeft());
        if (inside != window.size()) window.resize(inside);
        return false;
    }
    // The inside goes where it is given: the platform asks the window
    // manager to keep the inside's corner (static gravity) from then on,
    // whatever its own reading of the frame, which may still be none.
    window.setGeometry(QRect(frame.topLeft() + QPoint(margins.left(), margins.top()), inside));
    return !ShownFramed(window);
}

std::optional<ServerPlace> FrameOnServer(const QWidget& window)
{
#if KV_WITH_XCB
    xcb_connection_t* c = X11Connection();
    const QWindow* native = window.testAttribute(Qt::WA_WState_Created) ? window.windowHandle() : nullptr;
    if (!c || !native || !window.isVisible()) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(native->winId());
    xcb_window_t top = id;
    for (;;) {
        xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!t) return std::nullopt;
        const xcb_window_t parent = t->parent;
        const xcb_window_t root = t->root;
        std::free(t);
        if (parent == root || parent == XCB_WINDOW_NONE) break;
        top = parent;
    }
    // Not reparented yet: the window manager has not framed it.
    if (top == id) return std::nullopt;
    // Framed but not shown yet: the window manager may not have placed it.
    xcb_get_window_attributes_reply_t* a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, top), nullptr);
    const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(a);
    if (!viewable) return std::nullopt;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    xcb_get_geometry_reply_t* in = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, g ? g->root : top, 0, 0), nullptr);
    std::optional<ServerPlace> place;
    if (g && in && at) {
        // In the program's pixels.
        const qreal r = native->devicePixelRatio();
        const auto px = [r](int v) { return r == 1.0 ? v : qRound(v / r); };
        place = ServerPlace{QRect(px(g->x), px(g->y), px(g->width + 2 * g->border_width), px(g->height + 2 * g->border_width)),
                            QRect(px(at->dst_x), px(at->dst_y), px(in->width), px(in->height))};
    }
    std::free(g);
    std::free(in);
    std::free(at);
    return place;
#else
    (void)window;
    return std::nullopt;
#endif
}

QRect WorkArea(const QScreen& screen)
{
    const QRect whole = screen.geometry();
    QRect area = screen.availableGeometry().intersected(whole);
#if KV_WITH_XCB
    // The platform reads the property as its news comes: a panel that has
    // just come up may not be in its reading yet.
    if (xcb_connection_t* c = X11Connection()) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        static const xcb_atom_t workArea = X11Atom(c, "_NET_WORKAREA");
        static const xcb_atom_t current = X11Atom(c, "_NET_CURRENT_DESKTOP");
        if (RunningSupports(c, root, workArea)) {
            uint32_t desktop = 0;
            xcb_get_property_reply_t* d =
                xcb_get_property_reply(c, xcb_get_property(c, 0, root, current, XCB_ATOM_CARDINAL, 0, 1), nullptr);
            if (d && d->format == 32 && xcb_get_property_value_length(d) == 4)
                desktop = *static_cast<const uint32_t*>(xcb_get_property_value(d));
            std::free(d);
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, workArea, XCB_ATOM_CARDINAL, desktop * 4, 4), nullptr);
            if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
                const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
                // In the program's pixels.
                const qreal ratio = screen.devicePixelRatio();
                const auto px = [ratio](uint32_t n) { return qRound(static_cast<int>(n) / ratio); };
                const QRect said = QRect(px(v[0]), px(v[1]), px(v[2]), px(v[3])).intersected(whole);
                if (!said.isEmpty()) area = said;
            }
            std::free(r);
        }
    }
#endif
    return area.isEmpty() ? whole : area;
}

std::optional<QMargins> AskFrameExtents(const QWindow& window) { return WindowManagerMargins(window, true); }

std::uint64_t FrameExtentsReads() { return gExtentsReads.load(); }

}  // namespace vbqt
