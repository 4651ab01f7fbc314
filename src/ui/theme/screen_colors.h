// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/theme/app_theme.h"

// More of the AppColors table: colours only one screen draws. Kept in a header of their own, as
// the editors' colours are, so that adding one does not rebuild every screen.
namespace AppColors {
// The contacts screen's action bar, the same in every theme: empty the trash, restore, edit and
// the contact's details (new contact takes `accent`, delete takes `danger`).
inline constexpr QRgb contactsEmptyTrash = 0xFFD32F2F;
inline constexpr QRgb contactsRestore = 0xFF43A047;
inline constexpr QRgb contactsEdit = 0xFF10B981;
inline constexpr QRgb contactsInfo = 0xFFF97316;
// Each ring of the soft shadow under a folder dragged in the sidebar (black at 2 %).
inline constexpr QRgb dragShadowRing = 0x06000000;
// The e-mail preview: the page behind a message that gives no page colour, and the text of the
// preview without a message.
inline constexpr ThemedColor previewPage{0xFFF1F5F9, 0xFF141416, 0xFF0F172A};
inline constexpr ThemedColor previewEmptyText{0xFF808080, 0x61FFFFFF, 0x61FFFFFF};
}
