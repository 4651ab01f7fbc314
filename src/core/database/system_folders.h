// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The fixed ids of the system folders, rows of CA01_CARTELLE that every database holds, and the
// id that stands for "no folder". Stores bind them as values; user folders have positive ids.
namespace SystemFolders {

// Names no folder row, so it is never written: a contact without a folder holds NULL.
inline constexpr qint64 noFolderId = 0;
inline constexpr qint64 trashFolderId = -1;
inline constexpr qint64 newSubscriptionsFolderId = -2;
inline constexpr qint64 blockListFolderId = -3;
inline constexpr qint64 newRemovalsFolderId = -4;

}
