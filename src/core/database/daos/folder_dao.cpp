// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/folder_dao.h"

namespace {
const QString table = QStringLiteral("CA01_CARTELLE");
}

QList<FolderModel> FolderDao::getAllFolders()
{
    const DbRows rows = m_helper.database().rawQuery(
        QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID > 0 OR CA01_ID_PADRE_CA01 IS NOT NULL "
                       "ORDER BY CA01_ID"));
    QList<FolderModel> folders;
    folders.reserve(rows.size());
    for (const DbRow &row : rows)
        folders << FolderModel::fromMap(row);
    return folders;
}

std::optional<FolderModel> FolderDao::getFolder(qint64 folderId)
{
    const std::optional<DbRow> row = m_helper.database().rawQueryFirst(
        QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID = ?"), {qlonglong(folderId)});
    if (!row)
        return std::nullopt;
    return FolderModel::fromMap(*row);
}

qint64 FolderDao::insertFolder(const FolderModel &folder)
{
    return m_helper.database().insert(table, folder.toMap());
}

int FolderDao::updateFolder(const FolderModel &folder)
{
    return m_helper.database().update(table, folder.toMap(), QStringLiteral("CA01_ID = ?"),
                                      {folder.id ? QVariant(qlonglong(*folder.id)) : QVariant()});
}

int FolderDao::deleteFolder(qint64 folderId)
{
    return m_helper.database().remove(table, QStringLiteral("CA01_ID = ?"), {qlonglong(folderId)});
}
