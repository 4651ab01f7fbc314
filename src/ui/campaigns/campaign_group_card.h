// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_list.h"

#include <QFrame>
#include <QList>

class CampaignCard;
class CampaignTitle;

// A group in the campaigns list: a header with the fold arrow, the renamable name, the group's
// totals as count badges and its options menu; when unfolded, the cards of its campaigns.
class CampaignGroupCard : public QFrame
{
    Q_OBJECT
public:
    CampaignGroupCard(const CampaignGroupRow &group, const QList<CampaignRow> &campaigns, bool selected, bool expanded,
                      QWidget *parent = nullptr);

    CampaignTitle *title() const { return m_title; }
    // The cards of the group's campaigns, in order; none while the group is folded.
    const QList<CampaignCard *> &campaignCards() const { return m_campaignCards; }

Q_SIGNALS:
    void selectRequested(qint64 groupId);
    void toggleRequested(qint64 groupId);
    void dissolveRequested(qint64 groupId);

private:
    CampaignTitle *m_title = nullptr;
    QList<CampaignCard *> m_campaignCards;
};
