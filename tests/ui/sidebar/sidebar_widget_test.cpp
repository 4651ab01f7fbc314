// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/containers/container_fixture.h"
#include "core/database/daos/folder_dao.h"
#include "core/providers/collapsed_folders_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "ui/models/folder_tree_model.h"
#include "ui/sidebar/sidebar_widget.h"

#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

class SidebarTest : public ContainerTest
{
protected:
    // A root "Padre" with a child "Figlio" with a child "Nipote", beside the sample folders.
    void addChain()
    {
        auto &folders = scope.read(foldersProvider);
        folders.addFolder(QStringLiteral("Padre"));
        parent = *folders.state().value()->last().id;
        folders.addFolder(QStringLiteral("Figlio"));
        child = *folders.state().value()->last().id;
        folders.moveFolder(child, parent);
        folders.addFolder(QStringLiteral("Nipote"));
        grandchild = *folders.state().value()->last().id;
        folders.moveFolder(grandchild, child);
    }

    std::optional<qint64> parentInFile(qint64 id) { return FolderDao().getFolder(id)->idPadre; }

    bool drop(SidebarWidget &sidebar, qint64 dragged, std::optional<qint64> target)
    {
        FolderTreeModel &model = sidebar.userFolders();
        std::unique_ptr<QMimeData> data(model.mimeData({model.indexOfFolder(dragged)}));
        const QModelIndex onto = target ? model.indexOfFolder(*target) : QModelIndex();
        const bool accepted = model.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, onto);
        model.dropMimeData(data.get(), Qt::MoveAction, -1, -1, onto);
        return accepted;
    }

    qint64 parent = 0;
    qint64 child = 0;
    qint64 grandchild = 0;
};

}

TEST_F(SidebarTest, aClickOnARowSelectsItsFolder)
{
    addChain();
    SidebarWidget sidebar(scope);
    sidebar.resize(300, 700);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));

    QTreeView *tree = sidebar.userTree();
    const QModelIndex row = sidebar.userFolders().indexOfFolder(parent);
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, parent);
    EXPECT_TRUE(sidebar.userFolders().indexOfFolder(parent).data(FolderTreeModel::IsSelectedRole).toBool());

    QTreeView *system = sidebar.systemTree();
    const QModelIndex trash = sidebar.systemFolders().index(0, 0);
    QTest::mouseClick(system->viewport(), Qt::LeftButton, {}, system->visualRect(trash).center());
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, -1);
}

TEST_F(SidebarTest, collapsingAFolderIsRememberedAndAppliedToANewSidebar)
{
    addChain();
    {
        SidebarWidget sidebar(scope);
        const QModelIndex row = sidebar.userFolders().indexOfFolder(parent);
        EXPECT_TRUE(sidebar.userTree()->isExpanded(row));
        sidebar.userTree()->collapse(row);
        EXPECT_TRUE(scope.read(collapsedFoldersProvider).isCollapsed(parent));
    }
    SidebarWidget again(scope);
    EXPECT_FALSE(again.userTree()->isExpanded(again.userFolders().indexOfFolder(parent)));
    EXPECT_TRUE(again.userTree()->isExpanded(again.userFolders().indexOfFolder(child)));
}

TEST_F(SidebarTest, dropsMoveFoldersButNeverUnderThemselves)
{
    addChain();
    SidebarWidget sidebar(scope);

    EXPECT_FALSE(drop(sidebar, parent, grandchild));
    EXPECT_FALSE(drop(sidebar, child, child));
    EXPECT_EQ(parentInFile(parent), std::nullopt);
    EXPECT_EQ(parentInFile(child), parent);

    EXPECT_TRUE(drop(sidebar, grandchild, std::nullopt));
    EXPECT_EQ(parentInFile(grandchild), std::nullopt);
    // The tree follows the reloaded list: the folder is now a root row.
    EXPECT_FALSE(sidebar.userFolders().indexOfFolder(grandchild).parent().isValid());

    EXPECT_TRUE(drop(sidebar, parent, grandchild));
    EXPECT_EQ(parentInFile(parent), grandchild);
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(SidebarTest, deletingTheParentOfTheSelectedFolderLeavesNoVanishedSelection)
{
    addChain();
    SidebarWidget sidebar(scope);
    auto &navigation = scope.read(navigationProvider);
    navigation.selectFolder(grandchild);

    scope.read(foldersProvider).removeFolder(parent);
    EXPECT_EQ(FolderDao().getFolder(grandchild), std::nullopt);
    EXPECT_EQ(navigation.state().selectedFolderId, std::nullopt);

    // Deleting a folder elsewhere leaves the selection alone.
    const qint64 kept = *scope.read(foldersProvider).state().value()->first().id;
    navigation.selectFolder(kept);
    scope.read(foldersProvider).addFolder(QStringLiteral("Da togliere"));
    scope.read(foldersProvider).removeFolder(*scope.read(foldersProvider).state().value()->last().id);
    EXPECT_EQ(navigation.state().selectedFolderId, kept);
}

TEST_F(SidebarTest, withoutUserFoldersTheAreaSaysSo)
{
    auto &folders = scope.read(foldersProvider);
    const QList<FolderModel> before = *folders.state().value();
    for (const FolderModel &f : before)
        if (!f.idPadre)
            folders.removeFolder(*f.id);
    SidebarWidget sidebar(scope);
    EXPECT_EQ(sidebar.userAreaNotice()->text(), QStringLiteral("Nessuna cartella custom"));
    EXPECT_FALSE(sidebar.userAreaNotice()->isHidden());
    EXPECT_EQ(sidebar.systemFolders().rowCount(), 4);
}
