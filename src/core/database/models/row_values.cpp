// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/row_values.h"

#include <QUuid>

namespace RowValues {

namespace {

// The first non-null value and the key it came from; the first key when all are null.
QPair<QString, QVariant> firstNonNull(const DbRow &row, const QStringList &keys)
{
    // With keys A and B, where A is null and B holds 5, the result is B and 5. A non-null value of
    // the wrong type also ends the search, so later keys cannot hide it and the caller reports it.
    for (const QString &key : keys) {
        const QVariant v = row.value(key);
        if (!v.isNull())
            return {key, v};
    }
    // value(0) gives an empty string for an empty key list, where indexing would be out of range.
    return {keys.value(0), QVariant()};
}

[[noreturn]] void fail(const QString &key, const char *expected, const QVariant &v)
{
    const QString got = v.isNull() ? QStringLiteral("null") : QString::fromLatin1(v.typeName());
    throw ModelTypeError(QStringLiteral("%1: expected %2, got %3").arg(key, QLatin1String(expected), got).toStdString());
}

} // namespace

std::optional<qint64> optInt(const DbRow &row, const QStringList &keys)
{
    const auto [key, v] = firstNonNull(row, keys);
    if (v.isNull())
        return std::nullopt;
    // The kind is checked before converting, because toLongLong would quietly turn the text "12"
    // into 12.
    if (!DbConnection::isIntegerKind(v))
        fail(key, "an integer", v);
    return v.toLongLong();
}

qint64 requiredInt(const DbRow &row, const QStringList &keys)
{
    const std::optional<qint64> number = optInt(row, keys);
    // Only null gets this far, since optInt has already thrown for a wrong type. No key supplied a
    // value, so the first one is named.
    if (!number)
        fail(keys.value(0), "an integer", QVariant());
    return *number;
}

qint64 intOr(const DbRow &row, const QStringList &keys, qint64 fallback)
{
    return optInt(row, keys).value_or(fallback);
}

std::optional<QString> optText(const DbRow &row, const QStringList &keys)
{
    const auto [key, v] = firstNonNull(row, keys);
    if (v.isNull())
        return std::nullopt;
    // Empty text that is not null passes and is returned as it is, so textOr falls back only on
    // null.
    if (v.typeId() != QMetaType::QString)
        fail(key, "text", v);
    return v.toString();
}

QString requiredText(const DbRow &row, const QStringList &keys)
{
    const std::optional<QString> text = optText(row, keys);
    if (!text)
        fail(keys.value(0), "text", QVariant());
    return *text;
}

QString textOr(const DbRow &row, const QStringList &keys, const QString &fallback)
{
    return optText(row, keys).value_or(fallback);
}

bool flag(const DbRow &row, const QStringList &keys, bool fallback)
{
    // The fallback counts only for null: a stored 2 or -1 is false even when the fallback is true.
    return intOr(row, keys, fallback ? 1 : 0) == 1;
}

QVariant value(const std::optional<QString> &text)
{
    // An unset optional becomes an invalid QVariant, which firstNonNull reads as null again.
    return text ? QVariant(*text) : QVariant();
}

QVariant value(const std::optional<qint64> &number)
{
    return number ? QVariant(qlonglong(*number)) : QVariant();
}

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

}
