// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// How a campaign's state (IN01_STATO) and its dates are shown.
namespace CampaignStatus {

// The label of a state, compared upper-cased; an unknown value is shown as given.
QString label(const QString &state);
// The label, ": " and the explanation; an unknown value gives the label alone. A waiting
// campaign's explanation names its scheduled date ("-" when it does not parse).
QString tooltip(const QString &state, const std::optional<QString> &scheduledFor);
// dd/MM/yyyy HH:mm of a stored date, or "-" when there is none or it does not parse.
QString scheduledText(const std::optional<QString> &stored);
// dd/MM/yyyy HH:mm:ss of a stored date; "-" for none or blank, the text itself when it does not parse.
QString formatDate(const std::optional<QString> &stored);

}
