// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_list.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStackedWidget>
#include <optional>

class CampaignCard;
class CampaignGroupCard;
class CampaignTitle;
class QFrame;
class QLabel;
class QVBoxLayout;

// The campaigns list: a spinner while the list is read, a line when there is no campaign, else a
// scrolling column of the group cards, then the cards of the campaigns outside any group.
class CampaignCardList : public QStackedWidget
{
    Q_OBJECT
public:
    // What the screen has picked, as the cards show it.
    struct Marks
    {
        bool loading = false;
        QSet<qint64> expandedGroupIds;
        std::optional<qint64> openGroupId;
        std::optional<qint64> openCampaignId;
        QList<qint64> selectedCampaignIds;
        bool compact = false;
    };

    explicit CampaignCardList(QWidget *parent = nullptr);

    void render(const CampaignList &list, const Marks &marks);
    CampaignCard *card(qint64 campaignId) const { return m_cards.value(campaignId); }
    QFrame *groupCard(qint64 groupId) const;
    QLabel *emptyText() const { return m_emptyText; }

Q_SIGNALS:
    void campaignTapped(qint64 campaignId, bool toggle);
    void removeFromGroupRequested(qint64 campaignId);
    void groupSelected(qint64 groupId);
    void groupToggled(qint64 groupId);
    void dissolveGroupRequested(qint64 groupId);
    // A card's title was made: the screen renames campaigns and groups through it.
    void titleAdded(CampaignTitle *title);

private:
    void addCampaignCard(CampaignCard *card);

    QLabel *m_emptyText;
    QVBoxLayout *m_listLayout;
    QHash<qint64, CampaignCard *> m_cards;
    QHash<qint64, CampaignGroupCard *> m_groupCards;
    QString m_listShape; // the list's structure last drawn: a new one is laid out again
};
