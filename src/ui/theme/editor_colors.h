// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_theme.h"

// More of the AppColors table: the designer's floating editors and the small pickers. Kept in a
// header of their own so that adding one of them does not rebuild every screen that includes
// the theme.
namespace AppColors {
// The floating editors of a block, on the floating panel's colour (the block toolbar's frame is
// `designerAccent`): the text in their white boxes, hairlines and side marks, the fills of their
// tool buttons and badges, a toggle's glyph while on (on white), the design square's outline and
// its background button with that button's glyphs, and the box of a colour not set.
inline constexpr QRgb floatingBoxText = 0xFF0F172A;
inline constexpr QRgb floatingLine = 0xC8FFFFFF;        // white at 78 %
inline constexpr QRgb floatingToolFill = 0x28FFFFFF;    // white at 16 %
inline constexpr QRgb floatingBadgeFill = 0x32FFFFFF;   // white at 20 %
inline constexpr QRgb floatingToggleOn = 0xFF1E3A8A;
inline constexpr QRgb designSquareOutline = 0xA0FFFFFF; // white at 63 %
inline constexpr QRgb designBackgroundButton = 0xEBFFFFFF;
inline constexpr QRgb designBackgroundGlyph = 0xFF334155;
inline constexpr QRgb designRemoveGlyph = 0xFF475569;
inline constexpr QRgb unsetColorFill = 0x2894A3B8;      // the hint colour at 16 %
// The border of a colour box or of a card-like switch: the hint colour at 47 %; a page swatch's
// frame, at 59 %.
inline constexpr QRgb hintBorder = 0x7894A3B8;
inline constexpr QRgb swatchFrame = 0x9694A3B8;
// The inline text toolbar: its glyphs, a format that is on, a button under the pointer; the AI
// assistant's sparkle.
inline constexpr ThemedColor inlineToolbarGlyph{0xFF334155, 0xFFE2E8F0, 0xFFE2E8F0};
inline constexpr QRgb formatOnFill = 0x3C3B82F6;        // the accent at 24 %
inline constexpr QRgb toolHoverFill = 0x3294A3B8;       // the hint colour at 20 %
inline constexpr QRgb aiSparkle = 0xFF8B5CF6;
// The rule a divider embed draws across a line of text being edited.
inline constexpr QRgb textDivider = 0xFFE2E8F0;
// The small pickers (emoji, contact variables, page properties): the glyph of their search field
// and a row's description, the accent tints of a cell under the pointer, of the chosen category
// or card switch, of a row under the pointer (fill and border) and of a row's icon, and a row's badge.
inline constexpr QRgb pickerSecondary = 0xFF64748B;
inline constexpr QRgb pickerCellHover = 0x283B82F6;     // the accent at 16 %
inline constexpr QRgb pickerChosenTab = 0x2D3B82F6;     // the accent at 18 %
inline constexpr QRgb pickerChosenCard = 0x323B82F6;    // the accent at 20 %
inline constexpr QRgb pickerRowHover = 0x1E3B82F6;      // the accent at 12 %
inline constexpr QRgb pickerRowHoverBorder = 0x503B82F6; // the accent at 31 %
inline constexpr QRgb pickerBadgeFill = 0x2864748B;
}
