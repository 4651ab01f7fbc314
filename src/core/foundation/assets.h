// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder of the files shipped with the program (translations, templates, images, fonts).
// The build copies it beside the executable, so it is found wherever the program starts from.
namespace Assets {

// The assets folder: the one set with setDirectory, else "assets" beside the executable
// (or in the bundle's Resources folder on macOS).
QString directory();
// For programs that do not live beside the assets, such as the test binaries.
void setDirectory(const QString &path);
// A file inside the assets folder, e.g. path("l10n/en.json").
QString path(const QString &relative);

}
