// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/folders/folder_tree.h"

#include <gtest/gtest.h>

namespace {

// Checks the tree built from a flat list of folders in which a folder names its parent by id:
// lookups, walks below a folder, drop rules, parent candidates and visible row counts. Several
// tests share the eight-folder tree that sample() builds through folder(), while those that need
// another shape pass a small list of their own. The trees are const, so the order of expectations
// within a test doesn't matter.
FolderModel folder(qint64 id, std::optional<qint64> parent, const char *name = "")
{
    FolderModel f;
    f.id = id;
    f.idPadre = parent;
    f.nome = QString::fromUtf8(name);
    return f;
}

// Keeps the order of the list, so a comparison checks order as well as membership. Each folder
// must have its id set, as the optional is dereferenced unchecked.
QList<qint64> ids(const QList<FolderModel> &folders)
{
    QList<qint64> out;
    for (const FolderModel &f : folders)
        out << *f.id;
    return out;
}

// 1 ─ 2 ─ 3 ─ 4      5      6 (under new subscriptions) ─ 7      8 (parent 99, missing)
FolderTree sample()
{
    return FolderTree({folder(1, {}), folder(2, 1), folder(3, 2), folder(4, 3), folder(5, {}),
                       folder(6, FolderTree::subscriptionsFolderId), folder(7, 6), folder(8, 99)});
}

}

TEST(FolderTree, childrenFollowTheParentLinksInListOrder)
{
    const FolderTree tree({folder(10, {}), folder(3, 10), folder(1, {}), folder(2, 10)});
    // Rows are positions in the list given to the constructor, not ids: the top-level folders 10
    // and 1 stand at positions 0 and 2.
    ASSERT_EQ(tree.childRows(std::nullopt), (QList<int>{0, 2}));
    EXPECT_EQ(tree.childRows(10), (QList<int>{1, 3}));
    EXPECT_TRUE(tree.hasChildren(10));
    EXPECT_FALSE(tree.hasChildren(3));
    EXPECT_EQ(tree.find(2)->idPadre, 10);
    EXPECT_EQ(tree.find(42), nullptr);
}

TEST(FolderTree, descendantsReachEveryDepthAndSurviveADamagedCycle)
{
    const FolderTree tree = sample();
    EXPECT_EQ(tree.descendantIds(1), (QSet<qint64>{2, 3, 4}));
    EXPECT_EQ(tree.descendantIds(3), (QSet<qint64>{4}));
    EXPECT_EQ(tree.descendantIds(FolderTree::subscriptionsFolderId), (QSet<qint64>{6, 7}));
    EXPECT_TRUE(tree.descendantIds(5).isEmpty());

    // Only a damaged file holds a cycle; the walk must still end.
    const FolderTree cyclic({folder(1, 3), folder(2, 1), folder(3, 2)});
    // The links run 1, 2, 3 and back to 1, yet the starting folder is left out of its own
    // descendants.
    EXPECT_EQ(cyclic.descendantIds(1), (QSet<qint64>{2, 3}));
    EXPECT_EQ(cyclic.visibleRowsBelow(1, {}), 3);
}

TEST(FolderTree, aDropThatWouldCloseACycleOrChangeNothingIsRefused)
{
    const FolderTree tree = sample();
    const struct
    {
        const char *name;
        qint64 dragged;
        qint64 target;
        bool allowed;
    } cases[] = {
        {"ontoItself", 2, 2, false},
        {"ontoItsParent", 2, 1, false},
        {"ontoItsChild", 1, 2, false},
        {"ontoAGrandchildThreeLevelsDown", 1, 4, false},
        {"ontoAnUnrelatedRoot", 2, 5, true},
        {"ontoItsGrandparent", 3, 1, true},
        {"rootUnderAnotherRoot", 5, 4, true},
        {"subscriptionSubFolderIntoAUserFolder", 6, 5, true},
        {"userFolderOntoASubscriptionSubFolder", 5, 7, true},
        {"subscriptionSubFolderUnderItsOwnChild", 6, 7, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tree.canDropOnFolder(*tree.find(c.dragged), c.target), c.allowed);
    }
    // Folder 5 accepts other folders in the table above, so it is a valid target; what differs
    // here is the dragged folder without an id.
    FolderModel unsaved = folder(0, {});
    unsaved.id.reset();
    EXPECT_FALSE(tree.canDropOnFolder(unsaved, 5));
}

TEST(FolderTree, onlyAFolderWithAParentGoesToTheTopLevel)
{
    const FolderTree tree = sample();
    EXPECT_FALSE(FolderTree::canDropOnRoot(*tree.find(1)));
    EXPECT_TRUE(FolderTree::canDropOnRoot(*tree.find(3)));
    // Folder 6 hangs under the subscriptions id, which counts as a parent like any other.
    EXPECT_TRUE(FolderTree::canDropOnRoot(*tree.find(6)));
}

TEST(FolderTree, parentCandidatesLeaveOutTheFolderAndEverythingBelowIt)
{
    const FolderTree tree = sample();
    // Folders 2, 3 and 4 drop out; folder 8 stays on offer although its parent 99 is not in the
    // list.
    EXPECT_EQ(ids(tree.parentCandidates(2)), (QList<qint64>{1, 5, 6, 7, 8}));
    EXPECT_EQ(ids(tree.parentCandidates(6)), (QList<qint64>{1, 2, 3, 4, 5, 8}));
    // A folder not saved yet starts from -1, which no folder hangs under: every folder is offered.
    EXPECT_EQ(ids(tree.parentCandidates(std::nullopt)).size(), 8);
}

TEST(FolderTree, visibleRowsFollowTheCollapsedSet)
{
    const FolderTree tree = sample();
    EXPECT_EQ(tree.visibleRowsBelow(FolderTree::subscriptionsFolderId, {}), 2);
    // A collapsed folder keeps its own row and hides what is below it: 6 still counts, 7 doesn't.
    // Collapsing the starting folder itself, as in the next check, leaves no rows.
    EXPECT_EQ(tree.visibleRowsBelow(FolderTree::subscriptionsFolderId, {6}), 1);
    EXPECT_EQ(tree.visibleRowsBelow(FolderTree::subscriptionsFolderId, {FolderTree::subscriptionsFolderId}), 0);
    EXPECT_EQ(tree.visibleRowsBelow(1, {3}), 2);
    EXPECT_EQ(FolderTree().visibleRowsBelow(FolderTree::subscriptionsFolderId, {}), 0);
}
