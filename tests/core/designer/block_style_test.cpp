// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/block_style.h"

#include <gtest/gtest.h>

using namespace BlockStyle;

namespace {

// Checks the path from a block's stored properties to what is drawn. Colour texts and numbers are
// read first, Borders::of turns them into four sides and a radius, and BorderPlan::of turns those
// sides and a size into one rounded stroke, straight strokes or dots. The helpers below build
// either end of that path, so a border plan can be tested without a block. Expected coordinates
// are exact, because the numbers used have exact binary values.
MailBlock block(const OrderedJson &properties, const QString &type = BlockType::text)
{
    return MailBlock(QStringLiteral("B"), type, properties);
}

// Sets the four sides alike. The default colour is opaque black because a side with zero alpha
// would be left out of the plan.
Borders allSides(double width, const char *style, double radius = 0, QRgb colour = 0xFF000000)
{
    Borders borders;
    for (BorderSide &side : borders.sides)
        side = {width, colour, QString::fromLatin1(style)};
    borders.radius = radius;
    return borders;
}

// Stops at the end of the list, so a plan with too few strokes gives a shorter result and a failed
// comparison instead of an index out of range.
QList<double> lengths(const QList<BorderPlan::Stroke> &strokes, int count)
{
    QList<double> out;
    for (int i = 0; i < count && i < strokes.size(); ++i)
        out.append(strokes[i].line.length());
    return out;
}

}

// Six digits get an opaque alpha, eight digits carry their own alpha first, and text that is not
// hexadecimal gives 0.
TEST(BlockStyleTest, colourTextsReadAsOpaqueRgbOrArgb)
{
    const struct {
        const char *text;
        QRgb expected;
    } rows[] = {
        {"#3B82F6", 0xFF3B82F6}, {"3b82f6", 0xFF3B82F6}, {"##3B82F6", 0xFF3B82F6},
        {"#803B82F6", 0x803B82F6}, {"#ABC", 0x00000ABC}, {"", 0}, {"red", 0}, {"#GG0000", 0},
        {"1FF3B82F6", 0xFF3B82F6}, // more than eight digits: the low 32 bits
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(parseColor(QString::fromLatin1(row.text)), row.expected);
    }
    // Three digits are not widened as in CSS: they are the plain number 0xABC, so the alpha byte
    // stays 0 and the colour is transparent.
    EXPECT_EQ(qAlpha(parseColor(QStringLiteral("#ABC"))), 0);
}

// The fallback of 14 is used for unreadable text, null and a missing key, and also for true, which
// must not count as 1.
TEST(BlockStyleTest, numbersAreReadFromIntegersRealsAndNumberTexts)
{
    const MailBlock b = block({{"a", 18}, {"b", 18.5}, {"c", "18"}, {"d", "grande"}, {"e", nullptr}, {"f", true}});
    EXPECT_EQ(number(b, "a", 14), 18);
    EXPECT_EQ(number(b, "b", 14), 18.5);
    EXPECT_EQ(number(b, "c", 14), 18);
    EXPECT_EQ(number(b, "d", 14), 14);
    EXPECT_EQ(number(b, "e", 14), 14);
    EXPECT_EQ(number(b, "f", 14), 14);
    EXPECT_EQ(number(b, "missing", 14), 14);
}

TEST(BlockStyleTest, bordersOfABlockAndTheButtonsSquareWrapper)
{
    const OrderedJson props = {{"borderLeftWidth", 2}, {"borderLeftColor", "#FF0000"}, {"borderLeftStyle", "dashed"},
                               {"borderRadius", 20}};
    const Borders text = Borders::of(block(props));
    // Index 3 is the left side and index 0 the top. A side without properties gets width 0, colour
    // 0 and the style "solid".
    EXPECT_EQ(text.sides[3], (BorderSide{2, 0xFFFF0000, QStringLiteral("dashed")}));
    EXPECT_EQ(text.sides[0], (BorderSide{0, 0, QStringLiteral("solid")}));
    EXPECT_EQ(text.radius, 20);
    // The same properties on a button give radius 0, although borderRadius is 20.
    EXPECT_EQ(Borders::of(block(props, BlockType::button)).radius, 0);
}

TEST(BlockStyleTest, equalSolidSidesWithARadiusAreOneRoundedStroke)
{
    const BorderPlan plan = BorderPlan::of(allSides(2, "solid", 8), QSizeF(100, 50));
    ASSERT_TRUE(plan.rounded.has_value());
    // A stroke is centred on its line, so the rectangle moves in by half the width: 2 / 2 = 1 on
    // each edge turns 100 x 50 into 98 x 48. The radius shrinks by the same amount, 8 - 1 = 7.
    EXPECT_EQ(plan.rounded->rect, QRectF(1, 1, 98, 48));
    EXPECT_EQ(plan.rounded->radius, 7);
    EXPECT_EQ(plan.rounded->width, 2);
    EXPECT_TRUE(plan.strokes.isEmpty());

    // One dashed side: four straight sides, corners not rounded.
    Borders mixed = allSides(2, "solid", 8);
    // The dashed right side adds several strokes in the middle of the list, so the checks below
    // use the first and the last stroke instead of fixed indexes.
    mixed.sides[1].style = QStringLiteral("dashed");
    const BorderPlan sides = BorderPlan::of(mixed, QSizeF(100, 50));
    EXPECT_FALSE(sides.rounded.has_value());
    EXPECT_EQ(sides.strokes.first().line, QLineF(0, 1, 100, 1));     // top, left to right
    EXPECT_EQ(sides.strokes.last().line, QLineF(1, 50, 1, 0));       // left, bottom to top
    // Without a radius, equal sides are drawn side by side too.
    EXPECT_EQ(BorderPlan::of(allSides(2, "solid"), QSizeF(100, 50)).strokes.size(), 4);
}

TEST(BlockStyleTest, dashesAndDotsFollowTheWidth)
{
    // The side is 23 px long, which is no multiple of the steps used here, so each pattern also
    // shows what happens at its end.
    const auto topOnly = [](double width, const char *style) {
        Borders borders;
        borders.sides[0] = {width, 0xFF000000, QString::fromLatin1(style)};
        return BorderPlan::of(borders, QSizeF(23, 40));
    };
    // 1 px dashed: 5 px dashes and gaps; the last dash is cut at the end (23 = 5+5+5+5+3).
    const BorderPlan thin = topOnly(1, "dashed");
    EXPECT_EQ(lengths(thin.strokes, 3), (QList<double>{5, 5, 3}));
    EXPECT_EQ(thin.strokes.size(), 3);
    // Dashes start every 10 px and lie half the width, 0.5 px, below the edge.
    EXPECT_EQ(thin.strokes[1].line.p1(), QPointF(10, 0.5));
    // 4 px dashed: 8 px dashes every 16 px.
    const BorderPlan thick = topOnly(4, "dashed");
    // The second dash starts at 16 and would end at 24, so it is cut to 23 - 16 = 7.
    EXPECT_EQ(lengths(thick.strokes, 2), (QList<double>{8, 7}));
    EXPECT_EQ(thick.strokes[1].line.p1().x(), 16);
    // 2 px dotted: dots of diameter 2 every 5 px, the first on the start.
    const BorderPlan dotted = topOnly(2, "dotted");
    // The centres are at 0, 5, 10, 15 and 20; the next one, 25, would lie past the end.
    ASSERT_EQ(dotted.dots.size(), 5);
    EXPECT_EQ(dotted.dots[0].centre, QPointF(0, 1));
    EXPECT_EQ(dotted.dots[1].centre, QPointF(5, 1));
    EXPECT_EQ(dotted.dots[0].diameter, 2);
    // Any other style: dashes of the width with gaps of 1.5 times the width.
    const BorderPlan other = topOnly(2, "double");
    EXPECT_EQ(lengths(other.strokes, 1), QList<double>{2});
    // A dash of 2 and a gap of 3 put the second dash at 5.
    EXPECT_EQ(other.strokes[1].line.p1().x(), 5);
}

TEST(BlockStyleTest, invisibleSidesAreNotDrawn)
{
    Borders borders;
    borders.sides[0] = {3, 0x00FF0000, QStringLiteral("solid")}; // transparent colour
    borders.sides[1] = {0, 0xFFFF0000, QStringLiteral("solid")}; // no width
    EXPECT_TRUE(BorderPlan::of(borders, QSizeF(50, 50)).isEmpty());
    borders.sides[2] = {1, 0xFFFF0000, QStringLiteral("solid")};
    const BorderPlan plan = BorderPlan::of(borders, QSizeF(50, 50));
    ASSERT_EQ(plan.strokes.size(), 1);
    // The bottom side runs from right to left, at 50 - 0.5 = 49.5.
    EXPECT_EQ(plan.strokes[0].line, QLineF(50, 49.5, 0, 49.5));
}
