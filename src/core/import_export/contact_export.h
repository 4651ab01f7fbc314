// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"
#include "core/database/models/folder_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// A format the export dialog offers: its key (also the file's extension) and its label, an
// Italian source text shown translated.
struct ExportFormat
{
    QString key;
    QString label;
};

// Where the export dialog reads the contacts it writes, and how it writes the file.
class ExportContactSource
{
public:
    virtual ~ExportContactSource() = default;
    // Every contact outside the trash and the block list.
    virtual QList<ContactModel> allContacts() = 0;
    // The contacts of one folder (0: those without a folder).
    virtual QList<ContactModel> contactsInFolder(qint64 folderId) = 0;
    // Writes the file through ImportExportService::exportToFile.
    virtual QCoro::Task<> writeFile(QList<ContactModel> contacts, QString path, QString format);
};

// The choices the export dialog's rules turn into contacts and a file name.
namespace ContactExport {

// xlsx, csv, json, xml, in the order offered.
const QList<ExportFormat> &formats();

// The system folders' names, a user folder's name from the list, else "Cartella" (translated).
QString folderLabel(qint64 folderId, const QList<FolderModel> &folders);
// The chosen folder, else the sidebar's, else the first of the list; none without any.
std::optional<qint64> effectiveFolder(std::optional<qint64> chosen, std::optional<qint64> navigation,
                                      const QList<FolderModel> &folders);

struct Selection
{
    bool wholeDatabase = true; // "Tutti i contatti"; otherwise one folder
    std::optional<qint64> folderId;  // the effective folder of the folder choice
    QString folderName;              // its label
    QString navigationName;          // the sidebar folder's label, or "Tutti i Contatti"
    bool selectedOnly = false;
    QList<ContactModel> screenList;  // the contacts screen's list
};

struct Batch
{
    QList<ContactModel> contacts;
    QString baseName; // the suggested file name, without extension
};

// The contacts to write and the file name to suggest. Database errors pass to the caller.
Batch chooseContacts(const Selection &selection, ExportContactSource &source);

// Backslash, / : * ? " < > | become "_"; the result is trimmed.
QString safeFileName(const QString &baseName);
// Drops a doubled extension and appends ".format" when the path lacks it (compared in lower
// case, so a typed ".XLSX" stays).
QString withExtension(QString path, const QString &format);

}
