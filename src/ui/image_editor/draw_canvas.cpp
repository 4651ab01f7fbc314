// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/image_editor/draw_canvas.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/user_action.h"
#include "ui/image_editor/image_editor_controls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// A mouse drag starts after this many canvas pixels, so a click that wobbles stays a click
// while a short deliberate drag can still be measured against the 3-pixel minimum.
constexpr double dragSlop = 2;
// Settled freehand segments are painted into a layer in chunks of this many.
constexpr qsizetype strokeChunk = 64;

// Where segment `index` of the smoothed stroke ends: the first point for 0, otherwise the midpoint
// of the points on either side. Points (0, 0), (10, 0), (20, 10) give (0, 0), (5, 0), (15, 5). The
// list must not be empty. An end depends on no later point, so a finished segment stays put as
// points are appended.
QPointF segmentEnd(const QList<QPointF> &points, qsizetype index)
{
    return index == 0 ? points.first() : (points[index - 1] + points[index]) / 2;
}

// The midpoint-curve path of a freehand stroke from the end of segment `from` to the end of
// segment `to`, closed by the straight tail to the last point when `withTail`.
QPainterPath strokeSection(const QList<QPointF> &points, qsizetype from, qsizetype to, bool withTail)
{
    // The recorded points serve as control points and the midpoints as joints, so neighbouring
    // curves share a tangent there and the stroke has no kinks. With `from` equal to `to` the path
    // holds no curve, only the tail if asked for.
    QPainterPath path(segmentEnd(points, from));
    for (qsizetype i = from + 1; i <= to; ++i)
        path.quadTo(points[i - 1], segmentEnd(points, i));
    if (withTail)
        path.lineTo(points.last());
    return path;
}

}

DrawCanvas::DrawCanvas(DrawSession &session, DialogPrompts &prompts, QWidget *parent)
    : QWidget(parent), m_session(session), m_prompts(prompts)
{
    setObjectName(QStringLiteral("drawCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Moves are needed only during a drag, and Qt delivers those without tracking.
    setMouseTracking(false);
    m_status = new PictureStatus(this);
    (new QVBoxLayout(this))->addWidget(m_status);
    // This signal also refreshes the cursor, which depends on the session's tool; canvasChanged
    // below only repaints.
    connect(&m_session, &DrawSession::changed, this, [this] {
        updateCursor();
        update();
    });
    connect(&m_session, &DrawSession::canvasChanged, this, qOverload<>(&QWidget::update));
    updateCursor();
}

void DrawCanvas::setPicture(const QImage &image, const QImage &preview)
{
    m_image = image;
    m_preview = preview.isNull() ? image : preview;
    m_status->showLoading(m_image.isNull());
    // Set to a value no ordinary revision count reaches, so the next paint sees a mismatch and
    // rebuilds the cached scene even though the annotations have not changed.
    m_sceneRevision = ~0ull;
    layoutPicture();
    update();
}

void DrawCanvas::setPictureError(const QString &text)
{
    m_status->showError(text);
}

// Canvas pixels per picture pixel, at most 1 because layoutPicture() does not enlarge: a
// 2000-pixel picture shown 500 wide gives 0.25.
double DrawCanvas::_displayScale() const
{
    if (m_image.isNull() || m_image.width() == 0)
        return 1;
    return m_imageRect.width() / m_image.width();
}

// With the picture at (20, 20) and a scale of 0.25, canvas point (170, 70) is picture point (600,
// 200). Points beside the picture give coordinates outside its bounds, so callers that care must
// check.
QPointF DrawCanvas::_toImage(QPointF canvasPoint) const
{
    return (canvasPoint - m_imageRect.topLeft()) / _displayScale();
}

void DrawCanvas::layoutPicture()
{
    if (m_image.isNull()) {
        m_imageRect = QRectF();
        return;
    }
    const double w = m_image.width();
    const double h = m_image.height();
    // Never enlarged, with at least 20 px free on each side.
    const double s = std::min({(width() - 40) / w, (height() - 40) / h, 1.0});
    // A widget under 40 pixels makes the scale negative; it is raised to zero, and the empty
    // rectangle makes rebuildScene() skip the picture. Otherwise a 2000 x 1000 picture in a 540 x
    // 540 widget gets scale 0.25 and sits at (20, 145), 500 x 250 large.
    const QSizeF size(w * std::max(s, 0.0), h * std::max(s, 0.0));
    m_imageRect = QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    m_sceneRevision = ~0ull;
}

void DrawCanvas::updateCursor()
{
    switch (m_session.tool()) {
    case AnnotationTool::select:
        setCursor(Qt::SizeAllCursor);
        break;
    case AnnotationTool::text:
        setCursor(Qt::IBeamCursor);
        break;
    default:
        setCursor(Qt::CrossCursor);
    }
}

void DrawCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPicture();
}

void DrawCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Key events go to the focused widget, so undo and delete work without a click on the canvas
    // first.
    setFocus(Qt::OtherFocusReason);
}

// Paints the picture and the stored annotations into one pixmap, so that repaints during a drag
// only copy it and add the shape in progress.
void DrawCanvas::rebuildScene()
{
    const qreal dpr = devicePixelRatioF();
    m_scene = QPixmap((size() * dpr));
    m_scene.setDevicePixelRatio(dpr);
    m_scene.fill(Qt::transparent);
    if (!m_image.isNull() && !m_imageRect.isEmpty()) {
        // The screen copy, shrunk once per layout with area averaging rather than sampled per frame.
        const QImage &source = m_imageRect.width() * dpr <= m_preview.width() ? m_preview : m_image;
        QImage display = source.scaled((m_imageRect.size() * dpr).toSize(), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation);
        display.setDevicePixelRatio(dpr);
        QPainter painter(&m_scene);
        AnnotationCanvasPainter canvas;
        canvas.image = &display;
        canvas.annotations = &m_session.annotations();
        canvas.imageRect = m_imageRect;
        // The full size goes along because the image handed over is shrunk, while the annotations
        // are in full picture pixels.
        canvas.pictureSize = m_image.size();
        canvas.paint(painter, size());
    }
    // Recorded even when there was nothing to draw, otherwise each paint would rebuild again.
    m_sceneRevision = m_session.revision();
}

// Moves finished segments of the current freehand stroke into m_strokeLayer, so a long stroke does
// not cost more with each paint. The stroke must exist and have at least two points.
void DrawCanvas::bakeStroke(bool all)
{
    const std::optional<ImageAnnotation> &drawing = m_session.drawing();
    const qsizetype segments = drawing->points.size() - 1;
    // Counting from none baked, 65 points make 64 segments and trigger the first chunk; the next
    // one waits for 129 points.
    if (segments - m_bakedSegments < (all ? 1 : strokeChunk))
        return;
    const qreal dpr = devicePixelRatioF();
    if (m_strokeLayer.size() != size() * dpr) {
        m_strokeLayer = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
        m_strokeLayer.setDevicePixelRatio(dpr);
        m_strokeLayer.fill(Qt::transparent);
    }
    QPainter painter(&m_strokeLayer);
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip comes before mapToPicture() because m_imageRect is in canvas coordinates, while the
    // stroke's points are in picture pixels.
    painter.setClipRect(m_imageRect);
    AnnotationCanvasPainter::mapToPicture(painter, m_imageRect, m_image.width());
    painter.setPen(QPen(drawing->color, drawing->strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(strokeSection(drawing->points, m_bakedSegments, segments, false));
    m_bakedSegments = segments;
}

void DrawCanvas::paintEvent(QPaintEvent *)
{
    if (m_image.isNull())
        return;
    // The revision covers changed annotations; the size comparison covers a resized widget or a
    // move to a screen with another pixel ratio.
    if (m_sceneRevision != m_session.revision() || m_scene.size() != size() * devicePixelRatioF())
        rebuildScene();
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_scene);

    const std::optional<ImageAnnotation> &drawing = m_session.drawing();
    if (drawing && drawing->tool == AnnotationTool::freehand && drawing->points.size() > 1) {
        // Opaque strokes look the same painted in sections: each section's round cap covers the joint.
        bakeStroke(false);
        if (m_bakedSegments > 0)
            painter.drawImage(0, 0, m_strokeLayer);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipRect(m_imageRect);
        AnnotationCanvasPainter::mapToPicture(painter, m_imageRect, m_image.width());
        painter.setPen(QPen(drawing->color, drawing->strokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Redraws what is not yet in the layer, fewer than 64 segments after the call above, plus
        // the tail to the newest point. The tail is left out of the layer because its place
        // changes when the next point arrives.
        painter.drawPath(strokeSection(drawing->points, m_bakedSegments, drawing->points.size() - 1, true));
        painter.restore();
    } else {
        // With no freehand stroke of two or more points under way, the layer is emptied so that
        // the next one starts clean.
        m_bakedSegments = 0;
        if (!m_strokeLayer.isNull())
            m_strokeLayer.fill(Qt::transparent);
        if (drawing) {
            painter.save();
            painter.setClipRect(m_imageRect);
            AnnotationCanvasPainter::mapToPicture(painter, m_imageRect, m_image.width());
            drawing->paint(painter);
            painter.restore();
        }
    }
    // Drawn last and without the picture's clip, so the frame lies on top and may extend past the
    // picture's edge.
    if (const ImageAnnotation *selected = m_session.selected())
        AnnotationCanvasPainter::paintSelectionFrame(painter, *selected, m_imageRect, m_image.width(),
                                                     AppTheme::accentColor());
}

void DrawCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    setFocus(Qt::MouseFocusReason);
    // A press only records its position. Whether it is a tap or a drag is settled by later moves,
    // so no session change happens here.
    m_pressed = true;
    m_panning = false;
    m_pressPoint = m_lastPoint = event->position();
}

void DrawCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const QPointF point = event->position();
    if (!m_panning) {
        if (QLineF(point, m_pressPoint).length() <= dragSlop)
            return;
        m_panning = true;
        // The drag starts at the press point, not where the threshold was passed. As m_lastPoint
        // still holds the press point, the first update carries the full distance: a press at x =
        // 100 followed by a move to 103 starts at 100 and moves by 3.
        _onPanStart(m_pressPoint);
    }
    _onPanUpdate(point, point - m_lastPoint);
    m_lastPoint = point;
}

void DrawCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    if (m_panning) {
        m_panning = false;
        _onPanEnd();
        return;
    }
    runUserAction(_onTapUp(event->position()));
}

void DrawCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull())
        return;
    m_pressed = false; // the release that follows is no tap
    _onDoubleTap(event->position());
}

void DrawCanvas::keyPressEvent(QKeyEvent *event)
{
    if (_onCanvasKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

QCoro::Task<> DrawCanvas::_onTapUp(QPointF canvasPoint)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF p = _toImage(canvasPoint);
    switch (m_session.tool()) {
    case AnnotationTool::select:
        m_session._select(m_session._hitTest(p, hitTolerance()));
        break;
    case AnnotationTool::text: {
        const int hit = m_session._hitTest(p, hitTolerance());
        // A tap on an existing text selects it instead of placing another on top.
        if (hit >= 0 && m_session.annotations()[hit].tool == AnnotationTool::text) {
            m_session._select(hit);
            break;
        }
        // Taps in the margin beside the picture place no text.
        if (p.x() < 0 || p.y() < 0 || p.x() >= m_image.width() || p.y() >= m_image.height())
            break;
        // The prompt suspends this coroutine, and the canvas may be destroyed before the answer
        // comes. Nothing of `this` may be touched after the co_await until the pointer has been
        // checked.
        QPointer<DrawCanvas> alive(this);
        // Started apart from the co_await: GCC 12 destroys a temporary argument there twice.
        QCoro::Task<std::optional<QString>> asking = m_prompts.askText(QString(), this);
        const std::optional<QString> text = co_await std::move(asking);
        if (!alive)
            co_return;
        setFocus(Qt::OtherFocusReason);
        // A cancelled prompt and a blank answer both add nothing. The trimming is for this test
        // only; the text is stored as typed.
        if (!text || text->trimmed().isEmpty())
            break;
        ImageAnnotation element = m_session._newAnnotation(AnnotationTool::text, p);
        element.text = *text;
        m_session.addElement(std::move(element), true);
        break;
    }
    case AnnotationTool::freehand:
        // A tap never reaches the drag handlers, so the single-point stroke is added here
        // directly. The shape tools in the default case need a drag.
        m_session.addElement(m_session._newAnnotation(AnnotationTool::freehand, p), false);
        break;
    default:
        break;
    }
}

void DrawCanvas::_onPanStart(QPointF canvasPoint)
{
    setFocus(Qt::MouseFocusReason);
    const QPointF p = _toImage(canvasPoint);
    switch (m_session.tool()) {
    case AnnotationTool::select: {
        const int hit = m_session._hitTest(p, hitTolerance());
        m_session._select(hit);
        m_movingSelection = false;
        if (hit >= 0) {
            // Taken once when the drag begins, not for each move, and only if something was hit.
            m_session._pushUndo(); // the state before the move
            m_movingSelection = true;
        }
        break;
    }
    case AnnotationTool::text:
        break;
    default:
        // The previous stroke may still be in the layer if no paint has run since it ended. Its
        // segment count would then be applied to the new stroke's points.
        m_bakedSegments = 0;
        if (!m_strokeLayer.isNull())
            m_strokeLayer.fill(Qt::transparent);
        m_session.startDrawing(p);
    }
}

void DrawCanvas::_onPanUpdate(QPointF canvasPoint, QPointF canvasDelta)
{
    if (m_session.tool() == AnnotationTool::select) {
        if (m_movingSelection)
            m_session.moveSelected(canvasDelta / _displayScale());
        return;
    }
    m_session.extendDrawing(_toImage(canvasPoint));
}

// The session measures in picture pixels, so the limit is converted: at scale 0.25 the 3 canvas
// pixels become 12.
void DrawCanvas::_onPanEnd()
{
    m_movingSelection = false;
    // Shapes shorter than 3 canvas pixels are slips, not drawings.
    m_session.finishDrawing(3 / _displayScale());
}

void DrawCanvas::_onDoubleTap(QPointF canvasPoint)
{
    const int hit = m_session._hitTest(_toImage(canvasPoint), hitTolerance());
    if (hit < 0 || m_session.annotations()[hit].tool != AnnotationTool::text)
        return;
    // The selection must be set first, because _editSelectedText() takes its text from it. This
    // works whichever tool is active.
    m_session._select(hit);
    runUserAction(_editSelectedText());
}

QCoro::Task<> DrawCanvas::_editSelectedText()
{
    const ImageAnnotation *selected = m_session.selected();
    if (!selected || selected->tool != AnnotationTool::text)
        co_return;
    QPointer<DrawCanvas> alive(this);
    QCoro::Task<std::optional<QString>> asking = m_prompts.askText(selected->text, this);
    const std::optional<QString> text = co_await std::move(asking);
    if (!alive)
        co_return;
    setFocus(Qt::OtherFocusReason);
    // Only a cancelled prompt is ignored. Unlike in _onTapUp(), an empty answer is passed on to
    // the session.
    if (text)
        m_session.replaceSelectedText(*text);
}

bool DrawCanvas::_onCanvasKey(QKeyEvent *event)
{
    // A held key acts once; its repeats are reported as unhandled and go to the base class.
    if (event->isAutoRepeat())
        return false;
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (command && event->key() == Qt::Key_Z) {
        if (shift)
            m_session._redo();
        else
            m_session._undo();
        return true;
    }
    if (command && event->key() == Qt::Key_Y) {
        m_session._redo();
        return true;
    }
    // Without a selection these keys count as unhandled, so keyPressEvent() passes them to
    // QWidget.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && m_session.selected()) {
        m_session._deleteSelected();
        return true;
    }
    return false;
}
