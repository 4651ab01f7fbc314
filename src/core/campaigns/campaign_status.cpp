// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/campaigns/campaign_status.h"

#include "core/constants/send_states.h"
#include "core/foundation/iso_dates.h"
#include "core/l10n/i18n.h"
#include "core/services/scheduling_types.h"

namespace CampaignStatus {

namespace {

// Each known state with its label and explanation, written out so that the texts are found
// where they are translated.
struct Known
{
    // Already translated when stored here.
    QString label;
    QString explanation;
};

// Matches the state without regard to case and gives nothing for an unknown one, which lets label
// and tooltip fall back to the raw value. The texts go through I18n::tr on every call instead of
// being held in a static, so nothing here keeps an earlier translation.
std::optional<Known> find(const QString &state)
{
    const QString upper = state.toUpper();
    if (upper == CampaignState::inAttesa)
        return Known{I18n::tr(QStringLiteral("In attesa")), I18n::tr(QStringLiteral("Programmata per il {date}."))};
    if (upper == CampaignState::programmato)
        return Known{I18n::tr(QStringLiteral("Programmato")), I18n::tr(QStringLiteral("In coda: l'invio sta per partire."))};
    if (upper == CampaignState::inCorso)
        return Known{I18n::tr(QStringLiteral("In corso")), I18n::tr(QStringLiteral("L'invio è in esecuzione."))};
    if (upper == CampaignState::completato)
        return Known{I18n::tr(QStringLiteral("Completato")), I18n::tr(QStringLiteral("L'invio è terminato."))};
    if (upper == CampaignState::pausa)
        return Known{I18n::tr(QStringLiteral("In pausa")),
                     I18n::tr(QStringLiteral("L'invio è stato messo in pausa: puoi riprenderlo dal dettaglio della campagna."))};
    if (upper == CampaignState::sospeso)
        return Known{I18n::tr(QStringLiteral("Sospeso")),
                     I18n::tr(QStringLiteral("L'invio si è fermato (messa in pausa, errore o mittente non valido): puoi "
                                             "riprenderlo o correggerlo dal dettaglio della campagna."))};
    if (upper == CampaignState::annullato)
        return Known{I18n::tr(QStringLiteral("Annullato")),
                     I18n::tr(QStringLiteral("La campagna è stata annullata e non verrà inviata."))};
    return std::nullopt;
}

}

QString label(const QString &state)
{
    const std::optional<Known> known = find(state);
    // The fallback is the state as given, not its upper-cased form.
    return known ? known->label : state;
}

QString tooltip(const QString &state, const std::optional<QString> &scheduledFor)
{
    const std::optional<Known> known = find(state);
    if (!known)
        return state;
    QString explanation = known->explanation;
    // The date goes in after translation, so a translated text has to keep "{date}" unchanged.
    // Only the inAttesa explanation contains it; for the other states the replacement finds
    // nothing.
    explanation.replace(QStringLiteral("{date}"), scheduledText(scheduledFor));
    return known->label + QStringLiteral(": ") + explanation;
}

QString scheduledText(const std::optional<QString> &stored)
{
    // A missing value and one that does not parse both end as an empty optional, hence the same
    // "-".
    const std::optional<QDateTime> when = stored ? IsoDates::parse(*stored) : std::nullopt;
    return when ? Scheduling::formatDateTime(*when) : QStringLiteral("-");
}

QString formatDate(const std::optional<QString> &stored)
{
    // Blank text is caught before parsing; otherwise it would be returned as it stands and show as
    // an empty cell.
    if (!stored || stored->trimmed().isEmpty())
        return QStringLiteral("-");
    const std::optional<QDateTime> when = IsoDates::parse(*stored);
    if (!when)
        return *stored;
    // Pads to two digits: 7 March 2024 at 9:05:02 becomes "07/03/2024 09:05:02". The year is
    // written without padding.
    auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("%1/%2/%3 %4:%5:%6")
        .arg(two(when->date().day()), two(when->date().month()), QString::number(when->date().year()),
             two(when->time().hour()), two(when->time().minute()), two(when->time().second()));
}

}
