// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/database/models/folder_model.h"

#include <QList>
#include <optional>

// Reads and writes the folder table (CA01_CARTELLE). Deleting a folder relies on the schema:
// sub-folders go with it and the contacts of every removed folder land in the trash.
class FolderDao
{
public:
    explicit FolderDao(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    // The user folders (positive ids, or any folder with a parent), in id order.
    QList<FolderModel> getAllFolders();
    // System folders included; none for an unknown id.
    std::optional<FolderModel> getFolder(qint64 folderId);
    qint64 insertFolder(const FolderModel &folder);
    int updateFolder(const FolderModel &folder);
    // Rows deleted directly; sub-folders removed by the cascade are not counted.
    int deleteFolder(qint64 folderId);

private:
    DbHelper &m_helper;
};
