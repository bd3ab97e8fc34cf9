#include "platform/qt/qt_user_interface.h"

#include "platform/qt/password_dialog.h"
#include "platform/qt/window_frame.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStatusBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>
#include <tuple>
#include <QLayout>
#include <QGuiApplication>
#include <vector>
#include <exception>
#include <functional>
#include <utility>

namespace ui {

const char* const kProgramTitle = "ヴェンドラS＆SRC柱脚検討";

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// The model breaks lines with CR LF or a lone CR; a plain-text box only
// knows LF.
QString BoxText(const std::string& s)
{
    QString t = Q(s);
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    return t;
}

QString BoxTitle(const std::string& title) { return Q(title.empty() ? kProgramTitle : title); }

QMessageBox::Icon IconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Critical: return QMessageBox::Critical;
    case MessageKind::Question: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ButtonOf(Answer a)
{
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::NoButton;
}

// In the order the box shows them; the first is the default one.
QList<Answer> AnswersOf(Buttons b)
{
    switch (b) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    }
    return {Answer::Ok};
}

// The wait window: closing does nothing; Escape gives the wait up where it
// may be given up.
class WaitDialog final : public QDialog {
public:
    using QDialog::QDialog;
    bool done_ = false;
    std::function<void()> onEscape_;
    void reject() override
    {
        if (done_) QDialog::reject();
        else if (onEscape_) onEscape_();
    }
};

}  // namespace

QStringList NameFiltersFromPairs(const std::string& filter)
{
    const QStringList parts = Q(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        patterns.removeAll(QString());
        if (patterns.isEmpty()) continue;
        out << parts[i] + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return out;
}

namespace {

// A window the user works in: not a box, a wait or a password window that
// stands over one for a moment.
bool IsWorkWindow(const QWidget* w)
{
    return w && w->isWindow() && !qobject_cast<const QMessageBox*>(w) && w->objectName() != QLatin1String("waitWindow") &&
           w->objectName() != QLatin1String("passwordDialog") && w->windowType() != Qt::ToolTip;
}

// The last window the user worked in. The program's own windows only: the
// focus comes back there a moment after a box or a wait closes.
QPointer<QWidget>& LastWorkWindow()
{
    static QPointer<QWidget> last;
    return last;
}

}  // namespace

QWidget* QtUserInterface::owner() const
{
    // Over the window the user is in (the preview over the main window);
    // the owner's while the program is not the one in front. Never over the
    // start's picture, a box or a wait: they close by themselves and would
    // take an open box or wait along; over the window under them instead.
    QWidget* active = QApplication::activeWindow();
    if (!active) return owner_;
    for (QWidget* w = active; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
        if (w->windowType() != Qt::SplashScreen && IsWorkWindow(w)) return w;
    if (QWidget* last = LastWorkWindow(); last && last->isVisible()) return last;
    return owner_;
}

namespace {

// Where a box was put, until the window manager has framed it.
constexpr const char* kPutFrame = "kvBoxFrame";
// In the order the boxes opened.
constexpr const char* kBoxOrder = "kvBoxOrder";
// Closed by a later word about its thing, not by the user.
constexpr const char* kClosedForLater = "kvBoxClosedForLater";

// An open box as it shows: its frame, and its words and buttons, in
// desktop pixels.
struct BoxPlace {
    QRect frame;
    QList<QRect> shown;
    int order = 0;
};

// As the X server shows it, once the window manager framed it: Qt's own
// idea of a window just shown may still be where it was asked to stand.
BoxPlace PlaceOf(const QMessageBox& b, const std::optional<vbqt::ServerPlace>& on, const QMargins& margins)
{
    BoxPlace p;
    QRect inside;
    if (on) {
        p.frame = on->frame;
        inside = on->inside;
    } else {
        // Not framed yet: where it was put, or, placed by Qt before it was
        // made, its frame's corner where Qt put it.
        const QVariant put = b.property(kPutFrame);
        p.frame = put.isValid() ? put.toRect() : QRect(b.pos(), b.size().grownBy(margins));
        inside = QRect(p.frame.topLeft() + QPoint(margins.left(), margins.top()), b.size());
    }
    for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel", "qt_msgbox_buttonbox"})
        if (const auto* w = b.findChild<QWidget*>(QLatin1String(name)); w && !w->isHidden())
            // A text that scrolls shows only within the box.
            p.shown << QRect(inside.topLeft() + w->mapTo(&b, QPoint()), w->size()).intersected(inside);
    if (p.shown.isEmpty()) p.shown << p.frame;
    p.order = b.property(kBoxOrder).toInt();
    return p;
}

// Where the box's text scrolls, once it has more than the screen holds.
constexpr const char* kTextScroll = "kvBoxTextScroll";

// Half the screen's width, at most 500: a text wider than that wraps.
int SoftLimit(const QScreen& screen) { return std::min(screen.availableGeometry().width() / 2, 500); }

// The least width of a box whose text scrolls: wider than half the screen,
// or the box unwraps a narrower text each time it sizes itself again (as it
// shows, on each layout request).
int ScrollingWidth(const QMessageBox& box) { return box.screen() ? SoftLimit(*box.screen()) + 1 : 0; }

// The size the box takes as it shows: its text unwrapped where that is
// narrow enough, else wrapped at half the screen's width (at most 500), and
// as wide as its title, as the box sizes itself.
QSize ShownSize(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QLayout* layout = box.layout();
    const QScreen* screen = box.screen();
    if (!label || !layout || !screen) return box.sizeHint();
    const QSize screenSize = screen->availableGeometry().size();
    const int hardLimit = screenSize.width() <= 1024 ? screenSize.width() : std::min(screenSize.width() - 480, 1000);
    const int softLimit = SoftLimit(*screen);
    const bool wrapped = label->wordWrap();
    label->setWordWrap(false);
    layout->activate();
    int width = layout->totalMinimumSize().width();
    if (width > softLimit) {
        label->setWordWrap(true);
        layout->activate();
        width = std::min(std::max(softLimit, layout->totalMinimumSize().width()), hardLimit);
    }
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    width = std::max(width, std::min(title.horizontalAdvance(box.windowTitle()) + 50, hardLimit));
    layout->activate();
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
    label->setWordWrap(wrapped);
    return {width, height};
}

// Makes the box's inside `inside` with its text in a scroll area where it
// did not fit; the icon and the buttons stay where the box has them. The
// scroll area takes no focus: Tab, Enter and Escape go as before, the wheel
// and the bar scroll it.
void ScrollText(QMessageBox& box, QSize inside)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* scroll = box.findChild<QScrollArea*>(QLatin1String(kTextScroll));
    if (!grid) return;
    if (!scroll) {
        auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        const int at = label ? grid->indexOf(label) : -1;
        if (at < 0) return;
        int row = 0, column = 0, rows = 1, columns = 1;
        grid->getItemPosition(at, &row, &column, &rows, &columns);
        grid->removeWidget(label);
        scroll = new QScrollArea(&box);
        scroll->setObjectName(QLatin1String(kTextScroll));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setWidgetResizable(true);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setWidget(label);
        label->setAutoFillBackground(false);
        label->setAlignment((label->alignment() & ~Qt::AlignVertical_Mask) | Qt::AlignTop);
        grid->addWidget(scroll, row, column, rows, columns);
        if (box.isVisible()) scroll->show();
    }
    // In the scroll area it wraps at the area's width.
    static_cast<QLabel*>(scroll->widget())->setWordWrap(true);
    // What the box has around its text, as its layout measures it.
    const QSize probe(2000, 2000);
    scroll->setFixedSize(probe);
    grid->activate();
    const QSize text = inside - (grid->totalMinimumSize() - probe);
    scroll->setFixedSize(text.expandedTo(QSize(4 * box.fontMetrics().averageCharWidth(), 3 * box.fontMetrics().lineSpacing())));
    grid->activate();
}

// The height the box's inside needs for its text at the width it has.
int NeededHeight(QMessageBox& box, int width)
{
    QLayout* layout = box.layout();
    if (!layout) return box.height();
    layout->activate();
    if (const auto* scroll = box.findChild<QScrollArea*>(QLatin1String(kTextScroll)); scroll && scroll->widget()) {
        const int bar = scroll->verticalScrollBar()->sizeHint().width();
        return layout->totalMinimumSize().height() - scroll->height() +
               scroll->widget()->heightForWidth(scroll->width() - bar);
    }
    return layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalMinimumSize().height();
}

// The box's frame size on `area`, the box made to fit it: a text longer
// (or wider) than the area holds scrolls, its buttons below it shown.
QSize FitBox(QMessageBox& box, const QRect& area, const QMargins& margins)
{
    QSize inside = ShownSize(box);
    if (area.isEmpty()) return inside.grownBy(margins);
    const QSize room = area.size().shrunkBy(margins);
    if (inside.height() > room.height() || inside.width() > room.width()) {
        // As wide as the text was, with its bar beside it.
        const int bar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &box);
        ScrollText(box, QSize(std::min(std::max(inside.width() + bar, ScrollingWidth(box)), room.width()),
                              std::min(inside.height(), room.height())));
        inside = ShownSize(box);
    }
    return inside.grownBy(margins);
}

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : static_cast<qint64>(r.width()) * r.height(); }

// Every box stands wholly in the work area of its screen, title bar and
// buttons too, its text scrolling where it has more than that holds. A box
// alone stands centred on the window it belongs to. A box opened while
// others of the program's are open (two printers told at once, one inside
// the other's event loop or one after the other) stands clear of all of
// them, as near below and right of the newest as the screen allows, so
// that each one's words and buttons still show; without, all would be
// centred on the same window, on the same pixels. Where the screen has no
// such place, it stands where it covers least of their words and buttons.
void StandApart(QMessageBox& box)
{
    static int opened = 0;
    box.setProperty(kBoxOrder, ++opened);
    std::vector<QMessageBox*> others;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* other = qobject_cast<QMessageBox*>(w); other && other != &box && other->isVisible())
            others.push_back(other);
    // The window manager frames the boxes alike: as one framed shows, else
    // as the window under them shows, else as learnt.
    // Each open box read from the X server once.
    std::vector<std::optional<vbqt::ServerPlace>> onServer;
    for (QMessageBox* o : others) onServer.push_back(vbqt::FrameOnServer(*o));
    QMargins margins = vbqt::FrameMargins(box);
    std::optional<vbqt::ServerPlace> framed;
    for (const auto& on : onServer)
        if (on) framed = on;
    QWidget* over = box.parentWidget() && box.parentWidget()->window()->isVisible() ? box.parentWidget()->window() : nullptr;
    const std::optional<vbqt::ServerPlace> overOn = over ? vbqt::FrameOnServer(*over) : std::nullopt;
    if (!framed) framed = overOn;
    if (framed) margins = framed->Margins();
    std::vector<BoxPlace> open;
    for (std::size_t i = 0; i < others.size(); ++i) open.push_back(PlaceOf(*others[i], onServer[i], margins));
    const QRect overInside = overOn ? overOn->inside : over ? over->geometry() : QRect();
    const BoxPlace* newest = open.empty() ? nullptr
                                          : &*std::max_element(open.begin(), open.end(), [](const BoxPlace& a, const BoxPlace& b) {
                                                return a.order < b.order;
                                            });
    const QScreen* screen = newest ? QGuiApplication::screenAt(newest->frame.center())
                            : over ? QGuiApplication::screenAt(overInside.center())
                                   : nullptr;
    if (!screen) screen = box.screen();
    const QRect area = screen ? vbqt::WorkArea(*screen) : QRect();
    const QSize size = FitBox(box, area, margins);
    const auto within = [&](QPoint p) {
        if (area.isEmpty()) return p;
        p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - size.width())));
        p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - size.height())));
        return p;
    };
    if (!newest) {
        // Its inside centred on the window's inside, as Qt centres a dialog.
        const QRect on = overInside.isEmpty() ? area : overInside;
        if (on.isEmpty()) return;
        const QSize inside = size.shrunkBy(margins);
        const QPoint at = within(on.topLeft() + QPoint(on.width() / 2 - inside.width() / 2, on.height() / 2 - inside.height() / 2) -
                                 QPoint(margins.left(), margins.top()));
        box.setProperty(kPutFrame, QRect(at, size));
        vbqt::MoveFrame(box, QRect(at, size), margins);
        return;
    }
    const int step = 2 * box.fontMetrics().lineSpacing();
    const QPoint want = newest->frame.topLeft() + QPoint(step, step);
    // Beside each open box and at the screen's edges.
    std::vector<int> xs{want.x(), area.left(), area.right() + 1 - size.width()};
    std::vector<int> ys{want.y(), area.top(), area.bottom() + 1 - size.height()};
    for (const BoxPlace& o : open) {
        xs.insert(xs.end(), {o.frame.left() + step, o.frame.right() + 1, o.frame.left() - size.width(), o.frame.left()});
        ys.insert(ys.end(), {o.frame.top() + step, o.frame.bottom() + 1, o.frame.top() - size.height(), o.frame.top()});
    }
    // Clear of every open box first, nearest to below and right of the
    // newest; else covering least of their words and buttons.
    using Cost = std::tuple<bool, qint64, qint64, qint64>;
    const auto cost = [&](QPoint p) {
        const QRect r(p, size);
        qint64 frames = 0, shown = 0;
        for (const BoxPlace& o : open) {
            frames += Area(o.frame.intersected(r));
            for (const QRect& s : o.shown) shown += Area(s.intersected(r));
        }
        const qint64 dx = p.x() - want.x(), dy = p.y() - want.y();
        return Cost{frames > 0, shown, frames, dx * dx + dy * dy};
    };
    QPoint at = within(want);
    Cost best = cost(at);
    for (int x : xs)
        for (int y : ys) {
            const QPoint p = within({x, y});
            const Cost c = cost(p);
            if (c < best) {
                best = c;
                at = p;
            }
        }
    box.setProperty(kPutFrame, QRect(at, size));
    // Before the box is made: the window manager puts its frame's corner
    // there (a window made already would be put by its inside).
    vbqt::MoveFrame(box, QRect(at, size), margins);
}


}  // namespace

void QtUserInterface::message(const std::string& text, const std::string& title, MessageKind kind)
{
    // One that comes while a wait runs (from a queued call) would hold the
    // wait until it closed: it returns at once instead.
    if (waits_ > 0) openBox({}, text, title, kind, {});
    else showBox(text, title, kind);
}

void QtUserInterface::messageAbout(const std::string& about, const std::string& text, const std::string& title,
                                   MessageKind kind)
{
    messageSeen(about, text, title, kind, {});
}

void QtUserInterface::messageSeen(const std::string& about, const std::string& text, const std::string& title,
                                  MessageKind kind, std::function<void()> seen)
{
    // Its word goes, and an earlier box about it closes.
    noticeAbout(about, {});
    if (retell(Q(about), text, seen)) return;
    openBox(Q(about), text, title, kind, std::move(seen));
}

Answer QtUserInterface::question(const std::string& text, const std::string& title, Buttons buttons,
                                 std::optional<Answer> defaultButton)
{
    return questionAbout({AboutPart{{}, text}}, title, buttons, defaultButton);
}

std::optional<std::string> QtUserInterface::chooseFile(const FileRequest& request)
{
    QFileDialog dlg(owner(), Q(request.title), Q(request.initDir));
    // The caption stays as given; the patterns only choose the files.
    QFileDialog::Options opts = QFileDialog::HideNameFilterDetails | QFileDialog::DontConfirmOverwrite;
    if (!nativeFileDialogs_) opts |= QFileDialog::DontUseNativeDialog;
    dlg.setOptions(opts);
    dlg.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = NameFiltersFromPairs(request.filter);
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    QString ext = Q(request.defaultExt);
    while (ext.startsWith(u'.')) ext.remove(0, 1);
    dlg.setDefaultSuffix(ext);
    if (!request.fileName.empty()) dlg.selectFile(Q(request.fileName));
    if (dlg.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = dlg.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty()) return std::nullopt;
    return chosen.front().toStdString();
}

void QtUserInterface::waitUntil(const std::function<bool()>& finished, int intervalMs)
{
    WaitRequest request;
    request.finished = finished;
    request.intervalMs = intervalMs;
    wait(request);
}

WaitEnd QtUserInterface::wait(const WaitRequest& request)
{
    if (request.finished()) return WaitEnd::Finished;

    WaitDialog dlg(owner(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dlg.setObjectName(QStringLiteral("waitWindow"));
    dlg.setWindowTitle(QString::fromUtf8(kProgramTitle));
    dlg.setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(&dlg);
    auto* status = new QLabel(&dlg);
    status->setObjectName(QStringLiteral("waitStatus"));
    status->setWordWrap(true);
    // Room for what a wait says in full, so that the window keeps its size
    // while the words change.
    status->setMinimumWidth(status->fontMetrics().averageCharWidth() * 76);
    status->setMinimumHeight(status->fontMetrics().lineSpacing() * 3);
    status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const auto say = [&] {
        const std::string text = request.status ? request.status() : std::string();
        status->setVisible(!text.empty());
        if (status->text() == Q(text)) return;
        status->setText(Q(text));
        // A longer text than there was room for: the window grows to it.
        if (status->heightForWidth(status->width()) > status->height()) dlg.adjustSize();
    };
    say();
    layout->addWidget(status);
    auto* bar = new QProgressBar(&dlg);
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    layout->addWidget(bar);
    bool cancelled = false;
    if (request.cancellable) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        auto* abort = new QPushButton(QStringLiteral("中止"), &dlg);
        abort->setObjectName(QStringLiteral("cmdAbort"));
        abort->setAutoDefault(false);
        buttons->addWidget(abort);
        layout->addLayout(buttons);
        dlg.onEscape_ = [&] {
            cancelled = true;
            dlg.done_ = true;
            dlg.reject();
        };
        QObject::connect(abort, &QPushButton::clicked, &dlg, [&] { dlg.onEscape_(); });
    }

    std::exception_ptr failure;
    bool ended = false;
    QTimer timer;
    timer.setInterval(request.intervalMs > 0 ? request.intervalMs : 1);
    QObject::connect(&timer, &QTimer::timeout, &dlg, [&] {
        bool end = true;
        try {
            end = request.finished();
            if (!end) say();
        } catch (...) {
            failure = std::current_exception();
        }
        if (!end) return;
        ended = true;
        timer.stop();
        dlg.done_ = true;
        dlg.accept();
    });
    timer.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ++waits_;
    dlg.exec();
    --waits_;
    QApplication::restoreOverrideCursor();
    if (failure) std::rethrow_exception(failure);
    if (ended) return WaitEnd::Finished;
    if (cancelled) return WaitEnd::Cancelled;
    // The event loop was told to stop: the program ends.
    return WaitEnd::Ended;
}

std::optional<PasswordAnswer> QtUserInterface::askPassword(const PasswordRequest& request)
{
    // Over whatever window is in front now (a wait, the printer set-up).
    QWidget* over = QApplication::activeModalWidget();
    // Not over a box, which may close by itself meanwhile.
    if (qobject_cast<QMessageBox*>(over)) over = nullptr;
    return AskPasswordInWindow(request, over ? over : owner());
}

namespace {

void FollowWorkWindows()
{
    static bool following = false;
    if (following || !qApp) return;
    following = true;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (now && IsWorkWindow(now->window())) LastWorkWindow() = now->window();
    });
    if (IsWorkWindow(QApplication::activeWindow())) LastWorkWindow() = QApplication::activeWindow();
}

// The window's own place for words (dlgkit::WordPlace), where it has one.
QLabel* WordPlaceOf(QWidget* window)
{
    return window ? window->findChild<QLabel*>(QStringLiteral("noticeWord"), Qt::FindDirectChildrenOnly) : nullptr;
}

void ShowWordIn(QLabel* word, const QString& text, int ms)
{
    auto* timer = word->findChild<QTimer*>(QStringLiteral("noticeWordTimer"));
    if (!timer) {
        timer = new QTimer(word);
        timer->setObjectName(QStringLiteral("noticeWordTimer"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, word, &QWidget::hide);
    }
    word->setText(text);
    // The place may cut the word; the whole of it on hover.
    word->setToolTip(text);
    word->show();
    word->update();
    timer->start(ms);
}

}  // namespace

// Words that come while others are fresh are shown with them, the newest
// first, so that each is there as it comes (jobs that end together); a
// later word about the same job takes the place of the earlier.
struct QtUserInterface::Words {
    struct Word {
        QString about;
        QString text;
        QElapsedTimer came;
    };
    std::vector<Word> shown;  // in the word shown now, newest first
    QElapsedTimer since;      // since the word now shown came up
    QString now;              // the word shown now
    // The boxes open now about a thing, which a later word about it closes.
    std::vector<std::pair<QString, QPointer<QMessageBox>>> boxes;
    // The questions open now, with their paragraphs as they stand.
    struct Question {
        QPointer<QMessageBox> box;
        std::vector<AboutPart> parts;
        // Told of a thing in its paragraph: run once it is answered.
        std::vector<std::function<void()>> seen;
    };
    std::vector<Question> questions;
};

namespace {

// How long a word stays in the status bar and the window's place.
constexpr int kShownMs = 20000;

}  // namespace

QtUserInterface::QtUserInterface(QWidget* owner) : owner_(owner) { FollowWorkWindows(); }

QtUserInterface::~QtUserInterface()
{
    *alive_ = false;
    // Never shown: not seen.
    for (const QPointer<QMessageBox>& box : held_) delete box.data();
}

Answer QtUserInterface::questionAbout(const std::vector<AboutPart>& parts, const std::string& title, Buttons buttons,
                                      std::optional<Answer> defaultButton)
{
    const QList<Answer> answers = AnswersOf(buttons);
    QMessageBox::StandardButtons set;
    for (Answer a : answers) set |= ButtonOf(a);
    QMessageBox box(QMessageBox::Question, BoxTitle(title), BoxText(JoinedParts(parts)), set, owner());
    box.setTextFormat(Qt::PlainText);
    const Answer def = defaultButton && answers.contains(*defaultButton) ? *defaultButton : answers.front();
    box.setDefaultButton(ButtonOf(def));
    StandApart(box);
    const bool about = std::any_of(parts.begin(), parts.end(), [](const AboutPart& p) { return !p.about.empty(); });
    if (about) {
        if (!words_) words_ = std::make_unique<Words>();
        words_->questions.push_back({&box, parts});
    }
    const int pressed = box.exec();
    std::vector<std::function<void()>> seen;
    if (words_) {
        for (auto& q : words_->questions)
            if (q.box == &box) seen = std::move(q.seen);
        std::erase_if(words_->questions, [&box](const auto& q) { return !q.box || q.box == &box; });
    }
    // Answered by the user, not ended with the program.
    if (box.clickedButton())
        for (const auto& s : seen) s();
    for (Answer a : answers)
        if (box.clickedButton() && pressed == ButtonOf(a)) return a;
    // Closed with no button pressed (the program ends): no answer.
    return Answer::Cancel;
}

void QtUserInterface::notice(const std::string& text) { noticeAbout({}, text); }

void QtUserInterface::showBox(const std::string& text, const std::string& title, MessageKind kind)
{
    QMessageBox box(IconOf(kind), BoxTitle(title), BoxText(text), QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    StandApart(box);
    box.exec();
}

namespace {

// Closed by the user's own hand.
constexpr const char* kClosedByUser = "kvBoxClosedByUser";

// Notes a close the window manager brought (its close button); the
// program's own close() of a window is no such event.
class UserClose final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous()) watched->setProperty(kClosedByUser, true);
        return false;
    }
};

}  // namespace

void QtUserInterface::openBox(const QString& about, const std::string& text, const std::string& title,
                              MessageKind kind, std::function<void()> seen)
{
    auto* box = new QMessageBox(IconOf(kind), BoxTitle(title), BoxText(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextFormat(Qt::PlainText);
    if (!about.isEmpty()) {
        if (!words_) words_ = std::make_unique<Words>();
        std::erase_if(words_->boxes, [](const auto& b) { return !b.second; });
        words_->boxes.emplace_back(about, box);
    }
    if (seen) {
        // Read where the user closed it: its button (OK, Escape) or the
        // window's close button. The program's end closes its windows too.
        QObject::connect(box, &QMessageBox::buttonClicked, box, [box] { box->setProperty(kClosedByUser, true); });
        box->installEventFilter(new UserClose(box));
    }
    QObject::connect(box, &QDialog::finished, box, [box, alive = alive_, seen = std::move(seen)] {
        box->deleteLater();
        // Closed by a later word about its thing, or as the program ends:
        // the user has not read it.
        if (!seen || !*alive || !box->property(kClosedByUser).toBool() || box->property(kClosedForLater).toBool() ||
            QCoreApplication::closingDown())
            return;
        seen();
    });
    // Shown now, it would stand under the window the user is about to work
    // in and the terms of use over it.
    if (holding()) {
        held_.emplace_back(box);
        return;
    }
    showOpenBox(*box);
}

void QtUserInterface::showOpenBox(QMessageBox& box)
{
    QWidget* over = owner();
    box.setParent(over, box.windowFlags());
    // Modal to the window it stands over, as a box shown by exec was; the
    // caller goes on.
    box.setWindowModality(over ? Qt::WindowModal : Qt::ApplicationModal);
    StandApart(box);
    box.show();
}

bool QtUserInterface::holding()
{
    if (!holdForOwner_) return false;
    // Free once nothing of the start stands over it (the terms of use) and
    // no window of the program is about to go.
    const QWidget* active = QApplication::activeWindow();
    if (owner_ && (!owner_->isVisible() || QApplication::activeModalWidget() || (active && !active->isVisible())))
        return true;
    holdForOwner_ = false;
    return false;
}

void QtUserInterface::holdBoxesUntilOwnerFree()
{
    holdForOwner_ = true;
    // Watched from now: the first moment it is free ends the hold, before
    // the user opens anything over it.
    heldTimer_ = std::make_unique<QTimer>();
    heldTimer_->setInterval(100);
    QObject::connect(heldTimer_.get(), &QTimer::timeout, heldTimer_.get(), [this] {
        if (holding()) return;
        heldTimer_->stop();
        for (const QPointer<QMessageBox>& box : std::exchange(held_, {}))
            if (box) showOpenBox(*box);
    });
    heldTimer_->start();
}

void QtUserInterface::noticeAbout(const std::string& about, const std::string& text)
{
    FollowWorkWindows();
    if (!words_) words_ = std::make_unique<Words>();
    Words& w = *words_;
    const QString key = Q(about);
    // What a box said of it is over: a later word or box says what holds.
    if (!key.isEmpty())
        for (const auto& [of, box] : w.boxes)
            if (of == key && box && (box->isVisible() || std::find(held_.begin(), held_.end(), box) != held_.end())) {
                box->setProperty(kClosedForLater, true);
                box->done(QMessageBox::Ok);
            }
    if (!text.empty()) retell(key, text);
    // A word gone from sight is nothing to take back or to show again.
    if (w.since.isValid() && w.since.elapsed() >= kShownMs) w.shown.clear();
    const std::size_t before = w.shown.size();
    std::erase_if(w.shown, [&](const Words::Word& x) {
        return (!key.isEmpty() && x.about == key) || (!text.empty() && x.came.elapsed() >= kWordSeenMs);
    });
    if (text.empty()) {
        if (w.shown.size() == before) return;
    } else {
        Words::Word word{key, Q(text), {}};
        word.came.start();
        w.shown.insert(w.shown.begin(), std::move(word));
    }
    QStringList all;
    for (const Words::Word& x : w.shown) all << x.text;
    // A full-width space between them.
    showWord(all.join(QChar(0x3000)));
}

void QtUserInterface::retellAbout(const std::string& about, const std::string& text) { retell(Q(about), text); }

namespace {

// Changes an open box's text with its buttons where they stand, under the
// pointer, as far as the work area allows: it keeps its width, grows upward
// where the text needs more room, down from the work area's top once it
// reaches it, and beyond the work area's height its text scrolls.
void KeepButtons(QMessageBox& box, const QString& text)
{
    if (!box.isVisible()) {
        box.setText(text);
        return;
    }
    const std::optional<vbqt::ServerPlace> on = vbqt::FrameOnServer(box);
    const QMargins margins = on ? on->Margins() : vbqt::FrameMargins(box);
    const QRect was = on ? on->frame : vbqt::FrameGeometry(box);
    const QSize before = box.size();
    box.setText(text);
    int height = std::max(before.height(), NeededHeight(box, before.width())) + margins.top() + margins.bottom();
    const QScreen* screen = QGuiApplication::screenAt(was.center());
    if (!screen) screen = box.screen();
    const QRect area = screen ? vbqt::WorkArea(*screen) : QRect();
    int width = before.width();
    if (!area.isEmpty() && (height > area.height() || box.findChild<QScrollArea*>(QLatin1String(kTextScroll)))) {
        height = std::min(height, area.height());
        width = std::max(width, ScrollingWidth(box));
        ScrollText(box, QSize(width, height - margins.top() - margins.bottom()));
    }
    QRect frame(was.left(), was.bottom() + 1 - height, width + margins.left() + margins.right(), height);
    if (!area.isEmpty()) {
        if (frame.top() < area.top()) frame.moveTop(area.top());
        if (frame.bottom() > area.bottom()) frame.moveBottom(area.bottom());
    }
    const QSize inside = frame.size().shrunkBy(margins);
    box.setFixedSize(inside);
    if (frame != was) vbqt::MoveFrame(box, frame, margins);
}

}  // namespace

bool QtUserInterface::retell(const QString& about, const std::string& text, std::function<void()> seen)
{
    if (about.isEmpty() || !words_) return false;
    const std::string of = about.toStdString();
    bool told = false;
    for (Words::Question& q : words_->questions) {
        if (!q.box) continue;
        bool has = false;
        bool changed = false;
        for (AboutPart& p : q.parts)
            if (p.about == of) {
                has = true;
                changed = changed || p.text != text;
                p.text = text;
            }
        if (!has) continue;
        if (changed) KeepButtons(*q.box, BoxText(JoinedParts(q.parts)));
        // Seen once, with the first question that tells it.
        if (seen && !told) q.seen.push_back(seen);
        told = true;
    }
    return told;
}

void QtUserInterface::showWord(const QString& text)
{
    const QString was = words_->now;
    words_->now = text;
    words_->since.start();
    QMainWindow* shownIn = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(w);
        if (!main || !main->statusBar()) continue;
        if (!text.isEmpty()) main->statusBar()->showMessage(text, kShownMs);
        else if (main->statusBar()->currentMessage() == was) main->statusBar()->clearMessage();
        shownIn = main;
        break;
    }
    // The window the user works in (the preview the user printed from over
    // the main one) shows the word as well, in a place of its own where it
    // has one; a window without one leaves it to the status bar, as does
    // the main window.
    QWidget* at = QApplication::activeWindow();
    if (!IsWorkWindow(at)) at = QApplication::activeModalWidget();
    if (!IsWorkWindow(at)) at = LastWorkWindow().data();
    QLabel* place = at && at != shownIn && at->isVisible() ? WordPlaceOf(at) : nullptr;
    if (text.isEmpty()) {
        if (place && place->text() == was) place->hide();
        return;
    }
    if (place) ShowWordIn(place, text, kShownMs);
    else if (!shownIn) UserInterface::notice(text.toStdString());
}

}  // namespace ui
