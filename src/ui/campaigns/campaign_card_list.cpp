// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_card_list.h"

#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/campaigns/campaign_group_card.h"
#include "ui/widgets/busy_spinner.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// Shows the campaigns as a stack of three pages and rebuilds the cards only when needed. Each
// render sorts the rows into groups and singles, sums up the structure in a string, and lays the
// column out again if that string differs from the last one. It then passes current figures and
// marks to the campaign cards, new or kept. The signals of the cards are passed on to the owner,
// which is expected to call render again with new marks.
CampaignCardList::CampaignCardList(QWidget *parent)
    : QStackedWidget(parent)
{
    // The order of the addWidget calls fixes the page indexes render uses: 0 spinner, 1 empty
    // text, 2 cards.
    auto *spinnerPage = new QWidget;
    (new QVBoxLayout(spinnerPage))->addWidget(new BusySpinner, 0, Qt::AlignCenter);
    addWidget(spinnerPage);
    m_emptyText = campaignTextLabel(I18n::tr(QStringLiteral("Nessuna campagna creata finora.")));
    m_emptyText->setAlignment(Qt::AlignCenter);
    addWidget(m_emptyText);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    m_listLayout = new QVBoxLayout(body);
    m_listLayout->setContentsMargins(0, 0, 6, 0);
    m_listLayout->setSpacing(10);
    // Keeps the cards at the top; it stays the last item, and render inserts before it.
    m_listLayout->addStretch(1);
    scroll->setWidget(body);
    addWidget(scroll);
}

// Defined here because turning the card into a QFrame needs its full class, which the header only
// declares. Null for a group without a card.
QFrame *CampaignCardList::groupCard(qint64 groupId) const
{
    return m_groupCards.value(groupId);
}

// Shared by grouped and single cards; being in m_cards is what gets a card its updates at the end
// of render.
void CampaignCardList::addCampaignCard(CampaignCard *card)
{
    connect(card, &CampaignCard::tapped, this, &CampaignCardList::campaignTapped);
    Q_EMIT titleAdded(card->title());
    m_cards.insert(card->id(), card);
}

void CampaignCardList::render(const CampaignList &list, const Marks &marks)
{
    // Loading wins over a filled list, and groups without any campaign still show the empty text.
    setCurrentIndex(marks.loading ? 0 : list.campaigns.isEmpty() ? 1 : 2);
    // Groups first, by name; then the single campaigns. A campaign whose group is not listed
    // counts as single.
    QHash<qint64, QList<CampaignRow>> byGroup;
    QList<CampaignRow> singles;
    QSet<qint64> groupIds;
    for (const CampaignGroupRow &group : list.groups)
        groupIds.insert(group.id);
    for (const CampaignRow &row : list.campaigns) {
        if (row.idGruppo && groupIds.contains(*row.idGruppo))
            byGroup[*row.idGruppo] << row;
        else
            singles << row;
    }
    // What the list looks like beyond the cards' own content: laid out again only when it changed.
    QString shape;
    for (const CampaignGroupRow &group : list.groups) {
        // Group 7, expanded and open, named News, with campaign 12 at 5 sent, 2 read, 0 clicks and
        // 1 failed gives "g7+*News[12:5:2:0:1,]". The figures are included because a group card
        // receives its rows only when built.
        shape += QStringLiteral("g%1%2%3%4[").arg(group.id)
                     .arg(marks.expandedGroupIds.contains(group.id) ? QLatin1Char('+') : QLatin1Char('-'))
                     .arg(marks.openGroupId == group.id ? QLatin1Char('*') : QLatin1Char(' '))
                     .arg(group.nome.value_or(QString()));
        for (const CampaignRow &row : byGroup.value(group.id))
            shape += QStringLiteral("%1:%2:%3:%4:%5,").arg(row.id).arg(row.inviati).arg(row.letture.value_or(0))
                         .arg(row.click.value_or(0)).arg(row.falliti);
        shape += QLatin1Char(']');
    }
    for (const CampaignRow &row : singles)
        shape += QStringLiteral("s%1,").arg(row.id);
    if (list.campaigns.isEmpty())
        shape.clear();
    if (shape != m_listShape) {
        m_listShape = shape;
        // Emptied before the widgets go, so that no lookup returns a card due for deletion.
        m_cards.clear();
        m_groupCards.clear();
        // Stops at one item, the closing stretch.
        while (m_listLayout->count() > 1) {
            QLayoutItem *item = m_listLayout->takeAt(0);
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        if (!list.campaigns.isEmpty()) {
            int at = 0;
            for (const CampaignGroupRow &group : list.groups) {
                auto *card = new CampaignGroupCard(group, byGroup.value(group.id), marks.openGroupId == group.id,
                                                   marks.expandedGroupIds.contains(group.id));
                connect(card, &CampaignGroupCard::selectRequested, this, &CampaignCardList::groupSelected);
                connect(card, &CampaignGroupCard::toggleRequested, this, &CampaignCardList::groupToggled);
                connect(card, &CampaignGroupCard::dissolveRequested, this, &CampaignCardList::dissolveGroupRequested);
                Q_EMIT titleAdded(card->title());
                for (CampaignCard *campaignCard : card->campaignCards()) {
                    // Only cards inside a group are connected to this signal; the singles below
                    // are not.
                    connect(campaignCard, &CampaignCard::removeFromGroupRequested, this,
                            &CampaignCardList::removeFromGroupRequested);
                    addCampaignCard(campaignCard);
                }
                m_groupCards.insert(group.id, card);
                m_listLayout->insertWidget(at++, card);
            }
            for (const CampaignRow &row : singles) {
                auto *card = new CampaignCard(row.id, false);
                addCampaignCard(card);
                m_listLayout->insertWidget(at++, card);
            }
        }
    }
    // Runs on each call, so a changed selection or compact mode reaches the existing cards without
    // a rebuild.
    for (const CampaignRow &row : list.campaigns) {
        if (CampaignCard *card = m_cards.value(row.id))
            card->render(row, {marks.selectedCampaignIds.contains(row.id), marks.openCampaignId == row.id, marks.compact});
    }
}
