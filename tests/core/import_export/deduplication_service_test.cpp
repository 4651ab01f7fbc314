// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/dao_fixture.h"
#include "core/import_export/deduplication_service.h"
#include "import_test_support.h"

#include <QTimer>

namespace {

// What one import run ended with.
struct RunOutcome
{
    // Remains -1 when the run ends in an exception, so a failed run can't be confused with one
    // that stored nothing.
    int stored = -1;
    std::optional<int> interruptedWith; // stored count carried by a database failure
    // Every progress call in order, so tests can check both the rhythm and the point where a run
    // stopped.
    QList<std::pair<int, int>> progress;  // handled, total
};

class DeduplicationTest : public DaoTest
{
protected:
    // Runs one import to its end and gathers result, failure and progress in one value. Tests
    // steer the run through onProgress, or through timers that change the two flags while it is
    // going on.
    RunOutcome import(const ImportColumnMap &map, const ImportRows &rows, std::optional<qint64> folder,
                      DeduplicationStrategy strategy,
                      std::function<void(int handled)> onProgress = {})
    {
        RunOutcome outcome;
        // The coroutine reaches the locals through the captures of this lambda. It must therefore
        // stay a named object that outlives the run, which holds because waitFor below returns
        // only when the task has finished.
        auto run = [&]() -> QCoro::Task<> {
            // A new service for each run, so a second import in the same test depends on what the
            // database holds and not on a lookup kept from the first.
            DeduplicationService service(helper());
            try {
                // The flags are passed as functions and not as values: the service asks again
                // during the run and sees changes made meanwhile.
                outcome.stored = co_await service.importContactsBatch(
                    map, rows, folder, [this] { return cancelled; }, [this] { return paused; },
                    [&](int handled, int total, const QString &) {
                        // Recorded before the test's callback runs, so the call that pauses or
                        // cancels is itself part of the list.
                        outcome.progress.append({handled, total});
                        // Most tests pass no callback, and calling an empty std::function would
                        // throw.
                        if (onProgress)
                            onProgress(handled);
                    },
                    strategy);
            } catch (const ImportInterruptedException &error) {
                // The assignment of `stored` was skipped by the exception, so the count of
                // committed contacts is taken from the exception instead.
                outcome.interruptedWith = error.storedCount();
            }
        };
        // Keeps an event loop running while the import is suspended; the timers of the pause tests
        // fire only because of this.
        QCoro::waitFor(run());
        return outcome;
    }

    // Every contact of the folder with this address, folded as the importer folds it.
    DbRows contactsWithAddress(qint64 folder, const QString &email)
    {
        // The address must be handed over already trimmed and in small letters, since only the
        // column is folded here. The comparison with = finds no row whose folder is NULL. Ordering
        // by id puts the oldest contact first, which is what callers mean by first().
        return conn().rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ? AND "
                                              "LOWER(TRIM(CO01_EMAIL)) = ? ORDER BY CO01_ID"),
                               {qlonglong(folder), email});
    }

    // One cell per row, and the running number makes each address different, so no row is a
    // duplicate by accident. Numbers start at 0: the 1,501st row is c1500.
    static ImportRows numberedRows(int count, const QString &pattern = QStringLiteral("c%1@example.org"))
    {
        ImportRows rows;
        for (int i = 0; i < count; ++i)
            rows.append({pattern.arg(i)});
        return rows;
    }

    // Both flags start as false in each test because GoogleTest builds a new fixture object. A
    // test that imports more than once has to reset them itself.
    bool cancelled = false;
    bool paused = false;
};

// Fits rows of address, name and phone; each number is the position of the cell in the row.
const ImportColumnMap emailNamePhone{{0, "EMAIL"}, {1, "NOME"}, {2, "TELEFONO"}};

// A folder holding anna; bruno lives in another folder; the file repeats anna (capitals and
// spaces), names bruno, and gives carla twice.
const ImportRows mixedFile = {
    {"  ANNA@X.IT ", "Annina", "06 1"},
    {"bruno@x.it", "Bruno", "06 2"},
    {"carla@x.it", "Carla", ""},
    {"Carla@x.it", "Carlotta", "06 3"},
    {"", "Nessuno", "06 4"},
};

struct StrategyCase
{
    const char *name;
    DeduplicationStrategy strategy;
    // Counts rows written, whether inserted or used to update a contact, and not the growth of the
    // table.
    int stored;
    // Number of contacts with this address in the target folder after the run; only importAll is
    // expected to make it 2.
    int annaRows;
    const char *annaName;
    const char *annaPhone;
    int carlaRows;
    const char *carlaName; // of the first carla row
    const char *carlaPhone;
};

void PrintTo(const StrategyCase &c, std::ostream *os)
{
    *os << c.name;
}

// The database fixture is an ordinary test class, so the parameter is added through
// WithParamInterface instead of TestWithParam, which would bring in a second test base.
class Strategies : public DeduplicationTest, public ::testing::WithParamInterface<StrategyCase>
{
};

TEST_P(Strategies, handleDuplicatesAgainstTheFolderAndInsideTheFile)
{
    const StrategyCase &c = GetParam();
    const qint64 target = addFolder(QStringLiteral("Clienti"));
    const qint64 other = addFolder(QStringLiteral("Altri"));
    // Selected, with a name but without a phone: one filled and one empty field are needed to tell
    // merging from overwriting.
    const qint64 anna = addContact({.email = QStringLiteral("anna@x.it"), .folder = id(target), .selected = true, .name = QStringLiteral("Anna")});
    // Sets a consent date that the import file doesn't supply, so the check below can show that
    // the run leaves it alone.
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_DATA_CONSENSO = '2020-01-01', CO01_CONSENSO_GDPR = 1 WHERE CO01_ID = ?"),
                   {qlonglong(anna)});
    // The same address in a different folder; the row for it must be inserted under every
    // strategy.
    addContact({.email = QStringLiteral("bruno@x.it"), .folder = id(other)});

    const RunOutcome outcome = import(emailNamePhone, mixedFile, target, c.strategy);

    EXPECT_EQ(outcome.stored, c.stored);
    const DbRows annaRows = contactsWithAddress(target, QStringLiteral("anna@x.it"));
    // Ends the test if the number is wrong, because first() on an empty list isn't allowed.
    ASSERT_EQ(annaRows.size(), c.annaRows);
    // The lowest id belongs to the contact stored before the run. With importAll the new row comes
    // second, so this one must still have its old name and no phone.
    EXPECT_EQ(annaRows.first().value("CO01_NOME").toString(), QString::fromLatin1(c.annaName));
    EXPECT_EQ(annaRows.first().value("CO01_TELEFONO").toString(), QString::fromLatin1(c.annaPhone));
    // Whatever the strategy, the stored contact keeps its address, selection and consent date.
    EXPECT_EQ(annaRows.first().value("CO01_EMAIL").toString(), "anna@x.it");
    EXPECT_EQ(annaRows.first().value("CO01_SELEZIONATO").toInt(), 1);
    EXPECT_EQ(annaRows.first().value("CO01_DATA_CONSENSO").toString(), "2020-01-01");
    // bruno lives in another folder: never a duplicate.
    EXPECT_EQ(contactsWithAddress(target, QStringLiteral("bruno@x.it")).size(), 1);
    const DbRows carlaRows = contactsWithAddress(target, QStringLiteral("carla@x.it"));
    ASSERT_EQ(carlaRows.size(), c.carlaRows);
    EXPECT_EQ(carlaRows.first().value("CO01_NOME").toString(), QString::fromLatin1(c.carlaName));
    EXPECT_EQ(carlaRows.first().value("CO01_TELEFONO").toString(), QString::fromLatin1(c.carlaPhone));
    // The last row of the file has a name but no address. It must not be stored under any
    // strategy, and it isn't part of the stored count either.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_NOME = 'Nessuno'")), 0);
}

// Of four rows with an address, skip writes bruno and the first carla, so 2. The other strategies
// count 4: merge and overwrite insert two and update two, while importAll inserts all four. Merge
// keeps the name Anna, as it is filled, and adds the missing phone; overwrite takes both from the
// file.
INSTANTIATE_TEST_SUITE_P(
    EachStrategy, Strategies,
    ::testing::Values(
        // The second carla row is skipped: the first entered the lookup.
        StrategyCase{"skip", DeduplicationStrategy::skip, 2, 1, "Anna", "", 1, "Carla", ""},
        // Empty fields are filled; carla's second row completes the contact its first row added.
        StrategyCase{"merge", DeduplicationStrategy::merge, 4, 1, "Anna", "06 1", 1, "Carla", "06 3"},
        StrategyCase{"overwrite", DeduplicationStrategy::overwrite, 4, 1, "Annina", "06 1", 1, "Carlotta", "06 3"},
        StrategyCase{"importAll", DeduplicationStrategy::importAll, 4, 2, "Anna", "", 2, "Carla", ""}),
    [](const ::testing::TestParamInfo<StrategyCase> &info) { return std::string(info.param.name); });

TEST_F(DeduplicationTest, overwriteEmptiesUnmappedFieldsAndResetsUnmappedFlags)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // The stored address has capitals while the file uses small letters, so the match depends on
    // folding. Opt-in starts as false to make its reset to 1 visible.
    const qint64 anna = addContact({.email = QStringLiteral("Anna@X.it"), .folder = id(folder), .name = QStringLiteral("Anna"), .optIn = false});
    // Gives a value to fields the file has no column for, so the test can see each of them emptied
    // or reset.
    conn().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_TELEFONO = '06 9', CO01_CONSENSO_GDPR = 1, "
                                  "CO01_ID_CARTELLA_PREV = 5 WHERE CO01_ID = ?"),
                   {qlonglong(anna)});
    // Only the address is mapped. Overwrite treats all other fields as given by the file too,
    // namely as absent.
    EXPECT_EQ(import({{0, "EMAIL"}}, {{"anna@x.it"}}, folder, DeduplicationStrategy::overwrite).stored, 1);
    const DbRow row = *conn().rawQueryFirst(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID = ?"), {qlonglong(anna)});
    EXPECT_TRUE(row.value("CO01_TELEFONO").isNull());
    EXPECT_TRUE(row.value("CO01_NOME").isNull());
    // The address keeps the spelling it was stored with, although everything around it is
    // replaced.
    EXPECT_EQ(row.value("CO01_EMAIL").toString(), "Anna@X.it");
    // The flags return to the values of a new contact: opt-in 1 and consent 0. They aren't emptied
    // like the texts.
    EXPECT_EQ(row.value("CO01_OPT_IN").toInt(), 1);
    EXPECT_EQ(row.value("CO01_CONSENSO_GDPR").toInt(), 0);
    EXPECT_TRUE(row.value("CO01_ID_CARTELLA_PREV").isNull());
    // The identifier is not an imported field, so the contact must still have one after being
    // overwritten.
    EXPECT_FALSE(row.value("CO01_GUID").toString().isEmpty());
}

// Texts travel to and from the database in its own encoding: letters beyond ASCII and a
// character outside the basic plane come back exactly, for the stored contact a row merges into
// or overwrites, for the contact a row inserts, and for the address the lookup folds.
TEST_F(DeduplicationTest, textsBeyondAsciiRoundTripForEveryStrategy)
{
    const QString storedName = QStringLiteral("Zoë Ñuñez 😀");
    const QString city = QStringLiteral("Città di Castello – 東京");
    const struct
    {
        DeduplicationStrategy strategy;
        QString name;     // of the stored contact after the run
        QString locality; // of the stored contact after the run
        int contacts;     // in the folder after the run
    } cases[] = {
        {DeduplicationStrategy::skip, storedName, QString(), 2},
        {DeduplicationStrategy::merge, storedName, city, 2},
        {DeduplicationStrategy::overwrite, QStringLiteral("Élodie"), city, 2},
        {DeduplicationStrategy::importAll, storedName, QString(), 3},
    };
    // Each strategy works in a folder of its own. The same addresses can then be used again
    // without the contacts of the previous case counting as duplicates.
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.strategy));
        const qint64 folder = addFolder(QStringLiteral("Clienti"));
        const qint64 elodie = addContact({.email = QStringLiteral("élodie@x.it"), .folder = id(folder), .name = storedName});
        const ImportColumnMap map{{0, "EMAIL"}, {1, "NOME"}, {2, "LOCALITA"}};
        // The first address matches only if É is folded to é and the leading blank is removed;
        // folding ASCII letters alone would miss it. The second has no stored match and shows the
        // insert path.
        const ImportRows rows = {{" ÉLODIE@x.it", "Élodie", city}, {"ßeta@x.it", "Ünal", city}};

        // One duplicate and one new address: skip writes just the new one, the other strategies
        // write both.
        EXPECT_EQ(import(map, rows, folder, c.strategy).stored, c.strategy == DeduplicationStrategy::skip ? 1 : 2);

        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = %1").arg(folder)), c.contacts);
        const DbRow stored = *conn().rawQueryFirst(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID = ?"), {qlonglong(elodie)});
        EXPECT_EQ(stored.value("CO01_EMAIL").toString(), QStringLiteral("élodie@x.it"));
        EXPECT_EQ(stored.value("CO01_NOME").toString(), c.name);
        EXPECT_EQ(stored.value("CO01_LOCALITA").toString(), c.locality);
        // Looked up by name, as importAll also adds a second contact with the first address; this
        // name occurs once per folder.
        const DbRow inserted = *conn().rawQueryFirst(
            QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ? AND CO01_NOME = ?"),
            {qlonglong(folder), QStringLiteral("Ünal")});
        EXPECT_EQ(inserted.value("CO01_EMAIL").toString(), QStringLiteral("ßeta@x.it"));
        EXPECT_EQ(inserted.value("CO01_LOCALITA").toString(), city);
        // 32 hexadecimal digits and four hyphens, so the inserted contact got an identifier in the
        // form without braces.
        EXPECT_EQ(inserted.value("CO01_GUID").toString().size(), 36);
    }
}

TEST_F(DeduplicationTest, flagsAreSetOnlyByOneAndTheRightMostColumnWins)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // Two columns lead to the same field, as a user may map them, which makes the order of
    // evaluation visible.
    const ImportColumnMap map{{0, "EMAIL"}, {1, "OPT_IN"}, {2, "CONSENSO_GDPR"}, {3, "NOME"}, {4, "NOME"}};
    // A mapped but blank flag cell means 0, while a cell the row doesn't have leaves the default.
    // Only the text 1 switches a flag on: "si" and "1.0" both give 0.
    const ImportRows rows = {
        {"blank@x.it", "", "1", "Primo", ""},      // blank opt-in: not subscribed; the empty last name column wins
        {"words@x.it", "si", "1.0", "Primo"},      // row too short for column 4: column 3 gives the name
        {"short@x.it"},                            // unmapped cells: opt-in defaults to 1
    };
    EXPECT_EQ(import(map, rows, folder, DeduplicationStrategy::importAll).stored, 3);
    // Reads one contact by its exact address. Dereferencing needs a hit, which the stored count of
    // 3 above leads one to expect.
    auto row = [&](const char *email) {
        return *conn().rawQueryFirst(QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_EMAIL = ?"), {QString::fromLatin1(email)});
    };
    EXPECT_EQ(row("blank@x.it").value("CO01_OPT_IN").toInt(), 0);
    EXPECT_EQ(row("blank@x.it").value("CO01_CONSENSO_GDPR").toInt(), 1);
    // An empty cell in the right-hand column replaces the name given by the left one; a cell that
    // doesn't exist, as in the second row, replaces nothing.
    EXPECT_EQ(row("blank@x.it").value("CO01_NOME").toString(), "");
    EXPECT_EQ(row("words@x.it").value("CO01_OPT_IN").toInt(), 0);
    EXPECT_EQ(row("words@x.it").value("CO01_CONSENSO_GDPR").toInt(), 0);
    EXPECT_EQ(row("words@x.it").value("CO01_NOME").toString(), "Primo");
    EXPECT_EQ(row("short@x.it").value("CO01_OPT_IN").toInt(), 1);
    EXPECT_EQ(row("short@x.it").value("CO01_CONSENSO_GDPR").toInt(), 0);
}

TEST_F(DeduplicationTest, aFullBatchIsStoredAtOnceAndTheRestOnlyAtTheEnd)
{
    // Cancelling at the last row's progress call keeps what the batches committed so far: 1,500
    // rows are one full batch, stored inside the loop; a 1,501st row waits for the end.
    for (const int rows : {1500, 1501}) {
        const qint64 folder = addFolder(QStringLiteral("Cartella %1").arg(rows));
        // The first pass leaves the flag set, and the second run would otherwise be cancelled from
        // its start.
        cancelled = false;
        // The callback turns the flag on only at the last row. With 1,500 rows the batch is
        // already written by then; with 1,501 the last row is still in an open batch and is
        // dropped. Both runs end at 1,500.
        const RunOutcome outcome = import({{0, "EMAIL"}}, numberedRows(rows), folder, DeduplicationStrategy::skip,
                                          [&](int handled) { cancelled = handled == rows; });
        EXPECT_EQ(outcome.stored, DeduplicationService::batchSize) << rows << " rows";
        EXPECT_EQ(contactsIn(id(folder)), DeduplicationService::batchSize) << rows << " rows";
    }
}

TEST_F(DeduplicationTest, aRowRepeatingAnAddressOfAnEarlierBatchUpdatesThatContact)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    ImportRows rows;
    // 1,600 different addresses fill one batch and begin a second, so c0 is already in the
    // database when its repetition arrives.
    for (int i = 0; i < 1600; ++i)
        rows.append({QStringLiteral("c%1@x.it").arg(i), QStringLiteral("Nome %1").arg(i), QString()});
    // Capitals make the repetition depend on the folded lookup. It carries a phone, which the
    // first c0 row left empty.
    rows.append({QStringLiteral("C0@X.IT"), QStringLiteral("Altro"), QStringLiteral("06 5")});
    // 1,600 inserts and one update. Merging keeps the name the contact has and fills in the phone.
    EXPECT_EQ(import(emailNamePhone, rows, folder, DeduplicationStrategy::merge).stored, 1601);
    const DbRows stored = contactsWithAddress(folder, QStringLiteral("c0@x.it"));
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().value("CO01_NOME").toString(), "Nome 0");
    EXPECT_EQ(stored.first().value("CO01_TELEFONO").toString(), "06 5");
}

TEST_F(DeduplicationTest, reportsProgressEveryTwoHundredRowsAndAtTheLast)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    const RunOutcome outcome = import({{0, "EMAIL"}}, numberedRows(450), folder, DeduplicationStrategy::skip);
    // Calls come at row 1 and each 200 rows after it, plus the last row: 1, 201, 401 and then 450.
    EXPECT_EQ(outcome.progress, (QList<std::pair<int, int>>{{1, 450}, {201, 450}, {401, 450}, {450, 450}}));
}

TEST_F(DeduplicationTest, cancelDropsTheOpenBatchAndCountsOnlyWhatWasStored)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // Progress comes at rows 1, 201 and so on, so the first call beyond 1,500 is at 1,601. By then
    // one batch is committed, and the rows read since then are discarded with the cancelled run.
    const RunOutcome outcome = import({{0, "EMAIL"}}, numberedRows(2000), folder, DeduplicationStrategy::skip,
                                      [this](int handled) { cancelled = handled > DeduplicationService::batchSize; });
    EXPECT_EQ(outcome.stored, DeduplicationService::batchSize);
    EXPECT_EQ(contactsIn(id(folder)), DeduplicationService::batchSize);
}

TEST_F(DeduplicationTest, pausedRunWaitsThenEndsOnCancelWithoutWriting)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // A value that no progress call can pass, so the check below also fails if the callback never
    // ran.
    int lastHandled = -1;
    RunOutcome outcome;
    // Pause after the first progress call; while paused nothing moves; cancel ends the run.
    QTimer cancelLater;
    cancelLater.setSingleShot(true);
    // Fires on the same thread in the event loop of waitFor. It can do so only if the paused run
    // gives control back instead of blocking.
    QObject::connect(&cancelLater, &QTimer::timeout, [&] { cancelled = true; });
    outcome = import({{0, "EMAIL"}}, numberedRows(450), folder, DeduplicationStrategy::skip, [&](int handled) {
        paused = true;
        lastHandled = handled;
        // The delay leaves the run time to go on wrongly: further progress calls would show in the
        // size of the list checked below.
        cancelLater.start(150);
    });
    EXPECT_EQ(lastHandled, 1);
    EXPECT_EQ(outcome.progress.size(), 1);
    // The first row had been read but was still in the open batch, so cancelling leaves no trace
    // in the folder.
    EXPECT_EQ(outcome.stored, 0);
    EXPECT_EQ(contactsIn(id(folder)), 0);
}

TEST_F(DeduplicationTest, resumedRunImportsEveryRow)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    QTimer resume;
    resume.setSingleShot(true);
    // Clears the pause from outside the run, which has to notice by asking the flag again.
    QObject::connect(&resume, &QTimer::timeout, [&] { paused = false; });
    const RunOutcome outcome = import({{0, "EMAIL"}}, numberedRows(450), folder, DeduplicationStrategy::skip, [&](int handled) {
        // 201 is one of the rows at which progress is reported; with a number such as 200 the run
        // would never pause. Stopping in the middle shows that rows read before the pause aren't
        // lost.
        if (handled == 201) {
            paused = true;
            resume.start(120);
        }
    });
    // Result and table agree, so no row was lost or written twice around the pause.
    EXPECT_EQ(outcome.stored, 450);
    EXPECT_EQ(contactsIn(id(folder)), 450);
}

TEST_F(DeduplicationTest, aDatabaseFailureEndsTheRunKeepingTheCommittedBatches)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    // A trigger of the file, not of this connection: the batches are written through another.
    conn().execute(QStringLiteral("CREATE TRIGGER fail_insert BEFORE INSERT ON CO01_CONTATTI "
                                  "WHEN NEW.CO01_EMAIL = 'c1600@example.org' BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    // The failing address is in the second batch, which begins with c1500. The whole batch is
    // undone, so c1500 to c1599 are absent too although they come before the failing row.
    const RunOutcome outcome = import({{0, "EMAIL"}}, numberedRows(2000), folder, DeduplicationStrategy::merge);
    // The exception carries the committed count, here one full batch, and the next line confirms
    // it in the table.
    EXPECT_EQ(outcome.interruptedWith, DeduplicationService::batchSize);
    EXPECT_EQ(contactsIn(id(folder)), DeduplicationService::batchSize);
}

TEST_F(DeduplicationTest, contactsWithoutFolderAreTheirOwnScope)
{
    const qint64 folder = addFolder(QStringLiteral("Clienti"));
    addContact({.email = QStringLiteral("anna@x.it"), .folder = id(folder)});
    // No folder is given, so this contact belongs to the scope without a folder.
    addContact({.email = QStringLiteral("bruno@x.it")});
    // The first address exists only inside a folder and is therefore new here; the second is a
    // duplicate and skipped, so one row is stored.
    EXPECT_EQ(import({{0, "EMAIL"}}, {{"anna@x.it"}, {"bruno@x.it"}}, std::nullopt, DeduplicationStrategy::skip).stored, 1);
    // An empty QVariant stands for NULL: the contact that was there and the new one.
    EXPECT_EQ(contactsIn(QVariant()), 2);
}

// "No folder" reaches the importer as none or as folder 0 (the screens' name for it) and is
// stored as NULL either way; contacts an older file holds in folder 0 are in the same scope.
TEST_F(DeduplicationTest, folderZeroIsNoFolderForTheLookupAndIsStoredAsNull)
{
    for (const std::optional<qint64> target : {std::optional<qint64>(0), std::optional<qint64>()}) {
        SCOPED_TRACE(target ? "folder 0" : "no folder");
        // Both passes use the same addresses and check totals of the whole table, so the contacts
        // of the first pass must go.
        conn().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        addContact({.email = QStringLiteral("anna@x.it"), .name = QStringLiteral("Anna")});
        // Stored with the number 0 and not NULL, to show that the lookup treats both as the same
        // scope.
        addContact({.email = QStringLiteral("carla@x.it"), .folder = 0, .name = QStringLiteral("Carla")});

        const RunOutcome outcome = import(emailNamePhone, {{"anna@x.it", "Annina", "06 1"}, {"carla@x.it", "Carlotta", "06 3"},
                                                           {"dario@x.it", "Dario", "06 4"}},
                                          target, DeduplicationStrategy::overwrite);

        // Two updates and one insert. Had the contact in folder 0 been missed, the table would
        // hold four rows, which the next check excludes.
        EXPECT_EQ(outcome.stored, 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")), 3);
        // All three now count as having NULL for a folder, so overwriting also moved the contact
        // that had 0.
        EXPECT_EQ(contactsIn(QVariant()), 3);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_NOME IN ('Annina', 'Carlotta', 'Dario')")), 3);
    }
}

}
