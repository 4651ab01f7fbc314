// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"
#include "core/import_export/import_rows.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// Reads contact files into rows and writes contacts to files. Stateless; the parsing and the
// building of files run off the event loop, so a large file never freezes the window.
class ImportExportService
{
public:
    // The file name's last dot and what follows, in lower case (".csv"); empty without a dot.
    static QString fileExtension(const QString &path);

    // .xlsx and .xls go to the workbook reader (a legacy binary .xls is refused with its own
    // message), .csv and .txt to the delimited-text reader with `separator` (none: detect).
    // Throws FileNotFoundException, UnsupportedFormatException, or the reader's AppException.
    QCoro::Task<ImportRows> readRawRows(QString path, std::optional<QString> separator = std::nullopt) const;
    static ImportRows readRawRowsNow(const QString &path, const std::optional<QString> &separator);

    // format: "xlsx" (or "excel"), "csv", "json" or "xml", in any case. The file is replaced
    // only by a complete one: a failed export leaves what was there before. Throws
    // UnsupportedFormatException before anything is written, or AppException with the file
    // system's error.
    QCoro::Task<> exportToFile(QList<ContactModel> contacts, QString path, QString format) const;
    static void exportToFileNow(const QList<ContactModel> &contacts, const QString &path, const QString &format);
};
