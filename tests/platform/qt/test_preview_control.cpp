// The preview control driven as a user drives it: its buttons, the keys, the
// wheel and Ctrl+wheel. Each page of the document carries a black bar at a
// height of its own, so the picture on the screen tells which page it is.
#include "platform/qt/preview_control.h"
#include "platform/qt/print_control.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

using vbqt::PreviewControl;
using vbqt::PrintControl;

constexpr double kBarLeft = 2000;
constexpr double kBarRight = 10000;
double BarTop(int page) { return 1500 + 1200 * (page - 1); }  // twips; page 1-based, up to 12 marks
constexpr double kBarHeight = 800;

PrintControl Document(int pages)
{
    PrintControl doc;
    doc.setPaperSize(9);
    doc.setOrientation(0);
    doc.StartDoc();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1) doc.NewPage();
        doc.setBrushStyle(0);
        doc.setBrushColor(0);
        const int mark = (p - 1) % 12 + 1;
        doc.DrawRectangle(kBarLeft, BarTop(mark), kBarRight, BarTop(mark) + kBarHeight);
        doc.setCurrentX(kBarLeft);
        doc.setCurrentY(15000);
        doc.setText("- " + std::to_string(p) + " -");
    }
    doc.EndDoc();
    return doc;
}

class Preview : public ::testing::Test {
protected:
    void Open(int pages, QSize size = {600, 700})
    {
        doc = Document(pages);
        control = std::make_unique<PreviewControl>();
        control->setDocument(&doc);
        control->resize(size);
        control->show();
        QApplication::processEvents();
    }
    QAbstractScrollArea& View() { return *control->view(); }
    QScrollBar& VBar() { return *View().verticalScrollBar(); }
    QScrollBar& HBar() { return *View().horizontalScrollBar(); }
    QSize Room() { return View().viewport()->size(); }

    // The page whose bar is black on the screen (the bars of up to 12
    // pages lie apart); 0 when none is.
    int ShownMark()
    {
        const QImage shot = View().viewport()->grab().toImage();
        const QRect paper = control->paperRect();
        const QSizeF tw = doc.pages()[0].sizeTwips();
        int found = 0;
        for (int mark = 1; mark <= 12; ++mark) {
            const QPoint at(paper.left() + static_cast<int>((kBarLeft + kBarRight) / 2 / tw.width() * paper.width()),
                            paper.top() + static_cast<int>((BarTop(mark) + kBarHeight / 2) / tw.height() * paper.height()));
            if (!shot.rect().contains(at) || qGray(shot.pixel(at)) > 64) continue;
            if (found) return -1;  // two bars: no page of this document
            found = mark;
        }
        return found;
    }

    void Wheel(int notches, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QPoint at = {})
    {
        if (at.isNull()) at = View().viewport()->rect().center();
        QWheelEvent e(at, View().viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(View().viewport(), &e);
        QApplication::processEvents();
    }
    void Key(Qt::Key key)
    {
        QTest::keyClick(&View(), key);
        QApplication::processEvents();
    }
    void Click(QToolButton* b)
    {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
    }

    PrintControl doc;
    std::unique_ptr<PreviewControl> control;
};

// Every way of turning a page, from page to page of five: the page shown,
// its number and count, and the buttons that lead nowhere greyed.
TEST_F(Preview, TurnsPagesByButtonsKeysAndWheel)
{
    Open(5);
    ASSERT_EQ(control->pageCount(), 5);
    EXPECT_EQ(control->lblPage->text(), QStringLiteral("1 / 5 ページ"));
    EXPECT_EQ(ShownMark(), 1);
    const struct {
        const char* what;
        std::function<void()> act;
        int page;
    } steps[] = {
        {"next button", [&] { Click(control->cmdNextPage); }, 2},
        {"Page Down", [&] { Key(Qt::Key_PageDown); }, 3},
        {"End", [&] { Key(Qt::Key_End); }, 5},
        {"Page Down on the last page", [&] { Key(Qt::Key_PageDown); }, 5},
        {"wheel down on the last page", [&] { Wheel(-1); }, 5},
        {"Page Up", [&] { Key(Qt::Key_PageUp); }, 4},
        {"wheel up", [&] { Wheel(1); }, 3},
        {"previous button", [&] { Click(control->cmdPreviousPage); }, 2},
        {"Home", [&] { Key(Qt::Key_Home); }, 1},
        {"wheel up on the first page", [&] { Wheel(1); }, 1},
        {"wheel down, two notches", [&] { Wheel(-2); }, 3},
        {"last button", [&] { Click(control->cmdLastPage); }, 5},
        {"first button", [&] { Click(control->cmdFirstPage); }, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(control->currentPage(), s.page);
        EXPECT_EQ(control->lblPage->text(), QStringLiteral("%1 / 5 ページ").arg(s.page));
        EXPECT_EQ(ShownMark(), s.page);
        EXPECT_EQ(control->cmdFirstPage->isEnabled(), s.page > 1);
        EXPECT_EQ(control->cmdPreviousPage->isEnabled(), s.page > 1);
        EXPECT_EQ(control->cmdNextPage->isEnabled(), s.page < 5);
        EXPECT_EQ(control->cmdLastPage->isEnabled(), s.page < 5);
    }
}

// It opens on the whole page; the zoom buttons and Ctrl+wheel change the
// page's size on the screen a step at a time, the wheel about the point
// under the mouse; the two fits fit.
TEST_F(Preview, ZoomsInAndOutAndFitsTheWholePageOrItsWidth)
{
    Open(3);
    const auto wholePageFits = [&] {
        const QRect paper = control->paperRect();
        EXPECT_TRUE(QRect(QPoint(0, 0), Room()).contains(paper)) << paper.width() << " x " << paper.height();
        EXPECT_EQ(VBar().maximum(), 0);
        EXPECT_EQ(HBar().maximum(), 0);
        // As large as the view lets it be: it fills the view's height or width.
        EXPECT_GT(std::max(paper.height() / double(Room().height()), paper.width() / double(Room().width())), 0.93);
    };
    EXPECT_EQ(control->fit(), PreviewControl::Fit::WholePage);
    EXPECT_TRUE(control->cmdWholePage->isChecked());
    wholePageFits();

    // The buttons: a step at a time, the paper's size on the screen with it.
    QRect before = control->paperRect();
    double zoom = control->zoom();
    Click(control->cmdZoomIn);
    EXPECT_GT(control->zoom(), zoom);
    EXPECT_NEAR(control->paperRect().width(), before.width() * control->zoom() / zoom, 1.5);
    EXPECT_NEAR(control->paperRect().height(), before.height() * control->zoom() / zoom, 1.5);
    EXPECT_EQ(control->lblZoom->text(), QStringLiteral("%1%").arg(std::lround(control->zoom() * 100)));
    EXPECT_FALSE(control->cmdWholePage->isChecked());
    Click(control->cmdZoomIn);
    Click(control->cmdZoomOut);
    Click(control->cmdZoomOut);
    EXPECT_LT(control->zoom(), zoom);

    // At 100 % the paper has its own size on the screen (96 dpi here).
    control->setZoom(1.0);
    EXPECT_EQ(control->paperRect().width(), static_cast<int>(210 / 25.4 * control->logicalDpiX()));

    // Ctrl+wheel: a notch a step, the paper's point under the mouse kept.
    const QPoint mouse(Room().width() / 3, Room().height() / 4);
    const auto paperPoint = [&] {
        const QRect r = control->paperRect();
        return QPointF((mouse.x() - r.left()) / double(r.width()), (mouse.y() - r.top()) / double(r.height()));
    };
    const QPointF under = paperPoint();
    Wheel(1, Qt::ControlModifier, mouse);
    EXPECT_DOUBLE_EQ(control->zoom(), 1.25);
    EXPECT_NEAR(paperPoint().x(), under.x(), 0.003);
    EXPECT_NEAR(paperPoint().y(), under.y(), 0.003);
    EXPECT_EQ(control->currentPage(), 1);  // no page turned
    Wheel(-2, Qt::ControlModifier, mouse);
    EXPECT_DOUBLE_EQ(control->zoom(), 0.75);
    for (int i = 0; i < 12; ++i) Wheel(1, Qt::ControlModifier, mouse);
    EXPECT_DOUBLE_EQ(control->zoom(), PreviewControl::kMaxZoom);
    EXPECT_FALSE(control->cmdZoomIn->isEnabled());
    EXPECT_EQ(control->lblZoom->text(), QStringLiteral("400%"));

    // The whole page again, then the page's width: as wide as the view,
    // scrolled down its length, read from its top.
    Click(control->cmdWholePage);
    wholePageFits();
    Click(control->cmdPageWidth);
    EXPECT_TRUE(control->cmdPageWidth->isChecked());
    const QRect wide = control->paperRect();
    EXPECT_LE(wide.width(), Room().width());
    EXPECT_GT(wide.width(), Room().width() - 25);
    EXPECT_EQ(HBar().maximum(), 0);
    EXPECT_GT(VBar().maximum(), 0);
    EXPECT_EQ(VBar().value(), 0);
    EXPECT_EQ(ShownMark(), 1);

    // The whole page, also after the view changes its size.
    Click(control->cmdWholePage);
    wholePageFits();
    control->resize(900, 500);
    QApplication::processEvents();
    EXPECT_EQ(control->fit(), PreviewControl::Fit::WholePage);
    wholePageFits();
}

// On a page taller than the view the wheel scrolls it; past its end a notch
// turns to the next page at its top, and back to the previous at its end.
TEST_F(Preview, TheWheelScrollsATallPageAndTurnsPastItsEnd)
{
    Open(3);
    Click(control->cmdPageWidth);
    ASSERT_GT(VBar().maximum(), 0);
    Wheel(-1);
    EXPECT_EQ(control->currentPage(), 1);
    EXPECT_GT(VBar().value(), 0);
    while (VBar().value() < VBar().maximum()) {
        const int at = VBar().value();
        Wheel(-1);
        ASSERT_GT(VBar().value(), at) << "the wheel does not scroll";
        ASSERT_EQ(control->currentPage(), 1);
    }
    Wheel(-1);
    EXPECT_EQ(control->currentPage(), 2);
    EXPECT_EQ(VBar().value(), 0);
    EXPECT_EQ(ShownMark(), 2);
    Wheel(1);
    EXPECT_EQ(control->currentPage(), 1);
    EXPECT_EQ(VBar().value(), VBar().maximum());
}

// Pages are drawn as they are shown: of 200 pages, opening draws the first
// and the end key the last, and no other.
TEST_F(Preview, DrawsOnlyThePagesItShows)
{
    Open(200);
    EXPECT_EQ(control->lblPage->text(), QStringLiteral("1 / 200 ページ"));
    EXPECT_EQ(ShownMark(), 1);
    EXPECT_EQ(control->pagesDrawn(), 1);
    Key(Qt::Key_End);
    EXPECT_EQ(ShownMark(), (200 - 1) % 12 + 1);
    EXPECT_EQ(control->pagesDrawn(), 2);
    // Shown again at the same zoom, a page is not drawn again.
    View().viewport()->repaint();
    EXPECT_EQ(control->pagesDrawn(), 2);
}

// While pages are still being added the last one recorded is not shown;
// the count grows and the page shown stays.
TEST_F(Preview, PagesAddedWhileTheDocumentIsMadeKeepThePageShown)
{
    Open(4);
    control->updatePreview(false);
    EXPECT_EQ(control->pageCount(), 3);
    EXPECT_EQ(control->lblPage->text(), QStringLiteral("1 / 3 ページ…"));
    Key(Qt::Key_PageDown);
    doc.NewPage();
    control->pagesAdded(false);
    EXPECT_EQ(control->pageCount(), 4);
    EXPECT_EQ(control->currentPage(), 2);
    control->pagesAdded(true);
    EXPECT_EQ(control->pageCount(), 5);
    EXPECT_EQ(control->lblPage->text(), QStringLiteral("2 / 5 ページ"));
}

}  // namespace
