// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/campaign_report.h"

#include "core/campaigns/campaign_recipient_source.h"
#include "core/campaigns/campaign_status.h"
#include "core/constants/send_states.h"
#include "core/l10n/i18n.h"

// Turns a stored campaign into what the reports print. fromSummary fills a CampaignReportInput,
// ReportRates::of derives the percentage texts from it, and ReportRates::value reads such a text
// back as a number. The register helpers work apart from these, choosing cell texts for a
// recipient and counting pages for the rows.
CampaignReportInput CampaignReportInput::fromSummary(const CampaignSummary &summary)
{
    CampaignReportInput input;
    input.campaignName = summary.nomeCampagna ? *summary.nomeCampagna
        : summary.oggetto                     ? *summary.oggetto
                                              : I18n::tr(QStringLiteral("Campagna senza nome"));
    input.dateText = summary.dataInizio ? *summary.dataInizio
        : summary.dataProgrammata       ? *summary.dataProgrammata
                                        : I18n::tr(QStringLiteral("Data non disponibile"));
    input.stateText = CampaignStatus::label(summary.stato.value_or(QString())).toUpper();
    const QString state = summary.stato.value_or(QString()).toUpper();
    // Compared in upper case, so the stored spelling's case does not matter; whatever matches
    // neither constant gets the stopped tone.
    input.stateTone = state == CampaignState::completato ? ReportStateTone::completed
        : state == CampaignState::annullato             ? ReportStateTone::cancelled
                                                        : ReportStateTone::stopped;
    // The summary counts successes and failures apart, the report counts attempts: 90 sent and 10
    // failed give 100 here, and ReportRates::of subtracts the 10 again for delivered.
    input.totalSent = summary.totalSent + summary.totalFailed;
    input.totalFailed = summary.totalFailed;
    input.totalOpened = summary.totalOpened;
    input.totalClicked = summary.totalClicked;
    return input;
}

ReportRates ReportRates::of(const CampaignReportInput &input)
{
    ReportRates rates;
    rates.delivered = input.totalSent - input.totalFailed;
    const double total = input.totalSent;
    // Dividing by a double keeps the fraction: 1 of 8 gives "12.5". The test below 1 avoids
    // dividing by zero.
    auto rate = [&](int count) {
        return QString::number(total < 1 ? 0.0 : count / total * 100.0, 'f', 1);
    };
    rates.open = rate(input.totalOpened);
    rates.click = rate(input.totalClicked);
    rates.fail = rate(input.totalFailed);
    rates.success = rate(rates.delivered);
    return rates;
}

double ReportRates::value(const QString &rate)
{
    bool ok = false;
    const double number = rate.toDouble(&ok);
    return ok ? number : 0.0;
}

namespace RegisterCells {

QString name(const RecipientRecord &record)
{
    const QString shown = record.displayName();
    return shown.isEmpty() ? QStringLiteral("-") : shown;
}

bool isRead(const RecipientRecord &record)
{
    // Either the flag or the counter is enough.
    return record.letto == 1 || record.countAperture > 0;
}

bool isClicked(const RecipientRecord &record)
{
    return record.cliccato == 1 || record.countClick > 0;
}

QString detail(const RecipientRecord &record)
{
    if (record.errore && !record.errore->isEmpty())
        return *record.errore;
    if (record.upperStatus() == RecipientState::inviato)
        return I18n::tr(QStringLiteral("Recapito confermato"));
    return QStringLiteral("-");
}

}

namespace ReportPaging {

int registerPages(int rows)
{
    // Rounds up: 26 rows give 51 / 26 = 1 page, 27 give 52 / 26 = 2, and none give 0.
    return (rows + rowsPerPage - 1) / rowsPerPage;
}

}

QString CampaignReportWriter::normalizedPath(QString path)
{
    // Each turn drops one ending, so "a.pdf.pdf.pdf" becomes "a.pdf". Lower case serves the
    // comparison only; the name keeps its own.
    while (path.toLower().endsWith(QLatin1String(".pdf.pdf")))
        path.chop(4);
    if (!path.toLower().endsWith(QLatin1String(".pdf")))
        path += QStringLiteral(".pdf");
    return path;
}
