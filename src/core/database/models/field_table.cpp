// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/field_table.h"

#include <QUuid>

namespace {

const char *typeNameOf(DbValueKind kind)
{
    // The names a QVariant of the same value gives, so both readers fail with the same text.
    switch (kind) {
    case DbValueKind::Integer:
        return "qlonglong";
    case DbValueKind::Real:
        return "double";
    case DbValueKind::Text:
        return "QString";
    case DbValueKind::Blob:
        return "QByteArray";
    case DbValueKind::Null:
        break;
    }
    return "null";
}

}

QString RowValues::newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

RowCell RowCell::fromVariant(const QVariant &value, const QString *key)
{
    if (value.isNull())
        return {};
    if (DbConnection::isIntegerKind(value))
        return {Integer, value.toLongLong(), {}, value.typeName(), key};
    if (value.typeId() == QMetaType::QString)
        return {Text, 0, value.toString(), value.typeName(), key};
    return {Other, 0, {}, value.typeName(), key};
}

RowCell RowCell::fromCursor(const DbCursor &cursor, int column, const QString *key)
{
    const DbValueKind kind = cursor.kind(column);
    switch (kind) {
    case DbValueKind::Null:
        return {};
    case DbValueKind::Integer:
        return {Integer, cursor.integer(column), {}, typeNameOf(kind), key};
    case DbValueKind::Text:
        return {Text, 0, cursor.text(column), typeNameOf(kind), key};
    case DbValueKind::Real:
    case DbValueKind::Blob:
        break;
    }
    return {Other, 0, {}, typeNameOf(kind), key};
}

void throwFieldTypeError(const QString &key, const char *expected, const char *got)
{
    throw ModelTypeError(
        QStringLiteral("%1: expected %2, got %3").arg(key, QLatin1String(expected), QLatin1String(got)).toStdString());
}
