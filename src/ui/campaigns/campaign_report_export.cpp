// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaign_report_export.h"

#include "core/campaigns/campaign_recipient_store.h"
#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/provider_scope.h"
#include "core/reports/analytics_and_pdf_service.h"
#include "core/services/app_services.h"
#include "ui/campaigns/recipient_log_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/dialog_prompts.h"

#include <QPointer>

QCoro::Task<> exportCampaignPdfReport(CampaignReportKind kind, qint64 campaignId, CampaignRecipientSource &recipients,
                                      PdfFontService &fonts, DialogPrompts &prompts, QWidget *parent)
{
    const bool detailed = kind == CampaignReportKind::detailed;
    QPointer<QWidget> screen(parent);
    const QString title = detailed ? I18n::tr(QStringLiteral("Salva Report Dettagliato Campagna"))
                                   : I18n::tr(QStringLiteral("Salva Report Generico Campagna"));
    const QString suggested = (detailed ? QStringLiteral("report_dettagliato_") : QStringLiteral("report_generico_"))
        + QString::number(campaignId) + QStringLiteral(".pdf");
    QCoro::Task<std::optional<QString>> asking = prompts.saveFilePath(title, suggested, QStringLiteral("pdf"), parent);
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!chosen || chosen->isEmpty())
        co_return;
    const QString path = AnalyticsAndPdfService::normalizedPath(*chosen);

    const std::optional<CampaignSummary> summary = recipients.campaign(campaignId);
    if (!summary)
        throw AppException(I18n::tr(QStringLiteral("La campagna non esiste più.")));
    const CampaignReportInput input = CampaignReportInput::fromSummary(*summary);
    AnalyticsAndPdfService reports(fonts);
    if (detailed) {
        QCoro::Task<> writing = reports.generateDetailedCampaignPdfReport(input, path, recipients.recipients(campaignId));
        co_await std::move(writing);
    } else {
        QCoro::Task<> writing = reports.generateCampaignPdfReport(input, path);
        co_await std::move(writing);
    }
    if (screen)
        AppNotify::success(detailed ? I18n::tr(QStringLiteral("Report dettagliato esportato con successo in PDF."))
                                    : I18n::tr(QStringLiteral("Report generico esportato con successo in PDF.")));
}

QCoro::Task<> exportCampaignPdfReport(ProviderScope &scope, DialogPrompts &prompts, CampaignReportKind kind, qint64 campaignId,
                                      QWidget *parent)
{
    CampaignRecipientStore store(scope.services().database());
    QCoro::Task<> exporting = exportCampaignPdfReport(kind, campaignId, store, scope.services().pdfFonts(), prompts, parent);
    co_await std::move(exporting);
}

QCoro::Task<> showCampaignRecipientLog(ProviderScope &scope, DialogPrompts &prompts, qint64 campaignId, QString campaignName,
                                       QWidget *parent)
{
    CampaignRecipientStore store(scope.services().database());
    QCoro::Task<> showing = RecipientLogDialog::show({campaignId, std::move(campaignName)},
                                                     {store, scope.read(foldersProvider), scope.read(contactsProvider), prompts}, parent);
    co_await std::move(showing);
}
