// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/recipient_log.h"

#include <QList>
#include <QString>
#include <optional>

class DbHelper;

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
    // Copies the frozen recipients with these ids (the contact each was taken from is not
    // read) into the target folder, skipping blank addresses and, when asked, addresses the
    // folder already holds or this copy already added. A new folder is inserted first and
    // stays (empty) when a later step fails; the contacts go in one transaction.
    virtual CopyOutcome copyToFolder(const CopyTarget &target, const QList<qint64> &recipientIds, bool skipDuplicates) = 0;
};

// The stored campaigns on the main thread's connection; the recipients are read in one
// statement with the figures of their opens and clicks as sub-queries.
class CampaignRecipientStore : public CampaignRecipientSource
{
public:
    explicit CampaignRecipientStore(DbHelper &database);

    QList<CampaignSummary> campaigns() override;
    std::optional<CampaignSummary> campaign(qint64 campaignId) override;
    QList<RecipientRecord> recipients(qint64 campaignId) override;
    CopyOutcome copyToFolder(const CopyTarget &target, const QList<qint64> &recipientIds, bool skipDuplicates) override;

private:
    DbHelper &m_database;
};
