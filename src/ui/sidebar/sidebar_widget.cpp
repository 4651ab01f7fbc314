// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/sidebar_widget.h"

#include "core/l10n/i18n.h"
#include "core/providers/collapsed_folders_notifier.h"
#include "core/providers/contacts_count_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "ui/models/folder_tree_model.h"
#include "ui/sidebar/folder_row_delegate.h"

#include <QLabel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

QTreeView *makeTree(FolderTreeModel *model, QWidget *parent)
{
    auto *tree = new QTreeView(parent);
    tree->setModel(model);
    tree->setHeaderHidden(true);
    tree->setIndentation(12);
    tree->setUniformRowHeights(true);
    tree->setExpandsOnDoubleClick(true);
    tree->setSelectionMode(QAbstractItemView::NoSelection);
    tree->setDragDropMode(QAbstractItemView::DragDrop);
    tree->setDefaultDropAction(Qt::MoveAction);
    tree->setDropIndicatorShown(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setItemDelegate(new FolderRowDelegate(tree));
    return tree;
}

}

SidebarWidget::SidebarWidget(ProviderScope &scope, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_userModel(new FolderTreeModel(FolderTreeModel::Section::userFolders, this))
    , m_systemModel(new FolderTreeModel(FolderTreeModel::Section::systemFolders, this))
    , m_userTree(makeTree(m_userModel, this))
    , m_systemTree(makeTree(m_systemModel, this))
    , m_notice(new QLabel(this))
{
    auto *heading = new QLabel(I18n::tr(QStringLiteral("Cartelle e Contatti")), this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_notice->setAlignment(Qt::AlignCenter);
    m_notice->setWordWrap(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(heading);
    layout->addWidget(m_notice);
    layout->addWidget(m_userTree, 1);
    layout->addWidget(m_systemTree);

    for (FolderTreeModel *model : {m_userModel, m_systemModel})
        connect(model, &FolderTreeModel::moveRequested, this,
                [this](qint64 folderId, std::optional<qint64> parentId) {
                    m_scope.read(foldersProvider).moveFolder(folderId, parentId);
                });
    for (QTreeView *tree : {m_userTree, m_systemTree}) {
        connect(tree, &QTreeView::clicked, this, [this](const QModelIndex &index) {
            m_scope.read(navigationProvider).selectFolder(index.data(FolderTreeModel::FolderIdRole).toLongLong());
        });
        connect(tree, &QTreeView::expanded, this, [this](const QModelIndex &i) { onExpandedChanged(i, true); });
        connect(tree, &QTreeView::collapsed, this, [this](const QModelIndex &i) { onExpandedChanged(i, false); });
    }

    scope.listen<FoldersNotifier>(foldersProvider, this, [this](FoldersNotifier &) { renderFolders(); });
    scope.listen<ContactsCountNotifier>(contactsCountProvider, this, [this](ContactsCountNotifier &) { renderCounts(); });
    scope.listen<CollapsedFoldersNotifier>(collapsedFoldersProvider, this, [this](CollapsedFoldersNotifier &) { applyCollapsed(); });
    scope.listen<NavigationNotifier>(navigationProvider, this, [this](NavigationNotifier &) { renderSelection(); });
    renderFolders();
    renderCounts();
    renderSelection();
}

void SidebarWidget::renderFolders()
{
    const AsyncValue<QList<FolderModel>> &state = m_scope.read(foldersProvider).state();
    const QList<FolderModel> folders = state.valueOr({});
    m_userModel->setFolders(folders);
    m_systemModel->setFolders(folders);
    if (state.hasError())
        m_notice->setText(I18n::tr(QStringLiteral("Errore caricamento cartelle")));
    else if (state.hasValue() && m_userModel->rowCount() == 0)
        m_notice->setText(I18n::tr(QStringLiteral("Nessuna cartella custom")));
    else
        m_notice->clear();
    m_notice->setVisible(!m_notice->text().isEmpty());
    m_userTree->setVisible(m_userModel->rowCount() > 0);
    applyCollapsed();
    renderCounts();

    // A folder that went away (deleted, or under a deleted parent) must not stay selected:
    // clearing it lets the shell pick a folder that exists.
    const std::optional<qint64> selected = m_scope.read(navigationProvider).state().selectedFolderId;
    if (state.hasValue() && selected && *selected > 0 && !m_userModel->tree().find(*selected))
        m_scope.read(navigationProvider).selectFolder(std::nullopt);
    else
        renderSelection();
}

void SidebarWidget::renderCounts()
{
    const FolderContactCounts counts = m_scope.read(contactsCountProvider).countsOrEmpty();
    m_userModel->setCounts(counts);
    m_systemModel->setCounts(counts);
}

void SidebarWidget::renderSelection()
{
    const std::optional<qint64> selected = m_scope.read(navigationProvider).state().selectedFolderId;
    m_userModel->setSelectedFolderId(selected);
    m_systemModel->setSelectedFolderId(selected);
}

void SidebarWidget::applyCollapsed()
{
    const CollapsedFoldersNotifier &collapsed = m_scope.read(collapsedFoldersProvider);
    m_applyingCollapsed = true;
    for (auto [tree, model] : {std::pair{m_userTree, m_userModel}, std::pair{m_systemTree, m_systemModel}}) {
        const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (model->rowCount(index) == 0)
                    continue;
                tree->setExpanded(index, !collapsed.isCollapsed(index.data(FolderTreeModel::FolderIdRole).toLongLong()));
                walk(index);
            }
        };
        walk({});
    }
    m_applyingCollapsed = false;
}

void SidebarWidget::onExpandedChanged(const QModelIndex &index, bool expanded)
{
    if (m_applyingCollapsed)
        return;
    const qint64 id = index.data(FolderTreeModel::FolderIdRole).toLongLong();
    CollapsedFoldersNotifier &collapsed = m_scope.read(collapsedFoldersProvider);
    if (collapsed.isCollapsed(id) == expanded)
        collapsed.toggle(id);
}
