#include "widgets/dialog_kit.h"

#include "model/failure.h"
#include "model/startup.h"
#include "platform/qt/ole_color.h"
#include "platform/qt/twips.h"
#include "platform/text/cp932.h"
#include "platform/text/fixed_text.h"
#include "platform/text/vb.h"
#include "platform/ui/ui.h"

#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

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
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(frame);
        const qint64 area = static_cast<qint64>(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = screen;
        }
    }
    if (!best) best = QGuiApplication::primaryScreen();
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

bool FitFrameToScreen(QWidget& window, const QRect& frame)
{
    const QRect fitted = FitToScreen(frame);
    if (fitted == frame) return false;
    // A window's position is that of its frame; its size is the inside.
    window.move(fitted.topLeft());
    if (fitted.size() != frame.size()) window.resize(window.size() - (frame.size() - fitted.size()));
    return true;
}

namespace {

// Fits a normal window's frame as it stands; a minimised, maximised or
// full-screen one is left to the platform.
void FitOnScreen(QWidget& window)
{
    if (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
    FitFrameToScreen(window, window.frameGeometry());
}

// Fits a window once more after it first shows: only then is its frame
// known, and only once the showing is done does the frame stand where the
// window was moved.
class FitWhenShown : public QObject {
public:
    explicit FitWhenShown(QWidget& window) : QObject(&window)
    {
        setObjectName(QStringLiteral("dlgkitFitWhenShown"));
        window.installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    FitOnScreen(*static_cast<QWidget*>(parent()));
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

void RestorePlace(QWidget& dialog, const char* leftKey, const char* topKey, double defaultLeft, double defaultTop)
{
    QSettings s = model::AppSettings();
    s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
    // The defaults too are taken in single precision.
    const auto place = [&s](const char* key, double fallback) {
        return static_cast<float>(KeptTwips(s, key, fallback));
    };
    dialog.move(PxX(dialog, place(leftKey, defaultLeft)), PxY(dialog, place(topKey, defaultTop)));
    KeepOnScreen(dialog);
}

void KeepOnScreen(QWidget& window)
{
    FitOnScreen(window);
    if (!window.isVisible() && !window.findChild<QObject*>(QStringLiteral("dlgkitFitWhenShown"), Qt::FindDirectChildrenOnly))
        new FitWhenShown(window);
}

void SavePlace(const QWidget& dialog, const char* leftKey, const char* topKey)
{
    QSettings s = model::AppSettings();
    s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
    KeepTwips(s, leftKey, dialog.x(), vbqt::TwipsPerPixelX(dialog));
    KeepTwips(s, topKey, dialog.y(), vbqt::TwipsPerPixelY(dialog));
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
