// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/contact_file_writers.h"

#include "core/foundation/app_exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

// The table leaves the tracking consent to the JSON and XML records.
const QString trackingKey = QStringLiteral("tracking_consent");

// A text field as its text (null as empty), a flag as "1" or "0".
QString cellText(const QVariant &value)
{
    // Null and empty text give the same cell, so the table formats cannot tell them apart, whereas
    // json() and xml() can.
    return value.isNull() ? QStringLiteral("") : value.toString();
}

// Quotes a field only when it holds a comma, a quote or a line break, which would otherwise be
// read as the end of the field or row. Inner quotes are doubled: Rossi "Al", Roma becomes "Rossi
// ""Al"", Roma".
void appendCsvField(QByteArray &out, const QString &field)
{
    const bool quote = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"'))
                       || field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!quote) {
        out += field.toUtf8();
        return;
    }
    out += '"';
    // The copy is needed because replace() changes the string in place and the field is const.
    out += QString(field).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8();
    out += '"';
}

// Adds no line ending; csv() puts one before each row after the header.
void appendCsvRow(QByteArray &out, const QStringList &row)
{
    for (qsizetype i = 0; i < row.size(); ++i) {
        if (i > 0)
            out += ',';
        appendCsvField(out, row.at(i));
    }
}

// Works on the UTF-8 bytes. Everything JSON requires to be escaped is ASCII, and no byte of a
// multi-byte character falls in that range, so accented letters and emoji pass through unchanged.
void appendJsonString(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Characters XML 1.0 cannot carry even as references (C0 controls other than the white space
// that simplified() has already turned into spaces, non-characters, lone surrogates) are
// dropped, so the file always parses.
bool isForbiddenInXml(char32_t c)
{
    return c < 0x20 || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF;
}

// Makes text fit for element content only, not for attributes, as quotes are left as they are.
// Runs of white space, line breaks included, collapse to one space and the ends are trimmed, so
// XML does not keep a multi-line field's layout as JSON does.
QString xmlText(const QString &raw)
{
    const QString text = raw.simplified();
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (isForbiddenInXml(c))
            continue;
        // ">" needs escaping only after "]]", a sequence XML forbids in text. The check looks at
        // the output, so it also holds when a dropped character stood between them. The control
        // range written as references skips 0x85, which simplified() has already made a space.
        if (c == '&')
            out += QStringLiteral("&amp;");
        else if (c == '<')
            out += QStringLiteral("&lt;");
        else if (c == '>' && out.endsWith(QLatin1String("]]")))
            out += QStringLiteral("&gt;");
        else if ((c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F))
            out += QStringLiteral("&#x") + QString::number(uint(c), 16).toUpper() + QLatin1Char(';');
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

[[noreturn]] void xlsxFailed(lxw_error error)
{
    throw AppException(QString::fromUtf8(lxw_strerror(error)));
}

}

// Takes the column names from an empty contact, so the header exists even when there is nothing to
// export. It matches the rows only as long as toExportMap() gives the same keys in the same order
// whatever the contact holds.
QStringList ContactFileWriters::exportHeaders()
{
    QStringList headers;
    for (const auto &[key, value] : ContactModel{}.toExportMap()) {
        if (key != trackingKey)
            headers.append(key);
    }
    return headers;
}

// Must skip the same key as exportHeaders(), or the cells after it would shift against their
// headers.
QStringList ContactFileWriters::contactToRowList(const ContactModel &contact)
{
    QStringList row;
    for (const auto &[key, value] : contact.toExportMap()) {
        if (key != trackingKey)
            row.append(cellText(value));
    }
    return row;
}

QByteArray ContactFileWriters::csv(const QList<ContactModel> &contacts)
{
    QByteArray out;
    appendCsvRow(out, exportHeaders());
    for (const ContactModel &contact : contacts) {
        // The break precedes each contact, so the file has no trailing line break and an empty
        // list gives the header row alone.
        out += "\r\n";
        appendCsvRow(out, contactToRowList(contact));
    }
    return out;
}

// Builds the indented text by hand, keeping the fields in the order of toExportMap(). Unlike the
// table formats, it includes the tracking consent.
QByteArray ContactFileWriters::json(const QList<ContactModel> &contacts)
{
    if (contacts.isEmpty())
        return QByteArrayLiteral("[]");
    QByteArray out = "[\n";
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        out += "  {\n";
        const OrderedFields record = contacts.at(i).toExportMap();
        for (qsizetype k = 0; k < record.size(); ++k) {
            const auto &[key, value] = record.at(k);
            out += "    \"" + key.toUtf8() + "\": ";
            // Only strings are quoted and escaped; other values go out as their bare text, so
            // toExportMap() must hold only types whose text is valid JSON, such as numbers. Keys
            // are not escaped either.
            if (value.isNull())
                out += "null";
            else if (value.typeId() == QMetaType::QString)
                appendJsonString(out, value.toString());
            else
                out += value.toString().toUtf8();
            // The comma depends on whether another field follows, as JSON allows none after the
            // last; the records below follow the same rule.
            out += k + 1 < record.size() ? ",\n" : "\n";
        }
        out += i + 1 < contacts.size() ? "  },\n" : "  }\n";
    }
    out += ']';
    return out;
}

QByteArray ContactFileWriters::xml(const QList<ContactModel> &contacts)
{
    QString out = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n");
    if (contacts.isEmpty())
        return (out + QStringLiteral("<contacts/>")).toUtf8();
    out += QStringLiteral("<contacts>\n");
    for (const ContactModel &contact : contacts) {
        out += QStringLiteral("  <contact>\n");
        for (const auto &[key, value] : contact.toExportMap()) {
            // A null field has no element at all, while an empty text gives an empty element. Keys
            // are used directly as tag names, so they must be valid XML names.
            if (value.isNull())
                continue;
            out += QStringLiteral("    <") + key + QLatin1Char('>') + xmlText(value.toString()) + QStringLiteral("</")
                   + key + QStringLiteral(">\n");
        }
        out += QStringLiteral("  </contact>\n");
    }
    out += QStringLiteral("</contacts>");
    return out.toUtf8();
}

// Builds the workbook in a temporary directory and returns its bytes. The directory is removed
// when dir goes out of scope, on a throw as well, so the file has to be read before returning.
QByteArray ContactFileWriters::xlsx(const QList<ContactModel> &contacts)
{
    // The writer needs a file of its own; the bytes are then written to the user's path in one
    // step like every other format.
    QTemporaryDir dir;
    if (!dir.isValid())
        throw AppException(dir.errorString());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("export.xlsx")));
    const QByteArray tmpdir = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(path.constData(), &options);
    if (!workbook)
        throw AppException(QStringLiteral("xlsx: %1").arg(QString::fromUtf8(path)));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Sheet1");
    // In constant memory mode a row is flushed once a later one begins, so rows must be written in
    // ascending order. Every cell is written as a string, which keeps leading zeros such as those
    // of a phone number.
    auto writeRow = [&](lxw_row_t row, const QStringList &cells) {
        for (qsizetype column = 0; column < cells.size(); ++column) {
            const lxw_error error = worksheet_write_string(sheet, row, lxw_col_t(column),
                                                           cells.at(column).toUtf8().constData(), nullptr);
            if (error != LXW_NO_ERROR) {
                // Closing also frees the workbook, which must happen before the throw because no
                // destructor does it. The handle must not be used afterwards.
                workbook_close(workbook);
                xlsxFailed(error);
            }
        }
    };
    writeRow(0, exportHeaders());
    // Row 0 holds the headers, so contact 0 goes to row 1.
    for (qsizetype i = 0; i < contacts.size(); ++i)
        writeRow(lxw_row_t(i + 1), contactToRowList(contacts.at(i)));
    // The xlsx file is put together only here, so it cannot be read earlier, and a failure such as
    // a full disk may first show at this point.
    if (const lxw_error error = workbook_close(workbook); error != LXW_NO_ERROR)
        xlsxFailed(error);
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(file.errorString());
    return file.readAll();
}
