// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reads CSV and other delimited text into rows. Every cell keeps its text exactly as written:
// a postcode 00184 or an amount 1.50 must reach the contact as the user typed it.
namespace DelimitedTextReader {

// Strict UTF-8 (a leading byte-order mark dropped); bytes that are not valid UTF-8 are read as
// Latin-1, one character per byte. Never fails.
QString decode(const QByteArray &bytes);

// ";" when the first line holds more semicolons than commas and tabs, a tab when it holds more
// tabs than commas and semicolons, else ",".
QString detectSeparator(const QString &text);

// "\r\n" when the text holds one anywhere, else "\r" when it holds a carriage return, else "\n".
QString detectLineEnd(const QString &text);

// Fields split at `separator` (detected when none is given; it may be longer than one
// character), rows at the text's one line end. A field that opens with a double quote runs to
// the matching quote, doubled quotes standing for one, and may hold separators and line
// breaks; malformed quoting never fails. An empty line gives a row with one empty cell; a
// line end at the very end of the text gives no extra row.
ImportRows parse(const QString &text, const std::optional<QString> &separator = std::nullopt);

inline ImportRows read(const QByteArray &bytes, const std::optional<QString> &separator = std::nullopt)
{
    return parse(decode(bytes), separator);
}

}
