// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/import_export_service.h"

#include "core/foundation/atomic_file.h"
#include "core/foundation/off_thread.h"
#include "core/import_export/contact_file_writers.h"
#include "core/import_export/delimited_text_reader.h"
#include "core/import_export/xlsx_reader.h"
#include "core/l10n/i18n.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Reads a contact file into raw rows and writes contacts to a file, each in a direct form and in a
// coroutine form that passes the slow part to awaitOffThread(). The file extension picks the
// reader and the format name picks the writer, and an unknown value throws. The coroutine forms
// make that choice before handing over, so the work passed on holds a settled choice and its own
// copies of what it needs.
enum class ReadKind { workbook, text };

ReadKind readKindOf(const QString &path)
{
    const QFileInfo info(path);
    // False for a directory as well as for a missing path. Coming before the extension check, it
    // makes a missing file with an unknown extension count as not found, not as unsupported.
    if (!info.isFile())
        throw FileNotFoundException(I18n::tr(QStringLiteral("File non trovato: {path}"), {{QStringLiteral("path"), path}}));
    const QString ext = ImportExportService::fileExtension(path);
    if (ext == QLatin1String(".xlsx") || ext == QLatin1String(".xls"))
        return ReadKind::workbook;
    if (ext == QLatin1String(".csv") || ext == QLatin1String(".txt"))
        return ReadKind::text;
    throw UnsupportedFormatException(
        I18n::tr(QStringLiteral("Formato non supportato per la lettura grezza: {ext}"), {{QStringLiteral("ext"), ext}}));
}

ImportRows readAs(ReadKind kind, const QString &path, const std::optional<QString> &separator)
{
    if (kind == ReadKind::workbook)
        return XlsxReader::read(path);
    QFile file(path);
    // Still needed after readKindOf(), since an existing file may be unreadable or may have gone
    // in the meantime.
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(file.errorString());
    return DelimitedTextReader::read(file.readAll(), separator);
}

using Writer = QByteArray (*)(const QList<ContactModel> &);

Writer writerFor(const QString &format)
{
    const QString key = format.toLower();
    if (key == QLatin1String("excel") || key == QLatin1String("xlsx"))
        return &ContactFileWriters::xlsx;
    if (key == QLatin1String("csv"))
        return &ContactFileWriters::csv;
    if (key == QLatin1String("json"))
        return &ContactFileWriters::json;
    if (key == QLatin1String("xml"))
        return &ContactFileWriters::xml;
    throw UnsupportedFormatException(
        I18n::tr(QStringLiteral("Formato di esportazione non supportato: {format}"), {{QStringLiteral("format"), format}}));
}

}

QString ImportExportService::fileExtension(const QString &path)
{
    // Only the last path component is searched, so a dot in a folder name does not count.
    // "Contacts.CSV" gives ".csv" with its dot, and "archive.tar.gz" gives ".gz".
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot).toLower();
}

ImportRows ImportExportService::readRawRowsNow(const QString &path, const std::optional<QString> &separator)
{
    return readAs(readKindOf(path), path, separator);
}

QCoro::Task<ImportRows> ImportExportService::readRawRows(QString path, std::optional<QString> separator) const
{
    const ReadKind kind = readKindOf(path);
    // A named lambda: GCC 12 destroys a temporary passed by value to a coroutine twice.
    auto read = [kind, path, separator] { return readAs(kind, path, separator); };
    co_return co_await awaitOffThread(std::move(read));
}

void ImportExportService::exportToFileNow(const QList<ContactModel> &contacts, const QString &path, const QString &format)
{
    // The content is built completely in memory before write() is entered, so an unknown format or
    // a failing writer throws before any writing starts.
    AtomicFile::write(path, writerFor(format)(contacts));
}

QCoro::Task<> ImportExportService::exportToFile(QList<ContactModel> contacts, QString path, QString format) const
{
    const Writer writer = writerFor(format);
    // The lambda owns the contacts, moved rather than copied from the parameter, which must not be
    // used after this line.
    auto write = [writer, contacts = std::move(contacts), path] { AtomicFile::write(path, writer(contacts)); };
    co_await awaitOffThread(std::move(write));
}
