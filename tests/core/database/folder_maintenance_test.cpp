// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/contact_dao.h"
#include "dao_fixture.h"


namespace {

// Tests three maintenance jobs of ContactDao: splitting a folder into parts, removing duplicate
// addresses, and repairing addresses with a stray 20 in front. Splitting is a direct call that
// succeeds or rolls back as a whole. Removal and repair are coroutine tasks that runTask drives to
// a value or an error, and they keep the chunks finished before a failure. Triggers that raise an
// error provide the failures, and the tests then read the tables to see what was kept.
class FolderMaintenanceTest : public DaoTest
{
protected:
    ContactDao dao() { return ContactDao(helper()); }

    // Icon and colour stay QVariant so that NULL can be told from an empty text.
    struct SubFolder
    {
        qint64 id;
        QString name;
        QString description;
        QVariant icon;
        QVariant colour;
        int contacts;
    };

    // Returns the direct children in id order, which is the order of their creation. The inner
    // query counts the contacts lying directly in each child, not those deeper down.
    QList<SubFolder> subFolders(qint64 parent)
    {
        QList<SubFolder> result;
        for (const DbRow &r : conn().rawQuery(
                 QStringLiteral("SELECT f.*, (SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = f.CA01_ID) AS n "
                                "FROM CA01_CARTELLE f WHERE CA01_ID_PADRE_CA01 = ? ORDER BY CA01_ID"),
                 {id(parent)})) {
            result << SubFolder{r.value(QStringLiteral("CA01_ID")).toLongLong(), r.value(QStringLiteral("CA01_NOME")).toString(),
                                r.value(QStringLiteral("CA01_DESCRIZIONE")).toString(), r.value(QStringLiteral("CA01_ICONA")),
                                r.value(QStringLiteral("CA01_COLORE")), r.value(QStringLiteral("n")).toInt()};
        }
        return result;
    }
};

TEST_F(FolderMaintenanceTest, splittingTwentyFiveByTenMakesThreeDescribedParts)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // An existing child with its own contact shows that the split handles only contacts lying
    // directly in the folder. Its id is the lowest, so it takes index 0 among the subfolders and
    // the parts start at 1.
    const qint64 child = addFolder(QStringLiteral("Figlia"), folder);
    const qint64 childContact = addContact({.email = QStringLiteral("child@x.it"), .folder = id(child)});
    QList<qint64> ids;
    for (int i = 0; i < 25; ++i) // surnames in reverse insertion order
        ids << addContact({.email = QStringLiteral("c%1@x.it").arg(i), .folder = id(folder), .selected = i == 0,
                           .previousFolder = 7, .surname = QStringLiteral("S%1").arg(99 - i)});

    EXPECT_EQ(dao().splitFolderIntoSubfolders(10, QStringLiteral("#10B981"), QStringLiteral("star"), folder, QStringLiteral("Clienti")),
              (SplitFolderResult{25, 3}));

    const QList<SubFolder> parts = subFolders(folder);
    ASSERT_EQ(parts.size(), 4); // the earlier child and three parts
    const QList<int> sizes{10, 10, 5};
    for (int i = 0; i < 3; ++i) {
        const SubFolder &part = parts.at(i + 1);
        SCOPED_TRACE(part.name.toStdString());
        EXPECT_EQ(part.name, QStringLiteral("Clienti - Parte %1").arg(i + 1));
        EXPECT_EQ(part.description, QStringLiteral("Sottocartella con %1 contatti da Clienti").arg(sizes.at(i)));
        EXPECT_EQ(part.icon.toString(), QStringLiteral("star"));
        EXPECT_EQ(part.colour.toString(), QStringLiteral("#10B981"));
        EXPECT_EQ(part.contacts, sizes.at(i));
    }
    // Sorted by surname: the last inserted contacts come first.
    EXPECT_EQ(row(ids.last()).folder, id(parts.at(1).id));
    // The surnames run from S99 for the first contact down to S75 for the last. Sorted, S75 to S84
    // fill part 1, S85 to S94 part 2 and S95 to S99 part 3, so the first contact lands in the
    // third part.
    EXPECT_EQ(row(ids.first()).folder, id(parts.at(3).id));
    // The split changes the folder and nothing else: selection mark and previous folder stay as
    // they were.
    EXPECT_TRUE(row(ids.first()).selected);
    EXPECT_EQ(row(ids.first()).previousFolder, id(7));
    EXPECT_EQ(contactsIn(id(folder)), 0);
    EXPECT_EQ(row(childContact).folder, id(child));
}

// The number of contacts to split by ten, and the labels expected at both ends of the list. The
// second to last label shows where the width changes.
struct LabelCase
{
    const char *name;
    int contacts;
    const char *first;
    const char *secondToLast;
    const char *last;
};

class SplitLabelTest : public FolderMaintenanceTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(SplitLabelTest, labelsArePaddedToTwoDigitsFromTenPartsOn)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    addContacts(GetParam().contacts, id(folder));
    const SplitFolderResult result = dao().splitFolderIntoSubfolders(10, std::nullopt, std::nullopt, folder, QStringLiteral("F"));
    EXPECT_EQ(result.contactCount, GetParam().contacts);
    const QList<SubFolder> parts = subFolders(folder);
    // Fatal on a mismatch, because the lines below index from both ends of the list.
    ASSERT_EQ(parts.size(), result.folderCount);
    const QString prefix = QStringLiteral("F - Parte ");
    EXPECT_EQ(parts.first().name, prefix + QLatin1String(GetParam().first));
    // With 120 contacts there are 12 parts, and index 10 carries the label 11. With 1,000 the
    // label before 100 is 99: the padding stays at two digits and 100 simply grows longer.
    EXPECT_EQ(parts.at(parts.size() - 2).name, prefix + QLatin1String(GetParam().secondToLast));
    EXPECT_EQ(parts.last().name, prefix + QLatin1String(GetParam().last));
    // Without a given icon the parts get the value folder, whereas a colour not given stays NULL.
    EXPECT_EQ(parts.first().icon.toString(), QStringLiteral("folder"));
    EXPECT_TRUE(parts.first().colour.isNull());
}

// The name of each case becomes part of the test name, so it may hold only letters and digits and
// must be unique.
INSTANTIATE_TEST_SUITE_P(Parts, SplitLabelTest,
                         ::testing::Values(LabelCase{"threeParts", 25, "1", "2", "3"},
                                           LabelCase{"twelveParts", 120, "01", "11", "12"},
                                           LabelCase{"hundredParts", 1000, "01", "99", "100"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FolderMaintenanceTest, splittingAnEmptyFolderWritesNothing)
{
    const qint64 folder = addFolder(QStringLiteral("Vuota"));
    EXPECT_EQ(dao().splitFolderIntoSubfolders(10, std::nullopt, QString(""), folder, QStringLiteral("Vuota")), (SplitFolderResult{0, 0}));
    EXPECT_TRUE(subFolders(folder).isEmpty());
}

TEST_F(FolderMaintenanceTest, anEmptyIconKeyIsPassedOn)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    addContacts(3, id(folder));
    dao().splitFolderIntoSubfolders(2, std::nullopt, QString(""), folder, QStringLiteral("F"));
    for (const SubFolder &part : subFolders(folder)) {
        EXPECT_FALSE(part.icon.isNull());
        EXPECT_EQ(part.icon.toString(), QString());
    }
}

TEST_F(FolderMaintenanceTest, aPartSizeBelowOneFailsBeforeAnyWrite)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    addContacts(3, id(folder));
    // The size is checked before the first write, so the folder keeps its 3 contacts and gains no
    // parts.
    EXPECT_THROW(dao().splitFolderIntoSubfolders(0, std::nullopt, std::nullopt, folder, QStringLiteral("F")), std::invalid_argument);
    EXPECT_TRUE(subFolders(folder).isEmpty());
    EXPECT_EQ(contactsIn(id(folder)), 3);
}

TEST_F(FolderMaintenanceTest, aFailingSplitRollsEverythingBack)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    addContacts(25, id(folder));
    // A TEMP trigger lives only on the connection that creates it, so this works because the split
    // writes through the same one. It fails at the third part, when two parts already exist and
    // must be undone.
    conn().execute(QStringLiteral("CREATE TEMP TRIGGER fail_part BEFORE INSERT ON CA01_CARTELLE "
                                  "WHEN NEW.CA01_NOME = 'F - Parte 3' BEGIN SELECT RAISE(ABORT, 'injected'); END"));
    EXPECT_THROW(dao().splitFolderIntoSubfolders(10, std::nullopt, std::nullopt, folder, QStringLiteral("F")), std::exception);
    EXPECT_TRUE(subFolders(folder).isEmpty());
    EXPECT_EQ(contactsIn(id(folder)), 25);
}

TEST_F(FolderMaintenanceTest, duplicatesAreCountedCaseAndSpaceInsensitively)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    // After trimming and ignoring case there are three of a, two of b, one of c and two blanks.
    for (const char *email : {"a@x.it", " A@X.it", "a@x.it  ", "b@x.it", "B@x.it", "c@x.it", "", "  "})
        addContact({.email = QString::fromUtf8(email), .folder = id(folder)});
    // Two addresses occur more than once, with (3 - 1) + (2 - 1) = 3 surplus rows. The blanks do
    // not count as duplicates of each other; otherwise it would be 3 and 4.
    EXPECT_EQ(dao().getDuplicatesInFolder(folder), (FolderDuplicatesStats{2, 3}));
    EXPECT_EQ(dao().getDuplicatesInFolder(folder + 1), (FolderDuplicatesStats{0, 0}));
}

TEST_F(FolderMaintenanceTest, removalKeepsTheLowestIdAndTrashesTheRest)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    const qint64 keep = addContact({.email = QStringLiteral("a@x.it"), .folder = id(folder)});
    const qint64 dup1 = addContact({.email = QStringLiteral(" A@x.it"), .folder = id(folder), .selected = true});
    const qint64 dup2 = addContact({.email = QStringLiteral("a@X.IT"), .folder = id(folder)});
    // The same address outside the folder must neither count nor move when the scope is one
    // folder.
    const qint64 elsewhere = addContact({.email = QStringLiteral("a@x.it"), .folder = QVariant()});

    EXPECT_EQ(runTask(dao().trashDuplicatesInFolder(folder)).value, 2);
    EXPECT_EQ(row(keep).folder, id(folder));
    for (const qint64 dup : {dup1, dup2}) {
        EXPECT_EQ(row(dup).folder, id(-1));
        EXPECT_EQ(row(dup).previousFolder, id(folder));
        // Removal clears the selection mark, so a trashed duplicate does not stay selected.
        EXPECT_FALSE(row(dup).selected);
    }
    EXPECT_EQ(row(elsewhere).folder, QVariant());
    EXPECT_EQ(runTask(dao().trashDuplicatesInFolder(folder)).value, 0);
}

TEST_F(FolderMaintenanceTest, theWholeScopeIgnoresTrashAndBlockListWhenChoosingTheKeeper)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    // This row has the lowest id of the four with this address. If the trash were considered, it
    // would be the keeper and both active rows would go.
    const qint64 inTrash = addContact({.email = QStringLiteral("a@x.it"), .folder = -1});
    const qint64 blocked = addContact({.email = QStringLiteral("a@x.it"), .folder = -3});
    const qint64 keep = addContact({.email = QStringLiteral("a@x.it"), .folder = QVariant()});
    const qint64 dup = addContact({.email = QStringLiteral("A@x.it"), .folder = id(folder)});
    const qint64 single = addContact({.email = QStringLiteral("b@x.it"), .folder = -3});
    addContact({.email = QStringLiteral("b@x.it"), .folder = -1});

    // Only the unfiled contact and the one in the folder count, giving one address with one
    // surplus row. The two b rows lie in the block list and the trash, so they form no group.
    EXPECT_EQ(dao().getDuplicatesInFolder(std::nullopt), (FolderDuplicatesStats{1, 1}));
    EXPECT_EQ(runTask(dao().trashDuplicatesInFolder(std::nullopt)).value, 1);
    EXPECT_EQ(row(keep).folder, QVariant());
    EXPECT_EQ(row(dup).folder, id(-1));
    // Still empty, which shows that the row was not moved to the trash a second time.
    EXPECT_EQ(row(inTrash).previousFolder, QVariant());
    EXPECT_EQ(row(blocked).folder, id(-3));
    EXPECT_EQ(row(single).folder, id(-3));
}

TEST_F(FolderMaintenanceTest, duplicatesInsideTheTrashAreDeletedForGood)
{
    const qint64 keep = addContact({.email = QStringLiteral("a@x.it"), .folder = -1});
    const qint64 dup = addContact({.email = QStringLiteral("a@x.it"), .folder = -1});
    // In the trash there is nowhere left to move a duplicate to, so the surplus row is deleted and
    // the lowest id stays.
    EXPECT_EQ(runTask(dao().trashDuplicatesInFolder(-1)).value, 1);
    EXPECT_TRUE(exists(keep));
    EXPECT_FALSE(exists(dup));
}

TEST_F(FolderMaintenanceTest, duplicateRemovalRunsInChunksThatStandAlone)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    // 1,802 rows with one address leave one keeper and 1,801 surplus rows, just enough for two
    // full chunks and one more row.
    const QList<qint64> ids = addContacts(1802, id(folder), QStringLiteral("same@x.it%1"));
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_EMAIL = 'same@x.it'"));
    // 1,801 surplus rows: chunks of 900, 900 and 1; the third fails.
    failUpdatesOfContact(ids.last());
    // The task yields between chunks; the store object that started it need not outlive it.
    auto store = std::make_unique<ContactDao>(helper());
    QCoro::Task<int> task = store->trashDuplicatesInFolder(folder);
    store.reset();
    EXPECT_EQ(contactsIn(-1), 900); // the first chunk ran before the first yield
    EXPECT_EQ(runTask(std::move(task)).error, "injected failure");
    // The error stops the task but undoes only its own chunk; the two finished ones, 2 x 900 rows,
    // remain.
    EXPECT_EQ(contactsIn(-1), 1800);

    conn().execute(QStringLiteral("DROP TRIGGER fail_update"));
    // A new run picks up where the failed one ended: 1,801 - 1,800 leaves one row.
    EXPECT_EQ(runTask(dao().trashDuplicatesInFolder(folder)).value, 1);
    EXPECT_EQ(contactsIn(id(folder)), 1);
    EXPECT_EQ(row(ids.first()).folder, id(folder));
}

TEST_F(FolderMaintenanceTest, stray20IsFoundOnlyBeforeALetter)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    struct Case { const char *email; bool found; };
    // Spaces and tabs around the address are ignored; then 20 must stand first with a letter right
    // after it. So 2024 fails on the digit, 20. on the dot, a20b on its start and a bare 20 for
    // lack of a letter.
    const QList<Case> cases{{" 20anna@x.it", true}, {"20Bruno@x.it", true}, {"2024@x.it", false},
                            {"20.carlo@x.it", false}, {"a20b@x.it", false}, {"20", false}, {"\t20dora@x.it ", true}};
    QList<qint64> expected;
    for (const Case &c : cases) {
        const qint64 contactId = addContact({.email = QString::fromUtf8(c.email), .folder = id(folder), .surname = QStringLiteral("S"), .name = QStringLiteral("N")});
        if (c.found)
            expected << contactId;
    }
    addContact({.email = QStringLiteral("20elsewhere@x.it"), .folder = QVariant()});

    const QList<ContactModel> found = dao().getContactsStartingWith20Letter(folder);
    QList<qint64> foundIds;
    for (const ContactModel &c : found) {
        foundIds << c.id.value_or(0);
        EXPECT_EQ(c.nome, QStringLiteral("N"));
        EXPECT_EQ(c.cognome, QStringLiteral("S"));
        // The returned models are only partly filled: the folder is empty although the contact
        // lies in one, so do not write them back as full contacts.
        EXPECT_FALSE(c.idCartella.has_value());
        EXPECT_TRUE(c.optIn);
    }
    EXPECT_EQ(foundIds, expected);
    // Without a folder the search covers all contacts, adding the unfiled one to the three found
    // before.
    EXPECT_EQ(dao().getContactsStartingWith20Letter(std::nullopt).size(), 4);

    EXPECT_EQ(runTask(dao().fixContactsStartingWith20Letter(folder)).value, 3);
    // The repair stores the address without the 20 and the surrounding whitespace, but keeps its
    // case, as Bruno shows.
    EXPECT_EQ(row(expected.at(0)).email, QStringLiteral("anna@x.it"));
    EXPECT_EQ(row(expected.at(1)).email, QStringLiteral("Bruno@x.it"));
    EXPECT_EQ(row(expected.at(2)).email, QStringLiteral("dora@x.it"));
    EXPECT_EQ(runTask(dao().fixContactsStartingWith20Letter(folder)).value, 0);
}

TEST_F(FolderMaintenanceTest, repairCommitsBatchesOf500ByThemselves)
{
    const qint64 folder = addFolder(QStringLiteral("F"));
    const QList<qint64> ids = addContacts(1201, id(folder), QStringLiteral("20user%1@x.it"));
    failUpdatesOfContact(ids.at(1100)); // inside the third batch (1,001 to 1,201)
    EXPECT_EQ(runTask(dao().fixContactsStartingWith20Letter(folder)).error, "injected failure");
    // Batches one and two, 2 x 500 rows, stay repaired. Rows still carrying the 20 do not match
    // the pattern.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_EMAIL LIKE 'user%'")), 1000);
    EXPECT_EQ(row(ids.at(1000)).email, QStringLiteral("20user1000@x.it")); // its batch rolled back whole

    conn().execute(QStringLiteral("DROP TRIGGER fail_update"));
    // The second run finds just the 1,201 - 1,000 rows of the batch that was rolled back.
    EXPECT_EQ(runTask(dao().fixContactsStartingWith20Letter(folder)).value, 201);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_EMAIL LIKE 'user%'")), 1201);
}

} // namespace
