// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaigns_toolbar.h"

#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

using AppIcons::Glyph;

}

// Draws the row above the campaign list and passes its clicks on as signals. It keeps no count or
// sync state: the owner calls render() with the current numbers after each change. The constructor
// leaves the count, the group button's text and the sync button's icon blank, so a first render()
// is needed before the row is shown.
CampaignsToolbar::CampaignsToolbar(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QLabel *title = campaignTextLabel(I18n::tr(QStringLiteral("Campagne & Statistiche")), false);
    QFont font = title->font();
    font.setBold(true);
    font.setPixelSize(22);
    title->setFont(font);
    row->addWidget(title);

    m_selectionChip = new QFrame;
    m_selectionChip->setObjectName(QStringLiteral("selectionChip"));
    auto *chip = new QHBoxLayout(m_selectionChip);
    chip->setContentsMargins(10, 2, 4, 2);
    m_selectionCount = campaignTextLabel({}, false);
    chip->addWidget(m_selectionCount);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearSelection"));
    clear->setAutoRaise(true);
    clear->setIcon(AppIcons::icon(Glyph::close, AppTheme::color(AppColors::quietGlyph), 18));
    connect(clear, &QToolButton::clicked, this, &CampaignsToolbar::clearSelectionRequested);
    chip->addWidget(clear);
    row->addWidget(m_selectionChip);
    m_groupButton = AppButtons::accent({}, AppIcons::icon(Glyph::folder, AppTheme::onHeaderColor(), 18));
    m_groupButton->setObjectName(QStringLiteral("groupSelectionButton"));
    connect(m_groupButton, &QPushButton::clicked, this, &CampaignsToolbar::groupSelectionRequested);
    row->addWidget(m_groupButton);
    // Takes up the free width, which keeps the sync button at the right edge whether or not the
    // chip is visible.
    row->addStretch(1);
    m_syncAll = new QToolButton;
    m_syncAll->setObjectName(QStringLiteral("syncAllButton"));
    m_syncAll->setIconSize(QSize(22, 22));
    connect(m_syncAll, &QToolButton::clicked, this, &CampaignsToolbar::syncAllRequested);
    row->addWidget(m_syncAll);
}

// `syncing` and `syncingAll` both block the sync button, but the hourglass is kept for a sync of
// all. During a sync of one campaign the usual icon stays, in the duller colour.
void CampaignsToolbar::render(int count, bool syncing, bool syncingAll)
{
    const QString number = QString::number(count);
    m_selectionChip->setVisible(count > 0);
    m_groupButton->setVisible(count > 0);
    m_selectionCount->setText(I18n::tr(QStringLiteral("{count} selezionate"), {{QStringLiteral("count"), number}}));
    m_groupButton->setText(I18n::tr(QStringLiteral("Raggruppa ({count})"), {{QStringLiteral("count"), number}}));
    // A group is made from two campaigns or more. With one picked, the button shows "Raggruppa
    // (1)" but cannot be pressed; with none it is hidden along with the chip.
    m_groupButton->setEnabled(count >= 2);
    const bool busy = syncing || syncingAll;
    m_syncAll->setEnabled(!busy);
    m_syncAll->setToolTip(busy ? I18n::tr(QStringLiteral("Sincronizzazione statistiche in corso..."))
                               : I18n::tr(QStringLiteral("Sincronizza statistiche di tutte le campagne")));
    m_syncAll->setIcon(AppIcons::icon(syncingAll ? Glyph::hourglass : Glyph::sync,
                                      AppTheme::color(busy ? AppColors::hint : AppColors::accent), 22));
}
