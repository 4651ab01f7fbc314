// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoroTask>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

enum class AnnotationTool { select, freehand, line, arrow, rect, ellipse, text };

// "AnnotationTool." followed by the value's name.
QString toString(AnnotationTool tool);

enum class AnnotationTextAlign { left, center, right };

// A text element laid out without a width limit: lines break only at the text's own line
// breaks, and each line is placed within the widest one by the alignment.
struct AnnotationTextLayout
{
    QFont font;
    QStringList lines;
    QList<double> lineWidths;
    double lineHeight = 0;
    double width = 0;
    double height = 0;
    AnnotationTextAlign align = AnnotationTextAlign::left;

    // Draws the lines with the text box's top-left corner at `topLeft`.
    void paint(QPainter &painter, QPointF topLeft, const QColor &color) const;
};

// One drawn element of the image editor, in picture pixels (origin top-left, y downwards).
// A plain value: copying it shares nothing that can change.
struct ImageAnnotation
{
    AnnotationTool tool = AnnotationTool::freehand;
    // freehand: every sampled position; line, arrow, rect, ellipse: start and end; text: top-left.
    QList<QPointF> points;
    QColor color;
    double strokeWidth = 0;
    bool filled = false;
    QColor fillColor;
    QString text;
    QString fontFamily;
    double fontSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    AnnotationTextAlign textAlign = AnnotationTextAlign::left;
    bool textBackground = false;
    QColor textBackgroundColor;

    AnnotationTextLayout textPainter() const;
    QRectF bounds() const;
    // Draws the element on a painter whose coordinates are picture pixels.
    void paint(QPainter &painter) const;
    bool hitTest(QPointF point, double tolerance) const;
    void translate(QPointF delta);
    ImageAnnotation copy() const { return *this; }

    static double _distanceToSegment(QPointF p, QPointF a, QPointF b);
    // The arrow head's length for a stroke width.
    static double arrowHeadLength(double strokeWidth) { return strokeWidth * 3 + 8; }

    bool operator==(const ImageAnnotation &) const = default;
};

// Paints the draw canvas: the picture scaled into `imageRect`, the elements clipped to it in
// list order, the element being drawn, then the selection frame (which may reach past the
// picture).
struct AnnotationCanvasPainter
{
    const QImage *image = nullptr;
    const QList<ImageAnnotation> *annotations = nullptr;
    const ImageAnnotation *drawing = nullptr;
    const ImageAnnotation *selected = nullptr;
    QRectF imageRect;
    QColor selectionColor;
    // The picture's own pixel size; `image` may be a copy shrunk for the screen.
    QSizeF pictureSize;

    void paint(QPainter &painter, QSizeF size) const;

    // The painter mapped so picture pixels land on the canvas; `pictureWidth` is in picture pixels.
    static void mapToPicture(QPainter &painter, const QRectF &imageRect, double pictureWidth);
    static void paintSelectionFrame(QPainter &painter, const ImageAnnotation &selected, const QRectF &imageRect,
                                    double pictureWidth, const QColor &color);
};

// The picture with the elements burnt in, as PNG bytes, exactly the picture's size; painted
// and encoded off the event loop. The elements are copied when it is called.
QCoro::Task<QByteArray> flattenAnnotations(QImage image, QList<ImageAnnotation> annotations);
// The same work, synchronously (the job's body).
QImage paintAnnotations(const QImage &image, const QList<ImageAnnotation> &annotations);
