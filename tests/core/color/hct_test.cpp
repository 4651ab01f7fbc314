// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QString>

#include "core/color/color_scheme.h"

namespace {

std::string hex(Argb argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper().toStdString();
}

struct ToneRow
{
    const char *palette;
    double hueShift;
    double chroma;
    double tone;
    Argb expected;
};

}

// Published Material 3 values for the seed #6750A4 (its baseline purple): the seed's hue at
// chroma 48 for primary, 16 secondary, 24 tertiary (60 degrees on), 4 neutral, 8 neutral
// variant, and the fixed error palette (hue 25, chroma 84). Each hue, chroma and tone must land
// on the same sRGB value to the last digit.
TEST(Hct, seedPalettesMatchPublishedTones)
{
    const double seedHue = Hct::fromArgb(0xFF6750A4).hue;
    const ToneRow rows[] = {
        {"primary", 0, 48, 10, 0xFF22005D},       {"primary", 0, 48, 40, 0xFF6750A4},
        {"primary", 0, 48, 80, 0xFFCFBCFF},       {"primary", 0, 48, 90, 0xFFE9DDFF},
        {"primary", 0, 48, 100, 0xFFFFFFFF},      {"secondary", 0, 16, 10, 0xFF1E192B},
        {"secondary", 0, 16, 40, 0xFF625B71},     {"secondary", 0, 16, 90, 0xFFE8DEF8},
        {"tertiary", 60, 24, 10, 0xFF31101D},     {"tertiary", 60, 24, 40, 0xFF7E5260},
        {"tertiary", 60, 24, 90, 0xFFFFD9E3},     {"neutral", 0, 4, 10, 0xFF1C1B1E},
        {"neutral", 0, 4, 20, 0xFF313033},        {"neutral", 0, 4, 95, 0xFFF4EFF4},
        {"neutral", 0, 4, 99, 0xFFFFFBFF},        {"neutralVariant", 0, 8, 30, 0xFF49454E},
        {"neutralVariant", 0, 8, 50, 0xFF7A757F}, {"neutralVariant", 0, 8, 80, 0xFFCAC4CF},
        {"neutralVariant", 0, 8, 90, 0xFFE7E0EB}, {"error", 0, 0, 10, 0xFF410002},
        {"error", 0, 0, 40, 0xFFBA1A1A},          {"error", 0, 0, 80, 0xFFFFB4AB},
        {"error", 0, 0, 90, 0xFFFFDAD6},
    };
    for (const ToneRow &row : rows) {
        SCOPED_TRACE(std::string(row.palette) + " tone " + std::to_string(int(row.tone)));
        const bool error = std::string(row.palette) == "error";
        const Argb got = error ? Hct::toArgb(25, 84, row.tone)
                               : Hct::toArgb(seedHue + row.hueShift, row.chroma, row.tone);
        EXPECT_EQ(hex(got), hex(row.expected));
    }
}

// A colour read into hue, chroma and tone comes back unchanged; black and white sit at the
// ends of the tone scale with no chroma.
TEST(Hct, roundTripsSrgbColours)
{
    const Argb colours[] = {0xFF6750A4, 0xFF1E3A8A, 0xFF3B82F6, 0xFFEF4444, 0xFF059669,
                            0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF808080};
    for (Argb c : colours) {
        SCOPED_TRACE(hex(c));
        const Hct hct = Hct::fromArgb(c);
        EXPECT_EQ(hex(Hct::toArgb(hct.hue, hct.chroma, hct.tone)), hex(c));
    }
    EXPECT_NEAR(Hct::fromArgb(0xFF000000).tone, 0.0, 1e-6);
    EXPECT_NEAR(Hct::fromArgb(0xFFFFFFFF).tone, 100.0, 1e-6);
    // Greys keep the small chroma the appearance model gives a D65 white (about 2.9).
    EXPECT_LT(Hct::fromArgb(0xFFFFFFFF).chroma, 3.0);
    EXPECT_LT(Hct::fromArgb(0xFF808080).chroma, 3.0);
}

// A chroma that sRGB cannot show at that tone is cut to the most colourful colour that keeps
// the hue and the tone.
TEST(Hct, outOfGamutChromaKeepsHueAndTone)
{
    const Argb argb = Hct::toArgb(120.0, 200.0, 50.0);
    const Hct back = Hct::fromArgb(argb);
    EXPECT_NEAR(back.tone, 50.0, 0.5);
    EXPECT_NEAR(back.hue, 120.0, 1.5);
    EXPECT_LT(back.chroma, 200.0);
    EXPECT_GT(back.chroma, 40.0);
}

// The tonal-spot roles of a seed: light accents at tone 40 on white text, dark at 80 on 20,
// surfaces near-neutral and far apart in tone between the two brightnesses.
TEST(ColorSchemeTest, tonalSpotRolesFollowThePaletteTones)
{
    const Argb seed = 0xFF1E3A8A;
    const double hue = Hct::fromArgb(seed).hue;
    const ColorScheme light = ColorScheme::fromSeed(seed, false);
    const ColorScheme dark = ColorScheme::fromSeed(seed, true);
    EXPECT_EQ(hex(light.primary), hex(Hct::toArgb(hue, 36, 40)));
    EXPECT_EQ(hex(dark.primary), hex(Hct::toArgb(hue, 36, 80)));
    EXPECT_EQ(hex(light.onPrimary), "#FFFFFF");
    EXPECT_EQ(hex(light.error), "#BA1A1A");
    EXPECT_EQ(hex(dark.error), "#FFB4AB");
    EXPECT_NEAR(Hct::fromArgb(light.surface).tone, 98, 0.5);
    EXPECT_NEAR(Hct::fromArgb(dark.surface).tone, 6, 0.5);
    EXPECT_NEAR(Hct::fromArgb(light.tertiary).hue, std::fmod(hue + 60, 360), 2.0);
    EXPECT_LT(Hct::fromArgb(light.surface).chroma, 7);
}
