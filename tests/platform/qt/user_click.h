// A click where the user's hand gives it: to whatever stands at the point
// on the window (a widget laid over a button takes the click), not to the
// button the test means. And where the word after a print stands.
#pragma once

#include <QLabel>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace qttest {

// The widget a click at the centre of `control` lands on.
inline QWidget* WidgetAtCentreOf(QWidget* control)
{
    QWidget* window = control->window();
    const QPoint p = control->mapTo(window, control->rect().center());
    QWidget* at = window->childAt(p);
    return at ? at : window;
}

// Whether a click at the centre of `control` reaches it (or a part of it).
inline bool TakesAClickAtItsCentre(QWidget* control)
{
    QWidget* at = WidgetAtCentreOf(control);
    return at == control || control->isAncestorOf(at);
}

// Clicks the left button at the centre of `control`, on what stands there.
inline void ClickAtCentreOf(QWidget* control)
{
    QWidget* window = control->window();
    const QPoint p = control->mapTo(window, control->rect().center());
    QWidget* at = WidgetAtCentreOf(control);
    QTest::mouseClick(at, Qt::LeftButton, {}, at->mapFrom(window, p));
}

// The window shows `word` in its place for words ("noticeWord"), within the
// window and clear of every control it shows, so that it covers none;
// whole in its tooltip.
inline void ExpectTheWordClearOfEveryControl(QWidget& window, const QString& word)
{
    auto* place = window.findChild<QLabel*>(QStringLiteral("noticeWord"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(place) << "no place for words";
    EXPECT_TRUE(place->isVisible());
    EXPECT_EQ(place->text(), word);
    EXPECT_EQ(place->toolTip(), word);
    EXPECT_TRUE(window.rect().contains(place->geometry()));
    EXPECT_GT(place->width(), 0);
    for (QWidget* c : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c == place || c->isWindow() || !c->isVisible()) continue;
        EXPECT_FALSE(c->geometry().intersects(place->geometry())) << "the word lies over " << c->objectName().toStdString();
    }
}

}  // namespace qttest
