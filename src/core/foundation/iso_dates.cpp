// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/iso_dates.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace IsoDates {

namespace {

// The reader takes years of up to six digits. An instant whose year needs more (the end of year
// 999999, or a zone conversion across it) is refused, so that whatever is read can be written
// and read back.
bool writable(const QDateTime &local)
{
    constexpr int maxYear = 999999;
    const int year = local.date().year();
    return year >= -maxYear && year <= maxYear;
}

}

QString toIso(const QDateTime &dateTime, int microsecond)
{
    const QDateTime local = dateTime.toLocalTime();
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (microsecond > 0)
        text += QStringLiteral("%1").arg(microsecond, 3, 10, QLatin1Char('0'));
    return text;
}

QString toIso(const Instant &instant)
{
    return toIso(instant.dateTime, instant.microsecond);
}

QString nowIso()
{
    return toIso(QDateTime::currentDateTime());
}

std::optional<Instant> parseInstant(const QString &text)
{
    // Extended and basic forms; time and zone are optional.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*([+-]?\d{4,6})-?(\d{2})-?(\d{2}))"
        R"((?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,](\d+))?)?)?)?)"
        R"(\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;

    QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    // Fraction digits beyond the microsecond are dropped.
    const QString fraction = (m.captured(7) + QStringLiteral("000000")).left(6);
    const int micros = fraction.toInt();
    if (hour == 24 && minute == 0 && second == 0 && micros == 0) {
        // 24:00 is the end of the day, i.e. the next midnight, in the text's zone like any time.
        date = date.addDays(1);
        hour = 0;
    }
    const QTime time(hour, minute, second, micros / 1000);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    QDateTime dateTime;
    const QString zone = m.captured(8);
    if (zone.isEmpty()) {
        dateTime = QDateTime(date, time, Qt::LocalTime);
    } else {
        int offsetSeconds = 0;
        if (zone != QLatin1String("Z") && zone != QLatin1String("z")) {
            const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
            QString digits = zone.mid(1);
            digits.remove(QLatin1Char(':'));
            const int hours = digits.left(2).toInt();
            const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            offsetSeconds = sign * (hours * 3600 + minutes * 60);
        }
        dateTime = QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds).toLocalTime();
    }
    if (!dateTime.isValid() || !writable(dateTime))
        return std::nullopt;
    return Instant{dateTime, micros % 1000};
}

std::optional<QDateTime> parse(const QString &text)
{
    const auto instant = parseInstant(text);
    if (!instant)
        return std::nullopt;
    return instant->dateTime;
}

}
