// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_tree_model.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QMimeData>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

FolderModel folder(qint64 id, std::optional<qint64> parent, const char *name, const char *colour = nullptr)
{
    FolderModel f;
    f.id = id;
    f.idPadre = parent;
    f.nome = QString::fromUtf8(name);
    f.icona = QStringLiteral("star");
    if (colour)
        f.colore = QString::fromUtf8(colour);
    return f;
}

// Clienti(1) ─ Roma(2) ─ Centro(3); Fornitori(4); Iscritti web(5) under new subscriptions;
// Orfana(6) under a parent that is not in the list.
QList<FolderModel> sample()
{
    return {folder(1, {}, "Clienti", "#3B82F6"), folder(2, 1, "Roma"), folder(3, 2, "Centro"),
            folder(4, {}, "Fornitori", "zz"), folder(5, -2, "Iscritti web"), folder(6, 77, "Orfana")};
}

QList<qint64> childIds(const FolderTreeModel &model, const QModelIndex &parent = {})
{
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(parent); ++row)
        ids << model.index(row, 0, parent).data(FolderTreeModel::FolderIdRole).toLongLong();
    return ids;
}

std::unique_ptr<QMimeData> dragOf(const FolderTreeModel &model, qint64 id)
{
    return std::unique_ptr<QMimeData>(model.mimeData({model.indexOfFolder(id)}));
}

}

TEST(FolderTreeModel, userSectionShowsTheRootFoldersWithTheirSubTreesOnly)
{
    FolderTreeModel model(FolderTreeModel::Section::userFolders);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFolders(sample());

    EXPECT_EQ(childIds(model), (QList<qint64>{1, 4}));
    const QModelIndex clienti = model.indexOfFolder(1);
    EXPECT_EQ(childIds(model, clienti), (QList<qint64>{2}));
    EXPECT_EQ(childIds(model, model.indexOfFolder(2)), (QList<qint64>{3}));
    EXPECT_EQ(model.indexOfFolder(3).parent(), model.indexOfFolder(2));
    // Neither the new-subscriptions sub-folder nor the orphan have a row here.
    EXPECT_FALSE(model.indexOfFolder(5).isValid());
    EXPECT_FALSE(model.indexOfFolder(6).isValid());

    EXPECT_EQ(clienti.data().toString(), QStringLiteral("Clienti"));
    EXPECT_EQ(clienti.data(FolderTreeModel::ColorRole).value<QColor>(), QColor(0x3B, 0x82, 0xF6));
    // An unreadable colour is no colour: the row draws its icon grey.
    EXPECT_FALSE(model.indexOfFolder(4).data(FolderTreeModel::ColorRole).value<QColor>().isValid());
}

TEST(FolderTreeModel, systemSectionHasTheFourRowsAndTheSubscriptionSubFolders)
{
    FolderTreeModel model(FolderTreeModel::Section::systemFolders);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setFolders(sample());

    EXPECT_EQ(childIds(model), (QList<qint64>{-1, -2, -4, -3}));
    const QModelIndex subscriptions = model.index(1, 0);
    EXPECT_EQ(subscriptions.data().toString(), QStringLiteral("Nuove Iscrizioni"));
    EXPECT_TRUE(subscriptions.data(FolderTreeModel::IsSystemRole).toBool());
    EXPECT_EQ(childIds(model, subscriptions), (QList<qint64>{5}));
    EXPECT_EQ(model.indexOfFolder(5).parent(), subscriptions);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 0);
    EXPECT_FALSE(model.indexOfFolder(1).isValid());
    // System rows are neither dragged nor dropped on.
    EXPECT_FALSE(model.flags(subscriptions) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model.flags(subscriptions) & Qt::ItemIsDropEnabled);
}

TEST(FolderTreeModel, countsChangeInPlaceAndAMissingFolderCountsZero)
{
    FolderTreeModel model(FolderTreeModel::Section::userFolders);
    model.setFolders(sample());
    const QModelIndex roma = model.indexOfFolder(2);
    EXPECT_EQ(roma.data(FolderTreeModel::TotalRole).toInt(), 0);

    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setCounts({{1, {120, 3}}, {2, {7, 0}}});
    EXPECT_EQ(reset.count(), 0);
    EXPECT_GT(changed.count(), 0);
    EXPECT_TRUE(roma.isValid());
    EXPECT_EQ(model.indexOfFolder(1).data(FolderTreeModel::TotalRole).toInt(), 120);
    EXPECT_EQ(model.indexOfFolder(1).data(FolderTreeModel::SelectedCountRole).toInt(), 3);
    EXPECT_EQ(roma.data(FolderTreeModel::TotalRole).toInt(), 7);
    EXPECT_EQ(model.indexOfFolder(3).data(FolderTreeModel::TotalRole).toInt(), 0);
}

TEST(FolderTreeModel, selectionMarksOnlyTheNavigationFolder)
{
    FolderTreeModel model(FolderTreeModel::Section::userFolders);
    model.setFolders(sample());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.setSelectedFolderId(3);
    model.setSelectedFolderId(1);
    EXPECT_TRUE(model.indexOfFolder(1).data(FolderTreeModel::IsSelectedRole).toBool());
    EXPECT_FALSE(model.indexOfFolder(3).data(FolderTreeModel::IsSelectedRole).toBool());
    // 3 marked, then 3 cleared and 1 marked.
    EXPECT_EQ(changed.count(), 3);
}

TEST(FolderTreeModel, aDropGoesToTheInnermostTileThatTakesTheFolderAndNeverBelowIt)
{
    FolderTreeModel users(FolderTreeModel::Section::userFolders);
    users.setFolders(sample());
    QSignalSpy moves(&users, &FolderTreeModel::moveRequested);
    constexpr std::optional<qint64> root = std::nullopt;

    const struct
    {
        const char *name;
        qint64 dragged;
        qint64 over; // the row under the pointer
        bool moved;
        std::optional<qint64> newParent;
    } cases[] = {
        // Over its own tile (its row or its shown sub-tree) a folder stays where it is.
        {"ownRow", 2, 2, false, root},
        {"ownChildRow", 1, 2, false, root},
        {"ownGrandchildRow", 1, 3, false, root},
        {"rootFolderOwnRow", 4, 4, false, root},
        // Its parent refuses it, so the enclosing tile takes it: one level up.
        {"parentRowGivesTheGrandparent", 3, 2, true, 1},
        {"rootParentRowGivesTheRootList", 2, 1, true, root},
        {"underAnotherFolder", 4, 3, true, 3},
        {"rootUnderAnotherRoot", 1, 4, true, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        moves.clear();
        const auto data = dragOf(users, c.dragged);
        ASSERT_TRUE(data);
        const QModelIndex over = users.indexOfFolder(c.over);
        EXPECT_EQ(users.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, over), c.moved);
        // The view never removes the source row: the reloaded list moves it.
        EXPECT_FALSE(users.dropMimeData(data.get(), Qt::MoveAction, -1, -1, over));
        ASSERT_EQ(moves.count(), c.moved ? 1 : 0);
        if (c.moved) {
            EXPECT_EQ(moves.first().at(0).toLongLong(), c.dragged);
            EXPECT_EQ(moves.first().at(1).value<std::optional<qint64>>(), c.newParent);
        }
    }
    // Below the rows there is no target.
    EXPECT_FALSE(users.canDropMimeData(dragOf(users, 3).get(), Qt::MoveAction, -1, -1, QModelIndex()));
}

TEST(FolderTreeModel, theSubscriptionPaneTakesDropsOnItsSubFoldersOnly)
{
    FolderTreeModel system(FolderTreeModel::Section::systemFolders);
    system.setFolders(sample());
    FolderTreeModel users(FolderTreeModel::Section::userFolders);
    users.setFolders(sample());
    const auto data = dragOf(users, 4);

    EXPECT_TRUE(system.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, system.indexOfFolder(5)));
    // The system rows take nothing, and the pane has no root list to fall back on.
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(system.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, system.index(row, 0))) << row;
    EXPECT_FALSE(system.canDropMimeData(data.get(), Qt::MoveAction, -1, -1, QModelIndex()));
    // A sub-folder of new subscriptions dropped on itself stays; it can go to a user folder.
    const auto web = dragOf(system, 5);
    EXPECT_FALSE(system.canDropMimeData(web.get(), Qt::MoveAction, -1, -1, system.indexOfFolder(5)));
    EXPECT_TRUE(users.canDropMimeData(web.get(), Qt::MoveAction, -1, -1, users.indexOfFolder(4)));
    // Anything that is not a folder of the snapshot is refused.
    QMimeData contacts;
    contacts.setText(QStringLiteral("a@b.it"));
    EXPECT_FALSE(users.canDropMimeData(&contacts, Qt::MoveAction, -1, -1, users.indexOfFolder(1)));
    QMimeData unknown;
    unknown.setData(QString::fromLatin1(FolderTreeModel::mimeType), "999");
    EXPECT_FALSE(users.canDropMimeData(&unknown, Qt::MoveAction, -1, -1, users.indexOfFolder(1)));
}
