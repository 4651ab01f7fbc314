// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/contact_date_text.h"

#include <QStringList>

namespace ContactDateText {

namespace {

// Turns typed text into dd/MM/yyyy and moves such dates by days or months. Typing goes through
// parseAndFormat, which works on digits and repairs parts out of range, whereas adjust goes
// through read, which wants three parts and rolls excess days and months over. Nothing is kept
// between calls, and today always comes from the caller.
int daysIn(int month, int year)
{
    return QDate(year, month, 1).daysInMonth();
}

}

QString format(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

QString parseAndFormat(const QString &text, const QDate &today, const QString &reference)
{
    if (text.isEmpty())
        return text;
    // Must come before the digit scan, where a lone letter would count as unreadable and come back
    // unchanged.
    if (text.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0)
        return format(today);
    QString digits;
    // Separators are dropped, so 05/03/24 is read as the six digits 050324.
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return text;

    int defaults[3] = {today.day(), today.month(), today.year()};
    const QStringList parts = reference.split(QLatin1Char('/'));
    if (!reference.isEmpty() && parts.size() == 3) {
        // Stops at the first part that is not a number but keeps those before it: 5/x/2020 gives
        // day 5 with today's month and year.
        for (int i = 0; i < 3; ++i) {
            bool ok = false;
            const int value = parts[i].toInt(&ok);
            if (!ok)
                break;
            defaults[i] = value;
        }
    }
    int day = defaults[0];
    int month = defaults[1];
    int year = defaults[2];
    auto number = [&](qsizetype from, qsizetype count) { return digits.mid(from, count).toInt(); };
    switch (digits.size()) {
    case 1:
    case 2:
        day = number(0, 2);
        break;
    case 3: {
        const int firstTwo = number(0, 2);
        const int last = number(2, 1);
        // Two digits of day are tried first: 315 is 31 May. When that fails the split moves: 412
        // has no day 41, and 310 has no month 0, so they become 4 December and 3 October.
        if (firstTwo >= 1 && firstTwo <= 31 && last >= 1 && last <= 9) {
            day = firstTwo;
            month = last;
        } else {
            day = number(0, 1);
            month = number(1, 2);
        }
        break;
    }
    case 4:
        day = number(0, 2);
        month = number(2, 2);
        break;
    case 6: {
        day = number(0, 2);
        month = number(2, 2);
        const int shortYear = number(4, 2);
        // The century turns at 50: 49 is 2049 and 50 is 1950.
        year = shortYear >= 50 ? 1900 + shortYear : 2000 + shortYear;
        break;
    }
    case 8:
        day = number(0, 2);
        month = number(2, 2);
        year = number(4, 4);
        break;
    default:
        return text;
    }
    if (day < 1 || day > 31)
        day = defaults[0];
    if (month < 1 || month > 12)
        month = defaults[1];
    if (year < 1900 || year > 2100)
        year = defaults[2];
    // The reference's parts are taken as they are: only a date that exists can be written.
    if (month < 1 || month > 12)
        month = today.month();
    if (day < 1)
        day = today.day();
    if (!QDate(year, month, 1).isValid())
        year = today.year();
    // Runs last because the month's length depends on the final month and year: 3102 typed in 2024
    // becomes 29/02/2024.
    day = std::min(day, daysIn(month, year));
    return QStringLiteral("%1/%2/%3").arg(day, 2, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0')).arg(year);
}

std::optional<QDate> read(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return std::nullopt;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    // Calendar roll-over: month 13 is January of the next year, day 31 of April is 1 May.
    const int monthIndex = values[1] - 1;
    // Integer division truncates towards zero, so months below 1 need their own formula. Month 0
    // has index -1, giving -(12 / 12) = -1: December of the year before.
    const int year = values[2] + (monthIndex >= 0 ? monthIndex / 12 : -((11 - monthIndex) / 12));
    const int month = ((monthIndex % 12) + 12) % 12 + 1;
    const QDate first(year, month, 1);
    if (!first.isValid())
        return std::nullopt;
    // Counting from the first of the month lets day 0 mean the last day of the previous month.
    return first.addDays(values[0] - 1);
}

QString adjust(const QString &text, int days, int months, const QDate &today)
{
    const QDate start = read(text).value_or(today);
    // QDate::addMonths keeps the day, lowered to the new month's length.
    return format(months != 0 ? start.addMonths(months) : start.addDays(days));
}

}
