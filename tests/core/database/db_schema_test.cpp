// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/database/db_schema.h"
#include "core/foundation/app_exception.h"
#include "support/test_env.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Runs the database open against real SQLite files in a temporary directory and checks what it
// leaves behind: tables, indexes, triggers, system folders, sample rows and, for an older file,
// the columns and values it adds. The tests work through DbHelper, which asks a callback for the
// path and caches one connection until it is closed, reset or given another path. To see what an
// open does, a test prepares the file on a connection of its own, or changes rows, closes the
// helper and asks for the database again. Three small query functions read the results, and the
// last tests make the open fail, wait or skip a step.
const QRegularExpression uuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

// The names come back in SQLite's byte order, so the expected lists in the tests must be kept in
// that order as well. The filter also leaves out internal tables such as sqlite_sequence.
QStringList names(DbConnection &db, const QString &type)
{
    QStringList result;
    for (const DbRow &row : db.rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?"
                                                       " AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                                        {type}))
        result << row.value(QStringLiteral("name")).toString();
    return result;
}

// A NULL result reads as 0 here, because an empty QVariant converts to 0. Where NULL has to be
// told from 0, the tests fetch the row and use isNull() instead.
qint64 count(DbConnection &db, const QString &sql, const QVariantList &args = {})
{
    return db.scalar(sql, args).toLongLong();
}

DbRow columnInfo(DbConnection &db, const QString &table, const QString &column)
{
    for (const DbRow &row : db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        if (row.value(QStringLiteral("name")).toString() == column)
            return row;
    return {};
}

// The order of the fields matters: currentPath is initialised through path(), which needs dir, and
// the helper's callback reads currentPath. Destruction runs the other way, so the helper goes
// before the directory that holds its file is deleted.
class DbSchemaTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without a
    // directory for its file.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    // Builds the name only; no file exists there until a test or the helper opens it.
    QString path() const { return dir.filePath(QStringLiteral("corvane.db")); }

    QTemporaryDir dir;
    // Tests assign to this to send the helper elsewhere; nullopt stands for a path that cannot be
    // determined.
    std::optional<QString> currentPath = path();
    // The lambda captures the fixture and not the value, so a path assigned later in a test is
    // seen the next time the helper asks.
    DbHelper helper{[this] { return currentPath; }};
};

TEST_F(DbSchemaTest, newFileGetsTheWholeSchemaAndTheSamplesOnce)
{
    DbConnection &db = helper.database();
    // These are 25 names, the same number the test of the older layout expects after its upgrade.
    // A new table has to be added in both places.
    const QStringList tables = {
        "AC01_ACCOUNT_MITTENTI", "AC02_ACCOUNT_BOUNCE", "AF01_AFFILIAZIONE", "AL01_ALLEGATI",
        "BL01_DOMINI", "BO02_MESSAGGI_ELABORATI", "CA01_CARTELLE", "CO01_CONTATTI",
        "CO03_CONTATTI_TAGS", "CP01_CONFIG_CAMPI", "DB01_IMPOSTAZIONI", "EC01_CONFIG_ECOMMERCE",
        "ER01_ACCOUNT_RITORNO", "GC01_GRUPPI_CAMPAGNE", "IC01_ACCOUNT_ISC_CANC", "IN01_INVII",
        "IN02_CONTATTI_INVIO", "IN03_CONTEGGI_INVIO", "IT01_INTEGRAZIONI", "ME01_MESSAGGI_INVIATI", "ME02_MESSAGGI_SALVATI",
        "ST01_APERTURE", "ST02_CLICK", "TA01_TAGS", "TE01_TEMPLATES"};
    EXPECT_EQ(names(db, QStringLiteral("table")), tables);
    const QStringList indexes = {
        "IDX_AF01_CODICE", "IDX_AF01_FORNITORE", "IDX_BL01_DOMINIO", "IDX_BO02_UID_ACCOUNT",
        "IDX_CO01_CARTELLA_ELENCO", "IDX_CO01_CARTELLA_SELEZIONE", "IDX_CO01_EMAIL", "IDX_CO01_ID_CARTELLA", "IDX_IN02_EMAIL", "IDX_IN02_ID_INVIO", "IDX_IN02_INVIO_FIGURE",
        "IDX_IT01_TIPO", "IDX_ST01_ID_CONTATTO_INVIO", "IDX_ST02_ID_CONTATTO_INVIO"};
    // Automatic indexes of UNIQUE and composite keys are named sqlite_autoindex_* and left out.
    EXPECT_EQ(names(db, QStringLiteral("index")), indexes);
    EXPECT_EQ(names(db, QStringLiteral("trigger")),
              (QStringList{"TRG_IN03_CONTA_ELIMINAZIONE", "TRG_IN03_CONTA_INSERIMENTO", "TRG_IN03_CONTA_MODIFICA",
                           "TRG_SPOSTA_CESTINO_SU_ELIMINAZIONE_CARTELLA"}));
    EXPECT_EQ(count(db, QStringLiteral("PRAGMA user_version")), 1);

    // System folders have negative ids. Sorted downwards they come as -1, -2, -3, -4, so index i
    // holds id -(i + 1): index 2 is -3, the block list.
    const DbRows system = db.rawQuery(QStringLiteral(
        "SELECT * FROM CA01_CARTELLE WHERE CA01_ID < 0 ORDER BY CA01_ID DESC"));
    // Fatal on purpose, since the loop below indexes four rows.
    ASSERT_EQ(system.size(), 4);
    const QStringList systemNames = {"Cestino", "Nuove Iscrizioni", "Block List", "Nuove Rimozioni"};
    const QStringList systemIcons = {"delete", "person_add", "block", "person_remove"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(systemNames[i].toStdString());
        EXPECT_EQ(system[i].value("CA01_ID").toLongLong(), -(i + 1));
        EXPECT_EQ(system[i].value("CA01_NOME").toString(), systemNames[i]);
        EXPECT_EQ(system[i].value("CA01_ICONA").toString(), systemIcons[i]);
        EXPECT_TRUE(system[i].value("CA01_ID_PADRE_CA01").isNull());
        EXPECT_TRUE(system[i].value("CA01_COLORE").isNull());
    }
    EXPECT_EQ(system[0].value("CA01_DESCRIZIONE").toString(), QStringLiteral("Contatti eliminati (Cestino)"));
    EXPECT_EQ(system[2].value("CA01_DESCRIZIONE").toString(), QStringLiteral("Block List (Disiscritti/Bounce)"));

    // Positive ids are user folders. On a new file these are the three samples, the third being a
    // child of the second.
    const DbRows samples = db.rawQuery(QStringLiteral("SELECT * FROM CA01_CARTELLE WHERE CA01_ID > 0 ORDER BY CA01_ID"));
    ASSERT_EQ(samples.size(), 3);
    EXPECT_EQ(samples[0].value("CA01_NOME").toString(), QStringLiteral("Cartella iniziale"));
    EXPECT_EQ(samples[0].value("CA01_COLORE").toString(), QStringLiteral("#3B82F6"));
    EXPECT_EQ(samples[1].value("CA01_ICONA").toString(), QStringLiteral("folder_special"));
    EXPECT_EQ(samples[2].value("CA01_NOME").toString(), QStringLiteral("Esempio sottocartella"));
    EXPECT_EQ(samples[2].value("CA01_ID_PADRE_CA01"), samples[1].value("CA01_ID"));
    EXPECT_EQ(samples[2].value("CA01_COLORE").toString(), QStringLiteral("#8B5CF6"));

    const DbRows contacts = db.rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID"));
    ASSERT_EQ(contacts.size(), 15);
    QSet<QString> guids;
    for (int i = 0; i < contacts.size(); ++i) {
        const DbRow &c = contacts[i];
        SCOPED_TRACE(c.value("CO01_EMAIL").toString().toStdString());
        // Integer division spreads the contacts five to a folder: 0 to 4 belong to the first
        // sample, 5 to 9 to the second, 10 to 14 to the third.
        EXPECT_EQ(c.value("CO01_ID_CARTELLA_CA01"), samples[i / 5].value("CA01_ID"));
        // The pattern accepts lower-case hex only, with the version digit 4 and a variant digit of
        // 8, 9, a or b.
        EXPECT_TRUE(uuidV4.match(c.value("CO01_GUID").toString()).hasMatch()) << c.value("CO01_GUID").toString().toStdString();
        guids.insert(c.value("CO01_GUID").toString());
        EXPECT_EQ(c.value("CO01_OPT_IN").toLongLong(), 1);
        EXPECT_EQ(c.value("CO01_CONSENSO_GDPR").toLongLong(), 1);
        EXPECT_EQ(c.value("CO01_CONSENSO_TRACKING").toLongLong(), 0);
        EXPECT_EQ(c.value("CO01_SELEZIONATO").toLongLong(), 0);
        EXPECT_TRUE(c.value("CO01_TELEFONO").toString().startsWith(QStringLiteral("+39 ")));
        EXPECT_TRUE(c.value("CO01_EMAIL").toString().contains(QRegularExpression(
            QStringLiteral("^[a-z]+\\.[a-z]+@example\\.(com|org|net)$"))));
        EXPECT_FALSE(c.value("CO01_LOCALITA").toString().isEmpty());
        EXPECT_TRUE(c.value("CO01_CODICE_FISCALE").isNull());
    }
    // A set drops repeated values, so a size of 15 proves that no two contacts share a GUID.
    EXPECT_EQ(guids.size(), 15);

    // The second open finds user folders and must not seed again: the 7 folders are still 4 system
    // ones and 3 samples. Comparing whole rows also shows that existing GUIDs are not generated
    // anew.
    helper.close();
    DbConnection &again = helper.database();
    EXPECT_EQ(count(again, QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE")), 7);
    EXPECT_EQ(count(again, QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")), 15);
    EXPECT_EQ(again.rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI ORDER BY CO01_ID")), contacts);
    EXPECT_EQ(names(again, QStringLiteral("index")), indexes);
}

TEST_F(DbSchemaTest, olderLayoutGetsItsColumnsGuidsAndDefaults)
{
    // The script builds a file in the older layout. It has to run before the helper first touches
    // the path, or the helper would create a new file there.
    QFile script(TestEnv::fixturePath(QStringLiteral("database/older_layout.sql")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    {
        // The inner scope ends this connection before the helper opens the same file, so the two
        // never compete for a lock.
        DbConnection old(path());
        old.handle().exec(script.readAll().toStdString());
    }
    DbConnection &db = helper.database();

    struct Added
    {
        const char *table;
        const char *column;
        const char *type;
        bool notNull;
        const char *defaultValue; // nullptr: no default
    };
    const Added added[] = {
        {"CA01_CARTELLE", "CA01_COLORE", "VARCHAR(7)", false, nullptr},
        {"CO01_CONTATTI", "CO01_GUID", "TEXT", false, nullptr},
        {"CO01_CONTATTI", "CO01_ID_CARTELLA_PREV", "INTEGER", false, nullptr},
        {"CO01_CONTATTI", "CO01_OPT_IN", "INTEGER", true, "1"},
        {"CO01_CONTATTI", "CO01_CONSENSO_TRACKING", "INTEGER", true, "0"},
        {"IN01_INVII", "IN01_NOME_CAMPAGNA", "TEXT", true, "'Campagna Senza Nome'"},
        {"IN01_INVII", "IN01_TRACCIA_LETTURE", "INTEGER", false, "1"},
        {"IN01_INVII", "IN01_ID_MITTENTE_AC01", "INTEGER", false, nullptr},
        {"IN02_CONTATTI_INVIO", "IN02_CONSENSO_TRACKING", "INTEGER", true, "0"},
        {"IN02_CONTATTI_INVIO", "IN02_LETTO", "INTEGER", false, "0"},
        {"IN02_CONTATTI_INVIO", "IN02_DATA_CLICK", "TEXT", false, nullptr},
        {"AC01_ACCOUNT_MITTENTI", "AC01_LIMITE_ORARIO", "INTEGER", true, "0"},
        {"TE01_TEMPLATES", "TE01_NOME_PERSONALIZZATO", "INTEGER", true, "0"},
        {"AC02_ACCOUNT_BOUNCE", "AC02_AGGIUNGI_BLOCKLIST", "INTEGER", true, "0"},
    };
    for (const Added &a : added) {
        // Names the column in the output, because all rows of the table fail at the same lines.
        SCOPED_TRACE(a.column);
        const DbRow info = columnInfo(db, QLatin1String(a.table), QLatin1String(a.column));
        // Stops here when the column is missing; an empty row would otherwise add several
        // misleading failures about type and default.
        ASSERT_FALSE(info.isEmpty());
        EXPECT_EQ(info.value("type").toString(), QLatin1String(a.type));
        EXPECT_EQ(info.value("notnull").toLongLong(), a.notNull ? 1 : 0);
        // A column without a default reports NULL in dflt_value, while a default of zero reports
        // the text 0, so the two cases need different checks.
        if (a.defaultValue)
            EXPECT_EQ(info.value("dflt_value").toString(), QLatin1String(a.defaultValue));
        else
            EXPECT_TRUE(info.value("dflt_value").isNull());
    }
    // The lower-case column of the old file counts as present: no second one was added.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('CO01_CONTATTI')"
                                       " WHERE upper(name) = 'CO01_SELEZIONATO'")),
              1);
    EXPECT_EQ(names(db, QStringLiteral("table")).size(), 25);

    // The old rows take the column defaults, so the GDPR consent is 0 here although the seeded
    // samples have 1. The loop would pass on an empty table; the count of two contacts further
    // down rules that out.
    for (const DbRow &row : db.rawQuery(QStringLiteral("SELECT * FROM CO01_CONTATTI"))) {
        EXPECT_TRUE(uuidV4.match(row.value("CO01_GUID").toString()).hasMatch());
        EXPECT_EQ(row.value("CO01_OPT_IN").toLongLong(), 1);
        EXPECT_EQ(row.value("CO01_CONSENSO_GDPR").toLongLong(), 0);
    }
    const DbRows campaigns = db.rawQuery(QStringLiteral("SELECT * FROM IN01_INVII ORDER BY IN01_ID"));
    ASSERT_EQ(campaigns.size(), 2);
    // The pattern check alone would accept one GUID written to both rows, so the two are compared
    // as well.
    EXPECT_NE(campaigns[0].value("IN01_GUID"), campaigns[1].value("IN01_GUID"));
    for (const DbRow &row : campaigns) {
        EXPECT_TRUE(uuidV4.match(row.value("IN01_GUID").toString()).hasMatch());
        EXPECT_EQ(row.value("IN01_NOME_CAMPAGNA").toString(), QStringLiteral("Campagna Senza Nome"));
        EXPECT_EQ(row.value("IN01_TRACCIA_CLICK").toLongLong(), 1);
        // No sender can be derived for an old campaign, so the reference stays NULL.
        EXPECT_TRUE(row.value("IN01_ID_MITTENTE_AC01").isNull());
    }
    // Migrated columns keep the add step's definition: nullable here, unlike a new file.
    db.execute(QStringLiteral("UPDATE IN01_INVII SET IN01_TRACCIA_LETTURE = NULL WHERE IN01_ID = 1"));

    // The first recipient ends up read and the second does not, which shows that the new column is
    // filled per row and not by one blanket update.
    EXPECT_EQ(count(db, QStringLiteral("SELECT IN02_LETTO FROM IN02_CONTATTI_INVIO WHERE IN02_ID = 1")), 1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT IN02_LETTO FROM IN02_CONTATTI_INVIO WHERE IN02_ID = 2")), 0);
    // The campaigns screen's counting index covers the recipient columns the file lacked.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM pragma_index_info('IDX_IN02_INVIO_FIGURE')")), 4);
    // So does the sidebar's, over the selection mark the file lacked.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM pragma_index_info('IDX_CO01_CARTELLA_SELEZIONE')")), 2);
    EXPECT_EQ(count(db, QStringLiteral("SELECT AC01_VERIFICATO FROM AC01_ACCOUNT_MITTENTI")), 0);
    EXPECT_EQ(count(db, QStringLiteral("SELECT AC02_AGGIUNGI_BLOCKLIST FROM AC02_ACCOUNT_BOUNCE")), 0);

    // The renamed trash keeps its name; the missing system folders are back; a user folder
    // exists, so nothing is seeded.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CA01_NOME FROM CA01_CARTELLE WHERE CA01_ID = -1")).toString(),
              QStringLiteral("Spazzatura"));
    // Four system folders again, with one user folder and the two old contacts beside them: the
    // open adds what is missing and leaves the user's rows as they were.
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_ID < 0")), 4);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_ID > 0")), 1);
    EXPECT_EQ(count(db, QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")), 2);

    // The recipients already there are counted once, after the click marked the first one read:
    // the first campaign has two sent, one read; the second, no recipient, has no counts row.
    const QString kept = QStringLiteral("SELECT group_concat(IN03_ID_INVIO_IN01 || ':' || IN03_TOTALI || ',' || IN03_DA_INVIARE"
                                        " || ',' || IN03_INVIATI || ',' || IN03_FALLITI || ',' || IN03_LETTI || ','"
                                        " || IN03_CLICCATI, ' ')"
                                        " FROM (SELECT * FROM IN03_CONTEGGI_INVIO ORDER BY IN03_ID_INVIO_IN01)");
    // Each group reads id:total,to send,sent,failed,read,clicked. Here campaign 1 has 2
    // recipients, 0 to send, 2 sent, 0 failed, 1 read and 0 clicked.
    EXPECT_EQ(db.scalar(kept).toString(), QStringLiteral("1:2,0,2,0,1,0"));
    // Reopened, the counts are not made a second time; later writes keep them.
    helper.close();
    DbConnection &reopened = helper.database();
    EXPECT_EQ(reopened.scalar(kept).toString(), QStringLiteral("1:2,0,2,0,1,0"));
    // The state is left out, so the column default applies and the recipient counts as still to
    // send. This is also the first recipient of campaign 2, so its counts row has to be created.
    reopened.execute(QStringLiteral("INSERT INTO IN02_CONTATTI_INVIO (IN02_ID_INVIO_IN01, IN02_EMAIL) VALUES (2, 'c@example.com')"));
    // Moves one recipient of campaign 1 from sent to failed, so two counters must change and the
    // total must not.
    reopened.execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = 'FALLITO' WHERE IN02_ID = 2"));
    // Campaign 1 goes from 2 sent and 0 failed to 1 and 1 and keeps its read mark. Campaign 2
    // appears with 1 recipient, 1 to send.
    EXPECT_EQ(reopened.scalar(kept).toString(), QStringLiteral("1:2,0,1,1,1,0 2:1,1,0,0,0,0"));
}

TEST_F(DbSchemaTest, aClickMarksTheRecipientAsReadAtTheNextOpen)
{
    // One recipient before the reopen and the read flag it should have afterwards. A click can be
    // known from the flag on the recipient or from a row in the click table, and the cases set
    // these separately.
    struct Case
    {
        const char *name;
        // A QVariant and not an int, so that a case can store NULL.
        QVariant letto;
        int cliccato;
        bool clickRow;
        int expected;
    };
    // Either sign of a click is enough to turn 0 or NULL into 1. The last two cases are the
    // controls: without a click 0 stays 0, and a recipient already read stays read.
    const Case cases[] = {
        {"clicked flag", 0, 1, false, 1},
        {"click row only", 0, 0, true, 1},
        {"null read flag and click row", QVariant(), 0, true, 1},
        {"no click", 0, 0, false, 0},
        {"already read", 1, 0, false, 1},
    };
    DbConnection &db = helper.database();
    // Foreign keys are enforced on this connection, so the message must exist before the campaign,
    // and the campaign before its recipients.
    const qint64 message = db.insert("ME01_MESSAGGI_INVIATI", {{"ME01_OGGETTO", "s"},
                                                                {"ME01_CORPO_HTML", "b"},
                                                                {"ME01_DATA_CREAZIONE", "2025-01-01T00:00:00.000"}});
    const qint64 campaign = db.insert("IN01_INVII", {{"IN01_ID_MESSAGGIO_ME01", message}});
    // Filled in the order of the cases, so ids[i] belongs to cases[i] in the check below.
    QList<qint64> ids;
    for (const Case &c : cases) {
        ids << db.insert("IN02_CONTATTI_INVIO", {{"IN02_ID_INVIO_IN01", campaign},
                                                 {"IN02_EMAIL", "x@example.com"},
                                                 {"IN02_LETTO", c.letto},
                                                 {"IN02_CLICCATO", c.cliccato},
                                                 {"IN02_DATA_LETTURA", QVariant()}});
        // The click row refers to the recipient just inserted, hence the last id in the list.
        if (c.clickRow)
            db.insert("ST02_CLICK", {{"ST02_ID_CONTATTO_INVIO_IN02", ids.last()},
                                     {"ST02_URL_CLICCATO", "https://example.com"},
                                     {"ST02_DATA_CLICK", "2025-01-01T00:00:00.000"}});
    }
    // The marking is part of opening the file, so the rows have to be written first and the file
    // opened again.
    helper.close();
    DbConnection &reopened = helper.database();
    for (int i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const DbRow row = *reopened.rawQueryFirst("SELECT * FROM IN02_CONTATTI_INVIO WHERE IN02_ID = ?", {ids[i]});
        EXPECT_EQ(row.value("IN02_LETTO").toLongLong(), cases[i].expected);
        // The time of reading is not known from a click flag, so the open sets the mark and leaves
        // the date NULL.
        EXPECT_TRUE(row.value("IN02_DATA_LETTURA").isNull());
    }
}

TEST_F(DbSchemaTest, deletingAFolderMovesItsContactsAndThoseOfItsSubFoldersToTheTrash)
{
    DbConnection &db = helper.database();
    // The parent is the second sample folder, found by its icon, and the child is the third. The
    // samples put five contacts in each.
    const qint64 parent = db.scalar("SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_ICONA = 'folder_special'").toLongLong();
    const qint64 child = db.scalar("SELECT CA01_ID FROM CA01_CARTELLE WHERE CA01_ID_PADRE_CA01 = ?", {parent}).toLongLong();
    // A third level shows that the move reaches deeper than the direct children.
    const qint64 grandChild = db.insert("CA01_CARTELLE", {{"CA01_NOME", "g"}, {"CA01_ID_PADRE_CA01", child}});
    db.insert("CO01_CONTATTI", {{"CO01_EMAIL", "deep@example.com"}, {"CO01_ID_CARTELLA_CA01", grandChild}});

    // The result counts the one folder matched by the condition; the two folders below it
    // disappear too but are not included.
    EXPECT_EQ(db.remove("CA01_CARTELLE", "CA01_ID = ?", {parent}), 1);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_ID IN (?, ?, ?)", {parent, child, grandChild}), 0);
    // Each contact remembers the folder it was directly in and not the one that was deleted. Ids
    // grow with insertion, so ordering by prev gives parent, child, grandchild with 5, 5 and 1
    // contacts.
    const DbRows moved = db.rawQuery("SELECT CO01_ID_CARTELLA_PREV AS prev, COUNT(*) AS n FROM CO01_CONTATTI"
                                     " WHERE CO01_ID_CARTELLA_CA01 = -1 GROUP BY prev ORDER BY prev");
    ASSERT_EQ(moved.size(), 3);
    EXPECT_EQ(moved[0], (DbRow{{"prev", parent}, {"n", 5}}));
    EXPECT_EQ(moved[1], (DbRow{{"prev", child}, {"n", 5}}));
    EXPECT_EQ(moved[2], (DbRow{{"prev", grandChild}, {"n", 1}}));
    // No contact may be left without a folder when its own folder disappears; all of them have to
    // arrive in the trash.
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 IS NULL"), 0);
}

TEST_F(DbSchemaTest, deletingACampaignOrItsMessageRemovesEverythingBelowIt)
{
    DbConnection &db = helper.database();
    auto message = [&] {
        return db.insert("ME01_MESSAGGI_INVIATI",
                         {{"ME01_OGGETTO", "s"}, {"ME01_CORPO_HTML", "b"}, {"ME01_DATA_CREAZIONE", "2025-01-01T00:00:00.000"}});
    };
    // Adds one campaign, recipient, opening and click, one row in each of the four tables, so
    // every total moves by the same number when a campaign goes.
    auto campaignWithActivity = [&](qint64 messageId) {
        const qint64 campaign = db.insert("IN01_INVII", {{"IN01_ID_MESSAGGIO_ME01", messageId}});
        const qint64 recipient =
            db.insert("IN02_CONTATTI_INVIO", {{"IN02_ID_INVIO_IN01", campaign}, {"IN02_EMAIL", "r@example.com"}});
        db.insert("ST01_APERTURE", {{"ST01_ID_CONTATTO_INVIO_IN02", recipient}, {"ST01_DATA_APERTURA", "2025-01-02T00:00:00.000"}});
        db.insert("ST02_CLICK", {{"ST02_ID_CONTATTO_INVIO_IN02", recipient},
                                 {"ST02_URL_CLICCATO", "https://example.com"},
                                 {"ST02_DATA_CLICK", "2025-01-02T00:00:00.000"}});
        return campaign;
    };
    const qint64 first = message();
    const qint64 second = message();
    const qint64 doomed = campaignWithActivity(first);
    campaignWithActivity(first);
    campaignWithActivity(second);
    // Runs the counts afresh at each call, in the order campaigns, recipients, openings, clicks.
    auto totals = [&] {
        return QList<qint64>{count(db, "SELECT COUNT(*) FROM IN01_INVII"), count(db, "SELECT COUNT(*) FROM IN02_CONTATTI_INVIO"),
                             count(db, "SELECT COUNT(*) FROM ST01_APERTURE"), count(db, "SELECT COUNT(*) FROM ST02_CLICK")};
    };
    ASSERT_EQ(totals(), (QList<qint64>{3, 3, 3, 3}));
    // Deleting one campaign takes its recipient, opening and click along, so every total falls
    // from 3 to 2.
    db.remove("IN01_INVII", "IN01_ID = ?", {doomed});
    EXPECT_EQ(totals(), (QList<qint64>{2, 2, 2, 2}));
    // The first message still has one campaign, which goes with it. The campaign of the second
    // message must survive, hence 1 and not 0.
    db.remove("ME01_MESSAGGI_INVIATI", "ME01_ID = ?", {first});
    EXPECT_EQ(totals(), (QList<qint64>{1, 1, 1, 1}));
}

TEST_F(DbSchemaTest, reopeningRunsTheProcedureAgain)
{
    DbConnection &db = helper.database();
    // Prepares the cases for the next open: a renamed system folder, a missing one, and no user
    // folders, which is the condition for seeding.
    db.execute("UPDATE CA01_CARTELLE SET CA01_NOME = 'Iscritti' WHERE CA01_ID = -2");
    db.execute("DELETE FROM CA01_CARTELLE WHERE CA01_ID = -4");
    db.execute("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0");
    // Deleting the folders only moved their contacts to the trash, so they must be deleted
    // separately for the final count of 15 to mean freshly seeded rows.
    db.execute("DELETE FROM CO01_CONTATTI");
    EXPECT_EQ(&helper.database(), &db); // cached while open for the same path

    helper.close();
    EXPECT_FALSE(helper.isOpen());
    DbConnection &reopened = helper.database();
    // System folders are restored when missing but not rewritten: -2 keeps its new name, while -4
    // returns with the standard one.
    EXPECT_EQ(reopened.scalar("SELECT CA01_NOME FROM CA01_CARTELLE WHERE CA01_ID = -2").toString(), QStringLiteral("Iscritti"));
    EXPECT_EQ(reopened.scalar("SELECT CA01_NOME FROM CA01_CARTELLE WHERE CA01_ID = -4").toString(),
              QStringLiteral("Nuove Rimozioni"));
    EXPECT_EQ(count(reopened, "SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_ID > 0"), 3);
    EXPECT_EQ(count(reopened, "SELECT COUNT(*) FROM CO01_CONTATTI"), 15);

    // Like close(), reset() drops the cached connection, so the next call opens the file again.
    helper.reset();
    EXPECT_FALSE(helper.isOpen());
    // SQLite keeps this setting per connection and not in the file, so it must be switched on at
    // each open. Without it the cascading deletes would not run.
    EXPECT_EQ(helper.database().scalar("PRAGMA foreign_keys").toLongLong(), 1);
}

TEST_F(DbSchemaTest, aNewPathOpensAnotherFile)
{
    // Empties the first file, so that 15 contacts after the switch can only come from another,
    // newly seeded one.
    helper.database().execute("DELETE FROM CO01_CONTATTI");
    currentPath = dir.filePath(QStringLiteral("other.db"));
    // No close() is needed in between: the helper notices that the path differs from that of its
    // open connection.
    DbConnection &other = helper.database();
    EXPECT_EQ(other.path(), *currentPath);
    EXPECT_EQ(count(other, "SELECT COUNT(*) FROM CO01_CONTATTI"), 15);
    EXPECT_EQ(helper.getDatabasePath(), currentPath);
}

TEST_F(DbSchemaTest, failuresOfTheOpenPropagateAndNothingIsCached)
{
    currentPath = std::nullopt;
    try {
        helper.database();
        // Without this line a call that returned normally would let the test pass.
        ADD_FAILURE() << "no path must fail";
    } catch (const AppException &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Impossibile determinare il percorso del database."));
    }
    currentPath = QString();
    EXPECT_THROW(helper.database(), AppException);

    currentPath = path();
    {
        // The inner scope closes the file so that its bytes are on disk before the helper reads
        // them. They lack the SQLite header, so the file is rejected as not being a database.
        QFile garbage(path());
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write(QByteArray(4096, 'x'));
    }
    // The SQLite errors arrive as SQLiteCpp exceptions, which derive from std::runtime_error.
    EXPECT_THROW(helper.database(), std::runtime_error);
    EXPECT_FALSE(helper.isOpen());

    // With the bad file gone the same helper must work again, which shows that the failed attempts
    // left no state behind.
    QFile::remove(path());
    EXPECT_EQ(count(helper.database(), "SELECT COUNT(*) FROM CO01_CONTATTI"), 15);
}

// A first start cut short while the samples are written leaves none of them, so the next start
// (which seeds only a file without user folders) writes them all.
TEST_F(DbSchemaTest, anInterruptedSeedLeavesNothingAndTheNextOpenSeedsEverything)
{
    {
        // Works on the file directly, because opening it through the helper would already seed it.
        DbConnection early(path());
        DbSchema::createTables(early);
        // An ordinary trigger and not a TEMP one, as it must be stored in the file to act on the
        // helper's own connection. The address has to remain one of the seeded samples; otherwise
        // nothing stops the seeding and the test no longer tests it.
        early.execute("CREATE TRIGGER stop_seed BEFORE INSERT ON CO01_CONTATTI"
                      " WHEN NEW.CO01_EMAIL = 'andrea.fumagalli@example.org'"
                      " BEGIN SELECT RAISE(ABORT, 'stopped'); END");
    }
    EXPECT_THROW(helper.database(), std::runtime_error);
    {
        // Again a direct connection: the helper would run the seeding before the rows could be
        // counted.
        DbConnection afterwards(path());
        // The folders are checked as well as the contacts, because folders left behind would keep
        // the next open from seeding.
        EXPECT_EQ(count(afterwards, "SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_ID > 0"), 0);
        EXPECT_EQ(count(afterwards, "SELECT COUNT(*) FROM CO01_CONTATTI"), 0);
        afterwards.execute("DROP TRIGGER stop_seed");
    }
    DbConnection &db = helper.database();
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM CA01_CARTELLE WHERE CA01_ID > 0"), 3);
    EXPECT_EQ(count(db, "SELECT COUNT(*) FROM CO01_CONTATTI"), 15);
}

// Another process reading the file while the program starts (a backup tool, say) delays the
// start instead of failing it with "database is locked".
TEST_F(DbSchemaTest, aReaderHoldingTheFileDelaysTheOpenInsteadOfFailingIt)
{
    // Creates the file and a table for the reader to query. The temporary connection ends with the
    // statement, so it holds no lock afterwards.
    DbConnection(path()).execute("CREATE TABLE EARLIER (X INTEGER)");
    SQLite::Database reader(path().toStdString(), SQLite::OPEN_READONLY);
    // A plain BEGIN takes no lock in SQLite; the lock comes with the first read that follows.
    reader.exec("BEGIN");
    reader.exec("SELECT COUNT(*) FROM EARLIER"); // holds a shared lock until the commit
    // The thread uses the reader by reference, so it has to be joined before the reader goes out
    // of scope, and this thread must not touch the reader meanwhile.
    std::thread backup([&reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the other process at work
        reader.exec("COMMIT");
    });
    // This check must not be fatal: leaving the test before the join would destroy a running
    // std::thread, which ends the whole program.
    EXPECT_NO_THROW(helper.database());
    backup.join();
    EXPECT_EQ(count(helper.database(), "SELECT COUNT(*) FROM CO01_CONTATTI"), 15);
}

// An added column that cannot be added is skipped without failing the open.
TEST_F(DbSchemaTest, aFailedColumnAdditionIsSwallowed)
{
    {
        DbConnection old(path());
        // A view under the table's name makes the step fail in a controlled way, since SQLite
        // cannot add a column to a view.
        old.execute("CREATE VIEW TE01_TEMPLATES AS SELECT 1 AS TE01_ID");
    }
    DbConnection &db = helper.database();
    EXPECT_TRUE(columnInfo(db, "TE01_TEMPLATES", "TE01_ORDINE").isEmpty());
    // Another table still has its column, so the failure did not cut short the rest of the schema.
    EXPECT_FALSE(columnInfo(db, "AC02_ACCOUNT_BOUNCE", "AC02_AGGIUNGI_BLOCKLIST").isEmpty());
    // Calls the step directly for a table that does not exist; this too must end without an
    // exception.
    EXPECT_NO_THROW(DbSchema::addColumnIfNotExists(db, "NO_SUCH_TABLE", "X", "TEXT"));
}

}
