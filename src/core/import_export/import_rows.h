// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/row_values.h"
#include "core/foundation/app_exception.h"

#include <QList>
#include <QString>
#include <QVariant>

// The one shape every import source is brought to. A cell is its text; a null QString is a
// cell without a value (a connector's null, or a column the row does not reach), which the
// importer treats differently from the empty text a blank cell holds.
using ImportRow = QList<QString>;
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
ImportRows recordsAsRows(const QList<OrderedFields> &records, const ImportRow &keys);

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
