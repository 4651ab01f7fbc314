// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLabel>
#include <gtest/gtest.h>

#include "ui/theme/app_theme.h"
#include "ui/widgets/message_dialog.h"

namespace {

// Opaque pixels of `image` within `tolerance` of `color` on every channel.
int pixelsNear(const QImage &image, const QColor &color, int tolerance = 40)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() == 255 && std::abs(pixel.red() - color.red()) <= tolerance
                && std::abs(pixel.green() - color.green()) <= tolerance && std::abs(pixel.blue() - color.blue()) <= tolerance)
                ++count;
        }
    }
    return count;
}

}

// A message's header shows the mark of its glyph (the check of "Importazione Completata", the
// exclamation mark of an error) against its disc in every theme, not a plain white disc.
TEST(MessageDialog, headerGlyphShowsItsMarkAgainstTheDisc)
{
    for (const ThemeData &theme : {AppTheme::lightTheme(), AppTheme::darkTheme(), AppTheme::midnightTheme()}) {
        AppTheme::install(theme);
        for (const AppIcons::Glyph glyph : {AppIcons::Glyph::checkCircle, AppIcons::Glyph::errorCircle, AppIcons::Glyph::infoCircle}) {
            SCOPED_TRACE(theme.name.toStdString() + " glyph " + std::to_string(int(glyph)));
            MessageDialog dialog({glyph, QStringLiteral("Titolo"), QStringLiteral("Testo"), QStringLiteral("Ok")});
            auto *box = dialog.findChild<QLabel *>(QStringLiteral("dialogIconBox"));
            ASSERT_NE(box, nullptr);
            const QImage icon = box->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_GT(pixelsNear(icon, Qt::white), 8) << "the mark";
            EXPECT_GT(pixelsNear(icon, AppTheme::dialogHeaderColor()), 100) << "the disc";
        }
    }
    AppTheme::install(AppTheme::lightTheme());
}
