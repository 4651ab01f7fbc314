// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Dates as the application stores them: ISO-8601 text in local time without a zone,
// e.g. 2025-03-05T09:07:00.000 (milliseconds always, microseconds only when not zero).
namespace IsoDates {

// A local instant with the sub-millisecond part QDateTime cannot hold.
struct Instant
{
    QDateTime dateTime;   // local time
    int microsecond = 0;  // 0..999, below the millisecond
};

QString toIso(const QDateTime &dateTime, int microsecond = 0);
QString toIso(const Instant &instant);
QString nowIso();

// Accepts any ISO-8601 date or date-time text ("2025-03-05", "2025-03-05T09:07",
// "2025-03-05 09:07:00.123456", "...Z", "...+02:00"). Text without a zone is local time;
// text with a zone is converted to local time; 24:00 is the next midnight. Returns nothing for
// text that is not a date, and for an instant whose local year has more than six digits (toIso
// would write text this reader refuses).
std::optional<Instant> parseInstant(const QString &text);
std::optional<QDateTime> parse(const QString &text);

}
