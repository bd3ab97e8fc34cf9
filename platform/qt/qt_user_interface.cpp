#include "platform/qt/qt_user_interface.h"

#include "platform/qt/password_dialog.h"
#include "platform/qt/window_frame.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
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

QWidget* QtUserInterface::owner() const
{
    // Over the window the user is in (the preview over the main window);
    // the owner's while the program is not the one in front. Never over the
    // start's picture: it closes itself and would take an open box with it.
    QWidget* active = QApplication::activeWindow();
    if (active && active->windowType() != Qt::SplashScreen) return active;
    return owner_;
}

namespace {

// A box opened while another of the program's is open (one opened inside
// the other's event loop: two printers told at once) stands below and right
// of it, so that the first one still shows; without, both would be centred
// on the same window, on the same pixels. Where the screen has no room
// there, it stands where it covers least of the first, within the screen.
void StandApart(QMessageBox& box)
{
    QWidget* under = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!under || !under->isVisible()) {
        under = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != &box && w->isVisible() && qobject_cast<QMessageBox*>(w)) under = w;
    }
    if (!under) return;
    const int step = 2 * box.fontMetrics().lineSpacing();
    // Frames as the window manager gives them: the first box's as it stands,
    // the new one's as it will be.
    const QRect first = vbqt::FrameGeometry(*under);
    const QSize size = box.sizeHint().grownBy(vbqt::FrameMargins(box));
    const QPoint belowRight = first.topLeft() + QPoint(step, step);
    QPoint at = belowRight;
    const QScreen* screen = under->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (!area.isEmpty() && !area.contains(QRect(belowRight, size))) {
        const auto within = [&](QPoint p) {
            p.setX(std::max(area.left(), std::min(p.x(), area.right() + 1 - size.width())));
            p.setY(std::max(area.top(), std::min(p.y(), area.bottom() + 1 - size.height())));
            return p;
        };
        const auto covered = [&](QPoint p) {
            const QRect common = first.intersected(QRect(p, size));
            return static_cast<qint64>(common.width()) * common.height();
        };
        // Below and right first, then beside it, below, above, then the
        // other corners; the first that covers least.
        const QPoint tries[] = {belowRight,
                                {first.right() + 1, first.top() + step},
                                {first.left() + step, first.bottom() + 1},
                                {first.left() - size.width(), first.top() + step},
                                {first.left() + step, first.top() - size.height()},
                                first.topLeft() + QPoint(-step, step),
                                first.topLeft() + QPoint(step, -step),
                                first.topLeft() + QPoint(-step, -step)};
        at = within(belowRight);
        for (const QPoint& t : tries)
            if (covered(within(t)) < covered(at)) at = within(t);
    }
    vbqt::MoveFrame(box, QRect(at, size), vbqt::FrameMargins(box));
}

}  // namespace

void QtUserInterface::message(const std::string& text, const std::string& title, MessageKind kind)
{
    showBox({}, text, title, kind);
}

void QtUserInterface::messageAbout(const std::string& about, const std::string& text, const std::string& title,
                                   MessageKind kind)
{
    // Its word goes, and an earlier box about it closes.
    noticeAbout(about, {});
    retell(Q(about), text);
    showBox(Q(about), text, title, kind);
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
    dlg.exec();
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
    return AskPasswordInWindow(request, over ? over : owner());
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
    };
    std::vector<Question> questions;
};

namespace {

// How long a word stays in the status bar and the window's place.
constexpr int kShownMs = 20000;

}  // namespace

QtUserInterface::QtUserInterface(QWidget* owner) : owner_(owner) { FollowWorkWindows(); }

QtUserInterface::~QtUserInterface() = default;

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
    if (words_) std::erase_if(words_->questions, [&box](const auto& q) { return !q.box || q.box == &box; });
    for (Answer a : answers)
        if (pressed == ButtonOf(a)) return a;
    // Closed without a button: what Escape would have given.
    return answers.contains(Answer::Cancel) ? Answer::Cancel : answers.size() > 1 ? Answer::No : Answer::Ok;
}

void QtUserInterface::notice(const std::string& text) { noticeAbout({}, text); }

void QtUserInterface::showBox(const QString& about, const std::string& text, const std::string& title,
                              MessageKind kind)
{
    QMessageBox box(IconOf(kind), BoxTitle(title), BoxText(text), QMessageBox::Ok, owner());
    box.setTextFormat(Qt::PlainText);
    StandApart(box);
    if (!about.isEmpty()) {
        if (!words_) words_ = std::make_unique<Words>();
        words_->boxes.emplace_back(about, &box);
    }
    box.exec();
    if (words_) std::erase_if(words_->boxes, [&box](const auto& b) { return !b.second || b.second == &box; });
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
            if (of == key && box && box->isVisible()) box->done(QMessageBox::Ok);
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

void QtUserInterface::retell(const QString& about, const std::string& text)
{
    if (about.isEmpty() || !words_) return;
    const std::string of = about.toStdString();
    for (Words::Question& q : words_->questions) {
        if (!q.box) continue;
        bool changed = false;
        for (AboutPart& p : q.parts)
            if (p.about == of && p.text != text) {
                p.text = text;
                changed = true;
            }
        if (changed) q.box->setText(BoxText(JoinedParts(q.parts)));
    }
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
