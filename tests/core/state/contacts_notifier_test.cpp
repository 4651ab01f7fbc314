// SPDX-License-Identifier: GPL-3.0-or-later
#include "container_fixture.h"
#include "core/database/daos/folder_dao.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "support/task_error.h"

#include <QTest>

namespace {

// Two folders and five contacts: one in each folder, one without a folder, one in the trash
// and one in the block list.
class ContactsTest : public ContainerTest
{
protected:
    // The base constructor has already recreated the database with its sample rows, so this one
    // clears them and inserts its own. No provider is read here: a container is built on its first
    // read, so the contacts list is first loaded inside a test, from these rows.
    ContactsTest()
    {
        // Contacts go before folders, so that no remaining contact points to a folder that has
        // been deleted.
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        // Folder rows with an id of zero or less are kept. The trash and the block list are not
        // created here, and the contacts below are put into them through the DbHelper constants.
        db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        folderA = addFolder(QStringLiteral("Clienti"));
        folderB = addFolder(QStringLiteral("Fornitori"));
        mario = addContact(folderA, QStringLiteral("Mario"), QStringLiteral("Rossi"), QStringLiteral("mario@rossi.it"),
                           QStringLiteral("Rossi SRL"));
        anna = addContact(folderB, QStringLiteral("Anna"), QStringLiteral("Verdi"), QStringLiteral("anna.bianchi@mail.it"));
        luca = addContact(std::nullopt, QStringLiteral("Luca"), std::nullopt, QStringLiteral("luca@neri.it"));
        trashed = addContact(DbHelper::trashFolderId, QStringLiteral("Gino"), QStringLiteral("Cestino"),
                             QStringLiteral("gino@trash.it"));
        blocked = addContact(DbHelper::blockListFolderId, QStringLiteral("Bruno"), QStringLiteral("Bloccato"),
                             QStringLiteral("bruno@block.it"));
    }

    // Inserts through a FolderDao of its own and not through the folders container, so a folder
    // list that is already loaded is not told about the new row.
    qint64 addFolder(const QString &name)
    {
        FolderModel folder;
        folder.nome = name;
        folder.icona = QStringLiteral("folder");
        return FolderDao().insertFolder(folder);
    }
    // Inserts through ContactDao, past the contacts container. A list that is already loaded keeps
    // its old rows until something reloads it, and several tests use this to imitate a write made
    // elsewhere.
    qint64 addContact(std::optional<qint64> folder, const QString &nome, std::optional<QString> cognome,
                      const QString &email, std::optional<QString> company = std::nullopt)
    {
        ContactModel c;
        c.idCartella = folder;
        c.nome = nome;
        c.cognome = cognome;
        c.email = email;
        c.ragioneSociale = company;
        return ContactDao().insertContact(c);
    }
    // The ids of the listed contacts, sorted.
    QList<qint64> listed()
    {
        // The list stays empty when the state is loading or an error, because value() is then
        // null. An empty result therefore does not prove that a list was read; tests that care
        // also check hasError(). Sorting by id means the expected lists say nothing about display
        // order.
        QList<qint64> ids;
        if (const ContactListing *listing = scope.read(contactsProvider).state().value())
            ids = listing->ids;
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Reads the flag from the table itself and not from the container's state, over every folder
    // including the trash. Comparing it with selectedCount() shows whether the written rows and
    // the published count agree.
    QList<qint64> selectedInDatabase()
    {
        QList<qint64> ids;
        for (const DbRow &row : db().rawQuery(QStringLiteral("SELECT CO01_ID FROM CO01_CONTATTI WHERE CO01_SELEZIONATO = 1 ORDER BY CO01_ID")))
            ids << row.value(QStringLiteral("CO01_ID")).toLongLong();
        return ids;
    }
    void recordClick(const QString &email)
    {
        db().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        db().execute(QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_EMAIL, IN02_CLICCATO) VALUES (1, ?, 1)"),
                     {email});
        db().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }

    // The ids grow in the order of insertion: mario, anna, luca, trashed, blocked. Expected lists
    // must be written in that order, because listed() and selectedInDatabase() both sort by id.
    qint64 folderA = 0, folderB = 0, mario = 0, anna = 0, luca = 0, trashed = 0, blocked = 0;
};

}

TEST_F(ContactsTest, listsTheSelectedFolderOrEverythingOutsideTrashAndBlockList)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);
    EXPECT_EQ(listed(), (QList<qint64>{mario, anna, luca}));

    // A change of folder reloads a short list before selectFolder() returns, so the result can be
    // checked on the next line without running an event loop.
    navigation.selectFolder(folderA);
    EXPECT_EQ(listed(), QList<qint64>{mario});
    navigation.selectFolder(DbHelper::trashFolderId);
    EXPECT_EQ(listed(), QList<qint64>{trashed});

    navigation.selectFolder(folderA);
    // folderA stays selected in the navigation, yet the list grows from mario to all three
    // contacts outside the trash and the block list: this switch overrides the folder for as long
    // as it is on.
    contacts.setSearchAllFolders(true);
    EXPECT_EQ(listed(), (QList<qint64>{mario, anna, luca}));

    // The same value again does not reload.
    QSignalSpy changed(&contacts, &Notifier::changed);
    contacts.setSearchAllFolders(true);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ContactsTest, searchIsTrimmedCaseInsensitiveAndCoversNameEmailAndCompany)
{
    auto &contacts = scope.read(contactsProvider);
    // The data is laid out so that a match points to one column: "BIANCHI" occurs only in Anna's
    // email, since her last name is Verdi, and "srl" only in Mario's company. "gino" matches the
    // trashed contact's name and email, so its empty result comes from the folder rule and not
    // from the text.
    const struct
    {
        const char *name;
        const char *query;
        QList<qint64> expected;
    } cases[] = {
        {"blanksDoNotFilter", "   ", {mario, anna, luca}},
        {"capitalsFindLowerCaseEmail", "BIANCHI", {anna}},
        {"firstName", "luc", {luca}},
        {"lastName", " verdi ", {anna}},
        {"company", "srl", {mario}},
        {"noMatch", "zzz", {}},
        {"trashNeverListedHere", "gino", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The new query replaces the previous one on the same container, so the cases do not add
        // up. Blanks are trimmed before the text is kept: " verdi " is stored as "verdi", and
        // three blanks become an empty query that filters nothing.
        contacts.setSearchQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(contacts.searchQuery(), QString::fromUtf8(c.query).trimmed());
        EXPECT_EQ(listed(), c.expected);
    }
}

TEST_F(ContactsTest, aFolderChangeReloadsButAScreenChangeWithTheSameFolderDoesNot)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);
    QSignalSpy changed(&contacts, &Notifier::changed);

    // Exactly one signal is expected: a short list that replaces another is published directly,
    // without a loading state in between.
    navigation.selectFolder(folderB);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(listed(), QList<qint64>{anna});

    // selectFolder() has already switched to the contacts screen, and going there again keeps the
    // folder. The inputs of the list are unchanged, so the count stays at 1.
    navigation.navigateTo(AppView::contacts);
    EXPECT_EQ(changed.count(), 1);

    // Leaving the contacts screen clears the folder: the list follows.
    navigation.navigateTo(AppView::campaigns);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(listed(), (QList<qint64>{mario, anna, luca}));
}

TEST_F(ContactsTest, selectAllWritesWhatTheListShows)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);

    // No folder is chosen, so the three contacts outside the trash and the block list are ticked,
    // while trashed and blocked keep their flag at 0. The models already held by the list must
    // show the tick as well, not just the table.
    contacts.toggleSelectionAll(true);
    EXPECT_EQ(selectedInDatabase(), (QList<qint64>{mario, anna, luca}));
    EXPECT_EQ(contacts.selectedCount(), 3);
    for (const ContactModel &c : contacts.listedContacts())
        EXPECT_TRUE(c.selezionato);
    contacts.toggleSelectionAll(false);
    EXPECT_TRUE(selectedInDatabase().isEmpty());
    EXPECT_EQ(contacts.selectedCount(), 0);

    navigation.selectFolder(folderA);
    // With folderA selected and the search over all folders switched on, the write must follow the
    // three listed rows. Following the selected folder would tick mario alone.
    contacts.setSearchAllFolders(true);
    contacts.toggleSelectionAll(true);
    EXPECT_EQ(selectedInDatabase(), (QList<qint64>{mario, anna, luca}));
    // Clears the three ticks before the next step. Otherwise anna and luca would still be ticked
    // in the table, and the check for mario alone could not hold.
    contacts.toggleSelectionAll(false);

    // With search text only the matching contacts are written.
    contacts.setSearchQuery(QStringLiteral("mario"));
    contacts.toggleSelectionAll(true);
    EXPECT_EQ(selectedInDatabase(), QList<qint64>{mario});
    EXPECT_EQ(contacts.selectedCount(), 1);
}

TEST_F(ContactsTest, toggleSelectionKeepsTheListAndCountsEachContactOnce)
{
    auto &contacts = scope.read(contactsProvider);
    // Copies the listing, because the state is replaced by the toggles below and a pointer into it
    // could not serve as the earlier value.
    const ContactListing before = *contacts.state().value();
    contacts.toggleSelection(anna, true);
    // Ticking a ticked box again, or ticking a contact the list does not hold, counts nothing.
    contacts.toggleSelection(anna, true);
    // The trashed contact is outside the list, so its flag is written to the table but the count
    // of the listing stays at 1. That is why the table holds two ticked ids further down while
    // selectedCount is 1.
    contacts.toggleSelection(trashed, true);
    const ContactListing after = *contacts.state().value();
    EXPECT_EQ(after.ids, before.ids);
    // A tick leaves the ids as they were, so the revision has to change for the new listing to be
    // told apart from the old one by more than its count.
    EXPECT_NE(after.revision, before.revision);
    EXPECT_EQ(after.selectedCount, 1);
    for (const ContactModel &c : contacts.listedContacts())
        EXPECT_EQ(c.selezionato, c.id == anna);
    EXPECT_EQ(selectedInDatabase(), (QList<qint64>{anna, trashed}));
    // One untick brings the count from 1 to 0. Had the repeated tick of anna been counted, a 1
    // would be left here.
    contacts.toggleSelection(anna, false);
    EXPECT_EQ(contacts.selectedCount(), 0);
}

TEST_F(ContactsTest, deleteSelectedDeletesForGoodInTheTrashAndTrashesElsewhere)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);
    // Ticks one contact in the trash and one in folderA directly in the table. The list loaded
    // above does not know of it; the selectFolder() calls below reload it.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 1 WHERE CO01_ID IN (?, ?)"), {trashed, mario});

    navigation.selectFolder(DbHelper::trashFolderId);
    // Deletes the ticked contacts of the folder being shown. Mario is ticked too but lies in
    // folderA, and he must survive this call for the second half of the test. The trash comes
    // first for a reason: in the other order mario would already be in it when the deletion for
    // good runs.
    contacts.deleteSelectedContacts();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_FALSE(db().rawQueryFirst(QStringLiteral("SELECT 1 FROM CO01_CONTATTI WHERE CO01_ID = ?"), {trashed}));

    navigation.selectFolder(folderA);
    contacts.deleteSelectedContacts();
    EXPECT_TRUE(listed().isEmpty());
    // The row still exists and has merely changed folder, unlike the trashed contact above, whose
    // row is gone.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CO01_ID_CARTELLA_CA01 FROM CO01_CONTATTI WHERE CO01_ID = ?"), {mario}).toLongLong(),
              DbHelper::trashFolderId);
}

TEST_F(ContactsTest, moveByIdsToTheBlockList)
{
    auto &contacts = scope.read(contactsProvider);
    // The contacts are named by id and none of them is ticked, so the move does not depend on the
    // selection. The list reloads at once and keeps mario alone.
    contacts.moveContactsByIdsToBlockList({anna, luca});
    EXPECT_EQ(listed(), QList<qint64>{mario});
    scope.read(navigationProvider).selectFolder(DbHelper::blockListFolderId);
    EXPECT_EQ(listed(), (QList<qint64>{anna, luca, blocked}));
}

TEST_F(ContactsTest, engagementSelectionCountsOnlyTheNewlySelected)
{
    auto &contacts = scope.read(contactsProvider);
    recordClick(QStringLiteral("MARIO@rossi.it"));
    recordClick(QStringLiteral("anna.bianchi@mail.it"));
    recordClick(QStringLiteral("gino@trash.it"));
    // Mario is ticked before the call, which separates "clicked" from "newly selected". Of the
    // three recorded clicks, his contact is already ticked and gino's is in the trash, so anna is
    // the one new tick and the result is 1.
    contacts.toggleSelection(mario, true);

    EXPECT_EQ(contacts.selectClickedContacts(), 1);
    EXPECT_EQ(selectedInDatabase(), (QList<qint64>{mario, anna}));
    for (const ContactModel &c : contacts.listedContacts())
        EXPECT_EQ(c.selezionato, c.id != luca);
    EXPECT_EQ(contacts.selectedCount(), 2);
    // A second call finds the clicked contacts of the list already ticked, so it returns 0.
    EXPECT_EQ(contacts.selectClickedContacts(), 0);

    // Nothing listed: nothing selected.
    db().execute(QStringLiteral("ALTER TABLE CO01_CONTATTI RENAME TO CO01_AWAY"));
    // With the table renamed the reload fails, and the error state holds no listing.
    contacts.refreshContacts();
    ASSERT_TRUE(contacts.state().hasError());
    // The table is back before the next call, so its 0 comes from having no list to select from
    // and not from a failing query. Renaming alone does not reload, so the error state remains.
    db().execute(QStringLiteral("ALTER TABLE CO01_AWAY RENAME TO CO01_CONTATTI"));
    EXPECT_EQ(contacts.selectInteractedContacts(), 0);
}

TEST_F(ContactsTest, aBackgroundRefreshReadsTheListOnAWorkerAndYieldsToALaterRefresh)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);
    navigation.selectFolder(folderA);
    // Written behind the list's back, as the importer's own connection does.
    const qint64 marta = addContact(folderA, QStringLiteral("Marta"), QStringLiteral("Rossi"), QStringLiteral("marta@rossi.it"));
    // Confirms that the insert did not reach the loaded list. Without this check, the background
    // refresh could not be shown to be what brings marta in.
    ASSERT_EQ(listed(), QList<qint64>{mario});
    // waitFor() runs an event loop until the task ends, which lets the worker's result be
    // delivered to this thread.
    QCoro::waitFor(contacts.refreshContactsInBackground());
    EXPECT_EQ(listed(), (QList<qint64>{mario, marta}));

    // The search applies to what the worker read.
    contacts.setSearchQuery(QStringLiteral("MARTA"));
    addContact(folderA, QStringLiteral("Martina"), std::nullopt, QStringLiteral("martina@x.it"));
    QCoro::waitFor(contacts.refreshContactsInBackground());
    EXPECT_EQ(listed(), QList<qint64>{marta});

    // A folder chosen while the worker reads is what the list shows in the end.
    contacts.setSearchQuery(QString());
    // The task starts running as soon as it is created, and it is kept in a variable so that the
    // folder can change between its start and its end. When it finishes, its result for folderA
    // must not replace the list of folderB.
    QCoro::Task<> reading = contacts.refreshContactsInBackground();
    navigation.selectFolder(folderB);
    QCoro::waitFor(std::move(reading));
    EXPECT_EQ(listed(), QList<qint64>{anna});

    // A failed read becomes the error state.
    db().execute(QStringLiteral("ALTER TABLE CO01_CONTATTI RENAME TO CO01_AWAY"));
    // The table must stay renamed until the wait is over, because the worker may run its query at
    // any moment before that.
    QCoro::waitFor(contacts.refreshContactsInBackground());
    db().execute(QStringLiteral("ALTER TABLE CO01_AWAY RENAME TO CO01_CONTATTI"));
    EXPECT_TRUE(contacts.state().hasError());
}

TEST_F(ContactsTest, theBlockListCleaningCheckReadsOnAWorkerThroughAConnectionOfItsOwn)
{
    auto &contacts = scope.read(contactsProvider);
    contacts.toggleSelection(mario, true);
    contacts.toggleSelection(anna, true);
    const qint64 blockedMario =
        addContact(DbHelper::blockListFolderId, QStringLiteral("Mario"), std::nullopt, QStringLiteral(" MARIO@rossi.it"));

    // The interface's connection holds an unfinished change: the worker's read does not see it,
    // so it reads through a connection of its own, and the caller waits without blocking.
    db().execute(QStringLiteral("BEGIN"));
    // The deletion is not committed. This connection sees it and finds 0 matches, while another
    // connection still sees the committed row and finds 1. The difference between the two numbers
    // tells which connection did the reading.
    db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI WHERE CO01_ID = ?"), {qlonglong(blockedMario)});
    ASSERT_EQ(ContactDao().checkBlockListMatchesForOtherSelectedContacts().blockListMatches, 0);
    QCoro::Task<BlockListCleaningStats> checking = contacts.checkBlockListCleaningStats();
    // The task is not finished when the call returns, so the reading did not happen inside the
    // call.
    EXPECT_FALSE(checking.isReady());
    const BlockListCleaningStats stats = QCoro::waitFor(std::move(checking));
    // The rollback has to wait for the result: earlier, this connection would see the blocked row
    // again and the two connections could no longer be told apart.
    db().execute(QStringLiteral("ROLLBACK"));
    // Two contacts are ticked, mario and anna, and one of them has a match in the block list.
    EXPECT_EQ(stats, (BlockListCleaningStats{2, 1, {QStringLiteral(" MARIO@rossi.it")}}));

    // What the read throws reaches the caller.
    db().execute(QStringLiteral("ALTER TABLE CO01_CONTATTI RENAME TO CO01_AWAY"));
    // Wraps the check in a task without a result for taskError(). The inner task is a parameter
    // taken by value, so it lives in the coroutine's own frame while it is awaited.
    auto checked = [](QCoro::Task<BlockListCleaningStats> check) -> QCoro::Task<> { co_await std::move(check); };
    EXPECT_TRUE(taskError(checked(contacts.checkBlockListCleaningStats())));
    db().execute(QStringLiteral("ALTER TABLE CO01_AWAY RENAME TO CO01_CONTATTI"));
}

TEST_F(ContactsTest, aLongListIsReadOnAWorkerAndASearchTypedMeanwhileIsWhatItShows)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);
    const qint64 big = addFolder(QStringLiteral("Grande"));
    // One transaction for all the rows, since SQLite would otherwise commit after each insert,
    // which is far slower for thousands of them.
    db().transaction([&](DbConnection &conn) {
        // The bound is inclusive, so the folder gets readAtOnceUpTo + 1 contacts, one more than
        // the size that is still read at once. The search below needs number 4999 to exist, so the
        // limit cannot go under 4999 without changing that text.
        for (int i = 0; i <= ContactsNotifier::readAtOnceUpTo; ++i)
            conn.rawInsert(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_EMAIL, CO01_COGNOME) VALUES (?, ?, ?)"),
                           {qlonglong(big), QStringLiteral("c%1@x.it").arg(i), QStringLiteral("Cognome%1").arg(i)});
    });
    QList<qsizetype> published;
    QObject::connect(&contacts, &Notifier::changed, [&] {
        // Records the size of each published list and skips states without data. A brief
        // appearance of the whole folder would leave its size here even if the final list were
        // right.
        if (const ContactListing *listing = contacts.state().value())
            published.append(listing->ids.size());
    });

    // The folder is read on a worker: meanwhile the previous list stays.
    navigation.selectFolder(big);
    EXPECT_TRUE(contacts.isReading());
    EXPECT_EQ(listed(), (QList<qint64>{mario, anna, luca}));
    // A search typed before that read ends: the folder's whole list is never shown.
    contacts.setSearchQuery(QStringLiteral("cognome4999"));
    // Waits for up to ten seconds while events are processed; the worker's result could not arrive
    // if this thread simply slept.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contacts.isReading(); }, 10000));
    // A single list of one contact was published. The read of the whole folder, overtaken by the
    // search, left no trace.
    EXPECT_EQ(published, QList<qsizetype>{1});
    ASSERT_EQ(contacts.listedContacts().size(), 1);
    EXPECT_EQ(contacts.listedContacts().first().email, QStringLiteral("c4999@x.it"));

    // A short list is read at once.
    contacts.setSearchQuery(QString());
    // Clearing the search asks for the large folder again, and choosing folderA right after
    // replaces that request. The short list is there, and nothing is being read, as soon as
    // selectFolder() returns.
    navigation.selectFolder(folderA);
    EXPECT_FALSE(contacts.isReading());
    EXPECT_EQ(listed(), QList<qint64>{mario});
}

TEST_F(ContactsTest, aFailedWriteIsReportedAndLeavesTheListAsItWas)
{
    auto &contacts = scope.read(contactsProvider);
    QSignalSpy changed(&contacts, &Notifier::changed);
    ContactModel clash;
    clash.id = mario; // the primary key is taken
    clash.email = QStringLiteral("other@x.it");
    contacts.addContact(clash);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(listed(), (QList<qint64>{mario, anna, luca}));
    // addContact() does not throw here: the error reaches the user through the scope's
    // operationFailed signal, once, and the state keeps its data.
    ASSERT_EQ(failures.count(), 1);
}

TEST_F(ContactsTest, theListFollowsTheLatestInputsWhenAListenerChangesThemMidRefresh)
{
    auto &contacts = scope.read(contactsProvider);
    // Starts from an error on purpose. A reload from there publishes a loading state, which the
    // listener below waits for, whereas a reload over an existing short list publishes just the
    // new list.
    db().execute(QStringLiteral("ALTER TABLE CO01_CONTATTI RENAME TO CO01_AWAY"));
    contacts.refreshContacts();
    db().execute(QStringLiteral("ALTER TABLE CO01_AWAY RENAME TO CO01_CONTATTI"));
    ASSERT_TRUE(contacts.state().hasError());

    // A screen reacting to the loading state narrows the search before the query ran.
    bool narrowed = false;
    QObject::connect(&contacts, &Notifier::changed, [&] {
        if (contacts.state().isLoading() && !narrowed) {
            // Set before the search changes, because setSearchQuery() can publish another loading
            // state and enter this listener again while it is still running.
            narrowed = true;
            contacts.setSearchQuery(QStringLiteral("anna"));
        }
    });
    contacts.refreshContacts();
    EXPECT_TRUE(narrowed);
    // The refresh began without a search and was changed from within. The list must end on "anna",
    // not on the three contacts of the inputs it started with.
    EXPECT_EQ(listed(), QList<qint64>{anna});
}

TEST_F(ContactsTest, restoreRebuildsTheFolderList)
{
    auto &contacts = scope.read(contactsProvider);
    // Reading the provider builds the container, so there is something to replace. Its address is
    // kept to show that the next read gives another object.
    FoldersNotifier *folders = &scope.read(foldersProvider);
    contacts.restoreContacts({trashed});
    EXPECT_TRUE(folders->isDisposed());
    EXPECT_NE(&scope.read(foldersProvider), folders);
    // A restored contact leaves the trash, so it appears in the list even though no folder is
    // selected.
    EXPECT_EQ(listed(), (QList<qint64>{mario, anna, luca, trashed}));
}

TEST_F(ContactsTest, countsPerFolderFollowEveryPublishedState)
{
    auto &counts = scope.read(contactsCountProvider);
    FolderContactCounts map = counts.countsOrEmpty();
    EXPECT_EQ(map[folderA].total, 1);
    EXPECT_EQ(map[DbHelper::trashFolderId].total, 1);
    // Luca is the one contact without a folder, and he is found both under the empty key and under
    // key 0.
    EXPECT_EQ(map[std::nullopt].total, 1);
    EXPECT_EQ(map[0].total, 1);

    scope.read(contactsProvider).toggleSelection(mario, true);
    EXPECT_EQ(counts.countsOrEmpty()[folderA].selected, 1);

    // A rebuilt contacts container brings a rebuilt count.
    scope.invalidate(contactsProvider);
    EXPECT_TRUE(counts.isDisposed());
    // The tick was written to the table, so the rebuilt containers find it there although the old
    // state is gone.
    EXPECT_EQ(scope.read(contactsCountProvider).countsOrEmpty()[folderA].selected, 1);
}

// Counting every folder reads the whole table: it runs again after each change of rows, whoever
// made it, but never for a search, a sort or a change of folder alone.
TEST_F(ContactsTest, countsPerFolderFollowEveryChangeOfRowsButNotASearchOrSort)
{
    auto &contacts = scope.read(contactsProvider);
    auto &navigation = scope.read(navigationProvider);
    // The counts must be built before the rows below are written: the test needs them out of date,
    // so that a recount shows up as a change of numbers as well as a signal.
    auto &counts = scope.read(contactsCountProvider);
    // Looks the counts up again at each call, so the checks in the table below see the numbers of
    // that moment.
    const auto in = [&](FolderId folder) { return counts.countsOrEmpty()[folder]; };
    QSignalSpy computed(&counts, &Notifier::changed);
    const qint64 big = addFolder(QStringLiteral("Grande"));
    db().transaction([&](DbConnection &conn) {
        for (int i = 0; i <= ContactsNotifier::readAtOnceUpTo; ++i)
            conn.rawInsert(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_ID_CARTELLA_CA01, CO01_EMAIL) VALUES (?, ?)"),
                           {qlonglong(big), QStringLiteral("c%1@x.it").arg(i)});
    });
    // Written behind the containers' back, as the importer's own connection does.
    addContact(folderA, QStringLiteral("Marta"), QStringLiteral("Rossi"), QStringLiteral("marta@rossi.it"));

    // Short lists read at once and a long one read on a worker.
    navigation.selectFolder(folderA);
    contacts.setSearchQuery(QStringLiteral("marta"));
    contacts.setSort(QStringLiteral("cognome"), false);
    contacts.setSearchAllFolders(true);
    contacts.setSearchQuery(QString());
    // Must be off before the large folder is chosen, otherwise the list would hold the contacts of
    // all folders and its size would not be that of the folder.
    contacts.setSearchAllFolders(false);
    navigation.selectFolder(big);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contacts.isReading(); }, 10000));
    contacts.setSort(QStringLiteral("email"), true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !contacts.isReading(); }, 10000));
    ASSERT_EQ(contacts.state().value()->ids.size(), ContactsNotifier::readAtOnceUpTo + 1);
    EXPECT_EQ(computed.count(), 0);
    // The table now holds two contacts in folderA and thousands in the large folder, but the
    // counts still say 1 and 0. Searches, sorts and folder changes reloaded the list several times
    // without a recount.
    EXPECT_EQ(in(folderA).total, 1);
    EXPECT_EQ(in(big).total, 0);

    // An explicit refresh means that rows may have changed, so it does recount, once, and brings
    // in both direct writes.
    contacts.refreshContacts();
    EXPECT_EQ(computed.count(), 1);
    EXPECT_EQ(in(folderA).total, 2);
    EXPECT_EQ(in(big).total, ContactsNotifier::readAtOnceUpTo + 1);

    // folderA now holds mario and marta, which is what makes "all selected" below come to 2.
    navigation.selectFolder(folderA);
    const struct
    {
        const char *name;
        std::function<void()> change;
        std::function<bool()> shown;
    } changes[] = {
        {"one selected", [&] { contacts.toggleSelection(mario, true); }, [&] { return in(folderA).selected == 1; }},
        {"all selected", [&] { contacts.toggleSelectionAll(true); }, [&] { return in(folderA).selected == 2; }},
        {"moved to the block list", [&] { contacts.moveContactsByIdsToBlockList({anna}); },
         [&] { return in(folderB).total == 0 && in(DbHelper::blockListFolderId).total == 2; }},
        {"trashed", [&] { contacts.trashContactsByIds({luca}); }, [&] { return in(DbHelper::trashFolderId).total == 2; }},
        {"restored", [&] { contacts.restoreContacts({luca}); }, [&] { return in(DbHelper::trashFolderId).total == 1; }},
        {"added",
         [&] {
             ContactModel added;
             added.idCartella = folderB;
             added.email = QStringLiteral("new@x.it");
             contacts.addContact(added);
         },
         [&] { return in(folderB).total == 1; }},
        {"read on a worker after an import",
         [&] {
             addContact(folderB, QStringLiteral("Bea"), std::nullopt, QStringLiteral("bea@x.it"));
             QCoro::waitFor(contacts.refreshContactsInBackground());
         },
         [&] { return in(folderB).total == 2; }},
        // The reload for the changed rows is overtaken by a search: the search's list brings the count.
        {"overtaken by a search",
         [&] {
             addContact(folderB, QStringLiteral("Ciro"), std::nullopt, QStringLiteral("ciro@x.it"));
             QCoro::Task<> reading = contacts.refreshContactsInBackground();
             // This search starts before the background read has ended. A search alone causes no
             // recount, so the pending one must be taken over by the search's list, or Ciro would
             // stay uncounted.
             contacts.setSearchQuery(QStringLiteral("rossi"));
             QCoro::waitFor(std::move(reading));
         },
         [&] { return in(folderB).total == 3; }},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        computed.clear();
        c.change();
        // Exactly one recount per change: none would leave old numbers on screen, and two would
        // read the whole table twice.
        EXPECT_EQ(computed.count(), 1);
        EXPECT_TRUE(c.shown());
    }
}

TEST_F(ContactsTest, duplicateRemovalReloadsOnlyWhenItRemovedSomething)
{
    auto &contacts = scope.read(contactsProvider);
    scope.read(navigationProvider).selectFolder(folderA);
    // The spy is attached after the folder was chosen, so that reload is not counted.
    QSignalSpy changed(&contacts, &Notifier::changed);

    EXPECT_EQ(QCoro::waitFor(contacts.deleteDuplicatesInFolder(folderA)), 0);
    EXPECT_EQ(changed.count(), 0);

    // The copy differs from mario's address in capitals only and still counts as a duplicate. The
    // earlier contact is the one that stays.
    const qint64 copy = addContact(folderA, QStringLiteral("Mario"), QStringLiteral("Rossi"), QStringLiteral("MARIO@rossi.it"));
    EXPECT_EQ(QCoro::waitFor(contacts.deleteDuplicatesInFolder(folderA)), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(listed(), QList<qint64>{mario});
    EXPECT_NE(copy, mario);
}
