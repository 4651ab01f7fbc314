// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "dao_fixture.h"

namespace {

// Checks how FolderDao lists, reads, updates and deletes folders, and what deleting does to the
// contacts inside. Each call to dao() builds a new FolderDao on the fixture's helper, so whatever
// one call leaves for the next must be in the database. Models for writing come from folder(),
// while contacts and raw rows go through the helpers of DaoTest. The last test continues into
// ContactDao to bring trashed contacts back.
class FolderDaoTest : public DaoTest
{
protected:
    FolderDao dao() { return FolderDao(helper()); }

    // Builds the model from column names, as a database row would. An empty parent makes a
    // top-level folder, and an empty id suits an insert, which returns the new id.
    static FolderModel folder(const QString &name, QVariant parent = {}, QVariant id = {})
    {
        return FolderModel::fromMap({{QStringLiteral("CA01_ID"), id},
                                     {QStringLiteral("CA01_NOME"), name},
                                     {QStringLiteral("CA01_ID_PADRE_CA01"), parent},
                                     {QStringLiteral("CA01_ICONA"), QStringLiteral("folder")},
                                     {QStringLiteral("CA01_COLORE"), QStringLiteral("#3B82F6")}});
    }
};

TEST_F(FolderDaoTest, listsUserFoldersInIdOrderWithoutSystemFolders)
{
    const qint64 a = dao().insertFolder(folder(QStringLiteral("A")));
    const qint64 b = dao().insertFolder(folder(QStringLiteral("B"), id(a)));
    QList<qint64> ids;
    for (const FolderModel &f : dao().getAllFolders())
        ids << f.id.value_or(0);
    // The list must match exactly, so this also relies on the fixture starting without user
    // folders.
    EXPECT_EQ(ids, (QList<qint64>{a, b}));

    const std::optional<FolderModel> trash = dao().getFolder(-1);
    ASSERT_TRUE(trash.has_value());
    EXPECT_EQ(trash->nome, QStringLiteral("Cestino"));
    EXPECT_EQ(dao().getFolder(b)->idPadre, std::optional<qint64>(a));
    // b is the newest id, so b + 100 cannot exist.
    EXPECT_FALSE(dao().getFolder(b + 100).has_value());
}

TEST_F(FolderDaoTest, updateMovesAFolderAndMissingIdsChangeNothing)
{
    const qint64 a = dao().insertFolder(folder(QStringLiteral("A")));
    const qint64 b = dao().insertFolder(folder(QStringLiteral("B")));
    EXPECT_EQ(dao().updateFolder(folder(QStringLiteral("B2"), id(a), id(b))), 1);
    EXPECT_EQ(dao().getFolder(b)->nome, QStringLiteral("B2"));
    EXPECT_EQ(dao().getFolder(b)->idPadre, std::optional<qint64>(a));
    // An empty parent is written as NULL and does not mean "leave unchanged", so the folder moves
    // back to the top level.
    EXPECT_EQ(dao().updateFolder(folder(QStringLiteral("B3"), {}, id(b))), 1);
    EXPECT_FALSE(dao().getFolder(b)->idPadre.has_value());
    EXPECT_EQ(dao().updateFolder(folder(QStringLiteral("X"), {}, id(b + 100))), 0);
    EXPECT_EQ(dao().deleteFolder(b + 100), 0);
}

TEST_F(FolderDaoTest, deletingAParentTrashesTheContactsOfTheWholeSubtree)
{
    const qint64 parent = dao().insertFolder(folder(QStringLiteral("Parent")));
    const qint64 child = dao().insertFolder(folder(QStringLiteral("Child"), id(parent)));
    const qint64 inParent = addContact({.email = QStringLiteral("p@x.it"), .folder = id(parent)});
    const qint64 inChild = addContact({.email = QStringLiteral("c@x.it"), .folder = id(child), .selected = true});

    EXPECT_EQ(dao().deleteFolder(parent), 1);
    EXPECT_FALSE(dao().getFolder(child).has_value());
    EXPECT_EQ(row(inParent).folder, id(-1));
    EXPECT_EQ(row(inParent).previousFolder, id(parent));
    EXPECT_EQ(row(inChild).folder, id(-1));
    EXPECT_EQ(row(inChild).previousFolder, id(child));
    // Moving to the trash this way keeps the selection mark.
    EXPECT_TRUE(row(inChild).selected);

    ContactDao contacts(helper());
    // Both previous folders are gone, so the contacts cannot return there; they share one folder
    // named Ripristinati.
    EXPECT_EQ(contacts.restoreAllTrash(), 2);
    const QVariant recovery = conn().scalar(QStringLiteral("SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_NOME = 'Ripristinati'"));
    ASSERT_FALSE(recovery.isNull());
    EXPECT_EQ(row(inParent).folder, recovery);
    EXPECT_EQ(row(inChild).folder, recovery);
}

} // namespace
