// Window measures kept in the settings as twips, windows fitted to the
// screen they open on, the checked lists the print and N-M output dialogs
// share, and controls widened to their texts.
#include "widgets/dialog_kit.h"

#include "model/startup.h"
#include "tests/platform/qt/test_screens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>
#include <optional>

namespace {

class KeptTwipsTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QSettings s{dir.filePath("kept.ini"), QSettings::IniFormat};
};

TEST_F(KeptTwipsTest, ReadsNumberTextWithinAnyScreen)
{
    struct Case {
        const char* text;  // nullptr: no such key
        double fallback, kept;
    } cases[] = {
        {nullptr, 6285, 6285},
        {"1500", 0, 1500},
        {"abc", 5000, 5000},
        {"", 5000, 5000},
        {"1000000", 0, 1e6},
        {"-1000000", 0, -1e6},
        {"1000001", 7, 7},
        {"-1000001", 7, 7},
        {"0.1", 0, static_cast<double>(0.1f)},  // single precision
    };
    for (const Case& c : cases) {
        s.remove("Key");
        if (c.text) s.setValue("Key", QString::fromLatin1(c.text));
        EXPECT_EQ(dlgkit::KeptTwips(s, "Key", c.fallback), c.kept) << (c.text ? c.text : "(none)");
    }
    // A fallback is returned as given.
    s.remove("Key");
    EXPECT_EQ(dlgkit::KeptTwips(s, "Key", 0.1), 0.1);
}

TEST_F(KeptTwipsTest, KeepsWholeTwipsAsText)
{
    dlgkit::KeepTwips(s, "Left", 100, 15.0);
    dlgkit::KeepTwips(s, "Top", 3, 13.5);
    dlgkit::KeepTwips(s, "Width", -3, 13.5);
    EXPECT_EQ(s.value("Left").toString(), "1500");
    EXPECT_EQ(s.value("Top").toString(), "41");
    EXPECT_EQ(s.value("Width").toString(), "-41");
    EXPECT_EQ(dlgkit::KeptTwips(s, "Left", 0), 1500);
}

// The tests' screens side by side: a desktop (primary), a laptop and a
// netbook, each all available.
TEST(ScreenFit, TheTestsRunOnTheirOwnScreens)
{
    std::vector<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens()) screens.push_back(s->availableGeometry());
    EXPECT_EQ(screens, (std::vector<QRect>{testscreens::kDesktop, testscreens::kLaptop, testscreens::kNetbook}));
    EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), testscreens::kDesktop);
}

// A frame goes into the screen that holds the most of it, or the primary
// one; one that fits there stays exactly as it is.
TEST(ScreenFit, FramesMoveAndShrinkIntoTheirScreen)
{
    const int lap = testscreens::kLaptop.left();
    const int net = testscreens::kNetbook.left();
    struct Case {
        const char* what;
        QRect frame, fitted;
    } cases[] = {
        {"fits the desktop", {100, 50, 856, 1000}, {100, 50, 856, 1000}},
        {"fills the desktop exactly", {0, 0, 1920, 1200}, {0, 0, 1920, 1200}},
        {"fits the laptop", {lap + 10, 20, 856, 748}, {lap + 10, 20, 856, 748}},
        {"a desktop's height on the laptop", {lap + 100, 50, 856, 1200}, {lap + 100, 0, 856, 768}},
        {"over the laptop's right edge", {lap + 1000, 100, 600, 400}, {lap + 766, 100, 600, 400}},
        {"over the laptop's bottom edge", {lap + 10, 500, 600, 400}, {lap + 10, 368, 600, 400}},
        {"larger than the netbook both ways", {net + 10, 10, 1200, 900}, {net, 0, 1024, 600}},
        {"above and left of the desktop", {-50, -20, 300, 200}, {0, 0, 300, 200}},
        {"mostly on the laptop", {1800, 100, 400, 300}, {lap, 100, 400, 300}},
        {"on no screen: the primary", {9000, 50, 500, 300}, {1420, 50, 500, 300}},
        {"on no screen and larger than the primary", {9000, -3000, 2500, 1500}, {0, 0, 1920, 1200}},
    };
    for (const Case& c : cases) EXPECT_EQ(dlgkit::FitToScreen(c.frame), c.fitted) << c.what;
    EXPECT_EQ(dlgkit::ScreenArea({lap + 100, 50, 856, 1200}), testscreens::kLaptop);
    EXPECT_EQ(dlgkit::ScreenArea({9000, 50, 500, 300}), testscreens::kDesktop);
}

// A dialog kept on a screen goes back there, fitted once its frame is
// known: one whose inside fits but whose frame would not is moved in when it
// shows. A dialog that cannot shrink keeps its title bar on the screen.
TEST(ScreenFit, RestoredDialogsFitTheirScreenWithTheirFrame)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    const auto keep = [](int left, int top) {
        QSettings s = model::AppSettings();
        s.beginGroup(QString::fromLatin1(model::kSettingsGroup));
        s.setValue("DlgLeft", QString::number(left * 15));
        s.setValue("DlgTop", QString::number(top * 15));
    };
    const int lap = testscreens::kLaptop.left();
    struct Case {
        const char* what;
        QSize size;  // the inside, fixed
        QPoint kept, shown;  // the frame's top left
        QRect screen;
    } cases[] = {
        {"fits with its frame", {300, 200}, {lap + 100, 80}, {lap + 100, 80}, testscreens::kLaptop},
        {"inside fits, frame does not", {300, 200}, {lap + 1066, 568}, {lap + 1062, 564}, testscreens::kLaptop},
        {"over the bottom edge", {300, 200}, {lap + 100, 700}, {lap + 100, 564}, testscreens::kLaptop},
        {"taller than the screen", {300, 900}, {lap + 100, 80}, {lap + 100, 0}, testscreens::kLaptop},
        {"on no screen", {300, 200}, {lap + 5000, 100}, {1616, 100}, testscreens::kDesktop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog d;
        d.setFixedSize(c.size);
        keep(c.kept.x(), c.kept.y());
        dlgkit::RestorePlace(d, "DlgLeft", "DlgTop", 0, 0);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.frameGeometry().topLeft(), c.shown);
        EXPECT_EQ(d.size(), c.size);
        EXPECT_EQ(d.screen()->geometry(), c.screen);
    }
}

// Closing keeps what the user made of a window's frame. A window the program
// only fitted to the laptop (kept on a desktop) keeps the frame it was given;
// of one the user moves or resizes, that place or that size (fitted to the
// screen, never larger); a maximised one its normal frame. The same holds for
// one that opens maximised over its frame, which it gets back when restored.
TEST(ScreenFit, AWindowKeepsWhatTheUserChangedOfItsFrame)
{
    const int lap = testscreens::kLaptop.left();
    const QRect given(lap + 300, 100, 800, 1150);  // a desktop's height
    const QRect fitted(lap + 300, 0, 800, 768);
    struct Case {
        const char* what;
        Qt::WindowStates opens;
        std::function<void(QWidget&)> user;
        QRect kept;
    } cases[] = {
        {"left as placed", {}, [](QWidget&) {}, given},
        {"moved", {}, [](QWidget& w) { w.move(w.pos() - QPoint(40, 0)); }, {lap + 260, 0, 800, 1150}},
        {"resized", {}, [](QWidget& w) { w.resize(w.width() + 30, w.height() - 100); }, {lap + 300, 100, 830, 668}},
        {"made taller than the screen", {}, [](QWidget& w) { w.resize(w.width(), w.height() + 200); },
         {lap + 300, 100, 800, 768}},
        {"maximised", {}, [](QWidget& w) { w.setWindowState(Qt::WindowMaximized); }, given},
        {"moved, then maximised", {},
         [](QWidget& w) {
             w.move(w.pos() - QPoint(40, 0));
             QApplication::processEvents();
             w.setWindowState(Qt::WindowMaximized);
         },
         {lap + 260, 0, 800, 1150}},
        {"opens maximised", Qt::WindowMaximized, [](QWidget&) {}, given},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog d;
        dlgkit::PlaceFrame(d, given, c.opens);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.isMaximized(), c.opens == Qt::WindowMaximized);
        EXPECT_EQ(dlgkit::NormalFrame(d), fitted);
        c.user(d);
        QApplication::processEvents();
        EXPECT_EQ(dlgkit::FrameToKeep(d), c.kept);
        if (c.opens) {
            d.showNormal();
            QApplication::processEvents();
            EXPECT_EQ(d.frameGeometry(), fitted);
        }
    }

    // A dialog placed by its corner keeps its given place unless moved; one
    // the program never placed keeps its frame, fitted to its screen.
    QDialog at;
    at.setFixedSize(300, 200);
    dlgkit::PlaceFrameAt(at, {lap + 1200, 700});
    at.show();
    QApplication::processEvents();
    EXPECT_NE(at.frameGeometry().topLeft(), QPoint(lap + 1200, 700));
    EXPECT_EQ(dlgkit::FrameToKeep(at).topLeft(), QPoint(lap + 1200, 700));
    at.move(lap + 100, 50);
    QApplication::processEvents();
    EXPECT_EQ(dlgkit::FrameToKeep(at).topLeft(), QPoint(lap + 100, 50));

    QDialog unplaced;
    unplaced.show();
    unplaced.setGeometry(lap + 100, 100, 600, 900);
    QApplication::processEvents();
    EXPECT_EQ(dlgkit::FrameToKeep(unplaced), dlgkit::FitToScreen(unplaced.frameGeometry()));
    EXPECT_TRUE(testscreens::kLaptop.contains(dlgkit::FrameToKeep(unplaced)));
}

// Runs the event loop, deferred deletes included, until `holds` (a few
// seconds at most).
bool RunUntil(const std::function<bool()>& holds)
{
    QDeadlineTimer deadline(5000);
    while (!holds() && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return holds();
}

// What waits for a window's place runs once the place is made good: at once
// for a hidden window or one placed already; for one shown but not placed
// yet (between the window manager's framing and the program's putting it
// where it was placed), only after, with the window where it was placed;
// never when what it belongs to goes first.
TEST(ScreenFit, WhatWaitsForAWindowsPlaceRunsOnceThePlaceIsMadeGood)
{
    const QRect frame(testscreens::kLaptop.left() + 100, 50, 400, 300);
    const auto pending = [](const QWidget& w) {
        return w.findChild<QObject*>(QStringLiteral("dlgkitFitWhenShown"), Qt::FindDirectChildrenOnly) != nullptr;
    };
    QDialog d;
    int ran = 0;
    dlgkit::WhenPlaced(d, &d, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "a hidden window waits for nothing";

    dlgkit::PlaceFrame(d, frame);
    d.show();
    ASSERT_TRUE(pending(d)) << "the placing ended before the window could be framed";
    std::optional<QRect> frameThen;
    bool pendingThen = true;
    dlgkit::WhenPlaced(d, &d, [&] {
        ++ran;
        frameThen = d.frameGeometry();
        pendingThen = pending(d);
    });
    EXPECT_EQ(ran, 1) << "ran while the window was still being placed";
    ASSERT_TRUE(RunUntil([&] { return ran == 2; })) << "never ran";
    EXPECT_FALSE(pendingThen);
    EXPECT_EQ(frameThen, frame);
    dlgkit::WhenPlaced(d, &d, [&] { ++ran; });
    EXPECT_EQ(ran, 3) << "a placed window waits for nothing";

    QDialog other;
    dlgkit::PlaceFrame(other, frame);
    other.show();
    {
        QObject gone;
        dlgkit::WhenPlaced(other, &gone, [&] { ++ran; });
    }
    ASSERT_TRUE(RunUntil([&] { return !pending(other); }));
    QApplication::processEvents();
    EXPECT_EQ(ran, 3) << "ran for what had gone";
}

// A dialog taller than the netbook gives way there: what lies above its
// buttons scrolls, the dialog and its buttons lie on the screen with the
// frame, and every other control is still there to scroll to. One that fits
// is left as it is.
TEST(ScreenFit, ADialogTallerThanItsScreenScrollsAboveItsButtons)
{
    const QRect net = testscreens::kNetbook;
    struct Case {
        const char* what;
        bool laidOut;
        int height;  // of its content
        bool givesWay;
    } cases[] = {
        {"placed controls, too tall", false, 700, true},
        {"placed controls, fits", false, 400, false},
        {"laid out, too tall", true, 700, true},
        {"laid out, fits", true, 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog d;
        auto* top = new QPushButton(QStringLiteral("上"));
        auto* bottom = new QLabel(QStringLiteral("下"));
        auto* ok = new QPushButton(QStringLiteral("決定"));
        auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
        if (c.laidOut) {
            auto* box = new QVBoxLayout(&d);
            box->addWidget(top);
            auto* middle = new QWidget;
            middle->setMinimumSize(600, c.height - 100);
            box->addWidget(middle, 1);
            box->addWidget(bottom);
            auto* row = new QHBoxLayout;
            row->addStretch();
            row->addWidget(ok);
            row->addWidget(cancel);
            box->addLayout(row);
        } else {
            for (QWidget* w : {static_cast<QWidget*>(top), static_cast<QWidget*>(bottom), static_cast<QWidget*>(ok),
                               static_cast<QWidget*>(cancel)})
                w->setParent(&d);
            top->setGeometry(8, 8, 100, 28);
            bottom->setGeometry(8, c.height - 60, 100, 20);
            ok->setGeometry(500, c.height - 36, 80, 28);
            cancel->setGeometry(590, c.height - 36, 80, 28);
            d.setFixedSize(680, c.height);
        }
        d.move(net.topLeft() + QPoint(10, 10));
        dlgkit::GiveWayToScreen(d);
        d.show();
        QApplication::processEvents();
        EXPECT_EQ(d.findChild<QScrollArea*>() != nullptr, c.givesWay);
        EXPECT_TRUE(net.contains(d.frameGeometry())) << d.frameGeometry().height();
        for (const QWidget* b : {static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel)}) {
            EXPECT_TRUE(b->isVisible());
            EXPECT_TRUE(d.rect().contains(QRect(b->mapTo(&d, QPoint(0, 0)), b->size())));
            EXPECT_EQ(b->window(), &d);
        }
        // The rest, a button among it, is there to scroll to.
        for (const QWidget* w : {static_cast<QWidget*>(top), static_cast<QWidget*>(bottom)}) {
            EXPECT_TRUE(w->isVisibleTo(&d));
            EXPECT_EQ(w->window(), &d);
            EXPECT_EQ(w->parentWidget() != &d && !c.laidOut, c.givesWay && !c.laidOut);
        }
        // Once is all: a second call changes nothing.
        dlgkit::GiveWayToScreen(d);
        EXPECT_LE(d.findChildren<QScrollArea*>().size(), 1);
    }
}

// The keys in a dialog that gave way go where they did before: Tab and
// Shift+Tab through the fields in their order and on to the buttons (the part
// that scrolls is no stop of its own, and a field Tab reaches is scrolled
// into sight), Enter presses the default button, the first field has the
// focus.
TEST(ScreenFit, ADialogThatGaveWayKeepsItsKeys)
{
    const QRect net = testscreens::kNetbook;
    for (const bool laidOut : {false, true}) {
        SCOPED_TRACE(laidOut ? "laid out" : "placed");
        QDialog d;
        auto* first = new QLineEdit;
        auto* far = new QLineEdit;
        auto* ok = new QPushButton(QStringLiteral("決定"));
        auto* cancel = new QPushButton(QStringLiteral("キャンセル"));
        if (laidOut) {
            auto* box = new QVBoxLayout(&d);
            box->addWidget(first);
            auto* middle = new QWidget;
            middle->setMinimumSize(600, 600);
            box->addWidget(middle);
            box->addWidget(far);
            auto* row = new QHBoxLayout;
            row->addWidget(ok);
            row->addWidget(cancel);
            box->addLayout(row);
        } else {
            for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(far), static_cast<QWidget*>(ok),
                               static_cast<QWidget*>(cancel)})
                w->setParent(&d);
            first->setGeometry(8, 8, 100, 24);
            far->setGeometry(8, 640, 100, 24);
            ok->setGeometry(500, 672, 80, 28);
            cancel->setGeometry(590, 672, 80, 28);
            d.setFixedSize(680, 708);
        }
        ok->setDefault(true);
        int pressed = 0;
        QObject::connect(ok, &QPushButton::clicked, [&pressed] { ++pressed; });
        d.move(net.topLeft() + QPoint(10, 10));
        dlgkit::GiveWayToScreen(d);
        d.show();
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        auto* scroll = d.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), first);

        const QWidget* forward[] = {far, ok, cancel, first};
        for (const QWidget* next : forward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        const QWidget* backward[] = {cancel, ok, far, first};
        for (const QWidget* next : backward) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(QApplication::focusWidget(), next);
        }
        // Tab from the last button to the first field scrolls it into sight.
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), first);
        EXPECT_TRUE(scroll->viewport()->rect().contains(QRect(first->mapTo(scroll->viewport(), QPoint(0, 0)), first->size())));

        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(pressed, 1);
    }
}

TEST(CheckedList, RowsTicksAndAll)
{
    QTreeWidget list;
    list.setColumnCount(2);
    for (int i = 1; i <= 3; ++i) {
        QTreeWidgetItem* row = dlgkit::AddCheckableRow(&list, {QString("C%1").arg(i), "B"}, i == 2);
        EXPECT_TRUE(row->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(row->text(0), QString("C%1").arg(i));
    }
    EXPECT_EQ(dlgkit::CheckStates(&list), (std::vector<bool>{false, true, false}));
    // A tick given by hand is read like any other.
    list.topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlgkit::CheckStates(&list), (std::vector<bool>{true, true, false}));
    dlgkit::SetAllChecked(&list, true);
    EXPECT_EQ(dlgkit::CheckStates(&list), (std::vector<bool>{true, true, true}));
    dlgkit::SetAllChecked(&list, false);
    EXPECT_EQ(dlgkit::CheckStates(&list), (std::vector<bool>{false, false, false}));

    QTreeWidget empty;
    dlgkit::SetAllChecked(&empty, true);
    EXPECT_TRUE(dlgkit::CheckStates(&empty).empty());
}

// Check boxes, option buttons and one-line labels too narrow for their text
// grow to what it needs, in place and height; nothing else changes, nothing
// is made narrower, and another window's controls are left to it.
TEST(WidenToTexts, OnlyTooNarrowCaptionsGrow)
{
    QWidget window;
    QDialog other(&window);
    const QString text = QStringLiteral("ベース下柱形を印刷しない");
    auto* wrapped = new QLabel(text, &window);
    wrapped->setWordWrap(true);
    struct Case {
        const char* what;
        QWidget* w;
        int width;  // as designed
        bool grows;
    } cases[] = {
        {"check box", new QCheckBox(text, &window), 40, true},
        {"option button", new QRadioButton(text, &window), 40, true},
        {"label", new QLabel(text, &window), 40, true},
        {"wide check box", new QCheckBox(QStringLiteral("OK"), &window), 400, false},
        {"wrapped label", wrapped, 40, false},
        {"push button", new QPushButton(text, &window), 40, false},
        {"another window's check box", new QCheckBox(text, &other), 40, false},
    };
    for (const Case& c : cases) c.w->setGeometry(7, 9, c.width, 18);
    dlgkit::WidenToTexts(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.w->pos(), QPoint(7, 9));
        EXPECT_EQ(c.w->height(), 18);
        EXPECT_EQ(c.w->width(), c.grows ? c.w->sizeHint().width() : c.width);
        if (c.grows) {
            EXPECT_GT(c.w->width(), c.width);
        }
    }
}

}  // namespace
