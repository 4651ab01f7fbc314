// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class FolderTreeModel;
class ProviderScope;
class QLabel;
class QTreeView;

// The left column of the main window: the user's folder tree and the system-folder pane,
// each a tree view over a FolderTreeModel. It follows the folder, count, collapsed-folder and
// navigation containers and writes back through them only: a click selects, a drop moves, an
// arrow collapses. The shell hosts it and gives it its width.
class SidebarWidget : public QWidget
{
    Q_OBJECT
public:
    explicit SidebarWidget(ProviderScope &scope, QWidget *parent = nullptr);

    FolderTreeModel &userFolders() const { return *m_userModel; }
    FolderTreeModel &systemFolders() const { return *m_systemModel; }
    QTreeView *userTree() const { return m_userTree; }
    QTreeView *systemTree() const { return m_systemTree; }
    // "Errore caricamento cartelle", "Nessuna cartella custom", or hidden.
    QLabel *userAreaNotice() const { return m_notice; }

private:
    void renderFolders();
    void renderCounts();
    void renderSelection();
    void applyCollapsed();
    void onExpandedChanged(const QModelIndex &index, bool expanded);

    ProviderScope &m_scope;
    FolderTreeModel *m_userModel;
    FolderTreeModel *m_systemModel;
    QTreeView *m_userTree;
    QTreeView *m_systemTree;
    QLabel *m_notice;
    bool m_applyingCollapsed = false;
};
