// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QIcon>

// Line glyphs of the preview, template and saved-message dialogs, drawn in any colour.
namespace PreviewIcons {

enum class Glyph { eye, mail, desktop, smartphone, search, folderOpen, save, pencil, restore, check,
                   more, zoom, grid, close, bookmarkAdd, document, trash };

QIcon icon(Glyph glyph, const QColor &color, int size = 20);

}
