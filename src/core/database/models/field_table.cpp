// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/field_table.h"

#include <QUuid>

// Creates row identifiers, sorts raw database values into the kinds a field can read, and words
// the error for a mismatch.
QString RowValues::newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

RowCell RowCell::fromVariant(const QVariant &value, const QString *key)
{
    // Tested first because a null variant can still carry a type.
    if (value.isNull())
        return {};
    if (DbConnection::isIntegerKind(value))
        return {Integer, value.toLongLong(), {}, value.typeName(), key};
    if (value.typeId() == QMetaType::QString)
        return {Text, 0, value.toString(), value.typeName(), key};
    // The value is dropped: Field::read takes Other for no member and needs just the type name.
    return {Other, 0, {}, value.typeName(), key};
}

void throwFieldTypeError(const QString &key, const char *expected, const char *got)
{
    throw ModelTypeError(
        QStringLiteral("%1: expected %2, got %3").arg(key, QLatin1String(expected), QLatin1String(got)).toStdString());
}
