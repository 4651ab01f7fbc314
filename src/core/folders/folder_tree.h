// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/folder_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <optional>

// The folder forest given by the parent links of one snapshot of the folder list. Children
// keep list order. Every re-parenting the sidebar and its dialogs offer asks this class
// first, so no move they start can close a cycle.
class FolderTree
{
public:
    // The parent of the new-subscriptions folder's sub-folders, drawn in the system pane.
    static constexpr qint64 subscriptionsFolderId = -2;

    FolderTree() = default;
    explicit FolderTree(QList<FolderModel> folders);

    const QList<FolderModel> &folders() const { return m_folders; }
    // List positions of the children of `parentId` (none: the root folders), in list order.
    const QList<int> &childRows(std::optional<qint64> parentId) const;
    bool hasChildren(qint64 folderId) const { return !childRows(folderId).isEmpty(); }
    const FolderModel *find(qint64 folderId) const;

    // Every id below `folderId`, at any depth. A cycle already in the stored links (only a
    // damaged file can hold one) ends the walk instead of looping.
    QSet<qint64> descendantIds(qint64 folderId) const;

    // Whether dropping `dragged` onto `target` moves it: never onto itself, its current
    // parent, or a folder below it.
    bool canDropOnFolder(const FolderModel &dragged, qint64 target) const;
    // Whether `dragged` can go to the top level: only a folder that has a parent.
    static bool canDropOnRoot(const FolderModel &dragged) { return dragged.id && dragged.idPadre.has_value(); }

    // The parents a folder can be given in the move and edit dialogs: every folder of the
    // list but the folder itself and its descendants, in list order.
    QList<FolderModel> parentCandidates(std::optional<qint64> folderId) const;

    // Rows shown below `parentId` with the collapsed set applied (the pane height counts them).
    int visibleRowsBelow(qint64 parentId, const QSet<qint64> &collapsed) const;

private:
    QList<FolderModel> m_folders;
    QHash<qint64, int> m_rowById;
    QList<int> m_roots;
    QHash<qint64, QList<int>> m_children;
};
