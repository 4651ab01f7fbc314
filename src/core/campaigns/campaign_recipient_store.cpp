// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_recipient_store.h"

#include "core/database/db_helper.h"
#include "core/database/models/field_table.h"
#include "core/database/models/models_by_ids.h"
#include "core/database/models/person_fields.h"

#include <QHash>
#include <QSet>

namespace {

// The personal columns a copied contact takes from its recipient copy, by the name both
// tables share after their prefix, in the contact's column order.
const QStringList &copiedColumns()
{
// Takes the third argument of each entry in the person field lists and adds a comma, so a list
// expands straight into the braces of a QStringList. The trailing comma after the last entry is
// legal there.
#define CORVANE_COLUMN_SUFFIX(member, kind, suffix, ...) QStringLiteral(suffix),
    // EMAIL is listed by hand between the identity and address fields, and the consent columns
    // before the custom ones. Each suffix must exist under both IN02_ and CO01_, because
    // copyToFolder builds both column names from it.
    static const QStringList columns = QStringList{CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_COLUMN_SUFFIX)}
        + QStringList{QStringLiteral("EMAIL")} + QStringList{CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_COLUMN_SUFFIX)}
        + QStringList{QStringLiteral("OPT_IN"), QStringLiteral("CONSENSO_GDPR"), QStringLiteral("CONSENSO_TRACKING"),
                      QStringLiteral("DATA_CONSENSO")}
        + QStringList{CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_COLUMN_SUFFIX)};
#undef CORVANE_COLUMN_SUFFIX
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // whole run.
    return columns;
}

// The totals come from IN03_CONTEGGI_INVIO, which the schema's triggers keep with every write to
// the recipients; a campaign without recipients has no counts row and reads as zeros.
const QString campaignColumns = QStringLiteral(
    "SELECT c.IN01_ID, c.IN01_NOME_CAMPAGNA, m.ME01_OGGETTO, c.IN01_STATO, c.IN01_DATA_INIZIO,"
    " c.IN01_DATA_PROGRAMMATA, f.IN03_TOTALI, f.IN03_INVIATI, f.IN03_FALLITI, f.IN03_LETTI, f.IN03_CLICCATI"
    " FROM IN01_INVII c LEFT JOIN ME01_MESSAGGI_INVIATI m ON m.ME01_ID = c.IN01_ID_MESSAGGIO_ME01"
    " LEFT JOIN IN03_CONTEGGI_INVIO f ON f.IN03_ID_INVIO_IN01 = c.IN01_ID");

// The aliases APERTURE, CLICK, PRIMA_APERTURA, PRIMO_CLICK and PRIMO_URL are the names
// RecipientRecord::fields() looks for, so both must change together. Without opens or clicks the
// counts are 0 and the MIN and URL sub-queries give NULL. The first URL goes by the lowest ST02_ID
// and the first click by the earliest date, so they can come from different rows.
const QString recipientColumns = QStringLiteral(
    "SELECT IN02_ID, IN02_EMAIL, IN02_NOME, IN02_COGNOME, IN02_RAGIONE_SOCIALE, IN02_STATO_INVIO,"
    " IN02_DETTAGLIO_ERRORE, IN02_DATA_INVIO, IN02_DATA_LETTURA, IN02_DATA_CLICK, IN02_LETTO, IN02_CLICCATO,"
    " (SELECT COUNT(*) FROM ST01_APERTURE WHERE ST01_ID_CONTATTO_INVIO_IN02 = IN02_ID) AS APERTURE,"
    " (SELECT COUNT(*) FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID) AS CLICK,"
    " (SELECT MIN(ST01_DATA_APERTURA) FROM ST01_APERTURE WHERE ST01_ID_CONTATTO_INVIO_IN02 = IN02_ID)"
    "  AS PRIMA_APERTURA,"
    " (SELECT MIN(ST02_DATA_CLICK) FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID) AS PRIMO_CLICK,"
    " (SELECT ST02_URL_CLICCATO FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID"
    "  ORDER BY ST02_ID ASC LIMIT 1) AS PRIMO_URL"
    " FROM IN02_CONTATTI_INVIO");

// RecipientRecord's read and list-click rules over a row of IN02_CONTATTI_INVIO: a status
// upper-cased as Qt does, a stored open or click as a row of ST01/ST02 (a click row always has
// its date, so "a first click date" is "a click row").
// The usual states are tested first, so the function runs only for the others.
const QString notFailed = QStringLiteral(
    "(IN02_STATO_INVIO IN ('INVIATO', 'DA_INVIARE') OR upper_case(IN02_STATO_INVIO) IS NOT 'FALLITO')");
// IN02_ID here is the recipient of the enclosing query, so this fragment only works inside a
// statement over IN02_CONTATTI_INVIO. EXISTS can stop at the first matching row, where a COUNT
// would visit them all.
const QString hasOpenRow = QStringLiteral("EXISTS (SELECT 1 FROM ST01_APERTURE WHERE ST01_ID_CONTATTO_INVIO_IN02 = IN02_ID)");
const QString hasClickRow = QStringLiteral("EXISTS (SELECT 1 FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID)");
// SQL counterpart of RecipientRecord::isContactRead, to be changed together with it. A NULL status
// passes the not-failed part, since IS NOT yields true or false even for NULL. It has to stay
// below the fragments it uses: namespace-scope strings in one source are initialised in the order
// they are written.
const QString readTest = QStringLiteral("(%1 AND (IN02_LETTO = 1 OR IN02_CLICCATO = 1 OR IN02_DATA_LETTURA IS NOT NULL OR %2 OR %3))")
                             .arg(notFailed, hasOpenRow, hasClickRow);
// SQL counterpart of RecipientRecord::isContactClicked. Unlike the read test it looks at
// IN02_DATA_CLICK and ignores IN02_LETTO and the open rows, so an open alone never makes a
// recipient clicked.
const QString clickedTest = QStringLiteral("(%1 AND (IN02_CLICCATO = 1 OR IN02_DATA_CLICK IS NOT NULL OR %2))").arg(notFailed, hasClickRow);

}

const FieldTable<CampaignSummary> &CampaignSummary::fields()
{
    using M = CampaignSummary;
    // The third entry of each row is a column name as campaignColumns returns it; a column renamed
    // or dropped in that query has to follow here.
    static const FieldTable<M> table({
        {"id", &M::id, "IN01_ID", FieldKind::Key},
        {"nomeCampagna", &M::nomeCampagna, "IN01_NOME_CAMPAGNA"},
        {"oggetto", &M::oggetto, "ME01_OGGETTO"},
        {"stato", &M::stato, "IN01_STATO"},
        {"dataInizio", &M::dataInizio, "IN01_DATA_INIZIO", FieldKind::Date},
        {"dataProgrammata", &M::dataProgrammata, "IN01_DATA_PROGRAMMATA", FieldKind::Date},
        {"recipients", &M::recipients, "IN03_TOTALI", FieldKind::Number},
        {"totalSent", &M::totalSent, "IN03_INVIATI", FieldKind::Number},
        {"totalFailed", &M::totalFailed, "IN03_FALLITI", FieldKind::Number},
        {"totalOpened", &M::totalOpened, "IN03_LETTI", FieldKind::Number},
        {"totalClicked", &M::totalClicked, "IN03_CLICCATI", FieldKind::Number},
    });
    return table;
}

const FieldTable<RecipientRecord> &RecipientRecord::fields()
{
    using M = RecipientRecord;
    // The last five entries name sub-query aliases of recipientColumns, not stored columns, so
    // these fields can only be filled from that query.
    static const FieldTable<M> table({
        {"id", &M::id, "IN02_ID", FieldKind::Key},
        {"email", &M::email, "IN02_EMAIL"},
        {"nome", &M::nome, "IN02_NOME"},
        {"cognome", &M::cognome, "IN02_COGNOME"},
        {"ragioneSociale", &M::ragioneSociale, "IN02_RAGIONE_SOCIALE"},
        {"stato", &M::stato, "IN02_STATO_INVIO"},
        {"errore", &M::errore, "IN02_DETTAGLIO_ERRORE"},
        {"data", &M::data, "IN02_DATA_INVIO", FieldKind::Date},
        {"dataLettura", &M::dataLettura, "IN02_DATA_LETTURA", FieldKind::Date},
        {"dataClick", &M::dataClick, "IN02_DATA_CLICK", FieldKind::Date},
        {"letto", &M::letto, "IN02_LETTO", FieldKind::Number},
        {"cliccato", &M::cliccato, "IN02_CLICCATO", FieldKind::Number},
        {"countAperture", &M::countAperture, "APERTURE", FieldKind::Number},
        {"countClick", &M::countClick, "CLICK", FieldKind::Number},
        {"dataPrimaApertura", &M::dataPrimaApertura, "PRIMA_APERTURA", FieldKind::Date},
        {"dataPrimoClick", &M::dataPrimoClick, "PRIMO_CLICK", FieldKind::Date},
        {"primoUrlCliccato", &M::primoUrlCliccato, "PRIMO_URL"},
    });
    return table;
}

// Only a reference is kept, so the DbHelper has to outlive the store.
CampaignRecipientStore::CampaignRecipientStore(DbHelper &database)
    : m_database(database)
{
}

QList<CampaignSummary> CampaignRecipientStore::campaigns()
{
    // campaignColumns ends after its joins, so each caller appends its own clause, which must
    // begin with a space. Newest first means highest id first, not latest start date.
    return readModels<CampaignSummary>(m_database.database(), campaignColumns + QStringLiteral(" ORDER BY c.IN01_ID DESC"));
}

std::optional<CampaignSummary> CampaignRecipientStore::campaign(qint64 campaignId)
{
    return readModel<CampaignSummary>(m_database.database(), campaignColumns + QStringLiteral(" WHERE c.IN01_ID = ?"),
                                      {campaignId});
}

QList<RecipientRecord> CampaignRecipientStore::recipients(qint64 campaignId)
{
    return readModels<RecipientRecord>(m_database.database(),
                                       recipientColumns + QStringLiteral(" WHERE IN02_ID_INVIO_IN01 = ? ORDER BY IN02_ID ASC"),
                                       {campaignId});
}

std::array<int, 6> CampaignRecipientStore::recipientCounts(qint64 campaignId)
{
    // The six counts stand in the order of RecipientLogFilter::keys. Sent, failed and queued
    // compare the status exactly, while the read and clicked tests upper-case it: a row stored as
    // 'fallito' is left out of read and clicked, yet is not counted as failed either. passesFilter
    // gives the same result.
    static const QString sql = QStringLiteral("SELECT COUNT(*), COUNT(*) FILTER (WHERE IN02_STATO_INVIO = 'INVIATO'),"
                                              " COUNT(*) FILTER (WHERE %1), COUNT(*) FILTER (WHERE %2),"
                                              " COUNT(*) FILTER (WHERE IN02_STATO_INVIO = 'FALLITO'),"
                                              " COUNT(*) FILTER (WHERE IN02_STATO_INVIO = 'DA_INVIARE')"
                                              " FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ?")
                                   .arg(readTest, clickedTest);
    DbCursor cursor = m_database.database().cursor(sql, {campaignId});
    // An aggregate without GROUP BY returns one row even for a campaign with no recipients, so
    // that case reads as six zeros.
    std::array<int, 6> counts{};
    if (cursor.next()) {
        // Column i of the row is the count for keys[i].
        for (size_t i = 0; i < counts.size(); ++i)
            counts[i] = cursor.value(int(i)).toInt();
    }
    return counts;
}

QList<qint64> CampaignRecipientStore::listedRecipientIds(qint64 campaignId, const QString &filterKey, const QString &search)
{
    // The statement and its arguments grow side by side: each added "?" needs its value appended
    // in the same branch, or the later values bind to the wrong place.
    QString sql = QStringLiteral("SELECT IN02_ID FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ?");
    QVariantList args{campaignId};
    if (filterKey == RecipientLogFilter::read) {
        sql += QStringLiteral(" AND ") + readTest;
    } else if (filterKey == RecipientLogFilter::clicked) {
        sql += QStringLiteral(" AND ") + clickedTest;
    } else if (filterKey != RecipientLogFilter::all) {
        // Every other key is taken as a literal status, so an unknown key lists the rows holding
        // exactly that status rather than failing.
        sql += QStringLiteral(" AND IN02_STATO_INVIO = ?");
        args << filterKey;
    }
    if (!search.isEmpty()) {
        // holds_folded takes the search as text, so "%" and "_" in it are plain characters.
        sql += QStringLiteral(" AND holds_folded(?, IN02_EMAIL, IN02_NOME, IN02_COGNOME, IN02_RAGIONE_SOCIALE,"
                              " IN02_DETTAGLIO_ERRORE)");
        // Lower-cased as passesSearch does with its needle. The text is not trimmed here, so the
        // caller must have done it.
        args << search.toLower();
    }
    sql += QStringLiteral(" ORDER BY IN02_ID ASC");
    QList<qint64> ids;
    DbCursor cursor = m_database.database().cursor(sql, args);
    while (cursor.next())
        ids.append(cursor.value(0).toLongLong());
    return ids;
}

QList<RecipientRecord> CampaignRecipientStore::recipientsByIds(const QList<qint64> &ids)
{
    // The %1 is left open for readModelsByIds to fill with the ids. The lambda tells it which id a
    // record belongs to, which it needs to return the records in the order of the ids.
    return readModelsByIds<RecipientRecord>(m_database.database(), recipientColumns + QStringLiteral(" WHERE IN02_ID IN (%1)"),
                                            ids, [](const RecipientRecord &record) { return record.id; });
}

CopyOutcome CampaignRecipientStore::copyToFolder(const CopyTarget &target, const QList<qint64> &recipientIds,
                                                 bool skipDuplicates)
{
    DbConnection &db = m_database.database();
    CopyOutcome outcome;
    // A set name wins over existingFolderId. The outcome carries the trimmed name, the same text
    // that is stored.
    if (target.newFolderName) {
        outcome.folderName = target.newFolderName->trimmed();
        outcome.folderId = db.insert(QStringLiteral("CA01_CARTELLE"),
                                     {{QStringLiteral("CA01_NOME"), outcome.folderName},
                                      {QStringLiteral("CA01_ICONA"), QStringLiteral("folder")}});
    } else {
        outcome.folderId = target.existingFolderId;
        outcome.folderName = target.existingFolderName;
    }
    // Checked after the folder step on purpose of order: with a new name and no recipients, the
    // folder is still created and its id returned with 0 inserted.
    if (recipientIds.isEmpty())
        return outcome;

    const QStringList &columns = copiedColumns();
    QStringList selected;
    for (const QString &column : columns)
        selected << QStringLiteral("IN02_") + column;
    // SQLite takes a bounded number of parameters per statement: the ids go in chunks.
    const DbRows snapshots = db.queryForIds(
        QStringLiteral("SELECT %1 FROM IN02_CONTATTI_INVIO WHERE IN02_ID IN ({ids})").arg(selected.join(QStringLiteral(", "))),
        recipientIds);

    // Addresses are compared trimmed and folded on both sides: one stored with a stray blank
    // is the same mailbox.
    QSet<QString> known;
    // Without skipDuplicates the folder's addresses are never consulted, so they are not read.
    if (skipDuplicates) {
        const DbRows stored = db.rawQuery(
            QStringLiteral("SELECT CO01_EMAIL FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"), {outcome.folderId});
        for (const DbRow &row : stored) {
            const QString address = row.value(QStringLiteral("CO01_EMAIL")).toString().trimmed().toLower();
            // Blank stored addresses are kept out of the set; they identify no mailbox.
            if (!address.isEmpty())
                known.insert(address);
        }
    }

    DbBatch batch = db.batch();
    for (const DbRow &snapshot : snapshots) {
        // Trimmed before the test, so an address of spaces only is skipped like a missing one,
        // whatever skipDuplicates says.
        const QString email = snapshot.value(QStringLiteral("IN02_EMAIL")).toString().trimmed();
        if (email.isEmpty())
            continue;
        const QString key = email.toLower();
        if (skipDuplicates && known.contains(key))
            continue;
        known.insert(key);
        DbRow contact{{QStringLiteral("CO01_ID_CARTELLA_CA01"), outcome.folderId}};
        for (const QString &column : columns)
            contact.insert(QStringLiteral("CO01_") + column, snapshot.value(QStringLiteral("IN02_") + column));
        // Must follow the loop, which has just copied EMAIL as stored. The trimmed address
        // replaces it, with its upper and lower case kept; the folded key serves for comparison
        // only.
        contact.insert(QStringLiteral("CO01_EMAIL"), email);
        auto orDefault = [&](const char *column, int fallback) {
            const QString name = QStringLiteral("CO01_") + QLatin1String(column);
            if (contact.value(name).isNull())
                contact.insert(name, fallback);
        };
        // Only a NULL is replaced: a stored 0 for OPT_IN stays 0. A missing opt-in becomes 1,
        // while missing consents become 0, so no consent is made up. DATA_CONSENSO gets no default
        // and may stay NULL.
        orDefault("OPT_IN", 1);
        orDefault("CONSENSO_GDPR", 0);
        orDefault("CONSENSO_TRACKING", 0);
        contact.insert(QStringLiteral("CO01_SELEZIONATO"), 0);
        batch.insert(QStringLiteral("CO01_CONTATTI"), contact);
        // Counts contacts handed to the batch. The outcome is returned only after the commit, so
        // an error thrown there leaves the caller without a count instead of with a wrong one.
        ++outcome.inserted;
    }
    batch.commit();
    return outcome;
}
