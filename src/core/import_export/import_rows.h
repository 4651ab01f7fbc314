// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"
#include "core/foundation/app_exception.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

// What an imported row does when its address is already in the target folder.
enum class DeduplicationStrategy { overwrite, merge, skip, importAll };

// Column index -> import-row key; a column without an entry is ignored.
using ImportColumnMap = QMap<int, QString>;

// One row of the shape every import source is brought to: a list of cells, each a text or a
// cell without a value (a connector's null), which the importer treats differently from the
// empty text of a blank cell. The cells share one buffer: a file of 100,000 rows then costs two
// allocations a row instead of one a cell, which is most of the time a large import takes.
class ImportRow
{
public:
    ImportRow() = default;
    // A null QString gives a cell without a value.
    ImportRow(std::initializer_list<QString> cells);
    explicit ImportRow(const QList<QString> &cells);

    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }
    bool isNull(qsizetype index) const { return m_ends.at(index) & 1; }
    // Empty for a cell without a value.
    QStringView view(qsizetype index) const;
    // Null for a cell without a value.
    QString at(qsizetype index) const;
    // at(), or null past the row's end.
    QString value(qsizetype index) const { return index < size() ? at(index) : QString(); }
    QList<QString> toList() const;

    void reserve(qsizetype cells, qsizetype characters);
    void append(QStringView cell);
    void appendNull();

    bool operator==(const ImportRow &other) const;

private:
    qsizetype startOf(qsizetype index) const { return index == 0 ? 0 : m_ends.at(index - 1) >> 1; }

    QString m_text;
    QList<qint32> m_ends; // end of each cell in m_text, shifted left; the low bit marks no value
};

Q_DECLARE_TYPEINFO(ImportRow, Q_RELOCATABLE_TYPE);

using ImportRows = QList<ImportRow>;

// The contact fields an imported column can be mapped onto. The key is the CO01_ column name
// without its prefix; the label is an Italian source text shown translated.
struct ImportTargetField
{
    QString key;
    QString label;
};

namespace ImportRowKeys {

// The 33 targets in the order the mapping drop-down lists them, EMAIL first.
const QList<ImportTargetField> &targets();
inline const QString email = QStringLiteral("EMAIL");

}

namespace ImportCells {

// The text form of a value a connector delivered: text as it is, integers as digits, other
// numbers in their shortest decimal form, booleans as true/false, null as a cell without value.
QString textOf(const QVariant &value);
// A decimal number in its shortest form; a whole value keeps one decimal zero (3.0).
QString numberText(double number);

// A connector's records as a row table: row 0 is the first record's keys in its order, then
// one row per record with its value for each of those keys ("" when it lacks one). Keys that
// only later records carry are dropped.
ImportRows fromRecords(const QList<OrderedFields> &records);

// Rows holding the first record's keys, for every later page of the same service.
ImportRows recordsAsRows(const QList<OrderedFields> &records, const QList<QString> &keys);

// The number of columns of the longest row.
int columnCount(const ImportRows &rows);

}

// The import file does not exist.
class FileNotFoundException : public AppException
{
public:
    using AppException::AppException;
};

// The file kind (or the export format) is not supported.
class UnsupportedFormatException : public AppException
{
public:
    using AppException::AppException;
};
