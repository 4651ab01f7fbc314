// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "dao_fixture.h"

#include <QRegularExpression>
#include <functional>

namespace {

// Base fixture for the contact tests. The parameterised fixtures further down derive from it and
// share its two helpers.
class ContactDaoTest : public DaoTest
{
protected:
    // Makes a new DAO for each call. What one call leaves for the next is therefore found in the
    // database, not in the object.
    ContactDao dao() { return ContactDao(helper()); }

    // Counts by name at any level of the tree, so a sub-folder called "Ripristinati" is included.
    // Zero shows that a restore did not create the folder needlessly.
    int recoveryFolders()
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_NOME = 'Ripristinati'"));
    }
};

// Reduces a listing to its addresses in order, so one comparison checks both the rows chosen and
// their sequence.
QList<QString> emailsOf(const QList<ContactModel> &contacts)
{
    QList<QString> emails;
    for (const ContactModel &c : contacts)
        emails << c.email;
    return emails;
}

TEST_F(ContactDaoTest, folderZeroListsContactsWithoutFolderOrderedBySurnameThenName)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // Contacts without a folder are stored as 0 or as NULL, and the two forms are mixed here on
    // purpose: asking for folder 0 has to return both.
    addContact({.email = QStringLiteral("rossi.b@x.it"), .folder = 0, .surname = QStringLiteral("Rossi"), .name = QStringLiteral("Bruno")});
    addContact({.email = QStringLiteral("nosurname@x.it"), .folder = QVariant()});
    addContact({.email = QStringLiteral("rossi.a@x.it"), .folder = QVariant(), .surname = QStringLiteral("Rossi"), .name = QStringLiteral("Anna")});
    addContact({.email = QStringLiteral("bianchi@x.it"), .folder = 0, .surname = QStringLiteral("Bianchi")});
    addContact({.email = QStringLiteral("other@x.it"), .folder = id(folder), .surname = QStringLiteral("Abate")});

    // The contact without a surname comes first, then Bianchi, then the two Rossi ordered by first
    // name, Anna before Bruno. The insertion order differs, so the sort is really tested.
    EXPECT_EQ(emailsOf(dao().getContactsByFolder(0)),
              (QList<QString>{"nosurname@x.it", "bianchi@x.it", "rossi.a@x.it", "rossi.b@x.it"}));
    EXPECT_EQ(emailsOf(dao().getContactsByFolder(folder)), QList<QString>{"other@x.it"});
}

TEST_F(ContactDaoTest, systemFoldersAreListedByTheirOwnId)
{
    // Negative folder ids are system folders: -1 is the trash and -3 the block list, as the other
    // tests use them.
    addContact({.email = QStringLiteral("t@x.it"), .folder = -1});
    addContact({.email = QStringLiteral("b@x.it"), .folder = -3});
    EXPECT_EQ(emailsOf(dao().getContactsByFolder(-1)), QList<QString>{"t@x.it"});
    EXPECT_EQ(emailsOf(dao().getContactsByFolder(-3)), QList<QString>{"b@x.it"});
}

TEST_F(ContactDaoTest, allContactsLeaveOutTrashAndBlockListOnly)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    for (const QVariant &f : {QVariant(), QVariant(0), id(-1), id(-2), id(-3), id(-4), id(folder)})
        addContact({.email = f.isNull() ? QStringLiteral("null@x.it") : QStringLiteral("f%1@x.it").arg(f.toLongLong()), .folder = f});
    EXPECT_EQ(emailsOf(dao().getAllContacts()),
              (QList<QString>{"null@x.it", "f0@x.it", "f-2@x.it", "f-4@x.it", QStringLiteral("f%1@x.it").arg(folder)}));
}

TEST_F(ContactDaoTest, aSearchNarrowsEitherListByNameAddressOrCompanyInAnyCase)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // Surname and first name have accented capitals. SQLite's built-in LOWER and LIKE fold ASCII
    // letters alone, so finding this row by "élodie" needs a Unicode-aware comparison.
    addContact({.email = QStringLiteral("elodie@x.it"), .folder = id(folder), .surname = QStringLiteral("ÉLODIE"), .name = QStringLiteral("Ça")});
    // This contact and the next differ just where a LIKE wildcard would blur them: "0%" as a
    // pattern would also match "1000 Bio", and "o_5" would also match "sconto950".
    addContact({.email = QStringLiteral("sconto_50@x.it"), .folder = id(folder), .name = QStringLiteral("100% Bio")});
    addContact({.email = QStringLiteral("sconto950@x.it"), .folder = id(folder), .name = QStringLiteral("1000 Bio")});
    addContact({.email = QStringLiteral("anon@x.it"), .folder = QVariant()});
    // This contact has a company but neither surname nor first name, which shows that missing
    // names do not stop the company from matching.
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_RAGIONE_SOCIALE = 'Acme SRL' WHERE CO01_EMAIL = 'anon@x.it'"));
    // A match by name that sits in the trash. It is absent from the expected results because a
    // search narrows the listing and does not widen it.
    addContact({.email = QStringLiteral("binned@x.it"), .folder = -1, .name = QStringLiteral("Élodie")});

    // Each search runs twice, once inside the folder and once over all contacts; "acme" is found
    // by the second alone because that contact has no folder.
    const struct
    {
        const char *name;
        const char *search;
        QList<QString> inFolder;
        QList<QString> everywhere;
    } cases[] = {
        {"accentedCapitalsFoldLikeTheScreen", "élodie", {"elodie@x.it"}, {"elodie@x.it"}},
        {"foldedFirstName", "ça", {"elodie@x.it"}, {"elodie@x.it"}},
        {"percentIsAPlainCharacter", "0%", {"sconto_50@x.it"}, {"sconto_50@x.it"}},
        {"underscoreIsAPlainCharacter", "o_5", {"sconto_50@x.it"}, {"sconto_50@x.it"}},
        {"companyWithNoNames", "acme", {}, {"anon@x.it"}},
        {"noMatch", "zzz", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString search = QString::fromUtf8(c.search);
        EXPECT_EQ(emailsOf(dao().getContactsByFolder(folder, search)), c.inFolder);
        EXPECT_EQ(emailsOf(dao().getAllContacts(search)), c.everywhere);
    }
}

TEST_F(ContactDaoTest, aListingSortsByAGridColumnWithTheScreensRules)
{
    struct Person
    {
        const char *surname;
        const char *birth;
        bool optIn;
    };
    // The cases below refer to these people by position, counted from 1. Several birth dates are
    // empty, unreadable or impossible so that the sort has to deal with them.
    const Person people[] = {
        {"bianchi", "31/02/2023", true},
        {"Àlvaro", "", false},
        {"Zeta", "02/03/2023", true},
        {nullptr, "non una data", false},
        {"Adami", "1/1/1990", true},
        // Above U+FFFF (a surrogate pair) against U+FF21: code units put the first before.
        {"\U0001F600", nullptr, true},
        {"\uFF21", nullptr, true},
    };
    // Maps the database id back to the position in the table above, so that expected orders can be
    // written as small numbers.
    QHash<qint64, int> numberOf;
    for (int n = 0; n < 7; ++n) {
        const Person &p = people[n];
        const qint64 contact = addContact({.email = QStringLiteral("c%1@x.it").arg(n + 1), .folder = QVariant(),
                                           .surname = p.surname ? QString::fromUtf8(p.surname) : QString(), .optIn = p.optIn});
        // A null pointer leaves the birth column untouched, while "" stores an empty text. Both
        // kinds must sort as "no date".
        if (p.birth)
            conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_DATA_NASCITA = ? WHERE CO01_ID = ?"),
                           {QString::fromUtf8(p.birth), id(contact)});
        numberOf.insert(contact, n + 1);
    }
    struct Case
    {
        const char *key;
        bool ascending;
        QList<int> order;
    };
    // Equal values keep the list's order in both directions. For "optIn" descending, the contacts
    // with true come as 1, 3, 5, 6, 7 and not reversed. For "cognome", the emoji's first code unit
    // is D83D, which is below the FF41 that U+FF21 becomes in lower case, so 6 precedes 7. The key
    // "CO01_EMAIL DESC" shows that a key is not pasted into the SQL: there it would list 7 down to
    // 1.
    const Case cases[] = {
        // Lower-cased, code unit by code unit: empty first, an accented letter after every plain one.
        {"cognome", true, {4, 5, 1, 3, 2, 6, 7}},
        {"cognome", false, {7, 6, 2, 3, 1, 5, 4}},
        // 31/02/2023 rolls over to 3 March, after 2 March; empty and unreadable dates go last,
        // in the list's order either way.
        {"dataNascita", true, {5, 3, 1, 2, 4, 6, 7}},
        {"dataNascita", false, {2, 4, 6, 7, 1, 3, 5}},
        {"optIn", true, {2, 4, 1, 3, 5, 6, 7}},
        {"optIn", false, {1, 3, 5, 6, 7, 2, 4}},
        // Every gender is "ND": the list's order stays.
        {"genere", false, {1, 2, 3, 4, 5, 6, 7}},
        // Columns without values, or keys naming no column, keep the list's order.
        {"tag", true, {1, 2, 3, 4, 5, 6, 7}},
        {"nonEsiste", false, {1, 2, 3, 4, 5, 6, 7}},
        {"CO01_EMAIL DESC", true, {1, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.ascending ? " up" : " down"));
        // No folder is given, so the listing covers the contacts outside trash and block list. Its
        // own order is the one expected for keys that sort nothing.
        const ContactIdList listed =
            ContactDao::listedIds(conn(), {.sortKey = QString::fromLatin1(c.key), .ascending = c.ascending});
        QList<int> order;
        for (const qint64 contact : listed.ids)
            order << numberOf.value(contact);
        EXPECT_EQ(order, c.order);
    }
}

TEST_F(ContactDaoTest, aListingCountsItsSelectedAndReadsItsRowsInTheOrderAsked)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 bianchi = addContact({.email = QStringLiteral("b@x.it"), .folder = id(folder), .selected = true, .surname = QStringLiteral("Bianchi")});
    const qint64 rossi = addContact({.email = QStringLiteral("r@x.it"), .folder = id(folder), .surname = QStringLiteral("Rossi")});
    const qint64 abate = addContact({.email = QStringLiteral("a@x.it"), .folder = id(folder), .selected = true, .surname = QStringLiteral("Abate")});
    // Selected but outside the folder, so it must appear neither in the ids nor in the selected
    // count of 2.
    addContact({.email = QStringLiteral("elsewhere@x.it"), .folder = QVariant(), .selected = true});

    const ContactIdList listed = ContactDao::listedIds(conn(), {.folderId = folder});
    EXPECT_EQ(listed.ids, (QList<qint64>{abate, bianchi, rossi}));
    EXPECT_EQ(listed.selectedCount, 2);
    // The last argument restricts the rows to selected contacts, which drops Rossi and keeps the
    // surname order.
    EXPECT_EQ(emailsOf(ContactDao::listedContacts(conn(), {.folderId = folder}, true)),
              (QList<QString>{"a@x.it", "b@x.it"}));
    // A page is read in the order asked; an id with no row (deleted meanwhile) is left out.
    EXPECT_EQ(emailsOf(ContactDao::contactsByIds(conn(), {rossi, 999999, abate})), (QList<QString>{"r@x.it", "a@x.it"}));
    EXPECT_EQ(ContactDao::listedUnselectedWithAddressIn(conn(), {.folderId = folder}, {"r@x.it", "a@x.it", "elsewhere@x.it"}),
              QList<qint64>{rossi});
}

TEST_F(ContactDaoTest, countsOnAnEmptyTableHoldOnlyTheTwoNoFolderKeys)
{
    // The "no folder" totals exist under both keys, null and 0, even without contacts, so a caller
    // can look up either one. Other folders appear once they hold a contact.
    const FolderContactCounts counts = dao().getContactsCountByFolder();
    EXPECT_EQ(counts, (FolderContactCounts{{std::nullopt, {0, 0}}, {0, {0, 0}}}));
}

TEST_F(ContactDaoTest, countsAddNullAndZeroFoldersUnderBothKeys)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // Three contacts with NULL, one of them selected, and below two with 0, both selected.
    // Together they give the pair {5, 3} under each of the two keys.
    for (int i = 0; i < 3; ++i)
        addContact({.email = QStringLiteral("n%1@x.it").arg(i), .folder = QVariant(), .selected = i == 0});
    for (int i = 0; i < 2; ++i)
        addContact({.email = QStringLiteral("z%1@x.it").arg(i), .folder = 0, .selected = true});
    addContact({.email = QStringLiteral("u@x.it"), .folder = id(folder), .selected = true});
    addContact({.email = QStringLiteral("t@x.it"), .folder = -1});

    const FolderContactCounts counts = dao().getContactsCountByFolder();
    // Each pair is the number of contacts followed by the number selected. The trash gets its own
    // entry, {1, 0}, although other listings leave it out.
    EXPECT_EQ(counts, (FolderContactCounts{{std::nullopt, {5, 3}}, {0, {5, 3}}, {-1, {1, 0}}, {folder, {1, 1}}}));
}

TEST_F(ContactDaoTest, insertGivesAMissingGuidAFreshVersion4Uuid)
{
    ContactModel contact = ContactModel::fromMap({{QStringLiteral("CO01_EMAIL"), QStringLiteral("a@x.it")}});
    // The same model is inserted twice. Each insert has to generate its own GUID, otherwise the
    // two rows would share one.
    const qint64 first = dao().insertContact(contact);
    const qint64 second = dao().insertContact(contact);
    const QString firstGuid = conn().scalar(QStringLiteral("SELECT CO01_GUID FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id(first)}).toString();
    const QString secondGuid = conn().scalar(QStringLiteral("SELECT CO01_GUID FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id(second)}).toString();
    // The "4" that opens the third group is the UUID version, and 8, 9, a or b at the start of the
    // fourth is the standard variant.
    static const QRegularExpression v4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    EXPECT_TRUE(v4.match(firstGuid).hasMatch()) << firstGuid.toStdString();
    EXPECT_NE(firstGuid, secondGuid);

    // A GUID that is already set is stored as given; generating one is reserved for a missing
    // value.
    const qint64 kept = dao().insertContact(ContactModel::fromMap(
        {{QStringLiteral("CO01_EMAIL"), QStringLiteral("b@x.it")}, {QStringLiteral("CO01_GUID"), QStringLiteral("given-guid")}}));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CO01_GUID FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id(kept)}).toString(),
              QStringLiteral("given-guid"));
}

TEST_F(ContactDaoTest, updateWritesEveryColumnButTheGuid)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 contactId = dao().insertContact(ContactModel::fromMap(
        {{QStringLiteral("CO01_EMAIL"), QStringLiteral("a@x.it")}, {QStringLiteral("CO01_GUID"), QStringLiteral("original")}}));
    // The model carries a different GUID on purpose. The update must write the address, folder and
    // opt-in but leave "original" in place, so a contact keeps its identity through edits.
    const ContactModel changed = ContactModel::fromMap({{QStringLiteral("CO01_ID"), id(contactId)},
                                                        {QStringLiteral("CO01_EMAIL"), QStringLiteral("new@x.it")},
                                                        {QStringLiteral("CO01_GUID"), QStringLiteral("other")},
                                                        {QStringLiteral("CO01_ID_CARTELLA_CA01"), id(folder)},
                                                        {QStringLiteral("CO01_OPT_IN"), 0}});
    EXPECT_EQ(dao().updateContact(changed), 1);
    const Row r = row(contactId);
    EXPECT_EQ(r.email, QStringLiteral("new@x.it"));
    EXPECT_EQ(r.folder, id(folder));
    EXPECT_FALSE(r.optIn);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CO01_GUID FROM CO01_CONTATTI WHERE CO01_ID = ?"), {id(contactId)}).toString(),
              QStringLiteral("original"));

    // An id with no row behind it: the update reports 0 and does not insert the contact.
    const ContactModel missing = ContactModel::fromMap({{QStringLiteral("CO01_ID"), id(contactId + 100)},
                                                        {QStringLiteral("CO01_EMAIL"), QStringLiteral("z@x.it")}});
    EXPECT_EQ(dao().updateContact(missing), 0);
}

// Folder 0 ("no folder") names no folder row, so the foreign key refuses it: every write that
// is given it stores NULL instead.
TEST_F(ContactDaoTest, everyWriteGivenFolderZeroStoresNull)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    FolderDao folders(helper());
    // Reads the stored parent as a raw variant, so that NULL can be told from 0; converting it to
    // a number would hide the difference.
    const auto parentOf = [&](qint64 folderId) {
        return conn().scalar(QStringLiteral("SELECT CA01_ID_PADRE_CA01 FROM CA01_CARTELLE WHERE CA01_ID = ?"),
                             {id(folderId)});
    };
    // Each case performs one write and returns the column it was meant to set, so the loop below
    // can judge different methods in the same way.
    struct Case
    {
        const char *name;
        std::function<QVariant()> writeAndReadBack;
    };
    const Case cases[] = {
        {"insertContact",
         [&] { return row(dao().insertContact({.idCartella = 0, .email = QStringLiteral("a@x.it")})).folder; }},
        {"updateContact",
         [&] {
             // The contact starts in a real folder, so a NULL read afterwards comes from the
             // update and was not there before.
             const qint64 contactId = addContact({.email = QStringLiteral("b@x.it"), .folder = id(folder)});
             dao().updateContact({.id = contactId, .idCartella = 0, .email = QStringLiteral("b@x.it")});
             return row(contactId).folder;
         }},
        {"updateContact keeps a previous folder 0 out as well",
         [&] {
             const qint64 contactId = addContact({.email = QStringLiteral("c@x.it"), .folder = id(folder)});
             // The previous-folder column follows the same rule as the folder itself, while the
             // current folder stays valid in this call.
             dao().updateContact({.id = contactId, .idCartella = folder, .idCartellaPrev = 0, .email = QStringLiteral("c@x.it")});
             return row(contactId).previousFolder;
         }},
        {"moveContactsToFolderByIds",
         [&] {
             const qint64 contactId = addContact({.email = QStringLiteral("d@x.it"), .folder = id(folder)});
             dao().moveContactsToFolderByIds({contactId}, 0);
             return row(contactId).folder;
         }},
        {"insertFolder", [&] { return parentOf(folders.insertFolder({.idPadre = 0, .nome = QStringLiteral("Figlia")})); }},
        {"updateFolder",
         [&] {
             // The child begins under a real parent, so the NULL shows that the update moved it to
             // the top level.
             const qint64 child = addFolder(QStringLiteral("Sotto"), folder);
             folders.updateFolder({.id = child, .idPadre = 0, .nome = QStringLiteral("Sotto")});
             return parentOf(child);
         }},
        {"splitFolderIntoSubfolders of folder 0",
         [&] {
             // Splitting the "no folder" contacts creates sub-folders whose parent would be 0. The
             // part is looked up by its generated name, "Senza cartella - Parte 1", and must be a
             // top-level folder.
             addContact({.email = QStringLiteral("e@x.it"), .folder = id(0)});
             dao().splitFolderIntoSubfolders(1, std::nullopt, std::nullopt, 0, QStringLiteral("Senza cartella"));
             return conn().scalar(QStringLiteral("SELECT CA01_ID_PADRE_CA01 FROM CA01_CARTELLE WHERE CA01_NOME = ?"),
                                  {QStringLiteral("Senza cartella - Parte 1")});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A non-null marker. If the write throws, the assignment does not happen and the marker
        // makes the null check fail too, instead of an empty variant passing it.
        QVariant stored = QStringLiteral("not written");
        EXPECT_NO_THROW(stored = c.writeAndReadBack());
        EXPECT_TRUE(stored.isNull()) << stored.toString().toStdString();
    }
}

TEST_F(ContactDaoTest, trashOrDeleteTrashesOnceThenDeletes)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 inFolder = addContact({.email = QStringLiteral("a@x.it"), .folder = id(folder), .selected = true});
    const qint64 noFolder = addContact({.email = QStringLiteral("b@x.it"), .folder = QVariant()});

    // The first call on a contact moves it to the trash, remembers where it was and clears its
    // selection. The remembered folder is what a later restore uses.
    EXPECT_EQ(dao().trashOrDeleteContact(inFolder), 1);
    EXPECT_EQ(row(inFolder).folder, id(-1));
    EXPECT_EQ(row(inFolder).previousFolder, id(folder));
    EXPECT_FALSE(row(inFolder).selected);

    EXPECT_EQ(dao().trashOrDeleteContact(noFolder), 1);
    EXPECT_EQ(row(noFolder).folder, id(-1));
    // A contact without a folder has nothing to remember, so the previous folder stays NULL.
    EXPECT_TRUE(row(noFolder).previousFolder.isNull());

    // The same method now deletes, because the contact is already in the trash. A further call
    // finds no row and returns 0.
    EXPECT_EQ(dao().trashOrDeleteContact(inFolder), 1);
    EXPECT_FALSE(exists(inFolder));
    EXPECT_EQ(dao().trashOrDeleteContact(inFolder), 0);
}

TEST_F(ContactDaoTest, selectAllVisibleSkipsTrashAndBlockListMarks)
{
    const qint64 none = addContact({.email = QStringLiteral("n@x.it"), .folder = QVariant()});
    const qint64 zero = addContact({.email = QStringLiteral("z@x.it"), .folder = 0});
    const qint64 subs = addContact({.email = QStringLiteral("s@x.it"), .folder = -2});
    // The mark here is the opposite of what each update would leave behind: selected in the trash,
    // unselected in the block list. A stray write to either row would be visible.
    const qint64 trashSelected = addContact({.email = QStringLiteral("t@x.it"), .folder = -1, .selected = true});
    const qint64 blockUnselected = addContact({.email = QStringLiteral("b@x.it"), .folder = -3});

    // Three of the five rows are visible: no folder as NULL, no folder as 0, and folder -2. The
    // count covers those three and nothing from the trash or block list.
    EXPECT_EQ(dao().updateSelectionAllVisibleContacts(true), 3);
    EXPECT_TRUE(row(none).selected);
    EXPECT_TRUE(row(zero).selected);
    EXPECT_TRUE(row(subs).selected);
    EXPECT_TRUE(row(trashSelected).selected);
    EXPECT_FALSE(row(blockUnselected).selected);

    // Deselecting follows the same limits, so the contact selected in the trash keeps its mark.
    EXPECT_EQ(dao().updateSelectionAllVisibleContacts(false), 3);
    EXPECT_TRUE(row(trashSelected).selected);
}

TEST_F(ContactDaoTest, selectionInFolderZeroCoversNullAndZero)
{
    const qint64 none = addContact({.email = QStringLiteral("n@x.it"), .folder = QVariant()});
    const qint64 zero = addContact({.email = QStringLiteral("z@x.it"), .folder = 0});
    const qint64 other = addContact({.email = QStringLiteral("o@x.it"), .folder = -2});
    // Folder 0 stands for NULL and 0 together, as in the listings. The contact in -2 is reached by
    // its own id in the last call.
    EXPECT_EQ(dao().updateSelectionInFolder(0, true), 2);
    EXPECT_TRUE(row(none).selected && row(zero).selected);
    EXPECT_FALSE(row(other).selected);
    EXPECT_EQ(dao().updateSelectionInFolder(-2, true), 1);
}

TEST_F(ContactDaoTest, selectionByIdsOfALongListIsWholeOrNothing)
{
    EXPECT_EQ(dao().updateSelectionForContacts({}, true), 0);
    // 1801 ids make two chunks of 900 and a third with a single id, so chunk borders and a short
    // last chunk are both covered.
    const QList<qint64> ids = addContacts(1801, QVariant());
    EXPECT_EQ(dao().updateSelectionForContacts(ids, true), 1801);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_SELEZIONATO = 1")), 1801);

    failUpdatesOfContact(ids.at(1500)); // in the second chunk of 900
    // When the second chunk fails, the first 900 contacts have already been deselected. That all
    // 1801 are still selected afterwards shows that the chunks share one transaction, unlike the
    // moves by ids tested further down.
    EXPECT_THROW(dao().updateSelectionForContacts(ids, false), std::exception);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_SELEZIONATO = 1")), 1801);
}

TEST_F(ContactDaoTest, trashSelectedChoosesRowsByFolderArgument)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 none = addContact({.email = QStringLiteral("n@x.it"), .folder = QVariant(), .selected = true});
    const qint64 zero = addContact({.email = QStringLiteral("z@x.it"), .folder = 0, .selected = true});
    const qint64 user = addContact({.email = QStringLiteral("u@x.it"), .folder = id(folder), .selected = true});
    const qint64 block = addContact({.email = QStringLiteral("b@x.it"), .folder = -3, .selected = true});
    // Already in the trash with a remembered folder. If a call trashed it again, the previous
    // folder would become -1 and the way back would be lost.
    const qint64 trash = addContact({.email = QStringLiteral("t@x.it"), .folder = -1, .selected = true, .previousFolder = id(folder)});
    const qint64 unselected = addContact({.email = QStringLiteral("x@x.it"), .folder = id(folder)});

    EXPECT_EQ(dao().trashSelectedContacts(folder), 1);
    EXPECT_EQ(row(user).previousFolder, id(folder));
    // Folder 0 picks up both forms of "no folder", and each row remembers its own form: NULL for
    // the first, 0 for the second.
    EXPECT_EQ(dao().trashSelectedContacts(0), 2);
    EXPECT_TRUE(row(none).previousFolder.isNull());
    EXPECT_EQ(row(zero).previousFolder, id(0));
    // Without a folder argument the selected contacts of every folder but the trash are taken,
    // block list included. Earlier calls have already moved the others, hence 1.
    EXPECT_EQ(dao().trashSelectedContacts(std::nullopt), 1); // the block list only is left
    EXPECT_EQ(row(block).folder, id(-1));
    EXPECT_EQ(row(block).previousFolder, id(-3));
    EXPECT_EQ(row(trash).previousFolder, id(folder)); // already in the trash: untouched
    EXPECT_EQ(row(unselected).folder, id(folder));
}

TEST_F(ContactDaoTest, permanentDeletionsTouchOnlyTheTrash)
{
    const qint64 trashSelected = addContact({.email = QStringLiteral("a@x.it"), .folder = -1, .selected = true});
    const qint64 trashUnselected = addContact({.email = QStringLiteral("b@x.it"), .folder = -1});
    const qint64 outside = addContact({.email = QStringLiteral("c@x.it"), .folder = QVariant(), .selected = true});
    // Deletes what is both selected and in the trash. The selected contact outside and the
    // unselected one in the trash each meet one condition and must stay.
    EXPECT_EQ(dao().deleteSelectedPermanentFromTrash(), 1);
    EXPECT_FALSE(exists(trashSelected));
    EXPECT_TRUE(exists(trashUnselected));
    // Emptying ignores the selection, so the unselected contact goes now; the one outside the
    // trash still remains.
    EXPECT_EQ(dao().emptyTrash(), 1);
    EXPECT_FALSE(exists(trashUnselected));
    EXPECT_TRUE(exists(outside));
}

// Chunks of 900 run one by one outside a transaction: a failing chunk keeps the earlier ones.
struct ChunkCase
{
    // Becomes part of the test's name in the runner, where GoogleTest accepts letters, digits and
    // underscores.
    const char *name;
    int failingPosition; // -1: none
    // How many contacts must have changed folder once the call has ended, whether or not it threw.
    int expectedChanged;
};

// Combines the contact fixture with the case parameter, so the trash and move tests below run over
// the same four cases.
class ChunkedByIdsTest : public ContactDaoTest, public ::testing::WithParamInterface<ChunkCase>
{
};

TEST_P(ChunkedByIdsTest, trashByIdsRunsChunksOf900InOrder)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // Two chunks of 900 and one of a single id, all starting in the same folder so that the
    // remembered folder can be checked for each.
    const QList<qint64> ids = addContacts(1801, id(folder));
    if (GetParam().failingPosition >= 0) {
        failUpdatesOfContact(ids.at(GetParam().failingPosition));
        EXPECT_THROW(dao().trashContactsByIds(ids), std::exception);
    } else {
        dao().trashContactsByIds(ids);
    }
    EXPECT_EQ(contactsIn(-1), GetParam().expectedChanged);
    // Requires the folder and the remembered folder to match in the same row. The count must equal
    // the one above, so no contact is trashed without its way back.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = -1 AND CO01_ID_CARTELLA_PREV = ?"), {id(folder)}),
              GetParam().expectedChanged);
}

TEST_P(ChunkedByIdsTest, moveByIdsRunsChunksOf900InOrder)
{
    // The contacts are created selected, so that the check below can see the selection being
    // cleared by the move.
    const QList<qint64> ids = addContacts(1801, QVariant(), QStringLiteral("c%1@example.org"), true);
    if (GetParam().failingPosition >= 0) {
        failUpdatesOfContact(ids.at(GetParam().failingPosition));
        EXPECT_THROW(dao().moveContactsToFolderByIds(ids, -3), std::exception);
    } else {
        dao().moveContactsToFolderByIds(ids, -3);
    }
    EXPECT_EQ(contactsIn(-3), GetParam().expectedChanged);
    // A plain move, even to the block list: opt-in stays on, the selection is cleared.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = -3 AND CO01_OPT_IN = 1 AND CO01_SELEZIONATO = 0")),
              GetParam().expectedChanged);
}

// Positions count from 0. 899 is the last id of the first chunk, so its failure undoes that chunk
// and nothing has changed. 900 opens the second chunk, which leaves the first 900 moved. 1800 is
// alone in the third, after 1800 successes.
INSTANTIATE_TEST_SUITE_P(Chunks, ChunkedByIdsTest,
                         ::testing::Values(ChunkCase{"allThreeChunks", -1, 1801},
                                           ChunkCase{"firstChunkFails", 899, 0},
                                           ChunkCase{"secondChunkFailsOnItsFirstId", 900, 900},
                                           ChunkCase{"lastChunkOfOneFails", 1800, 1800}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ContactDaoTest, restoreReturnsToAValidPreviousFolderWithoutCreatingTheRecoveryFolder)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 contact = addContact({.email = QStringLiteral("a@x.it"), .folder = id(folder), .selected = true});
    dao().trashContactsByIds({contact});
    // Trashing has cleared the selection. It is set again here so that the check below proves that
    // the restore clears it as well.
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 1"));
    EXPECT_EQ(dao().restoreContactsByIds({contact}), 1);
    const Row r = row(contact);
    EXPECT_EQ(r.folder, id(folder));
    EXPECT_TRUE(r.previousFolder.isNull());
    EXPECT_FALSE(r.selected);
    // The recovery folder is created on demand. A contact that can go home must not cause an empty
    // one to appear.
    EXPECT_EQ(recoveryFolders(), 0);
}

// Where a trashed contact goes back to, by what CO01_ID_CARTELLA_PREV holds.
struct RestoreCase
{
    const char *name;
    // DeletedFolder stands for an id without a folder row; the other values are what the column
    // can hold besides an existing user folder.
    enum Previous { UserFolder, DeletedFolder, Null, Zero, Trash, BlockList } previous;
    // True when the contact must land in "Ripristinati", which the test also takes as the
    // condition for that folder to exist at all.
    bool intoRecovery;
};

// Runs the restore test once for each kind of remembered folder.
class RestoreTest : public ContactDaoTest, public ::testing::WithParamInterface<RestoreCase>
{
};

TEST_P(RestoreTest, restoreAllTrashPicksPreviousOrRecoveryFolder)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    QVariant previous;
    // Adding 1000 gives an id for which no folder exists, which is how a deleted folder looks. The
    // Null case leaves the variant unset.
    switch (GetParam().previous) {
    case RestoreCase::UserFolder: previous = id(folder); break;
    case RestoreCase::DeletedFolder: previous = id(folder + 1000); break;
    case RestoreCase::Null: break;
    case RestoreCase::Zero: previous = 0; break;
    case RestoreCase::Trash: previous = -1; break;
    case RestoreCase::BlockList: previous = -3; break;
    }
    const qint64 contact = addContact({.email = QStringLiteral("a@x.it"), .folder = -1, .previousFolder = previous});

    EXPECT_EQ(dao().restoreAllTrash(), 1);
    const std::optional<DbRow> recovery = conn().rawQueryFirst(QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_NOME = 'Ripristinati'"));
    // Checks both directions: the folder has to exist when it is needed and must be missing when
    // it is not.
    ASSERT_EQ(recovery.has_value(), GetParam().intoRecovery);
    if (recovery) {
        EXPECT_EQ(row(contact).folder, recovery->value(QStringLiteral("CA01_ID")));
        EXPECT_TRUE(recovery->value(QStringLiteral("CA01_ID_PADRE_CA01")).isNull());
        EXPECT_EQ(recovery->value(QStringLiteral("CA01_DESCRIZIONE")).toString(),
                  QStringLiteral("Contatti ripristinati dal Cestino la cui cartella originale non esiste più"));
        EXPECT_EQ(recovery->value(QStringLiteral("CA01_ICONA")).toString(), QStringLiteral("folder"));
        EXPECT_EQ(recovery->value(QStringLiteral("CA01_COLORE")).toString(), QStringLiteral("#F59E0B"));
    } else {
        EXPECT_EQ(row(contact).folder, previous);
    }
    // The remembered folder is cleared on both paths, so a contact that is outside the trash
    // carries no stale way back.
    EXPECT_TRUE(row(contact).previousFolder.isNull());
}

// The trash itself cannot be a destination, because the contact would not leave it, so that case
// goes to recovery. The block list has a negative id too but is a valid place to return to.
INSTANTIATE_TEST_SUITE_P(Previous, RestoreTest,
                         ::testing::Values(RestoreCase{"existingUserFolder", RestoreCase::UserFolder, false},
                                           RestoreCase{"deletedFolder", RestoreCase::DeletedFolder, true},
                                           RestoreCase{"noFolder", RestoreCase::Null, true},
                                           RestoreCase{"folderZero", RestoreCase::Zero, true},
                                           RestoreCase{"trashItself", RestoreCase::Trash, true},
                                           RestoreCase{"blockListGoesBack", RestoreCase::BlockList, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ContactDaoTest, restoreReusesATopLevelRecoveryFolderButNotASubFolderOfThatName)
{
    const qint64 parent = addFolder(QStringLiteral("Archivio"));
    // A sub-folder with the recovery folder's name. It must not be mistaken for the real one,
    // which is found by its name and a NULL parent.
    addFolder(QStringLiteral("Ripristinati"), parent);
    const qint64 first = addContact({.email = QStringLiteral("a@x.it"), .folder = -1});
    EXPECT_EQ(dao().restoreContactsByIds({first}), 1);
    // Read back with the parent condition, because by name alone the query could return the
    // sub-folder created above.
    const qint64 recovery = conn().scalar(QStringLiteral("SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_NOME = 'Ripristinati' AND CA01_ID_PADRE_CA01 IS NULL")).toLongLong();
    EXPECT_EQ(row(first).folder, id(recovery));

    const qint64 second = addContact({.email = QStringLiteral("b@x.it"), .folder = -1});
    // The second restore must find the folder made by the first. Creating another would raise the
    // count below to 3.
    EXPECT_EQ(dao().restoreAllTrash(), 1);
    EXPECT_EQ(row(second).folder, id(recovery));
    EXPECT_EQ(recoveryFolders(), 2); // the sub-folder and the one top-level folder
}

TEST_F(ContactDaoTest, restoreOfALongListIsWholeOrNothingRecoveryFolderIncluded)
{
    // These contacts have no remembered folder, so restoring them also has to create the recovery
    // folder. That creation is part of what must be undone on failure.
    const QList<qint64> ids = addContacts(1801, id(-1));
    failUpdatesOfContact(ids.last()); // the third chunk fails after two have run
    EXPECT_THROW(dao().restoreContactsByIds(ids), std::exception);
    EXPECT_EQ(contactsIn(-1), 1801);
    // No recovery folder is left after the error: creating it belongs to the same transaction as
    // the contact updates.
    EXPECT_EQ(recoveryFolders(), 0);

    // With the trigger gone the same call succeeds in full, which shows that the failed attempt
    // left nothing in its way.
    conn().execute(QStringLiteral("DROP TRIGGER fail_update"));
    EXPECT_EQ(dao().restoreContactsByIds(ids), 1801);
    EXPECT_EQ(contactsIn(-1), 0);
    EXPECT_EQ(recoveryFolders(), 1);
}

TEST_F(ContactDaoTest, anIdRepeatedInALaterChunkIsRestoredOnceIntoItsPreviousFolder)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    QList<qint64> ids = addContacts(900, id(folder));
    dao().trashContactsByIds(ids);
    ids << ids.first(); // the 901st id opens a second chunk
    // The first chunk restores the contact and clears its remembered folder. If the second chunk
    // handled the same id again, it would find no way back and move the contact to the recovery
    // folder. So the repeat must not count: 900, not 901.
    EXPECT_EQ(dao().restoreContactsByIds(ids), 900);
    EXPECT_EQ(row(ids.first()).folder, id(folder));
    EXPECT_EQ(contactsIn(id(folder)), 900);
    EXPECT_EQ(recoveryFolders(), 0);
}

TEST_F(ContactDaoTest, restoreByIdsTakesRowsOutsideTheTrashToo)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // The contact is in folder -2 and not in the trash. Restoring by ids goes by the given ids and
    // the remembered folder, without asking where the contact is now.
    const qint64 contact = addContact({.email = QStringLiteral("a@x.it"), .folder = -2, .selected = true, .previousFolder = id(folder)});
    EXPECT_EQ(dao().restoreContactsByIds({contact}), 1);
    EXPECT_EQ(row(contact).folder, id(folder));
    EXPECT_EQ(dao().restoreContactsByIds({}), 0);
}

// The move matrix: which selected rows the source picks and what the target assigns.
struct MoveCase
{
    const char *name;
    // No value and 0 both mean "no folder" as a target; the remaining values are ids.
    std::optional<qint64> target; // 1000: the user folder "B"
    // No value means every folder but the trash and the block list, which is different from 0, the
    // contacts without a folder.
    std::optional<qint64> source; // 1000: the user folder "A"
};

// Runs the move test once for each pair of target and source.
class MoveSelectedTest : public ContactDaoTest, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(MoveSelectedTest, movesTheSourcesSelectedRowsWithTheTargetsAssignments)
{
    const qint64 folderA = addFolder(QStringLiteral("A"));
    const qint64 folderB = addFolder(QStringLiteral("B"));
    // The real folder ids are not known until the test runs, so 1000 in the table is replaced here
    // by the id just created. Other values pass through unchanged.
    auto resolve = [&](std::optional<qint64> v, qint64 user) { return v == 1000 ? std::optional<qint64>(user) : v; };
    const std::optional<qint64> target = resolve(GetParam().target, folderB);
    const std::optional<qint64> source = resolve(GetParam().source, folderA);

    // Keeps each row's starting state, which is needed afterwards both to predict the result and
    // to check that unpicked rows did not change.
    struct Seeded { qint64 id; QVariant folder; bool selected; };
    QList<Seeded> seeded;
    for (const auto &[folder, selected] : QList<std::pair<QVariant, bool>>{
             {QVariant(), true}, {0, true}, {id(folderA), true}, {id(folderA), false},
             {id(-1), true}, {id(-3), true}, {id(-2), true}}) {
        seeded << Seeded{addContact({.email = QStringLiteral("c%1@x.it").arg(seeded.size()), .folder = folder, .selected = selected}),
                         folder, selected};
    }
    // Predicts which rows the DAO must pick, independently of its SQL. Of the seven rows, a source
    // without a value picks four (NULL, 0, selected A and -2), source 0 picks two, and folder A
    // picks one. The unselected contact in A is not picked in any case.
    auto picked = [&](const Seeded &s) {
        if (!s.selected)
            return false;
        const bool noFolder = s.folder.isNull() || s.folder.toLongLong() == 0;
        if (!source)
            return noFolder || (s.folder.toLongLong() != -1 && s.folder.toLongLong() != -3);
        if (*source == 0)
            return noFolder;
        // The null test comes first because a null variant converts to 0, which is not a real
        // folder id.
        return !s.folder.isNull() && s.folder.toLongLong() == *source;
    };

    int expected = 0;
    for (const Seeded &s : seeded)
        expected += picked(s) ? 1 : 0;
    EXPECT_EQ(dao().moveSelectedToFolder(target, source), expected);

    for (const Seeded &s : seeded) {
        SCOPED_TRACE(s.folder.isNull() ? std::string("null") : std::to_string(s.folder.toLongLong()));
        const Row r = row(s.id);
        // A row that was not picked must keep both its folder and its selection; counting the
        // moved rows would not reveal a wrong one.
        if (!picked(s)) {
            EXPECT_EQ(r.folder, s.folder);
            EXPECT_EQ(r.selected, s.selected);
            continue;
        }
        EXPECT_FALSE(r.selected);
        // Moving to the trash remembers the old folder exactly as stored, NULL or 0 included, and
        // leaves the opt-in alone.
        if (target == -1) {
            EXPECT_EQ(r.folder, id(-1));
            EXPECT_EQ(r.previousFolder, s.folder);
            EXPECT_TRUE(r.optIn);
        } else if (target == -3) {
            // Moving selected contacts to the block list withdraws the opt-in and remembers no
            // folder. The move by ids tested earlier differs: it keeps the opt-in even for the
            // block list.
            EXPECT_EQ(r.folder, id(-3));
            EXPECT_TRUE(r.previousFolder.isNull());
            EXPECT_FALSE(r.optIn);
        } else {
            // A target of 0 and a missing target both have to be stored as NULL.
            EXPECT_EQ(r.folder, target && *target != 0 ? id(*target) : QVariant());
            EXPECT_TRUE(r.optIn);
        }
    }
}

// Crosses the targets with the three kinds of source. The last case uses -4, a system folder that
// must behave like an ordinary one: plain move, opt-in kept.
INSTANTIATE_TEST_SUITE_P(
    Matrix, MoveSelectedTest,
    ::testing::Values(MoveCase{"toTrashFromAll", -1, std::nullopt}, MoveCase{"toTrashFromNoFolder", -1, 0},
                      MoveCase{"toTrashFromFolder", -1, 1000}, MoveCase{"toBlockListFromAll", -3, std::nullopt},
                      MoveCase{"toBlockListFromNoFolder", -3, 0}, MoveCase{"toBlockListFromFolder", -3, 1000},
                      MoveCase{"toZeroFromAll", 0, std::nullopt}, MoveCase{"toZeroFromNoFolder", 0, 0},
                      MoveCase{"toZeroFromFolder", 0, 1000}, MoveCase{"toNoneFromFolder", std::nullopt, 1000},
                      MoveCase{"toFolderFromAll", 1000, std::nullopt}, MoveCase{"toFolderFromNoFolder", 1000, 0},
                      MoveCase{"toFolderFromFolder", 1000, 1000}, MoveCase{"toNewRemovalsFromAll", -4, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ContactDaoTest, blockListCheckWithNothingSelectedIsEmpty)
{
    addContact({.email = QStringLiteral("a@x.it"), .folder = -3});
    addContact({.email = QStringLiteral("a@x.it"), .folder = -1, .selected = true}); // the trash does not count
    addContact({.email = QStringLiteral("  "), .folder = QVariant(), .selected = true}); // no usable address
    // The block list does hold a matching address, but no selected contact counts: one is in the
    // trash and the other has a blank address. So the selected count is 0 as well.
    EXPECT_EQ(dao().checkBlockListMatchesForOtherSelectedContacts(), (BlockListCleaningStats{0, 0, {}}));
}

TEST_F(ContactDaoTest, blockListCheckCountsMatchesAndSamplesFive)
{
    for (int i = 0; i < 12; ++i) {
        addContact({.email = QStringLiteral("user%1@x.it").arg(i), .folder = QVariant(), .selected = true});
        addContact({.email = QStringLiteral("  USER%1@X.it ").arg(i), .folder = -3});
    }
    addContact({.email = QStringLiteral("unrelated@x.it"), .folder = -3});
    const BlockListCleaningStats stats = dao().checkBlockListMatchesForOtherSelectedContacts();
    EXPECT_EQ(stats.selectedCount, 12);
    EXPECT_EQ(stats.blockListMatches, 12);
    // The samples stop at five although 12 addresses match; the full number is in
    // blockListMatches.
    EXPECT_EQ(stats.sampleEmails.size(), 5);
    // The samples show the address as stored in the block list, in capitals, and not the selected
    // contact's spelling.
    for (const QString &sample : stats.sampleEmails)
        EXPECT_TRUE(sample.contains(QStringLiteral("USER"))) << sample.toStdString();
}

// The two options of the cleaning call. They are independent, so the suite below runs all four
// combinations.
struct CleanCase
{
    const char *name;
    bool setOptIn;
    bool deselect;
};

// Runs the cleaning test once for each combination of the two flags.
class CleanBlockListTest : public ContactDaoTest, public ::testing::WithParamInterface<CleanCase>
{
};

TEST_P(CleanBlockListTest, deletesMatchingBlockListRowsForGoodAndAppliesTheFlags)
{
    const qint64 selected = addContact({.email = QStringLiteral("Anna@X.it"), .folder = QVariant(), .selected = true, .optIn = false});
    // Selected but without an address, so it cannot match anything in the block list. The flags
    // must reach it all the same, because they apply to the selected contacts and not to the
    // matches.
    const qint64 selectedNoAddress = addContact({.email = QString(""), .folder = 0, .selected = true, .optIn = false});
    const qint64 blocked = addContact({.email = QStringLiteral(" anna@x.IT  "), .folder = -3});
    const qint64 otherBlocked = addContact({.email = QStringLiteral("bruno@x.it"), .folder = -3});
    const qint64 trashSelected = addContact({.email = QStringLiteral("bruno@x.it"), .folder = -1, .selected = true, .optIn = false});

    EXPECT_EQ(dao().cleanBlockListFromOtherSelectedContacts(GetParam().setOptIn, GetParam().deselect).deletedCount, 1);
    EXPECT_FALSE(exists(blocked));
    EXPECT_EQ(contactsIn(-1), 1); // deleted, not trashed
    EXPECT_TRUE(exists(otherBlocked));
    for (const qint64 contact : {selected, selectedNoAddress}) {
        // Both contacts start with opt-in off and selected, so the values read back equal the flag
        // itself for one column and its opposite for the other.
        EXPECT_EQ(row(contact).optIn, GetParam().setOptIn);
        EXPECT_EQ(row(contact).selected, !GetParam().deselect);
    }
    EXPECT_FALSE(row(trashSelected).optIn);
    EXPECT_TRUE(row(trashSelected).selected);
}

INSTANTIATE_TEST_SUITE_P(Flags, CleanBlockListTest,
                         ::testing::Values(CleanCase{"both", true, true}, CleanCase{"optInOnly", true, false},
                                           CleanCase{"deselectOnly", false, true}, CleanCase{"neither", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ContactDaoTest, blockListCleaningIsAllOrNothing)
{
    const qint64 selected = addContact({.email = QStringLiteral("anna@x.it"), .folder = QVariant(), .selected = true, .optIn = false});
    const qint64 blocked = addContact({.email = QStringLiteral("anna@x.it"), .folder = -3});
    // The deletion comes before the opt-in update, so a failure there is what reveals whether the
    // deletion is undone.
    failUpdatesOfContact(selected); // the opt-in step fails after the deletion
    EXPECT_THROW(dao().cleanBlockListFromOtherSelectedContacts(true, true), std::exception);
    EXPECT_TRUE(exists(blocked));

    conn().execute(QStringLiteral("DROP TRIGGER fail_update"));
    // The trigger is removed first, since this update of the same contact would otherwise fail.
    // With nothing selected, the call then has no address to match and deletes 0 rows.
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_SELEZIONATO = 0"));
    EXPECT_EQ(dao().cleanBlockListFromOtherSelectedContacts(true, true).deletedCount, 0);
    EXPECT_FALSE(row(selected).optIn); // nothing selected: nothing changes
}

TEST_F(ContactDaoTest, engagementSetsHoldTrimmedLowerCasedAddressesOfClicksAndOpens)
{
    // The recipients refer to a sending, which refers to a message, so both parent rows are
    // created before them.
    conn().execute(QStringLiteral("INSERT INTO ME01_MESSAGGI_INVIATI (ME01_ID, ME01_OGGETTO, ME01_CORPO_HTML, ME01_DATA_CREAZIONE) "
                                  "VALUES (1, 's', 'b', '2025-01-01T00:00:00.000')"));
    conn().execute(QStringLiteral("INSERT INTO IN01_INVII (IN01_ID, IN01_ID_MESSAGGIO_ME01) VALUES (1, 1)"));
    // Adds one recipient of sending 1 and returns its row id. The clicks and openings that are
    // stored in their own tables refer to that id.
    auto recipient = [&](const QString &email, int letto, int cliccato) {
        return conn().rawInsert(QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_EMAIL, IN02_LETTO, IN02_CLICCATO) "
                                               "VALUES (1, ?, ?, ?)"),
                                {email, letto, cliccato});
    };
    recipient(QStringLiteral(" Clicked@X.it "), 0, 1);
    // Its clicked flag stays 0; the click is known only from the row in ST02_CLICK. The set has to
    // combine both sources.
    const qint64 clickRow = recipient(QStringLiteral("ÀNGELO@x.it"), 0, 0);
    conn().execute(QStringLiteral("INSERT INTO ST02_CLICK (ST02_ID_CONTATTO_INVIO_IN02, ST02_URL_CLICCATO, ST02_DATA_CLICK) VALUES (?, 'u', 'd')"),
                   {id(clickRow)});
    recipient(QStringLiteral("reader@x.it"), 1, 0);
    // The same for openings: the read flag is 0 and the row in ST01_APERTURE is the evidence.
    const qint64 openRow = recipient(QStringLiteral("opened@x.it"), 0, 0);
    conn().execute(QStringLiteral("INSERT INTO ST01_APERTURE (ST01_ID_CONTATTO_INVIO_IN02, ST01_DATA_APERTURA) VALUES (?, 'd')"),
                   {id(openRow)});
    // Both flags are set, but the address is blank after trimming, so it must not put an empty
    // string into the sets.
    recipient(QStringLiteral("   "), 1, 1);
    recipient(QStringLiteral("nothing@x.it"), 0, 0);

    const QSet<QString> clicked{QStringLiteral("clicked@x.it"), QStringLiteral("àngelo@x.it")};
    EXPECT_EQ(dao().getClickedContactEmails(), clicked);
    // Clicks count as interaction, so the second set contains the first and adds the two addresses
    // that were merely opened.
    const QSet<QString> interacted = clicked + QSet<QString>{QStringLiteral("reader@x.it"), QStringLiteral("opened@x.it")};
    EXPECT_EQ(dao().getInteractedContactEmails(), interacted);
    // The contacts screen folds its addresses with the same function.
    EXPECT_TRUE(dao().getClickedContactEmails().contains(ContactDao::emailKey(QStringLiteral(" ÀNGELO@X.IT"))));
}

TEST_F(ContactDaoTest, bulkEmailEditsStoreAddressesExactlyAsPassed)
{
    const qint64 a = addContact({.email = QStringLiteral("20anna@x.it"), .folder = QVariant()});
    const qint64 b = addContact({.email = QStringLiteral("bruno@gmial.com"), .folder = QVariant()});
    dao().updateContactsEmails({{a, QStringLiteral(" Anna@x.it")}, {b, QStringLiteral("bruno@gmail.com")}});
    EXPECT_EQ(row(a).email, QStringLiteral(" Anna@x.it"));
    EXPECT_EQ(row(b).email, QStringLiteral("bruno@gmail.com"));
    // An empty map is accepted and must not throw.
    dao().updateContactsEmails({});
}

TEST_F(ContactDaoTest, bounceWithBothFlagsBlocksTheFirstMatchAndTrashesTheOthers)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 first = addContact({.email = QStringLiteral("Anna@X.it"), .folder = id(folder), .selected = true});
    const qint64 second = addContact({.email = QStringLiteral("anna@x.it"), .folder = QVariant()});
    const qint64 third = addContact({.email = QStringLiteral("ANNA@X.IT"), .folder = id(folder), .selected = true});
    // The stored address starts with a space. The search trims the address it is given but not the
    // stored one, so this contact is not a match.
    const qint64 spaced = addContact({.email = QStringLiteral(" anna@x.it"), .folder = id(folder)});

    // With both flags set, one contact has to remain on the block list so that the address stays
    // blocked. The first match takes that place and the others go to the trash.
    dao().handleBounceContact(true, true, QStringLiteral("  ANNA@x.it "));

    EXPECT_EQ(row(first).folder, id(-3));
    EXPECT_FALSE(row(first).optIn);
    // The selection is left alone here, whereas the move to the block list by the user clears it.
    EXPECT_TRUE(row(first).selected);
    EXPECT_TRUE(row(first).previousFolder.isNull());
    for (const qint64 extra : {second, third}) {
        EXPECT_EQ(row(extra).folder, id(-1));
        // The remembered folder of the extras is -1 and not the folder they came from, unlike the
        // delete-only case further down. By the restore rules above, such a contact would go to
        // the recovery folder.
        EXPECT_EQ(row(extra).previousFolder, id(-1));
        EXPECT_FALSE(row(extra).optIn);
    }
    EXPECT_EQ(row(spaced).folder, id(folder)); // stored addresses are not trimmed
    EXPECT_TRUE(row(spaced).optIn);
    // Four contacts before and four after: a match was found, so no placeholder contact was added.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")), 4);
}

TEST_F(ContactDaoTest, bounceToBlockListOfAnUnknownAddressInsertsOneContact)
{
    // Stored with a leading space, so it does not match the trimmed address. The first call
    // therefore has to insert a contact of its own.
    addContact({.email = QStringLiteral(" ghost@x.it"), .folder = QVariant()});
    dao().handleBounceContact(true, false, QStringLiteral(" Ghost@X.it"));
    dao().handleBounceContact(true, false, QStringLiteral("ghost@x.it")); // found now: no second row
    const DbRows rows = conn().rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = -3"));
    // Exactly one row after two calls; this also guards the access to the first row below.
    ASSERT_EQ(rows.size(), 1);
    const DbRow &r = rows.first();
    EXPECT_EQ(r.value(QStringLiteral("CO01_NOME")).toString(), QStringLiteral("Bounce"));
    EXPECT_EQ(r.value(QStringLiteral("CO01_COGNOME")).toString(), QStringLiteral("Sconosciuto"));
    // The new contact stores the address trimmed and in lower case, which lets the second call
    // find it.
    EXPECT_EQ(r.value(QStringLiteral("CO01_EMAIL")).toString(), QStringLiteral("ghost@x.it"));
    // An address known only from a bounce has given no consent, so opt-in and both consents are
    // off, and the contact is not selected.
    for (const char *column : {"CO01_OPT_IN", "CO01_CONSENSO_GDPR", "CO01_CONSENSO_TRACKING", "CO01_SELEZIONATO"})
        EXPECT_EQ(r.value(QString::fromLatin1(column)).toLongLong(), 0) << column;
    EXPECT_FALSE(r.value(QStringLiteral("CO01_GUID")).toString().isEmpty());
    EXPECT_TRUE(r.value(QStringLiteral("CO01_TELEFONO")).isNull());
}

TEST_F(ContactDaoTest, bounceFoldsCaseAsSqlDoesForNonAsciiAddresses)
{
    // SQLite's LOWER leaves À alone; a Unicode fold in C++ would miss this contact and insert
    // a second, unknown one.
    const qint64 contact = addContact({.email = QStringLiteral("Àngelo@Example.it"), .folder = QVariant()});
    dao().handleBounceContact(true, false, QStringLiteral(" ÀNGELO@EXAMPLE.IT "));
    EXPECT_EQ(row(contact).folder, id(-3));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")), 1);
}

TEST_F(ContactDaoTest, bounceWithDeleteOnlyTrashesEveryMatchAndKeepsSelection)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const qint64 a = addContact({.email = QStringLiteral("anna@x.it"), .folder = id(folder), .selected = true});
    const qint64 b = addContact({.email = QStringLiteral("Anna@x.it"), .folder = QVariant()});
    // Without the block flag every match goes to the trash, the first one included. The opt-in is
    // withdrawn, but the folder is remembered and the selection kept.
    dao().handleBounceContact(false, true, QStringLiteral("anna@x.it"));
    EXPECT_EQ(row(a).folder, id(-1));
    EXPECT_EQ(row(a).previousFolder, id(folder));
    EXPECT_TRUE(row(a).selected);
    EXPECT_FALSE(row(a).optIn);
    EXPECT_EQ(row(b).folder, id(-1));
    EXPECT_TRUE(row(b).previousFolder.isNull());

    // An unknown address has nothing to trash and must not create a contact; inserting belongs to
    // the block-list case.
    dao().handleBounceContact(false, true, QStringLiteral("nobody@x.it"));
    // With both flags off nothing is done, even for a known address. The two counts below cover
    // this call and the one before it.
    dao().handleBounceContact(false, false, QStringLiteral("anna@x.it"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")), 2);
    EXPECT_EQ(contactsIn(-1), 2);
}

} // namespace
