// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_recipient_source.h"

class DbHelper;

// The stored campaigns on the main thread's connection. The recipients are read with the
// figures of their opens and clicks as sub-queries; the log's counts and listings are worked out
// in SQL, so the log reads only the rows it shows.
class CampaignRecipientStore : public CampaignRecipientSource
{
public:
    explicit CampaignRecipientStore(DbHelper &database);

    QList<CampaignSummary> campaigns() override;
    std::optional<CampaignSummary> campaign(qint64 campaignId) override;
    QList<RecipientRecord> recipients(qint64 campaignId) override;
    std::array<int, 6> recipientCounts(qint64 campaignId) override;
    QList<qint64> listedRecipientIds(qint64 campaignId, const QString &filterKey, const QString &search) override;
    QList<RecipientRecord> recipientsByIds(const QList<qint64> &ids) override;
    CopyOutcome copyToFolder(const CopyTarget &target, const QList<qint64> &recipientIds, bool skipDuplicates) override;

private:
    DbHelper &m_database;
};
