// A user's hands for the start test: a Qt plugin that the test has the built
// program load through the environment (QT_QPA_GENERIC_PLUGINS). It works the
// windows the way a user does, by what they show (titles, button texts,
// object names), and writes what it sees to standard error as lines that
// begin with "driver: ". KV_DRIVE names what it does:
//   change  accept the terms, move the main window, switch the SI display,
//           then close the main window;
//   report  accept the terms, tell the main window's place and the SI
//           switch, open and cancel the file dialog and the project details,
//           then change the project name and close, answering No.
//   signal-at-start      send the program SIGTERM as Qt loads this plugin,
//                        before the program has done anything of its own;
//   open-dialog          accept the terms and open the file dialog of File >
//                        開く, then wait;
//   open-signal          accept the terms and open the project KV_FILE,
//                        sending SIGTERM as its loading window shows;
//   save-signal          accept the terms, change the project name and save
//                        it as KV_FILE, sending SIGTERM as the dialog closes;
//   close-question       accept the terms, change the project name and close,
//                        then wait in the question;
//   print-wait           accept the terms, open File > 印刷 and press 印刷
//                        there, then tell what the wait window says;
//   setup-search         accept the terms, open File > ﾌﾟﾘﾝﾀ設定, then tell
//                        what the set-up's list says while it looks for
//                        printers ("setup: ...");
//   print-failures       accept the terms, open File > 印刷 and, KV_COUNT
//                        times (6 if unset), press 印刷 there, tell the box
//                        that answers (shown or not, its title and text) and
//                        close it, by a click on OK (いいえ in a question),
//                        Return and Escape in turn; then cancel the dialog and close the main
//                        window. A press that no box answers within 30
//                        seconds is told ("none") and ends the presses.
//   start-box           accept the terms, tell the first message box that
//                        shows ("box: <title>: <text>"), close it by a click
//                        on OK, then close the main window.
//   start-box-end       accept the terms, tell the first message box that
//                        shows as start-box does and, with it open, press
//                        終了 in the main window's tool bar (KV_END=signal:
//                        send the program SIGTERM instead).
//   start-box-watch     watch, and tell the first box about a job as it
//                        is made ("asked box") and as it is mapped ("box
//                        <X window id>"); the main window is told once
//                        mapped, whatever stands over it. Once the file
//                        KV_GO appears, OK in the box, then the main
//                        window closed.
//   places              accept the terms and show, one after another, the
//                        windows KV_WINDOWS names (comma separated: main,
//                        print, preview, setup, stress, selectkv; setup-late:
//                        the printer set-up told as soon as it stands,
//                        whatever the server has said, and closed with
//                        決定); each, once it has
//                        shown with its frame, is told ("shown <name> <X
//                        window id> <pixels of the column list shown, or -1>
//                        <button rects>") and stays until the
//                        file KV_GO appears (the driver removes it), then is
//                        closed; the main window closes last. Each time the
//                        X server maps a window of the program, the size it
//                        has then is told ("mapped <X window id> <w>x<h>").
//   watch               does nothing a user does: tells each mapping as places
//                       does, the screen rectangle of the terms window's
//                       同意する in its inside once that window is shown
//                       ("terms <X window id> <x,y,w,h>"),
//                       and the main window's X window once it shows with
//                       nothing over it ("main <X window id>"); the test's
//                       own hands answer and close.
// After the main window closes, a message box is told and answered OK.
// Steps wait for what they work on; where it never comes, the program runs
// on and the test sees that.
#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

void Say(const QString& line)
{
    std::fprintf(stderr, "driver: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

QWidget* Visible(const char* cls)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits(cls)) return w;
    return nullptr;
}

// A caption as read, without its access key ("&Open", "はい(&Y)").
QString Plain(QString text)
{
    static const QRegularExpression key(QStringLiteral(R"(\(&?\w\)$)"));
    return text.remove(key).remove(QLatin1Char('&'));
}

// The texts of a window's visible buttons, in their order.
QStringList ButtonTexts(QWidget* w)
{
    QStringList out;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && !b->text().isEmpty()) out << Plain(b->text());
    return out;
}

QAbstractButton* ButtonCalled(QWidget* w, const QString& text)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible() && Plain(b->text()) == text) return b;
    return nullptr;
}

// The size each of the program's windows has as the X server maps it: the
// last size it was configured to before, else the size it was made with.
// Read from the events as they come (the X protocol's own layouts), before
// Qt has made anything of them.
class MapWatch : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* bytes = static_cast<const std::uint8_t*>(message);
        const int kind = bytes[0] & 0x7f;
        if (kind == kConfigureNotify) {
            const auto* e = static_cast<const ConfigureNotify*>(message);
            configured_[e->window] = QSize(e->width, e->height);
        } else if (kind == kMapNotify) {
            const auto* e = static_cast<const MapNotify*>(message);
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->internalWinId() || w->internalWinId() != e->window) continue;
                const auto c = configured_.find(e->window);
                const QSize size = c != configured_.end() ? c->second : w->size();
                Say(QStringLiteral("mapped %1 %2x%3").arg(e->window).arg(size.width()).arg(size.height()));
            }
        }
        return false;
    }

private:
    static constexpr int kMapNotify = 19;
    static constexpr int kConfigureNotify = 22;
    struct MapNotify {
        std::uint8_t response_type, pad0;
        std::uint16_t sequence;
        std::uint32_t event, window;
    };
    struct ConfigureNotify {
        std::uint8_t response_type, pad0;
        std::uint16_t sequence;
        std::uint32_t event, window, above_sibling;
        std::int16_t x, y;
        std::uint16_t width, height;
    };
    std::map<std::uint32_t, QSize> configured_;
};

// Steps that each wait until they can be done; one runs at a time.
class Driver : public QObject {
public:
    explicit Driver(const QByteArray& scenario)
    {
        if (scenario == "change") Change();
        if (scenario == "report") Report();
        if (scenario == "open-dialog") OpenDialog();
        if (scenario == "open-signal") OpenWithSignal();
        if (scenario == "save-signal") SaveWithSignal();
        if (scenario == "close-question") CloseQuestion();
        if (scenario == "print-wait") PrintWait();
        if (scenario == "setup-search") SetupSearch();
        if (scenario == "print-failures") PrintFailures();
        if (scenario == "start-box") StartBox();
        if (scenario == "start-box-end") StartBoxEnd();
        if (scenario == "start-box-watch") StartBoxWatch();
        if (scenario == "places") Places();
        if (scenario == "watch") Watch();
        // What the close has to tell.
        steps_.push_back([] {
            QWidget* box = Visible("QMessageBox");
            if (!box || Visible("frmMain")) return false;
            Say(QStringLiteral("message: ") + static_cast<QMessageBox*>(box)->text().replace(u'\n', u' '));
            return Later([box] { static_cast<QDialog*>(box)->accept(); });
        });
        timer_.setInterval(100);
        connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
        timer_.start();
    }

private:
    using Step = std::function<bool()>;  // true: done

    static QMainWindow* Main()
    {
        auto* w = qobject_cast<QMainWindow*>(Visible("frmMain"));
        // Not while a dialog is up over it.
        return w && !QApplication::activeModalWidget() ? w : nullptr;
    }
    static bool Later(const std::function<void()>& f)
    {
        // What opens a dialog returns only when the dialog closes.
        QTimer::singleShot(0, f);
        return true;
    }
    static bool Trigger(const char* name)
    {
        QMainWindow* w = Main();
        if (!w) return false;
        auto* action = w->findChild<QAction*>(QString::fromLatin1(name));
        if (!action) return false;
        return Later([action] { action->trigger(); });
    }
    static bool Press(const char* cls, const QString& button)
    {
        QWidget* w = Visible(cls);
        QAbstractButton* b = w ? ButtonCalled(w, button) : nullptr;
        if (!b) return false;
        return Later([b] { b->click(); });
    }

    void AcceptTerms()
    {
        steps_.push_back([] { return Press("flmImmunity", QStringLiteral("同意する")); });
    }
    void Change()
    {
        AcceptTerms();
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            w->move(123, 45);
            return true;
        });
        steps_.push_back([] { return Trigger("DispSI"); });
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            Say(QStringLiteral("closing at %1,%2").arg(w->x()).arg(w->y()));
            return Later([w] { w->close(); });
        });
    }
    void Report()
    {
        AcceptTerms();
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            auto* si = w->findChild<QAction*>(QStringLiteral("DispSI"));
            Say(QStringLiteral("main at %1,%2").arg(w->x()).arg(w->y()));
            Say(QStringLiteral("SI display %1").arg(si && si->isChecked() ? "on" : "off"));
            return true;
        });
        steps_.push_back([] { return Trigger("mnuFileOpen"); });
        steps_.push_back([] {
            QWidget* d = Visible("QFileDialog");
            if (!d) return false;
            Say(QStringLiteral("file dialog buttons: ") + ButtonTexts(d).join(QLatin1Char('|')));
            QStringList labels;
            for (QLabel* l : d->findChildren<QLabel*>())
                if (l->isVisible() && !l->text().isEmpty()) labels << Plain(l->text());
            Say(QStringLiteral("file dialog labels: ") + labels.join(QLatin1Char('|')));
            return Later([d] { static_cast<QDialog*>(d)->reject(); });
        });
        steps_.push_back([] {
            QMainWindow* w = Main();
            auto* b = w ? w->findChild<QAbstractButton*>(QStringLiteral("cmdBDetail")) : nullptr;
            if (!b) return false;
            return Later([b] { b->click(); });
        });
        steps_.push_back([] {
            QWidget* d = Visible("frmBukken");
            auto* date = d ? d->findChild<QLineEdit*>(QStringLiteral("txtDate")) : nullptr;
            if (!date) return false;
            Say(QStringLiteral("details date: ") + date->text());
            return Later([d] { static_cast<QDialog*>(d)->reject(); });
        });
        steps_.push_back([] {
            QMainWindow* w = Main();
            auto* name = w ? w->findChild<QLineEdit*>(QStringLiteral("txtBukken")) : nullptr;
            if (!name) return false;
            name->setText(QStringLiteral("変更した物件"));
            return Later([w] { w->close(); });
        });
        steps_.push_back([] {
            QWidget* box = Visible("QMessageBox");
            if (!box) return false;
            Say(QStringLiteral("question buttons: ") + ButtonTexts(box).join(QLatin1Char('|')));
            // No, whatever it reads.
            QAbstractButton* no = static_cast<QMessageBox*>(box)->button(QMessageBox::No);
            return Later([box, no] { no ? no->click() : static_cast<QDialog*>(box)->reject(); });
        });
    }

    // The name on which the open and the save work.
    static QString File() { return QString::fromLocal8Bit(qgetenv("KV_FILE")); }
    void RenameProject()
    {
        steps_.push_back([] {
            QMainWindow* w = Main();
            auto* name = w ? w->findChild<QLineEdit*>(QStringLiteral("txtBukken")) : nullptr;
            if (!name) return false;
            name->setText(QStringLiteral("変更した物件"));
            return true;
        });
    }
    // Types KV_FILE into the file dialog's name, as a user does.
    static QDialog* TypeFileName()
    {
        QWidget* d = Visible("QFileDialog");
        auto* name = d ? d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !name->isVisible()) return nullptr;
        name->setText(File());
        return static_cast<QDialog*>(d);
    }
    void OpenDialog()
    {
        AcceptTerms();
        steps_.push_back([] { return Trigger("mnuFileOpen"); });
        steps_.push_back([] {
            if (!Visible("QFileDialog")) return false;
            Say(QStringLiteral("file dialog shown"));
            return true;
        });
    }
    void OpenWithSignal()
    {
        AcceptTerms();
        steps_.push_back([this] {
            // The loading window shows while the open blocks the event loop.
            qApp->installEventFilter(this);
            return Trigger("mnuFileOpen");
        });
        steps_.push_back([] {
            QDialog* d = TypeFileName();
            return d && Later([d] { d->accept(); });
        });
    }
    void SaveWithSignal()
    {
        AcceptTerms();
        RenameProject();
        steps_.push_back([] { return Trigger("mnuFileSaveAs"); });
        steps_.push_back([] {
            QDialog* d = TypeFileName();
            return d && Later([d] {
                d->accept();
                // The save runs as soon as the dialog has gone.
                Say(QStringLiteral("saving"));
                ::raise(SIGTERM);
            });
        });
    }
    void CloseQuestion()
    {
        AcceptTerms();
        RenameProject();
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            return Later([w] { w->close(); });
        });
        steps_.push_back([] {
            if (!Visible("QMessageBox")) return false;
            Say(QStringLiteral("question shown"));
            return true;
        });
    }

    // What a label of a shown window says, once it says something, told
    // after `prefix` on one line.
    void TellLabel(const QString& window, const QString& label, const QString& prefix)
    {
        steps_.push_back([window, label, prefix] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (!w->isVisible() || w->objectName() != window) continue;
                auto* status = w->findChild<QLabel*>(label);
                if (!status || status->text().isEmpty()) return false;
                Say(prefix + QString(status->text()).replace(u'\n', u' '));
                return true;
            }
            return false;
        });
    }
    void PrintWait()
    {
        AcceptTerms();
        steps_.push_back([] { return Trigger("mnuFilePrint"); });
        steps_.push_back([] { return Press("frmPrint", QStringLiteral("印刷")); });
        TellLabel(QStringLiteral("waitWindow"), QStringLiteral("waitStatus"), QStringLiteral("waiting: "));
    }
    void SetupSearch()
    {
        AcceptTerms();
        steps_.push_back([] { return Trigger("mnuFilePageSetup"); });
        TellLabel(QStringLiteral("printerSetup"), QStringLiteral("searchStatus"), QStringLiteral("setup: "));
    }

    // The print dialog, when nothing is up over it.
    static QDialog* PrintDialog()
    {
        auto* d = qobject_cast<QDialog*>(Visible("frmPrint"));
        return d && QApplication::activeModalWidget() == d ? d : nullptr;
    }
    // The message box that is up over everything.
    static QMessageBox* TopBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        return box && box->isVisible() ? box : nullptr;
    }
    void PrintFailures()
    {
        bool counted = false;
        const int count = qEnvironmentVariableIntValue("KV_COUNT", &counted);
        AcceptTerms();
        steps_.push_back([] { return Trigger("mnuFilePrint"); });
        for (int i = 1; i <= (counted ? count : 6); ++i) {
            steps_.push_back([this, i] {
                QDialog* d = PrintDialog();
                QAbstractButton* b = d ? ButtonCalled(d, QStringLiteral("印刷")) : nullptr;
                if (!b) return false;
                Say(QStringLiteral("press %1").arg(i));
                pressed_.start();
                return Later([b] { QTest::mouseClick(b, Qt::LeftButton); });
            });
            steps_.push_back([this, i] {
                QMessageBox* box = TopBox();
                // Shown: mapped and given something to draw on.
                const QWindow* w = box ? box->windowHandle() : nullptr;
                const bool shown = w && w->isVisible() && w->isExposed();
                if (!shown && pressed_.elapsed() < kBoxPatienceMs) return false;
                if (!box) {
                    Say(QStringLiteral("box %1: none").arg(i));
                    steps_.resize(next_ + 1);
                    return true;
                }
                Say(QStringLiteral("box %1: %2 %3: %4")
                        .arg(i)
                        .arg(shown ? QStringLiteral("shown") : QStringLiteral("not shown"), box->windowTitle(),
                             box->text().replace(u'\n', u' ')));
                QPointer<QMessageBox> guard(box);
                return Later([guard, i] {
                    if (!guard) return;
                    if (i % 3 == 1) {
                        // A question's いいえ, where it has no OK.
                        QAbstractButton* ok = guard->button(QMessageBox::Ok);
                        if (!ok) ok = guard->button(QMessageBox::No);
                        if (ok) QTest::mouseClick(ok, Qt::LeftButton);
                    } else {
                        QTest::keyClick(guard, i % 3 == 2 ? Qt::Key_Return : Qt::Key_Escape);
                    }
                });
            });
            steps_.push_back([i] {
                if (TopBox() || !PrintDialog()) return false;
                Say(QStringLiteral("box %1: closed by %2")
                        .arg(i)
                        .arg(i % 3 == 1   ? QStringLiteral("a click on OK")
                             : i % 3 == 2 ? QStringLiteral("Return")
                                          : QStringLiteral("Escape")));
                return true;
            });
        }
        steps_.push_back([] { return Press("frmPrint", QStringLiteral("キャンセル")); });
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            Say(QStringLiteral("closing"));
            return Later([w] { w->close(); });
        });
    }

    // Tells the message box in front once it shows; `then` runs on it.
    static bool TellBox(const std::function<void(QMessageBox*)>& then)
    {
        QMessageBox* box = TopBox();
        const QWindow* w = box ? box->windowHandle() : nullptr;
        if (!w || !w->isVisible() || !w->isExposed()) return false;
        Say(QStringLiteral("box: %1: %2").arg(box->windowTitle(), box->text().replace(u'\n', u' ')));
        QPointer<QMessageBox> guard(box);
        return Later([guard, then] {
            if (guard) then(guard);
        });
    }
    void StartBox()
    {
        AcceptTerms();
        steps_.push_back([] {
            return TellBox([](QMessageBox* box) {
                if (QAbstractButton* ok = box->button(QMessageBox::Ok)) QTest::mouseClick(ok, Qt::LeftButton);
                else box->accept();
            });
        });
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            Say(QStringLiteral("closing"));
            return Later([w] { w->close(); });
        });
    }

    void StartBoxEnd()
    {
        AcceptTerms();
        const bool bySignal = qgetenv("KV_END") == "signal";
        steps_.push_back([bySignal] {
            return TellBox([bySignal](QMessageBox*) {
                auto* main = qobject_cast<QMainWindow*>(Visible("frmMain"));
                QAction* end = main ? main->findChild<QAction*>(QStringLiteral("end")) : nullptr;
                Say(QStringLiteral("ending"));
                if (bySignal) ::raise(SIGTERM);
                else if (end) end->trigger();
            });
        });
    }

    // Presses a button of the shown window of that name.
    static bool PressIn(const QString& name, const QString& text)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            QAbstractButton* b = w->isVisible() && w->objectName() == name ? ButtonCalled(w, text) : nullptr;
            if (b) return Later([b] { b->click(); });
        }
        return false;
    }
    // A window shown with its frame and placed for good: mapped, its
    // placement no longer pending.
    static QWidget* Settled(const QString& name)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || w->objectName() != name || !w->testAttribute(Qt::WA_Mapped)) continue;
            if (w->findChild<QObject*>(QStringLiteral("dlgkitFitWhenShown"), Qt::FindDirectChildrenOnly)) return nullptr;
            return w;
        }
        return nullptr;
    }
    // Tells the window `name` once settled: its X window and, for each of
    // its buttons with a text, where it stands in the window's inside.
    void TellShown(const QString& name, const QString& label, int settleMs = 300)
    {
        steps_.push_back([this, name, label, settleMs] {
            QWidget* w = Settled(name);
            if (!w) {
                waited_.invalidate();
                return false;
            }
            QStringList buttons;
            for (QAbstractButton* b : w->findChildren<QAbstractButton*>()) {
                // Those the window shows: not cut off where the window is
                // laid out shorter than its controls.
                if (b->window() != w || !b->isVisible() || b->text().isEmpty() || b->visibleRegion().isEmpty())
                    continue;
                const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
                buttons << QStringLiteral("%1,%2,%3,%4=%5").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).arg(Plain(b->text()));
            }
            // The window manager's last word on it comes a moment later: told
            // once its frame and buttons have stood still that long (a busy
            // machine may take longer to give it).
            const QRect f = w->frameGeometry();
            const QString now = QStringLiteral("%1,%2,%3,%4 ").arg(f.x()).arg(f.y()).arg(f.width()).arg(f.height()) +
                                buttons.join(u'|');
            if (!waited_.isValid() || now != settled_) {
                settled_ = now;
                waited_.start();
            }
            if (waited_.elapsed() < settleMs) return false;
            waited_.invalidate();
            // How much of the column list shows (pixels), where the window has it.
            const auto* list = w->findChild<QWidget*>(QStringLiteral("grdList"));
            const int listShown = list ? list->visibleRegion().boundingRect().height() : -1;
            Say(QStringLiteral("shown %1 %2 %3 %4").arg(label).arg(w->winId()).arg(listShown).arg(buttons.join(u'|')));
            return true;
        });
        steps_.push_back([] {
            const QString go = QString::fromLocal8Bit(qgetenv("KV_GO"));
            if (!QFile::exists(go)) return false;
            QFile::remove(go);
            return true;
        });
    }
    void Places()
    {
        static MapWatch watch;
        qApp->installNativeEventFilter(&watch);
        AcceptTerms();
        const QStringList windows = QString::fromLocal8Bit(qgetenv("KV_WINDOWS")).split(u',', Qt::SkipEmptyParts);
        for (const QString& which : windows) {
            if (which == u"main") TellShown(QStringLiteral("frmMain"), which);
            if (which == u"print" || which == u"preview") {
                steps_.push_back([] { return Trigger("mnuFilePrint"); });
                if (which == u"print") {
                    TellShown(QStringLiteral("frmPrint"), which);
                } else {
                    steps_.push_back([] { return Press("frmPrint", QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ")); });
                    TellShown(QStringLiteral("frmPreview"), which);
                    steps_.push_back([] { return PressIn(QStringLiteral("frmPreview"), QStringLiteral("終了")); });
                }
                steps_.push_back([] { return PrintDialog() && Press("frmPrint", QStringLiteral("キャンセル")); });
            }
            if (which == u"setup") {
                steps_.push_back([] { return Trigger("mnuFilePageSetup"); });
                // Told once the search for printers is over and the chosen
                // printer's settings are there.
                steps_.push_back([] {
                    for (QWidget* w : QApplication::topLevelWidgets()) {
                        if (!w->isVisible() || w->objectName() != u"printerSetup") continue;
                        const auto* search = w->findChild<QLabel*>(QStringLiteral("searchStatus"));
                        const auto* details = w->findChild<QLabel*>(QStringLiteral("detailsStatus"));
                        return search && details && !search->text().contains(QStringLiteral("探しています")) &&
                               !details->text().contains(QStringLiteral("問い合わせています"));
                    }
                    return false;
                });
                TellShown(QStringLiteral("printerSetup"), which, 1000);
                steps_.push_back([] { return PressIn(QStringLiteral("printerSetup"), QStringLiteral("キャンセル")); });
            }
            if (which == u"setup-late") {
                // Told as soon as it stands, whatever the server has said by
                // then; closed with 決定.
                steps_.push_back([] { return Trigger("mnuFilePageSetup"); });
                TellShown(QStringLiteral("printerSetup"), which, 1000);
                steps_.push_back([] { return PressIn(QStringLiteral("printerSetup"), QStringLiteral("決定")); });
            }
            if (which == u"stress") {
                steps_.push_back([] {
                    QMainWindow* w = Main();
                    auto* b = w ? w->findChild<QAbstractButton*>(QStringLiteral("cmdInput")) : nullptr;
                    return b && Later([b] { b->click(); });
                });
                TellShown(QStringLiteral("dlgInput"), which);
                steps_.push_back([] { return PressIn(QStringLiteral("dlgInput"), QStringLiteral("キャンセル")); });
            }
            if (which == u"selectkv") {
                steps_.push_back([] { return Trigger("mnuViewSelectKv"); });
                TellShown(QStringLiteral("frmSelectKV"), which);
                steps_.push_back([] { return Press("frmSelectKV", QStringLiteral("キャンセル")); });
            }
        }
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            Say(QStringLiteral("closing"));
            return Later([w] { w->close(); });
        });
    }

    void Watch()
    {
        static MapWatch watch;
        qApp->installNativeEventFilter(&watch);
        steps_.push_back([] {
            QWidget* terms = Visible("flmImmunity");
            const QWindow* w = terms ? terms->windowHandle() : nullptr;
            QAbstractButton* accept = w && w->isExposed() ? ButtonCalled(terms, QStringLiteral("同意する")) : nullptr;
            if (!accept) return false;
            const QRect r(accept->mapTo(terms, QPoint(0, 0)), accept->size());
            Say(QStringLiteral("terms %1 %2,%3,%4,%5").arg(terms->winId()).arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()));
            return true;
        });
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w || !w->testAttribute(Qt::WA_Mapped)) return false;
            Say(QStringLiteral("main %1").arg(w->winId()));
            return true;
        });
    }

    // Watch, and the first message box about a job: "asked box" once it is
    // made (shown or not), "box <X window id>" once the X server maps it.
    void StartBoxWatch()
    {
        Watch();
        steps_.pop_back();
        const auto jobBox = [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->text().contains(QStringLiteral("ジョブ ")))
                    return box;
            return static_cast<QMessageBox*>(nullptr);
        };
        steps_.push_back([jobBox] {
            if (!jobBox()) return false;
            Say(QStringLiteral("asked box"));
            return true;
        });
        steps_.push_back([jobBox] {
            QMessageBox* box = jobBox();
            if (!box || !box->testAttribute(Qt::WA_Mapped)) return false;
            Say(QStringLiteral("box %1").arg(box->winId()));
            return true;
        });
        steps_.push_back([] {
            auto* w = qobject_cast<QMainWindow*>(Visible("frmMain"));
            if (!w || !w->testAttribute(Qt::WA_Mapped)) return false;
            Say(QStringLiteral("main %1").arg(w->winId()));
            return true;
        });
        // Then, once the file KV_GO appears: OK in the box, and the main
        // window closed.
        steps_.push_back([jobBox] {
            const QString go = QString::fromLocal8Bit(qgetenv("KV_GO"));
            QMessageBox* box = jobBox();
            if (go.isEmpty() || !QFile::exists(go) || !box) return false;
            QFile::remove(go);
            QPointer<QMessageBox> guard(box);
            return Later([guard] {
                if (guard) QTest::mouseClick(guard->button(QMessageBox::Ok), Qt::LeftButton);
            });
        });
        steps_.push_back([] {
            QMainWindow* w = Main();
            if (!w) return false;
            Say(QStringLiteral("closing"));
            return Later([w] { w->close(); });
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"frmNowLoading" && !signalled_) {
            signalled_ = true;
            Say(QStringLiteral("loading"));
            ::raise(SIGTERM);
        }
        return false;
    }

    void Tick()
    {
        if (next_ >= steps_.size()) return;
        if (steps_[next_]()) ++next_;
    }

    // How long a press may wait for its box (a wait on the print server
    // included) before the run of presses is given up.
    static constexpr qint64 kBoxPatienceMs = 30'000;

    QTimer timer_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool signalled_ = false;
    QElapsedTimer pressed_;
    QElapsedTimer waited_;
    QString settled_;  // the frame and buttons last seen, while they settle
};

}  // namespace

class DriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")
public:
    QObject* create(const QString&, const QString&) override
    {
        const QByteArray scenario = qgetenv("KV_DRIVE");
        if (scenario == "signal-at-start") ::raise(SIGTERM);
        return new Driver(scenario);
    }
};

#include "driver.moc"
