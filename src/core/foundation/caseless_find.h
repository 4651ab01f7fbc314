// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// Where needle first occurs in text at or after from, in any case: the same place as
// text.indexOf(needle, from, Qt::CaseInsensitive), or -1. Several times faster for a needle that
// starts with an ASCII character: the scan looks for that character (in both cases) and compares
// the rest only where it occurs. from must not be negative.
qsizetype findCaseless(QStringView text, QStringView needle, qsizetype from = 0);
