// How a window's frame is known, for every window the program places: the
// dialog kit's placing and the message boxes alike. Qt's own frame reading
// (frameGeometry, frameMargins) may hold margins read before the window
// manager framed the window, so it is not taken where the window manager
// says the frame itself; where it says none (twm), it is all there is.
#pragma once

#include <QMargins>
#include <QRect>

#include <cstdint>
#include <optional>

class QScreen;
class QWidget;
class QWindow;

namespace vbqt {

// Where a window placed by the dialog kit keeps the frame margins it had when
// it last settled in its normal state.
inline constexpr const char* kNormalMarginsProperty = "dlgkitNormalMargins";

// A window the window manager frames (not a splash, a popup, a tooltip).
bool HasFrame(const QWidget& window);
// Shown with whatever frame the window manager gives it.
bool ShownFramed(const QWidget& window);
// Maximised, minimised or full screen: sized by the platform.
bool SizedByPlatform(const QWidget& window);

// The margins the window manager's frame adds around the window's inside:
// once shown, as the window manager says, or as the platform reads them
// where the window manager publishes no frame; before, those of the last
// window that showed with a frame, else those the window manager says it
// will give (asked once per run). None for a window without a frame.
QMargins FrameMargins(const QWidget& window);
// The window's frame in desktop pixels: its inside grown by FrameMargins; of
// a window not made yet, its position is the frame's.
QRect FrameGeometry(const QWidget& window);
// Puts the window's frame at `frame`, its inside taking the frame's size less
// `margins`. Whether the platform was given the inside's position of a
// window not shown yet (framed later, by these margins).
bool MoveFrame(QWidget& window, const QRect& frame, const QMargins& margins);

// The window's frame and inside as the X server has them now, the frame
// being the window manager's window around it; nothing before the window
// manager framed it, or off X.
struct ServerPlace {
    QRect frame;
    QRect inside;
    // The frame's margins around the inside.
    QMargins Margins() const
    {
        return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
                frame.bottom() - inside.bottom()};
    }
};
std::optional<ServerPlace> FrameOnServer(const QWidget& window);

// The part of the screen a window may take, panels' struts left out: as a
// running window manager publishes it now (_NET_WORKAREA of the current
// desktop, within the screen), else as the platform read it, else the whole
// screen.
QRect WorkArea(const QScreen& screen);

// Asks the window manager what frame it will give `window`, not mapped yet,
// and waits for its answer, at most two seconds; nothing at once where no
// running window manager (its check window naming itself) says it answers,
// and nothing where none answers in time.
std::optional<QMargins> AskFrameExtents(const QWindow& window);
// How many times the frame's property has been read while asking: a wait for
// the answer reads it only when it has changed.
std::uint64_t FrameExtentsReads();

}  // namespace vbqt
