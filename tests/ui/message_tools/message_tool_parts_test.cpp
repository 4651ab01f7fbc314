// SPDX-License-Identifier: GPL-3.0-or-later
// Size changes of the dialogs' texts, for fonts sized in points and in pixels (the application's
// own font is sized in pixels, where a point size reads as -1).
#include "ui/widgets/message_tool_parts.h"

#include <gtest/gtest.h>

TEST(MessageToolPartsTest, sizeChangesApplyToPointAndPixelFonts)
{
    QFont pixels;
    pixels.setPixelSize(14);
    QFont points;
    points.setPointSizeF(10);
    const struct
    {
        QFont font;
        qreal change;
        int pixelSize;      // -1: sized in points
        qreal pointSize;    // -1: sized in pixels
    } rows[] = {
        {pixels, 16, 35, -1},  // the score's number
        {pixels, -1.5, 12, -1},
        {pixels, 0, 14, -1},
        {pixels, -40, 1, -1},  // never below one pixel
        {points, 2, -1, 12},
        {points, -0.5, -1, 9.5},
    };
    for (const auto &row : rows) {
        const QFont font = MessageToolParts::resized(row.font, row.change);
        EXPECT_EQ(font.pixelSize(), row.pixelSize) << row.change;
        EXPECT_DOUBLE_EQ(font.pointSizeF(), row.pointSize) << row.change;
    }
    // The labels take the changed size with their weight.
    QLabel *label = MessageToolParts::text(QStringLiteral("1.0"), QFont::Black, 16);
    EXPECT_EQ(label->font().weight(), QFont::Black);
    EXPECT_EQ(label->font(), [&] {
        QFont expected = MessageToolParts::resized(QLabel().font(), 16);
        expected.setWeight(QFont::Black);
        return expected;
    }());
    delete label;
}
