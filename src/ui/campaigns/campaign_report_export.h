// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

#include <QString>

class CampaignRecipientSource;
class DialogPrompts;
class PdfFontService;
class ProviderScope;
class QWidget;

enum class CampaignReportKind { simple, detailed };

// The export behind "Report generico in PDF" and "Report dettagliato in PDF": the save dialog,
// the campaign's figures (and register), the document, then a success toast. A failure
// throws, for the caller's error toast; a cancelled save dialog ends it quietly.
QCoro::Task<> exportCampaignPdfReport(CampaignReportKind kind, qint64 campaignId, CampaignRecipientSource &recipients,
                                      PdfFontService &fonts, DialogPrompts &prompts, QWidget *parent);

// The same over the application's database and report fonts: what the campaigns screen's
// details panel starts.
QCoro::Task<> exportCampaignPdfReport(ProviderScope &scope, DialogPrompts &prompts, CampaignReportKind kind, qint64 campaignId,
                                      QWidget *parent);
// The recipient log of a campaign over the application's database and folder containers.
QCoro::Task<> showCampaignRecipientLog(ProviderScope &scope, DialogPrompts &prompts, qint64 campaignId, QString campaignName,
                                       QWidget *parent);
