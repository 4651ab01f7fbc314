// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_group_card.h"

#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

}

// Builds a whole group card in its constructor, as a snapshot: selection, folding and totals are
// fixed from then on, and showing others takes a new card. The header is one flat button holding
// the arrow, the title, the total badges and the options menu; the cards of the campaigns follow
// below it when the group is unfolded. User actions leave as signals with the group's id. Those
// inner cards are created without data, so whoever builds the group must go through
// campaignCards() and call render() on them.
CampaignGroupCard::CampaignGroupCard(const CampaignGroupRow &group, const QList<CampaignRow> &campaigns, bool selected,
                                     bool expanded, QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("groupCard_%1").arg(group.id));
    // The selector names this one object, so the border and fill do not spread to the campaign
    // cards and badges inside.
    setStyleSheet(QStringLiteral("#%1 { border: %2; border-radius: 12px; background: %3; }")
                      .arg(objectName(),
                           selected ? QStringLiteral("2px solid %1").arg(AppTheme::css(AppTheme::color(AppColors::selectedGroup)))
                                    : QStringLiteral("1px solid %1").arg(AppTheme::css(AppTheme::borderColor(this))),
                           AppTheme::css(AppTheme::cardBackgroundColor(this))));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 8, 12, 8);
    auto *header = new QPushButton;
    header->setObjectName(QStringLiteral("groupHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    // The id is copied into the lambda because group is a reference that may be gone by the time
    // of the click. The same holds for the other two lambdas.
    connect(header, &QPushButton::clicked, this, [this, id = group.id] { Q_EMIT selectRequested(id); });
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("groupToggle"));
    toggle->setAutoRaise(true);
    toggle->setIcon(AppIcons::icon(expanded ? Glyph::chevronDown : Glyph::chevronRight, AppTheme::color(AppColors::quietGlyph), 18));
    // The arrow is a button of its own inside the header and consumes its clicks, so folding does
    // not also select the group. Presses on the plain labels pass through to the header.
    connect(toggle, &QToolButton::clicked, this, [this, id = group.id] { Q_EMIT toggleRequested(id); });
    row->addWidget(toggle);
    auto *folder = new QLabel;
    folder->setPixmap(AppIcons::pixmap(Glyph::folder, AppTheme::color(AppColors::selectedGroup), 20));
    row->addWidget(folder);
    m_title = new CampaignTitle(QStringLiteral("group_%1").arg(group.id), false, true);
    // The fallback applies to a group without a name value.
    m_title->setName(group.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))));
    row->addWidget(m_title, 1);
    // The totals are summed over the given campaigns even when the group is folded. With 120 and
    // 80 sent, and 30 opens on the first but none recorded on the second, the badges read 200 and
    // 30.
    int sent = 0, opens = 0, clicks = 0, failed = 0;
    for (const CampaignRow &each : campaigns) {
        sent += each.inviati;
        opens += each.letture.value_or(0);
        clicks += each.click.value_or(0);
        failed += each.falliti;
    }
    // Pairs a number with the {count} placeholder used by the five tooltips below.
    auto count = [](int value) { return std::pair{QStringLiteral("count"), QString::number(value)}; };
    row->addWidget(campaignBadge(AppColors::selectedGroup, int(campaigns.size()), Glyph::folder,
                                 I18n::tr(QStringLiteral("{count} campagne nel gruppo"), {count(int(campaigns.size()))})));
    row->addWidget(campaignBadge(AppColors::campaignDone, sent, Glyph::check,
                                 I18n::tr(QStringLiteral("Totale Inviate: {count}"), {count(sent)})));
    row->addWidget(campaignBadge(AppColors::campaignOpens, opens, Glyph::eye,
                                 I18n::tr(QStringLiteral("Totale Letture: {count}"), {count(opens)})));
    row->addWidget(campaignBadge(AppColors::campaignClicks, clicks, Glyph::cursorClick,
                                 I18n::tr(QStringLiteral("Totale Click: {count}"), {count(clicks)})));
    // The failure badge turns red from the first failure; at zero it keeps the idle colour, as on
    // a single card.
    row->addWidget(campaignBadge(failed > 0 ? AppColors::danger : AppColors::campaignIdle, failed, Glyph::close,
                                 I18n::tr(QStringLiteral("Totale Fallite: {count}"), {count(failed)})));
    auto *options = new QToolButton;
    options->setObjectName(QStringLiteral("groupOptions"));
    options->setAutoRaise(true);
    options->setToolTip(I18n::tr(QStringLiteral("Opzioni gruppo")));
    options->setIcon(AppIcons::icon(Glyph::more, AppTheme::color(AppColors::quietGlyph), 18));
    options->setPopupMode(QToolButton::InstantPopup);
    options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto *menu = new QMenu(options);
    QAction *dissolve = menu->addAction(I18n::tr(QStringLiteral("Separa e sciogli gruppo")));
    dissolve->setObjectName(QStringLiteral("dissolveGroup"));
    connect(dissolve, &QAction::triggered, this, [this, id = group.id] { Q_EMIT dissolveRequested(id); });
    options->setMenu(menu);
    row->addWidget(options);
    // A push button takes its size hint from its own text and icon, not from a layout placed on
    // it. With no text here, the minimum height keeps the row from being squeezed.
    header->setMinimumHeight(44);
    column->addWidget(header);
    // Leaving here keeps m_campaignCards empty, which is what campaignCards() promises for a
    // folded group.
    if (!expanded)
        return;
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    if (campaigns.isEmpty()) {
        QLabel *none = campaignTextLabel(I18n::tr(QStringLiteral("Nessuna campagna in questo gruppo")));
        none->setStyleSheet(QStringLiteral("font-style: italic; color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
        column->addWidget(none);
    }
    for (const CampaignRow &each : campaigns) {
        // The true flag gives the card its menu entry for leaving the group. The column's layout
        // takes ownership through the parent widget; m_campaignCards merely points to the cards.
        auto *campaignCard = new CampaignCard(each.id, true);
        m_campaignCards << campaignCard;
        column->addWidget(campaignCard);
    }
}
