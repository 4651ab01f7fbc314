// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/send_campaign_dao.h"

#include "core/constants/send_states.h"

namespace {

// Moves campaigns and their recipients through their states. markRunning() puts a campaign in
// inCorso, markCompleted() closes it, and reschedule() puts it back to inAttesa, where
// waitingScheduled() finds it. Recipients are read while they are daInviare; once
// setRecipientOutcome() stores another state they drop out, so a later read returns just what is
// left. Apart from suspendInterrupted(), the updates do not test the current state, so the order
// of calls is up to the caller. The helper below turns a missing text into SQL NULL, not an empty
// string.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

}

std::optional<SendCampaignModel> SendCampaignDao::campaign(qint64 campaignId)
{
    return readModel<SendCampaignModel>(db(), QStringLiteral("SELECT * FROM IN01_INVII WHERE IN01_ID = ?"),
                                        {qlonglong(campaignId)});
}

bool SendCampaignDao::campaignExists(qint64 campaignId)
{
    // The query yields 1 for an existing row, so a null scalar means that no row has this id.
    return !db().scalar(QStringLiteral("SELECT 1 FROM IN01_INVII WHERE IN01_ID = ?"), {qlonglong(campaignId)}).isNull();
}

std::optional<MessageModel> SendCampaignDao::message(qint64 messageId)
{
    return readModel<MessageModel>(db(), QStringLiteral("SELECT * FROM ME01_MESSAGGI_INVIATI WHERE ME01_ID = ?"),
                                   {qlonglong(messageId)});
}

std::optional<SenderAccountModel> SendCampaignDao::senderAccount(qint64 accountId)
{
    return readModel<SenderAccountModel>(db(), QStringLiteral("SELECT * FROM AC01_ACCOUNT_MITTENTI WHERE AC01_ID = ?"),
                                         {qlonglong(accountId)});
}

std::optional<qint64> SendCampaignDao::firstSenderAccountId()
{
    // An empty table gives a null scalar, which becomes nullopt instead of id 0.
    const QVariant id = db().scalar(QStringLiteral("SELECT AC01_ID FROM AC01_ACCOUNT_MITTENTI LIMIT 1"));
    if (id.isNull())
        return std::nullopt;
    return id.toLongLong();
}

void SendCampaignDao::markRunning(qint64 campaignId, qint64 accountId, const QString &now)
{
    // COALESCE keeps the first start: a campaign begun at 09:00 and resumed at 11:00 still shows
    // 09:00, while state and sender are overwritten.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = ?, IN01_ID_MITTENTE_AC01 = ?,"
                                " IN01_DATA_INIZIO = COALESCE(IN01_DATA_INIZIO, ?) WHERE IN01_ID = ?"),
                 {CampaignState::inCorso, qlonglong(accountId), now, qlonglong(campaignId)});
}

void SendCampaignDao::setState(qint64 campaignId, const QString &state)
{
    // Just the state changes; start, end and scheduled dates keep their values.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = ? WHERE IN01_ID = ?"), {state, qlonglong(campaignId)});
}

void SendCampaignDao::markCompleted(qint64 campaignId, const QString &now)
{
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = ?, IN01_DATA_FINE = ? WHERE IN01_ID = ?"),
                 {CampaignState::completato, now, qlonglong(campaignId)});
}

void SendCampaignDao::reschedule(qint64 campaignId, const QString &scheduledFor)
{
    // Time and state change in one statement, so the campaign is not seen waiting with its old
    // time.
    db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_DATA_PROGRAMMATA = ?, IN01_STATO = ? WHERE IN01_ID = ?"),
                 {scheduledFor, CampaignState::inAttesa, qlonglong(campaignId)});
}

int SendCampaignDao::suspendInterrupted(const QList<qint64> &runningIds)
{
    // The order follows the placeholders: new state, state to match, then the excluded ids. For
    // running ids 4 and 9 the list is sospeso, inCorso, 4, 9.
    QVariantList args{CampaignState::sospeso, CampaignState::inCorso};
    for (qint64 id : runningIds)
        args << qlonglong(id);
    return db().execute(QStringLiteral("UPDATE IN01_INVII SET IN01_STATO = ? WHERE IN01_STATO = ? AND IN01_ID NOT IN (%1)")
                            .arg(DbConnection::placeholders(int(runningIds.size()))),
                        args);
}

QList<SendContactSnapshotModel> SendCampaignDao::recipientsToSend(DbConnection &db, qint64 campaignId)
{
    return readModels<SendContactSnapshotModel>(
        db,
        QStringLiteral("SELECT * FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ? AND IN02_STATO_INVIO = ? ORDER BY IN02_ID"),
        {qlonglong(campaignId), RecipientState::daInviare});
}

int SendCampaignDao::countRecipientsToSend(qint64 campaignId)
{
    // The conditions are those of recipientsToSend(), so both agree while the rows stay unchanged.
    return db().scalar(QStringLiteral("SELECT COUNT(*) FROM IN02_CONTATTI_INVIO WHERE IN02_ID_INVIO_IN01 = ? AND IN02_STATO_INVIO = ?"),
                       {qlonglong(campaignId), RecipientState::daInviare})
        .toInt();
}

void SendCampaignDao::setRecipientOutcome(qint64 recipientId, const QString &state, const std::optional<QString> &detail,
                                          const QString &now)
{
    // A missing detail writes NULL and so clears an earlier error text; the date is set whatever
    // the state.
    db().execute(QStringLiteral("UPDATE IN02_CONTATTI_INVIO SET IN02_STATO_INVIO = ?, IN02_DETTAGLIO_ERRORE = ?,"
                                " IN02_DATA_INVIO = ? WHERE IN02_ID = ?"),
                 {state, textOrNull(detail), now, qlonglong(recipientId)});
}

QSet<QString> SendCampaignDao::blockedAddresses(DbConnection &db)
{
    const DbRows rows = db.rawQuery(QStringLiteral("SELECT DISTINCT LOWER(TRIM(CO01_EMAIL)) AS email FROM CO01_CONTATTI"
                                                     " WHERE CO01_ID_CARTELLA_CA01 IN (?, ?)"),
                                      {SystemFolders::blockListFolderId, SystemFolders::newRemovalsFolderId});
    QSet<QString> addresses;
    addresses.reserve(rows.size());
    // SQLite folds ASCII only: fold again so that the set and the recipients compare alike.
    for (const DbRow &row : rows) {
        // SQL LOWER leaves "È" as it is, while toLower() makes it "è"; trimmed() also drops tabs
        // and line breaks, which SQL TRIM keeps.
        const QString address = row.value(QStringLiteral("email")).toString().trimmed().toLower();
        // A NULL or blank address arrives here as empty text and is left out.
        if (!address.isEmpty())
            addresses.insert(address);
    }
    return addresses;
}

QList<SendCampaignModel> SendCampaignDao::waitingScheduled()
{
    // The scheduled time is not compared with the clock, so campaigns due later are returned too.
    return readModels<SendCampaignModel>(
        db(), QStringLiteral("SELECT * FROM IN01_INVII WHERE IN01_STATO = ? AND IN01_DATA_PROGRAMMATA IS NOT NULL"),
        {CampaignState::inAttesa});
}

int SendCampaignDao::countWaiting()
{
    // Campaigns without a scheduled time count as well, so this can exceed the size of
    // waitingScheduled().
    return db().scalar(QStringLiteral("SELECT COUNT(*) AS n FROM IN01_INVII WHERE IN01_STATO = ?"), {CampaignState::inAttesa})
        .toInt();
}
