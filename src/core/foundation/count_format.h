// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Counts shown to the user: a "." before every complete group of three digits counted from
// the right (1234567 is 1.234.567), the same in every interface language.
namespace CountFormat {
QString grouped(qint64 count);
}
