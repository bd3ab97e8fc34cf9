#include "widgets/dialog_kit.h"

#include "model/failure.h"
#include "model/startup.h"
#include "platform/qt/ole_color.h"
#include "platform/qt/twips.h"
#include "platform/qt/window_frame.h"
#include "platform/text/cp932.h"
#include "platform/text/fixed_text.h"
#include "platform/text/vb.h"
#include "platform/ui/ui.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <utility>
#include <vector>


namespace dlgkit {

int PxX(const QWidget& w, double twips)
{
    return static_cast<int>(std::lround(twips / vbqt::TwipsPerPixelX(w)));
}

int PxY(const QWidget& w, double twips)
{
    return static_cast<int>(std::lround(twips / vbqt::TwipsPerPixelY(w)));
}

void Place(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(PxX(*w, left), PxY(*w, top), PxX(*w, width), PxY(*w, height));
}

void WidenToTexts(QWidget& window)
{
    for (QWidget* w : window.findChildren<QWidget*>()) {
        // Another window's controls are its own business.
        if (w->window() != &window) continue;
        const auto* label = qobject_cast<QLabel*>(w);
        if (!qobject_cast<QCheckBox*>(w) && !qobject_cast<QRadioButton*>(w) && !(label && !label->wordWrap()))
            continue;
        const int needed = w->sizeHint().width();
        if (needed > w->width()) w->resize(needed, w->height());
    }
}

void Refill(QComboBox* list, const QStringList& items)
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(items);
    list->setCurrentIndex(-1);
}

namespace {

constexpr const char* kShownText = "dlgkitShownText";
constexpr const char* kShownValue = "dlgkitShownValue";

}  // namespace

void ShowText(QLineEdit* box, const QString& text)
{
    box->setProperty(kShownValue, QVariant());
    box->setProperty(kShownText, text);
    box->setText(text);
}

void ShowNumber(QLineEdit* box, double value, const QString& text)
{
    box->setProperty(kShownValue, value);
    box->setProperty(kShownText, text);
    box->setText(text);
}

bool Edited(const QLineEdit* box)
{
    const QVariant shown = box->property(kShownText);
    return !shown.isValid() || shown.toString() != box->text();
}

std::string TakeStoredText(QLineEdit* box, std::size_t n)
{
    const std::string typed = vb::Trim(box->text().toStdString());
    const std::string kept = text::AsStoredText(typed, n);
    if (kept != typed) {
        // The caret stays after what stood before it, as the file keeps that:
        // without the blanks in front, a character it cannot hold as '?'.
        const std::string before = vb::LTrim(box->text().left(box->cursorPosition()).toStdString());
        const auto at = QString::fromStdString(text::FromCp932(text::ToCp932(before))).size();
        // Blanks the cut leaves last before the caret stay, as blanks typed at
        // the end do, so that what is typed next lands after them.
        const QString held =
            QString::fromStdString(text::FromCp932(text::ToCp932(vb::LTrim(box->text().toStdString()))));
        QString shown = QString::fromStdString(kept);
        for (std::size_t bytes = text::ToCp932(kept).size();
             shown.size() < at && bytes < n && held.at(shown.size()) == QLatin1Char(' '); ++bytes)
            shown += QLatin1Char(' ');
        const QSignalBlocker quiet(box);
        box->setText(shown);
        box->setCursorPosition(static_cast<int>(std::min(at, shown.size())));
    }
    return kept;
}

double ReadNumber(const QLineEdit* box)
{
    const QVariant value = box->property(kShownValue);
    if (!Edited(box) && value.isValid()) return value.toDouble();
    return vb::Val(box->text().toStdString());
}

double TakeNumber(QLineEdit* box)
{
    const double v = ReadNumber(box);
    box->setProperty(kShownValue, v);
    box->setProperty(kShownText, box->text());
    return v;
}

void SetColour(QWidget* w, QPalette::ColorRole role, int32_t ole)
{
    QPalette p = w->palette();
    p.setColor(role, vbqt::oleToQColor(ole, p));
    w->setPalette(p);
}

double KeptTwips(const QSettings& s, const char* key, double fallback)
{
    const auto v = model::NumberSetting(s, key);
    return v && std::fabs(*v) <= 1e6 ? static_cast<double>(static_cast<float>(*v)) : fallback;
}

void KeepTwips(QSettings& s, const char* key, int px, double twipsPerPixel)
{
    s.setValue(QString::fromLatin1(key), QString::number(std::lround(px * twipsPerPixel)));
}

QTreeWidgetItem* AddCheckableRow(QTreeWidget* list, const QStringList& cells, bool checked)
{
    auto* item = new QTreeWidgetItem(list, cells);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

void SetAllChecked(QTreeWidget* list, bool on)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        list->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

std::vector<bool> CheckStates(const QTreeWidget* list)
{
    std::vector<bool> ticks;
    ticks.reserve(static_cast<std::size_t>(list->topLevelItemCount()));
    for (int i = 0; i < list->topLevelItemCount(); ++i) ticks.push_back(list->topLevelItem(i)->checkState(0) == Qt::Checked);
    return ticks;
}

QRect ScreenArea(const QRect& frame)
{
    const QScreen* best = nullptr;
    qint64 most = 0;
    // The screens of the desktop windows open on; a second X screen is a
    // desktop of its own, at the same coordinates.
    const QScreen* primary = QGuiApplication::primaryScreen();
    for (const QScreen* screen : primary ? primary->virtualSiblings() : QList<QScreen*>()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    if (!best) best = primary;
    return best ? best->availableGeometry() : QRect();
}

QRect FitToScreen(const QRect& frame)
{
    const QRect area = ScreenArea(frame);
    if (area.isEmpty() || area.contains(frame)) return frame;
    const QSize size = frame.size().boundedTo(area.size());
    // Pushed back from the right and bottom edges first, so that a window
    // that cannot shrink enough keeps its title bar on the screen.
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - size.height()));
    return {QPoint(x, y), size};
}

namespace {

// What a window placed by PlaceFrame or PlaceFrameAt holds of its placing:
// the frame it was given, the frame the program put it at (fitted to its
// screen, then made good once shown), and the frame margins it had when it
// last settled in its normal state (a maximised frame may have others).
constexpr const char* kGivenFrame = "dlgkitGivenFrame";
constexpr const char* kPlacedFrame = "dlgkitPlacedFrame";
constexpr const char* kNormalMargins = vbqt::kNormalMarginsProperty;
// Set while a window that opened maximised has not been normal yet: its
// normal frame is the one placed, which the platform cannot tell.
constexpr const char* kNormalAsPlaced = "dlgkitNormalAsPlaced";

void NotePlaced(QWidget& w, const QRect& frame)
{
    if (w.property(kGivenFrame).isValid()) w.setProperty(kPlacedFrame, frame);
}

using vbqt::SizedByPlatform;

bool Shown(const QWidget& w) { return vbqt::ShownFramed(w); }

// How a window was placed before its frame was known.
struct Placement {
    QMargins margins;    // the frame margins taken
    bool byInside;       // the platform was given the inside's position
    bool sized;          // the frame's size was asked for, not the inside's
};

// Puts the frame at `frame` with the margins `m`; how, for a window not
// shown yet.
Placement Apply(QWidget& w, const QRect& frame, const QMargins& m, bool sized)
{
    return {m, vbqt::MoveFrame(w, frame, m), sized};
}

// Makes the place good once the window has shown with its frame: where
// the frame came out other than it was taken, the window is put where it
// was meant to be, and fitted to its screen. A window moved or resized in
// between stays so.
class PlaceWhenShown : public QObject {
public:
    static constexpr const char* kName = "dlgkitFitWhenShown";
    // Shown maximised, its normal frame to be made good when restored.
    static constexpr const char* kRestoreName = "dlgkitFitWhenRestored";

    PlaceWhenShown(QWidget& window, const Placement& placement)
        : QObject(&window), placement_(placement), window_(window)
    {
        setObjectName(QString::fromLatin1(kName));
        window.installEventFilter(this);
        Watch();
        still_.setSingleShot(true);
        still_.setInterval(250);
        connect(&still_, &QTimer::timeout, this, [this] {
            if (Shown(window_) && !SizedByPlatform(window_)) Restored();
        });
    }
    void Replace(const Placement& placement) { placement_ = placement; }
    // The state the window takes once its normal frame stands.
    void SetState(Qt::WindowStates state) { state_ = state; }
    // The window opens in a state the platform sizes (maximised): its
    // normal frame is made good when it is first restored.
    void SetOpensSized(bool on)
    {
        opensSized_ = on;
        restoring_ = 0;
        still_.stop();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once the showing is done, and at the first exposure: where the
        // platform frames a window as it shows, the first; where a window
        // manager does, the frame is there by the second.
        const bool shows = watched == &window_ && event->type() == QEvent::Show;
        if (shows) Watch();
        const bool restored = opensSized_ && watched == &window_ &&
                              (event->type() == QEvent::WindowStateChange || event->type() == QEvent::Resize ||
                               event->type() == QEvent::Move);
        if ((shows || restored || (watched == native_ && event->type() == QEvent::Expose)) && !queued_) {
            queued_ = true;
            QMetaObject::invokeMethod(this, [this] { Settle(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    void Watch()
    {
        QWindow* native = window_.windowHandle();
        if (!native || native == native_) return;
        if (native_) native_->removeEventFilter(this);
        native_ = native;
        native_->installEventFilter(this);
    }
    void Settle()
    {
        queued_ = false;
        if (!Shown(window_)) return;
        if (opensSized_ && SizedByPlatform(window_)) {
            setObjectName(QString::fromLatin1(kRestoreName));
            sizedGeometry_ = window_.geometry();
            return;
        }
        if (opensSized_) {
            // Restored: made good once the restored frame has come and
            // stood still a moment (its margins known by then).
            if (window_.geometry() != sizedGeometry_) still_.start();
            return;
        }
        Done(true);
    }
    // Placed for good; `madeGood`: the normal frame first, as it shows.
    void Done(bool madeGood)
    {
        setObjectName(QString());
        window_.removeEventFilter(this);
        if (native_) native_->removeEventFilter(this);
        deleteLater();
        const QMargins m = FrameMargins(window_);
        if (!SizedByPlatform(window_)) {
            window_.setProperty(kNormalMargins, QVariant::fromValue(m));
            if (madeGood) MadeGood(m);
        }
        // After the frame: the window manager restores the window to it.
        if (state_ && !(window_.windowState() & state_)) window_.setWindowState(state_);
    }
    // Of a window that opened maximised, now restored and still: the window
    // manager restored it to what it was given before its frame was known;
    // the frame is put where it was placed, with the margins it has (a few
    // times at most: the window manager may move it as well).
    void Restored()
    {
        window_.setProperty(kNormalAsPlaced, QVariant());
        const QVariant placed = window_.property(kPlacedFrame);
        if (placed.isValid() && FrameGeometry(window_) != placed.toRect() && restoring_ < 3) {
            ++restoring_;
            Apply(window_, placed.toRect(), FrameMargins(window_), true);
            still_.start();
            return;
        }
        Done(false);
    }
    // Puts the normal window where it was meant to be, now that its frame's
    // margins `m` are known.
    void MadeGood(const QMargins& m)
    {
        QRect frame = FrameGeometry(window_);
        const QRect now = frame;
        const QMargins& taken = placement_.margins;
        if (m != taken) {
            // The inside was placed for a frame of other margins.
            if (placement_.byInside) frame.translate(m.left() - taken.left(), m.top() - taken.top());
            if (placement_.sized) {
                frame.setWidth(frame.width() - (m.left() + m.right() - taken.left() - taken.right()));
                frame.setHeight(frame.height() - (m.top() + m.bottom() - taken.top() - taken.bottom()));
            }
        }
        const QRect target = FitToScreen(frame);
        if (target != now) Apply(window_, target, m, placement_.sized);
        // Where the window still stood as the program put it, this is where
        // the program put it; one the user moved or resized in between stays
        // the user's.
        const QVariant placed = window_.property(kPlacedFrame);
        if (placed.isValid() && frame.topLeft() == placed.toRect().topLeft() &&
            (!placement_.sized || frame.size() == placed.toRect().size()))
            NotePlaced(window_, target);
    }

    Placement placement_;
    Qt::WindowStates state_ = Qt::WindowNoState;
    bool opensSized_ = false;
    QRect sizedGeometry_;  // while shown maximised
    int restoring_ = 0;    // frames put where they were placed since
    QTimer still_;         // the restored frame stood still
    QWidget& window_;
    QPointer<QWindow> native_;
    bool queued_ = false;
};

// `state`: the window's state once placed, where it is given. The pending
// placing, none for a window shown already.
PlaceWhenShown* Pend(QWidget& window, const Placement& placement, std::optional<Qt::WindowStates> state = std::nullopt)
{
    if (Shown(window)) {
        if (state && *state && !(window.windowState() & *state)) window.setWindowState(*state);
        return nullptr;
    }
    auto* p = window.findChild<PlaceWhenShown*>(QString::fromLatin1(PlaceWhenShown::kName),
                                                Qt::FindDirectChildrenOnly);
    if (!p) {
        // One waiting for a restore that never came: placed anew.
        p = window.findChild<PlaceWhenShown*>(QString::fromLatin1(PlaceWhenShown::kRestoreName),
                                              Qt::FindDirectChildrenOnly);
        if (p) p->setObjectName(QString::fromLatin1(PlaceWhenShown::kName));
    }
    if (p)
        p->Replace(placement);
    else
        p = new PlaceWhenShown(window, placement);
    if (state) p->SetState(*state);
    return p;
}

}  // namespace

QMargins FrameMargins(const QWidget& window) { return vbqt::FrameMargins(window); }

QRect FrameGeometry(const QWidget& window) { return vbqt::FrameGeometry(window); }

void PlaceFrame(QWidget& window, const QRect& frame, Qt::WindowStates state)
{
    // Placed in its normal state: a maximised one would not take the frame.
    if (SizedByPlatform(window)) window.setWindowState(Qt::WindowNoState);
    const QRect fitted = FitToScreen(frame);
    window.setProperty(kGivenFrame, frame);
    window.setProperty(kPlacedFrame, fitted);
    window.setProperty(kNormalAsPlaced, QVariant());
    const Placement placement = Apply(window, fitted, FrameMargins(window), true);
    // Not on the screen yet (a window placed as it shows is visible already,
    // but not mapped).
    const bool opensMaximised = !Shown(window) && (state & (Qt::WindowMaximized | Qt::WindowFullScreen));
    if (!opensMaximised) {
        if (PlaceWhenShown* p = Pend(window, placement, state)) p->SetOpensSized(false);
        return;
    }
    // Maximised before it first shows, over the normal window just placed:
    // the window manager maps it so, with no normal frame shown first.
    window.setWindowState(state);
    window.setProperty(kNormalAsPlaced, true);
    if (PlaceWhenShown* p = Pend(window, placement, Qt::WindowNoState)) p->SetOpensSized(true);
}

void PlaceFrameAt(QWidget& window, const QPoint& topLeft)
{
    const QRect frame(topLeft, FrameGeometry(window).size());
    const QRect fitted = FitToScreen(frame);
    window.setProperty(kGivenFrame, frame);
    window.setProperty(kPlacedFrame, fitted);
    Pend(window, Apply(window, fitted, FrameMargins(window), false));
}

void MoveFrameTo(QWidget& window, const QPoint& topLeft)
{
    vbqt::MoveFrame(window, FitToScreen(QRect(topLeft, FrameGeometry(window).size())), FrameMargins(window));
}

QRect NormalFrame(const QWidget& window)
{
    const QRect frame = FrameGeometry(window);
    if (!SizedByPlatform(window)) return frame;
    if (window.property(kNormalAsPlaced).isValid()) return window.property(kPlacedFrame).toRect();
    const QRect normal = window.normalGeometry();
    if (!normal.isValid()) return frame;
    // The margins of the normal frame: a window manager may frame a
    // maximised window without its borders.
    const QVariant kept = window.property(kNormalMargins);
    return normal.marginsAdded(kept.isValid() ? kept.value<QMargins>() : FrameMargins(window));
}

QRect FrameToKeep(const QWidget& window)
{
    const QRect now = NormalFrame(window);
    QRect keep = FitToScreen(now);
    const QVariant given = window.property(kGivenFrame);
    const QVariant placed = window.property(kPlacedFrame);
    if (!given.isValid() || !placed.isValid()) return keep;
    // Left where the program put it: as it was given.
    if (now.topLeft() == placed.toRect().topLeft()) keep.moveTopLeft(given.toRect().topLeft());
    if (now.size() == placed.toRect().size()) keep.setSize(given.toRect().size());
    return keep;
}

void KeepOnScreen(QWidget& window)
{
    const QMargins m = FrameMargins(window);
    Placement placement{m, !Shown(window) && window.testAttribute(Qt::WA_WState_Created), false};
    if (!SizedByPlatform(window)) {
        const QRect frame = FrameGeometry(window);
        const QRect fitted = FitToScreen(frame);
        // A window left where the platform puts it stays so where it fits.
        if (fitted != frame) {
            placement = Apply(window, fitted, m, false);
            NotePlaced(window, fitted);
        }
    }
    Pend(window, placement);
}

void WhenPlaced(QWidget& window, QObject* context, std::function<void()> then)
{
    auto* pending = window.isVisible() ? window.findChild<PlaceWhenShown*>(QString::fromLatin1(PlaceWhenShown::kName),
                                                                          Qt::FindDirectChildrenOnly)
                                       : nullptr;
    if (!pending) {
        then();
        return;
    }
    QObject::connect(pending, &QObject::destroyed, context, std::move(then), Qt::QueuedConnection);
}

namespace {

constexpr const char* kGiveWayName = "dlgkitGiveWay";

// The part that scrolls is no Tab stop of its own; a control in it that
// gets the focus (by Tab from the buttons, say) is scrolled into sight.
QScrollArea* GiveWayArea(QWidget& dialog)
{
    auto* scroll = new QScrollArea(&dialog);
    scroll->setObjectName(QString::fromLatin1(kGiveWayName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QObject::connect(app, &QApplication::focusChanged, scroll, [scroll](QWidget*, QWidget* now) {
            if (now && scroll->widget() && scroll->widget()->isAncestorOf(now)) scroll->ensureWidgetVisible(now);
        });
    }
    return scroll;
}

// The part to scroll, made in the dialog's window from the start: controls
// moved into it keep their place in the Tab order (one moved through a
// window of its own would go to the end of it, after the buttons).
QWidget* GiveWayContent(QWidget& dialog) { return new QWidget(&dialog); }

// A dialog laid out by a box layout: all but its last item (the buttons).
void GiveWayLaidOut(QWidget& dialog, QBoxLayout& box)
{
    auto* content = GiveWayContent(dialog);
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(box.spacing());
    while (box.count() > 1) {
        const int stretch = box.stretch(0);
        QLayoutItem* item = box.takeAt(0);
        if (QWidget* w = item->widget()) {
            delete item;
            inner->addWidget(w, stretch);
        } else if (QLayout* l = item->layout()) {
            l->setParent(nullptr);
            inner->addLayout(l, stretch);
        } else {
            inner->addItem(item);
        }
    }
    QScrollArea* scroll = GiveWayArea(dialog);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    scroll->setMinimumWidth(content->minimumSizeHint().width() + bar);
    box.insertWidget(0, scroll, 1);
    box.activate();
}

// A dialog of fixed size with its controls where it put them: the push
// buttons below everything else stay at the bottom.
void GiveWayPlaced(QWidget& dialog, int room)
{
    std::vector<QWidget*> controls;
    for (QObject* o : dialog.children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) controls.push_back(w);
    int contentBottom = 0;
    for (const QWidget* w : controls)
        if (!qobject_cast<const QPushButton*>(w)) contentBottom = std::max(contentBottom, w->geometry().bottom() + 1);
    std::vector<QWidget*> buttons;
    std::vector<QWidget*> others;
    for (QWidget* w : controls)
        (qobject_cast<QPushButton*>(w) && w->y() >= contentBottom ? buttons : others).push_back(w);
    if (buttons.empty()) contentBottom = dialog.height();
    const int cut = dialog.height() - room;
    if (cut <= 0 || cut >= contentBottom) return;

    auto* content = GiveWayContent(dialog);
    content->resize(dialog.width(), contentBottom);
    for (QWidget* w : others) {
        const bool shown = !w->isHidden();
        const QRect at = w->geometry();
        w->setParent(content);
        w->setGeometry(at);
        w->setVisible(shown);
    }
    QScrollArea* scroll = GiveWayArea(dialog);
    scroll->setWidget(content);
    const int bar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    scroll->setGeometry(0, 0, dialog.width() + bar, contentBottom - cut);
    scroll->show();
    // The buttons keep their distance from the bottom and from the nearer side.
    for (QWidget* b : buttons) b->move(b->x() + (b->geometry().center().x() > dialog.width() / 2 ? bar : 0), b->y() - cut);
    const QSize size(dialog.width() + bar, dialog.height() - cut);
    if (dialog.minimumSize() == dialog.maximumSize()) dialog.setFixedSize(size);
    dialog.setMinimumSize(dialog.minimumSize().boundedTo(size));
    dialog.resize(size);
}

}  // namespace

namespace {

// Gives way where the dialog cannot be laid out within `room` pixels of
// height (its inside's).
void GiveWayWithin(QWidget& dialog, const QRect& area, int room)
{
    if (dialog.findChild<QScrollArea*>(QString::fromLatin1(kGiveWayName), Qt::FindDirectChildrenOnly)) return;
    auto* box = qobject_cast<QBoxLayout*>(dialog.layout());
    if (box) box->activate();
    const int least = box ? std::max(box->minimumSize().height(), dialog.minimumHeight()) : dialog.height();
    if (!area.isEmpty() && least > room) {
        if (box && box->count() > 1)
            GiveWayLaidOut(dialog, *box);
        else if (!box)
            GiveWayPlaced(dialog, room);
    }
}

}  // namespace

void GiveWayToScreen(QWidget& dialog)
{
    const QRect area = ScreenArea(FrameGeometry(dialog));
    const QMargins m = FrameMargins(dialog);
    GiveWayWithin(dialog, area, area.height() - m.top() - m.bottom());
    KeepOnScreen(dialog);
}

void GrowDownward(QWidget& dialog, const QSize& want)
{
    const QRect frame = FrameGeometry(dialog);
    const QRect area = ScreenArea(frame);
    const QMargins m = FrameMargins(dialog);
    QSize size = dialog.size().expandedTo(want);
    if (!area.isEmpty()) {
        // The room from the frame's top (kept) down to the screen's bottom.
        const int room = area.bottom() + 1 - std::max(frame.top(), area.top()) - m.top() - m.bottom();
        if (size.height() > room) {
            GiveWayWithin(dialog, area, room);
            size.setHeight(std::max(room, dialog.minimumHeight()));
        }
    }
    if (size != dialog.size()) dialog.resize(size);
    // Sideways where it came out wider than the room to the right.
    KeepOnScreen(dialog);
}

void RestorePlace(QWidget& dialog, const char* leftKey, const char* topKey, double defaultLeft, double defaultTop)
{
    QSettings s = model::AppSettings();
    s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
    // The defaults too are taken in single precision.
    const auto place = [&s](const char* key, double fallback) {
        return static_cast<float>(KeptTwips(s, key, fallback));
    };
    PlaceFrameAt(dialog, QPoint(PxX(dialog, place(leftKey, defaultLeft)), PxY(dialog, place(topKey, defaultTop))));
}

void SavePlace(const QWidget& dialog, const char* leftKey, const char* topKey)
{
    QSettings s = model::AppSettings();
    s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
    const QRect frame = FrameToKeep(dialog);
    KeepTwips(s, leftKey, frame.x(), vbqt::TwipsPerPixelX(dialog));
    KeepTwips(s, topKey, frame.y(), vbqt::TwipsPerPixelY(dialog));
}

namespace {

// Paints its text in as many lines as it has room for, the last one cut
// with "…" where the text goes on.
class WordLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        const QRect room = contentsRect().marginsRemoved(QMargins(margin(), 0, margin(), 0));
        if (room.width() <= 0 || text().isEmpty()) return;
        const QFontMetrics fm = fontMetrics();
        const int lines = std::max(1, room.height() / fm.lineSpacing());
        const QString whole = text();
        QStringList shown;
        QTextLayout layout(whole, font());
        layout.beginLayout();
        for (int i = 0; i < lines; ++i) {
            QTextLine line = layout.createLine();
            if (!line.isValid()) break;
            line.setLineWidth(room.width());
            const bool last = i == lines - 1;
            if (last && line.textStart() + line.textLength() < whole.size())
                shown << fm.elidedText(whole.mid(line.textStart()), Qt::ElideRight, room.width());
            else
                shown << whole.mid(line.textStart(), line.textLength());
        }
        layout.endLayout();
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        int y = room.top() + (room.height() - static_cast<int>(shown.size()) * fm.lineSpacing()) / 2;
        for (const QString& s : shown) {
            p.drawText(QRect(room.left(), y, room.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, s);
            y += fm.lineSpacing();
        }
    }
};

}  // namespace

QLabel* WordPlace(QWidget& window)
{
    auto* word = new WordLabel(&window);
    word->setObjectName(QStringLiteral("noticeWord"));
    // Wrapped by its own painting; never widened to its text.
    word->setWordWrap(true);
    word->setAutoFillBackground(true);
    word->setFrameShape(QFrame::Box);
    word->setMargin(4);
    word->setFocusPolicy(Qt::NoFocus);
    QPalette p = word->palette();
    p.setColor(QPalette::Window, QColor(255, 255, 225));
    p.setColor(QPalette::WindowText, Qt::black);
    word->setPalette(p);
    word->hide();
    return word;
}

void UserActions::run(const std::function<void()>& action) { runAs(action, true); }

void UserActions::runCommand(const std::function<void()>& action) { runAs(action, false); }

void UserActions::runAs(const std::function<void()>& action, bool choice)
{
    if (depth_ == 0) outerIsChoice_ = choice;
    ++depth_;
    try {
        action();
    } catch (const std::exception& e) {
        // Only the first failure is told; every one goes to standard error.
        const std::string text = model::TellFailure(e);
        if (!error_) error_ = text.empty() ? fallback_ : text;
    }
    if (--depth_ > 0) return;
    if (outerIsChoice_) failed_ = error_.has_value();
    if (!error_) return;
    const std::string text = *std::exchange(error_, std::nullopt);
    ui::Current().message(text, title_, ui::MessageKind::Critical);
}

}  // namespace dlgkit
