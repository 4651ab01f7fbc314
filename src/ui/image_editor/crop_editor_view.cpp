// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/crop_editor_view.h"

#include "ui/theme/app_theme.h"
#include "ui/image_editor/image_editor_controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <cmath>

namespace {

constexpr double cornerReach = 22; // how near a corner a press grabs it
constexpr double edgeReach = 12;
// Measured in view pixels, so the smallest crop in source pixels depends on the zoom: at a pixel
// scale of 0.5 it is 80 source pixels, at 2 it is 20.
constexpr double minCropSide = 40;

// Source to turned picture for a picture of w x h: the mirrors first, then the quarter turns
// clockwise (y grows downwards).
QTransform orientation(double w, double h, bool flipX, bool flipY, int rotation)
{
    // A mirrored axis is negated and then shifted by the picture's size, which brings it back into
    // 0..w or 0..h. With w = 400, flipX sends x = 100 to 300.
    const QTransform flips(flipX ? -1 : 1, 0, 0, flipY ? -1 : 1, flipX ? w : 0, flipY ? h : 0);
    switch (rotation) {
    case 90:
        // A QTransform product applies its left operand first, hence the order of the factors.
        // This turn sends (x, y) to (h - y, x): in a 400 x 300 picture, (100, 50) lands at (250,
        // 100). The offsets in each case keep the turned picture's top-left at the origin, which
        // the m_origin placement relies on.
        return flips * QTransform(0, 1, -1, 0, h, 0);
    case 180:
        return flips * QTransform(-1, 0, 0, -1, w, h);
    case 270:
        return flips * QTransform(0, -1, 1, 0, 0, w);
    default:
        return flips;
    }
}

}

void CropOverlayPainter::paint(QPainter &painter, const QRectF &area) const
{
    if (cropRect.isEmpty())
        return;
    painter.save();
    QColor mask = background;
    // The mask is half as strong while the button is held, so more of the picture outside the crop
    // shows through during a drag.
    mask.setAlphaF(pointerDown ? 0.4 : 0.8);
    QPainterPath outside;
    outside.addRect(area);
    outside.addRect(cropRect);
    painter.fillPath(outside, mask); // odd-even fill: everything but the crop
    QColor border = background;
    border.setAlphaF(0.7);
    painter.setPen(QPen(border, 0.6));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cropRect);
    if (pointerDown) {
        for (int i = 1; i <= 2; ++i) {
            // The lines fall at one and two thirds of the crop: a crop 300 wide starting at 20
            // gets them at x = 120 and 220.
            const double x = cropRect.left() + cropRect.width() * i / 3;
            const double y = cropRect.top() + cropRect.height() * i / 3;
            painter.drawLine(QPointF(x, cropRect.top()), QPointF(x, cropRect.bottom()));
            painter.drawLine(QPointF(cropRect.left(), y), QPointF(cropRect.right(), y));
        }
    }
    // Corner marks 30 long and 5 thick, laid along the outside of each corner.
    const double length = 30;
    const double thick = 5;
    const QRectF c = cropRect;
    painter.setPen(Qt::NoPen);
    painter.setBrush(primary);
    // Each corner takes one horizontal and one vertical bar. With the left edge at 100 the
    // horizontal bar runs from 95 to 125: the first 5 pixels fill the outer corner and the other
    // 25 follow the edge, so no mark covers the crop itself.
    const QRectF marks[] = {
        {c.left() - thick, c.top() - thick, length, thick},     {c.left() - thick, c.top() - thick, thick, length},
        {c.right() - length + thick, c.top() - thick, length, thick}, {c.right(), c.top() - thick, thick, length},
        {c.left() - thick, c.bottom(), length, thick},           {c.left() - thick, c.bottom() - length + thick, thick, length},
        {c.right() - length + thick, c.bottom(), length, thick},  {c.right(), c.bottom() - length + thick, thick, length},
    };
    for (const QRectF &mark : marks)
        painter.drawRect(mark);
    painter.restore();
}

CropEditorView::CropEditorView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cropEditor"));
    // Without tracking, Qt reports moves only while a button is held, and the hover branch of
    // mouseMoveEvent() could not change the cursor.
    setMouseTracking(true);
    m_status = new PictureStatus(this);
    (new QVBoxLayout(this))->addWidget(m_status);
}

void CropEditorView::setPicture(const QImage &image, const QImage &preview)
{
    m_image = image;
    m_preview = preview.isNull() ? image : preview;
    // The cached pixmap is keyed by its size alone. A new picture shown at the same size would
    // otherwise be painted with the old one's pixels.
    m_display = {};
    m_displayFor = {};
    m_status->showLoading(image.isNull());
    // This makes isReady() false until fitRegion() has placed the new picture. If the view has no
    // room yet, the layout waits for resizeEvent().
    m_laidOut = false;
    if (!m_image.isNull() && !layoutRect().isEmpty())
        reset();
    update();
}

void CropEditorView::setPictureError(const QString &text)
{
    m_status->showError(text);
}

QSizeF CropEditorView::orientedSize() const
{
    const QSizeF size = m_image.size();
    // Only 90 and 270 leave a remainder, and these swap the sides: 400 x 300 becomes 300 x 400.
    return m_rotation % 180 ? size.transposed() : size;
}

QRectF CropEditorView::layoutRect() const
{
    return QRectF(rect()).adjusted(padding, padding, -padding, -padding);
}

// View pixels per source pixel at which the whole turned picture just fits inside the padding.
// m_scale multiplies this value, so a total scale of 1 means "fitted" whatever the picture's size.
// An 800 x 600 picture in a 400 x 300 area gives 0.5. The fallback of 1 avoids a division by zero.
double CropEditorView::fitScale() const
{
    const QSizeF size = orientedSize();
    const QRectF area = layoutRect();
    if (size.isEmpty() || area.isEmpty())
        return 1;
    return std::min(area.width() / size.width(), area.height() / size.height());
}

QRectF CropEditorView::pictureRect() const
{
    return QRectF(m_origin, orientedSize() * pixelScale());
}

QTransform CropEditorView::sourceToOriented() const
{
    return orientation(m_image.width(), m_image.height(), m_flipX, m_flipY, m_rotation);
}

// The inverse of the placement in fitRegion(): with the origin at x = 20 and a pixel scale of 0.5,
// a crop edge at 120 lies 200 pixels into the turned picture.
QRectF CropEditorView::cropRegionOriented() const
{
    const double s = pixelScale();
    return QRectF((m_crop.topLeft() - m_origin) / s, m_crop.size() / s);
}

std::optional<QRectF> CropEditorView::cropRectInSource() const
{
    if (!isReady())
        return std::nullopt;
    // Mirrors and quarter turns map rectangles onto rectangles, so going back through the inverse
    // loses nothing. The intersection below trims what rounding may push past the picture's edge.
    const QRectF source = sourceToOriented().inverted().mapRect(cropRegionOriented());
    return source & QRectF(QPointF(0, 0), QSizeF(m_image.size()));
}

std::optional<CropEditDetails> CropEditorView::editDetails() const
{
    if (!isReady())
        return std::nullopt;
    const QRectF picture = pictureRect();
    CropEditDetails details;
    details.flipX = m_flipX;
    details.flipY = m_flipY;
    details.rotation = m_rotation;
    details.totalScale = m_scale;
    // Matching on one axis is enough, since zooming out would then uncover the crop along that
    // axis. The half-pixel tolerance absorbs rounding in the computed sizes.
    details.spansCropRect = std::abs(picture.width() - m_crop.width()) < 0.5
                            || std::abs(picture.height() - m_crop.height()) < 0.5;
    details.cropRectLayout = m_crop;
    return details;
}

// Shows a region of the turned picture as large as the view allows (up to the zoom limit),
// centred, with the crop rectangle around exactly that region.
void CropEditorView::fitRegion(const QRectF &region)
{
    const QRectF area = layoutRect();
    const double fit = fitScale();
    // The region must have non-zero sides, as both are divisors. The tighter axis decides: a 200 x
    // 100 region in a 400 x 300 area gives min(2, 3) = 2.
    double s = std::min(area.width() / region.width(), area.height() / region.height());
    // At the zoom limit the crop ends up smaller than the area. With fit = 0.5 the limit is 4, so
    // a 50 x 30 region, which would need 8, gets a 200 x 120 crop.
    s = std::clamp(s, fit, fit * maxScale);
    m_scale = s / fit;
    const QSizeF cropSize = region.size() * s;
    m_crop = QRectF(area.center() - QPointF(cropSize.width() / 2, cropSize.height() / 2), cropSize);
    // Places the picture so that the region's corner falls on the crop's corner. With the crop at
    // (20, 70), the region at (100, 50) and s = 2, the origin becomes (-180, -30), outside the
    // view as usual when zoomed in.
    m_origin = m_crop.topLeft() - region.topLeft() * s;
    m_laidOut = true;
}

// Shifts the picture by the least amount that leaves no gap inside the crop. It must be at least
// as large as the crop on both axes, or the clamp bounds would cross. For a crop from x = 100 to
// 300 and a picture 400 wide, the origin may lie between -100 and 100.
void CropEditorView::keepCropCovered()
{
    const QSizeF size = orientedSize() * pixelScale();
    m_origin.setX(std::clamp(m_origin.x(), m_crop.right() - size.width(), m_crop.left()));
    m_origin.setY(std::clamp(m_origin.y(), m_crop.bottom() - size.height(), m_crop.top()));
}

// Common end of the edits that alter the crop, zoom or orientation. The colour matrix and the
// preview angle call update() directly instead, so they do not emit editActionChanged().
void CropEditorView::changed()
{
    update();
    Q_EMIT editActionChanged();
}

void CropEditorView::reset()
{
    if (m_image.isNull())
        return;
    // The orientation must be cleared before fitRegion(), because orientedSize() and fitScale()
    // read it.
    m_rotation = 0;
    m_flipX = m_flipY = false;
    m_scale = 1;
    fitRegion(QRectF(QPointF(0, 0), orientedSize()));
    changed();
}

void CropEditorView::rotateQuarterClockwise()
{
    if (!isReady())
        return;
    // The crop is taken in source pixels before the rotation changes, since that mapping depends
    // on the old angle. Mapping it forward with the new angle finds the same content, which is
    // then fitted afresh, so the zoom can change.
    const QRectF source = *cropRectInSource();
    m_rotation = (m_rotation + 90) % 360;
    fitRegion(sourceToOriented().mapRect(source));
    changed();
}

void CropEditorView::mirrorHorizontally()
{
    if (!isReady())
        return;
    // A left-right mirror of what is shown is a top-bottom one of the picture before a
    // quarter turn. It happens about the crop's middle, so the crop keeps the same content.
    if (m_rotation % 180)
        m_flipY = !m_flipY;
    else
        m_flipX = !m_flipX;
    const double centre = m_crop.center().x();
    // Reflects the picture's span about the crop's centre: its old right edge becomes the new left
    // one. With the centre at 200 and a picture from 50 to 450, the new left edge is -50 and the
    // right one 350.
    m_origin.setX(2 * centre - pictureRect().right());
    changed();
}

void CropEditorView::setTotalScale(double scale, QPointF focal)
{
    if (!isReady())
        return;
    scale = std::clamp(scale, 1.0, maxScale);
    if (scale < m_scale && editDetails()->spansCropRect)
        return;
    // Never smaller than the crop rectangle.
    const QSizeF atOne = orientedSize() * fitScale();
    // A fitted size of 400 x 300 with a 360 x 360 crop gives ratios of 0.9 and 1.2, so the zoom
    // stops at 1.2 even though 1 is within the general range.
    scale = std::max({scale, m_crop.width() / atOne.width(), m_crop.height() / atOne.height()});
    const double ratio = scale / m_scale;
    // Keeps the picture point under the focal point in place. With the focal at 100, the origin at
    // 20 and a ratio of 1.1, the new origin is 12, and the point 80 away is now 88 away, still at
    // 100. keepCropCovered() may then shift it to close a gap.
    m_origin = focal - (focal - m_origin) * ratio;
    m_scale = scale;
    keepCropCovered();
    changed();
}

void CropEditorView::setColorMatrix(const ColorMatrix::Values &matrix)
{
    m_matrix = matrix;
    update();
}

void CropEditorView::setPreviewRotation(double degrees)
{
    m_previewRotation = degrees;
    update();
}

void CropEditorView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_image.isNull() || layoutRect().isEmpty())
        return;
    if (m_laidOut)
        fitRegion(cropRegionOriented());
    else
        reset();
}

QPointF CropEditorView::toEditor(QPointF viewPoint) const
{
    if (m_previewRotation == 0)
        return viewPoint;
    // Pointer hits turn with the picture while a free rotation is previewed.
    const QPointF centre = QRectF(rect()).center();
    // Each of these calls is applied before the ones already made, so a point is first moved
    // relative to the centre, then turned back by the preview angle, then moved back.
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotate(-m_previewRotation);
    turn.translate(-centre.x(), -centre.y());
    return turn.map(viewPoint);
}

int CropEditorView::edgesAt(QPointF p) const
{
    const QRectF c = m_crop;
    auto near = [](double a, double b, double reach) { return std::abs(a - b) <= reach; };
    const bool nearLeft = near(p.x(), c.left(), cornerReach);
    const bool nearRight = near(p.x(), c.right(), cornerReach);
    const bool nearTop = near(p.y(), c.top(), cornerReach);
    const bool nearBottom = near(p.y(), c.bottom(), cornerReach);
    // Corners are tested before edges and reach further. For a crop from 100 to 300 on both axes,
    // (115, 90) grabs the top-left corner and (110, 200) the left edge, while (115, 200) grabs
    // nothing and pans. If a narrow crop puts both sides in reach, left and top win.
    if ((nearLeft || nearRight) && (nearTop || nearBottom))
        return (nearLeft ? left : right) | (nearTop ? top : bottom);
    const bool withinX = p.x() > c.left() && p.x() < c.right();
    const bool withinY = p.y() > c.top() && p.y() < c.bottom();
    if (withinY && near(p.x(), c.left(), edgeReach))
        return left;
    if (withinY && near(p.x(), c.right(), edgeReach))
        return right;
    if (withinX && near(p.y(), c.top(), edgeReach))
        return top;
    if (withinX && near(p.y(), c.bottom(), edgeReach))
        return bottom;
    return 0;
}

void CropEditorView::setPointerDown(bool down)
{
    // The signal is emitted only on a real change, so listeners see alternating values.
    if (m_pointerDown == down)
        return;
    m_pointerDown = down;
    update();
    Q_EMIT pointerDownChanged(down);
}

void CropEditorView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Reported even before a picture is ready, so that the release has a matching press.
    setPointerDown(true);
    if (!isReady())
        return;
    const QPointF p = toEditor(event->position());
    m_dragEdges = edgesAt(p);
    m_panning = m_dragEdges == 0;
    m_lastPoint = p;
    if (m_panning)
        setCursor(Qt::ClosedHandCursor);
}

void CropEditorView::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = toEditor(event->position());
    if (!m_pointerDown || !isReady()) {
        if (isReady()) {
            const int edges = edgesAt(p);
            if (edges == (left | top) || edges == (right | bottom))
                setCursor(Qt::SizeFDiagCursor);
            else if (edges == (right | top) || edges == (left | bottom))
                setCursor(Qt::SizeBDiagCursor);
            else if (edges & (left | right))
                setCursor(Qt::SizeHorCursor);
            else if (edges & (top | bottom))
                setCursor(Qt::SizeVerCursor);
            else
                setCursor(Qt::OpenHandCursor);
        }
        return;
    }
    if (m_panning) {
        m_origin += p - m_lastPoint;
        keepCropCovered();
    } else if (m_dragEdges) {
        // The crop stays on the picture and inside the view's padding.
        const QRectF bounds = layoutRect() & pictureRect();
        QRectF c = m_crop;
        // A corner sets two bits, so two of these branches run. The dragged edge goes to the
        // pointer while the opposite one stays: with the right edge at 300, the left one stops at
        // 260.
        if (m_dragEdges & left)
            c.setLeft(std::clamp(p.x(), bounds.left(), c.right() - minCropSide));
        if (m_dragEdges & right)
            c.setRight(std::clamp(p.x(), c.left() + minCropSide, bounds.right()));
        if (m_dragEdges & top)
            c.setTop(std::clamp(p.y(), bounds.top(), c.bottom() - minCropSide));
        if (m_dragEdges & bottom)
            c.setBottom(std::clamp(p.y(), c.top() + minCropSide, bounds.bottom()));
        m_crop = c;
    }
    m_lastPoint = p;
    changed();
}

void CropEditorView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_panning = false;
    m_dragEdges = 0;
    setCursor(Qt::OpenHandCursor);
    setPointerDown(false);
}

void CropEditorView::wheelEvent(QWheelEvent *event)
{
    if (!isReady())
        return;
    // A standard wheel notch is 120 units. Finer devices give fractions, and the power makes steps
    // combine evenly: two notches give 1.21, and one back returns to 1.1.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0)
        return;
    setTotalScale(m_scale * std::pow(1.1, notches), toEditor(event->position()));
    event->accept();
}

void CropEditorView::paintPicture(QPainter &painter)
{
    const double s = pixelScale();
    const qreal dpr = devicePixelRatioF();
    // In device pixels and before any turn, so it can be compared with the preview's width. A
    // 4000-pixel picture at scale 0.2 on a display with ratio 2 needs 1600 pixels; a preview at
    // least that wide is enough, otherwise the full picture is drawn.
    const QSizeF shown = QSizeF(m_image.size()) * s * dpr;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (shown.width() <= m_preview.width()) {
        // Shrunk once per zoom level with area averaging, then only moved.
        const QSize target = shown.toSize().expandedTo(QSize(1, 1));
        if (m_displayFor != target) {
            m_display = QPixmap::fromImage(m_preview.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            m_displayFor = target;
        }
        const QSizeF logical = QSizeF(target) / dpr;
        // The pixmap is already at its screen size, so the turn uses that size and no scaling
        // follows. Passing true combines this with the painter's current transform, which keeps
        // the preview rotation.
        painter.setTransform(orientation(logical.width(), logical.height(), m_flipX, m_flipY, m_rotation)
                                 * QTransform::fromTranslate(m_origin.x(), m_origin.y()),
                             true);
        painter.drawPixmap(QRectF(QPointF(0, 0), logical), m_display, QRectF(m_display.rect()));
    } else {
        painter.setTransform(sourceToOriented() * QTransform::fromScale(s, s)
                                 * QTransform::fromTranslate(m_origin.x(), m_origin.y()),
                             true);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(m_image.size())), m_image);
    }
}

void CropEditorView::paintEvent(QPaintEvent *)
{
    if (!isReady())
        return;
    QPainter painter(this);
    const QPointF centre = QRectF(rect()).center();
    auto turnPreview = [&](QPainter &p) {
        if (m_previewRotation != 0) {
            p.translate(centre);
            p.rotate(m_previewRotation);
            p.translate(-centre);
        }
    };
    if (ColorMatrix::isIdentity(m_matrix)) {
        // Restoring drops the preview rotation, so the overlay painted below stays upright.
        painter.save();
        turnPreview(painter);
        paintPicture(painter);
        painter.restore();
    } else {
        // The colour filter works on what is on screen, never on the whole picture.
        const qreal dpr = devicePixelRatioF();
        // Allocated in device pixels, so the filter's cost follows the view's size. The overlay is
        // drawn after the layer and keeps its own colours.
        QImage layer(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        layer.setDevicePixelRatio(dpr);
        layer.fill(Qt::transparent);
        {
            QPainter layerPainter(&layer);
            turnPreview(layerPainter);
            paintPicture(layerPainter);
        }
        ColorMatrix::apply(layer, m_matrix);
        painter.drawImage(0, 0, layer);
    }
    const ThemeData &theme = AppTheme::current();
    CropOverlayPainter overlay{m_crop, m_pointerDown, palette().color(QPalette::Window),
                               QColor::fromRgba(theme.scheme.primary)};
    overlay.paint(painter, QRectF(rect()));
}
