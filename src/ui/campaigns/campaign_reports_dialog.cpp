// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_reports_dialog.h"

#include "core/campaigns/campaign_status.h"
#include "core/foundation/count_format.h"
#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_report_export.h"
#include "ui/campaigns/recipient_log_dialog.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/user_action.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

// Shows the campaigns in a table and offers three actions on the selected one: open its send log,
// or export a simple or a detailed PDF. reload() fills m_campaigns and the table in the same
// order, selected() maps the current row back to a campaign, and render() enables the buttons from
// that. The actions look the selection up when clicked, then start a coroutine through
// runUserAction(). Callers open the dialog with show(), which finishes when the dialog does.
CustomAlertDialog::Inputs frame()
{
    CustomAlertDialog::Inputs inputs;
    inputs.icon = AppIcons::icon(Glyph::document, AppTheme::onHeaderColor(), 24);
    inputs.title = I18n::tr(QStringLiteral("Report e dettaglio invii"));
    inputs.subtitle = I18n::tr(QStringLiteral("Scegli una campagna per aprirne il dettaglio invii o esportarne il report PDF"));
    inputs.maxWidth = 820;
    return inputs;
}

// Picks the text that identifies a campaign: its name, else its subject, else a fixed label. A
// name of blanks counts as missing, so "  " with the subject "Promo" gives "Promo"; a usable name
// is returned untrimmed.
QString nameOf(const CampaignSummary &campaign)
{
    if (campaign.nomeCampagna && !campaign.nomeCampagna->trimmed().isEmpty())
        return *campaign.nomeCampagna;
    return campaign.oggetto.value_or(I18n::tr(QStringLiteral("Campagna senza nome")));
}

}

// The buttons and the selection signal must be in place before reload() at the end, because
// filling the table selects a row and leads to render(), which touches all three buttons.
CampaignReportsDialog::CampaignReportsDialog(Services services, QWidget *parent)
    : CustomAlertDialog(frame(), parent)
    , m_services(services)
{
    setObjectName(QStringLiteral("campaignReportsDialog"));
    auto *body = setContent(new QWidget);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_list = new QTableWidget(0, 4);
    m_list->setObjectName(QStringLiteral("campaignList"));
    m_list->setHorizontalHeaderLabels({I18n::tr(QStringLiteral("Campagna")), I18n::tr(QStringLiteral("Stato")),
                                       I18n::tr(QStringLiteral("Destinatari")), I18n::tr(QStringLiteral("Inviate"))});
    m_list->verticalHeader()->hide();
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setShowGrid(false);
    m_list->setMinimumHeight(320);
    m_list->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int c = 1; c < 4; ++c)
        m_list->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    column->addWidget(m_list);

    m_log = setActionsLeading(AppButtons::outlined(I18n::tr(QStringLiteral("Visualizza Dettaglio Invii")),
                                                   AppIcons::icon(Glyph::grid, AppTheme::accentColor(), 18)));
    m_log->setObjectName(QStringLiteral("logButton"));
    m_simple = addAction(AppButtons::secondary(I18n::tr(QStringLiteral("Report generico in PDF")),
                                               AppIcons::icon(Glyph::document, AppTheme::onHeaderColor(), 18)));
    m_simple->setObjectName(QStringLiteral("simpleReportButton"));
    m_detailed = addAction(AppButtons::accent(I18n::tr(QStringLiteral("Report dettagliato in PDF")),
                                              AppIcons::icon(Glyph::document, AppTheme::onHeaderColor(), 18)));
    m_detailed->setObjectName(QStringLiteral("detailedReportButton"));
    for (QPushButton *button : {m_log, m_simple, m_detailed})
        button->setAutoDefault(false);

    // Captures this and asks for the selection at click time, so it follows the table. With no
    // selection the click does nothing.
    auto exportReport = [this](CampaignReportKind kind) {
        if (const auto campaign = selected())
            runUserAction(exportCampaignPdfReport(kind, campaign->id, m_services.recipients, m_services.fonts, m_services.prompts, this));
    };
    connect(m_simple, &QPushButton::clicked, this, [exportReport] { exportReport(CampaignReportKind::simple); });
    connect(m_detailed, &QPushButton::clicked, this, [exportReport] { exportReport(CampaignReportKind::detailed); });
    connect(m_log, &QPushButton::clicked, this, [this] {
        if (const auto campaign = selected())
            runUserAction(RecipientLogDialog::show({campaign->id, nameOf(*campaign)},
                                                   {m_services.recipients, m_services.folders, m_services.contacts, m_services.prompts},
                                                   this));
    });
    connect(m_list, &QTableWidget::itemSelectionChanged, this, &CampaignReportsDialog::render);
    reload();
}

// The handle lives in the coroutine's frame, so it holds the dialog until run() has finished. The
// dialog is attached to the parent's top-level window, or to none when parent is null.
QCoro::Task<> CampaignReportsDialog::show(Services services, QWidget *parent)
{
    DialogHandle dialog(new CampaignReportsDialog(services, parent ? parent->window() : nullptr));
    co_await dialog->run();
}

void CampaignReportsDialog::reload()
{
    // Row numbers are used as indexes into m_campaigns, so the list is replaced first and the
    // table must keep its order; sorting the table alone would make selected() return the wrong
    // campaign.
    m_campaigns = m_services.recipients.campaigns();
    m_list->setRowCount(int(m_campaigns.size()));
    for (int row = 0; row < m_campaigns.size(); ++row) {
        const CampaignSummary &campaign = m_campaigns[row];
        const QStringList cells{nameOf(campaign), CampaignStatus::label(campaign.stato), CountFormat::grouped(campaign.recipients),
                                CountFormat::grouped(campaign.totalSent)};
        for (int c = 0; c < cells.size(); ++c)
            m_list->setItem(row, c, new QTableWidgetItem(cells[c]));
    }
    if (!m_campaigns.isEmpty())
        m_list->selectRow(0);
    // With no campaigns no row is selected and the signal may not fire, so the buttons are brought
    // up to date explicitly.
    render();
}

// Qt tracks the current cell apart from the selection, so a row can remain current after being
// deselected; both are checked. The result is a copy, which stays valid if the list is loaded
// again.
std::optional<CampaignSummary> CampaignReportsDialog::selected() const
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_campaigns.size() || m_list->selectedItems().isEmpty())
        return std::nullopt;
    return m_campaigns[row];
}

void CampaignReportsDialog::render()
{
    const bool any = selected().has_value();
    for (QPushButton *button : {m_log, m_simple, m_detailed})
        button->setEnabled(any);
}
