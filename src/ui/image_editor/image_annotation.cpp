// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/image_annotation.h"

#include "core/image/image_edit_jobs.h"

#include <QCoroFuture>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>

// Draws, measures and hit-tests the elements laid over a picture, working in picture pixels, and
// burns them into a copy of it. ImageAnnotation::textPainter() lays text out for both bounds() and
// paint(), so the measured box and the drawn glyphs agree. hitTest() and the selection frame both
// build on bounds(). The canvas painter scales picture pixels to the screen and then calls the
// same ImageAnnotation::paint() that paintAnnotations() uses, so a change to an element's drawing
// shows up in the editor and in the exported PNG alike.
QString toString(AnnotationTool tool)
{
    // Indexed by the enum's integer value, so the order must match AnnotationTool; a new tool
    // needs its name at the same position, or the lookup returns a wrong name or reads past the
    // end.
    static const char *const names[] = {"select", "freehand", "line", "arrow", "rect", "ellipse", "text"};
    return QStringLiteral("AnnotationTool.") + QLatin1String(names[int(tool)]);
}

namespace {

QPen strokePen(const ImageAnnotation &a)
{
    return QPen(a.color, a.strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

QRectF spanned(QPointF first, QPointF last)
{
    // A drag may end above or left of its start: (10,10) to (4,2) becomes x 4, y 2, width 6,
    // height 8.
    return QRectF(first, last).normalized();
}

// Smooths the samples by using each one as a control point and ending each curve halfway to the
// next. Needs at least one point.
QPainterPath freehandPath(const QList<QPointF> &points)
{
    QPainterPath path(points.first());
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF &previous = points[i - 1];
        // For (0,0), (10,0), (10,10) the curves end at (5,0) and (10,5).
        path.quadTo(previous, (previous + points[i]) / 2);
    }
    // The last curve stops at a midpoint, so this line covers the remaining half step to the final
    // sample.
    path.lineTo(points.last());
    return path;
}

void paintArrow(QPainter &painter, const ImageAnnotation &a)
{
    const QPointF first = a.points.first();
    const QPointF last = a.points.last();
    // atan2 copes with vertical arrows, and gives 0 when both ends coincide, so a zero-length
    // arrow points right.
    const double theta = std::atan2(last.y() - first.y(), last.x() - first.x());
    const QPointF direction(std::cos(theta), std::sin(theta));
    const double head = ImageAnnotation::arrowHeadLength(a.strokeWidth);
    painter.setPen(strokePen(a));
    painter.setBrush(Qt::NoBrush);
    // The shaft stops inside the head, so its round cap never pokes out of the tip.
    painter.drawLine(first, last - direction * head * 0.8);
    // The back corners lie one head length from the tip, 0.45 radians to either side. At stroke
    // width 4 the head is 20 long: its base sits about 18 behind the tip and the shaft ends 16
    // behind it, so the two overlap without a gap.
    const QPointF corners[3] = {
        last,
        last - head * QPointF(std::cos(theta - 0.45), std::sin(theta - 0.45)),
        last - head * QPointF(std::cos(theta + 0.45), std::sin(theta + 0.45)),
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(a.color);
    painter.drawPolygon(corners, 3);
}

// Half-open containment: left and top edges inside, right and bottom outside.
bool containsHalfOpen(const QRectF &rect, QPointF p)
{
    return p.x() >= rect.left() && p.x() < rect.right() && p.y() >= rect.top() && p.y() < rect.bottom();
}

}

void AnnotationTextLayout::paint(QPainter &painter, QPointF topLeft, const QColor &color) const
{
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    // The line box is 1.2 font sizes high; the glyphs sit in its middle (half the extra
    // leading above, half below).
    const double baseline = (lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // In a text 100 wide, a line of 60 starts at 20 when centred and at 40 when right-aligned;
        // the widest line starts at 0 in every alignment.
        double x = 0;
        if (align == AnnotationTextAlign::center)
            x = (width - lineWidths[i]) / 2;
        else if (align == AnnotationTextAlign::right)
            x = width - lineWidths[i];
        // drawText() takes the baseline's position, not the top of the glyphs, hence the added
        // offset. With line height 24, ascent 18 and descent 5 it is 18.5.
        painter.drawText(topLeft + QPointF(x, i * lineHeight + baseline), lines[i]);
    }
}

AnnotationTextLayout ImageAnnotation::textPainter() const
{
    AnnotationTextLayout layout;
    layout.font = QFont(fontFamily);
    // Pixel sizes are whole numbers and must be above zero, so the size is rounded and kept at 1
    // or more. The line height below uses the unrounded size.
    layout.font.setPixelSize(std::max(1, int(std::lround(fontSize))));
    layout.font.setWeight(bold ? QFont::Bold : QFont::Normal);
    layout.font.setItalic(italic);
    layout.font.setUnderline(underline);
    layout.align = textAlign;
    // An empty text is laid out as one space, so its box still has a width. Empty lines are kept
    // by the split and count towards the height.
    layout.lines = (text.isEmpty() ? QStringLiteral(" ") : text).split(QLatin1Char('\n'));
    layout.lineHeight = fontSize * 1.2;
    const QFontMetricsF metrics(layout.font);
    for (const QString &line : std::as_const(layout.lines)) {
        const double w = metrics.horizontalAdvance(line);
        // Stays parallel to `lines`; AnnotationTextLayout::paint() reads both with the same index.
        layout.lineWidths << w;
        layout.width = std::max(layout.width, w);
    }
    layout.height = layout.lineHeight * layout.lines.size();
    return layout;
}

QRectF ImageAnnotation::bounds() const
{
    if (points.isEmpty())
        return {};
    if (tool == AnnotationTool::text) {
        // Must equal the padding in paint(), or the box would no longer match the drawn
        // background.
        const double pad = textBackground ? fontSize * 0.25 : 0;
        const AnnotationTextLayout layout = textPainter();
        const QPointF p = points.first();
        return QRectF(p.x() - pad, p.y() - pad, layout.width + 2 * pad, layout.height + 2 * pad);
    }
    double left = points.first().x(), right = left, top = points.first().y(), bottom = top;
    for (const QPointF &p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    // Half the stroke lies outside the points. An arrow needs the whole head length, because its
    // back corners can be that far from the tip: at stroke width 4 it grows by 20, other shapes by
    // 2.
    const double grow = tool == AnnotationTool::arrow ? arrowHeadLength(strokeWidth) : strokeWidth / 2;
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-grow, -grow, grow, grow);
}

void ImageAnnotation::paint(QPainter &painter) const
{
    if (points.isEmpty())
        return;
    // Each case leaves the switch with a break so that restore() runs; a return inside it would
    // leak pen, brush and font into the next element.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (tool) {
    case AnnotationTool::select:
        break;
    case AnnotationTool::text: {
        const AnnotationTextLayout layout = textPainter();
        if (textBackground) {
            const double pad = fontSize * 0.25;
            const QPointF p = points.first();
            painter.setPen(Qt::NoPen);
            painter.setBrush(textBackgroundColor);
            painter.drawRoundedRect(QRectF(p.x() - pad, p.y() - pad, layout.width + 2 * pad, layout.height + 2 * pad),
                                    pad, pad);
        }
        layout.paint(painter, points.first(), color);
        break;
    }
    case AnnotationTool::freehand:
        // A single sample has no length to stroke, so it becomes a filled disc as wide as the
        // stroke.
        if (points.size() == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(points.first(), strokeWidth / 2, strokeWidth / 2);
        } else {
            painter.setPen(strokePen(*this));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(freehandPath(points));
        }
        break;
    case AnnotationTool::line:
        painter.setPen(strokePen(*this));
        painter.drawLine(points.first(), points.last());
        break;
    case AnnotationTool::arrow:
        paintArrow(painter, *this);
        break;
    case AnnotationTool::rect:
    case AnnotationTool::ellipse: {
        const QRectF box = spanned(points.first(), points.last());
        auto draw = [&](const QRectF &r) {
            if (tool == AnnotationTool::rect)
                painter.drawRect(r);
            else
                painter.drawEllipse(r);
        };
        // The fill goes down first, without a pen, so the inner half of the outline lies on top of
        // it.
        if (filled) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(fillColor);
            draw(box);
        }
        painter.setPen(strokePen(*this));
        painter.setBrush(Qt::NoBrush);
        draw(box);
        break;
    }
    }
    painter.restore();
}

bool ImageAnnotation::hitTest(QPointF point, double tolerance) const
{
    // The enlarged bounding box rejects distant points before the per-shape tests.
    const QRectF grown = bounds().adjusted(-tolerance, -tolerance, tolerance, tolerance);
    if (!containsHalfOpen(grown, point))
        return false;
    // Distances are measured to the stroke's centre line: width 6 with tolerance 4 reaches 7.
    const double reach = strokeWidth / 2 + tolerance;
    switch (tool) {
    case AnnotationTool::line:
    case AnnotationTool::arrow:
        return _distanceToSegment(point, points.first(), points.last()) <= reach;
    case AnnotationTool::freehand:
        if (points.size() == 1)
            return QLineF(point, points.first()).length() <= strokeWidth + tolerance;
        // The straight segments between samples stand in for the smoothed curve that is drawn.
        for (qsizetype i = 1; i < points.size(); ++i) {
            if (_distanceToSegment(point, points[i - 1], points[i]) <= reach)
                return true;
        }
        return false;
    case AnnotationTool::rect:
    case AnnotationTool::ellipse: {
        // A filled shape hits anywhere in its grown box, including the corners outside an ellipse.
        if (filled)
            return true;
        // Only a band along the outline hits; an ellipse uses the same rectangular band.
        const QRectF inner = spanned(points.first(), points.last()).adjusted(reach, reach, -reach, -reach);
        // With reach 7, a 100 by 60 box has an 86 by 46 interior that does not hit. A box only 10
        // wide gives an inner width of -4, so there is no hole and all of it hits.
        return !(inner.width() > 0 && inner.height() > 0 && containsHalfOpen(inner, point));
    }
    case AnnotationTool::text:
    case AnnotationTool::select:
        return true;
    }
    return false;
}

void ImageAnnotation::translate(QPointF delta)
{
    QList<QPointF> moved;
    moved.reserve(points.size());
    for (const QPointF &p : std::as_const(points))
        moved << p + delta;
    points = std::move(moved);
}

double ImageAnnotation::_distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length2 = QPointF::dotProduct(d, d);
    QPointF nearest = a;
    if (length2 != 0) {
        // The clamp keeps the nearest point on the segment: for (0,0) to (10,0) and the point
        // (13,4), t goes from 1.3 to 1 and the distance is 5. The check above avoids dividing by
        // zero when both ends coincide.
        const double t = std::clamp(QPointF::dotProduct(p - a, d) / length2, 0.0, 1.0);
        nearest = a + d * t;
    }
    return QLineF(p, nearest).length();
}

void AnnotationCanvasPainter::mapToPicture(QPainter &painter, const QRectF &imageRect, double pictureWidth)
{
    // Translating before scaling keeps the offset in canvas pixels. With the picture at (50,20)
    // and scale 0.25, picture point (400,200) lands on (150,70).
    painter.translate(imageRect.topLeft());
    // The width sets the scale for both axes, so `imageRect` must have the picture's proportions.
    const double s = pictureWidth > 0 ? imageRect.width() / pictureWidth : 1;
    painter.scale(s, s);
}

void AnnotationCanvasPainter::paintSelectionFrame(QPainter &painter, const ImageAnnotation &selected,
                                                  const QRectF &imageRect, double pictureWidth, const QColor &color)
{
    // The frame is mapped by hand, on an unscaled painter, so its line and handles keep their size
    // at every zoom.
    const double s = pictureWidth > 0 ? imageRect.width() / pictureWidth : 1;
    const QRectF b = selected.bounds();
    // Kept 4 canvas pixels away from the element at every display scale.
    const QRectF frame = QRectF(b.x() * s + imageRect.left(), b.y() * s + imageRect.top(), b.width() * s,
                                b.height() * s)
                             .adjusted(-4, -4, 4, 4);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    for (const QPointF &corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
        painter.drawRect(QRectF(corner - QPointF(3.5, 3.5), QSizeF(7, 7)));
    painter.restore();
}

void AnnotationCanvasPainter::paint(QPainter &painter, QSizeF size) const
{
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    // A default QSizeF is invalid, so an unset `pictureSize` falls back to the image's own width;
    // without an image, 0 makes the scale 1.
    const double pictureWidth = pictureSize.isValid() ? pictureSize.width() : (image ? image->width() : 0);
    if (image) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(imageRect, *image, QRectF(image->rect()));
    }
    // This inner save confines the picture clip and the mapping to the elements; the selection
    // frame needs plain canvas coordinates again.
    painter.save();
    // Intersecting keeps the canvas clip in force when the picture is larger than the canvas.
    painter.setClipRect(imageRect, Qt::IntersectClip);
    mapToPicture(painter, imageRect, pictureWidth);
    if (annotations) {
        for (const ImageAnnotation &a : *annotations)
            a.paint(painter);
    }
    if (drawing)
        drawing->paint(painter);
    painter.restore();
    if (selected)
        paintSelectionFrame(painter, *selected, imageRect, pictureWidth, selectionColor);
    painter.restore();
}

QImage paintAnnotations(const QImage &image, const QList<ImageAnnotation> &annotations)
{
    // An opaque picture stays RGB32: drawing over it leaves it opaque, and it is encoded with
    // three bands instead of four.
    QImage result = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                  : QImage::Format_RGB32);
    // Painting detaches `result` from any pixels it shares with `image`, so the caller's picture
    // stays unchanged.
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Anything drawn past the picture's edge is cut off: the result keeps the picture's size.
    painter.setClipRect(result.rect());
    for (const ImageAnnotation &a : annotations)
        a.paint(painter);
    // Painting has to finish before the image is handed back, since the painter would otherwise
    // still be active on it.
    painter.end();
    return result;
}

QCoro::Task<QByteArray> flattenAnnotations(QImage image, QList<ImageAnnotation> annotations)
{
    // The picture and list are moved into the job, which owns them until it ends; later edits in
    // the editor cannot reach it.
    QFuture<QByteArray> future = QtConcurrent::run([image = std::move(image), annotations = std::move(annotations)] {
        return ImageEditJobs::encodePng(paintAnnotations(image, annotations));
    });
    co_return co_await future;
}
