// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/count_format.h"

namespace CountFormat {

// Copies the digits of the absolute value from left to right, adding separators on the way, and
// puts the sign back last.
QString grouped(qint64 count)
{
    const QString digits = QString::number(count < 0 ? -count : count);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // For 1234567 the dots fall at i = 1 and i = 4, with 6 and 3 digits left; i > 0 keeps 123
        // from becoming .123.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits.at(i);
    }
    return count < 0 ? QLatin1Char('-') + out : out;
}

}
