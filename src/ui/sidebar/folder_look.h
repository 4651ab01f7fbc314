// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"
#include "ui/theme/app_icons.h"

#include <QColor>
#include <QIcon>
#include <QStringList>
#include <optional>

// How a folder looks wherever it is listed: its icon key's glyph, its colour text read as a
// colour, and the choices the folder dialogs offer.
namespace FolderLook {

// The glyph of an icon key; keys compare exactly, and any other key, or none, is the open folder.
AppIcons::Glyph glyphFor(const QString &iconKey);
// The sixteen keys the dialogs offer, "folder" first.
const QStringList &iconKeys();
// The thirty colour texts the dialogs offer, spelled as they are stored.
const QStringList &palette();

// The folder's colour, or none (drawn grey) when it has none or it does not read.
std::optional<QColor> color(const std::optional<QString> &text);
// The folder's glyph in its colour, grey without one: list entries of the dialogs.
QIcon icon(const FolderModel &folder, int size = 18);

// WCAG relative luminance above 0.65: marks and frames on such a colour are drawn dark.
bool isLight(const QColor &color);

}
