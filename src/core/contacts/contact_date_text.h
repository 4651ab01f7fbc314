// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <optional>

// Dates of the contact form are text of the form dd/MM/yyyy, stored as typed. These helpers
// turn what a user typed into that form and move a date by days or months; `today` is passed
// in so that the rules do not depend on the day they run.
namespace ContactDateText {

// The date as dd/MM/yyyy.
QString format(const QDate &date);

// What the user typed, read by its digits (1-2: day; 3: dMM or ddM; 4: ddMM; 6: ddMMyy;
// 8: ddMMyyyy), the missing parts taken from `reference` (text d/M/y, whatever its ranges) or
// today. "d" is today. Text it cannot read comes back unchanged.
QString parseAndFormat(const QString &text, const QDate &today, const QString &reference = QString());

// The date a field holds when its text splits at "/" into three whole numbers (day, month and
// year, rolling over out-of-range values as the calendar does); none otherwise.
std::optional<QDate> read(const QString &text);

// The field's date (today when it holds none) moved by `months` (day kept, lowered to the new
// month's length) or, when months is 0, by `days`.
QString adjust(const QString &text, int days, int months, const QDate &today);

}
