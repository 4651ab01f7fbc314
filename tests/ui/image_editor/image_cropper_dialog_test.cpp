// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "editor_fixture.h"
#include "ui/image_editor/crop_editor_view.h"
#include "ui/image_editor/draw_canvas.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

namespace {

// Returns a null image when there are no bytes, so the caller's later checks run on empty data
// instead of dereferencing an empty optional. EXPECT is used because ASSERT can only return from a
// void function.
QImage decodedResult(const std::optional<QByteArray> &bytes)
{
    EXPECT_TRUE(bytes.has_value());
    return bytes ? QImage::fromData(*bytes) : QImage();
}

// A JPEG starts with the marker FF D8, and the next marker begins with FF. An empty optional
// counts as not a JPEG.
bool isJpeg(const std::optional<QByteArray> &bytes)
{
    return bytes && bytes->startsWith("\xff\xd8\xff");
}

// A picture whose quarters differ: left red, right blue; top half brighter than the bottom.
QByteArray quarteredPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // For 300 x 200 the corners come out as 255 red (top left), 255 blue (top right), 120
            // red (bottom left) and 120 blue (bottom right). Four different corners let one pixel
            // tell which turn or mirror was applied.
            const int light = y < size.height() / 2 ? 255 : 120;
            image.setPixel(x, y, x < size.width() / 2 ? qRgb(light, 0, 0) : qRgb(0, 0, light));
        }
    }
    return encodedPicture(image);
}

void drag(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    const int steps = 8;
    // Multiplying before dividing makes the last step, i = 8, land exactly on the end point. The
    // steps in between give the widget real mouse moves rather than one jump.
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(widget, from + (to - from) * i / steps);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

}

TEST(ImageCropperDialog, applyingAtOnceGivesTheSamePictureAsJpegAtFullSize)
{
    EditorFixture editor(solidPicture({640, 480}));
    const std::optional<QByteArray> result = editor.apply();
    ASSERT_TRUE(isJpeg(result));
    const QImage image = decodedResult(result);
    EXPECT_EQ(image.size(), QSize(640, 480));
    // JPEG is lossy, so colours are compared within a tolerance while the size must match exactly.
    EXPECT_NEAR(qBlue(image.pixel(320, 240)), 200, 3);
}

TEST(ImageCropperDialog, outputWidthFieldShrinksButNeverEnlarges)
{
    // Empty, zero and non-numeric texts keep the full 800 pixels, and so does 1200, which is wider
    // than the picture. The spaces around 600 are ignored and the height follows the ratio: 800 x
    // 400 becomes 600 x 300.
    const std::pair<const char *, QSize> rows[] = {
        {"", {800, 400}}, {"0", {800, 400}}, {"abc", {800, 400}}, {" 600 ", {600, 300}}, {"1200", {800, 400}},
    };
    for (const auto &[text, expected] : rows) {
        SCOPED_TRACE(text);
        EditorFixture editor(solidPicture({800, 400}));
        auto *field = editor.child<QLineEdit>("widthField");
        field->setValidator(nullptr); // let the test type what a paste could bring
        field->setText(QString::fromLatin1(text));
        // QLineEdit::setText does not emit textEdited, which stands for typing by the user, so the
        // test emits it.
        Q_EMIT field->textEdited(field->text());
        EXPECT_EQ(decodedResult(editor.apply()).size(), expected);
    }
}

TEST(ImageCropperDialog, widthChipFillsTheField)
{
    EditorFixture editor(solidPicture({800, 400}));
    editor.child<QAbstractButton>("widthChip600")->click();
    EXPECT_EQ(editor.dialog->state()._widthText, QStringLiteral("600"));
    EXPECT_EQ(decodedResult(editor.apply()).width(), 600);
}

// Dragging the crop's right edge in until it is as wide as it is high crops a square.
TEST(ImageCropperDialog, cropDraggedToASquareGivesASquarePicture)
{
    EditorFixture editor(solidPicture({800, 400}));
    CropEditorView *crop = editor.dialog->cropEditor();
    const QRectF rect = crop->cropRectOnScreen();
    // The drag starts at the middle of the right edge and ends one crop height from the left edge.
    // The crop then spans 400 x 400 pixels of the 800 x 400 source.
    drag(crop, QPoint(int(rect.right()), int(rect.center().y())), QPoint(int(rect.left() + rect.height()), int(rect.center().y())));
    EXPECT_TRUE(editor.dialog->_cropModeHasChanges());
    const QImage result = decodedResult(editor.apply());
    // The width may be slightly off because the screen coordinates are cut to whole pixels; the
    // height was not dragged, so it must be exact.
    EXPECT_NEAR(result.width(), 400, 2);
    EXPECT_EQ(result.height(), 400);
}

// The result of each button matches what the crop editor shows: red was left, bright was top.
TEST(ImageCropperDialog, mirrorsAndTurnsGiveWhatThePreviewShows)
{
    struct Row
    {
        const char *name;
        QStringList buttons;
        QSize size;
        QRgb topLeft;
    };
    // Order matters. A clockwise quarter turn brings the bottom left (120 red) to the top left and
    // the old top left to the top right, so a mirror after it shows 255 red. Mirroring first puts
    // 120 blue at the bottom left, and the turn then brings that to the top left.
    const Row rows[] = {
        {"quarter turn", {"rotate"}, {200, 300}, qRgb(120, 0, 0)},
        {"left-right mirror", {"flipHorizontal"}, {300, 200}, qRgb(0, 0, 255)},
        {"top-bottom mirror", {"flipVertical"}, {300, 200}, qRgb(120, 0, 0)},
        {"turn then mirror", {"rotate", "flipHorizontal"}, {200, 300}, qRgb(255, 0, 0)},
        {"mirror then turn", {"flipHorizontal", "rotate"}, {200, 300}, qRgb(0, 0, 120)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A new editor for each row keeps the edits of one row out of the next.
        EditorFixture editor(quarteredPicture({300, 200}));
        for (const QString &name : row.buttons)
            editor.child<QAbstractButton>(name.toLatin1().constData())->click();
        const QImage result = decodedResult(editor.apply());
        EXPECT_EQ(result.size(), row.size);
        // Sampling a few pixels inside the quarter avoids the picture's border; the tolerance of 6
        // absorbs JPEG loss.
        const QRgb corner = result.pixel(5, 5);
        EXPECT_NEAR(qRed(corner), qRed(row.topLeft), 6);
        EXPECT_NEAR(qBlue(corner), qBlue(row.topLeft), 6);
    }
}

TEST(ImageCropperDialog, filterAndAdjustmentsPreviewAndApplyTheSameMatrix)
{
    EditorFixture editor(solidPicture({64, 48}, qRgb(100, 150, 200)));
    editor.child<QAbstractButton>("filter_sepia")->click();
    EXPECT_EQ(editor.dialog->state()._filterKey, QStringLiteral("sepia"));
    const QImage sepia = decodedResult(editor.apply());
    const QRgb pixel = sepia.pixel(32, 24);
    // The usual sepia weights give red 0.393 x 100 + 0.769 x 150 + 0.189 x 200 = 192.45; green
    // (171.4) and blue (133.5) follow in the same way.
    EXPECT_NEAR(qRed(pixel), 192, 3);
    EXPECT_NEAR(qGreen(pixel), 171, 3);
    EXPECT_NEAR(qBlue(pixel), 133, 3);

    // A second editor starts without the sepia filter, so the change in red comes from the slider
    // alone.
    EditorFixture brighter(solidPicture({64, 48}, qRgb(100, 150, 200)));
    auto *slider = brighter.child<QWidget>("brightness")->findChild<QSlider *>();
    ASSERT_NE(slider, nullptr);
    slider->setValue(50);
    EXPECT_TRUE(brighter.dialog->_cropModeHasChanges());
    // Brightness 50 lifts red from 100 to 164.
    EXPECT_NEAR(qRed(decodedResult(brighter.apply()).pixel(32, 24)), 164, 3);
}
