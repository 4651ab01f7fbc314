// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ui/image_editor/draw_session.h"

namespace {

// Adds a one-point stroke whose x tells it apart from the others. It stays unselected, and each
// call makes one undo step.
void addDot(DrawSession &session, double x)
{
    session.addElement(session._newAnnotation(AnnotationTool::freehand, {x, 0}), false);
}

}

TEST(DrawSession, historyKeepsAHundredStepsAndANewStepEmptiesRedo)
{
    DrawSession session;
    // One more than the history holds, so the first snapshot, the empty list, has to go.
    for (int i = 0; i < 101; ++i)
        addDot(session, i);
    EXPECT_EQ(session.undoDepth(), 100);
    int undone = 0;
    // Counts the undos that really happen instead of relying on the reported depth.
    while (session.canUndo()) {
        session._undo();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(session.annotations().size(), 1) << "the oldest step was dropped";

    // Two redos bring back two of the 100 undone dots, giving 1 + 2 = 3 elements and leaving more
    // to redo. That remainder is what the new dot must discard.
    session._redo();
    session._redo();
    EXPECT_EQ(session.annotations().size(), 3);
    EXPECT_TRUE(session.canRedo());
    addDot(session, 500);
    EXPECT_FALSE(session.canRedo());
}

TEST(DrawSession, undoAndRedoSwapWholeElementListsAndDropTheSelection)
{
    DrawSession session;
    addDot(session, 1);
    session._select(0);
    // The snapshot has to come before the move, because undo returns to the list as it was when
    // pushed.
    session._pushUndo();
    session.moveSelected({10, 10});
    EXPECT_EQ(session.annotations()[0].points.first(), QPointF(11, 10));
    session._undo();
    EXPECT_EQ(session.annotations()[0].points.first(), QPointF(1, 0)) << "back where the move started";
    // The list has been swapped, so an index kept from the old one could point at a different
    // element.
    EXPECT_EQ(session.selected(), nullptr);
    session._redo();
    EXPECT_EQ(session.annotations()[0].points.first(), QPointF(11, 10));
}

TEST(DrawSession, styleChangesReachTheSelectedElementWithOneHistoryStep)
{
    DrawSession session;
    // A style change takes two callbacks: the first edits the session's style, the second copies
    // the edited value into the selected element.
    auto red = [](AnnotationStyle &s) { s.strokeColor = Qt::red; };
    auto toElement = [](ImageAnnotation &e, const AnnotationStyle &s) { e.color = s.strokeColor; };

    session._changeStyle(red, toElement);
    EXPECT_EQ(session.style().strokeColor, QColor(Qt::red));
    EXPECT_FALSE(session.canUndo()) << "without a selection only the style changes";

    addDot(session, 1);
    session._select(0);
    const int before = session.undoDepth();
    session._changeStyle([](AnnotationStyle &s) { s.strokeColor = Qt::blue; }, toElement);
    EXPECT_EQ(session.annotations()[0].color, QColor(Qt::blue));
    EXPECT_EQ(session.undoDepth(), before + 1);
    // The last argument turns off the history step, so a run of slider changes can be undone
    // together with its first one.
    session._changeStyle([](AnnotationStyle &s) { s.strokeColor = Qt::green; }, toElement, false);
    EXPECT_EQ(session.undoDepth(), before + 1) << "slider steps after the first make no history";
}

TEST(DrawSession, selectingLoadsTheStyleThatTheElementsKindUses)
{
    DrawSession session;
    // The element callback does nothing, as only the session's style matters here. The text
    // created next takes its font size 90 and bold from that style.
    session._changeStyle([](AnnotationStyle &s) { s.fontSize = 90; s.strokeWidth = 3; s.bold = true; },
                         [](ImageAnnotation &, const AnnotationStyle &) {});
    ImageAnnotation text = session._newAnnotation(AnnotationTool::text, {0, 0});
    text.text = QStringLiteral("a");
    session.addElement(text, false);
    // Moves the session's style away from the text's values, so that a 90 read after selecting
    // must have come from the element.
    session._changeStyle([](AnnotationStyle &s) { s.fontSize = 20; s.strokeWidth = 9; s.bold = false; },
                         [](ImageAnnotation &, const AnnotationStyle &) {});
    session._select(0);
    EXPECT_EQ(session.style().fontSize, 90);
    EXPECT_TRUE(session.style().bold);
    EXPECT_EQ(session.style().strokeWidth, 9) << "a text leaves the stroke settings alone";
    EXPECT_TRUE(session.textContext());

    session.setTool(AnnotationTool::line);
    EXPECT_EQ(session.selected(), nullptr) << "a drawing tool drops the selection";
}

TEST(DrawSession, shortShapesAreDroppedButFreehandStrokesAlwaysStay)
{
    struct Row
    {
        AnnotationTool tool;
        QPointF end;
        bool kept;
    };
    // With the limit of 6 passed below, a length of 5 is dropped and 6.1 is kept. The freehand
    // stroke stays at 0.5 because the limit doesn't apply to it.
    const Row rows[] = {
        {AnnotationTool::line, {5, 0}, false},
        {AnnotationTool::rect, {6.1, 0}, true},
        {AnnotationTool::freehand, {0.5, 0}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(toString(row.tool).toStdString());
        DrawSession session;
        session.setTool(row.tool);
        session.startDrawing({0, 0});
        session.extendDrawing(row.end);
        session.finishDrawing(6); // 3 canvas pixels at display scale 0.5
        EXPECT_EQ(session.annotations().size(), row.kept ? 1 : 0);
        EXPECT_EQ(session.canUndo(), row.kept);
        // The stroke in progress must be cleared whether or not it became an element.
        EXPECT_FALSE(session.drawing().has_value());
    }
}

TEST(DrawSession, blankTextRemovesTheElementAndUndoBringsItBack)
{
    DrawSession session;
    ImageAnnotation text = session._newAnnotation(AnnotationTool::text, {0, 0});
    text.text = QStringLiteral("Ciao");
    // Added as selected, since replaceSelectedText() works on the selection.
    session.addElement(text, true);
    session.replaceSelectedText(QStringLiteral("  Ciao a tutti  "));
    EXPECT_EQ(session.annotations()[0].text, QStringLiteral("  Ciao a tutti  ")) << "kept as typed";
    // Spaces and a line break count as blank, while the padding around real text above was kept.
    session.replaceSelectedText(QStringLiteral("   \n "));
    EXPECT_TRUE(session.annotations().isEmpty());
    session._undo();
    ASSERT_EQ(session.annotations().size(), 1);
    // Undo returns the last text before the removal, with its padding, not the original "Ciao".
    EXPECT_EQ(session.annotations()[0].text, QStringLiteral("  Ciao a tutti  "));
}

TEST(DrawSession, defaultsFollowThePictureWidth)
{
    struct Row
    {
        int width;
        double stroke;
        double font;
    };
    // The expected values fit width / 150 for the stroke and width / 18 for the font, rounded and
    // held within 2 to 60 and 14 to 400. Width 6000 gives 40 and 333, while 100 would give under 1
    // and about 6, so the lower limits apply.
    for (const Row &row : {Row{6000, 40, 333}, Row{100, 2, 14}, Row{30000, 60, 400}, Row{900, 6, 50}}) {
        DrawSession session;
        session.setStyleDefaultsForWidth(row.width);
        EXPECT_EQ(session.style().strokeWidth, row.stroke) << row.width;
        EXPECT_EQ(session.style().fontSize, row.font) << row.width;
    }
}
