#include "platform/qt/fit_text.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace vbqt {

void drawFittedText(QPainter& p, const QRectF& box, int flags, const QString& text)
{
    const double natural = QFontMetricsF(p.font(), p.device()).horizontalAdvance(text);
    if (!(natural > box.width())) {
        p.drawText(box, flags, text);
        return;
    }
    // The condensed text fills the box exactly; it needs no clip of its own.
    const double s = std::max(box.width(), 1.0) / natural;
    p.save();
    p.translate(box.left(), 0);
    p.scale(s, 1.0);
    p.drawText(QRectF(0, box.top(), natural, box.height()), flags | Qt::TextDontClip, text);
    p.restore();
}

QString readableText(const QFontMetricsF& metrics, double width, const QString& text)
{
    const double room = std::max(width, 0.0) / kReadableScale;
    if (!(metrics.horizontalAdvance(text) > room)) return text;
    const QString elided = metrics.elidedText(text, Qt::ElideRight, room);
    const QString ellipsis(QChar(0x2026));
    if (!elided.endsWith(ellipsis) || !text.startsWith(elided.chopped(1))) return elided;
    // A cut inside a number would show another number: the cut goes before
    // the number instead, unless the text starts with it.
    const auto inNumber = [&text](qsizetype i) {
        const QChar c = text.at(i);
        return c.isDigit() || ((c == u'.' || c == u',') && i > 0 && text.at(i - 1).isDigit());
    };
    qsizetype kept = elided.size() - 1;
    const bool split = kept > 0 && inNumber(kept - 1) &&
                       (text.at(kept).isDigit() ||
                        ((text.at(kept) == u'.' || text.at(kept) == u',') && kept + 1 < text.size() &&
                         text.at(kept + 1).isDigit()));
    if (!split) return elided;
    while (kept > 0 && inNumber(kept - 1)) --kept;
    return kept > 0 ? text.left(kept) + ellipsis : elided;
}

void drawReadableText(QPainter& p, const QRectF& box, int flags, const QString& text)
{
    drawFittedText(p, box, flags, readableText(QFontMetricsF(p.font(), p.device()), box.width(), text));
}

}  // namespace vbqt
