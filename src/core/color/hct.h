// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Colours as 0xAARRGGBB integers, the form the theme tables use.
using Argb = std::uint32_t;

// Perceptual colour coordinates: hue and chroma from the CAM16 appearance model (average
// surround, 200/pi * Y(L*=50) cd/m2 adapting luminance, mid-grey background) and tone as
// CIE L*. Tone matches how light a colour looks, so two colours of equal tone keep the same
// contrast whatever their hue: the basis of tonal palettes.
struct Hct
{
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromArgb(Argb argb);

    // The sRGB colour with this hue and tone and the largest chroma up to the one asked for
    // that fits into sRGB. Tone 0 and 100 are black and white.
    static Argb toArgb(double hue, double chroma, double tone);
};

namespace ColorMath {

double lstarFromArgb(Argb argb);
double yFromLstar(double lstar);
double lstarFromY(double y);
Argb argbFromLstar(double lstar);

}
