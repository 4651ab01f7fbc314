// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SQL fragments and small helpers shared by the contact store's source files.

#include "core/database/db_connection.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace ContactSql {

inline const QString outsideTrashAndBlockList = QStringLiteral(
    "(CO01_ID_CARTELLA_CA01 IS NULL OR (CO01_ID_CARTELLA_CA01 != -1 AND CO01_ID_CARTELLA_CA01 != -3))");
inline const QString noFolder = QStringLiteral("(CO01_ID_CARTELLA_CA01 IS NULL OR CO01_ID_CARTELLA_CA01 = 0)");
inline const QString inFolder = QStringLiteral("CO01_ID_CARTELLA_CA01 = ?");
inline const QString usableAddress = QStringLiteral("(CO01_EMAIL IS NOT NULL AND TRIM(CO01_EMAIL) != '')");
// Every row remembers its own folder: the right-hand sides read the row before the update.
inline const QString trashMove = QStringLiteral(
    "CO01_ID_CARTELLA_PREV = CO01_ID_CARTELLA_CA01, CO01_ID_CARTELLA_CA01 = -1, CO01_SELEZIONATO = 0");
inline const QString blockListMove = QStringLiteral("CO01_ID_CARTELLA_CA01 = -3, CO01_OPT_IN = 0, CO01_SELEZIONATO = 0");
inline const QString plainMove = QStringLiteral("CO01_ID_CARTELLA_CA01 = ?, CO01_SELEZIONATO = 0");

inline QVariant idValue(qint64 id)
{
    return QVariant(qlonglong(id));
}

inline int toInt(const QVariant &value)
{
    return value.isNull() ? 0 : int(value.toLongLong());
}

inline QList<qint64> idsOf(const DbRows &rows, const QString &column)
{
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (const DbRow &row : rows)
        ids << row.value(column).toLongLong();
    return ids;
}

// A WHERE condition with its bound values.
struct Scope
{
    QString condition;
    QVariantList args;
};

// The rows of a maintenance operation: none is everything outside trash and block list; any
// value, 0 included, is exactly that folder.
inline Scope maintenanceScope(std::optional<qint64> folderId)
{
    if (!folderId)
        return {outsideTrashAndBlockList, {}};
    return {inFolder, {idValue(*folderId)}};
}

// A folder as the contacts screen names it: 0 means the contacts without a folder.
inline Scope screenFolder(qint64 folderId)
{
    if (folderId == 0)
        return {noFolder, {}};
    return {inFolder, {idValue(folderId)}};
}

}
