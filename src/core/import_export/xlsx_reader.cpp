// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/xlsx_reader.h"

#include "core/l10n/i18n.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>
#include <unzip.h>

namespace {

using XlsxReader::NumberKind;

// The one exit for a package that does not open, a required part that is absent and XML that does
// not parse, so the user reads the same message for all three. Being noreturn, it lets callers
// carry on after their check without a return.
[[noreturn]] void damaged()
{
    throw AppException(I18n::tr(QStringLiteral("Impossibile leggere il file Excel: il file è danneggiato o non è in "
                                               "formato .xlsx.")));
}

// The signature of the compound files that Excel 97-2003 (.xls) workbooks are stored in.
bool isLegacyWorkbook(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened is not reported here: read() goes on to open it as a package
    // and reports the failure there.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // A file shorter than eight bytes yields fewer of them and simply compares unequal.
    return file.read(8) == QByteArray::fromHex("d0cf11e0a1b11ae1");
}

// The package, open for reading. The same zip library as the spreadsheet writer's: a second
// copy of it in the process (QuaZip bundles one) exports the same symbols, and the writer
// would then call into the wrong one.
class Package
{
public:
    // A failed open leaves a null handle, so isOpen() has to be asked before the handle goes to a
    // PartDevice.
    explicit Package(const QString &path) : m_zip(unzOpen64(QFile::encodeName(path).constData())) {}
    ~Package()
    {
        if (m_zip)
            unzClose(m_zip);
    }
    // A copy would close the same handle a second time.
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    bool isOpen() const { return m_zip != nullptr; }
    unzFile handle() const { return m_zip; }

private:
    // The zip library has one current entry per handle, so two parts of a package cannot be read
    // side by side.
    unzFile m_zip;
};

// One part of the package as a sequential device, inflated as it is read: a sheet of
// 100,000 rows never sits in memory whole.
class PartDevice : public QIODevice
{
public:
    // Borrows the handle: the Package must outlive the device.
    explicit PartDevice(const Package &package) : m_zip(package.handle()) {}
    // The base destructor would not reach this class's close(), and the zip entry would stay open.
    ~PartDevice() override { close(); }

    bool openPart(const QString &name)
    {
        // 2: names compared without regard to case, as the package format wants.
        if (unzLocateFile(m_zip, name.toUtf8().constData(), 2) != UNZ_OK || unzOpenCurrentFile(m_zip) != UNZ_OK)
            return false;
        // The device counts as open only after both zip steps worked, which is what close() relies
        // on.
        return QIODevice::open(QIODevice::ReadOnly);
    }
    void close() override
    {
        // Covers a part that was not found and a second close: in both cases there is no current
        // entry to close.
        if (isOpen())
            unzCloseCurrentFile(m_zip);
        QIODevice::close();
    }
    // Inflating only moves forward, so the device must not be asked to seek.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // At most 1 MiB a call, which keeps the size within unsigned and the returned count within
        // int: a request for 5 GiB becomes 1,048,576 bytes.
        const int read = unzReadCurrentFile(m_zip, data, unsigned(std::min<qint64>(maxSize, 1 << 20)));
        // The library's negative error codes become the -1 that QIODevice expects; 0 marks the end
        // of the part.
        return read < 0 ? -1 : read;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    unzFile m_zip;
};

// One XML part of the package, streamed.
class Part
{
public:
    // An absent part is not an error here. The reader then has no device, so callers test found()
    // first and decide whether the part was required.
    Part(const Package &package, const QString &name) : m_device(package)
    {
        m_found = m_device.openPart(name);
        if (m_found)
            m_xml.setDevice(&m_device);
    }
    bool found() const { return m_found; }
    QXmlStreamReader &xml() { return m_xml; }
    // A part that is not well-formed (or fails to inflate) fails the whole read.
    void checkWellFormed()
    {
        // To be called after the reading loop: atEnd() also turns true on an error, so the loop
        // alone cannot tell a complete part from a broken one.
        if (m_xml.hasError())
            damaged();
    }

private:
    // Declared before the reader so that it is destroyed after it; the reader holds a pointer to
    // the device.
    PartDevice m_device;
    QXmlStreamReader m_xml;
    bool m_found = false;
};

// The text of a string item (<si> or <is>): its <t> elements, runs included, phonetic hints
// (<rPh>) left out. Characters the format cannot hold are written as _xHHHH_.
QString readStringItem(QXmlStreamReader &xml)
{
    // Copied now, since the reader moves on. It is the end element that stops the loop, which lets
    // the same code serve both kinds of item.
    const QString endName = xml.name().toString();
    QString text;
    // Depth inside phonetic hints; text counts only at 0.
    int phonetic = 0;
    // Invalid also ends the loop on broken XML; the caller's checkWellFormed() then reports it.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            else if (xml.name() == QLatin1String("t") && phonetic == 0)
                text += xml.readElementText();
        } else if (xml.isEndElement()) {
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            else if (xml.name() == endName)
                break;
        }
    }
    // Text without the marker skips the regular expression.
    if (text.contains(QLatin1String("_x"))) {
        static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
        QString decoded;
        qsizetype last = 0;
        // Copies the stretch before each match, then the decoded character. "a_x000D_b" gives "a",
        // a carriage return and "b". In "_x005F_x000D_" the first match yields an underscore and
        // uses up the one the second would need, so the result is the literal "_x000D_".
        for (auto it = escaped.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            decoded += QStringView(text).sliced(last, match.capturedStart() - last);
            // Four hex digits always fit one UTF-16 unit, so the conversion cannot overflow.
            decoded += QChar(match.captured(1).toUShort(nullptr, 16));
            last = match.capturedEnd();
        }
        text = decoded + QStringView(text).sliced(last).toString();
    }
    return text;
}

// What the cells of every sheet refer to. read() fills it completely before the first sheet; from
// then on it is only read.
struct Workbook
{
    bool date1904 = false;
    QStringList sheetParts; // in the workbook's order
    QStringList sharedStrings;
    QList<NumberKind> styleKinds; // by cell style index (the s attribute)
};

// Turns a relationship target into a zip entry name, which has no leading slash.
// "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both become "xl/worksheets/sheet1.xml".
QString partPath(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// Reads the relationships first, because the workbook names its sheets only by relationship id and
// the part's path stands in the relationships.
void readWorkbook(const Package &zip, Workbook &book)
{
    QHash<QString, QString> targets;
    {
        // The enclosing block ends this part before the workbook part opens on the same zip
        // handle.
        Part rels(zip, QStringLiteral("xl/_rels/workbook.xml.rels"));
        if (!rels.found())
            damaged();
        QXmlStreamReader &xml = rels.xml();
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
        }
        rels.checkWellFormed();
    }
    Part workbook(zip, QStringLiteral("xl/workbook.xml"));
    if (!workbook.found())
        damaged();
    QXmlStreamReader &xml = workbook.xml();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView flag = xml.attributes().value(QLatin1String("date1904"));
            // Both spellings of an XML boolean are accepted; without the attribute the 1900 system
            // applies.
            book.date1904 = flag == QLatin1String("1") || flag == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            // The relationship id lives in the relationships namespace, whatever its prefix.
            for (const QXmlStreamAttribute &attribute : xml.attributes()) {
                // name() is the name without its prefix, so "sheetId" and "name" do not match. A
                // sheet whose id has no relationship is left out.
                if (attribute.name() == QLatin1String("id") && targets.contains(attribute.value().toString()))
                    book.sheetParts.append(partPath(targets.value(attribute.value().toString())));
            }
        }
    }
    workbook.checkWellFormed();
    // Also reached when sheets are listed but none of their ids could be resolved.
    if (book.sheetParts.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Il file Excel non contiene fogli di lavoro.")));
}

void readSharedStrings(const Package &zip, Workbook &book)
{
    Part part(zip, QStringLiteral("xl/sharedStrings.xml"));
    // Optional part: a workbook with only numbers or inline strings can do without it.
    if (!part.found())
        return;
    QXmlStreamReader &xml = part.xml();
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            // Only an allocation hint: a missing count reads as 0 and the list grows as items
            // arrive.
            if (xml.name() == QLatin1String("sst"))
                book.sharedStrings.reserve(xml.attributes().value(QLatin1String("uniqueCount")).toInt());
            else if (xml.name() == QLatin1String("si"))
                book.sharedStrings.append(readStringItem(xml));
        }
    }
    part.checkWellFormed();
}

void readStyles(const Package &zip, Workbook &book)
{
    Part part(zip, QStringLiteral("xl/styles.xml"));
    // Without styles the kinds stay empty and cellText() treats each numeric cell as a plain
    // number.
    if (!part.found())
        return;
    // Filled before it is needed: the format puts the number formats ahead of the cell styles.
    QHash<int, QString> customCodes;
    // The same xf elements also occur in the list of named styles. Counting those would shift the
    // indexes that cells use.
    bool inCellXfs = false;
    QXmlStreamReader &xml = part.xml();
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            customCodes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                               attributes.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = true;
        } else if (inCellXfs && xml.name() == QLatin1String("xf")) {
            const int id = attributes.value(QLatin1String("numFmtId")).toInt();
            // One entry per xf, in file order. An id without a custom code passes an empty string.
            book.styleKinds.append(XlsxReader::kindOfFormat(id, customCodes.value(id)));
        }
    }
    part.checkWellFormed();
}

// "BC12" -> column 54 (0-based); the digits are left for the row.
int columnOf(QStringView reference)
{
    // Base 26 with digits 1 to 26, since there is no zero letter: B gives 2, then C gives 2 * 26 +
    // 3 = 55, and the final subtraction makes it 54.
    int column = 0;
    for (const QChar c : reference) {
        if (c < QLatin1Char('A') || c > QLatin1Char('Z'))
            break;
        column = column * 26 + (c.unicode() - 'A' + 1);
    }
    // A reference that does not start with a capital letter gives -1, which readSheet() skips.
    return column - 1;
}

// Tells whether the stored text can be kept as it is. "-12" passes; "", "-", "1.0" and "1E3" do
// not.
bool isInteger(const QString &text)
{
    const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() == start)
        return false;
    for (qsizetype i = start; i < text.size(); ++i) {
        if (!text[i].isDigit())
            return false;
    }
    return true;
}

// A cell's raw pieces as found in the XML. They are collected first because the text depends on
// several of them, whatever their order in the file.
struct Cell
{
    // Empty when the cell states no type, which means a number.
    QString type;
    int style = 0;
    QString value;
    QString formula;
    QString inlineText;
    // Decides whether the cell counts towards the used area; a cell with formatting only does not.
    bool hasValue = false;
};

QString cellText(const Cell &cell, const Workbook &book)
{
    // The formula wins over its stored result: "A1*2" with result 6 gives "A1*2". A formula
    // element without text falls through to the result.
    if (!cell.formula.isEmpty())
        return cell.formula;
    if (cell.type == QLatin1String("s")) {
        const int index = cell.value.toInt();
        // An index outside the table gives empty text and does not fail the read.
        return index >= 0 && index < book.sharedStrings.size() ? book.sharedStrings.at(index) : QString();
    }
    if (cell.type == QLatin1String("inlineStr"))
        return cell.inlineText;
    if (cell.type == QLatin1String("b"))
        return cell.value.trimmed() == QLatin1String("1") ? QStringLiteral("true") : QStringLiteral("false");
    if (cell.type == QLatin1String("str") || cell.type == QLatin1String("e"))
        return cell.value;
    if (cell.type == QLatin1String("d")) {
        QDateTime when = QDateTime::fromString(cell.value, Qt::ISODateWithMs);
        // A date that does not parse is passed on as written.
        if (!when.isValid())
            return cell.value;
        // Relabels the clock reading as UTC without shifting it: 08:30 stays 08:30 whatever the
        // machine's time zone.
        when.setTimeSpec(Qt::UTC);
        return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    }
    // A style index without an entry falls back to a plain number.
    const NumberKind kind = cell.style >= 0 && cell.style < book.styleKinds.size() ? book.styleKinds.at(cell.style)
                                                                                 : NumberKind::number;
    bool ok = false;
    const double number = cell.value.toDouble(&ok);
    if (!ok)
        return cell.value;
    // Checked before the whole-number case, because a date serial such as 45000 is a whole number
    // too.
    if (kind != NumberKind::number)
        return XlsxReader::serialToText(number, kind, book.date1904);
    // Digits are kept as text, so a long code such as 12345678901234567890 is not rounded by the
    // trip through double.
    return isInteger(cell.value) ? cell.value : ImportCells::numberText(number);
}

// Expects the reader on the cell's start element and leaves it on the matching end, so readSheet()
// continues with the next cell.
Cell readCell(QXmlStreamReader &xml)
{
    Cell cell;
    // Taken before the reader advances, as they belong to the current element.
    const QXmlStreamAttributes attributes = xml.attributes();
    cell.type = attributes.value(QLatin1String("t")).toString();
    cell.style = attributes.value(QLatin1String("s")).toInt();
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement() && xml.name() == QLatin1String("c"))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("v")) {
            cell.value = xml.readElementText();
            cell.hasValue = !cell.value.isEmpty();
        } else if (xml.name() == QLatin1String("f")) {
            cell.formula = xml.readElementText();
            // The earlier flag is kept, because the formula and the value are separate elements.
            cell.hasValue = cell.hasValue || !cell.formula.isEmpty();
        } else if (xml.name() == QLatin1String("is")) {
            cell.inlineText = readStringItem(xml);
            // An inline string counts as a value even when its text is empty.
            cell.hasValue = true;
        }
    }
    return cell;
}

// The used area of one sheet; empty when it holds no value.
ImportRows readSheet(const Package &zip, const QString &name, const Workbook &book)
{
    Part part(zip, name);
    // Unlike shared strings and styles, a sheet the workbook lists must exist.
    if (!part.found())
        damaged();
    ImportRows rows;
    int width = 0;
    // Both positions start at -1, so that the first row or cell without a reference lands on 0.
    int rowIndex = -1;
    int column = -1;
    QXmlStreamReader &xml = part.xml();
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("row")) {
            const QStringView number = xml.attributes().value(QLatin1String("r"));
            // The row number is optional: "5" gives index 4, and a row without one follows the
            // previous row.
            rowIndex = number.isEmpty() ? rowIndex + 1 : number.toInt() - 1;
            column = -1;
        } else if (xml.name() == QLatin1String("c")) {
            const QStringView reference = xml.attributes().value(QLatin1String("r"));
            // "C7" gives 2, and a next cell without a reference then gets 3.
            column = reference.isEmpty() ? column + 1 : columnOf(reference);
            // Read before the test below, so that a skipped cell is consumed as well.
            const Cell cell = readCell(xml);
            if (!cell.hasValue || rowIndex < 0 || column < 0)
                continue;
            // Rows are created only when a value arrives. A first value in row 3 puts two empty
            // rows ahead of it, while empty rows after the last value never appear.
            while (rows.size() <= rowIndex)
                rows.append(ImportRow{});
            ImportRow &row = rows[rowIndex];
            const QString text = cellText(cell, book);
            if (column >= row.size()) {
                while (row.size() < column)
                    row.append(QStringView());
                row.append(text);
            } else {
                // A cell written out of column order: rare enough to rebuild the row.
                QList<QString> cells = row.toList();
                // Of two cells with the same reference the later one wins.
                cells[column] = text;
                row = ImportRow(cells);
            }
            width = std::max(width, column + 1);
        }
    }
    part.checkWellFormed();
    // A second pass, as the width is known only after the last cell. With values in A1 and C2 the
    // width is 3, and the first row grows from one cell to three.
    for (ImportRow &row : rows) {
        while (row.size() < width)
            row.append(QStringView());
    }
    return rows;
}

// A format code's letters outside quoted text, escapes and [colour]/[locale] brackets.
QString formatLetters(const QString &code)
{
    QString letters;
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char('"')) {
            // Quoted words would otherwise look like date letters: in 0" days" the d and y must
            // not count.
            quoted = !quoted;
        } else if (quoted) {
            continue;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            // Each of these three signs takes the following character as its argument, so that one
            // is skipped too.
            ++i;
        } else if (c == QLatin1Char(';')) {
            break; // the first section decides
        } else if (c == QLatin1Char('[')) {
            const qsizetype close = code.indexOf(QLatin1Char(']'), i);
            // Lower-cased, then accepted only if it repeats a single letter: "[hh]:mm" contributes
            // "hh:mm", while "[Red]0" contributes just "0". An unclosed bracket takes in the rest
            // of the code and ends the scan.
            const QString inside = code.mid(i + 1, close < 0 ? -1 : close - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inside.isEmpty() && inside.count(inside[0]) == inside.size()
                && QStringLiteral("hms").contains(inside[0]))
                letters += inside;
            if (close < 0)
                break;
            i = close;
        } else {
            letters += c.toLower();
        }
    }
    return letters;
}

}

// Ids below 164 are settled by number alone and any code passed with them is ignored. From 164 on,
// the letters of the custom code decide.
XlsxReader::NumberKind XlsxReader::kindOfFormat(int numFmtId, const QString &customCode)
{
    if ((numFmtId >= 14 && numFmtId <= 17) || (numFmtId >= 27 && numFmtId <= 31) || numFmtId == 36
        || (numFmtId >= 50 && numFmtId <= 58))
        return NumberKind::date;
    if (numFmtId == 22)
        return NumberKind::dateTime;
    if ((numFmtId >= 18 && numFmtId <= 21) || (numFmtId >= 32 && numFmtId <= 35) || (numFmtId >= 45 && numFmtId <= 47))
        return NumberKind::time;
    if (numFmtId < 164 || customCode.isEmpty())
        return NumberKind::number;
    const QString letters = formatLetters(customCode);
    const bool hasDate = letters.contains(QLatin1Char('y')) || letters.contains(QLatin1Char('d'));
    // The letter m is left out of both tests because it can mean month or minute. "dd/mm/yyyy
    // hh:mm" is a dateTime through d, y and h.
    const bool hasTime = letters.contains(QLatin1Char('h')) || letters.contains(QLatin1Char('s'));
    if (hasDate && hasTime)
        return NumberKind::dateTime;
    // An m without hours or seconds is a month, so "mmm" is a date, whereas "mm:ss" is a time.
    if (hasDate || (letters.contains(QLatin1Char('m')) && !hasTime))
        return NumberKind::date;
    return hasTime ? NumberKind::time : NumberKind::number;
}

QString XlsxReader::serialToText(double serial, NumberKind kind, bool date1904)
{
    // 1900 system: day 1 is 1900-01-01 and day 60 the 29 February 1900 that never was, so from
    // day 61 on the count runs from 1899-12-30.
    QDate epoch = date1904 ? QDate(1904, 1, 1) : serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
    // Rounded to whole milliseconds before splitting, so that floating-point noise cannot leave a
    // time just short of its second. 45000.5 gives 45000 days and 43,200,000 ms: 2023-03-15 at
    // 12:00 in the 1900 system.
    const qint64 totalMs = qint64(std::llround(serial * 86400000.0));
    // Rounds down for negative serials too, which keeps the remainder between 0 and 86,399,999.
    // -0.25 is -21,600,000 ms: day -1 and 64,800,000 ms, or 18:00.
    const qint64 days = totalMs >= 0 ? totalMs / 86400000 : -((-totalMs + 86399999) / 86400000);
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(totalMs - days * 86400000));
    // Only the fraction of the day is shown: 1.5 gives "12:00:00".
    if (kind == NumberKind::time)
        return time.toString(QStringLiteral("HH:mm:ss"));
    // A date drops its fraction. UTC has no clock changes, so each reading exists.
    const QDateTime when(epoch.addDays(days), kind == NumberKind::date ? QTime(0, 0) : time, Qt::UTC);
    return when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

ImportRows XlsxReader::read(const QString &path)
{
    // Tested first, since such a file is no zip package and would otherwise be reported as
    // damaged.
    if (isLegacyWorkbook(path))
        throw AppException(I18n::tr(QStringLiteral("Il formato .xls di Excel 97-2003 non è supportato: salva il file "
                                                   "come cartella di lavoro Excel (.xlsx) e riprova.")));
    const Package zip(path);
    if (!zip.isOpen())
        damaged();
    Workbook book;
    // All three run before any sheet, because cells refer to shared strings and styles by index.
    readWorkbook(zip, book);
    readSharedStrings(zip, book);
    readStyles(zip, book);
    // The first sheet with a value ends the search and later ones are not opened. If none has a
    // value the result is empty, which is not an error.
    for (const QString &sheet : std::as_const(book.sheetParts)) {
        ImportRows rows = readSheet(zip, sheet, book);
        if (!rows.isEmpty())
            return rows;
    }
    return {};
}
