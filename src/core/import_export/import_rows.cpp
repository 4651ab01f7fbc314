// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_rows.h"

#include <QLocale>
#include <cmath>

const QList<ImportTargetField> &ImportRowKeys::targets()
{
    static const QList<ImportTargetField> fields = [] {
        QList<ImportTargetField> f = {
            {QStringLiteral("EMAIL"), QStringLiteral("Email (Obbligatorio)")},
            {QStringLiteral("NOME"), QStringLiteral("Nome")},
            {QStringLiteral("COGNOME"), QStringLiteral("Cognome")},
            {QStringLiteral("CODICE_FISCALE"), QStringLiteral("Codice Fiscale")},
            {QStringLiteral("GENERE"), QStringLiteral("Genere")},
            {QStringLiteral("DATA_NASCITA"), QStringLiteral("Data di Nascita")},
            {QStringLiteral("RAGIONE_SOCIALE"), QStringLiteral("Ragione Sociale")},
            {QStringLiteral("PARTITA_IVA"), QStringLiteral("Partita IVA")},
            {QStringLiteral("TELEFONO"), QStringLiteral("Telefono")},
            {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo")},
            {QStringLiteral("CAP"), QStringLiteral("CAP")},
            {QStringLiteral("LOCALITA"), QStringLiteral("Località")},
            {QStringLiteral("PROVINCIA"), QStringLiteral("Provincia")},
            {QStringLiteral("NAZIONE"), QStringLiteral("Nazione")},
            {QStringLiteral("OPT_IN"), QStringLiteral("Opt-in (Iscritto - 1 o 0)")},
            {QStringLiteral("CONSENSO_GDPR"), QStringLiteral("Consenso GDPR (1 o 0)")},
            {QStringLiteral("CONSENSO_TRACKING"), QStringLiteral("Consenso Tracciamento (1 o 0)")},
            {QStringLiteral("DATA_CONSENSO"), QStringLiteral("Data Consenso")},
        };
        for (int n = 1; n <= 10; ++n)
            f.append({QStringLiteral("ALFPERS%1").arg(n), QStringLiteral("Testo Personalizzato %1").arg(n)});
        for (int n = 1; n <= 5; ++n)
            f.append({QStringLiteral("DATAPERS%1").arg(n), QStringLiteral("Data Personalizzata %1").arg(n)});
        return f;
    }();
    return fields;
}

QString ImportCells::textOf(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    default:
        return value.toString();
    }
}

QString ImportCells::numberText(double number)
{
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    // A decimal that happens to be whole keeps one decimal zero, so 3.0 does not read as 3.
    if (std::isfinite(number) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

ImportRows ImportCells::recordsAsRows(const QList<OrderedFields> &records, const ImportRow &keys)
{
    ImportRows rows;
    rows.reserve(records.size());
    for (const OrderedFields &record : records) {
        ImportRow row(keys.size(), QStringLiteral(""));
        for (const auto &[key, value] : record) {
            const qsizetype at = keys.indexOf(key);
            if (at >= 0)
                row[at] = textOf(value);
        }
        rows.append(row);
    }
    return rows;
}

ImportRows ImportCells::fromRecords(const QList<OrderedFields> &records)
{
    if (records.isEmpty())
        return {};
    ImportRow keys;
    for (const auto &field : records.first())
        keys.append(field.first);
    return ImportRows{keys} + recordsAsRows(records, keys);
}

int ImportCells::columnCount(const ImportRows &rows)
{
    qsizetype longest = 0;
    for (const ImportRow &row : rows)
        longest = std::max(longest, row.size());
    return int(longest);
}
