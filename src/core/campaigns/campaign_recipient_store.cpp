// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_recipient_store.h"

#include "core/database/db_helper.h"
#include "core/database/models/person_fields.h"

#include <QSet>

namespace {

std::optional<QString> optionalText(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// The personal columns a copied contact takes from its recipient copy, by the name both
// tables share after their prefix, in the contact's column order.
const QStringList &copiedColumns()
{
#define CORVANE_COLUMN_SUFFIX(member, kind, suffix, ...) QStringLiteral(suffix),
    static const QStringList columns = QStringList{CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_COLUMN_SUFFIX)}
        + QStringList{QStringLiteral("EMAIL")} + QStringList{CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_COLUMN_SUFFIX)}
        + QStringList{QStringLiteral("OPT_IN"), QStringLiteral("CONSENSO_GDPR"), QStringLiteral("CONSENSO_TRACKING"),
                      QStringLiteral("DATA_CONSENSO")}
        + QStringList{CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_COLUMN_SUFFIX)};
#undef CORVANE_COLUMN_SUFFIX
    return columns;
}

const QString campaignColumns = QStringLiteral(
    "SELECT c.IN01_ID, c.IN01_NOME_CAMPAGNA, m.ME01_OGGETTO, c.IN01_STATO, c.IN01_DATA_INIZIO,"
    " c.IN01_DATA_PROGRAMMATA,"
    " (SELECT COUNT(*) FROM IN02_CONTATTI_INVIO r WHERE r.IN02_ID_INVIO_IN01 = c.IN01_ID),"
    " (SELECT COUNT(*) FROM IN02_CONTATTI_INVIO r WHERE r.IN02_ID_INVIO_IN01 = c.IN01_ID"
    "  AND r.IN02_STATO_INVIO = 'INVIATO'),"
    " (SELECT COUNT(*) FROM IN02_CONTATTI_INVIO r WHERE r.IN02_ID_INVIO_IN01 = c.IN01_ID"
    "  AND r.IN02_STATO_INVIO = 'FALLITO'),"
    " (SELECT COALESCE(SUM(r.IN02_LETTO), 0) FROM IN02_CONTATTI_INVIO r WHERE r.IN02_ID_INVIO_IN01 = c.IN01_ID),"
    " (SELECT COALESCE(SUM(r.IN02_CLICCATO), 0) FROM IN02_CONTATTI_INVIO r WHERE r.IN02_ID_INVIO_IN01 = c.IN01_ID)"
    " FROM IN01_INVII c LEFT JOIN ME01_MESSAGGI_INVIATI m ON m.ME01_ID = c.IN01_ID_MESSAGGIO_ME01");

QList<CampaignSummary> readCampaigns(DbConnection &db, const QString &sql, const QVariantList &args)
{
    QList<CampaignSummary> result;
    DbCursor cursor = db.cursor(sql, args);
    while (cursor.next()) {
        CampaignSummary row;
        row.id = cursor.value(0).toLongLong();
        row.nomeCampagna = optionalText(cursor.value(1));
        row.oggetto = optionalText(cursor.value(2));
        row.stato = optionalText(cursor.value(3));
        row.dataInizio = optionalText(cursor.value(4));
        row.dataProgrammata = optionalText(cursor.value(5));
        row.recipients = cursor.value(6).toInt();
        row.totalSent = cursor.value(7).toInt();
        row.totalFailed = cursor.value(8).toInt();
        row.totalOpened = cursor.value(9).toInt();
        row.totalClicked = cursor.value(10).toInt();
        result.append(row);
    }
    return result;
}

}

CampaignRecipientStore::CampaignRecipientStore(DbHelper &database)
    : m_database(database)
{
}

QList<CampaignSummary> CampaignRecipientStore::campaigns()
{
    return readCampaigns(m_database.database(), campaignColumns + QStringLiteral(" ORDER BY c.IN01_ID DESC"), {});
}

std::optional<CampaignSummary> CampaignRecipientStore::campaign(qint64 campaignId)
{
    const QList<CampaignSummary> rows =
        readCampaigns(m_database.database(), campaignColumns + QStringLiteral(" WHERE c.IN01_ID = ?"), {campaignId});
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<RecipientRecord> CampaignRecipientStore::recipients(qint64 campaignId)
{
    static const QString sql = QStringLiteral(
        "SELECT IN02_ID, IN02_EMAIL, IN02_NOME, IN02_COGNOME, IN02_RAGIONE_SOCIALE, IN02_STATO_INVIO,"
        " IN02_DETTAGLIO_ERRORE, IN02_DATA_INVIO, IN02_DATA_LETTURA, IN02_DATA_CLICK,"
        " COALESCE(IN02_LETTO, 0), COALESCE(IN02_CLICCATO, 0),"
        " (SELECT COUNT(*) FROM ST01_APERTURE WHERE ST01_ID_CONTATTO_INVIO_IN02 = IN02_ID),"
        " (SELECT COUNT(*) FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID),"
        " (SELECT MIN(ST01_DATA_APERTURA) FROM ST01_APERTURE WHERE ST01_ID_CONTATTO_INVIO_IN02 = IN02_ID),"
        " (SELECT MIN(ST02_DATA_CLICK) FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID),"
        " (SELECT ST02_URL_CLICCATO FROM ST02_CLICK WHERE ST02_ID_CONTATTO_INVIO_IN02 = IN02_ID"
        "  ORDER BY ST02_ID ASC LIMIT 1)"
        " FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ? ORDER BY IN02_ID ASC");
    QList<RecipientRecord> records;
    DbCursor cursor = m_database.database().cursor(sql, {campaignId});
    while (cursor.next()) {
        RecipientRecord &record = records.emplaceBack();
        record.id = cursor.value(0).toLongLong();
        record.email = optionalText(cursor.value(1));
        record.nome = optionalText(cursor.value(2));
        record.cognome = optionalText(cursor.value(3));
        record.ragioneSociale = optionalText(cursor.value(4));
        record.stato = optionalText(cursor.value(5));
        record.errore = optionalText(cursor.value(6));
        record.data = optionalText(cursor.value(7));
        record.dataLettura = optionalText(cursor.value(8));
        record.dataClick = optionalText(cursor.value(9));
        record.letto = cursor.value(10).toInt();
        record.cliccato = cursor.value(11).toInt();
        record.countAperture = cursor.value(12).toInt();
        record.countClick = cursor.value(13).toInt();
        record.dataPrimaApertura = optionalText(cursor.value(14));
        record.dataPrimoClick = optionalText(cursor.value(15));
        record.primoUrlCliccato = optionalText(cursor.value(16));
    }
    return records;
}

CopyOutcome CampaignRecipientStore::copyToFolder(const CopyTarget &target, const QList<qint64> &recipientIds,
                                                 bool skipDuplicates)
{
    DbConnection &db = m_database.database();
    CopyOutcome outcome;
    if (target.newFolderName) {
        outcome.folderName = target.newFolderName->trimmed();
        outcome.folderId = db.insert(QStringLiteral("CA01_CARTELLE"),
                                     {{QStringLiteral("CA01_NOME"), outcome.folderName},
                                      {QStringLiteral("CA01_ICONA"), QStringLiteral("folder")}});
    } else {
        outcome.folderId = target.existingFolderId;
        outcome.folderName = target.existingFolderName;
    }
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
    if (skipDuplicates) {
        const DbRows stored = db.rawQuery(
            QStringLiteral("SELECT CO01_EMAIL FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"), {outcome.folderId});
        for (const DbRow &row : stored) {
            const QString address = row.value(QStringLiteral("CO01_EMAIL")).toString().trimmed().toLower();
            if (!address.isEmpty())
                known.insert(address);
        }
    }

    DbBatch batch = db.batch();
    for (const DbRow &snapshot : snapshots) {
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
        contact.insert(QStringLiteral("CO01_EMAIL"), email);
        auto orDefault = [&](const char *column, int fallback) {
            const QString name = QStringLiteral("CO01_") + QLatin1String(column);
            if (contact.value(name).isNull())
                contact.insert(name, fallback);
        };
        orDefault("OPT_IN", 1);
        orDefault("CONSENSO_GDPR", 0);
        orDefault("CONSENSO_TRACKING", 0);
        contact.insert(QStringLiteral("CO01_SELEZIONATO"), 0);
        batch.insert(QStringLiteral("CO01_CONTATTI"), contact);
        ++outcome.inserted;
    }
    batch.commit();
    return outcome;
}
