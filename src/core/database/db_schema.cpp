// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_schema.h"

#include "core/constants/send_states.h"
#include "core/database/system_folders.h"
#include "core/l10n/i18n.h"
#include "core/foundation/log.h"

#include <array>
#include <exception>

namespace DbSchema {

// Builds and upgrades the SQLite schema, mostly through small functions that each give the SQL of
// one table. verifyAndMigrateSchema() drives the work: tables first, then columns that older files
// lack, repairs of the data, indexes, campaign counts, system folders and sample contacts. The
// steps check what is already there, so the sequence can run again on the same file. For the same
// reason, new text for an existing table, trigger or index changes nothing in a file that already
// has it. Later steps use columns added by earlier ones, so the order matters.
const QString uuidExpr = QStringLiteral(
    "lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || "
    "substr(lower(hex(randomblob(2))),2) || '-' || substr('89ab',abs(random()) % 4 + 1, 1) || "
    "substr(lower(hex(randomblob(2))),2) || '-' || lower(hex(randomblob(6)))");

namespace {

// CA01_ID_PADRE_CA01 is NULL for a top-level folder. Deleting a folder deletes its sub-folders at
// every depth through the cascade, which needs foreign keys switched on. SQLite does not enforce
// the length in VARCHAR(7), which just fits a colour such as #3B82F6.
QString createFolders()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS CA01_CARTELLE ("
        " CA01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " CA01_ID_PADRE_CA01 INTEGER,"
        " CA01_NOME TEXT NOT NULL,"
        " CA01_DESCRIZIONE TEXT,"
        " CA01_ICONA TEXT,"
        " CA01_COLORE VARCHAR(7),"
        " FOREIGN KEY (CA01_ID_PADRE_CA01) REFERENCES CA01_CARTELLE (CA01_ID) ON DELETE CASCADE)");
}

// Contacts of a deleted folder (and of the sub-folders its cascade deletes) go to the trash and
// remember where they came from.
// A trigger's body cannot bind values: the trash id is written into its text.
QString createTrashTrigger()
{
    // BEFORE matters: the contacts' foreign key is ON DELETE SET NULL, so after the delete they
    // would have lost their folder. Here they are already in the trash when the key acts. Contacts
    // of folder 7 get CO01_ID_CARTELLA_PREV = 7 and the trash id as their folder; a sub-folder 8
    // fires the trigger for itself, so its contacts remember 8.
    return QStringLiteral(
               "CREATE TRIGGER IF NOT EXISTS TRG_SPOSTA_CESTINO_SU_ELIMINAZIONE_CARTELLA"
               " BEFORE DELETE ON CA01_CARTELLE FOR EACH ROW BEGIN"
               " UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_PREV = OLD.CA01_ID, CO01_ID_CARTELLA_CA01 = %1"
               " WHERE CO01_ID_CARTELLA_CA01 = OLD.CA01_ID;"
               " END")
        .arg(SystemFolders::trashFolderId);
}

// "<P>_ALFPERS1 TEXT, ... <P>_ALFPERS10 TEXT, <P>_DATAPERS1 TEXT, ... <P>_DATAPERS5 TEXT"
QString customFields(const QString &prefix)
{
    // These fifteen columns are the same for CO01 and IN02, so each custom field of a contact has
    // its counterpart in the recipient row. Raising a loop's limit adds columns to newly created
    // tables only.
    QStringList columns;
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("%1_ALFPERS%2 TEXT").arg(prefix).arg(i);
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("%1_DATAPERS%2 TEXT").arg(prefix).arg(i);
    return columns.join(QStringLiteral(", "));
}

// CO01_GUID takes the uuidExpr default when an insert leaves it out; SQLite wants parentheses
// round a default that is an expression. CO01_EMAIL is required but not unique, so the same
// address may stand in several folders.
QString createContacts()
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS CO01_CONTATTI ("
               " CO01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
               " CO01_ID_CARTELLA_CA01 INTEGER,"
               " CO01_GUID TEXT DEFAULT (%1),"
               " CO01_ID_CARTELLA_PREV INTEGER,"
               " CO01_NOME TEXT, CO01_COGNOME TEXT, CO01_CODICE_FISCALE TEXT, CO01_GENERE TEXT,"
               " CO01_DATA_NASCITA TEXT, CO01_RAGIONE_SOCIALE TEXT, CO01_PARTITA_IVA TEXT,"
               " CO01_EMAIL TEXT NOT NULL,"
               " CO01_TELEFONO TEXT, CO01_INDIRIZZO TEXT, CO01_CAP TEXT, CO01_LOCALITA TEXT,"
               " CO01_PROVINCIA TEXT, CO01_NAZIONE TEXT,"
               " CO01_OPT_IN INTEGER NOT NULL DEFAULT 1,"
               " CO01_CONSENSO_GDPR INTEGER NOT NULL DEFAULT 0,"
               " CO01_CONSENSO_TRACKING INTEGER NOT NULL DEFAULT 0,"
               " CO01_DATA_CONSENSO TEXT,"
               " CO01_SELEZIONATO INTEGER NOT NULL DEFAULT 0,"
               " %2,"
               " FOREIGN KEY (CO01_ID_CARTELLA_CA01) REFERENCES CA01_CARTELLE (CA01_ID) ON DELETE SET NULL)")
        .arg(uuidExpr, customFields(QStringLiteral("CO01")));
}

QString createSenderAccounts()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS AC01_ACCOUNT_MITTENTI ("
        " AC01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " AC01_NOME_CONFIGURAZIONE TEXT NOT NULL,"
        " AC01_TIPO_CONNESSIONE TEXT NOT NULL,"
        " AC01_NOME_MITTENTE TEXT,"
        " AC01_EMAIL_MITTENTE TEXT NOT NULL,"
        " AC01_SERVER_SMTP TEXT, AC01_PORTA_SMTP INTEGER, AC01_USERNAME TEXT, AC01_PASSWORD TEXT,"
        " AC01_API_KEY TEXT,"
        " AC01_SSL_TLS INTEGER NOT NULL DEFAULT 0,"
        " AC01_RITARDO_INVIO_MS INTEGER NOT NULL DEFAULT 0,"
        " AC01_LIMITE_ORARIO INTEGER NOT NULL DEFAULT 0,"
        " AC01_VERIFICATO INTEGER NOT NULL DEFAULT 0,"
        " AC01_DESC_ERRORE TEXT)");
}

// The two legacy mailbox tables share one column set under their own prefix.
QString createMailbox(const QString &table, const QString &p)
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS %1 ("
               " %2_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
               " %2_NOME_CONFIGURAZIONE TEXT NOT NULL, %2_EMAIL TEXT NOT NULL, %2_SERVER_IMAP_POP TEXT NOT NULL,"
               " %2_PORTA INTEGER NOT NULL,"
               " %2_USERNAME TEXT NOT NULL, %2_PASSWORD TEXT NOT NULL, %2_TIPO_PROTOCOLLO TEXT NOT NULL,"
               " %2_SSL_TLS INTEGER NOT NULL DEFAULT 1)")
        .arg(table, p);
}

QString createShops()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS EC01_CONFIG_ECOMMERCE ("
        " EC01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " EC01_NOME_CONFIGURAZIONE TEXT NOT NULL, EC01_PIATTAFORMA TEXT NOT NULL, EC01_ENDPOINT TEXT NOT NULL,"
        " EC01_API_KEY TEXT, EC01_API_SECRET TEXT,"
        " EC01_ATTIVA INTEGER NOT NULL DEFAULT 1)");
}

// This table is the top of a chain of cascades: deleting a message deletes its attachments and
// campaigns, a campaign takes its recipients and its counts row with it, and a recipient takes its
// opens and clicks. One delete here can touch very many rows.
QString createSentMessages()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ME01_MESSAGGI_INVIATI ("
        " ME01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ME01_OGGETTO TEXT NOT NULL,"
        " ME01_CORPO_HTML TEXT NOT NULL,"
        " ME01_DATA_CREAZIONE TEXT NOT NULL)");
}

QString createSavedMessages()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ME02_MESSAGGI_SALVATI ("
        " ME02_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ME02_NOME TEXT NOT NULL, ME02_OGGETTO TEXT NOT NULL,"
        " ME02_JSON_BLOCCHI TEXT NOT NULL,"
        " ME02_CORPO_HTML TEXT NOT NULL,"
        " ME02_DATA_CREAZIONE TEXT NOT NULL, ME02_DATA_MODIFICA TEXT NOT NULL)");
}

// A campaign cannot exist without its message. IN01_ID_GRUPPO_GC01 and IN01_ID_MITTENTE_AC01 have
// no foreign key, so the database itself does not clear them when a group or sender account is
// deleted, and a reader must cope with an id that finds nothing.
QString createCampaigns()
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS IN01_INVII ("
               " IN01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
               " IN01_ID_MESSAGGIO_ME01 INTEGER NOT NULL,"
               " IN01_GUID TEXT DEFAULT (%1),"
               " IN01_NOME_CAMPAGNA TEXT NOT NULL DEFAULT 'Campagna Senza Nome',"
               " IN01_ID_GRUPPO_GC01 INTEGER,"
               " IN01_DATA_PROGRAMMATA TEXT,"
               " IN01_STATO TEXT NOT NULL DEFAULT 'PROGRAMMATO',"
               " IN01_DATA_INIZIO TEXT, IN01_DATA_FINE TEXT,"
               " IN01_TRACCIA_LETTURE INTEGER NOT NULL DEFAULT 1,"
               " IN01_TRACCIA_CLICK INTEGER NOT NULL DEFAULT 1,"
               " IN01_TRACKING_SOLO_CONSENSO INTEGER NOT NULL DEFAULT 1,"
               " IN01_ID_MITTENTE_AC01 INTEGER,"
               " FOREIGN KEY (IN01_ID_MESSAGGIO_ME01) REFERENCES ME01_MESSAGGI_INVIATI (ME01_ID) ON DELETE CASCADE)")
        .arg(uuidExpr);
}

// The row has its own columns for the contact's data and no reference to the contact, so deleting
// the contact does not remove it. IN02_LETTO and IN02_CLICCATO are not here:
// verifyAndMigrateSchema() adds them, on a new file too, and figureTerms() depends on them.
// IN02_GUID has no default, unlike CO01_GUID.
QString createRecipients()
{
    return QStringLiteral(
               "CREATE TABLE IF NOT EXISTS IN02_CONTATTI_INVIO ("
               " IN02_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
               " IN02_ID_INVIO_IN01 INTEGER NOT NULL,"
               " IN02_GUID TEXT,"
               " IN02_NOME TEXT, IN02_COGNOME TEXT, IN02_CODICE_FISCALE TEXT, IN02_GENERE TEXT,"
               " IN02_DATA_NASCITA TEXT, IN02_RAGIONE_SOCIALE TEXT, IN02_PARTITA_IVA TEXT,"
               " IN02_EMAIL TEXT NOT NULL,"
               " IN02_TELEFONO TEXT, IN02_INDIRIZZO TEXT, IN02_CAP TEXT, IN02_LOCALITA TEXT,"
               " IN02_PROVINCIA TEXT, IN02_NAZIONE TEXT,"
               " IN02_OPT_IN INTEGER, IN02_CONSENSO_GDPR INTEGER, IN02_CONSENSO_TRACKING INTEGER,"
               " IN02_DATA_CONSENSO TEXT,"
               " %1,"
               " IN02_STATO_INVIO TEXT NOT NULL DEFAULT 'DA_INVIARE',"
               " IN02_DETTAGLIO_ERRORE TEXT,"
               " IN02_DATA_INVIO TEXT,"
               " FOREIGN KEY (IN02_ID_INVIO_IN01) REFERENCES IN01_INVII (IN01_ID) ON DELETE CASCADE)")
        .arg(customFields(QStringLiteral("IN02")));
}

// Only part of the columns is here. TE01_OGGETTO, TE01_JSON_BLOCCHI and others are added by
// verifyAndMigrateSchema() to new and old files alike, so a fresh table is not complete until that
// has run.
QString createTemplates()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS TE01_TEMPLATES ("
        " TE01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " TE01_NOME TEXT NOT NULL,"
        " TE01_CORPO_HTML TEXT NOT NULL,"
        " TE01_DATA_CREAZIONE TEXT NOT NULL)");
}

QString createAttachments()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS AL01_ALLEGATI ("
        " AL01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " AL01_ID_MESSAGGIO_ME01 INTEGER NOT NULL,"
        " AL01_NOME_FILE TEXT NOT NULL, AL01_PATH_LOCALE TEXT NOT NULL,"
        " FOREIGN KEY (AL01_ID_MESSAGGIO_ME01) REFERENCES ME01_MESSAGGI_INVIATI (ME01_ID) ON DELETE CASCADE)");
}

QString createFieldLabels()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS CP01_CONFIG_CAMPI ("
        " CP01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " CP01_NOME_CAMPO_SISTEMA TEXT NOT NULL UNIQUE,"
        " CP01_ETICHETTA_UTENTE TEXT NOT NULL,"
        " CP01_TIPO TEXT NOT NULL)");
}

// Nothing limits a recipient to one row here. IN03_LETTI does not count these rows but the
// IN02_LETTO flag, so a recipient counts once however many opens are stored.
QString createOpens()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ST01_APERTURE ("
        " ST01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ST01_ID_CONTATTO_INVIO_IN02 INTEGER NOT NULL,"
        " ST01_DATA_APERTURA TEXT NOT NULL,"
        " ST01_USER_AGENT TEXT,"
        " FOREIGN KEY (ST01_ID_CONTATTO_INVIO_IN02) REFERENCES IN02_CONTATTI_INVIO (IN02_ID) ON DELETE CASCADE)");
}

QString createClicks()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS ST02_CLICK ("
        " ST02_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " ST02_ID_CONTATTO_INVIO_IN02 INTEGER NOT NULL,"
        " ST02_URL_CLICCATO TEXT NOT NULL,"
        " ST02_DATA_CLICK TEXT NOT NULL,"
        " FOREIGN KEY (ST02_ID_CONTATTO_INVIO_IN02) REFERENCES IN02_CONTATTI_INVIO (IN02_ID) ON DELETE CASCADE)");
}

QString createTags()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS TA01_TAGS ("
        " TA01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " TA01_NOME TEXT NOT NULL UNIQUE,"
        " TA01_COLORE_HEX TEXT NOT NULL DEFAULT '#7F7F7F')");
}

QString createContactTags()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS CO03_CONTATTI_TAGS ("
        " CO03_ID_CONTATTO_CO01 INTEGER NOT NULL,"
        " CO03_ID_TAG_TA01 INTEGER NOT NULL,"
        " PRIMARY KEY (CO03_ID_CONTATTO_CO01, CO03_ID_TAG_TA01),"
        " FOREIGN KEY (CO03_ID_CONTATTO_CO01) REFERENCES CO01_CONTATTI (CO01_ID) ON DELETE CASCADE,"
        " FOREIGN KEY (CO03_ID_TAG_TA01) REFERENCES TA01_TAGS (TA01_ID) ON DELETE CASCADE)");
}

QString createDisposableDomains()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS BL01_DOMINI ("
        " BL01_ID INTEGER PRIMARY KEY,"
        " BL01_DOMINIO TEXT NOT NULL UNIQUE)");
}

QString createIntegrations()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS IT01_INTEGRAZIONI ("
        " IT01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " IT01_TIPO TEXT NOT NULL, IT01_NOME_CONNESSIONE TEXT NOT NULL,"
        " IT01_URL_ENDPOINT TEXT, IT01_API_KEY TEXT, IT01_API_SECRET TEXT, IT01_EXTRA_CONFIG TEXT,"
        " IT01_DATA_ULTIMA_SINC TEXT,"
        " IT01_STATO INTEGER NOT NULL DEFAULT 1,"
        " IT01_DATA_CREAZIONE TEXT NOT NULL, IT01_DATA_MODIFICA TEXT NOT NULL)");
}

QString createOffers()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS AF01_AFFILIAZIONE ("
        " AF01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " AF01_CODICE TEXT NOT NULL UNIQUE,"
        " AF01_FORNITORE TEXT NOT NULL,"
        " AF01_POS INTEGER NOT NULL DEFAULT 0,"
        " AF01_TITOLO TEXT,"
        " AF01_IMPORTO_MENSILE REAL DEFAULT 0.0,"
        " AF01_LIMITE_MENSILE TEXT, AF01_LIMITE_GIORNALIERO TEXT, AF01_URL_AFFILIAZIONE TEXT,"
        " AF01_IS_CONSIGLIATO INTEGER NOT NULL DEFAULT 0)");
}

// The last five columns are repeated in verifyAndMigrateSchema(), for a table made without them. A
// new column always belongs in an addColumns() list; the CREATE alone leaves existing files
// without it.
QString createBounceAccounts()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS AC02_ACCOUNT_BOUNCE ("
        " AC02_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " AC02_NOME_CONFIGURAZIONE TEXT NOT NULL, AC02_EMAIL TEXT NOT NULL, AC02_SERVER_IMAP_POP TEXT NOT NULL,"
        " AC02_PORTA INTEGER NOT NULL,"
        " AC02_USERNAME TEXT NOT NULL, AC02_PASSWORD TEXT NOT NULL, AC02_TIPO_PROTOCOLLO TEXT NOT NULL,"
        " AC02_SSL_TLS INTEGER NOT NULL DEFAULT 1,"
        " AC02_CANCELLA_DOPO_LETTURA INTEGER NOT NULL DEFAULT 0,"
        " AC02_VERIFICATO INTEGER NOT NULL DEFAULT 0,"
        " AC02_DESC_ERRORE TEXT,"
        " AC02_CANCELLA_CONTATTO INTEGER NOT NULL DEFAULT 0,"
        " AC02_AGGIUNGI_BLOCKLIST INTEGER NOT NULL DEFAULT 0)");
}

// Neither a foreign key nor a unique constraint guards these rows: the code that writes them must
// see to duplicates, and the rows stay when their account is deleted unless they are removed as
// well.
QString createProcessedBounces()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS BO02_MESSAGGI_ELABORATI ("
        " BO02_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " BO02_UID TEXT NOT NULL,"
        " BO02_ACCOUNT_ID INTEGER NOT NULL)");
}

QString createCampaignGroups()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS GC01_GRUPPI_CAMPAGNE ("
        " GC01_ID INTEGER PRIMARY KEY AUTOINCREMENT,"
        " GC01_NOME TEXT NOT NULL,"
        " GC01_DATA_CREAZIONE TEXT NOT NULL)");
}

QString createSettings()
{
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS DB01_IMPOSTAZIONI ("
        " DB01_CHIAVE TEXT PRIMARY KEY,"
        " DB01_VALORE TEXT)");
}

// Each campaign's recipients counted by send state, reads and clicks. The campaigns screen reads
// these every 3 seconds instead of counting up to millions of recipient rows; the triggers below
// keep them in step with every write to the recipients (the launch, the send loop, a retry, the
// statistics syncs, bounces, deletes) inside the writing transaction itself.
QString createCampaignFigures()
{
    // The campaign id is the primary key, so a campaign has at most one row and countRow() has a
    // conflict to turn into an addition. A campaign that never had recipients has no row from
    // these steps, which a reader should take as zeros.
    return QStringLiteral(
        "CREATE TABLE IF NOT EXISTS IN03_CONTEGGI_INVIO ("
        " IN03_ID_INVIO_IN01 INTEGER PRIMARY KEY,"
        " IN03_TOTALI INTEGER NOT NULL DEFAULT 0,"
        " IN03_DA_INVIARE INTEGER NOT NULL DEFAULT 0,"
        " IN03_INVIATI INTEGER NOT NULL DEFAULT 0,"
        " IN03_FALLITI INTEGER NOT NULL DEFAULT 0,"
        " IN03_LETTI INTEGER NOT NULL DEFAULT 0,"
        " IN03_CLICCATI INTEGER NOT NULL DEFAULT 0,"
        " FOREIGN KEY (IN03_ID_INVIO_IN01) REFERENCES IN01_INVII (IN01_ID) ON DELETE CASCADE)");
}

// What one recipient row adds to each count; %1 names the row (NEW, OLD or the table). A trigger's
// body cannot bind values: the states are written into its text.
QList<std::pair<QString, QString>> figureTerms(const QString &row)
{
    // IS gives 1 or 0 even for a NULL state, where = would give NULL; a NULL term would make the
    // new count NULL and break its NOT NULL. ifnull() does the same for the flags. A recipient in
    // the inviato state, read but not clicked, gives 1, 0, 1, 0, 1, 0. The flags are added as they
    // are, so they must hold 0 or 1.
    const QString state = QStringLiteral("(%1.IN02_STATO_INVIO IS '%2')");
    return {{QStringLiteral("IN03_TOTALI"), QStringLiteral("1")},
            {QStringLiteral("IN03_DA_INVIARE"), state.arg(row, RecipientState::daInviare)},
            {QStringLiteral("IN03_INVIATI"), state.arg(row, RecipientState::inviato)},
            {QStringLiteral("IN03_FALLITI"), state.arg(row, RecipientState::fallito)},
            {QStringLiteral("IN03_LETTI"), QStringLiteral("ifnull(%1.IN02_LETTO, 0)").arg(row)},
            {QStringLiteral("IN03_CLICCATI"), QStringLiteral("ifnull(%1.IN02_CLICCATO, 0)").arg(row)}};
}

// Builds the upsert that adds one recipient. A campaign's first recipient inserts the counts row
// with the terms themselves; for later ones the row exists, and excluded holds the terms that
// could not be inserted. With IN03_TOTALI at 5, excluded.IN03_TOTALI is 1 and the result is 6. One
// loop fills columns and terms, which keeps the two lists in the same order.
QString countRow(const QString &row)
{
    QStringList columns;
    QStringList terms;
    QStringList sums;
    for (const auto &[column, term] : figureTerms(row)) {
        columns << column;
        terms << term;
        sums << QStringLiteral("%1 = %1 + excluded.%1").arg(column);
    }
    return QStringLiteral("INSERT INTO IN03_CONTEGGI_INVIO (IN03_ID_INVIO_IN01, %1) VALUES (%2.IN02_ID_INVIO_IN01, %3)"
                          " ON CONFLICT (IN03_ID_INVIO_IN01) DO UPDATE SET %4;")
        .arg(columns.join(QStringLiteral(", ")), row, terms.join(QStringLiteral(", ")), sums.join(QStringLiteral(", ")));
}

// An UPDATE, not an upsert: when the campaign itself is deleted, its counts row may be gone
// before its recipients and must not come back.
QString uncountRow(const QString &row)
{
    // Each term is subtracted from its own column, so a recipient inserted and then deleted
    // unchanged leaves the counts where they were: a total of 6 goes back to 5. When no counts row
    // matches, the UPDATE changes nothing and raises no error.
    QStringList changes;
    for (const auto &[column, term] : figureTerms(row))
        changes << QStringLiteral("%1 = %1 - %2").arg(column, term);
    return QStringLiteral("UPDATE IN03_CONTEGGI_INVIO SET %1 WHERE IN03_ID_INVIO_IN01 = %2.IN02_ID_INVIO_IN01;")
        .arg(changes.join(QStringLiteral(", ")), row);
}

// A change is treated as the old row leaving and the new one arriving, which also covers a
// recipient moved to another campaign. From daInviare to inviato, IN03_TOTALI gets -1 and +1,
// IN03_DA_INVIARE loses 1 and IN03_INVIATI gains 1. UPDATE OF lists the campaign id and the
// columns figureTerms() reads; a term on another column must be added there or its changes go
// unseen. INSERT OR REPLACE fires the delete trigger only while recursive_triggers is on.
QStringList createCampaignFigureTriggers()
{
    const QString recipients = QStringLiteral(" ON IN02_CONTATTI_INVIO FOR EACH ROW");
    const QString old = QStringLiteral("OLD");
    const QString fresh = QStringLiteral("NEW");
    return {QStringLiteral("CREATE TRIGGER IF NOT EXISTS TRG_IN03_CONTA_INSERIMENTO AFTER INSERT%1 BEGIN %2 END")
                .arg(recipients, countRow(fresh)),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS TRG_IN03_CONTA_ELIMINAZIONE AFTER DELETE%1 BEGIN %2 END")
                .arg(recipients, uncountRow(old)),
            QStringLiteral("CREATE TRIGGER IF NOT EXISTS TRG_IN03_CONTA_MODIFICA AFTER UPDATE OF IN02_ID_INVIO_IN01,"
                           " IN02_STATO_INVIO, IN02_LETTO, IN02_CLICCATO%1 BEGIN %2 %3 END")
                .arg(recipients, uncountRow(old), countRow(fresh))};
}

// The table, its triggers and, the first time, the counts of the recipients already there, in
// one transaction: a start cut short between them would leave counts that never catch up.
void ensureCampaignFigures(DbConnection &db)
{
    DbTransaction step(db);
    // This must be asked before the CREATE below, after which the table always exists. The test is
    // the table and not its rows, because a file without recipients has a counts table with none.
    const bool counted =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'IN03_CONTEGGI_INVIO'"))
            .toLongLong()
        > 0;
    db.execute(createCampaignFigures());
    // The triggers are in place before the first count, but that INSERT writes to the counts table
    // and fires none of them, so nothing is counted twice.
    for (const QString &trigger : createCampaignFigureTriggers())
        db.execute(trigger);
    if (!counted) {
        // The terms of the triggers are summed for each campaign, so both ways of counting agree.
        // Three recipients, two of them read, give IN03_TOTALI 3 and IN03_LETTI 2.
        QStringList columns;
        QStringList sums;
        for (const auto &[column, term] : figureTerms(QStringLiteral("IN02_CONTATTI_INVIO"))) {
            columns << column;
            sums << QStringLiteral("SUM(%1)").arg(term);
        }
        // Recipients of a campaign that is gone (a file once written without foreign keys) stay
        // uncounted: no counts row may point at a missing campaign.
        db.execute(QStringLiteral("INSERT INTO IN03_CONTEGGI_INVIO (IN03_ID_INVIO_IN01, %1)"
                                  " SELECT IN02_ID_INVIO_IN01, %2 FROM IN02_CONTATTI_INVIO"
                                  " WHERE IN02_ID_INVIO_IN01 IN (SELECT IN01_ID FROM IN01_INVII)"
                                  " GROUP BY IN02_ID_INVIO_IN01")
                       .arg(columns.join(QStringLiteral(", ")), sums.join(QStringLiteral(", "))));
    }
    // Table, triggers and counts become lasting together here; after an exception above, the table
    // is still absent and the next run counts again.
    step.commit();
}

struct IndexDef
{
    const char *name;
    const char *table;
    const char *columns;
};

// createTables() creates all of these before any missing column is added, so they may name only
// columns that every existing file has; an index on a later column gets an IndexDef of its own,
// created after addColumns(). The last entry must stay the one for BO02_MESSAGGI_ELABORATI,
// because back() and createMainIndexes() go by position: put a new entry before it and raise the
// size 11.
constexpr std::array<IndexDef, 11> indexes = {{
    {"IDX_CO01_EMAIL", "CO01_CONTATTI", "CO01_EMAIL"},
    {"IDX_CO01_ID_CARTELLA", "CO01_CONTATTI", "CO01_ID_CARTELLA_CA01"},
    {"IDX_IN02_ID_INVIO", "IN02_CONTATTI_INVIO", "IN02_ID_INVIO_IN01"},
    {"IDX_IN02_EMAIL", "IN02_CONTATTI_INVIO", "IN02_EMAIL"},
    {"IDX_ST01_ID_CONTATTO_INVIO", "ST01_APERTURE", "ST01_ID_CONTATTO_INVIO_IN02"},
    {"IDX_ST02_ID_CONTATTO_INVIO", "ST02_CLICK", "ST02_ID_CONTATTO_INVIO_IN02"},
    {"IDX_BL01_DOMINIO", "BL01_DOMINI", "BL01_DOMINIO"},
    {"IDX_IT01_TIPO", "IT01_INTEGRAZIONI", "IT01_TIPO"},
    {"IDX_AF01_CODICE", "AF01_AFFILIAZIONE", "AF01_CODICE"},
    {"IDX_AF01_FORNITORE", "AF01_AFFILIAZIONE", "AF01_FORNITORE"},
    {"IDX_BO02_UID_ACCOUNT", "BO02_MESSAGGI_ELABORATI", "BO02_UID, BO02_ACCOUNT_ID"},
}};

// The campaigns screen counts each campaign's recipients by state, reads and clicks every 3
// seconds: this index holds all four, so those counts never read the table. Made after the
// recipient columns it covers were added to an older file.
constexpr IndexDef campaignFiguresIndex{"IDX_IN02_INVIO_FIGURE", "IN02_CONTATTI_INVIO",
                                        "IN02_ID_INVIO_IN01, IN02_STATO_INVIO, IN02_LETTO, IN02_CLICCATO"};

// The sidebar counts every folder's contacts and selected contacts in one grouped query after
// each change: with the selection mark in the index that count never reads the table.
constexpr IndexDef folderCountsIndex{"IDX_CO01_CARTELLA_SELEZIONE", "CO01_CONTATTI",
                                     "CO01_ID_CARTELLA_CA01, CO01_SELEZIONATO"};

// The contacts screen lists a folder by surname, then first name, with each contact's selection
// mark: this index holds them in that order, so opening a folder reads neither the table nor a
// sorter.
constexpr IndexDef folderListingIndex{"IDX_CO01_CARTELLA_ELENCO", "CO01_CONTATTI",
                                      "CO01_ID_CARTELLA_CA01, CO01_COGNOME, CO01_NOME, CO01_SELEZIONATO"};

// The guard looks at the name alone: an existing index keeps its old columns when the definition
// changes, so a changed index needs a new name or a DROP first.
void createIndex(DbConnection &db, const IndexDef &index)
{
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                   .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns)));
}

// The first ten indexes; the last one belongs to the processed-bounces table.
void createMainIndexes(DbConnection &db)
{
    for (std::size_t i = 0; i + 1 < indexes.size(); ++i)
        createIndex(db, indexes[i]);
}

// The definition is everything after the column's name in ALTER TABLE. SQLite accepts a NOT NULL
// column there only with a default that is not NULL, which is why each NOT NULL entry below has a
// DEFAULT.
struct ColumnDef
{
    const char *table;
    const char *column;
    const char *definition;
};

void addColumns(DbConnection &db, std::initializer_list<ColumnDef> columns)
{
    for (const ColumnDef &c : columns)
        addColumnIfNotExists(db, QLatin1String(c.table), QLatin1String(c.column), QLatin1String(c.definition));
}

// Rows that have an identifier are left alone, so one once given stays. uuidExpr is worked out
// anew for each row and yields 8-4-4-4-12 hex digits, the layout of a version 4 UUID:
// randomblob(4) makes 8 digits, the third group is a fixed 4 plus 3 digits, and the fourth begins
// with 8, 9, a or b. That digit is picked by abs(random()) % 4 + 1: a remainder of 2 gives
// position 3, the letter a.
void backfillGuids(DbConnection &db, const QString &table, const QString &column)
{
    db.execute(QStringLiteral("UPDATE %1 SET %2 = (%3) WHERE %2 IS NULL OR %2 = ''").arg(table, column, uuidExpr));
}

// A recipient who clicked has opened the message, whatever the read flag says.
void markClickedAsRead(DbConnection &db)
{
    // A click is found through the flag or through a row in ST02_CLICK, so either is enough. Rows
    // already marked read are left out, which keeps repeated runs from rewriting them. Where the
    // count triggers exist, each row changed here also passes through TRG_IN03_CONTA_MODIFICA,
    // which takes 0 from IN03_LETTI and adds 1.
    db.execute(QStringLiteral(
        "UPDATE IN02_CONTATTI_INVIO SET IN02_LETTO = 1"
        " WHERE (IN02_LETTO = 0 OR IN02_LETTO IS NULL)"
        " AND (IN02_CLICCATO = 1 OR EXISTS (SELECT 1 FROM ST02_CLICK"
        " WHERE ST02_CLICK.ST02_ID_CONTATTO_INVIO_IN02 = IN02_CONTATTI_INVIO.IN02_ID))"));
}

// OR IGNORE leaves a folder whose id is present untouched, so a changed name or colour survives,
// and a deleted folder comes back at the next run. The trash row must exist, or the contacts'
// foreign key would refuse the move made by the trash trigger. The names are stored as written,
// without I18n::tr, unlike those of the sample folders.
void ensureSystemFolders(DbConnection &db)
{
    struct SystemFolder
    {
        qint64 id;
        const char *name;
        const char *description;
        const char *icon;
    };
    static constexpr std::array<SystemFolder, 4> folders = {{
        {SystemFolders::trashFolderId, "Cestino", "Contatti eliminati (Cestino)", "delete"},
        {SystemFolders::newSubscriptionsFolderId, "Nuove Iscrizioni", "Nuove Iscrizioni", "person_add"},
        {SystemFolders::blockListFolderId, "Block List", "Block List (Disiscritti/Bounce)", "block"},
        {SystemFolders::newRemovalsFolderId, "Nuove Rimozioni", "Nuove Rimozioni", "person_remove"},
    }};
    for (const SystemFolder &f : folders) {
        db.execute(QStringLiteral("INSERT OR IGNORE INTO CA01_CARTELLE (CA01_ID, CA01_ID_PADRE_CA01, CA01_NOME,"
                                  " CA01_DESCRIZIONE, CA01_ICONA, CA01_COLORE) VALUES (?, NULL, ?, ?, ?, NULL)"),
                   {qlonglong(f.id), QString::fromUtf8(f.name), QString::fromUtf8(f.description),
                    QString::fromUtf8(f.icon)});
    }
}

struct SampleContact
{
    const char *nome;
    const char *cognome;
    const char *ragioneSociale;
    const char *email;
    const char *telefono;
    const char *localita;
};

using SampleGroup = std::array<SampleContact, 5>;

constexpr SampleGroup firstSamples = {{
    {"Giulia", "Ferraris", "Ferraris Arredamenti Snc", "giulia.ferraris@example.com", "+39 011 4827193", "Torino"},
    {"Marco", "Bellandi", "Studio Bellandi", "marco.bellandi@example.com", "+39 055 2391846", "Firenze"},
    {"Chiara", "Locatelli", "Locatelli Ottica Srl", "chiara.locatelli@example.com", "+39 035 6612098", "Bergamo"},
    {"Davide", "Santoro", "Santoro Impianti", "davide.santoro@example.com", "+39 080 5529374", "Bari"},
    {"Elena", "Marchetti", "Forno Marchetti", "elena.marchetti@example.com", "+39 071 2048815", "Ancona"},
}};

constexpr SampleGroup secondSamples = {{
    {"Luca", "Pellegrini", "Pellegrini Viaggi", "luca.pellegrini@example.org", "+39 02 87461235", "Milano"},
    {"Sara", "Gentile", "Gentile Consulenze", "sara.gentile@example.org", "+39 081 7734521", "Napoli"},
    {"Andrea", "Fumagalli", "Fumagalli Tessuti Spa", "andrea.fumagalli@example.org", "+39 031 2675410", "Como"},
    {"Francesca", "Riva", "Cantina Riva", "francesca.riva@example.org", "+39 045 8031967", "Verona"},
    {"Paolo", "Esposito", "Esposito Ricambi", "paolo.esposito@example.org", "+39 089 2217836", "Salerno"},
}};

constexpr SampleGroup thirdSamples = {{
    {"Martina", "Colombo", "Colombo Grafica", "martina.colombo@example.net", "+39 0341 362918", "Lecco"},
    {"Stefano", "Gallo", "Gallo Elettronica Srl", "stefano.gallo@example.net", "+39 051 6492073", "Bologna"},
    {"Valentina", "Moretti", "Erboristeria Moretti", "valentina.moretti@example.net", "+39 06 44829137", "Roma"},
    {"Alessandro", "Conti", "Conti Logistica", "alessandro.conti@example.net", "+39 091 3318452", "Palermo"},
    {"Federica", "Barbieri", "Barbieri Design", "federica.barbieri@example.net", "+39 049 8752614", "Padova"},
}};

// Without a parent the value is an invalid QVariant, which stands for NULL and so for a top-level
// folder. The caller uses the returned id as the parent of another folder and as the folder of the
// contacts.
qint64 insertSampleFolder(DbConnection &db, const QString &name, const QString &description, const QString &icon,
                          const QString &color, std::optional<qint64> parent)
{
    return db.insert(QStringLiteral("CA01_CARTELLE"),
                     {{QStringLiteral("CA01_NOME"), name},
                      {QStringLiteral("CA01_DESCRIZIONE"), description},
                      {QStringLiteral("CA01_ICONA"), icon},
                      {QStringLiteral("CA01_COLORE"), color},
                      {QStringLiteral("CA01_ID_PADRE_CA01"), parent ? QVariant(qlonglong(*parent)) : QVariant()}});
}

// Opt-in and GDPR consent are written as 1, since the table's default for that consent is 0.
// Tracking consent is not given and so stays at its default of 0.
void inserisciContatti(DbConnection &db, qint64 folderId, const SampleGroup &contacts)
{
    for (const SampleContact &c : contacts) {
        db.insert(QStringLiteral("CO01_CONTATTI"),
                  {{QStringLiteral("CO01_ID_CARTELLA_CA01"), qlonglong(folderId)},
                   {QStringLiteral("CO01_NOME"), QString::fromUtf8(c.nome)},
                   {QStringLiteral("CO01_COGNOME"), QString::fromUtf8(c.cognome)},
                   {QStringLiteral("CO01_RAGIONE_SOCIALE"), QString::fromUtf8(c.ragioneSociale)},
                   {QStringLiteral("CO01_EMAIL"), QString::fromUtf8(c.email)},
                   {QStringLiteral("CO01_TELEFONO"), QString::fromUtf8(c.telefono)},
                   {QStringLiteral("CO01_LOCALITA"), QString::fromUtf8(c.localita)},
                   {QStringLiteral("CO01_OPT_IN"), 1},
                   {QStringLiteral("CO01_CONSENSO_GDPR"), 1},
                   {QStringLiteral("CO01_SELEZIONATO"), 0}});
    }
}

} // namespace

// SQLite gives a new file user_version 0, so 0 is raised to 1 once and any other value is kept.
// The migration does not read this number: it goes by the tables and columns it finds.
void markCreated(DbConnection &db)
{
    if (db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong() == 0)
        db.execute(QStringLiteral("PRAGMA user_version = 1"));
}

void createTables(DbConnection &db)
{
    // The folders come before the trash trigger, since a trigger needs its own table to exist. Its
    // body may name CO01_CONTATTI before that table is made, and a foreign key may name a later
    // table too, because SQLite resolves these only when they are used.
    const QString statements[] = {
        createFolders(),
        createTrashTrigger(),
        createContacts(),
        createSenderAccounts(),
        createMailbox(QStringLiteral("IC01_ACCOUNT_ISC_CANC"), QStringLiteral("IC01")),
        createMailbox(QStringLiteral("ER01_ACCOUNT_RITORNO"), QStringLiteral("ER01")),
        createShops(),
        createSentMessages(),
        createSavedMessages(),
        createCampaigns(),
        createRecipients(),
        createTemplates(),
        createAttachments(),
        createFieldLabels(),
        createOpens(),
        createClicks(),
        createTags(),
        createContactTags(),
        createDisposableDomains(),
        createIntegrations(),
        createOffers(),
        createBounceAccounts(),
        createProcessedBounces(),
    };
    for (const QString &sql : statements)
        db.execute(sql);
    for (const IndexDef &index : indexes)
        createIndex(db, index);
}

// SQLite's ADD COLUMN has no IF NOT EXISTS, so the present columns are read first and compared
// without regard to case, as SQLite itself does. For a missing table, table_info gives no rows,
// the ALTER fails and the failure is only logged. A column that cannot be added does not stop the
// migration by itself, but a later step that names it still can.
void addColumnIfNotExists(DbConnection &db, const QString &table, const QString &column, const QString &definition)
{
    try {
        const DbRows columns = db.rawQuery(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (const DbRow &row : columns) {
            if (row.value(QStringLiteral("name")).toString().compare(column, Qt::CaseInsensitive) == 0)
                return;
        }
        db.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, definition));
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("[DB] Colonna %1.%2 non aggiunta: %3").arg(table, column, QString::fromUtf8(error.what())));
    }
}

void verifyAndMigrateSchema(DbConnection &db)
{
    createTables(db);
    db.execute(createProcessedBounces());
    createIndex(db, indexes.back());
    // The GUID columns come without the default that createContacts() and createCampaigns() give
    // them, because SQLite refuses an expression as the default of a column added to a table with
    // rows. backfillGuids() below fills the existing rows; in such a file, a later insert without
    // a GUID leaves NULL until the next run.
    addColumns(db, {
                       {"CA01_CARTELLE", "CA01_COLORE", "VARCHAR(7)"},
                       {"CO01_CONTATTI", "CO01_GUID", "TEXT"},
                       {"CO01_CONTATTI", "CO01_ID_CARTELLA_PREV", "INTEGER"},
                       {"CO01_CONTATTI", "CO01_OPT_IN", "INTEGER NOT NULL DEFAULT 1"},
                       {"CO01_CONTATTI", "CO01_CONSENSO_GDPR", "INTEGER NOT NULL DEFAULT 0"},
                       {"CO01_CONTATTI", "CO01_CONSENSO_TRACKING", "INTEGER NOT NULL DEFAULT 0"},
                       {"CO01_CONTATTI", "CO01_SELEZIONATO", "INTEGER NOT NULL DEFAULT 0"},
                       {"IN01_INVII", "IN01_GUID", "TEXT"},
                       {"IN01_INVII", "IN01_NOME_CAMPAGNA", "TEXT NOT NULL DEFAULT 'Campagna Senza Nome'"},
                       {"IN01_INVII", "IN01_ID_GRUPPO_GC01", "INTEGER"},
                   });
    db.execute(createCampaignGroups());
    addColumns(db, {
                       {"IN02_CONTATTI_INVIO", "IN02_GUID", "TEXT"},
                       {"IN02_CONTATTI_INVIO", "IN02_CONSENSO_TRACKING", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC01_ACCOUNT_MITTENTI", "AC01_API_KEY", "TEXT"},
                       {"AC01_ACCOUNT_MITTENTI", "AC01_SSL_TLS", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC01_ACCOUNT_MITTENTI", "AC01_RITARDO_INVIO_MS", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC01_ACCOUNT_MITTENTI", "AC01_LIMITE_ORARIO", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC01_ACCOUNT_MITTENTI", "AC01_VERIFICATO", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC01_ACCOUNT_MITTENTI", "AC01_DESC_ERRORE", "TEXT"},
                       {"TE01_TEMPLATES", "TE01_OGGETTO", "TEXT"},
                       {"TE01_TEMPLATES", "TE01_JSON_BLOCCHI", "TEXT"},
                       {"TE01_TEMPLATES", "TE01_CODICE", "TEXT"},
                       {"TE01_TEMPLATES", "TE01_ORDINE", "INTEGER NOT NULL DEFAULT 0"},
                       {"TE01_TEMPLATES", "TE01_DATA_MODIFICA", "TEXT"},
                       {"TE01_TEMPLATES", "TE01_NOME_PERSONALIZZATO", "INTEGER NOT NULL DEFAULT 0"},
                   });
    db.execute(createSettings());
    backfillGuids(db, QStringLiteral("CO01_CONTATTI"), QStringLiteral("CO01_GUID"));
    backfillGuids(db, QStringLiteral("IN01_INVII"), QStringLiteral("IN01_GUID"));
    addColumns(db, {
                       {"AC02_ACCOUNT_BOUNCE", "AC02_CANCELLA_DOPO_LETTURA", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC02_ACCOUNT_BOUNCE", "AC02_VERIFICATO", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC02_ACCOUNT_BOUNCE", "AC02_DESC_ERRORE", "TEXT"},
                       {"AC02_ACCOUNT_BOUNCE", "AC02_CANCELLA_CONTATTO", "INTEGER NOT NULL DEFAULT 0"},
                       {"AC02_ACCOUNT_BOUNCE", "AC02_AGGIUNGI_BLOCKLIST", "INTEGER NOT NULL DEFAULT 0"},
                   });
    // No CREATE has these five columns, so a new file needs this step as well. It must stay ahead
    // of markClickedAsRead(), campaignFiguresIndex and ensureCampaignFigures(), which all name
    // IN02_LETTO and IN02_CLICCATO.
    addColumns(db, {
                       {"IN02_CONTATTI_INVIO", "IN02_LETTO", "INTEGER DEFAULT 0"},
                       {"IN02_CONTATTI_INVIO", "IN02_IP_ADDRESS", "TEXT"},
                       {"IN02_CONTATTI_INVIO", "IN02_DATA_LETTURA", "TEXT"},
                       {"IN02_CONTATTI_INVIO", "IN02_CLICCATO", "INTEGER DEFAULT 0"},
                       {"IN02_CONTATTI_INVIO", "IN02_DATA_CLICK", "TEXT"},
                   });
    // The three tracking columns lack the NOT NULL that createCampaigns() gives them, so in a file
    // upgraded here they can hold NULL.
    addColumns(db, {
                       {"IN01_INVII", "IN01_TRACCIA_LETTURE", "INTEGER DEFAULT 1"},
                       {"IN01_INVII", "IN01_TRACCIA_CLICK", "INTEGER DEFAULT 1"},
                       {"IN01_INVII", "IN01_TRACKING_SOLO_CONSENSO", "INTEGER DEFAULT 1"},
                       {"IN01_INVII", "IN01_ID_MITTENTE_AC01", "INTEGER"},
                   });
    // This runs before the first count, so that ensureCampaignFigures() sums the corrected read
    // flags; on later runs the triggers carry the changes over.
    markClickedAsRead(db);
    db.execute(createTrashTrigger());
    createMainIndexes(db);
    createIndex(db, campaignFiguresIndex);
    // CO01_SELEZIONATO may have been added by this very run, so the two indexes that hold it
    // cannot be made in createTables().
    createIndex(db, folderCountsIndex);
    ensureCampaignFigures(db);
    createIndex(db, folderListingIndex);
    ensureSystemFolders(db);
    seedInitialDataIfEmpty(db);
}

void seedInitialDataIfEmpty(DbConnection &db)
{
    // One transaction: a start cut short leaves no half-written samples, which the check above
    // would otherwise keep for good.
    DbTransaction seed(db);
    // Only ids above 0 count as user folders. One of them is enough to skip the samples; when none
    // is left, the next run writes the samples again.
    const qint64 userFolders =
        db.scalar(QStringLiteral("SELECT COUNT(*) as cnt FROM CA01_CARTELLE WHERE CA01_ID > 0")).toLongLong();
    if (userFolders > 0)
        return;
    const qint64 first = insertSampleFolder(db, I18n::tr(QStringLiteral("Cartella iniziale")),
                                            I18n::tr(QStringLiteral("Cartella predefinita per i tuoi contatti")),
                                            QStringLiteral("folder"), QStringLiteral("#3B82F6"), std::nullopt);
    const qint64 second = insertSampleFolder(db, I18n::tr(QStringLiteral("Esempio cartella")),
                                             I18n::tr(QStringLiteral("Cartella di esempio con sottocartelle")),
                                             QStringLiteral("folder_special"), QStringLiteral("#10B981"),
                                             std::nullopt);
    // This is the only sample folder with a parent, so the second one must be inserted first to
    // supply its id.
    const qint64 third = insertSampleFolder(db, I18n::tr(QStringLiteral("Esempio sottocartella")),
                                            I18n::tr(QStringLiteral("Sottocartella di esempio")),
                                            QStringLiteral("folder_shared"), QStringLiteral("#8B5CF6"), second);
    inserisciContatti(db, first, firstSamples);
    inserisciContatti(db, second, secondSamples);
    inserisciContatti(db, third, thirdSamples);
    // The three folders and fifteen contacts become lasting together; an exception before this
    // line leaves none of them, and the next run starts afresh.
    seed.commit();
}

}
