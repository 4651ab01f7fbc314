// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/image/color_matrix.h"

#include <QImage>
#include <QPixmap>
#include <QTransform>
#include <QWidget>
#include <optional>

class PictureStatus;

// What the crop editor reports about its edits. Cropping (in source pixels), then the two
// mirrors, then the quarter turns, reproduces what it shows.
struct CropEditDetails
{
    bool flipX = false;
    bool flipY = false;
    int rotation = 0; // 0, 90, 180 or 270, clockwise
    bool hasRotation() const { return rotation != 0; }
    bool hasEditAction() const { return flipX || flipY || rotation != 0; }
    double totalScale = 1;
    // The picture spans the crop rectangle exactly on two opposite sides: zooming out would
    // uncover part of the crop.
    bool spansCropRect = false;
    QRectF cropRectLayout;
};

// The mask and marks drawn over the crop editor; they stay upright while the picture turns.
struct CropOverlayPainter
{
    QRectF cropRect;
    bool pointerDown = false;
    QColor background;
    QColor primary;

    void paint(QPainter &painter, const QRectF &area) const;
};

// A picture fitted into the view under a crop rectangle that is moved and resized freely
// with its handles; the picture pans (drag) and zooms (wheel) under it, up to 8 times. The
// rectangle keeps 20 px inside the view. Mirrors and quarter turns keep the cropped region.
// A colour matrix and a free-rotation angle can be laid over the picture as a preview.
class CropEditorView : public QWidget
{
    Q_OBJECT
public:
    static constexpr double maxScale = 8;
    static constexpr double padding = 20;

    explicit CropEditorView(QWidget *parent = nullptr);

    void setPicture(const QImage &image, const QImage &preview);
    void setPictureError(const QString &text);
    bool isReady() const { return !m_image.isNull() && m_laidOut; }

    void rotateQuarterClockwise();
    void mirrorHorizontally();
    void reset();

    std::optional<QRectF> cropRectInSource() const;
    std::optional<CropEditDetails> editDetails() const;
    QRectF cropRectOnScreen() const { return m_crop; }
    // Zoom about `focal` (view coordinates); refused when it would uncover the crop.
    void setTotalScale(double scale, QPointF focal);

    void setColorMatrix(const ColorMatrix::Values &matrix);
    void setPreviewRotation(double degrees);
    double previewRotation() const { return m_previewRotation; }

Q_SIGNALS:
    void editActionChanged();
    void pointerDownChanged(bool down);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    enum Edge { left = 1, top = 2, right = 4, bottom = 8 };

    QSizeF orientedSize() const;
    QRectF layoutRect() const;
    double fitScale() const;
    double pixelScale() const { return fitScale() * m_scale; }
    QRectF pictureRect() const;
    QTransform sourceToOriented() const;
    QRectF cropRegionOriented() const;
    void fitRegion(const QRectF &regionOriented);
    void keepCropCovered();
    int edgesAt(QPointF point) const;
    QPointF toEditor(QPointF viewPoint) const;
    void setPointerDown(bool down);
    void paintPicture(QPainter &painter);
    void changed();

    QImage m_image;
    QImage m_preview;
    QPixmap m_display; // the picture shrunk to its size on screen
    QSize m_displayFor;
    PictureStatus *m_status = nullptr;

    int m_rotation = 0;
    bool m_flipX = false;
    bool m_flipY = false;
    double m_scale = 1;
    QPointF m_origin; // top-left of the turned picture on screen
    QRectF m_crop;
    bool m_laidOut = false;

    ColorMatrix::Values m_matrix = ColorMatrix::identity();
    double m_previewRotation = 0;

    bool m_pointerDown = false;
    int m_dragEdges = 0;
    bool m_panning = false;
    QPointF m_lastPoint;
};
