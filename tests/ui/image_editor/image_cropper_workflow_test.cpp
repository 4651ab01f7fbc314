// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/open_dialog.h"
#include "core/image/image_edit_jobs.h"
#include "editor_fixture.h"
#include "ui/image_editor/crop_editor_view.h"
#include "ui/image_editor/draw_canvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QSlider>

namespace {

// Moves the slider to an absolute angle, not by an increment, and waits for the editor to be idle,
// so the caller can read the new base picture straight away.
void setFreeRotation(const EditorFixture &editor, int degrees)
{
    // A value set without a drag counts as a release of the slider.
    editor.child<QSlider>("freeRotation")->setValue(degrees);
    // A failed ASSERT leaves this helper but not the calling test, which goes on to its own
    // checks.
    ASSERT_TRUE(editor.waitIdle());
}

void dragOn(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    // Ten steps, the last of which falls exactly on the end point before the release.
    for (int i = 1; i <= 10; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / 10);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}


}

// Every free rotation starts again from one source: 10, 25, then 10 again is the source
// turned by 10 degrees once, not three rotations stacked.
TEST(ImageCropperWorkflow, freeRotationsAreComputedFromOneSource)
{
    const QByteArray source = solidPicture({120, 80});
    EditorFixture editor(source);
    setFreeRotation(editor, 10);
    setFreeRotation(editor, 25);
    setFreeRotation(editor, 10);
    EXPECT_EQ(editor.dialog->state()._appliedRotation, 10);
    // Comparing whole byte arrays is stricter than comparing sizes: a picture that had passed
    // through 10 and 25 degrees first would have been resampled several times and would differ.
    EXPECT_EQ(editor.dialog->state()._baseBytes, ImageEditJobs::_rotateFree(RotateTask{source, 10}));
    const int version = editor.dialog->state()._baseVersion;

    // The requested angle is 0.005 degrees from the applied 10, so the base version must not move.
    QCoro::waitFor(editor.dialog->_applyFreeRotation(10.005)); // within 0.01 degree: nothing happens
    EXPECT_EQ(editor.dialog->state()._baseVersion, version);
}

TEST(ImageCropperWorkflow, aFilterChosenBetweenRotationsIsBakedIntoANewSource)
{
    const QByteArray source = solidPicture({120, 80});
    EditorFixture editor(source);
    setFreeRotation(editor, 10);
    // Keeps the picture as it stands at 10 degrees, because this is what the filter gets baked
    // into.
    const QByteArray turned = editor.dialog->state()._baseBytes;
    editor.child<QAbstractButton>("filter_bw")->click();
    setFreeRotation(editor, 20);
    // The expected bytes are built in the editor's order: the black and white matrix goes over the
    // turned picture, and the PNG result becomes the new source.
    const QByteArray bakedWhole = ImageEditJobs::_performEdits(
        EditTask{.bytes = turned, .matrix = ColorMatrix::filter("bw"), .png = true});
    // The new source already contains the first 10 degrees, so moving the slider to 20 turns it by
    // the remaining 20 - 10 = 10. Turning it by 20 would count the first rotation twice.
    EXPECT_EQ(editor.dialog->state()._baseBytes, ImageEditJobs::_rotateFree(RotateTask{bakedWhole, 10}));
    EXPECT_EQ(editor.dialog->state()._filterKey, QStringLiteral("none")) << "the swap resets the adjustments";
}

TEST(ImageCropperWorkflow, originalSizeShowsTheRotatedCanvas)
{
    EditorFixture editor(solidPicture({200, 100}));
    setFreeRotation(editor, 30);
    // 200 cos 30 + 100 sin 30 = 223.2; 200 sin 30 + 100 cos 30 = 186.6
    EXPECT_EQ(editor.child<QLabel>("originalSize")->text(), QStringLiteral("Originale: 223 × 187 px"));
}

TEST(ImageCropperWorkflow, switchingModesBakesOnlyWhatIsPendingAndClearsTheHistory)
{
    const QByteArray source = solidPicture({300, 200});
    EditorFixture editor(source);
    // The base version serves as a counter here: it stays at 0 as long as no new picture has been
    // baked.
    QCoro::waitFor(editor.dialog->_switchMode(true));
    EXPECT_TRUE(editor.dialog->state()._drawMode);
    EXPECT_EQ(editor.dialog->state()._baseVersion, 0) << "nothing pending: the base is kept";
    QCoro::waitFor(editor.dialog->_switchMode(false));
    EXPECT_EQ(editor.dialog->state()._baseVersion, 0) << "nothing drawn: the base is kept";

    // The quarter turn is pending until the mode changes. The switch then writes it into the base,
    // which takes the version from 0 to 1 and the size from 300 x 200 to 200 x 300.
    editor.child<QAbstractButton>("rotate")->click();
    QCoro::waitFor(editor.dialog->_switchMode(true));
    EXPECT_EQ(editor.dialog->state()._baseVersion, 1);
    EXPECT_EQ(QImage::fromData(editor.dialog->state()._baseBytes).size(), QSize(200, 300));
    // The check reads the first four bytes of the PNG signature. PNG is lossless, so repeated
    // baking does not degrade the picture.
    EXPECT_TRUE(editor.dialog->state()._baseBytes.startsWith("\x89PNG")) << "intermediate pictures are PNG";
    EXPECT_FALSE(editor.dialog->drawSession().canUndo());
    EXPECT_EQ(editor.dialog->state()._freeRotation, 0);
}

// Draw a filled rectangle, undo and redo it, then leave draw mode: the drawing is in the new
// base picture, and "Applica modifiche" hands back a JPEG that holds it.
TEST(ImageCropperWorkflow, drawingsAreFlattenedIntoTheBaseAndTheResult)
{
    EditorFixture editor(solidPicture({300, 200}, qRgb(255, 255, 255)));
    QCoro::waitFor(editor.dialog->_switchMode(true));
    DrawSession &session = editor.dialog->drawSession();
    session.setTool(AnnotationTool::rect);
    // The first callback sets a green fill before anything is drawn. The second, which is handed
    // an annotation and the style, does nothing here.
    session._changeStyle([](AnnotationStyle &s) { s.filled = true; s.fillColor = QColor(0, 160, 0); },
                         [](ImageAnnotation &, const AnnotationStyle &) {});
    DrawCanvas *canvas = editor.dialog->drawCanvas();
    const QRectF picture = canvas->imageRect();
    // The offsets below depend on this: at its own size one canvas pixel is one picture pixel, so
    // the drag covers 50 to 150 both ways and (100, 100) is the middle of the rectangle.
    ASSERT_EQ(picture.size(), QSizeF(300, 200)) << "a picture smaller than the canvas is shown at its own size";
    dragOn(canvas, picture.topLeft().toPoint() + QPoint(50, 50), picture.topLeft().toPoint() + QPoint(150, 150));
    ASSERT_EQ(session.annotations().size(), 1);
    editor.child<QAbstractButton>("undo")->click();
    EXPECT_TRUE(session.annotations().isEmpty());
    editor.child<QAbstractButton>("redo")->click();
    ASSERT_EQ(session.annotations().size(), 1);

    // Leaving draw mode paints the rectangle into the base and empties the session, as the checks
    // below show.
    QCoro::waitFor(editor.dialog->_switchMode(false));
    const QImage base = QImage::fromData(editor.dialog->state()._baseBytes);
    // The base is PNG, so the colour must match exactly; the JPEG result further down gets a
    // tolerance of 4.
    EXPECT_EQ(base.pixel(100, 100), qRgb(0, 160, 0));
    EXPECT_TRUE(session.annotations().isEmpty());

    const QImage result = QImage::fromData(*editor.apply());
    EXPECT_NEAR(qGreen(result.pixel(100, 100)), 160, 4);
    EXPECT_NEAR(qRed(result.pixel(100, 100)), 0, 4);
    // The point (250, 20) lies outside the rectangle and must have stayed white.
    EXPECT_GT(qRed(result.pixel(250, 20)), 250);
}

TEST(ImageCropperWorkflow, applyingInDrawModeFlattensTheElementsIntoTheJpeg)
{
    EditorFixture editor(solidPicture({300, 200}, qRgb(255, 255, 255)));
    QCoro::waitFor(editor.dialog->_switchMode(true));
    DrawSession &session = editor.dialog->drawSession();
    session.setTool(AnnotationTool::line);
    DrawCanvas *canvas = editor.dialog->drawCanvas();
    const QPoint origin = canvas->imageRect().topLeft().toPoint();
    // A horizontal line at y = 100 from x = 20 to 280, so (150, 100) is its midpoint.
    dragOn(canvas, origin + QPoint(20, 100), origin + QPoint(280, 100));
    ASSERT_EQ(session.annotations().size(), 1);
    // There is no switch back to crop mode first: applying has to flatten the open drawing by
    // itself.
    const QImage result = QImage::fromData(*editor.apply());
    // White has green 255, so a value under 120 shows that the stroke covers the pixel, with room
    // left for blending and JPEG loss.
    EXPECT_LT(qGreen(result.pixel(150, 100)), 120) << "the red line is in the picture";
}

TEST(ImageCropperWorkflow, resetBringsBackTheOpenedPictureAndEveryDefault)
{
    const QByteArray source = solidPicture({300, 200});
    EditorFixture editor(source);
    // The free rotation, the change of mode and the added element each leave something behind for
    // the reset to undo.
    setFreeRotation(editor, 15);
    QCoro::waitFor(editor.dialog->_switchMode(true));
    editor.dialog->drawSession().addElement(editor.dialog->drawSession()._newAnnotation(AnnotationTool::freehand, {5, 5}),
                                            false);
    editor.child<QAbstractButton>("reset")->click();
    // The reset finishes later than the click, so the test polls for up to 20 seconds. The base
    // must equal the opened bytes themselves, not a newly encoded copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor.dialog->state()._baseBytes == source; }, 20000));
    // The base bytes can be in place before the editor has finished, so the remaining state is
    // read once it is idle.
    EXPECT_TRUE(editor.waitIdle());
    const ImageCropperState &state = editor.dialog->state();
    EXPECT_TRUE(state._drawMode) << "the mode stays";
    EXPECT_EQ(state._appliedRotation, 0);
    EXPECT_EQ(state._filterKey, QStringLiteral("none"));
    EXPECT_TRUE(state._widthText.isEmpty());
    EXPECT_TRUE(editor.dialog->drawSession().annotations().isEmpty());
    EXPECT_FALSE(editor.dialog->drawSession().canUndo());
}

TEST(ImageCropperWorkflow, zoomStopsAtOneAndEightAndNeverUncoversTheCrop)
{
    EditorFixture editor(solidPicture({400, 300}));
    auto *zoomIn = editor.child<QAbstractButton>("zoomIn");
    auto *zoomOut = editor.child<QAbstractButton>("zoomOut");
    zoomOut->click();
    EXPECT_EQ(editor.dialog->state()._zoom, 1) << "the picture spans the crop: no zooming out";
    // Forty clicks are meant to run well past the limit. The zoom must then be exactly 8, and in
    // the same way exactly 1 on the way back.
    for (int i = 0; i < 40; ++i)
        zoomIn->click();
    EXPECT_EQ(editor.dialog->state()._zoom, 8);
    for (int i = 0; i < 40; ++i)
        zoomOut->click();
    EXPECT_EQ(editor.dialog->state()._zoom, 1);
    EXPECT_FALSE(editor.dialog->_cropModeHasChanges()) << "zoom is no edit";
}

// The caller awaits the editor; "Applica modifiche" hands the JPEG back, the close button nothing.
TEST(ImageCropperWorkflow, theCallerAwaitsTheEditedBytesOrNothing)
{
    for (const bool apply : {true, false}) {
        SCOPED_TRACE(apply ? "applied" : "closed");
        QWidget parent;
        parent.resize(1280, 800);
        parent.show();
        // A QCoro task starts running when it is called, so the dialog can open before anyone
        // awaits the result. The task is kept and awaited below, and the parent outlives it.
        QCoro::Task<std::optional<QByteArray>> editing = ImageCropperDialog::edit(solidPicture({320, 240}), &parent);
        ImageCropperDialog *editor = waitForOpenDialog<ImageCropperDialog>();
        ASSERT_NE(editor, nullptr);
        // The spy counts signals emitted after its creation, so it has to exist before the picture
        // has loaded.
        QSignalSpy loaded(editor, &ImageCropperDialog::baseLoaded);
        ASSERT_TRUE(loaded.wait(20000));
        editor->applyButton()->click(); // a job starts ...
        if (!apply)
            editor->reject(); // ... and the user closes the dialog while it runs
        // Waiting runs the event loop until the editor's coroutine ends. After a close the result
        // must be empty, even though a job had been started.
        const std::optional<QByteArray> result = QCoro::waitFor(std::move(editing));
        EXPECT_EQ(result.has_value(), apply);
        if (apply) {
            EXPECT_EQ(QImage::fromData(*result).size(), QSize(320, 240));
        }
    }
}

// A picture that does not decode, or announces more pixels than the editor takes, is named as
// such in the editor and handed back unchanged.
TEST(ImageCropperWorkflow, anUnreadablePictureSaysSoAndComesBackUnchanged)
{
    QByteArray huge = encodedPicture(QImage(QSize(64, 48), QImage::Format_RGB32), "JPEG");
    // The frame header is the marker FF C0 (2 bytes), a length (2) and the sample precision (1),
    // so height and width start 5 bytes in.
    const qsizetype size = huge.indexOf(QByteArray("\xFF\xC0", 2)) + 5; // the frame's height and width
    // Hex 4E20 is 20000, so the header announces 400 megapixels, above the 150 named in the
    // message. The compressed data is still that of a 64 x 48 picture, so it is the announced size
    // that counts.
    huge.replace(size, 4, QByteArray("\x4E\x20\x4E\x20", 4));      // 20000 x 20000
    const std::pair<QByteArray, QString> rows[] = {
        {QByteArray("definitely not a picture"), QStringLiteral("danneggiato")},
        {huge, QStringLiteral("150 megapixel")},
    };
    for (const auto &[bytes, saying] : rows) {
        SCOPED_TRACE(saying.toStdString());
        EditorFixture editor(bytes);
        auto *message = editor.child<QLabel>("cropEditorError");
        EXPECT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().contains(saying)) << message->text().toStdString();
        // The comparison also fails if apply returns nothing, since an empty optional does not
        // equal the bytes.
        EXPECT_EQ(editor.apply(), bytes);
    }
}
