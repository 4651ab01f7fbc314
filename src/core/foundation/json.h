// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// JSON whose objects keep the order of their keys. Integers and real numbers stay apart:
// 14 is written as 14 and 14.0 as 14.0.
using OrderedJson = nlohmann::ordered_json;

namespace Json {

// How deep parsed text may nest arrays and objects. The library copies, compares and writes
// values recursively, once per level (the parser too copies objects' values as they grow), so
// deeper text, which no file or reply of ours comes near, is refused as it is read.
inline constexpr int maxDepth = 256;

// Throws AppException with the parser's message on malformed text, and on text nesting
// deeper than maxDepth.
OrderedJson parse(const QByteArray &text);
// Returns nothing on malformed text or text nesting deeper than maxDepth.
std::optional<OrderedJson> tryParse(const QByteArray &text);

// Compact form when indent < 0, otherwise pretty-printed with that many spaces.
QByteArray dump(const OrderedJson &value, int indent = -1);

// Reads a whole file; nothing when it is missing, unreadable or malformed.
std::optional<OrderedJson> readFile(const QString &path);
// Writes the whole file through a temporary file and a rename. Throws AppException on failure.
void writeFile(const QString &path, const OrderedJson &value, int indent = 2);

inline std::string str(const QString &text) { return text.toStdString(); }
inline QString qstr(const std::string &text) { return QString::fromStdString(text); }
// The text of a string value; other kinds give an empty text.
QString stringOr(const OrderedJson &object, const char *key, const QString &fallback = {});

// The whole part of a number, truncated towards zero, when it fits a qint64. NaN, infinities
// and numbers beyond the range give nothing: converting them would be undefined behaviour.
std::optional<qint64> wholeNumber(double value);
// The same for a JSON value: integers as they are (unsigned ones above the range give
// nothing), real numbers as above, other kinds nothing.
std::optional<qint64> wholeNumber(const OrderedJson &value);


}
