// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "ui/image_editor/draw_canvas.h"

namespace {

// A 1600 x 1200 picture on an 840 x 640 canvas: shown at half size, 20 px margins.
struct CanvasFixture
{
    // Shows the full picture next to an 800 x 600 scaled copy of it, so a test can use picture
    // coordinates while the widget displays the smaller size.
    CanvasFixture()
        : canvas(session, prompts)
    {
        QImage picture(1600, 1200, QImage::Format_RGB32);
        picture.fill(Qt::white);
        canvas.resize(840, 640);
        canvas.setPicture(picture, picture.scaled(800, 600));
        canvas.show();
    }

    // Turns a picture position into the canvas pixel showing it, using the canvas's own rectangle
    // and scale: (200, 100) becomes (20, 20) + (100, 50) = (120, 70). The result is rounded to
    // whole pixels, so even picture coordinates map exactly here.
    QPoint at(QPointF picturePoint) const
    {
        return (canvas.imageRect().topLeft() + picturePoint * canvas._displayScale()).toPoint();
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
        // Multiplying before dividing makes the fourth move land exactly on the end point,
        // whatever rounding the earlier ones needed.
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(&canvas, from + (to - from) * i / 4);
        QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
    }

    // Puts a text straight into the session without going through the prompts. The false leaves it
    // unselected.
    void addText(QPointF picturePoint, const QString &text)
    {
        ImageAnnotation element = session._newAnnotation(AnnotationTool::text, picturePoint);
        element.text = text;
        session.addElement(element, false);
    }

    // Declared ahead of the canvas, which is built from both: members are constructed in this
    // order and destroyed in reverse, so the session and prompts outlive the canvas.
    DrawSession session;
    FakePrompts prompts;
    DrawCanvas canvas;
};

}

TEST(DrawCanvas, mapsThePictureAtHalfSizeCentred)
{
    CanvasFixture f;
    // The margins leave 800 of 840 pixels for 1600 picture pixels, and 600 of 640 for 1200.
    EXPECT_DOUBLE_EQ(f.canvas._displayScale(), 0.5);
    EXPECT_EQ(f.canvas.imageRect(), QRectF(20, 20, 800, 600));
    // The reverse mapping: (120 - 20) / 0.5 = 200 and (70 - 20) / 0.5 = 100.
    EXPECT_EQ(f.canvas._toImage({120, 70}), QPointF(200, 100));
}

// At display scale 0.5, 3 canvas pixels are 6 picture pixels.
TEST(DrawCanvas, shortShapeDragsAreDroppedAndTapsOnlyMakeDots)
{
    struct Row
    {
        const char *name;
        AnnotationTool tool;
        QPoint delta; // canvas pixels; 0 is a tap
        int elements;
    };
    // The {2, 1} line is about 2.2 canvas pixels long, or 4.5 in the picture, and the {2, 2}
    // ellipse about 5.7, both under 6. The {4, 0} line measures 8 and stays.
    const Row rows[] = {
        {"line shorter than 3 canvas px", AnnotationTool::line, {2, 1}, 0},
        {"line of 4 canvas px", AnnotationTool::line, {4, 0}, 1},
        {"ellipse shorter than 3 canvas px", AnnotationTool::ellipse, {2, 2}, 0},
        {"tap with the arrow", AnnotationTool::arrow, {0, 0}, 0},
        {"tap with freehand is a dot", AnnotationTool::freehand, {0, 0}, 1},
        {"short freehand drag stays", AnnotationTool::freehand, {2, 1}, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CanvasFixture f;
        f.session.setTool(row.tool);
        const QPoint start = f.at({400, 400});
        // A click sends a press and a release without moves between them, unlike drag(), which
        // sends four moves even for a zero distance.
        if (row.delta.isNull())
            QTest::mouseClick(&f.canvas, Qt::LeftButton, {}, start);
        else
            f.drag(start, start + row.delta);
        EXPECT_EQ(f.session.annotations().size(), row.elements);
        // A dropped shape must not leave an empty history step behind.
        EXPECT_EQ(f.session.canUndo(), row.elements > 0);
    }
}

TEST(DrawCanvas, movingASelectionScalesToPicturePixelsAndUndoesInOneStep)
{
    CanvasFixture f;
    // Added unselected, so the press that starts the drag has to select it.
    f.session.addElement(f.session._newAnnotation(AnnotationTool::freehand, {400, 400}), false);
    f.session.setTool(AnnotationTool::select);
    // Taken after the dot was added, which is itself a step, so only the move is counted below.
    const int steps = f.session.undoDepth();
    f.drag(f.at({400, 400}), f.at({400, 400}) + QPoint(10, 0));
    ASSERT_NE(f.session.selected(), nullptr);
    // 10 canvas pixels at scale 0.5 are 20 picture pixels, so x goes from 400 to 420. The four
    // mouse moves still share one history step.
    EXPECT_EQ(f.session.annotations()[0].points.first(), QPointF(420, 400));
    EXPECT_EQ(f.session.undoDepth(), steps + 1);
    f.session._undo();
    EXPECT_EQ(f.session.annotations()[0].points.first(), QPointF(400, 400));

    f.drag(f.at({1000, 1000}), f.at({1000, 1000}) + QPoint(30, 30));
    EXPECT_EQ(f.session.selected(), nullptr) << "a drag on empty space clears the selection";
    EXPECT_EQ(f.session.annotations()[0].points.first(), QPointF(400, 400));
}

TEST(DrawCanvas, textToolPlacesSelectsAndEditsTexts)
{
    CanvasFixture f;
    f.session.setTool(AnnotationTool::text);

    f.prompts.texts = {QStringLiteral("Ciao")};
    QTest::mouseClick(&f.canvas, Qt::LeftButton, {}, f.at({200, 300}));
    ASSERT_EQ(f.session.annotations().size(), 1);
    EXPECT_EQ(f.session.annotations()[0].text, QStringLiteral("Ciao"));
    EXPECT_EQ(f.session.selectedIndex(), 0);

    // Cleared first, so that the selection seen next can only come from the click.
    f.session._select(-1);
    // Ten picture pixels right of and below the text's origin, which is inside its laid-out box.
    QTest::mouseClick(&f.canvas, Qt::LeftButton, {}, f.at({210, 310}));
    EXPECT_EQ(f.session.selectedIndex(), 0) << "a tap on a text selects it";
    EXPECT_EQ(f.prompts.askedWith.size(), 1) << "without asking for a new one";

    QTest::mouseClick(&f.canvas, Qt::LeftButton, {}, QPoint(5, 5)); // margin beside the picture
    f.prompts.texts = {QStringLiteral("   ")};
    QTest::mouseClick(&f.canvas, Qt::LeftButton, {}, f.at({900, 900}));
    // One question came from the first click and one from the blank text at (900, 900).
    EXPECT_EQ(f.prompts.askedWith.size(), 2) << "the margin asks nothing";
    EXPECT_EQ(f.session.annotations().size(), 1) << "blank text creates nothing";

    f.prompts.texts = {QStringLiteral("Ciao a tutti")};
    QTest::mouseDClick(&f.canvas, Qt::LeftButton, {}, f.at({210, 310}));
    // Editing starts from the present text, so the prompt must receive it as its initial value.
    EXPECT_EQ(f.prompts.askedWith.last(), QStringLiteral("Ciao"));
    EXPECT_EQ(f.session.annotations()[0].text, QStringLiteral("Ciao a tutti"));
}

TEST(DrawCanvas, keysUndoRedoAndDelete)
{
    CanvasFixture f;
    f.addText({100, 100}, QStringLiteral("a"));
    f.addText({500, 500}, QStringLiteral("b"));
    struct Row
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int elementsAfter;
    };
    // The rows share one fixture, so their order matters: each key starts from the state the
    // previous row left, and the count runs from 2 through 1, 2, 1, 2 to 2.
    const Row rows[] = {
        {"Ctrl+Z undoes", Qt::Key_Z, Qt::ControlModifier, 1},
        {"Ctrl+Shift+Z redoes", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 2},
        {"Ctrl+Z again", Qt::Key_Z, Qt::ControlModifier, 1},
        {"Ctrl+Y redoes", Qt::Key_Y, Qt::ControlModifier, 2},
        {"Delete with nothing selected does nothing", Qt::Key_Delete, Qt::NoModifier, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QTest::keyClick(&f.canvas, row.key, row.modifiers);
        EXPECT_EQ(f.session.annotations().size(), row.elementsAfter);
    }
    // Selected only after the loop, since undo and redo drop the selection. Index 1 is "b", so
    // finding "a" left shows that the right element went.
    f.session._select(1);
    QTest::keyClick(&f.canvas, Qt::Key_Backspace);
    EXPECT_EQ(f.session.annotations().size(), 1);
    EXPECT_EQ(f.session.annotations()[0].text, QStringLiteral("a"));
}
