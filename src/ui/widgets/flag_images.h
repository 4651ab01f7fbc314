// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QString>

// Country flags by ISO 3166 two-letter code, from the system's flag collection (Debian's
// famfamfam-flag-png). A code without an image gets a neutral tile showing the code.
namespace FlagImages {

// The flag scaled to `size` with corners rounded by `radius`.
QPixmap flag(const QString &countryCode, QSize size = QSize(22, 15), qreal radius = 3);
// The folder searched for <code>.png.
QString folder();

}
