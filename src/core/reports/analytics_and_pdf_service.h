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
    // How a long register is shared out: among at most `writers` PDF writers drawing at once
    // (0: as many as the processor runs at once, up to four), each with at least
    // `pagesPerWriter` pages.
    struct Options
    {
        int writers = 0;
        int pagesPerWriter = 100;

        static int defaultWriters(); // what `writers` 0 stands for on this machine
    };

    explicit AnalyticsAndPdfService(PdfFontService &fonts);
    AnalyticsAndPdfService(PdfFontService &fonts, Options options);

    QCoro::Task<> generateCampaignPdfReport(CampaignReportInput input, QString outputPath) override;
    // The register has 26 recipients to a page.
    QCoro::Task<> generateDetailedCampaignPdfReport(CampaignReportInput input, QString outputPath,
                                                    QList<RecipientRecord> rows) override;

private:
    PdfFontService &m_fonts;
    Options m_options;
};
