// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/image/image_edit_jobs.h"
#include "support/test_env.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QtEndian>

namespace {

// Encodes in memory, so no test touches the disk for its input. A quality of -1 leaves the choice
// to Qt's default for the format; the tests that depend on low JPEG loss pass 90 or 95 themselves.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Every pixel names its own position (red = x, green = y), so a result shows where each of
// its pixels came from.
QImage coordinatePicture(int width, int height)
{
    // Eight bits per channel limit the coding to coordinates 0 to 255, because qRgb keeps only the
    // low byte: x = 299 would read back as 43. Tests that read positions back must stay within 256
    // pixels a side; the 300 pixel wide picture below is used only for its bytes.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x, y, 77));
    }
    return image;
}

// Brings every result to one pixel format, since comparing two QImages also compares their
// formats. Bytes that Qt can't read give a null image, which is why callers check the size or
// isNull before they rely on a pixel.
QImage decoded(const QByteArray &bytes)
{
    return QImage::fromData(bytes).convertToFormat(QImage::Format_ARGB32);
}

// The eight signature bytes contain no zero, so the literal is compared in full although it is
// passed as a C string.
bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n");
}

// Start-of-image marker plus the first byte of the next marker. The kind of the next segment is
// left open, so JFIF and Exif files both match.
bool isJpeg(const QByteArray &bytes)
{
    return bytes.startsWith("\xff\xd8\xff");
}

QByteArray fixture(const QString &name)
{
    QFile file(TestEnv::fixturePath(QStringLiteral("images/") + name));
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. If the file can't be
    // opened, the failure is recorded and empty bytes go on to the caller.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray pngWithColour(QRgb colour, int width = 2, int height = 2)
{
    // Straight, not premultiplied, ARGB: a colour with alpha 128 enters the PNG with its channels
    // unrounded, so tests can expect exact values.
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return encoded(image, "PNG");
}

// The first luminance quantisation table of a baseline JPEG, in zig-zag order.
QList<int> luminanceTable(const QByteArray &jpeg)
{
    // Walks the segments from offset 2, behind the start-of-image marker. `at` must point at the
    // 0xFF of a marker: the marker code follows at +1 and the big-endian length at +2.
    for (qsizetype at = 2; at + 4 < jpeg.size();) {
        const auto marker = quint8(jpeg[at + 1]);
        const int length = qFromBigEndian<quint16>(jpeg.constData() + at + 2);
        // 0xDB marks a quantisation table segment. The low half of the byte after the length is
        // the table number, and table 0 is the one used for luminance here.
        if (marker == 0xDB && (quint8(jpeg[at + 4]) & 0x0F) == 0) {
            QList<int> table;
            // One byte per entry, as baseline tables have. The values stay in the order of the
            // file, so expected values must be listed in zig-zag order too.
            for (int i = 0; i < 64; ++i)
                table << quint8(jpeg[at + 5 + i]);
            return table;
        }
        // The length counts its own two bytes but not the two marker bytes. A table segment with
        // length 67 (2 + 1 + 64) at offset 20 therefore leads to the next marker at 89.
        at += 2 + length;
    }
    // An empty list means no table was found; the caller's size check turns that into a failure
    // before it indexes.
    return {};
}

struct GeometryRow
{
    const char *name;
    // The edges are left, top, right and bottom: the last two are positions, not a width and a
    // height. No value means no crop at all.
    std::optional<CropEdges> crop;
    double rotation;
    // No value leaves the width alone. A value is an upper limit on the width after crop and turn,
    // and the height follows in proportion.
    std::optional<int> targetWidth;
    QSize expected;
};

}

TEST(ImageEditJobs, geometryOfCropTurnsAndShrink)
{
    const QByteArray source = encoded(coordinatePicture(200, 120), "PNG");
    // Edges and sizes are rounded separately: 110.4 - 10.5 = 99.9 gives width 100, while
    // subtracting rounded edges (110 - 11) would give 99. In the last row the height is 97 * 60 /
    // 199 = 29.2, so 29. For a width counted after the turn, 120 x 200 shrinks to 60 x 100.
    const GeometryRow rows[] = {
        {"nothing", std::nullopt, 0, std::nullopt, {200, 120}},
        {"crop rounds edges and sizes", CropEdges{10.5, 20.4, 110.4, 60.6}, 0, std::nullopt, {100, 40}},
        {"360 is no turn", std::nullopt, 360, std::nullopt, {200, 120}},
        {"720 is no turn", std::nullopt, 720, std::nullopt, {200, 120}},
        {"90 swaps the sides", std::nullopt, 90, std::nullopt, {120, 200}},
        {"270 swaps the sides", std::nullopt, 270, std::nullopt, {120, 200}},
        {"-90 is 270", std::nullopt, -90, std::nullopt, {120, 200}},
        {"equal width keeps the size", std::nullopt, 0, 200, {200, 120}},
        {"larger width never enlarges", std::nullopt, 0, 1200, {200, 120}},
        {"smaller width shrinks in proportion", std::nullopt, 0, 150, {150, 90}},
        {"width is counted after the turn", std::nullopt, 90, 60, {60, 100}},
        {"width is counted after the crop", CropEdges{0, 0, 100, 100}, 0, 100, {100, 100}},
        {"odd proportions round the height", CropEdges{0, 0, 199, 97}, 0, 60, {60, 29}},
    };
    for (const GeometryRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Fields left out keep their defaults, so each row exercises only crop, turn and width.
        // PNG output is requested so that the format check below has one answer for all rows.
        EditTask task{.bytes = source, .crop = row.crop, .rotation = row.rotation, .targetWidth = row.targetWidth,
                      .png = true};
        const QByteArray result = ImageEditJobs::_performEdits(task);
        ASSERT_TRUE(isPng(result));
        EXPECT_EQ(decoded(result).size(), row.expected);
    }
}

// Crop at x 11, y 20 (halves away from zero), then mirrors, then the quarter turn: each
// corner of the result must come from the expected source pixel.
TEST(ImageEditJobs, pixelsLandWhereCropMirrorsAndTurnsPutThem)
{
    struct Row
    {
        const char *name;
        bool flipH;
        bool flipV;
        double rotation;
        // Source position, x then y, of the pixel expected in that corner of the result. The two
        // top corners together tell all eight combinations of mirroring and quarter turns apart.
        QPoint topLeftFrom;
        QPoint topRightFrom;
    };
    // The crop keeps source x 11..110 and y 20..59.
    const Row rows[] = {
        {"plain crop", false, false, 0, {11, 20}, {110, 20}},
        {"left-right mirror", true, false, 0, {110, 20}, {11, 20}},
        {"top-bottom mirror", false, true, 0, {11, 59}, {110, 59}},
        {"quarter turn clockwise", false, false, 90, {11, 59}, {11, 20}},
        {"half turn", false, false, 180, {110, 59}, {11, 59}},
        {"three quarters", false, false, 270, {110, 20}, {110, 59}},
        {"mirror then quarter turn", true, false, 90, {110, 59}, {110, 20}},
    };
    const QByteArray source = encoded(coordinatePicture(200, 120), "PNG");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The bottom edge 60.4 gives a height of exactly 40, so the last source row kept is 59. In
        // the row with mirror and turn the order matters: mirroring first puts source (110, 59) at
        // the bottom left, and the clockwise turn lifts it to the top left. Turning first would
        // leave (11, 20) there.
        EditTask task{.bytes = source, .crop = CropEdges{10.5, 20.4, 110.4, 60.4}, .flipH = row.flipH,
                      .flipV = row.flipV, .rotation = row.rotation, .png = true};
        const QImage result = decoded(ImageEditJobs::_performEdits(task));
        // Must come before the pixel reads, which need valid coordinates and so an image that
        // isn't null.
        ASSERT_FALSE(result.isNull());
        const QRgb topLeft = result.pixel(0, 0);
        const QRgb topRight = result.pixel(result.width() - 1, 0);
        // Red and green are the source coordinates written by coordinatePicture, so the colour is
        // compared as a point.
        EXPECT_EQ(QPoint(qRed(topLeft), qGreen(topLeft)), row.topLeftFrom);
        EXPECT_EQ(QPoint(qRed(topRight), qGreen(topRight)), row.topRightFrom);
    }
}

// The job's pass and the preview's pass must give the same pixel, and both the hand-computed one.
TEST(ImageEditJobs, colourPassMatchesThePreviewAndHandComputedValues)
{
    struct Row
    {
        const char *name;
        QString filter;
        double brightness;
        double contrast;
        QRgb input;
        QRgb expected;
    };
    // Brightness 50 adds 64, and 200 + 64 is clamped to 255. Contrast 50 stretches around 128 by
    // 1.5: 128 - 28 * 1.5 = 86. With both, brightness goes first: (164 - 128) * 1.5 + 128 = 182,
    // where the opposite order would give 150.
    const Row rows[] = {
        {"brightness 50", "none", 50, 0, qRgb(100, 150, 200), qRgb(164, 214, 255)},
        {"contrast 50", "none", 0, 50, qRgb(100, 100, 100), qRgb(86, 86, 86)},
        {"both at 50", "none", 50, 50, qRgb(100, 200, 100), qRgb(182, 255, 182)},
        {"sepia", "sepia", 0, 0, qRgb(100, 150, 200), qRgb(192, 171, 133)},
        {"black and white", "bw", 0, 0, qRgb(100, 150, 200), qRgb(142, 142, 142)},
        {"cool", "cool", 0, 0, qRgb(100, 150, 200), qRgb(88, 150, 229)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both passes get the same matrix, so a difference between them can only come from how
        // they apply it.
        const ColorMatrix::Values matrix = ColorMatrix::build(row.filter, row.brightness, row.contrast);
        EditTask task{.bytes = pngWithColour(row.input), .matrix = matrix, .png = true};
        // The last pixel of the 2 x 2 picture, so the pass has to reach the final row and column
        // as well.
        const QRgb fromJob = decoded(ImageEditJobs::_performEdits(task)).pixel(1, 1);
        QImage preview(1, 1, QImage::Format_RGB32);
        preview.setPixel(0, 0, row.input);
        // Changes the preview image in place, while the job returns new encoded bytes.
        ColorMatrix::apply(preview, matrix);
        // The name has the form #rrggbb without alpha, so the two image formats compare alike and
        // a failure prints readable colours.
        EXPECT_EQ(QColor(fromJob).name().toStdString(), QColor(row.expected).name().toStdString());
        EXPECT_EQ(QColor(preview.pixel(0, 0)).name().toStdString(), QColor(row.expected).name().toStdString());
    }
}

TEST(ImageEditJobs, colourPassKeepsAlphaAndAddsOffsetsWhateverTheAlpha)
{
    // Shows that the offset goes on the straight colour. Added to premultiplied values, red would
    // be 100 * 128 / 255 = 50, plus 64 = 114, which turns back into about 227 instead of 164.
    EditTask task{.bytes = pngWithColour(qRgba(100, 150, 200, 128)), .matrix = ColorMatrix::build("none", 50, 0),
                  .png = true};
    // RGBA8888 fixes the byte order in memory to red, green, blue, alpha on every platform, which
    // the four indexes below depend on. decoded() would give an order that varies with the
    // machine's endianness.
    const QImage result = QImage::fromData(ImageEditJobs::_performEdits(task)).convertToFormat(QImage::Format_RGBA8888);
    const uchar *pixel = result.constScanLine(0);
    EXPECT_EQ(pixel[0], 164);
    EXPECT_EQ(pixel[1], 214);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[3], 128);
}

// An offset of -1e-8 on every channel is a real matrix: the pass runs and truncation takes one
// level off each channel. At -1e-10 the matrix counts as the identity and nothing changes.
TEST(ImageEditJobs, colourPassRunsOnlyForMatricesBeyondTheIdentityTolerance)
{
    for (const auto &[offset, expected] : {std::pair{-1e-10, 100}, std::pair{-1e-8, 99}}) {
        ColorMatrix::Values matrix = ColorMatrix::identity();
        // Positions 4, 9 and 14 end the red, green and blue rows of five values each; they hold
        // the constant added to the channel. 100 - 0.00000001 is just below 100 and truncates to
        // 99.
        matrix[4] = matrix[9] = matrix[14] = offset;
        EditTask task{.bytes = pngWithColour(qRgb(100, 100, 100)), .matrix = matrix, .png = true};
        EXPECT_EQ(qRed(decoded(ImageEditJobs::_performEdits(task)).pixel(0, 0)), expected) << offset;
    }
}

TEST(ImageEditJobs, jpegAtQualityNinetyUnlessPngIsAsked)
{
    const QByteArray png = encoded(coordinatePicture(64, 48), "PNG");
    // Only the bytes are set: with no edit requested the job still decodes and encodes again, and
    // JPEG is the default output.
    const QByteArray asJpeg = ImageEditJobs::_performEdits(EditTask{.bytes = png});
    ASSERT_TRUE(isJpeg(asJpeg)) << "no edit at all still re-encodes as JPEG";
    EXPECT_EQ(decoded(asJpeg).size(), QSize(64, 48));
    // libjpeg's base luminance table scaled for quality 90: (q * 20 + 50) / 100.
    const int base[8] = {16, 11, 12, 14, 12, 10, 16, 14}; // the first eight entries, zig-zag order
    const QList<int> table = luminanceTable(asJpeg);
    // Stops the test here if no table was found, since the loop below indexes into it.
    ASSERT_EQ(table.size(), 64);
    // Integer division, as in libjpeg: the first entry is (16 * 20 + 50) / 100 = 3 and the second
    // (11 * 20 + 50) / 100 = 2. At quality 89 the factor would be 22 and the first entry 4.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(table[i], (base[i] * 20 + 50) / 100) << i;

    const QByteArray asPng = ImageEditJobs::_performEdits(EditTask{.bytes = png, .png = true});
    ASSERT_TRUE(isPng(asPng));
    EXPECT_EQ(decoded(asPng), decoded(png)) << "PNG is lossless: every pixel comes back exactly";
}

// GIF with a transparent palette entry and PNG with alpha: PNG keeps the transparency, JPEG
// (which has none) lays the picture on white instead of exposing the hidden colour.
TEST(ImageEditJobs, transparentPicturesStayTransparentInPngAndTurnWhiteInJpeg)
{
    QImage halfTransparent(20, 10, QImage::Format_ARGB32);
    // The hidden colour is black on purpose: if the alpha were merely dropped, the JPEG would show
    // black where white is expected.
    halfTransparent.fill(qRgba(0, 0, 0, 0));
    for (int y = 0; y < 10; ++y) {
        // Only columns 10 to 19 become opaque blue, so (2, 2) lies in the transparent half and
        // (15, 5) in the opaque one.
        for (int x = 10; x < 20; ++x)
            halfTransparent.setPixel(x, y, qRgb(0, 0, 255));
    }
    struct Row
    {
        const char *name;
        QByteArray bytes;
        QPoint transparentAt;
        QPoint opaqueAt;
        QRgb opaque;
    };
    const Row rows[] = {
        {"png", encoded(halfTransparent, "PNG"), {2, 2}, {15, 5}, qRgb(0, 0, 255)},
        {"gif", fixture(QStringLiteral("palette.gif")), {2, 2}, {25, 10}, qRgb(0, 0xC0, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row runs twice on the same bytes, and only the output format differs between the
        // runs.
        const QImage png = decoded(ImageEditJobs::_performEdits(EditTask{.bytes = row.bytes, .png = true}));
        EXPECT_EQ(qAlpha(png.pixel(row.transparentAt)), 0);
        // Compares alpha as well, because qRgb builds a colour with alpha 255.
        EXPECT_EQ(png.pixel(row.opaqueAt), row.opaque);

        const QImage jpeg = decoded(ImageEditJobs::_performEdits(EditTask{.bytes = row.bytes}));
        const QRgb white = jpeg.pixel(row.transparentAt);
        // JPEG is lossy, so nearly white has to be enough; exposed black would still be far below
        // 250.
        EXPECT_GE(qRed(white), 250);
        EXPECT_GE(qGreen(white), 250);
        EXPECT_GE(qBlue(white), 250);
    }
}

// A phone picture stored sideways with an orientation tag is edited as it is shown: upright.
TEST(ImageEditJobs, exifOrientationIsAppliedOnceLikeTheScreenShowsIt)
{
    const QByteArray sideways = fixture(QStringLiteral("oriented.jpg")); // stored 60x40, red | blue
    const QImage result = decoded(ImageEditJobs::_performEdits(EditTask{.bytes = sideways, .png = true}));
    // A quarter turn swaps 60 x 40 into 40 x 60. Applying the orientation a second time would
    // bring 60 x 40 back and fail here.
    ASSERT_EQ(result.size(), QSize(40, 60));
    // The middle column is read near both ends. Red above blue also fixes the direction of the
    // turn, which the size alone can't tell.
    EXPECT_GT(qRed(result.pixel(20, 5)), 200) << "red on top";
    EXPECT_GT(qBlue(result.pixel(20, 55)), 200) << "blue below";

    // The display path has to agree with the edit path, or crop edges chosen on the screen would
    // refer to a differently turned picture.
    const DecodedPicture shown = ImageEditJobs::decodeForDisplay(sideways, 2048, 128);
    EXPECT_EQ(shown.image.size(), QSize(40, 60));
    EXPECT_GT(qRed(shown.image.pixel(20, 5)), 200);
}

// A JPEG whose frame header announces another size (the height and width of the SOF0 segment).
QByteArray withAnnouncedSize(QByteArray jpeg, int width, int height)
{
    // The length 2 is given explicitly for the raw marker bytes. The parameter is a copy, so the
    // caller's JPEG keeps its true size and can serve the other rows.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    const qsizetype at = frame + 5; // marker, segment length, sample precision
    // Height comes before width, each as two bytes with the high one first: 20000 is 0x4E20,
    // written as 0x4E and 0x20.
    jpeg[at] = char(height >> 8);
    jpeg[at + 1] = char(height & 0xFF);
    jpeg[at + 2] = char(width >> 8);
    jpeg[at + 3] = char(width & 0xFF);
    return jpeg;
}

TEST(ImageEditJobs, undecodableBytesComeBackUnchangedAndAreReportedForDisplay)
{
    const QByteArray jpeg = encoded(coordinatePicture(300, 200), "JPEG", 90);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        // Separates a picture refused for its size from one that can't be read; both come with an
        // error text and a null image.
        bool tooLarge;
    };
    const Row rows[] = {
        {"not a picture", QByteArray("this is not a picture at all"), false},
        {"truncated JPEG", jpeg.left(jpeg.size() / 2), false},
        {"empty", QByteArray(), false},
        // 400 megapixels announced by a 10 KB file: refused before memory is taken for it.
        {"announces 20000 x 20000", withAnnouncedSize(jpeg, 20000, 20000), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A mirror and a smaller width are requested, yet the input comes back byte for byte,
        // empty input included. A caller therefore can't assume that the result is a JPEG or a
        // PNG.
        EXPECT_EQ(ImageEditJobs::_performEdits(EditTask{.bytes = row.bytes, .flipH = true, .targetWidth = 10}), row.bytes);
        EXPECT_EQ(ImageEditJobs::_rotateFree(RotateTask{.bytes = row.bytes, .angle = 30}), row.bytes);
        const DecodedPicture shown = ImageEditJobs::decodeForDisplay(row.bytes, 2048, 128);
        EXPECT_TRUE(shown.image.isNull());
        EXPECT_FALSE(shown.error.isEmpty());
        EXPECT_EQ(shown.tooLarge, row.tooLarge);
    }
}

TEST(ImageEditJobs, cropOutsideThePictureFailsWithAText)
{
    // The crop starts at 20 in a picture 10 pixels wide, so no pixel is left to keep. Unlike
    // unreadable bytes, this ends in an exception and not in the unchanged input.
    const EditTask task{.bytes = pngWithColour(qRgb(1, 2, 3), 10, 10), .crop = CropEdges{20, 20, 30, 30}};
    try {
        ImageEditJobs::_performEdits(task);
        // Reached only when the call returns normally; without this line a job that throws nothing
        // would pass.
        ADD_FAILURE() << "no error";
    } catch (const ImageJobError &error) {
        EXPECT_FALSE(error.message().isEmpty());
    }
}

TEST(ImageEditJobs, freeRotationGrowsTheCanvasAndFillsCornersWithWhite)
{
    struct Row
    {
        const char *name;
        QSize source;
        double angle;
        QSize expected;
    };
    // The canvas is the rounded bounding box, w * cos + h * sin by w * sin + h * cos. At -30
    // degrees that is 173.2 + 50 = 223 by 100 + 86.6 = 187. At 0.01 degrees the width is 100.02,
    // which stays 100; rounding up would add a pixel.
    const Row rows[] = {
        {"45 degrees", {100, 100}, 45, {141, 141}},
        {"a hundredth of a degree", {100, 100}, 0.01, {100, 100}},
        {"quarter turn of a wide picture", {200, 100}, 90, {100, 200}},
        {"-30 degrees", {200, 100}, -30, {223, 187}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage source(row.source, QImage::Format_RGB32);
        source.fill(qRgb(200, 30, 30));
        // The input is a JPEG but the result must be PNG: free rotation has its own output format
        // and no flag for it.
        const QByteArray bytes = ImageEditJobs::_rotateFree(RotateTask{encoded(source, "JPEG", 95), row.angle});
        ASSERT_TRUE(isPng(bytes));
        const QImage result = decoded(bytes);
        EXPECT_EQ(result.size(), row.expected);
        // decoded() always yields a format with alpha, so the alpha value of the corner decides.
        EXPECT_FALSE(result.hasAlphaChannel() && qAlpha(result.pixel(0, 0)) != 255) << "opaque everywhere";
        // The centre stays inside the picture at every angle. The tolerance of 3 covers the loss
        // in the JPEG source.
        const QRgb centre = result.pixel(result.width() / 2, result.height() / 2);
        EXPECT_NEAR(qRed(centre), 200, 3);
        EXPECT_NEAR(qGreen(centre), 30, 3);
        // At 45 degrees the corners of the 141 x 141 canvas lie outside the turned square, so they
        // must be pure fill. At 90 degrees the picture itself covers them.
        if (row.angle == 45) {
            EXPECT_EQ(result.pixel(0, 0), qRgb(255, 255, 255));
            EXPECT_EQ(result.pixel(140, 140), qRgb(255, 255, 255));
        }
    }
}

TEST(ImageEditJobs, jobsRunOffTheCallingThreadAndHandBackTheirBytes)
{
    const QByteArray source = encoded(coordinatePicture(80, 60), "PNG");
    const EditTask task{.bytes = source, .rotation = 90, .png = true};
    // waitFor runs an event loop until the task is done. Comparing the bytes with the direct call
    // shows that the asynchronous route changes nothing in the result.
    EXPECT_EQ(QCoro::waitFor(ImageEditJobs::performEdits(task)), ImageEditJobs::_performEdits(task));
    const QByteArray rotated = QCoro::waitFor(ImageEditJobs::rotateFree(RotateTask{source, 10}));
    // 80 * 0.985 + 60 * 0.174 = 89.2 and 80 * 0.174 + 60 * 0.985 = 73.0, rounded to 89 x 73.
    EXPECT_EQ(decoded(rotated).size(), QSize(89, 73));
    const DecodedPicture shown = QCoro::waitFor(ImageEditJobs::decodeForDisplayAsync(source, 40, 20));
    // The main image keeps the full source size; only the preview (60 * 40 / 80 = 30 high) and the
    // thumbnail follow the two limits.
    EXPECT_EQ(shown.image.size(), QSize(80, 60));
    EXPECT_EQ(shown.preview.size(), QSize(40, 30));
    EXPECT_EQ(shown.thumbnail.width(), 20);
}

TEST(ImageEditJobs, encodePngKeepsEveryPixelAndAlpha)
{
    QImage painted(33, 7, QImage::Format_ARGB32); // odd width: rows are padded in a QImage
    for (int y = 0; y < 7; ++y) {
        // The factors keep red at 224 or less and green at 180 or less, so nothing wraps. Odd
        // columns are opaque and even ones have alpha 60, which puts both cases side by side in
        // each row.
        for (int x = 0; x < 33; ++x)
            painted.setPixel(x, y, qRgba(x * 7, y * 30, 90, x % 2 ? 255 : 60));
    }
    // Premultiplied input makes the encoder divide the alpha out again, as PNG stores straight
    // colour.
    const QByteArray bytes = ImageEditJobs::encodePng(painted.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    ASSERT_TRUE(isPng(bytes));
    const QImage back = decoded(bytes);
    ASSERT_EQ(back.size(), painted.size());
    // Steps of 5 alternate between even and odd columns, so both alpha values are sampled.
    for (int x = 0; x < 33; x += 5) {
        EXPECT_EQ(qAlpha(back.pixel(x, 3)), qAlpha(painted.pixel(x, 3)));
        // At alpha 60 one premultiplied level stands for 255 / 60 = 4.25 levels of colour. Red 70
        // is held as 16 and comes back as 68, hence the tolerance of 3; opaque pixels must be
        // exact.
        EXPECT_NEAR(qRed(back.pixel(x, 3)), qRed(painted.pixel(x, 3)), x % 2 ? 0 : 3);
    }
}

// The screen copy is written straight in QImage's own byte order: every channel must land in
// its place, for opaque pictures (RGB32) and for pictures with alpha (premultiplied ARGB32).
TEST(ImageEditJobs, decodeForDisplayKeepsEveryChannelInItsPlace)
{
    QImage opaque(300, 200, QImage::Format_RGB32);
    // Three clearly different channel values, so that any swap of two channels changes the colour.
    opaque.fill(qRgb(200, 100, 30));
    // A stripe in row 50 only, which shows that rows and columns are placed correctly and not just
    // filled with one colour.
    for (int x = 0; x < 100; ++x)
        opaque.setPixel(x, 50, qRgb(10, 220, 140));
    const DecodedPicture shown = ImageEditJobs::decodeForDisplay(encoded(opaque, "PNG"), 150, 30);
    ASSERT_TRUE(shown.error.isEmpty());
    EXPECT_EQ(shown.image.format(), QImage::Format_RGB32);
    EXPECT_EQ(shown.image.pixel(5, 50), qRgb(10, 220, 140));
    EXPECT_EQ(shown.image.pixel(250, 150), qRgb(200, 100, 30));
    EXPECT_EQ(shown.preview.size(), QSize(150, 100));
    // Preview pixel (120, 80) corresponds to source (240, 160), far from the stripe, so scaling
    // mixes in no other colour and the value is exact.
    EXPECT_EQ(shown.preview.pixel(120, 80), qRgb(200, 100, 30));
    EXPECT_EQ(shown.thumbnail.width(), 30);
    EXPECT_EQ(shown.thumbnail.pixel(25, 18), qRgb(200, 100, 30));

    QImage translucent(300, 200, QImage::Format_ARGB32);
    // At alpha 128 a premultiplied level covers about two levels of colour, which is the tolerance
    // used below.
    translucent.fill(qRgba(40, 160, 240, 128));
    const DecodedPicture withAlpha = ImageEditJobs::decodeForDisplay(encoded(translucent, "PNG"), 150, 30);
    ASSERT_TRUE(withAlpha.error.isEmpty());
    EXPECT_EQ(withAlpha.image.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(withAlpha.preview.format(), QImage::Format_ARGB32_Premultiplied);
    for (const QImage &image : {withAlpha.image, withAlpha.preview, withAlpha.thumbnail}) {
        // pixelColor divides the alpha out again, so the channels can be compared with the
        // straight colour put in. The raw premultiplied red would be about 20, not 40.
        const QColor colour = image.pixelColor(image.width() / 2, image.height() / 2);
        EXPECT_EQ(colour.alpha(), 128);
        EXPECT_NEAR(colour.red(), 40, 2);
        EXPECT_NEAR(colour.green(), 160, 2);
        EXPECT_NEAR(colour.blue(), 240, 2);
    }
}

// An opaque painted picture (drawings flattened into a photo) is read in place and saved
// without an alpha channel, every pixel exact.
TEST(ImageEditJobs, encodePngOfAnOpaquePictureKeepsEveryPixelWithoutAlpha)
{
    const QImage painted = coordinatePicture(41, 9);
    const QByteArray bytes = ImageEditJobs::encodePng(painted);
    ASSERT_TRUE(isPng(bytes));
    // Read without decoded(), whose conversion to ARGB32 would add the alpha channel that the next
    // line denies.
    const QImage back = QImage::fromData(bytes);
    EXPECT_FALSE(back.hasAlphaChannel());
    // Equality needs equal formats, so the result is first brought to the RGB32 of the painted
    // picture.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), painted);
}
