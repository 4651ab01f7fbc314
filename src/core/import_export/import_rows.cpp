// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_rows.h"

#include <QLocale>
#include <cmath>

// Stores a row's cells as one text buffer plus a list of cell ends, and converts connector records
// into such rows. append() and appendNull() write both parts, while view(), at() and the
// comparison find a cell between the previous end and its own. Each end is doubled and its low bit
// marks a cell without a value: "ab", null, "c" gives the text "abc" and the ends 4, 5, 6. The
// ImportCells functions build on this, so a null from a connector stays distinct from an empty
// text.
ImportRow::ImportRow(std::initializer_list<QString> cells) : ImportRow(QList<QString>(cells)) {}

// Adds up the lengths first, so that both buffers are reserved once at their final size.
ImportRow::ImportRow(const QList<QString> &cells)
{
    qsizetype characters = 0;
    for (const QString &cell : cells)
        characters += cell.size();
    reserve(cells.size(), characters);
    for (const QString &cell : cells) {
        // append() does not look for null and would record an ordinary empty cell, so the test has
        // to come first.
        if (cell.isNull())
            appendNull();
        else
            append(cell);
    }
}

QStringView ImportRow::view(qsizetype index) const
{
    const qsizetype start = startOf(index);
    // The shift drops the no-value bit: with ends 4, 5, 6, cell 2 starts at 5 >> 1 = 2 and ends at
    // 6 >> 1 = 3. The view points into m_text, so it must not be used after the row changes or
    // goes away.
    return QStringView(m_text).sliced(start, (m_ends.at(index) >> 1) - start);
}

QString ImportRow::at(qsizetype index) const
{
    if (isNull(index))
        return {};
    const QStringView cell = view(index);
    // The literal makes an empty cell come back as a non-null string, since a null one means a
    // cell without a value.
    return cell.isEmpty() ? QStringLiteral("") : cell.toString();
}

QList<QString> ImportRow::toList() const
{
    QList<QString> cells;
    cells.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        cells.append(at(i));
    return cells;
}

void ImportRow::reserve(qsizetype cells, qsizetype characters)
{
    m_ends.reserve(cells);
    m_text.reserve(characters);
}

void ImportRow::append(QStringView cell)
{
    m_text.append(cell);
    // The end is taken after the text is added. Doubling has to fit in 31 bits, so the text of one
    // row must stay below 2^30 characters.
    m_ends.append(qint32(m_text.size() << 1));
}

void ImportRow::appendNull()
{
    // Adds no text: the cell repeats the previous end with the low bit set, and the next cell
    // starts at the same place.
    m_ends.append(qint32(m_text.size() << 1) | 1);
}

bool ImportRow::operator==(const ImportRow &other) const
{
    if (size() != other.size())
        return false;
    // Comparing the buffers alone would not do: "ab", "c" and "a", "bc" share the text "abc". The
    // flag is compared too, because a null cell and an empty one have equal views.
    for (qsizetype i = 0; i < size(); ++i) {
        if (isNull(i) != other.isNull(i) || view(i) != other.view(i))
            return false;
    }
    return true;
}

const QList<ImportTargetField> &ImportRowKeys::targets()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid.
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
    // Must come before the switch: a null of type bool would otherwise read as "false".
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
    // The shortest form that reads back as the same number: 2.5 gives "2.5" and 3.0 gives "3",
    // which then gets its ".0". Infinity, NaN and exponent forms are left as they are.
    QString text = QString::number(number, 'g', QLocale::FloatingPointShortest);
    // A decimal that happens to be whole keeps one decimal zero, so 3.0 does not read as 3.
    if (std::isfinite(number) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

ImportRows ImportCells::recordsAsRows(const QList<OrderedFields> &records, const QList<QString> &keys)
{
    ImportRows rows;
    rows.reserve(records.size());
    for (const OrderedFields &record : records) {
        // Cells start as empty text, so a key the record lacks stays blank, while a key present
        // with a null value becomes a cell without a value. With the keys EMAIL and NOME, a record
        // holding only NOME = Ada and CITY = Rome gives "" and "Ada".
        QList<QString> cells(keys.size(), QStringLiteral(""));
        for (const auto &[key, value] : record) {
            const qsizetype at = keys.indexOf(key);
            if (at >= 0)
                cells[at] = textOf(value);
        }
        rows.append(ImportRow(cells));
    }
    return rows;
}

ImportRows ImportCells::fromRecords(const QList<OrderedFields> &records)
{
    // No records means no heading row either, so the table is empty.
    if (records.isEmpty())
        return {};
    QList<QString> keys;
    for (const auto &field : records.first())
        keys.append(field.first);
    return ImportRows{ImportRow(keys)} + recordsAsRows(records, keys);
}

int ImportCells::columnCount(const ImportRows &rows)
{
    // Stays 0 for a table without rows.
    qsizetype longest = 0;
    for (const ImportRow &row : rows)
        longest = std::max(longest, row.size());
    return int(longest);
}
