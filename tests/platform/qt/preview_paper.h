// The pages of a print preview widget as the widget itself draws them, at a
// resolution of the test's choosing: the widget records each page on its own
// printer and replays the recording at the view's scale, so a text laid out
// for that printer shows so at every zoom. The program's preview control
// draws its pages from the page control at the zoom it shows them at.
#pragma once

#include "platform/qt/preview_control.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace previewtest {

class PreviewPaper {
public:
    // Made before the widget makes its pages: it learns the resolution of
    // the printer the pages are recorded on.
    explicit PreviewPaper(vbqt::PreviewControl& control) : control_(&control) {}
    explicit PreviewPaper(QPrintPreviewWidget& preview) : preview_(&preview)
    {
        link_ = QObject::connect(&preview, &QPrintPreviewWidget::paintRequested, &preview,
                                 [this](QPrinter* printer) {
                                     if (printer) printerDpi_ = printer->resolution();
                                 });
    }
    ~PreviewPaper()
    {
        if (preview_) QObject::disconnect(link_);
    }
    PreviewPaper(const PreviewPaper&) = delete;
    PreviewPaper& operator=(const PreviewPaper&) = delete;

    // The band from topMm to bottomMm of page `index` (0-based), the paper's
    // whole width, at `dpi` on white; a null image when the widget has no
    // such page.
    QImage band(int index, double dpi, double topMm, double bottomMm) const
    {
        if (control_) {
            const QImage page = control_->drawPage(index, dpi / 1440.0);
            if (page.isNull()) return {};
            const double perMm = dpi / 25.4;
            return page.copy(0, static_cast<int>(std::lround(topMm * perMm)), page.width(),
                             static_cast<int>(std::lround((bottomMm - topMm) * perMm)));
        }
        const auto* view = preview_->findChild<QGraphicsView*>();
        if (!view || !view->scene() || printerDpi_ <= 0) return {};
        // Each page is one item; the widget stacks them from the top.
        std::vector<QGraphicsItem*> pages;
        for (QGraphicsItem* item : view->scene()->items())
            if (!item->parentItem()) pages.push_back(item);
        std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
            return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
        });
        if (index < 0 || index >= static_cast<int>(pages.size())) return {};
        const QGraphicsItem* page = pages[static_cast<std::size_t>(index)];
        // The item's bounds are its paper with the shadow's margin all round.
        const QRectF b = page->boundingRect();
        const QRectF paper = page->mapRectToScene(QRectF(0, 0, b.width() + 2 * b.left(), b.height() + 2 * b.top()));
        const double perMm = printerDpi_ / 25.4;  // scene units
        const QRectF source(paper.left(), paper.top() + topMm * perMm, paper.width(), (bottomMm - topMm) * perMm);
        const double scale = dpi / printerDpi_;
        QImage img(QSize(static_cast<int>(std::lround(source.width() * scale)),
                         static_cast<int>(std::lround(source.height() * scale))),
                   QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        view->scene()->render(&p, QRectF(QPointF(0, 0), source.size() * scale), source, Qt::IgnoreAspectRatio);
        return img;
    }

private:
    vbqt::PreviewControl* control_ = nullptr;
    QPrintPreviewWidget* preview_ = nullptr;
    QMetaObject::Connection link_;
    double printerDpi_ = 0;
};

}  // namespace previewtest
