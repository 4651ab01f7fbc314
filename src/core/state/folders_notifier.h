// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/folder_dao.h"
#include "core/state/list_notifier.h"
#include "core/state/provider_scope.h"

// The user folders of the sidebar. A failed write is reported through operationFailed and
// leaves the list as it was; the writes also return whether they were stored, so a dialog can
// stay open on a failure.
class FoldersNotifier : public ListNotifier<FolderModel>
{
    Q_OBJECT
public:
    FoldersNotifier();

    void refreshFolders();
    // A top-level folder; without an icon key it gets "folder".
    bool addFolder(const QString &name, const std::optional<QString> &colour = std::nullopt,
                   const std::optional<QString> &description = std::nullopt,
                   const std::optional<QString> &iconKey = std::nullopt);
    bool updateFolder(const FolderModel &folder);
    bool removeFolder(qint64 folderId);
    // Under `parentId`, or to the top level with none. An unknown folder changes nothing.
    bool moveFolder(qint64 folderId, std::optional<qint64> parentId);

private:
    FolderDao m_dao;
};

extern const Provider<FoldersNotifier> foldersProvider;
