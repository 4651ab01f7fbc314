// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// SQL fragments and small helpers shared by the contact store's source files. A fragment
// carries the values it binds (system folder ids among them), so it splices into a statement
// with + and its values follow in order.

#include "core/database/db_connection.h"
#include "core/database/system_folders.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace ContactSql {

using Sql = DbStatementText;

inline QVariant idValue(qint64 id)
{
    return QVariant(qlonglong(id));
}

// A folder as a store writes it: none and folder 0 ("no folder", which names no row) are NULL.
inline QVariant folderValue(std::optional<qint64> id)
{
    return id && *id != SystemFolders::noFolderId ? idValue(*id) : QVariant();
}

inline Sql inFolder(qint64 folderId)
{
    return {QStringLiteral("CO01_ID_CARTELLA_CA01 = ?"), {idValue(folderId)}};
}

inline const Sql outsideTrashAndBlockList{
    QStringLiteral("(CO01_ID_CARTELLA_CA01 IS NULL OR (CO01_ID_CARTELLA_CA01 != ? AND CO01_ID_CARTELLA_CA01 != ?))"),
    {idValue(SystemFolders::trashFolderId), idValue(SystemFolders::blockListFolderId)}};
inline const Sql noFolder{QStringLiteral("(CO01_ID_CARTELLA_CA01 IS NULL OR CO01_ID_CARTELLA_CA01 = ?)"),
                          {idValue(SystemFolders::noFolderId)}};
inline const Sql usableAddress{QStringLiteral("(CO01_EMAIL IS NOT NULL AND TRIM(CO01_EMAIL) != '')")};
// Every row remembers its own folder: the right-hand sides read the row before the update.
inline const Sql trashMove{
    QStringLiteral("CO01_ID_CARTELLA_PREV = CO01_ID_CARTELLA_CA01, CO01_ID_CARTELLA_CA01 = ?, CO01_SELEZIONATO = 0"),
    {idValue(SystemFolders::trashFolderId)}};
inline const Sql blockListMove{QStringLiteral("CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 0, CO01_SELEZIONATO = 0"),
                               {idValue(SystemFolders::blockListFolderId)}};

inline Sql plainMove(std::optional<qint64> folderId)
{
    return {QStringLiteral("CO01_ID_CARTELLA_CA01 = ?, CO01_SELEZIONATO = 0"), {folderValue(folderId)}};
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

// The rows of a maintenance operation: none is everything outside trash and block list; any
// value, 0 included, is exactly that folder.
inline Sql maintenanceScope(std::optional<qint64> folderId)
{
    if (!folderId)
        return outsideTrashAndBlockList;
    return inFolder(*folderId);
}

// A folder as the contacts screen names it: 0 means the contacts without a folder.
inline Sql screenFolder(qint64 folderId)
{
    if (folderId == SystemFolders::noFolderId)
        return noFolder;
    return inFolder(folderId);
}

}
