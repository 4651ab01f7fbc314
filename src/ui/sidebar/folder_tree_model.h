// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_stats.h"
#include "core/folders/folder_tree.h"

#include <QAbstractItemModel>
#include <optional>

// One area of the folder sidebar as a tree: the user folders (the root folders with their
// sub-trees), or the system pane (trash, new subscriptions with its sub-folders, new removals,
// block list). A node's internal id is its folder id, so indexes stay meaningful across count
// updates; a new folder list resets the model.
//
// Folders are dragged as their id. A folder's tile is its row with the rows of its shown
// sub-tree, so tiles nest inside their parents' tiles and the root tiles inside the root list:
// the drop goes to the innermost tile under the pointer that accepts the folder, or the root
// list. Over the dragged folder's own tile nothing accepts it. A drop only emits moveRequested;
// the sidebar starts the move and the tree follows the reloaded list.
class FolderTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    enum class Section { userFolders, systemFolders };
    enum Role {
        FolderIdRole = Qt::UserRole + 1, // qint64
        IconKeyRole,                     // QString, the stored key; system rows: empty
        ColorRole,                       // QColor, invalid when the folder has none
        TotalRole,                       // int, contacts directly in the folder
        SelectedCountRole,               // int, of them carrying the selection mark
        IsSelectedRole,                  // bool, the navigation's folder
        IsSystemRole,                    // bool
    };
    static constexpr const char *mimeType = "application/x-corvane-folder-id";

    explicit FolderTreeModel(Section section, QObject *parent = nullptr);

    Section section() const { return m_section; }
    const FolderTree &tree() const { return m_tree; }
    // A new snapshot of the folder list: the tree is rebuilt.
    void setFolders(const QList<FolderModel> &folders);
    // New counts change the count roles in place; no row moves.
    void setCounts(const FolderContactCounts &counts);
    void setSelectedFolderId(std::optional<qint64> folderId);

    QModelIndex indexOfFolder(qint64 folderId) const;
    const FolderModel *folderAt(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    // Never moves rows itself: the tree follows the reloaded folder list.
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

    // The folder a drag carries, when it is one of this tree's snapshot.
    std::optional<FolderModel> draggedFolder(const QMimeData *data) const;
    // Whether a folder may be dropped under `parentId` (none: the top level).
    bool acceptsMove(const FolderModel &dragged, std::optional<qint64> parentId) const;
    // Where a folder dropped over the row `at` goes: the new parent (none: the top level), or
    // nothing when no enclosing target takes it.
    struct DropTarget
    {
        std::optional<qint64> parentId;
        bool operator==(const DropTarget &) const = default;
    };
    std::optional<DropTarget> resolveDrop(const FolderModel &dragged, const QModelIndex &at) const;

    // The four system rows in the pane's order.
    static const QList<qint64> &systemFolderIds();
    static QString systemFolderLabel(qint64 folderId);

Q_SIGNALS:
    void moveRequested(qint64 folderId, std::optional<qint64> parentId);

private:
    // The children of a node: list rows of the folder tree, or the system rows at the top of
    // the pane. Node keys are folder ids; none is the model's root.
    int childCount(std::optional<qint64> node) const;
    qint64 childId(std::optional<qint64> node, int row) const;
    std::optional<qint64> nodeOf(const QModelIndex &index) const;
    void rebuildPositions();

    Section m_section;
    FolderTree m_tree;
    QHash<qint64, int> m_rowInParent;
    FolderContactCounts m_counts;
    std::optional<qint64> m_selected;
};
