// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QString>

// Reads the first sheet that holds any value of an xlsx workbook into rows of text. The table
// spans the sheet's used area (A1 to the last row and column holding a value), every row as
// long as the widest. Cells become text: shared and inline strings as written, whole numbers as
// digits, other numbers in their shortest form, numbers in a date or time format as ISO-8601
// text (UTC), booleans as true/false, a formula as its text.
namespace XlsxReader {

// Throws AppException (translated) for a damaged package, a legacy binary workbook, a workbook
// without sheets or a part that is not well-formed XML.
ImportRows read(const QString &path);

// How a cell's number format shows a number; public for the tests of the format rules.
enum class NumberKind { number, date, dateTime, time };
NumberKind kindOfFormat(int numFmtId, const QString &customCode);

// Excel's serial day number (1900 or 1904 date system) as text of the given kind.
QString serialToText(double serial, NumberKind kind, bool date1904);

}
