// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "core/image/color_matrix.h"

#include <QImage>

namespace {

// Checks colour matrices and the pass that applies them to an image. A matrix holds rows of five
// numbers, one row for each output channel, with the offset in the fifth place, so entry row * 5 +
// col is the weight of one input channel. The hand-computed table pairs matrices from build() with
// an input and an expected pixel, and the preview test runs each row through apply(). Other tests
// look at the numbers of the matrix itself, at transparency and at the list of presets.
struct PixelRow
{
    const char *name;
    ColorMatrix::Values matrix;
    QRgb input;
    QRgb expected;
};

// Hand-computed from the matrix definitions: the channel sums are truncated, not rounded.
std::vector<PixelRow> handComputedRows()
{
    // Contrast 50 multiplies by 1.5 around 128, so 100 becomes 1.5 * 100 - 64 = 86. With
    // brightness 50 as well, 100 becomes 1.5 * 100 + 32 = 182, and 200 reaches 332 and is clamped
    // to 255. Sepia shows the truncation: 133.5 becomes 133.
    return {
        {"brightness 50 adds 64", ColorMatrix::build("none", 50, 0), qRgb(100, 150, 200), qRgb(164, 214, 255)},
        {"contrast 50 stretches around 128", ColorMatrix::build("none", 0, 50), qRgb(100, 100, 100), qRgb(86, 86, 86)},
        {"brightness and contrast 50 compose to +32", ColorMatrix::build("none", 50, 50), qRgb(100, 200, 100),
         qRgb(182, 255, 182)},
        {"sepia 192.45 171.4 133.5", ColorMatrix::build("sepia", 0, 0), qRgb(100, 150, 200), qRgb(192, 171, 133)},
        {"black and white 142.98", ColorMatrix::build("bw", 0, 0), qRgb(100, 150, 200), qRgb(142, 142, 142)},
        {"brightness 100 adds 128 then clamps", ColorMatrix::build("none", 100, 0), qRgb(0, 100, 200),
         qRgb(128, 228, 255)},
        {"contrast -100 flattens to 128", ColorMatrix::build("none", 0, -100), qRgb(0, 77, 255), qRgb(128, 128, 128)},
        {"negative sums clamp to 0", ColorMatrix::build("none", -100, 0), qRgb(20, 128, 200), qRgb(0, 0, 72)},
        {"warm 1.1 / 1.0 / 0.85 plus 6", ColorMatrix::build("warm", 0, 0), qRgb(100, 150, 200), qRgb(116, 156, 176)},
        {"vintage with offset 18", ColorMatrix::build("vintage", 0, 0), qRgb(100, 150, 200), qRgb(144, 163, 176)},
    };
}

}

TEST(ColorMatrix, presetsAndCompositionFollowTheirDefinitions)
{
    const ColorMatrix::Values vivid = ColorMatrix::filter("vivid");
    // Only the colour weights are compared, not offsets or alpha. The values are rounded to five
    // decimals, hence the tolerance of half a unit in the last place.
    const double expectedVivid[3][3] = {{1.35433, -0.32184, -0.03249},
                                        {-0.09567, 1.12816, -0.03249},
                                        {-0.09567, -0.32184, 1.41751}};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            EXPECT_NEAR(vivid[row * 5 + col], expectedVivid[row][col], 5e-6) << row << "," << col;
    }
    EXPECT_TRUE(ColorMatrix::isIdentity(ColorMatrix::saturation(1)));
    EXPECT_TRUE(ColorMatrix::isIdentity(ColorMatrix::filter("none")));
    // An unknown filter name gives the identity matrix and raises no error.
    EXPECT_TRUE(ColorMatrix::isIdentity(ColorMatrix::filter("no-such-filter")));
    EXPECT_TRUE(ColorMatrix::isIdentity(ColorMatrix::build("none", 0, 0)));

    // compose(a, b) applies b first: brightness +64 then contrast 1.5 gives 1.5 x + 32, not
    // 1.5 x - 64 + 64.
    const ColorMatrix::Values both = ColorMatrix::build("none", 50, 50);
    // Entry 0 is the weight of red in red and entry 4 is the red offset; entry 18 is row 3, column
    // 3, the weight of alpha in itself.
    EXPECT_DOUBLE_EQ(both[0], 1.5);
    EXPECT_DOUBLE_EQ(both[4], 32);
    EXPECT_DOUBLE_EQ(both[18], 1); // alpha row untouched
    EXPECT_DOUBLE_EQ(both[19], 0);
}

TEST(ColorMatrix, identityToleranceIsOneBillionth)
{
    ColorMatrix::Values nearly = ColorMatrix::identity();
    // Starting from 1, the first step stays below the tolerance of 1e-9 and the second goes beyond
    // it.
    nearly[6] += 1e-10;
    EXPECT_TRUE(ColorMatrix::isIdentity(nearly));
    nearly[6] += 1e-8;
    EXPECT_FALSE(ColorMatrix::isIdentity(nearly));
}

TEST(ColorMatrix, previewPassMatchesHandComputedPixels)
{
    for (const PixelRow &row : handComputedRows()) {
        SCOPED_TRACE(row.name);
        QImage image(1, 1, QImage::Format_RGB32);
        image.setPixel(0, 0, row.input);
        ColorMatrix::apply(image, row.matrix);
        // QColor::name() gives text such as #a4d6ff, so a failure shows readable colours; alpha is
        // not part of it.
        EXPECT_EQ(QColor(image.pixel(0, 0)).name().toStdString(), QColor(row.expected).name().toStdString());
    }
}

// The preview works on premultiplied pixels: a half-transparent pixel must be recoloured by its
// straight colour and keep its alpha, and a fully transparent one is left alone.
TEST(ColorMatrix, previewKeepsAlphaOfTranslucentPixels)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, qRgba(100, 150, 200, 128));
    image.setPixel(1, 0, qRgba(0, 0, 0, 0));
    ColorMatrix::apply(image, ColorMatrix::build("none", 50, 0));
    const QImage straight = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb translucent = straight.pixel(0, 0);
    EXPECT_EQ(qAlpha(translucent), 128);
    // At alpha 128 the premultiplied channels have about half the usual steps, so going there and
    // back can shift a colour by one.
    EXPECT_NEAR(qRed(translucent), 164, 1);
    EXPECT_NEAR(qGreen(translucent), 214, 1);
    EXPECT_NEAR(qBlue(translucent), 255, 1);
    // Compared exactly: brightness 50 would otherwise add 64 to the colour channels of this pixel.
    EXPECT_EQ(straight.pixel(1, 0), qRgba(0, 0, 0, 0));
}

TEST(ColorMatrix, presetsAreListedInDisplayOrder)
{
    QStringList keys;
    for (const ImageFilterPreset &preset : imageFilterPresets())
        keys << preset.key;
    // Joining the keys checks order and completeness at once, so a new preset has to be added here
    // in its place.
    EXPECT_EQ(keys.join(','), QStringLiteral("none,bw,sepia,vintage,vivid,warm,cool"));
}
