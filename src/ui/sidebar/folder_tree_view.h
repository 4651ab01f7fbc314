// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/sidebar/folder_tree_model.h"

#include <QTimer>
#include <QTreeView>
#include <optional>

// One area of the sidebar: the rows of a FolderTreeModel with the sidebar's gestures. A click
// selects; on a row with sub-folders the click waits out the double-click interval, because a
// double click there only collapses or expands. A right click asks for the folder's menu, the
// pencil shown on a hovered folder row asks for its edit dialog. Folder rows are dragged on a
// floating card while the row stays dimmed; the innermost tile that accepts the folder is
// highlighted and takes the drop.
class FolderTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit FolderTreeView(FolderTreeModel *model, QWidget *parent = nullptr);

    FolderTreeModel *folderModel() const { return m_model; }
    // The pencil's place on a row drawn in `row`.
    static QRect pencilRect(const QRect &row);

    // For the delegate: the row being dragged, the highlighted drop target, the hovered row.
    std::optional<qint64> draggedFolderId() const { return m_draggedId; }
    std::optional<FolderTreeModel::DropTarget> activeDropTarget() const { return m_dropTarget; }

    // A press and move on a folder row starts the drag (tests call it to drag without a mouse).
    void startFolderDrag(const QModelIndex &index);

Q_SIGNALS:
    void folderActivated(qint64 folderId);
    void contextMenuRequested(qint64 folderId, QPoint globalPos);
    void editRequested(qint64 folderId);

protected:
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool overPencil(const QModelIndex &index, const QPoint &pos) const;
    std::optional<FolderTreeModel::DropTarget> targetAt(const QMimeData *data, const QPoint &pos) const;
    void setDropTarget(std::optional<FolderTreeModel::DropTarget> target);

    FolderTreeModel *m_model;
    QTimer m_singleClick;
    std::optional<qint64> m_pendingClick;
    QPersistentModelIndex m_pressed;
    QPoint m_pressPos;
    bool m_swallowRelease = false;
    std::optional<qint64> m_draggedId;
    std::optional<FolderTreeModel::DropTarget> m_dropTarget;
};
