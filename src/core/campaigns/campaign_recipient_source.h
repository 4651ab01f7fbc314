// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/recipient_log.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>

// One campaign with the totals of its frozen recipients.
struct CampaignSummary
{
    qint64 id = 0;
    std::optional<QString> nomeCampagna;
    std::optional<QString> oggetto;
    std::optional<QString> stato;
    std::optional<QString> dataInizio;
    std::optional<QString> dataProgrammata;
    int recipients = 0;
    int totalSent = 0;   // INVIATO
    int totalFailed = 0; // FALLITO
    int totalOpened = 0; // sum of IN02_LETTO
    int totalClicked = 0; // sum of IN02_CLICCATO

    static const FieldTable<CampaignSummary> &fields();
};

// Where the copied recipients go: a new folder by name, or an existing one.
struct CopyTarget
{
    std::optional<QString> newFolderName; // set: a new top-level folder with this name
    qint64 existingFolderId = 0;
    QString existingFolderName;
};

struct CopyOutcome
{
    qint64 folderId = 0;
    QString folderName;
    int inserted = 0;
};

// What the recipient log, its copy dialog and the report exports read and write; the screens
// take it in their constructor. Synchronous; errors reach the caller.
class CampaignRecipientSource
{
public:
    virtual ~CampaignRecipientSource() = default;

    // Every stored campaign, newest first.
    virtual QList<CampaignSummary> campaigns() = 0;
    virtual std::optional<CampaignSummary> campaign(qint64 campaignId) = 0;
    // The campaign's recipients in IN02_ID order, with the figures of ST01/ST02.
    virtual QList<RecipientRecord> recipients(qint64 campaignId) = 0;

    // The log's chip counts over all the campaign's recipients, in the order of
    // RecipientLogFilter::keys, by the rules of RecipientLogFilter::passesFilter.
    virtual std::array<int, 6> recipientCounts(qint64 campaignId) = 0;
    // The ids of the campaign's recipients that pass the filter key and the (trimmed) search as
    // RecipientLogFilter::passesFilter and passesSearch decide, in IN02_ID order.
    virtual QList<qint64> listedRecipientIds(qint64 campaignId, const QString &filterKey, const QString &search) = 0;
    // The recipients with these ids, as recipients() reads them, in the ids' order; ids with no
    // row are left out.
    virtual QList<RecipientRecord> recipientsByIds(const QList<qint64> &ids) = 0;

    // Copies the frozen recipients with these ids (the contact each was taken from is not
    // read) into the target folder, skipping blank addresses and, when asked, addresses the
    // folder already holds or this copy already added. A new folder is inserted first and
    // stays (empty) when a later step fails; the contacts go in one transaction.
    virtual CopyOutcome copyToFolder(const CopyTarget &target, const QList<qint64> &recipientIds, bool skipDuplicates) = 0;
};
