// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <array>

// The image editor's colours that are data, not theme: what new drawings start with, the
// presets offered for them, and the accent that marks choices and the selection frame.
namespace ImageEditorPalette {

inline const QColor accent{0xFF3B82F6};
inline const QColor defaultStroke{0xFFEF4444};
inline const QColor defaultFill{0xFFFDE68A};
inline const QColor defaultTextBackground{0xFFFFFFFF};

inline const std::array<QColor, 8> presets{
    QColor(0xFF000000), QColor(0xFFFFFFFF), QColor(0xFFEF4444), QColor(0xFFF59E0B),
    QColor(0xFFFACC15), QColor(0xFF22C55E), QColor(0xFF3B82F6), QColor(0xFF8B5CF6),
};

}
