// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/campaign_rows.h"

#include <QUuid>

namespace CampaignRows {

namespace {

// Fills a temporary database with accounts, messages, campaigns and recipients, then reads back
// the state a run left in them. The rows build on each other: a campaign takes the id of its
// message and optionally of an account, and recipients take the id of their campaign, so the
// helpers are called in that order and each returns the ids for the next step. Optional values
// that are not set are stored as NULL.
QVariant orNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QString freshGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

}

// The path can be built here because m_dir is declared before m_path. The helper is declared last,
// so it is destroyed before the temporary directory is removed.
TestDatabase::TestDatabase()
    : m_path(m_dir.filePath(QStringLiteral("corvane.db")))
{
    // The lambda captures this local copy and so does not depend on the TestDatabase object.
    const QString path = m_path;
    m_helper = std::make_unique<DbHelper>([path] { return std::optional<QString>(path); });
    // Contacts go first because each one names its folder. Only folders with positive ids are
    // deleted, so the built-in ones, such as -3 and -4, stay available to addContact.
    db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    db().execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
}

qint64 addAccount(DbConnection &db, const Account &account)
{
    // TLS is fixed at 0, and the port is 0 unless the caller sets it, so a test that connects to a
    // server must fill it in.
    return db.insert(QStringLiteral("AC01_ACCOUNT_MITTENTI"),
                     {{QStringLiteral("AC01_NOME_CONFIGURAZIONE"), account.name},
                      {QStringLiteral("AC01_TIPO_CONNESSIONE"), account.kind},
                      {QStringLiteral("AC01_NOME_MITTENTE"), QStringLiteral("Corvane News")},
                      {QStringLiteral("AC01_EMAIL_MITTENTE"), account.senderEmail},
                      {QStringLiteral("AC01_SERVER_SMTP"), account.host},
                      {QStringLiteral("AC01_PORTA_SMTP"), account.port},
                      {QStringLiteral("AC01_API_KEY"), QStringLiteral("key")},
                      {QStringLiteral("AC01_SSL_TLS"), 0},
                      {QStringLiteral("AC01_RITARDO_INVIO_MS"), account.delayMs},
                      {QStringLiteral("AC01_LIMITE_ORARIO"), account.hourlyLimit},
                      {QStringLiteral("AC01_VERIFICATO"), account.verified}});
}

qint64 addMessage(DbConnection &db, const QString &subject, const QString &html)
{
    // The fixed creation date keeps the row the same on each run.
    return db.insert(QStringLiteral("ME01_MESSAGGI_INVIATI"),
                     {{QStringLiteral("ME01_OGGETTO"), subject},
                      {QStringLiteral("ME01_CORPO_HTML"), html},
                      {QStringLiteral("ME01_DATA_CREAZIONE"), QStringLiteral("2025-03-05T09:00:00.000")}});
}

qint64 addCampaign(DbConnection &db, const Campaign &campaign)
{
    return db.insert(QStringLiteral("IN01_INVII"),
                     {{QStringLiteral("IN01_ID_MESSAGGIO_ME01"), campaign.messageId},
                      {QStringLiteral("IN01_ID_MITTENTE_AC01"),
                       campaign.accountId ? QVariant(qlonglong(*campaign.accountId)) : QVariant()},
                      {QStringLiteral("IN01_GUID"), orNull(campaign.guid)},
                      {QStringLiteral("IN01_NOME_CAMPAGNA"), campaign.name},
                      {QStringLiteral("IN01_STATO"), campaign.state},
                      {QStringLiteral("IN01_DATA_PROGRAMMATA"), orNull(campaign.scheduledFor)},
                      {QStringLiteral("IN01_TRACCIA_LETTURE"), campaign.trackOpens ? 1 : 0},
                      {QStringLiteral("IN01_TRACCIA_CLICK"), campaign.trackClicks ? 1 : 0},
                      {QStringLiteral("IN01_TRACKING_SOLO_CONSENSO"), campaign.consentOnly ? 1 : 0}});
}

QList<qint64> addRecipients(DbConnection &db, qint64 campaignId, const QList<Recipient> &recipients)
{
    return db.transaction([&](DbConnection &conn) {
        QList<qint64> ids;
        for (const Recipient &r : recipients) {
            // nullGuid wins over a given guid. Otherwise the given one is used, or a fresh one
            // when none is set.
            const QVariant guid = r.nullGuid ? QVariant() : QVariant(r.guid.value_or(freshGuid()));
            // A null name or place becomes NULL, while an empty but non-null string is stored as
            // empty text, so tests can cover both.
            ids << conn.insert(QStringLiteral("IN02_CONTATTI_INVIO"),
                               {{QStringLiteral("IN02_ID_INVIO_IN01"), campaignId},
                                {QStringLiteral("IN02_GUID"), guid},
                                {QStringLiteral("IN02_EMAIL"), r.email},
                                {QStringLiteral("IN02_NOME"), r.nome.isNull() ? QVariant() : QVariant(r.nome)},
                                {QStringLiteral("IN02_LOCALITA"), r.localita.isNull() ? QVariant() : QVariant(r.localita)},
                                {QStringLiteral("IN02_CONSENSO_TRACKING"), r.trackingConsent}});
        }
        return ids;
    });
}

QList<qint64> addNumberedRecipients(DbConnection &db, qint64 campaignId, int n)
{
    // Numbering starts at 0, so n = 3 gives user0 to user2; n = 0 gives an empty list.
    QList<Recipient> recipients;
    for (int i = 0; i < n; ++i)
        recipients.append({.email = QStringLiteral("user%1@example.test").arg(i)});
    return addRecipients(db, campaignId, recipients);
}

void addContact(DbConnection &db, const QString &email, qint64 folder)
{
    db.insert(QStringLiteral("CO01_CONTATTI"),
              {{QStringLiteral("CO01_EMAIL"), email}, {QStringLiteral("CO01_ID_CARTELLA_CA01"), folder}});
}

QList<Outcome> outcomes(DbConnection &db, qint64 campaignId)
{
    QList<Outcome> result;
    // Ordering by id lists the rows in the order they were added, so they can be matched with the
    // ids from addRecipients. The error detail and the send date stay QVariant, which lets a test
    // tell NULL from empty text.
    const DbRows rows = db.rawQuery(QStringLiteral("SELECT IN02_ID, IN02_EMAIL, IN02_STATO_INVIO, IN02_DETTAGLIO_ERRORE,"
                                                   " IN02_DATA_INVIO FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ?"
                                                   " ORDER BY IN02_ID"),
                                    {campaignId});
    for (const DbRow &row : rows)
        result.append({row.value(QStringLiteral("IN02_ID")).toLongLong(), row.value(QStringLiteral("IN02_EMAIL")).toString(),
                       row.value(QStringLiteral("IN02_STATO_INVIO")).toString(),
                       row.value(QStringLiteral("IN02_DETTAGLIO_ERRORE")), row.value(QStringLiteral("IN02_DATA_INVIO"))});
    return result;
}

QString campaignState(DbConnection &db, qint64 campaignId)
{
    return campaignValue(db, campaignId, QStringLiteral("IN01_STATO")).toString();
}

QVariant campaignValue(DbConnection &db, qint64 campaignId, const QString &column)
{
    // A placeholder can bind a value but not a column name, so the column goes into the SQL text
    // after checkIdentifier, and only the id is bound.
    return db.scalar(QStringLiteral("SELECT %1 FROM IN01_INVII WHERE IN01_ID = ?").arg(DbConnection::checkIdentifier(column)),
                     {campaignId});
}

}
