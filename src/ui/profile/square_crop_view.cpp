// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/profile/square_crop_view.h"

#include "ui/theme/app_theme.h"

#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Draws a picture under a square frame and lets the mouse change either of them. The frame is held
// in picture pixels, while m_offset and scale() place the picture in the widget: a widget point is
// the offset plus the picture point times the scale. A left press chooses the drag mode, the moves
// that follow carry it out, and the release ends it. Changes to the frame go through clampFrame()
// and changes to the view through clampOffset(), so both stay within bounds before the repaint.
constexpr double margin = 16;
constexpr double handleReach = 14; // how near a corner a press resizes
// Measured in widget pixels, so the smallest crop depends on the scale: 48 picture pixels at scale
// 0.5, but 6 at scale 4.
constexpr double minSideOnScreen = 24;

}

SquareCropView::SquareCropView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cropEditor"));
    // Without tracking, moves arrive only while a button is held, and the cursor could not change
    // on hover.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

bool SquareCropView::load(const QString &file)
{
    QImageReader reader(file);
    reader.setAutoTransform(true);
    m_image = reader.read();
    m_zoom = 1.0;
    if (m_image.isNull())
        return false;
    const double side = std::min(m_image.width(), m_image.height());
    // A 4000 x 3000 picture starts with a frame of side 3000 at (500, 0).
    m_frame = QRectF((m_image.width() - side) / 2, (m_image.height() - side) / 2, side, side);
    clampOffset();
    update();
    return true;
}

std::optional<QRectF> SquareCropView::cropRect() const
{
    if (m_image.isNull() || m_frame.isEmpty())
        return std::nullopt;
    return m_frame;
}

void SquareCropView::setCropRect(const QRectF &rect)
{
    // The shorter side wins and the top-left corner stays: 400 x 300 at (10, 10) becomes 300 x 300
    // at (10, 10), before the clamp to the picture.
    const double side = std::min(rect.width(), rect.height());
    m_frame = QRectF(rect.topLeft(), QSizeF(side, side));
    clampFrame();
    update();
}

double SquareCropView::scale() const
{
    if (m_image.isNull())
        return 1.0;
    // At zoom 1 the whole picture fits inside the margins. In a 552 x 420 widget a 4000 x 3000
    // picture gets the smaller of 520 / 4000 and 388 / 3000, about 0.129.
    const double fit = std::min((width() - 2 * margin) / m_image.width(), (height() - 2 * margin) / m_image.height());
    // The lower limit keeps the scale above zero in a widget smaller than its margins; toImage()
    // and the drags divide by it.
    return std::max(fit, 1e-6) * m_zoom;
}

QRectF SquareCropView::frameOnScreen() const
{
    const double s = scale();
    return QRectF(m_offset + m_frame.topLeft() * s, m_frame.size() * s);
}

QPointF SquareCropView::toImage(const QPointF &widgetPoint) const
{
    return (widgetPoint - m_offset) / scale();
}

void SquareCropView::clampOffset()
{
    if (m_image.isNull())
        return;
    const QSizeF shown = QSizeF(m_image.size()) * scale();
    // Centred when it fits; otherwise no gap at either edge.
    const auto place = [](double offset, double shownLength, double available) {
        // A length of 300 in a width of 552 is placed at 126. This case must come first: past it
        // the picture is longer than the free space, which keeps the limits of the clamp below in
        // order.
        if (shownLength <= available - 2 * margin)
            return (available - shownLength) / 2;
        // A length of 1000 in a width of 552 may start anywhere from -464 to 16.
        return std::clamp(offset, available - margin - shownLength, margin);
    };
    m_offset = QPointF(place(m_offset.x(), shown.width(), width()), place(m_offset.y(), shown.height(), height()));
}

void SquareCropView::clampFrame()
{
    const double maxSide = std::min(m_image.width(), m_image.height());
    // The inner minimum keeps the lower limit from passing the upper one. A 2000 x 10 picture at
    // scale 0.26 would ask for at least 92 pixels, but its side can only be 10.
    const double side = std::clamp(m_frame.width(), std::min(maxSide, minSideOnScreen / scale()), maxSide);
    // The side is fixed first; as it is no longer than the shorter edge, the upper limits here
    // cannot fall below zero.
    const double x = std::clamp(m_frame.x(), 0.0, m_image.width() - side);
    const double y = std::clamp(m_frame.y(), 0.0, m_image.height() - side);
    m_frame = QRectF(x, y, side, side);
}

void SquareCropView::zoomTo(double zoom, const QPointF &anchor)
{
    if (m_image.isNull())
        return;
    // The picture point under the anchor is taken at the old scale, and the new offset puts that
    // same point back under it. clampOffset() may still shift it when the picture would leave a
    // gap.
    const QPointF fixed = toImage(anchor);
    m_zoom = std::clamp(zoom, 1.0, maxZoom);
    m_offset = anchor - fixed * scale();
    clampOffset();
    update();
}

void SquareCropView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fitted scale depends on the widget's size, so the offset has to follow; the frame, in
    // picture pixels, does not change.
    clampOffset();
}

void SquareCropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_image.isNull())
        return;
    const QRectF shown(m_offset, QSizeF(m_image.size()) * scale());
    painter.drawImage(shown, m_image);
    const QRectF frame = frameOnScreen();
    QPainterPath outside;
    outside.addRect(shown);
    outside.addRect(frame);
    // With the odd-even rule the area inside both rectangles is left out, so the scrim covers the
    // picture around the frame but not the crop.
    outside.setFillRule(Qt::OddEvenFill);
    painter.fillPath(outside, AppTheme::color(AppColors::scrim));
    const QColor line = AppTheme::onHeaderColor();
    painter.setPen(QPen(line, 2));
    painter.drawRect(frame);
    // Thirds, to help place a face.
    painter.setPen(QPen(QColor(line.red(), line.green(), line.blue(), 90), 1));
    for (int i = 1; i < 3; ++i) {
        painter.drawLine(QPointF(frame.left() + frame.width() * i / 3, frame.top()),
                         QPointF(frame.left() + frame.width() * i / 3, frame.bottom()));
        painter.drawLine(QPointF(frame.left(), frame.top() + frame.height() * i / 3),
                         QPointF(frame.right(), frame.top() + frame.height() * i / 3));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(line);
    for (const QPointF &corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
        painter.drawEllipse(corner, 6, 6);
}

void SquareCropView::mousePressEvent(QMouseEvent *event)
{
    if (m_image.isNull() || event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF point = event->position();
    const QRectF frame = frameOnScreen();
    m_lastPoint = point;
    const QPointF corners[] = {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()};
    // Same order as the corners above, but in picture pixels: each entry is the corner that stays
    // fixed when its counterpart is dragged.
    const QPointF opposite[] = {m_frame.bottomRight(), m_frame.bottomLeft(), m_frame.topRight(), m_frame.topLeft()};
    for (int i = 0; i < 4; ++i) {
        // Corners are tested before the inside of the frame, because their reach extends into it
        // and a press there would otherwise move the frame.
        if (QLineF(point, corners[i]).length() <= handleReach) {
            m_drag = Drag::resize;
            m_anchor = opposite[i];
            return;
        }
    }
    m_drag = frame.contains(point) ? Drag::move : Drag::pan;
}

void SquareCropView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    const QPointF delta = point - m_lastPoint;
    m_lastPoint = point;
    switch (m_drag) {
    // With no drag going on, a move only chooses the cursor and returns without a repaint.
    case Drag::none: {
        const QRectF frame = frameOnScreen();
        bool nearCorner = false;
        for (const QPointF &corner : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight()})
            nearCorner = nearCorner || QLineF(point, corner).length() <= handleReach;
        setCursor(nearCorner ? Qt::SizeFDiagCursor : frame.contains(point) ? Qt::SizeAllCursor : Qt::OpenHandCursor);
        return;
    }
    case Drag::move:
        // The mouse moves in widget pixels and the frame in picture pixels: 10 pixels at scale
        // 0.13 move it by about 77.
        m_frame.translate(delta / scale());
        clampFrame();
        break;
    case Drag::resize: {
        // The side follows the farther of the two distances from the fixed corner, within the picture.
        const QPointF target = toImage(point);
        const double dx = target.x() - m_anchor.x();
        const double dy = target.y() - m_anchor.y();
        // The room between the fixed corner and the picture's edge on the side being dragged to:
        // with the corner at 1000 in a width of 4000, 3000 to the right and 1000 to the left.
        const double reachX = dx >= 0 ? m_image.width() - m_anchor.x() : m_anchor.x();
        const double reachY = dy >= 0 ? m_image.height() - m_anchor.y() : m_anchor.y();
        const double side = std::clamp(std::max(std::abs(dx), std::abs(dy)), minSideOnScreen / scale(),
                                       std::max(1.0, std::min(reachX, reachY)));
        // The square grows from the fixed corner toward the mouse, so dragging past that corner
        // flips it to the other side.
        const double x = dx >= 0 ? m_anchor.x() : m_anchor.x() - side;
        const double y = dy >= 0 ? m_anchor.y() : m_anchor.y() - side;
        m_frame = QRectF(x, y, side, side);
        clampFrame();
        break;
    }
    case Drag::pan:
        m_offset += delta;
        clampOffset();
        break;
    }
    update();
}

void SquareCropView::mouseReleaseEvent(QMouseEvent *event)
{
    m_drag = Drag::none;
    QWidget::mouseReleaseEvent(event);
}

void SquareCropView::wheelEvent(QWheelEvent *event)
{
    // Qt reports 120 for one notch of a common wheel, and finer devices give fractions of a step.
    // Each notch multiplies the zoom by 1.15, so going from 1 to the limit of 8 takes about 15.
    const double steps = event->angleDelta().y() / 120.0;
    zoomTo(m_zoom * std::pow(1.15, steps), event->position());
    event->accept();
}
