// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// The bytes of a contact export in each format, built whole in memory. JSON and XML carry the
// contact's export record (toExportMap); CSV and xlsx a table of the same keys without the
// tracking consent, every value as text.
namespace ContactFileWriters {

QStringList exportHeaders();
// Text fields as stored (null as empty), opt-in and GDPR consent as "1" or "0".
QStringList contactToRowList(const ContactModel &contact);

// RFC 4180 with "," and CRLF between rows (none after the last); a field is quoted only when it
// holds a comma, a quote or a line break. Cells are written as they are, even when they begin
// with = + - or @.
QByteArray csv(const QList<ContactModel> &contacts);
// An array of records, two spaces per level, nulls as null and flags as 1 and 0.
QByteArray json(const QList<ContactModel> &contacts);
// <contacts><contact><key>text</key>...: null fields left out, texts on one line with single
// spaces; characters XML 1.0 cannot carry are dropped so the document always parses.
QByteArray xml(const QList<ContactModel> &contacts);
// One sheet named Sheet1 of text cells. Throws AppException when the workbook cannot be built.
QByteArray xlsx(const QList<ContactModel> &contacts);

}
