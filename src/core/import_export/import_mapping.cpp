// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_mapping.h"

#include "core/import_export/import_column_matcher.h"

#include <QRegularExpression>

namespace {

// Proposes which import key each column of a row table gets, judging by the column headings.
// initialMapping() takes the headings from row 0, trims and upper-cases them, and passes each to
// findBestMatch(), which asks ImportColumnMatcher first and falls back on the keyword rules here.
// Those rules compare case-sensitively with upper-case words, so a heading that skips that
// preparation would miss them. The result maps column numbers to keys, and isEmailMapped()
// searches its values.
bool containsAny(const QString &heading, std::initializer_list<const char *> parts)
{
    for (const char *part : parts) {
        if (heading.contains(QLatin1String(part)))
            return true;
    }
    return false;
}

bool equalsAny(const QString &heading, std::initializer_list<const char *> words)
{
    for (const char *word : words) {
        if (heading == QLatin1String(word))
            return true;
    }
    return false;
}

// Splits at runs of characters that are neither letters nor digits, underscore included: "P. IVA"
// and "P_IVA" both give P and IVA, while PRIVACY stays one word and does not match IVA.
bool hasWord(const QString &heading, const char *word)
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    return heading.split(separators, Qt::SkipEmptyParts).contains(QLatin1String(word));
}

std::optional<QString> keywordMatch(const QString &heading)
{
    // Separators written between words of one key name: DATA CONSENSO, DATA-CONSENSO.
    static const QRegularExpression gaps(QStringLiteral("[\\s\\-]+"));
    const QString joined = QString(heading).replace(gaps, QStringLiteral("_"));
    struct Rule
    {
        const char *key;
        bool holds;
    };
    // The order decides, because a heading can satisfy several rules. COGNOME contains NOME, so
    // the surname rule must stand before the first-name rule. The tracking, GDPR and consent-date
    // rules stand before the bare CONSENSO rule, which would otherwise take "CONSENSO TRACKING"
    // and "DATA CONSENSO".
    const Rule rules[] = {
        {"EMAIL", heading.contains(QLatin1String("EMAIL")) || heading == QLatin1String("MAIL")},
        {"COGNOME", containsAny(heading, {"COGNOME", "LAST"})},
        {"NOME", containsAny(heading, {"NOME", "FIRST"})},
        {"CODICE_FISCALE", heading.contains(QLatin1String("FISCAL")) || heading == QLatin1String("CF")},
        {"GENERE", heading.contains(QLatin1String("GENERE")) || equalsAny(heading, {"SESSO", "SEX", "GENDER"})},
        {"DATA_NASCITA", containsAny(heading, {"NASCITA", "BIRTH"})},
        {"RAGIONE_SOCIALE", containsAny(heading, {"RAGIONE", "SOCIALE", "COMPANY", "AZIENDA"})},
        {"PARTITA_IVA", heading.contains(QLatin1String("PARTITA")) || hasWord(heading, "IVA") || equalsAny(heading, {"PIVA", "VAT"})},
        {"TELEFONO", containsAny(heading, {"TELEFONO", "PHONE"}) || heading == QLatin1String("TEL")},
        {"INDIRIZZO", containsAny(heading, {"INDIRIZZO", "ADDRESS"}) || heading == QLatin1String("VIA")},
        {"CAP", equalsAny(heading, {"CAP", "ZIP"})},
        {"LOCALITA", containsAny(heading, {"LOCALITA", "CITY", "CITTA", "COMUNE"})},
        {"PROVINCIA", heading.contains(QLatin1String("PROVINCIA")) || heading == QLatin1String("PROV")},
        {"NAZIONE", containsAny(heading, {"NAZIONE", "COUNTRY"}) || heading == QLatin1String("STATO")},
        {"OPT_IN", containsAny(heading, {"OPT", "ISCRITTO"})},
        {"CONSENSO_TRACKING", containsAny(heading, {"TRACK", "PIXEL"})},
        {"CONSENSO_GDPR", heading.contains(QLatin1String("GDPR"))},
        {"DATA_CONSENSO", joined.contains(QLatin1String("DATA_CONSENSO"))},
        {"CONSENSO_GDPR", heading.contains(QLatin1String("CONSENSO"))},
        {"DATA_CONSENSO", heading.contains(QLatin1String("CONSDATE"))},
    };
    for (const Rule &rule : rules) {
        if (rule.holds)
            return QString::fromLatin1(rule.key);
    }
    // The numbered custom fields must equal the heading exactly; a substring test would take
    // ALFPERS10 for ALFPERS1.
    for (const ImportTargetField &target : ImportRowKeys::targets()) {
        if ((target.key.startsWith(QLatin1String("ALFPERS")) || target.key.startsWith(QLatin1String("DATAPERS")))
            && heading == target.key)
            return target.key;
    }
    return std::nullopt;
}

}

std::optional<QString> ImportMapping::findBestMatch(const QString &heading)
{
    if (std::optional<QString> key = ImportColumnMatcher::match(heading))
        return key;
    return keywordMatch(heading);
}

ImportColumnMap ImportMapping::initialMapping(const ImportRows &rows, bool firstRowHoldsHeadings)
{
    ImportColumnMap mapping;
    if (!firstRowHoldsHeadings || rows.isEmpty())
        return mapping;
    const ImportRow &headings = rows.first();
    const int columns = ImportCells::columnCount(rows);
    // Rows may differ in length, so the loop also stops at the end of the heading row. The map is
    // keyed by column, so two columns whose headings lead to the same key both keep it.
    for (int column = 0; column < columns && column < headings.size(); ++column) {
        if (const std::optional<QString> key = findBestMatch(headings.at(column).trimmed().toUpper()))
            mapping.insert(column, *key);
    }
    return mapping;
}

bool ImportMapping::isEmailMapped(const ImportColumnMap &mapping)
{
    // Iterating a QMap yields its values, here the import keys, not the column numbers.
    return std::find(mapping.cbegin(), mapping.cend(), ImportRowKeys::email) != mapping.cend();
}
