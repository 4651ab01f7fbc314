// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

// A filled glyph's mark stays visible whatever colour the glyph is drawn in: white on a coloured
// glyph (a toast's check), and cut out of a light one (the white icons of dialog headers and
// buttons), where a white mark would vanish into the white glyph.
TEST(AppIcons, aFilledGlyphsMarkStaysVisibleOnALightGlyph)
{
    using AppIcons::Glyph;
    // A point on the mark and one on the glyph's body, on the 24-unit grid.
    const struct
    {
        Glyph glyph;
        QPointF mark, body;
    } glyphs[] = {
        {Glyph::checkCircle, {10.5, 15.3}, {12, 4}},
        {Glyph::errorCircle, {12, 10}, {12, 4}},
        {Glyph::infoCircle, {12, 14}, {6, 12}},
        {Glyph::warning, {12, 11.5}, {6, 19}},
    };
    const QColor white = Qt::white;
    const QColor danger = AppTheme::color(AppColors::danger);
    for (const auto &g : glyphs) {
        for (const QColor &color : {white, danger}) {
            SCOPED_TRACE(std::to_string(int(g.glyph)) + " in " + color.name().toStdString());
            const QImage image = AppIcons::pixmap(g.glyph, color, 48, 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
            const QColor mark = image.pixelColor((g.mark * 2).toPoint());
            const QColor body = image.pixelColor((g.body * 2).toPoint());
            EXPECT_EQ(body.alpha(), 255);
            EXPECT_EQ(body.rgb(), color.rgb());
            if (color == white) {
                EXPECT_LT(mark.alpha(), 40) << "cut out";
            } else {
                EXPECT_EQ(mark.alpha(), 255);
                EXPECT_EQ(mark.rgb(), white.rgb());
            }
        }
    }
}
