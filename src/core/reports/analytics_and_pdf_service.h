// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/reports/campaign_report.h"

#include <QCoroTask>
#include <QList>
#include <QString>

class PdfFontService;

// Draws the two campaign reports on A4 pages with Qt's PDF writer. The file appears under its
// name only once the whole document is written: a failure leaves no file (and an older file
// of that name as it was). Throws AppException when the fonts or the file fail.
class AnalyticsAndPdfService : public CampaignReportWriter
{
public:
    explicit AnalyticsAndPdfService(PdfFontService &fonts);

    QCoro::Task<> generateCampaignPdfReport(CampaignReportInput input, QString outputPath) override;
    // The register has 26 recipients to a page, each page written as it is drawn.
    QCoro::Task<> generateDetailedCampaignPdfReport(CampaignReportInput input, QString outputPath,
                                                    QList<RecipientRecord> rows) override;

private:
    PdfFontService &m_fonts;
};
