// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ui/image_editor/image_annotation.h"

#include <QCoroTask>
#include <QFontMetricsF>
#include <QPainter>

namespace {

// Sets a fill colour but leaves the fill switched off, so an element counts as outlined until a
// test sets filled. The colours differ strongly, so that a pixel tells which part was painted.
ImageAnnotation element(AnnotationTool tool, QList<QPointF> points, double strokeWidth = 10)
{
    ImageAnnotation a;
    a.tool = tool;
    a.points = std::move(points);
    a.color = QColor(255, 0, 0);
    a.strokeWidth = strokeWidth;
    a.fillColor = QColor(0, 0, 255);
    a.fontFamily = QStringLiteral("DejaVu Sans");
    a.fontSize = 40;
    a.textBackgroundColor = Qt::white;
    return a;
}

// A text has a single point, the top left corner of its laid-out lines.
ImageAnnotation textElement(const QString &text, QPointF at)
{
    ImageAnnotation a = element(AnnotationTool::text, {at});
    a.text = text;
    a.color = Qt::black;
    return a;
}

// The leftmost and rightmost dark columns of the picture within rows top..bottom.
std::pair<int, int> inkColumns(const QImage &image, int top, int bottom)
{
    // Starting values that any dark pixel replaces. Without ink, left stays at the width and right
    // at -1, so left > right, which callers can check for.
    int left = image.width(), right = -1;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Half-way grey is the limit, so the faint edge pixels of smoothed letters don't widen
            // the result.
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    return {left, right};
}

}

TEST(ImageAnnotation, boundsFollowEachKindOfElement)
{
    struct Row
    {
        const char *name;
        ImageAnnotation a;
        QRectF expected;
    };
    // The first point is the bottom right corner. The bounds must still come out as (20, 10) to
    // (100, 80), grown by half the stroke of 10 to (15, 5) and (105, 85).
    ImageAnnotation filledRect = element(AnnotationTool::rect, {{100, 80}, {20, 10}});
    // Bounds include the ink and not just the points: the freehand points span 30 x 40, and a
    // stroke of 4 adds 2 on each side, giving 34 x 44.
    const Row rows[] = {
        {"no points", element(AnnotationTool::line, {}), QRectF()},
        {"a dot is its stroke wide", element(AnnotationTool::freehand, {{50, 50}}), QRectF(45, 45, 10, 10)},
        {"a rectangle drawn backwards", filledRect, QRectF(15, 5, 90, 80)},
        {"an arrow grows by its head at both ends", element(AnnotationTool::arrow, {{10, 20}, {110, 20}}),
         QRectF(10 - 38, 20 - 38, 100 + 76, 76)},
        {"a freehand stroke spans its points", element(AnnotationTool::freehand, {{0, 0}, {30, 40}, {10, 5}}, 4),
         QRectF(-2, -2, 34, 44)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.bounds(), row.expected);
    }
}

TEST(ImageAnnotation, textBoundsMeasureTheLaidOutTextAndItsBackground)
{
    ImageAnnotation text = textElement(QStringLiteral("Ciao\nmondo intero"), {100, 50});
    const AnnotationTextLayout layout = text.textPainter();
    EXPECT_EQ(layout.lines.size(), 2);
    // Two lines, each 1.2 times the font size of 40, make 96.
    EXPECT_DOUBLE_EQ(layout.height, 2 * 40 * 1.2);
    EXPECT_EQ(text.bounds(), QRectF(100, 50, layout.width, layout.height));

    text.textBackground = true; // grows by a quarter of the font size on every side
    EXPECT_EQ(text.bounds(), QRectF(90, 40, layout.width + 20, layout.height + 20));
    // Lies outside the text itself, which starts at (100, 50), but inside the background box
    // starting at (90, 40).
    EXPECT_TRUE(text.hitTest({91, 41}, 0));

    // An empty text is measured as one space, so its bounds never shrink to zero width.
    const ImageAnnotation empty = textElement(QString(), {0, 0});
    EXPECT_DOUBLE_EQ(empty.textPainter().width, QFontMetricsF(empty.textPainter().font).horizontalAdvance(QStringLiteral(" ")));
    EXPECT_GT(empty.bounds().width(), 0);
}

TEST(ImageAnnotation, hitTestsByKind)
{
    // Same box as the outlined ellipse below, so only the fill can make the two behave
    // differently.
    ImageAnnotation filledEllipse = element(AnnotationTool::ellipse, {{0, 0}, {100, 60}}, 4);
    filledEllipse.filled = true;
    const ImageAnnotation ellipse = element(AnnotationTool::ellipse, {{0, 0}, {100, 60}}, 4);
    const ImageAnnotation tinyRect = element(AnnotationTool::rect, {{0, 0}, {6, 6}}, 4);
    const ImageAnnotation dot = element(AnnotationTool::freehand, {{50, 50}}, 10);
    const ImageAnnotation line = element(AnnotationTool::line, {{0, 0}, {100, 0}}, 4);
    const ImageAnnotation stroke = element(AnnotationTool::freehand, {{0, 0}, {50, 0}, {50, 50}}, 4);
    struct Row
    {
        const char *name;
        // Held by reference, so the elements above have to be named variables that outlive the
        // rows.
        const ImageAnnotation &a;
        QPointF point;
        double tolerance;
        bool hit;
    };
    // A point must first lie in the bounds grown by the tolerance. The dot's bounds, 45 to 55,
    // grow by 6 to 39 to 61, so 60.5 is inside and 61.5 is not. Lines then compare distances: half
    // of stroke 4 plus tolerance 6 allows 8, so 7.9 hits and 8.5 misses. Ellipses are tested by
    // their box, not by their curve.
    const Row rows[] = {
        {"filled ellipse hit in its box corner", filledEllipse, {2, 2}, 0, true},
        {"outlined ellipse hit in the corner band", ellipse, {1, 1}, 0, true},
        {"outlined ellipse missed in its middle", ellipse, {50, 30}, 6, false},
        {"tiny outlined rectangle hit anywhere inside", tinyRect, {3, 3}, 6, true},
        {"a dot reaches past half its width, diagonally", dot, {60.5, 60.5}, 6, true},
        {"but not past its grown bounds", dot, {50, 61.5}, 6, false},
        {"line hit beside it within half the stroke and tolerance", line, {50, 7.9}, 6, true},
        {"line missed farther away", line, {50, 8.5}, 6, false},
        {"freehand hit along its second segment", stroke, {52, 40}, 1, true},
        {"freehand missed in the corner it cuts", stroke, {10, 40}, 1, false},
        {"right edge of the grown bounds is outside", line, {108, 0}, 6, false},
        {"left edge of the grown bounds is inside", line, {-8, 0}, 6, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.a.hitTest(row.point, row.tolerance), row.hit);
    }
    // A segment of zero length has no direction to project on, so the distance is the one to its
    // point: 3 and 4 give 5.
    EXPECT_DOUBLE_EQ(ImageAnnotation::_distanceToSegment({3, 4}, {0, 0}, {0, 0}), 5);
    EXPECT_DOUBLE_EQ(ImageAnnotation::_distanceToSegment({5, 7}, {0, 0}, {10, 0}), 7);
    // The nearest point is held to the segment's start. Measured to the endless line, the distance
    // would be only 4.
    EXPECT_DOUBLE_EQ(ImageAnnotation::_distanceToSegment({-3, 4}, {0, 0}, {10, 0}), 5);
}

TEST(ImageAnnotation, copiesAreIndependentAndTranslateMovesEveryPoint)
{
    ImageAnnotation original = element(AnnotationTool::freehand, {{1, 2}, {3, 4}});
    // Taken before the changes below, which must not show up in it, not even in its list of
    // points.
    const ImageAnnotation copy = original.copy();
    original.translate({10, 20});
    original.color = Qt::green;
    EXPECT_EQ(original.points, (QList<QPointF>{{11, 22}, {13, 24}}));
    EXPECT_EQ(copy.points, (QList<QPointF>{{1, 2}, {3, 4}}));
    EXPECT_EQ(copy.color, QColor(255, 0, 0));
    EXPECT_EQ(toString(AnnotationTool::ellipse), QStringLiteral("AnnotationTool.ellipse"));
}

// Multi-line texts align their shorter lines against the widest one.
TEST(ImageAnnotation, alignmentPlacesShortLinesWithinTheWidestLine)
{
    for (const auto &[align, name] : {std::pair{AnnotationTextAlign::left, "left"},
                                      std::pair{AnnotationTextAlign::center, "center"},
                                      std::pair{AnnotationTextAlign::right, "right"}}) {
        SCOPED_TRACE(name);
        // Twelve letters against one, so the three alignments put the second line in clearly
        // different places.
        ImageAnnotation text = textElement(QStringLiteral("IIIIIIIIIIII\nI"), {10, 10});
        text.textAlign = align;
        QImage canvas(600, 200, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        text.paint(painter);
        // Painting has to end before the pixels are read.
        painter.end();
        // Each line is 40 * 1.2 = 48 pixels high and the text starts at y = 10, so the lines fill
        // rows 10 to 58 and 58 to 106.
        const auto [firstLeft, firstRight] = inkColumns(canvas, 10, 58);
        const auto [secondLeft, secondRight] = inkColumns(canvas, 58, 106);
        ASSERT_LT(firstLeft, firstRight);
        // Equality is allowed here because the single narrow letter may be dark in just one
        // column.
        ASSERT_LE(secondLeft, secondRight);
        if (align == AnnotationTextAlign::left)
            EXPECT_NEAR(secondLeft, firstLeft, 2);
        else if (align == AnnotationTextAlign::right)
            EXPECT_NEAR(secondRight, firstRight, 2);
        else
            EXPECT_NEAR((secondLeft + secondRight) / 2.0, (firstLeft + firstRight) / 2.0, 2);
    }
}

TEST(ImageAnnotation, flatteningBurnsElementsInAndCutsWhatReachesPastTheEdge)
{
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // Reaches to x = 260 on a picture 200 wide, so the part past the edge must be cut without
    // enlarging the result.
    ImageAnnotation box = element(AnnotationTool::rect, {{150, 40}, {260, 90}}, 6);
    box.filled = true;
    const ImageAnnotation arrow = element(AnnotationTool::arrow, {{10, 20}, {100, 20}}, 6);
    ImageAnnotation label = textElement(QStringLiteral("Hi"), {20, 50});
    label.textBackground = true;
    label.textBackgroundColor = QColor(255, 255, 0);
    // Flattening is a task, and waiting for it here hands back the finished PNG bytes.
    const QByteArray png = QCoro::waitFor(flattenAnnotations(picture, {box, arrow, label}));
    ASSERT_TRUE(png.startsWith("\x89PNG"));
    const QImage flat = QImage::fromData(png);
    EXPECT_EQ(flat.size(), picture.size());
    EXPECT_FALSE(flat.hasAlphaChannel()) << "an opaque picture is saved without an alpha channel";
    EXPECT_EQ(flat.pixel(190, 70), qRgb(0, 0, 255)) << "the fill lies under the outline";
    // The outline of 6 is centred on x = 150 and covers 147 to 153, half of it over the fill.
    // Pixel 151 is in that inner half, so it shows which was painted last.
    EXPECT_EQ(flat.pixel(151, 70), qRgb(255, 0, 0)) << "the outline is drawn over the fill";
    EXPECT_EQ(flat.pixel(90, 20), qRgb(255, 0, 0)) << "the arrow head is filled";
    // The background starts a quarter of the font size, 10 pixels, before the text at (20, 50), so
    // (12, 45) is in the box but not under a letter.
    EXPECT_EQ(flat.pixel(12, 45), qRgb(255, 255, 0)) << "the text's box, painted on the worker";
    // No element comes near this corner, so the picture's own white must survive.
    EXPECT_EQ(flat.pixel(5, 95), qRgb(255, 255, 255));
}

TEST(ImageAnnotation, canvasPainterClipsElementsToThePictureButNotTheSelectionFrame)
{
    QImage picture(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QList<ImageAnnotation> elements{element(AnnotationTool::rect, {{80, 40}, {140, 60}}, 4)};
    elements[0].filled = true;
    // Holds pointers to the picture, the list and its first element, so the list must not change
    // until painting is done. The 100 x 100 picture shown in a 200 x 200 rectangle gives a scale
    // of 2.
    AnnotationCanvasPainter painter{&picture, &elements, nullptr, &elements[0], QRectF(50, 50, 200, 200),
                                    QColor(0, 255, 0), picture.size()};
    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter p(&canvas);
    painter.paint(p, canvas.size());
    p.end();
    // Display scale 2: the element's fill spans canvas x 210..250+, cut at the picture's edge 250.
    EXPECT_EQ(canvas.pixel(230, 150), qRgb(0, 0, 255));
    // Canvas x = 255 would be picture x = 102.5, which the rectangle covers but the picture does
    // not, so the black canvas shows through.
    EXPECT_EQ(canvas.pixel(255, 150), qRgb(0, 0, 0)) << "no ink beyond the picture";
    // The frame: bounds (78,38)-(142,62) -> canvas (206,126)-(334,174), grown by 4 to
    // (202,122)-(338,178), with 7 x 7 squares on its corners.
    EXPECT_LT(qRed(canvas.pixel(202, 150)), 200) << "the frame line, over the white picture";
    // The corner square is centred on (202, 122) and reaches 3.5 pixels each way, so row 121 is
    // well inside it and has the pure frame colour.
    EXPECT_EQ(canvas.pixel(202, 121), qRgb(0, 255, 0));
    EXPECT_EQ(canvas.pixel(338, 121), qRgb(0, 255, 0)) << "the frame reaches past the picture";
}
