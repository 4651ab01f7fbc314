// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// JSON whose objects keep the order of their keys. Integers and real numbers stay apart:
// 14 is written as 14 and 14.0 as 14.0.
using OrderedJson = nlohmann::ordered_json;

namespace Json {

// Throws AppException with the parser's message on malformed text.
OrderedJson parse(const QByteArray &text);
// Returns nothing on malformed text.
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


}
