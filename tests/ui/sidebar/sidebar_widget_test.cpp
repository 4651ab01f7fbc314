// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/container_fixture.h"
#include "core/database/daos/folder_dao.h"
#include "core/state/collapsed_folders_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "ui/sidebar/folder_tree_model.h"
#include "ui/sidebar/folder_tree_view.h"
#include "ui/sidebar/sidebar_widget.h"
#include "ui/sidebar/folder_edit_dialog.h"
#include "ui/sidebar/folder_tools.h"
#include "support/open_dialog.h"
#include "core/foundation/preferences_service.h"

#include <QApplication>
#include <QDropEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>
#include <memory>

namespace {

// Runs a real SidebarWidget against the folder and navigation state in the fixture's scope. Most
// cases call addChain, build a sidebar, send synthetic mouse, drag or menu events to its tree
// viewports, then compare the notifier state, the stored folders and the models. The ids set by
// addChain tie these steps together, so they mean nothing before it has run. Row geometry comes
// from the laid-out view, so the cases that click or drop on a row show the window first. The pane
// height rule is also checked by itself, as a plain function of numbers.
class SidebarTest : public ContainerTest
{
protected:
    // A root "Padre" with a child "Figlio" with a child "Nipote", beside the sample folders.
    void addChain()
    {
        // Each id is read from the end of the published list right after addFolder, so this relies
        // on the add being synchronous and on the new folder coming last. Folders start at the top
        // level and are then moved, which gives Padre > Figlio > Nipote.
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

    // Asks the DAO instead of the notifier, so a move that only changed the list in memory would
    // not pass. The folder must exist, because the optional result is dereferenced unchecked.
    std::optional<qint64> parentInFile(qint64 id) { return FolderDao().getFolder(id)->idPadre; }

    // Drags `dragged` over the row of `over` and lets go there, as the tree view receives it;
    // true when the view took the drop. `highlighted` gets the target shown during the move.
    bool dropOnRow(SidebarWidget &sidebar, qint64 dragged, qint64 over,
                   std::optional<FolderTreeModel::DropTarget> *highlighted = nullptr)
    {
        FolderTreeView *tree = sidebar.userTree();
        FolderTreeModel &model = sidebar.userFolders();
        // mimeData hands ownership to the caller and the drag events keep just a bare pointer, so
        // the data has to outlive all three events below.
        std::unique_ptr<QMimeData> data(model.mimeData({model.indexOfFolder(dragged)}));
        const QModelIndex row = model.indexOfFolder(over);
        // visualRect is in viewport coordinates, so the row is brought into view before its centre
        // is used as the pointer position.
        tree->scrollTo(row);
        const QPoint at = tree->visualRect(row).center();
        // Enter, move and drop go in the order a real drag delivers them, all at the same point
        // and with the same data.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &move);
        if (highlighted)
            *highlighted = tree->activeDropTarget();
        // The highlighted target has to be read before this event, because a drop clears it. The
        // drop may also reload the model, so row is not used after it.
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(tree->viewport(), &drop);
        return drop.isAccepted();
    }

    // Ids of Padre, Figlio and Nipote, 0 until addChain fills them in.
    qint64 parent = 0;
    qint64 child = 0;
    qint64 grandchild = 0;
};

}

TEST_F(SidebarTest, aClickOnARowSelectsItsFolder)
{
    addChain();
    SidebarWidget sidebar(scope, PreferencesService::instance());
    sidebar.resize(300, 700);
    sidebar.show();
    // Until the window is exposed the tree may have no final layout, and the click below would
    // miss its row.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));

    FolderTreeView *tree = sidebar.userTree();
    const QModelIndex row = sidebar.userFolders().indexOfFolder(parent);
    tree->scrollTo(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
    // A folder with sub-folders is selected once the double-click interval has passed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scope.read(navigationProvider).state().selectedFolderId == parent; }));
    EXPECT_TRUE(sidebar.userFolders().indexOfFolder(parent).data(FolderTreeModel::IsSelectedRole).toBool());

    // The first system row has id -1 and no sub-folders, so its selection is checked straight
    // after the click, without a wait.
    FolderTreeView *system = sidebar.systemTree();
    const QModelIndex trash = sidebar.systemFolders().index(0, 0);
    QTest::mouseClick(system->viewport(), Qt::LeftButton, {}, system->visualRect(trash).center());
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, -1);
}

TEST_F(SidebarTest, collapsingAFolderIsRememberedAndAppliedToANewSidebar)
{
    addChain();
    {
        // This sidebar is destroyed at the end of the block. What the second one knows about the
        // collapse can then come only from the state held in the scope, not from the first view.
        SidebarWidget sidebar(scope, PreferencesService::instance());
        const QModelIndex row = sidebar.userFolders().indexOfFolder(parent);
        EXPECT_TRUE(sidebar.userTree()->isExpanded(row));
        sidebar.userTree()->collapse(row);
        EXPECT_TRUE(scope.read(collapsedFoldersProvider).isCollapsed(parent));
    }
    SidebarWidget again(scope, PreferencesService::instance());
    EXPECT_FALSE(again.userTree()->isExpanded(again.userFolders().indexOfFolder(parent)));
    // Expansion is kept per folder: Figlio still counts as expanded although its collapsed parent
    // hides it.
    EXPECT_TRUE(again.userTree()->isExpanded(again.userFolders().indexOfFolder(child)));
}

TEST_F(SidebarTest, dropsMoveFoldersButNeverUnderThemselvesAndNotAtAllOnTheirOwnTile)
{
    addChain();
    SidebarWidget sidebar(scope, PreferencesService::instance());
    sidebar.resize(300, 800);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    std::optional<FolderTreeModel::DropTarget> shown;

    // Onto its own child or grandchild, or back onto its own row: nothing happens.
    EXPECT_FALSE(dropOnRow(sidebar, parent, grandchild, &shown));
    // An empty optional means no tile was highlighted during the move, so the refusal already
    // shows before the button is released.
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_FALSE(dropOnRow(sidebar, child, child, &shown));
    EXPECT_EQ(shown, std::nullopt);
    EXPECT_EQ(parentInFile(parent), std::nullopt);
    EXPECT_EQ(parentInFile(child), parent);

    // Onto its parent's row the grandparent's tile takes it, highlighted while dragging.
    EXPECT_TRUE(dropOnRow(sidebar, grandchild, child, &shown));
    // Figlio is already the parent of Nipote and refuses it, so the tile around it, Padre, becomes
    // the target. Nipote ends up beside Figlio.
    EXPECT_EQ(shown, FolderTreeModel::DropTarget{parent});
    EXPECT_EQ(parentInFile(grandchild), parent);
    EXPECT_EQ(sidebar.userTree()->activeDropTarget(), std::nullopt);
    // The tree follows the reloaded list.
    EXPECT_EQ(sidebar.userFolders().indexOfFolder(grandchild).parent(), sidebar.userFolders().indexOfFolder(parent));

    // A folder dragged under its own former child's new sibling: allowed, no cycle.
    EXPECT_TRUE(dropOnRow(sidebar, child, grandchild));
    // After the previous move Figlio and Nipote are siblings, so this drop is legal and gives
    // Padre > Nipote > Figlio. The same drop on the starting chain would have made a cycle.
    EXPECT_EQ(parentInFile(child), grandchild);
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(SidebarTest, theHeadingTakesFoldersThatHaveAParentToTheTopLevel)
{
    addChain();
    SidebarWidget sidebar(scope, PreferencesService::instance());
    FolderTreeModel &model = sidebar.userFolders();
    const auto dropOnHeading = [&](qint64 id) {
        std::unique_ptr<QMimeData> data(model.mimeData({model.indexOfFolder(id)}));
        QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar.heading(), &enter);
        // Qt sends no drop to a widget that refused the drag on entry, so the helper stops here as
        // well. For Padre, already at the top level, this is where it ends.
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(sidebar.heading(), &drop);
        return drop.isAccepted();
    };
    EXPECT_FALSE(dropOnHeading(parent));
    EXPECT_TRUE(dropOnHeading(grandchild));
    EXPECT_EQ(parentInFile(grandchild), std::nullopt);
    // The index is looked up again after the move. An invalid parent index is how a Qt model marks
    // a top-level row.
    EXPECT_FALSE(model.indexOfFolder(grandchild).parent().isValid());
}

TEST_F(SidebarTest, aDoubleClickOnAFolderWithSubFoldersTogglesItWithoutSelectingIt)
{
    addChain();
    const int interval = QApplication::doubleClickInterval();
    // A short interval keeps the waits below short. It is an application-wide setting, so the
    // guard puts the old value back even when an ASSERT leaves the test early.
    QApplication::setDoubleClickInterval(120);
    const auto restore = qScopeGuard([interval] { QApplication::setDoubleClickInterval(interval); });
    SidebarWidget sidebar(scope, PreferencesService::instance());
    sidebar.resize(300, 800);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    auto &navigation = scope.read(navigationProvider);
    FolderTreeView *tree = sidebar.userTree();
    const QPoint at = tree->visualRect(sidebar.userFolders().indexOfFolder(parent)).center();

    // The first click starts the delayed selection and the double click must cancel it while
    // toggling the folder.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(scope.read(collapsedFoldersProvider).isCollapsed(parent));
    // Past the double-click interval the first click is still not taken as a selection (a
    // negative check: nothing to wait for but the interval).
    QTest::qWait(QApplication::doubleClickInterval() + 60);
    EXPECT_EQ(navigation.state().selectedFolderId, std::nullopt);

    // A single click on it selects once the interval has passed.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    // Checked directly after the click: the folder has sub-folders, so its selection is still
    // pending and must not have been published yet.
    EXPECT_EQ(navigation.state().selectedFolderId, std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigation.state().selectedFolderId == parent; }));
    // A folder without sub-folders is selected at once.
    scope.read(collapsedFoldersProvider).toggle(parent);
    const QModelIndex leafRow = sidebar.userFolders().indexOfFolder(grandchild);
    // Padre was collapsed by the double click, and a row under a collapsed folder has no valid
    // rectangle. The wait lets the expansion reach the view before the click position is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->visualRect(leafRow).isValid(); }));
    const QPoint leaf = tree->visualRect(leafRow).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, leaf);
    EXPECT_EQ(navigation.state().selectedFolderId, grandchild);
}

// The wanted height is capped by the rows, (subRows + 4) * 30 + 16, and by the room in the
// sidebar, but stays at 136 or more. Two sub-rows cap a drag to 1000 at 196. A sidebar of 600 caps
// it at 450, and one of 280 has so little room that the minimum wins.
TEST(SidebarPane, heightFollowsTheSubFoldersTheDraggedHeightAndTheRoom)
{
    const struct
    {
        const char *name;
        // Rows shown below the four system rows. With 0 the dragged height is ignored and the pane
        // takes 4 * 30 + 16 = 136.
        int subRows;
        double sidebarHeight;
        double dragged;
        double expected;
    } cases[] = {
        {"noSubRowsKeepsTheMinimum", 0, 900, 400, 136},
        {"draggedHeightApplies", 3, 900, 180, 180},
        {"neverBelowTheMinimum", 3, 900, 100, 136},
        {"limitedByItsRows", 2, 900, 1000, (2 + 4) * 30 + 16},
        {"limitedByTheRoom", 40, 600, 1000, 450},
        {"aShortSidebarLeavesOnlyTheMinimum", 40, 280, 1000, 136},
    };
    // The comparison is exact although the values are doubles, which works because they are all
    // whole numbers.
    for (const auto &c : cases)
        EXPECT_EQ(SidebarWidget::paneHeight(c.subRows, c.sidebarHeight, c.dragged), c.expected) << c.name;
}

TEST_F(SidebarTest, draggingTheHandleResizesThePaneOnlyWhileSubFoldersShowAndStoresTheHeight)
{
    auto &folders = scope.read(foldersProvider);
    folders.addFolder(QStringLiteral("Web"));
    const qint64 web = *folders.state().value()->last().id;
    SidebarWidget sidebar(scope, PreferencesService::instance());
    sidebar.resize(300, 900);
    EXPECT_EQ(sidebar.systemPane()->height(), 136);
    // Without sub-folders the handle does nothing: the remembered height keeps its default, so a
    // sub-folder added later opens the pane at that height.
    sidebar.dragPaneHandle(-40);
    EXPECT_EQ(sidebar.draggedPaneHeight(), SidebarWidget::defaultPaneHeight);

    folders.moveFolder(web, -2);
    // One sub-folder allows up to 5 * 30 + 16 = 166, so the default of 152 now applies in full.
    EXPECT_EQ(sidebar.systemPane()->height(), 152);
    sidebar.dragPaneHandle(-20); // up: taller, up to the rows' height
    // Dragging up by 20 asks for 152 + 20 = 172, which the rows limit to 166. The limited value is
    // the one stored, not the 172.
    EXPECT_EQ(sidebar.systemPane()->height(), 5 * 30 + 16);
    EXPECT_EQ(PreferencesService::instance().getDouble(QStringLiteral("special_folders_height")), 166.0);
    sidebar.dragPaneHandle(200);
    // 166 - 200 is below zero, so the pane stops at its minimum of 136, and that is stored too.
    EXPECT_EQ(sidebar.systemPane()->height(), 136);
    EXPECT_EQ(PreferencesService::instance().getDouble(QStringLiteral("special_folders_height")), 136.0);
    // Read back at the next start as at least the default.
    SidebarWidget again(scope, PreferencesService::instance());
    // The stored 136 is below the default, so a new sidebar starts from 152.
    EXPECT_EQ(again.draggedPaneHeight(), 152);

    scope.read(collapsedFoldersProvider).toggle(-2);
    sidebar.resize(300, 901);
    // With the row of id -2 collapsed its sub-folder is not shown, which leaves the four system
    // rows: 4 * 30 + 16 = 136.
    EXPECT_EQ(sidebar.systemPane()->height(), 136);
}

TEST_F(SidebarTest, deletingTheParentOfTheSelectedFolderLeavesNoVanishedSelection)
{
    addChain();
    SidebarWidget sidebar(scope, PreferencesService::instance());
    auto &navigation = scope.read(navigationProvider);
    navigation.selectFolder(grandchild);

    scope.read(foldersProvider).removeFolder(parent);
    // Removing Padre takes its whole sub-tree along, so the selected folder disappears without
    // being deleted by name.
    EXPECT_EQ(FolderDao().getFolder(grandchild), std::nullopt);
    EXPECT_EQ(navigation.state().selectedFolderId, std::nullopt);

    // Deleting a folder elsewhere leaves the selection alone.
    const qint64 kept = *scope.read(foldersProvider).state().value()->first().id;
    navigation.selectFolder(kept);
    scope.read(foldersProvider).addFolder(QStringLiteral("Da togliere"));
    // The folder just added is last in the list and the selected one is first, so the two differ.
    scope.read(foldersProvider).removeFolder(*scope.read(foldersProvider).state().value()->last().id);
    EXPECT_EQ(navigation.state().selectedFolderId, kept);
}

TEST_F(SidebarTest, withoutUserFoldersTheAreaSaysSo)
{
    auto &folders = scope.read(foldersProvider);
    // A copy, because each removeFolder publishes a new list while the loop is still running. Only
    // top-level folders are removed by id, since their sub-folders go with them.
    const QList<FolderModel> before = *folders.state().value();
    for (const FolderModel &f : before)
        if (!f.idPadre)
            folders.removeFolder(*f.id);
    SidebarWidget sidebar(scope, PreferencesService::instance());
    EXPECT_EQ(sidebar.userAreaNotice()->text(), QStringLiteral("Nessuna cartella custom"));
    // The sidebar is never shown here, so isVisible would be false for any child. isHidden tells
    // whether the label itself was hidden.
    EXPECT_FALSE(sidebar.userAreaNotice()->isHidden());
    EXPECT_EQ(sidebar.systemFolders().rowCount(), 4);
}

TEST_F(SidebarTest, aRightClickSelectsTheFolderAndOpensItsMenuAndThePencilItsEditDialog)
{
    addChain();
    SidebarWidget sidebar(scope, PreferencesService::instance());
    sidebar.resize(300, 800);
    sidebar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sidebar));
    FolderTreeView *tree = sidebar.userTree();
    const QRect row = tree->visualRect(sidebar.userFolders().indexOfFolder(parent));

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, row.center(), tree->viewport()->mapToGlobal(row.center()));
    QCoreApplication::sendEvent(tree->viewport(), &rightClick);
    // Unlike a left click, a right click selects at once even when the folder has sub-folders.
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, parent);
    QMenu *menu = sidebar.tools().openMenu();
    ASSERT_NE(menu, nullptr);
    int entries = 0;
    // Separators are actions too, so they are left out of the count.
    for (QAction *action : menu->actions())
        entries += action->isSeparator() ? 0 : 1;
    EXPECT_EQ(entries, 5);
    // Dismissed without a choice: the folder stays selected.
    menu->close();
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, parent);

    // The system rows have no menu.
    const QRect trash = sidebar.systemTree()->visualRect(sidebar.systemFolders().index(0, 0));
    QContextMenuEvent onTrash(QContextMenuEvent::Mouse, trash.center(), sidebar.systemTree()->viewport()->mapToGlobal(trash.center()));
    QCoreApplication::sendEvent(sidebar.systemTree()->viewport(), &onTrash);
    // The tools may still hold the menu closed above, so either no menu or one that is not visible
    // is accepted.
    EXPECT_TRUE(!sidebar.tools().openMenu() || !sidebar.tools().openMenu()->isVisible());

    // The pointer is moved onto the row first, as a user would do, before the click on the pencil
    // at its place in that row.
    QTest::mouseMove(tree->viewport(), row.center());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, FolderTreeView::pencilRect(row).center());
    auto *edit = waitForOpenDialog<FolderEditDialog>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->nameField()->text(), QStringLiteral("Padre"));
    // Rejecting closes the dialog without confirming an edit, before the sidebar goes out of
    // scope.
    edit->reject();
}
