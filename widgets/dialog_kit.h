// What the windows share: twips placement, the window position kept in the
// settings, and the reporting of a failure at the end of a user action.
#pragma once

#include <QComboBox>
#include <QMargins>
#include <QRadioButton>
#include <QPalette>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QRect;
class QSettings;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace dlgkit {

int PxX(const QWidget& w, double twips);
int PxY(const QWidget& w, double twips);
// Places w in its parent at a rectangle given in twips.
void Place(QWidget* w, double left, double top, double width, double height);

// Widens every check box, option button and one-line label on `window`
// whose text needs more room at its font than the designed width gives it,
// to what its text needs (its size hint), so that the whole text shows. None
// is made narrower; heights and places stay. Call it once the texts and the
// font are final.
void WidenToTexts(QWidget& window);

// Items without selection signals and without a selection: the caller
// selects, and only that selection runs the list's handler.
void Refill(QComboBox* list, const QStringList& items);
// A box remembers the text a dialog put into it and, for a number shown
// rounded, the number itself: only a text the user changed is an entry, and
// a box read back unchanged gives the exact number it was given.
void ShowText(QLineEdit* box, const QString& text);
void ShowNumber(QLineEdit* box, double value, const QString& text);
bool Edited(const QLineEdit* box);
// The text of a box that goes into a field of n bytes of the project file:
// without the blanks around it and cut on a whole character to what the
// field keeps. A box holding more is cut to that, so that what it shows is
// what a save and a fresh open give, the caret staying where the user was
// typing; a blank typed at the end stays, as do blanks the cut leaves last
// before the caret.
std::string TakeStoredText(QLineEdit* box, std::size_t n);
// The number a box holds: the one shown while its text is unchanged, else
// the leading number of the text. Taking it makes the text stand for it.
double ReadNumber(const QLineEdit* box);
double TakeNumber(QLineEdit* box);

// One colour role of a control's palette, from an OLE colour.
void SetColour(QWidget* w, QPalette::ColorRole role, int32_t ole);

// A window measure kept in the settings as twips (number text), taken in
// single precision; fallback for a missing or unreadable value and for one
// beyond any screen (over 1e6 either way).
double KeptTwips(const QSettings& s, const char* key, double fallback);
// Keeps a measure of px pixels as whole twips (number text).
void KeepTwips(QSettings& s, const char* key, int px, double twipsPerPixel);

// Lists of rows with a check box in the first column. The box takes this
// room of its own there, in pixels.
constexpr int kCheckBoxRoom = 24;
QTreeWidgetItem* AddCheckableRow(QTreeWidget* list, const QStringList& cells, bool checked);
void SetAllChecked(QTreeWidget* list, bool on);
// The tick of each top-level row, in order.
std::vector<bool> CheckStates(const QTreeWidget* list);

// A window's Left, Top, Width and Height are those of its frame, the window
// manager's title bar and borders included: that is what is kept in the
// settings and what must lie on the screen.
//
// Windows open on the screen they were kept on, which need not be there any
// more or may be smaller now. The area a window whose frame is `frame`
// (desktop pixels) opens in: the available area (less what desktop panels
// reserve) of the screen that holds the most of it, else of the primary
// screen; empty without any screen.
QRect ScreenArea(const QRect& frame);
// `frame` moved, and shrunk where it is larger, into ScreenArea(frame); a
// frame that lies within that area comes back exactly as it is.
QRect FitToScreen(const QRect& frame);

// The margins the window manager's frame adds around the window's inside:
// its own once it has shown with them (as the window manager says, where it
// says), else those of the last window that did, else those the window
// manager says it will give (none on a desktop without a window manager, or
// where it does not say). A window without a frame (a splash, a popup) has
// none.
QMargins FrameMargins(const QWidget& window);
// The window's frame in desktop pixels: where it stands once shown; before
// that, where PlaceFrame put it, its inside grown by FrameMargins.
QRect FrameGeometry(const QWidget& window);
// Puts the window's frame at `frame`, fitted to its screen (FitToScreen):
// its inside gets the frame's size less the frame margins. The frame is
// known only once the window has shown, so the place and the size are made
// good then, as the window manager has framed it. A window that cannot
// shrink enough keeps its top left corner on the screen. A `state`
// (maximised, minimised) goes on once that frame stands, so that restoring
// the window gives it back.
void PlaceFrame(QWidget& window, const QRect& frame, Qt::WindowStates state = Qt::WindowNoState);
// The same for a window that keeps its size where the screen allows: its
// frame's top left corner at `topLeft`.
void PlaceFrameAt(QWidget& window, const QPoint& topLeft);

// Puts the window's frame's top left corner at `topLeft`, keeping its size,
// moved into its screen's available area where it would stand out of it (a
// window centred on another near the screen's edge); no place is kept for
// it.
void MoveFrameTo(QWidget& window, const QPoint& topLeft);

// The frame of the window in its normal state: for one maximised or
// minimised, the frame it goes back to.
QRect NormalFrame(const QWidget& window);
// The frame to keep for the window when it closes. Of a window placed by
// PlaceFrame or PlaceFrameAt, the place and the size stay as they were given
// there where the user did not change them: one the program only fitted to a
// smaller screen is not the user's. What the user changed is taken from the
// normal frame, fitted to its screen, so that no size larger than the screen
// is kept.
QRect FrameToKeep(const QWidget& window);

// Fits the window's frame to its screen now, and again once it has shown
// with its frame (where the platform put it then).
void KeepOnScreen(QWidget& window);

// Runs `then` once the window's place is made good: now for a window that
// is hidden or placed, else once the window manager has framed it and the
// program has put it where it was placed. A window being framed may lose a
// new size between the two; its size is changed after. Not at all when
// `context` goes first.
void WhenPlaced(QWidget& window, QObject* context, std::function<void()> then);

// A dialog taller than its screen leaves room for gives way: what lies
// above the row of buttons along its bottom edge goes into a part that
// scrolls, as high as the screen allows, the buttons staying where they can
// be pressed; a dialog that is wider is widened by the scroll bar. Once per
// dialog, and nothing where it fits. The window is fitted to its screen
// after (KeepOnScreen).
void GiveWayToScreen(QWidget& dialog);

// A shown dialog whose contents want `want` (its inside's size) grows to it
// downward and to the right, its frame's top where it stands: no taller than
// the screen's available area leaves below that top, what lies above its
// buttons scrolling where that is too little (GiveWayToScreen's part), so
// that nothing moves under the pointer.
void GrowDownward(QWidget& dialog, const QSize& want);

// Moves the dialog's frame to the position kept under the two keys (twips
// as number text), or to the defaults, fitted to its screen (PlaceFrameAt);
// saves its frame's position there (FrameToKeep).
void RestorePlace(QWidget& dialog, const char* leftKey, const char* topKey, double defaultLeft, double defaultTop);
void SavePlace(const QWidget& dialog, const char* leftKey, const char* topKey);

// The window's own place for the short words the program tells there
// ("noticeWord", QtUserInterface::notice): the window puts it where no
// control stands, so that a word never covers one or takes its click. It
// shows as many lines as its height holds; a longer word is cut with "…"
// and shown whole in its tooltip. Hidden until a word comes.
QLabel* WordPlace(QWidget& window);

// Runs user actions. A catalogue or engine failure anywhere in an action and
// the handlers it sets off is reported once, when the outermost action ends,
// in a message box with the title given; the dialog stays usable.
class UserActions {
public:
    UserActions(std::string title, std::string fallbackText)
        : title_(std::move(title)), fallback_(std::move(fallbackText))
    {
    }
    // A choice: its outcome decides failed().
    void run(const std::function<void()>& action);
    // A command such as a commit or closing: reported alike, but it leaves
    // failed() as the last choice left it.
    void runCommand(const std::function<void()>& action);
    // The last choice failed: what the dialog shows may be half-done until
    // the next choice succeeds.
    bool failed() const { return failed_; }

private:
    void runAs(const std::function<void()>& action, bool choice);

    std::string title_;
    std::string fallback_;
    int depth_ = 0;
    bool outerIsChoice_ = true;
    bool failed_ = false;
    std::optional<std::string> error_;
};

// Connects a list to a handler that runs as a user action for a selected
// item (not for the -1 of an emptied list).
template <typename Dialog>
void ConnectSelect(Dialog* dialog, QComboBox* list, void (Dialog::*handler)(), UserActions& actions)
{
    QObject::connect(list, &QComboBox::currentIndexChanged, dialog, [dialog, handler, &actions](int i) {
        if (i >= 0) actions.run([dialog, handler] { (dialog->*handler)(); });
    });
}

// Connects an option button to a handler that runs when it becomes selected.
template <typename Dialog>
void ConnectOption(Dialog* dialog, QRadioButton* option, int index, void (Dialog::*handler)(int),
                   UserActions& actions)
{
    QObject::connect(option, &QRadioButton::toggled, dialog, [dialog, index, handler, &actions](bool on) {
        if (on) actions.run([dialog, index, handler] { (dialog->*handler)(index); });
    });
}

}  // namespace dlgkit
