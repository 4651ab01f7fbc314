// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>

#include <QString>

class CampaignRecipientSource;
class CampaignReportWriter;
class DialogPrompts;
class QWidget;

enum class CampaignReportKind { simple, detailed };

// The export behind "Report generico in PDF" and "Report dettagliato in PDF": the save dialog,
// the campaign's figures (and register), the document, then a success toast. A failure
// throws, for the caller's error toast; a cancelled save dialog ends it quietly.
QCoro::Task<> exportCampaignPdfReport(CampaignReportKind kind, qint64 campaignId, CampaignRecipientSource &recipients,
                                      CampaignReportWriter &reports, DialogPrompts &prompts, QWidget *parent);
