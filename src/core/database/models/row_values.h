// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_connection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <stdexcept>

// A row value of the wrong kind, or a required one that is missing. The list operation that was
// mapping rows fails with it.
class ModelTypeError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Key-value pairs in a fixed order (a row as the exports write it).
using OrderedFields = QList<QPair<QString, QVariant>>;

// Typed reads from a row map with the rules every model shares. Each takes the keys to try in
// order and uses the first whose value is not null (an absent key reads as null). Integers
// accept only integer values and texts only text; anything else throws ModelTypeError.
namespace RowValues {

std::optional<qint64> optInt(const DbRow &row, const QStringList &keys);
qint64 requiredInt(const DbRow &row, const QStringList &keys);
qint64 intOr(const DbRow &row, const QStringList &keys, qint64 fallback);
std::optional<QString> optText(const DbRow &row, const QStringList &keys);
QString requiredText(const DbRow &row, const QStringList &keys);
QString textOr(const DbRow &row, const QStringList &keys, const QString &fallback);
// A truth value stored as an integer: true exactly when it is 1; null takes the fallback.
bool flag(const DbRow &row, const QStringList &keys, bool fallback);

QVariant value(const std::optional<QString> &text);
QVariant value(const std::optional<qint64> &number);
inline QVariant value(bool truth) { return qlonglong(truth ? 1 : 0); }

// A fresh random version-4 UUID in lower case, without braces.
QString newGuid();

}
