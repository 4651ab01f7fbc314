// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/color/hct.h"

// All tones of one hue and chroma.
struct TonalPalette
{
    double hue = 0;
    double chroma = 0;

    Argb tone(double t) const { return Hct::toArgb(hue, chroma, t); }
};

// The Material 3 colour roles of one brightness.
struct ColorScheme
{
    bool dark = false;
    Argb primary, onPrimary, primaryContainer, onPrimaryContainer;
    Argb secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    Argb tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    Argb error, onError, errorContainer, onErrorContainer;
    Argb surface, onSurface, surfaceVariant, onSurfaceVariant;
    Argb surfaceDim, surfaceBright;
    Argb surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
    Argb surfaceContainerHigh, surfaceContainerHighest;
    Argb outline, outlineVariant, shadow, scrim;
    Argb inverseSurface, onInverseSurface, inversePrimary;

    // The default ("tonal spot") scheme of a seed colour: primary at a calm chroma of the
    // seed's hue, secondary muted, tertiary 60 degrees further round, near-grey neutrals.
    static ColorScheme fromSeed(Argb seed, bool dark);
};
