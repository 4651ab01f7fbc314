// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_report_export.h"

#include "core/campaigns/campaign_recipient_source.h"
#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/reports/campaign_report.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/dialog_prompts.h"

#include <QPointer>

// Runs one export as a coroutine: ask for a path, read the campaign, write the PDF, confirm. The
// source, writer and prompts are held by reference across the suspensions, so they must outlive
// the task.
QCoro::Task<> exportCampaignPdfReport(CampaignReportKind kind, qint64 campaignId, CampaignRecipientSource &recipients,
                                      CampaignReportWriter &reports, DialogPrompts &prompts, QWidget *parent)
{
    const bool detailed = kind == CampaignReportKind::detailed;
    // The parent may be destroyed while the dialog or the writing is pending; the guarded pointer
    // then turns null.
    QPointer<QWidget> screen(parent);
    const QString title = detailed ? I18n::tr(QStringLiteral("Salva Report Dettagliato Campagna"))
                                   : I18n::tr(QStringLiteral("Salva Report Generico Campagna"));
    // Campaign 42 in detail suggests "report_dettagliato_42.pdf".
    const QString suggested = (detailed ? QStringLiteral("report_dettagliato_") : QStringLiteral("report_generico_"))
        + QString::number(campaignId) + QStringLiteral(".pdf");
    QCoro::Task<std::optional<QString>> asking = prompts.saveFilePath(title, suggested, QStringLiteral("pdf"), parent);
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!chosen || chosen->isEmpty())
        co_return;
    const QString path = CampaignReportWriter::normalizedPath(*chosen);

    // Read after the dialog closes, so the figures are current and a campaign deleted meanwhile is
    // noticed before anything is written.
    const std::optional<CampaignSummary> summary = recipients.campaign(campaignId);
    if (!summary)
        throw AppException(I18n::tr(QStringLiteral("La campagna non esiste più.")));
    const CampaignReportInput input = CampaignReportInput::fromSummary(*summary);
    // The recipient register is loaded for the detailed report alone.
    if (detailed) {
        QCoro::Task<> writing = reports.generateDetailedCampaignPdfReport(input, path, recipients.recipients(campaignId));
        co_await std::move(writing);
    } else {
        QCoro::Task<> writing = reports.generateCampaignPdfReport(input, path);
        co_await std::move(writing);
    }
    // Without its screen the export still completes, but silently.
    if (screen)
        AppNotify::success(detailed ? I18n::tr(QStringLiteral("Report dettagliato esportato con successo in PDF."))
                                    : I18n::tr(QStringLiteral("Report generico esportato con successo in PDF.")));
}
