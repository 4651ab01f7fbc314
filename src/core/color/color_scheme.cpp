// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/color/color_scheme.h"

#include <cmath>

// Builds a full set of interface colours from one seed colour. The seed supplies just its hue: its
// chroma and tone are dropped, and six palettes pair a hue with a fixed chroma instead. Each role
// then reads one tone from one palette. The dark flag changes those tones but not the palettes, so
// both schemes of a seed ask for the same hues and chromas.
ColorScheme ColorScheme::fromSeed(Argb seed, bool dark)
{
    const double hue = Hct::fromArgb(seed).hue;
    const TonalPalette p{hue, 36.0};
    const TonalPalette s{hue, 16.0};
    // The remainder keeps the turned hue below 360: a seed hue of 330 gives 390, which becomes 30.
    const TonalPalette t{std::fmod(hue + 60.0, 360.0), 24.0};
    const TonalPalette n{hue, 6.0};
    const TonalPalette nv{hue, 8.0};
    // Fixed hue and chroma, so errors look the same whatever the seed.
    const TonalPalette e{25.0, 84.0};

    // Accent roles: the light scheme reads dark tones on light containers, the dark one the
    // reverse.
    const double accent = dark ? 80 : 40, onAccent = dark ? 20 : 100;
    const double container = dark ? 30 : 90, onContainer = dark ? 90 : 10;

    // The roles have no initial value in the struct, so a role added there must also be set here.
    ColorScheme c;
    c.dark = dark;
    c.primary = p.tone(accent);
    c.onPrimary = p.tone(onAccent);
    c.primaryContainer = p.tone(container);
    c.onPrimaryContainer = p.tone(onContainer);
    c.secondary = s.tone(accent);
    c.onSecondary = s.tone(onAccent);
    c.secondaryContainer = s.tone(container);
    c.onSecondaryContainer = s.tone(onContainer);
    c.tertiary = t.tone(accent);
    c.onTertiary = t.tone(onAccent);
    c.tertiaryContainer = t.tone(container);
    c.onTertiaryContainer = t.tone(onContainer);
    c.error = e.tone(accent);
    c.onError = e.tone(onAccent);
    c.errorContainer = e.tone(container);
    c.onErrorContainer = e.tone(onContainer);

    c.surface = n.tone(dark ? 6 : 98);
    c.onSurface = n.tone(dark ? 90 : 10);
    c.surfaceVariant = nv.tone(dark ? 30 : 90);
    c.onSurfaceVariant = nv.tone(dark ? 80 : 30);
    c.surfaceDim = n.tone(dark ? 6 : 87);
    c.surfaceBright = n.tone(dark ? 24 : 98);
    // The five container tones move steadily away from the lowest: up from 4 to 22 in the dark,
    // down from 100 to 90 in the light.
    c.surfaceContainerLowest = n.tone(dark ? 4 : 100);
    c.surfaceContainerLow = n.tone(dark ? 10 : 96);
    c.surfaceContainer = n.tone(dark ? 12 : 94);
    c.surfaceContainerHigh = n.tone(dark ? 17 : 92);
    c.surfaceContainerHighest = n.tone(dark ? 22 : 90);
    c.outline = nv.tone(dark ? 60 : 50);
    c.outlineVariant = nv.tone(dark ? 30 : 80);
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    c.inverseSurface = n.tone(dark ? 90 : 20);
    c.onInverseSurface = n.tone(dark ? 20 : 95);
    c.inversePrimary = p.tone(dark ? 40 : 80);
    return c;
}
