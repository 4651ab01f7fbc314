// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/contact_export.h"

#include "core/database/db_helper.h"
#include "core/import_export/import_export_service.h"
#include "core/l10n/i18n.h"

#include <QSet>

// Turns the export dialog's choices into a list of contacts, a suggested file name and a written
// file. A folder is settled first, then chooseContacts gathers the contacts through an
// ExportContactSource or from the screen's list and builds a raw base name. That name still has to
// pass through safeFileName and withExtension, since chooseContacts does neither. The functions
// keep no state between calls; only the source reaches the database or the disk.
QCoro::Task<> ExportContactSource::writeFile(QList<ContactModel> contacts, QString path, QString format)
{
    // The temporary service lives in the coroutine frame until the awaited task ends, and the
    // by-value parameters live there too, so nothing depends on the caller's objects during the
    // wait.
    co_await ImportExportService().exportToFile(std::move(contacts), std::move(path), std::move(format));
}

const QList<ExportFormat> &ContactExport::formats()
{
    static const QList<ExportFormat> list = {
        {QStringLiteral("xlsx"), QStringLiteral("Microsoft Excel (.xlsx)")},
        {QStringLiteral("csv"), QStringLiteral("Valori separati da virgola (.csv)")},
        {QStringLiteral("json"), QStringLiteral("JavaScript Object Notation (.json)")},
        {QStringLiteral("xml"), QStringLiteral("Extensible Markup Language (.xml)")},
    };
    return list;
}

QString ContactExport::folderLabel(qint64 folderId, const QList<FolderModel> &folders)
{
    // System ids are matched before the list, so a folder in the list with the same id cannot
    // replace their labels.
    switch (folderId) {
    case DbHelper::trashFolderId:
        return I18n::tr(QStringLiteral("Cestino"));
    case DbHelper::newSubscriptionsFolderId:
        return I18n::tr(QStringLiteral("Nuove Iscrizioni"));
    case DbHelper::blockListFolderId:
        return I18n::tr(QStringLiteral("Block List"));
    case DbHelper::newRemovalsFolderId:
        return I18n::tr(QStringLiteral("Nuove Rimozioni"));
    default:
        break;
    }
    for (const FolderModel &folder : folders) {
        if (folder.id == folderId)
            return folder.nome;
    }
    return I18n::tr(QStringLiteral("Cartella"));
}

std::optional<qint64> ContactExport::effectiveFolder(std::optional<qint64> chosen, std::optional<qint64> navigation,
                                                     const QList<FolderModel> &folders)
{
    // Presence is tested, not the value, so a chosen id of 0 (contacts without a folder) still
    // wins over the sidebar.
    if (chosen)
        return chosen;
    if (navigation)
        return navigation;
    if (!folders.isEmpty())
        return folders.first().id;
    return std::nullopt;
}

ContactExport::Batch ContactExport::chooseContacts(const Selection &selection, ExportContactSource &source)
{
    Batch batch;
    if (selection.wholeDatabase) {
        batch.contacts = source.allContacts();
        batch.baseName = QStringLiteral("tutti_i_contatti");
    } else if (selection.folderId) {
        batch.contacts = source.contactsInFolder(*selection.folderId);
        batch.baseName = selection.folderName;
    } else {
        batch.contacts = selection.screenList;
        batch.baseName = selection.navigationName;
    }
    // The ticks are read from the screen's list alone and matched by id against the batch. With 3
    // and 7 ticked and a batch of 3 and 5, only 3 is kept. A contact without an id is never kept,
    // and the batch's order is unchanged.
    if (selection.selectedOnly) {
        QSet<qint64> selected;
        for (const ContactModel &contact : selection.screenList) {
            if (contact.selezionato && contact.id)
                selected.insert(*contact.id);
        }
        QList<ContactModel> kept;
        for (const ContactModel &contact : std::as_const(batch.contacts)) {
            if (contact.id && selected.contains(*contact.id))
                kept.append(contact);
        }
        batch.contacts = kept;
        batch.baseName += QStringLiteral("_selezionati");
    }
    return batch;
}

QString ContactExport::safeFileName(const QString &baseName)
{
    QString name = baseName;
    // Trimming comes after the replacement, so "Clienti: A/B " gives "Clienti_ A_B".
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        name.replace(c, QLatin1Char('_'));
    return name.trimmed();
}

QString ContactExport::withExtension(QString path, const QString &format)
{
    const QString extension = QLatin1Char('.') + format.toLower();
    // Each pass removes one copy while two remain: "a.csv.csv.csv" ends as "a.csv". A different
    // extension is left alone, so "a.csv" exported as xlsx becomes "a.csv.xlsx".
    while (path.toLower().endsWith(extension + extension))
        path.chop(extension.size());
    if (!path.toLower().endsWith(extension))
        path += QLatin1Char('.') + format;
    return path;
}
