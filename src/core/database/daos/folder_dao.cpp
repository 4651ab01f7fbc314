// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/folder_dao.h"

namespace {
// Maps folder calls onto single statements against one table: reads turn rows into FolderModel,
// and writes pass the model's toMap() or a bare id to the connection's insert, update and remove.
const QString table = QStringLiteral("CA01_CARTELLE");
}

QList<FolderModel> FolderDao::getAllFolders()
{
    // A row with id 0 or below is listed just when it has a parent: id -3 under folder 5 is
    // returned, id -3 with a NULL parent is not.
    return readModels<FolderModel>(m_helper.database(),
                                   QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID > 0 "
                                                  "OR CA01_ID_PADRE_CA01 IS NOT NULL ORDER BY CA01_ID"));
}

std::optional<FolderModel> FolderDao::getFolder(qint64 folderId)
{
    return readModel<FolderModel>(m_helper.database(), QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID = ?"),
                                  {qlonglong(folderId)});
}

qint64 FolderDao::insertFolder(const FolderModel &folder)
{
    return m_helper.database().insert(table, folder.toMap());
}

int FolderDao::updateFolder(const FolderModel &folder)
{
    // A model without an id binds NULL, and in SQL a comparison with NULL is not true, so no row
    // matches.
    return m_helper.database().update(table, folder.toMap(), QStringLiteral("CA01_ID = ?"),
                                      {folder.id ? QVariant(qlonglong(*folder.id)) : QVariant()});
}

int FolderDao::deleteFolder(qint64 folderId)
{
    return m_helper.database().remove(table, QStringLiteral("CA01_ID = ?"), {qlonglong(folderId)});
}
