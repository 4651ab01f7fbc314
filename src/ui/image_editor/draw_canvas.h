// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/image_editor/draw_session.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class DialogPrompts;
class PictureStatus;

// Draw mode's canvas: the picture fitted (never enlarged, 20 px margin), the elements over it,
// and the gestures, keys and cursor of the current tool. Gesture positions are turned into
// picture pixels before they reach the session.
class DrawCanvas : public QWidget
{
    Q_OBJECT
public:
    DrawCanvas(DrawSession &session, DialogPrompts &prompts, QWidget *parent = nullptr);

    // The decoded base picture and a copy shrunk for the screen; a null image shows the spinner.
    void setPicture(const QImage &image, const QImage &preview);
    // Shown instead of the spinner when the picture cannot be read.
    void setPictureError(const QString &text);
    bool hasPicture() const { return !m_image.isNull(); }

    QRectF imageRect() const { return m_imageRect; }
    double _displayScale() const;
    QPointF _toImage(QPointF canvasPoint) const;

    // Opens the text prompt on the selected text element and applies the answer.
    QCoro::Task<> _editSelectedText();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutPicture();
    void updateCursor();
    double hitTolerance() const { return 6 / _displayScale(); }

    QCoro::Task<> _onTapUp(QPointF canvasPoint);
    void _onPanStart(QPointF canvasPoint);
    void _onPanUpdate(QPointF canvasPoint, QPointF canvasDelta);
    void _onPanEnd();
    void _onDoubleTap(QPointF canvasPoint);
    bool _onCanvasKey(QKeyEvent *event);

    // Cached layers, so a frame while drawing costs the new part of the stroke only.
    void rebuildScene();
    void bakeStroke(bool all);

    DrawSession &m_session;
    DialogPrompts &m_prompts;
    QImage m_image;
    QImage m_preview;
    QRectF m_imageRect;
    PictureStatus *m_status = nullptr;

    QPixmap m_scene;           // picture + committed elements
    quint64 m_sceneRevision = ~0ull;
    QImage m_strokeLayer;      // settled part of the freehand stroke in progress
    qsizetype m_bakedSegments = 0;

    bool m_pressed = false;
    bool m_panning = false;
    bool m_movingSelection = false;
    QPointF m_pressPoint;
    QPointF m_lastPoint;
};
