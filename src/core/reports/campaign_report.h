// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/recipient_log.h"

#include <QCoroTask>
#include <QList>
#include <QString>

struct CampaignSummary;

// How the state badge of a report is coloured.
enum class ReportStateTone { completed, stopped, cancelled };

// What both reports show of a campaign.
struct CampaignReportInput
{
    QString campaignName;
    QString dateText; // shown as passed
    QString stateText;
    ReportStateTone stateTone = ReportStateTone::completed;
    int totalSent = 0; // recipients whose send was attempted: sent plus failed
    int totalFailed = 0;
    int totalOpened = 0;
    int totalClicked = 0;

    // The figures of a stored campaign: its name (else its subject), its start (else its
    // scheduled time) and its real state, with the translated defaults for what is missing.
    static CampaignReportInput fromSummary(const CampaignSummary &summary);
};

// The rates of a report as one-decimal texts ("12.5"); all "0.0" without an attempted send.
struct ReportRates
{
    QString open;
    QString click;
    QString fail;
    QString success;
    int delivered = 0;

    static ReportRates of(const CampaignReportInput &input);
    // A rate text read back as a number, 0 when it does not read.
    static double value(const QString &rate);
};

// Writes the two campaign reports into files; the screens take it in place of the PDF service.
class CampaignReportWriter
{
public:
    virtual ~CampaignReportWriter() = default;

    // One page of figures.
    virtual QCoro::Task<> generateCampaignPdfReport(CampaignReportInput input, QString outputPath) = 0;
    // The figures, then the register of every recipient.
    virtual QCoro::Task<> generateDetailedCampaignPdfReport(CampaignReportInput input, QString outputPath,
                                                            QList<RecipientRecord> rows) = 0;

    // The chosen file name made to end in exactly one ".pdf".
    static QString normalizedPath(QString path);
};

// The register's cells of one recipient.
namespace RegisterCells {

// First and last name, else the company, else "-".
QString name(const RecipientRecord &record);
bool isRead(const RecipientRecord &record);
bool isClicked(const RecipientRecord &record);
// The error when there is one, else "Recapito confermato" (translated) for a sent recipient,
// else "-".
QString detail(const RecipientRecord &record);

}

// Rows of a register page and the pages they make.
namespace ReportPaging {

inline constexpr int rowsPerPage = 26;
int registerPages(int rows);

}
