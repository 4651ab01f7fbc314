// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QString>
#include <optional>

// The mapping the import wizard proposes for a row table before the user changes it.
namespace ImportMapping {

// The column matcher's answer for a heading, else the first of the wizard's keyword rules that
// holds. `heading` is trimmed and upper case. IVA counts only as a word of its own (not inside
// PRIVACY), STATO only as the whole heading (Stato civile is a status, not a country), and
// "Data consenso" written with a space or hyphen is the consent date.
std::optional<QString> findBestMatch(const QString &heading);

// With headings: every column of the longest row, keyed by its heading's best match; columns
// without a heading cell or a match, and every column without headings, are ignored.
ImportColumnMap initialMapping(const ImportRows &rows, bool firstRowHoldsHeadings);

bool isEmailMapped(const ImportColumnMap &mapping);

}
