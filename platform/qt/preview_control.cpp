/*
 * Shows a recorded print document one page at a time, as an image drawn on a scrollable grey
 * ground, with a tool bar for turning pages and zooming. The nested `PageView` passes its paint,
 * resize, key and wheel events back to the owning `PreviewControl` and reaches straight into its
 * page and wheel state. Each change of page, zoom or view size runs through `layoutPage`, which
 * sets the scroll ranges and refreshes the tool bar before `paperRect` reads the scroll values.
 * `picture` keeps one drawn page and redraws it only when the page or its pixel size changes.
 */
#include "platform/qt/preview_control.h"

#include "platform/qt/print_control.h"
#include "platform/qt/twips.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace vbqt {

namespace {

// Room around the paper, pixels.
constexpr int kMargin = 8;
// The shadow's offset in pixels; it is also counted in the content size and the fit room, so the
// shadow stays inside the scrollable area.
constexpr int kShadow = 3;
// One notch of a wheel, eighths of a degree.
constexpr int kNotch = 120;
// The zooms the buttons and the wheel step through.
constexpr double kSteps[] = {0.1, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0};

QString Q(const char* text) { return QString::fromUtf8(text); }

// The paper of `twips` in whole pixels that never pass the room a fit gave.
QSize PaperPixels(QSizeF twips, double pixelsPerTwip)
{
    // The 1e-6 lifts a product that rounding left a hair under a whole number, so 599.9999999
    // floors to 600, not 599. Floor keeps the picture inside the room a fit computed, and max(1)
    // keeps a paper from ever being empty.
    return QSize(std::max(1, static_cast<int>(std::floor(twips.width() * pixelsPerTwip + 1e-6))),
                 std::max(1, static_cast<int>(std::floor(twips.height() * pixelsPerTwip + 1e-6))));
}

}  // namespace

// The page on its ground; the control decides what it shows.
class PreviewControl::PageView final : public QAbstractScrollArea {
public:
    // The control is the Qt parent, so the view is deleted with it and `owner_` never outlives its
    // target.
    explicit PageView(PreviewControl& owner) : QAbstractScrollArea(&owner), owner_(owner)
    {
        setObjectName(QStringLiteral("pageView"));
        setFocusPolicy(Qt::StrongFocus);
        setFrameShape(QFrame::NoFrame);
        viewport()->setBackgroundRole(QPalette::Dark);
        viewport()->setAutoFillBackground(true);
    }

protected:
    // The shadow is filled first and the picture is drawn over it, so only its right and bottom
    // strips show. `picture()` may redraw the page here.
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(viewport());
        p.fillRect(event->rect(), palette().color(QPalette::Dark));
        const QRect paper = owner_.paperRect();
        if (paper.isEmpty()) return;
        p.fillRect(paper.translated(kShadow, kShadow), palette().color(QPalette::Shadow));
        p.drawImage(paper.topLeft(), owner_.picture());
        p.end();
        // The painter is ended first, so the paint is finished before listeners hear of it.
        owner_.painted();
    }
    void resizeEvent(QResizeEvent* event) override
    {
        // The base call comes first so that `layoutPage` reads the new viewport size.
        QAbstractScrollArea::resizeEvent(event);
        owner_.layoutPage();
    }
    // Nothing is shifted in place, because `paperRect` computes the page position from the scroll
    // values on every paint.
    void scrollContentsBy(int, int) override { viewport()->update(); }
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        // `setCurrentPage` clamps the page, so Page Down on the last page does nothing.
        case Qt::Key_PageDown: owner_.setCurrentPage(owner_.page_ + 1); return;
        case Qt::Key_PageUp: owner_.setCurrentPage(owner_.page_ - 1); return;
        case Qt::Key_Home: owner_.setCurrentPage(1); return;
        case Qt::Key_End: owner_.setCurrentPage(owner_.pageCount()); return;
        default: QAbstractScrollArea::keyPressEvent(event);
        }
    }
    void wheelEvent(QWheelEvent* event) override
    {
        const int dy = event->angleDelta().y();
        if (event->modifiers() & Qt::ControlModifier) {
            // Zoomed about the point under the mouse, a step a notch.
            owner_.wheel_ += dy;
            // `wheel_` gathers small deltas: a touchpad sending 40 per event zooms one step on the
            // third event, and the remainder carries over.
            const QPoint at = event->position().toPoint();
            for (; owner_.wheel_ >= kNotch; owner_.wheel_ -= kNotch) owner_.stepZoom(1, &at);
            for (; owner_.wheel_ <= -kNotch; owner_.wheel_ += kNotch) owner_.stepZoom(-1, &at);
            event->accept();
            return;
        }
        // Only a purely vertical turn can change the page. A false answer, or any horizontal turn,
        // falls through to the base class, which scrolls.
        if (dy != 0 && event->angleDelta().x() == 0 && owner_.turnByWheel(dy)) {
            event->accept();
            return;
        }
        QAbstractScrollArea::wheelEvent(event);
    }

private:
    PreviewControl& owner_;
};

PreviewControl::PreviewControl(QWidget* parent) : QWidget(parent)
{
    // A tool bar keeps what a narrow window has no room for behind its »
    // button.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("previewBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // `SP_CustomBase` marks "no icon". Buttons given an icon show only the icon, and the caption
    // lives on in the tool tip and accessible name.
    const auto button = [this, bar](const char* name, const char* caption, const char* tip,
                                    QStyle::StandardPixmap icon = QStyle::SP_CustomBase) {
        QAction* a = bar->addAction(Q(caption));
        a->setToolTip(Q(tip));
        // The bar creates a `QToolButton` for each action it gets, and this fetches it.
        auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        b->setObjectName(QString::fromLatin1(name));
        b->setAccessibleName(Q(tip));
        // The keys stay with the page.
        b->setFocusPolicy(Qt::NoFocus);
        if (icon != QStyle::SP_CustomBase) {
            a->setIcon(style()->standardIcon(icon, nullptr, this));
            b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        return b;
    };
    const auto label = [this, bar](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setContentsMargins(4, 0, 4, 0);
        bar->addWidget(l);
        return l;
    };
    cmdFirstPage = button("cmdFirstPage", "最初のページ", "最初のページ (Home)", QStyle::SP_MediaSkipBackward);
    cmdPreviousPage = button("cmdPreviousPage", "前のページ", "前のページ (Page Up)", QStyle::SP_MediaSeekBackward);
    lblPage = label("lblPage");
    cmdNextPage = button("cmdNextPage", "次のページ", "次のページ (Page Down)", QStyle::SP_MediaSeekForward);
    cmdLastPage = button("cmdLastPage", "最後のページ", "最後のページ (End)", QStyle::SP_MediaSkipForward);
    bar->addSeparator();
    cmdZoomOut = button("cmdZoomOut", "縮小", "縮小 (Ctrl+ホイール)");
    lblZoom = label("lblZoom");
    cmdZoomIn = button("cmdZoomIn", "拡大", "拡大 (Ctrl+ホイール)");
    cmdWholePage = button("cmdWholePage", "ページ全体", "ページ全体を表示");
    cmdPageWidth = button("cmdPageWidth", "ページ幅", "ページの幅に合わせて表示");
    // The checked state shows the fit mode; `showState` sets it after every layout.
    cmdWholePage->setCheckable(true);
    cmdPageWidth->setCheckable(true);
    // Room for the usual texts, so that the buttons keep their places.
    lblPage->setMinimumWidth(lblPage->fontMetrics().horizontalAdvance(Q("999 / 999 ページ")) + 8);
    lblZoom->setMinimumWidth(lblZoom->fontMetrics().horizontalAdvance(QStringLiteral("400%")) + 8);

    view_ = new PageView(*this);
    // Focus given to the control goes to the view, which handles the page keys.
    setFocusProxy(view_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window may make the control as small as it likes.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->addWidget(bar);
    layout->addWidget(view_, 1);

    connect(cmdFirstPage, &QToolButton::clicked, this, [this] { setCurrentPage(1); });
    // Previous and next at the ends lean on the clamping in `setCurrentPage`.
    connect(cmdPreviousPage, &QToolButton::clicked, this, [this] { setCurrentPage(page_ - 1); });
    connect(cmdNextPage, &QToolButton::clicked, this, [this] { setCurrentPage(page_ + 1); });
    connect(cmdLastPage, &QToolButton::clicked, this, [this] { setCurrentPage(pageCount()); });
    connect(cmdZoomOut, &QToolButton::clicked, this, [this] { zoomOut(); });
    connect(cmdZoomIn, &QToolButton::clicked, this, [this] { zoomIn(); });
    connect(cmdWholePage, &QToolButton::clicked, this, [this] { fitWholePage(); });
    connect(cmdPageWidth, &QToolButton::clicked, this, [this] { fitPageWidth(); });
    // With no document yet this shows page 0 of 0, with every page button disabled.
    showState();
}

PreviewControl::~PreviewControl() = default;

QAbstractScrollArea* PreviewControl::view() const { return view_; }

// ---- The document ----

void PreviewControl::setDocument(const PrintControl* document)
{
    document_ = document;
    updatePreview();
}

void PreviewControl::updatePreview(bool complete)
{
    // Everything drawn or gathered for the old document is dropped: the picture cache, the draw
    // count and the wheel remainder.
    complete_ = complete;
    drawn_ = 0;
    picture_ = QImage();
    pictureIndex_ = -1;
    wheel_ = 0;
    const int before = page_;
    page_ = pageCount() > 0 ? 1 : 0;
    // The ranges must be set before the scroll values below, or the old ranges would clip them.
    layoutPage();
    view_->verticalScrollBar()->setValue(0);
    view_->horizontalScrollBar()->setValue(0);
    view_->viewport()->update();
    // The signal fires only on a real change, for example from 0 to 1 when the first document
    // arrives.
    if (page_ != before) emit currentPageChanged(page_);
}

void PreviewControl::pagesAdded(bool complete)
{
    complete_ = complete;
    // The page shown stays. Only a control with nothing to show moves to page 1 once the first
    // page becomes showable.
    if (page_ == 0 && pageCount() > 0) {
        page_ = 1;
        layoutPage();
        view_->viewport()->update();
        emit currentPageChanged(page_);
    }
    showState();
}

int PreviewControl::pageCount() const
{
    if (!document_) return 0;
    const int n = document_->PageCount();
    // While incomplete, the last recorded page is unfinished and hidden: 3 recorded pages show as
    // 2, and 0 stays 0 rather than -1.
    return complete_ ? n : std::max(0, n - 1);
}

void PreviewControl::setCurrentPage(int page)
{
    const int n = pageCount();
    // For example, page 7 of 5 becomes 5, and any page becomes 0 when there are none. The wheel
    // remainder is dropped even when the page stays.
    page = n == 0 ? 0 : std::clamp(page, 1, n);
    wheel_ = 0;
    if (page == page_) return;
    page_ = page;
    // Another paper may have another size; a new page starts at its top.
    layoutPage();
    view_->verticalScrollBar()->setValue(0);
    view_->viewport()->update();
    emit currentPageChanged(page_);
}

// ---- Zoom ----

double PreviewControl::pixelsPerTwip(double zoom) const { return zoom / TwipsPerPixelX(*this); }

QSize PreviewControl::paperPixels(double zoom) const
{
    // This checks against the recorded count, not `pageCount()`, so it also sizes the hidden last
    // page.
    if (page_ <= 0 || !document_ || page_ > document_->PageCount()) return {};
    return PaperPixels(document_->pages()[static_cast<std::size_t>(page_ - 1)].sizeTwips(), pixelsPerTwip(zoom));
}

double PreviewControl::fittedZoom() const
{
    if (fit_ == Fit::None || page_ <= 0) return zoom_;
    const QSize at1 = paperPixels(1.0);
    // This is the viewport without scroll bars, less the margins on both sides and the shadow.
    const QSize room = view_->maximumViewportSize() - QSize(2 * kMargin + kShadow, 2 * kMargin + kShadow);
    if (at1.isEmpty() || room.width() <= 0 || room.height() <= 0) return zoom_;
    double z = 0;
    if (fit_ == Fit::WholePage) {
        // For a room of 600×400 and a paper of 800×1000 at zoom 1, this gives min(0.75, 0.4) =
        // 0.4.
        z = std::min(room.width() / static_cast<double>(at1.width()), room.height() / static_cast<double>(at1.height()));
    } else {
        z = room.width() / static_cast<double>(at1.width());
        // A page taller than the view takes the room of its scroll bar.
        if (at1.height() * z > room.height())
            z = (room.width() - view_->verticalScrollBar()->sizeHint().width()) / static_cast<double>(at1.width());
    }
    return std::clamp(z, kMinZoom, kMaxZoom);
}

void PreviewControl::setZoom(double zoom) { applyZoom(zoom, Fit::None, nullptr); }

void PreviewControl::zoomIn() { stepZoom(1, nullptr); }

void PreviewControl::zoomOut() { stepZoom(-1, nullptr); }

void PreviewControl::stepZoom(int direction, const QPoint* anchor)
{
    // From a fitted zoom, the next step of the list.
    if (direction > 0) {
        // The 0.1% tolerance keeps the current step from being picked again. A fitted 0.62 steps
        // up to 0.75 and down to 0.5; at the ends no step is found, so nothing changes, not even
        // the fit mode.
        for (double s : kSteps)
            if (s > zoom_ * 1.001) return applyZoom(s, Fit::None, anchor);
    } else {
        for (auto it = std::rbegin(kSteps); it != std::rend(kSteps); ++it)
            if (*it < zoom_ * 0.999) return applyZoom(*it, Fit::None, anchor);
    }
}

// A fit keeps the line of the paper at the view's top where it is: a page
// seen whole is then read from its top.
void PreviewControl::fitWholePage()
{
    // The top middle of the view is the anchor, so the paper line at the view's top stays put.
    const QPoint top(view_->viewport()->width() / 2, 0);
    applyZoom(zoom_, Fit::WholePage, &top);
}

void PreviewControl::fitPageWidth()
{
    const QPoint top(view_->viewport()->width() / 2, 0);
    applyZoom(zoom_, Fit::PageWidth, &top);
}

void PreviewControl::applyZoom(double zoom, Fit fit, const QPoint* anchor)
{
    // The point of the paper at the anchor (the view's middle by default)
    // stays where it is.
    const QRect before = paperRect();
    const QPoint at = anchor ? *anchor : view_->viewport()->rect().center();
    // This is the anchor's place within the paper, as fractions from 0 to 1; with no paper it is
    // the top middle.
    const QPointF share = before.isEmpty()
                              ? QPointF(0.5, 0)
                              : QPointF(std::clamp((at.x() - before.left()) / static_cast<double>(before.width()), 0.0, 1.0),
                                        std::clamp((at.y() - before.top()) / static_cast<double>(before.height()), 0.0, 1.0));
    fit_ = fit;
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    // For `Fit::None`, `fittedZoom` returns the clamped zoom unchanged.
    zoom_ = fittedZoom();
    // New ranges come before the scroll values, or the old ranges would clip them.
    layoutPage();
    const QSize paper = paperPixels(zoom_);
    if (!paper.isEmpty()) {
        // A point off the paper's top or left keeps the ground before it.
        const auto value = [](double share, int length, int at) {
            // The paper's left edge is at kMargin − value, so putting the point at `share` under
            // `at` gives value = kMargin + share×length − at. For example, 8 + 0.5×1000 − 300 =
            // 208. The scroll bar clamps the value, and a paper smaller than the view is centred
            // regardless.
            return share <= 0 ? 0 : static_cast<int>(std::lround(kMargin + share * length - at));
        };
        view_->horizontalScrollBar()->setValue(value(share.x(), paper.width(), at.x()));
        view_->verticalScrollBar()->setValue(value(share.y(), paper.height(), at.y()));
    }
    view_->viewport()->update();
}

// ---- Layout and painting ----

// Also shows the state: a fit may have changed the zoom.
void PreviewControl::layoutPage()
{
    // A resize changes the fitted zoom, so the fit is recomputed first.
    if (fit_ != Fit::None) zoom_ = fittedZoom();
    const QSize paper = paperPixels(zoom_);
    const QSize content = paper.isEmpty() ? QSize() : paper + QSize(2 * kMargin + kShadow, 2 * kMargin + kShadow);
    const QSize room = view_->viewport()->size();
    QScrollBar* h = view_->horizontalScrollBar();
    QScrollBar* v = view_->verticalScrollBar();
    // For example, a content height of 1019 in a room of 600 gives a range of 0 to 419. Content
    // that fits gets 0 to 0.
    h->setRange(0, std::max(0, content.width() - room.width()));
    v->setRange(0, std::max(0, content.height() - room.height()));
    h->setPageStep(room.width());
    v->setPageStep(room.height());
    h->setSingleStep(20);
    v->setSingleStep(20);
    showState();
}

QRect PreviewControl::paperRect() const
{
    const QSize paper = paperPixels(zoom_);
    if (paper.isEmpty()) return {};
    const QSize room = view_->viewport()->size();
    const QSize content = paper + QSize(2 * kMargin + kShadow, 2 * kMargin + kShadow);
    // Centred where it is smaller than the view, else where it is scrolled to.
    const int x = content.width() <= room.width() ? (room.width() - paper.width()) / 2
                                                  : kMargin - view_->horizontalScrollBar()->value();
    const int y = content.height() <= room.height() ? (room.height() - paper.height()) / 2
                                                    : kMargin - view_->verticalScrollBar()->value();
    return QRect(QPoint(x, y), paper);
}

QImage PreviewControl::drawPage(int index, double pixelsPerTwip) const
{
    // `!(x > 0)` also rejects NaN.
    if (!document_ || index < 0 || index >= document_->PageCount() || !(pixelsPerTwip > 0)) return {};
    const QSizeF tw = document_->pages()[static_cast<std::size_t>(index)].sizeTwips();
    const QSize size = PaperPixels(tw, pixelsPerTwip);
    const qreal ratio = devicePixelRatioF();
    // The image holds device pixels, while `size` and the paint scale stay in logical pixels, so a
    // high-density screen gets a sharp page.
    QImage img(size * ratio, QImage::Format_RGB32);
    img.setDevicePixelRatio(ratio);
    img.fill(Qt::white);
    QPainter p(&img);
    // The whole pixels of the paper hold the whole paper.
    document_->paintPage(index, p, size.width() / tw.width(), size.height() / tw.height());
    return img;
}

const QImage& PreviewControl::picture()
{
    const QSize size = paperPixels(zoom_);
    // The cache is keyed on page and pixel size, so a resize that keeps a fitted zoom's pixels
    // does not redraw. With `page_` at 0 the index is -1 and the image is null.
    if (pictureIndex_ != page_ - 1 || pictureSize_ != size) {
        picture_ = drawPage(page_ - 1, pixelsPerTwip(zoom_));
        pictureIndex_ = page_ - 1;
        pictureSize_ = size;
        ++drawn_;
    }
    return picture_;
}

void PreviewControl::painted() { emit pagePainted(page_); }

bool PreviewControl::turnByWheel(int delta)
{
    QScrollBar* v = view_->verticalScrollBar();
    // Within a page taller than the view the wheel scrolls; at its end it
    // turns the page.
    if ((delta < 0 && v->value() < v->maximum()) || (delta > 0 && v->value() > v->minimum())) {
        wheel_ = 0;
        return false;
    }
    // For example, with 60 carried over, a delta of −180 makes −120, which turns one page and
    // leaves nothing.
    int turn = wheel_ + delta;
    while (turn <= -kNotch && page_ < pageCount()) {
        turn += kNotch;
        setCurrentPage(page_ + 1);
    }
    while (turn >= kNotch && page_ > 1) {
        turn -= kNotch;
        setCurrentPage(page_ - 1);
        // Going back, the page shows its end, where the reader came from.
        v->setValue(v->maximum());
    }
    // Past the first or last page nothing is kept for later.
    wheel_ = std::abs(turn) >= kNotch ? 0 : turn;
    // True even when no page turned, so the base class does not scroll instead.
    return true;
}

void PreviewControl::showState()
{
    const int n = pageCount();
    // The ellipsis marks a document still being made.
    lblPage->setText(QStringLiteral("%1 / %2 ページ").arg(page_).arg(n) + (complete_ ? QString() : Q("…")));
    lblPage->setToolTip(complete_ ? QString() : Q("残りのページを作っています。"));
    lblZoom->setText(QStringLiteral("%1%").arg(std::lround(zoom_ * 100)));
    cmdFirstPage->setEnabled(page_ > 1);
    cmdPreviousPage->setEnabled(page_ > 1);
    cmdNextPage->setEnabled(page_ < n);
    cmdLastPage->setEnabled(page_ < n);
    // The tolerances keep a zoom that only rounding put off a limit from leaving a button enabled.
    cmdZoomIn->setEnabled(zoom_ < kMaxZoom * 0.999);
    cmdZoomOut->setEnabled(zoom_ > kMinZoom * 1.001);
    cmdWholePage->setChecked(fit_ == Fit::WholePage);
    cmdPageWidth->setChecked(fit_ == Fit::PageWidth);
}

}  // namespace vbqt
