// One-line texts that must be read whole in a box of fixed width (grid cells,
// short labels): a text wider than its box is condensed horizontally rather
// than cut, so no digit or sign goes missing; a text that fits is left as it
// is.
#pragma once

#include <QRectF>
#include <QString>

class QFontMetricsF;
class QPainter;

namespace vbqt {

// As QPainter::drawText with a rectangle and alignment flags, for one line:
// a text wider than the box is drawn condensed horizontally to the box's
// width, its height unchanged.
void drawFittedText(QPainter& p, const QRectF& box, int flags, const QString& text);

// A word condensed to less than this share of its natural width is no longer
// read: a name is condensed no further, and cut instead.
constexpr double kReadableScale = 0.6;

// What of `text` is shown in a box `width` wide so that it stays readable:
// the text itself where it fits condensed to no less than kReadableScale,
// else its beginning cut with "…" to what that condensing holds, the cut
// put before a number it would split.
QString readableText(const QFontMetricsF& metrics, double width, const QString& text);

// As drawFittedText, for a text such as a name, of which a reader can do
// with the beginning: condensed no further than kReadableScale, and cut with
// "…" where it would need more (readableText).
void drawReadableText(QPainter& p, const QRectF& box, int flags, const QString& text);

}  // namespace vbqt
