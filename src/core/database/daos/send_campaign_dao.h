// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/database/models/message_model.h"
#include "core/database/models/send_campaign_model.h"
#include "core/database/models/send_contact_snapshot_model.h"
#include "core/database/models/sender_account_model.h"

#include <QList>
#include <QSet>
#include <optional>

// The campaign rows as sending and scheduling read and move them: IN01_INVII with its
// recipients (IN02_CONTATTI_INVIO), its message (ME01_MESSAGGI_INVIATI) and its sender account.
// Every write is one statement, committed when it returns.
class SendCampaignDao
{
public:
    explicit SendCampaignDao(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    std::optional<SendCampaignModel> campaign(qint64 campaignId);
    bool campaignExists(qint64 campaignId);
    std::optional<MessageModel> message(qint64 messageId);
    std::optional<SenderAccountModel> senderAccount(qint64 accountId);
    // The first sender account the table gives (no order): the fall-back of a campaign without one.
    std::optional<qint64> firstSenderAccountId();

    // IN_CORSO with the account that sends it; the start date only when it has none yet.
    void markRunning(qint64 campaignId, qint64 accountId, const QString &now);
    void setState(qint64 campaignId, const QString &state);
    void markCompleted(qint64 campaignId, const QString &now);
    // IN_ATTESA at the new time.
    void reschedule(qint64 campaignId, const QString &scheduledFor);
    // Campaigns left IN_CORSO by a process that ended while sending become SOSPESO, except the
    // ones whose loop runs in this process. Returns how many changed.
    int suspendInterrupted(const QList<qint64> &runningIds);

    // Recipients still DA_INVIARE, in IN02_ID order.
    QList<SendContactSnapshotModel> recipientsToSend(qint64 campaignId) { return recipientsToSend(db(), campaignId); }
    static QList<SendContactSnapshotModel> recipientsToSend(DbConnection &db, qint64 campaignId);
    int countRecipientsToSend(qint64 campaignId);
    void setRecipientOutcome(qint64 recipientId, const QString &state, const std::optional<QString> &detail,
                             const QString &now);
    // The addresses of the block-list and new-removals folders, trimmed and lower-cased.
    QSet<QString> blockedAddresses() { return blockedAddresses(db()); }
    static QSet<QString> blockedAddresses(DbConnection &db);

    // IN_ATTESA campaigns with a scheduled time, in the table's own order.
    QList<SendCampaignModel> waitingScheduled();
    int countWaiting();

private:
    DbConnection &db() { return m_helper.database(); }

    DbHelper &m_helper;
};
