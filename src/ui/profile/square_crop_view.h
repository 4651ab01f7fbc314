// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QRectF>
#include <QWidget>
#include <optional>

// Chooses a square of a picture: the picture fitted whole and centred, a square frame over it
// that starts as the largest centred square. Dragging inside the frame moves it, dragging a
// corner resizes it (still square), dragging elsewhere pans the picture, and the wheel zooms
// it from 1 to 8 times. The frame is kept in the picture's own pixels, so panning and zooming
// never change the crop.
class SquareCropView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double maxZoom = 8.0;

    explicit SquareCropView(QWidget *parent = nullptr);

    // False when the file cannot be shown; the view then shows nothing and has no crop.
    bool load(const QString &file);
    bool hasImage() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_image.size(); }
    // The frame in the picture's pixels (orientation of the file's metadata applied).
    std::optional<QRectF> cropRect() const;
    void setCropRect(const QRectF &rect);
    double zoom() const { return m_zoom; }
    // Zooms about `anchor` (widget coordinates), within 1..8.
    void zoomTo(double zoom, const QPointF &anchor);

    QSize sizeHint() const override { return {552, 420}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum class Drag { none, move, resize, pan };
    double scale() const;
    QRectF frameOnScreen() const;
    QPointF toImage(const QPointF &widgetPoint) const;
    void clampOffset();
    void clampFrame();

    QImage m_image;
    QRectF m_frame; // picture pixels
    double m_zoom = 1.0;
    QPointF m_offset; // the picture's top-left corner in the widget
    Drag m_drag = Drag::none;
    QPointF m_anchor;     // resize: the opposite corner (picture pixels)
    QPointF m_lastPoint;  // widget coordinates
};
