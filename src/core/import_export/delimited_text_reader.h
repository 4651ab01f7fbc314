// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reads CSV and other delimited text into rows. Every cell keeps its text exactly as written:
// a postcode 00184 or an amount 1.50 must reach the contact as the user typed it.
//
// The bytes are read as strict UTF-8 (a leading byte-order mark dropped) or, when they are not
// valid UTF-8, as Latin-1, one character per byte. Fields are split at the separator (detected
// when none is given; it may be longer than one character) and rows at the text's one line end:
// "\r\n" when the text holds one anywhere, else "\r" when it holds a carriage return, else "\n".
// A field that opens with a double quote runs to the matching quote, doubled quotes standing
// for one, and may hold separators and line breaks; malformed quoting never fails. An empty
// line gives a row with one empty cell; a line end at the very end gives no extra row.
namespace DelimitedTextReader {

// ";" when the first line holds more semicolons than commas and tabs, a tab when it holds more
// tabs than commas and semicolons, else ",". Without a line feed the whole text counts.
QString detectSeparator(QStringView text);

QString decode(const QByteArray &bytes);
ImportRows parse(const QString &text, const std::optional<QString> &separator = std::nullopt);

inline ImportRows read(const QByteArray &bytes, const std::optional<QString> &separator = std::nullopt)
{
    return parse(decode(bytes), separator);
}

}
