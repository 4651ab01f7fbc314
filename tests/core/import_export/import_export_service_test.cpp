// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/contact_file_writers.h"
#include "core/import_export/import_export_service.h"
#include "core/import_export/xlsx_reader.h"
#include "core/foundation/json.h"
#include "import_test_support.h"
#include "support/task_error.h"

#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// Runs the import and export service against real files in a temporary folder that each test gets
// afresh. The reading test writes small files and compares rows or the exact error text; the
// export tests write contacts out and check the result as raw bytes, through the workbook reader,
// or through a JSON or XML parser. Failures of the asynchronous calls arrive as text, and an empty
// text means success. The same two awkward contacts go through every format, so a change to them
// shifts the expected values in several tests.
class ImportExportServiceTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The rows, or the message of what the read threw.
    std::variant<ImportRows, QString> read(const QString &file, std::optional<QString> separator = std::nullopt)
    {
        ImportRows rows;
        // The captures live in the lambda object and not in the coroutine's frame, so the lambda
        // needs a name that outlives the task. Calling a temporary lambda here would leave the
        // coroutine with dangling references.
        auto task = [&]() -> QCoro::Task<> { rows = co_await ImportExportService().readRawRows(file, separator); };
        const QString error = taskErrorMessage<AppException>(task());
        if (!error.isEmpty())
            return error;
        // Asking the variant for the alternative it does not hold throws, so a test that expects
        // rows fails when the read gave an error, and the other way round.
        return rows;
    }

    QString exportError(const QList<ContactModel> &contacts, const QString &file, const QString &format)
    {
        // The temporary service lives until the end of this full expression, so the task has to be
        // finished before taskErrorMessage returns.
        return taskErrorMessage<AppException>(ImportExportService().exportToFile(contacts, file, format));
    }

    QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        // The marker keeps a file that cannot be opened apart from one that is there but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir m_dir;
};

TEST_F(ImportExportServiceTest, readsByExtensionInAnyCaseAndRefusesTheRest)
{
    ASSERT_TRUE(writeBytes(path("CONTATTI.CSV"), "Email;Nome\na@x.it;Anna\n"));
    EXPECT_EQ(std::get<ImportRows>(read(path("CONTATTI.CSV"))), (ImportRows{{"Email", "Nome"}, {"a@x.it", "Anna"}}));
    ASSERT_TRUE(writeBytes(path("lista.txt"), "Email|Nome\nb@x.it|Bruno"));
    EXPECT_EQ(std::get<ImportRows>(read(path("lista.txt"), QStringLiteral("|"))), (ImportRows{{"Email", "Nome"}, {"b@x.it", "Bruno"}}));

    ASSERT_TRUE(writeBytes(path("contatti.ods"), "whatever"));
    // The extension alone decides here, and the message repeats it with its dot. A name without an
    // extension leaves nothing after the colon, as the next check shows.
    EXPECT_EQ(std::get<QString>(read(path("contatti.ods"))), "Formato non supportato per la lettura grezza: .ods");
    ASSERT_TRUE(writeBytes(path("senza_estensione"), "a@x.it"));
    EXPECT_EQ(std::get<QString>(read(path("senza_estensione"))), "Formato non supportato per la lettura grezza: ");
    // The extension is a supported one, so what is reported is the absent file and not the format.
    EXPECT_EQ(std::get<QString>(read(path("manca.csv"))), "File non trovato: " + path("manca.csv"));
    // A spreadsheet named .xls goes to the workbook reader, which names the legacy format.
    ASSERT_TRUE(writeBytes(path("vecchio.XLS"), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(100, '\0')));
    EXPECT_TRUE(std::get<QString>(read(path("vecchio.XLS"))).startsWith(QStringLiteral("Il formato .xls")));
}

// Two contacts that carry what each format must escape or leave out.
QList<ContactModel> awkwardContacts()
{
    ContactModel first;
    first.cognome = QStringLiteral("Rossi");
    first.email = QStringLiteral("mario@example.org");
    // The comma, the quotes and the line break each call for quoting in CSV; the ampersand matters
    // to XML only.
    first.ragioneSociale = QStringLiteral("Rossi, \"Figli\" & C.\nS.r.l.");
    // Outer blanks, a double blank, a line break and a tab: CSV must keep them all, while XML
    // reduces each run to one blank and trims the ends.
    first.indirizzo = QStringLiteral("  Via Roma  1\r\n\tscala B ");
    first.cap = QStringLiteral("00184");
    // XML text must escape the opening angle bracket, but a closing one only where it would
    // complete the sequence that ends a CDATA section. The text holds one of each kind.
    first.nazione = QString::fromUtf8("Città <del> Vaticano ]]> ok");
    // XML 1.0 has no way to carry U+0001, not even as a reference, so it is dropped there. U+007F
    // and U+0086 are allowed and come out as character references.
    first.alfpers1 = QStringLiteral("a\u0001b\u007Fc\u0086d");
    first.alfpers2 = QStringLiteral("=SUM(A1)");
    first.optIn = true;
    first.consensoGdpr = false;
    first.consensoTracking = true;
    first.dataConsenso = QStringLiteral("2024-01-02T03:04:05.000");
    // The second contact leaves most fields unset, and its false opt-in must still be written as 0
    // and not as an empty cell.
    ContactModel second;
    second.nome = QString::fromUtf8("Zoë");
    second.email = QStringLiteral("zoe@example.org");
    second.optIn = false;
    second.consensoGdpr = true;
    return {first, second};
}

TEST_F(ImportExportServiceTest, csvQuotesOnlyWhatNeedsItAndEndsWithoutLineEnd)
{
    ASSERT_TRUE(exportError(awkwardContacts(), path("out.csv"), QStringLiteral("CSV")).isEmpty());
    // One heading line, three pieces of the first contact, whose company and address hold one
    // break each, and one line for the second contact. A line end after the last row would add a
    // sixth, empty piece.
    const QList<QByteArray> lines = bytesOf(path("out.csv")).split('\n');
    // The quoted company and address hold line breaks of their own: five physical lines.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], ContactFileWriters::exportHeaders().join(',').toUtf8() + "\r");
    // The first contact has tracking consent set, yet the column is no part of this table; the XML
    // export does write it.
    EXPECT_FALSE(lines[0].contains("tracking_consent"));
    EXPECT_EQ(lines[1], ",Rossi,,,,\"Rossi, \"\"Figli\"\" & C.");
    EXPECT_TRUE(lines[2].startsWith("S.r.l.\",,mario@example.org,,\"  Via Roma  1\r"));
    EXPECT_TRUE(lines[3].startsWith("\tscala B \",00184,,,"));
    // Formula-like cells are written as they are.
    EXPECT_TRUE(lines[3].contains(",1,0,2024-01-02T03:04:05.000,a\u0001b\u007Fc\xC2\x86" "d,=SUM(A1),"));
    EXPECT_TRUE(lines[3].endsWith(",\r"));
    // The address sits in column 7 counted from zero, the two consents in 14 and 15, and 16 empty
    // cells follow, which makes 32 columns. A new export column changes these comma counts.
    EXPECT_EQ(lines[4], QString::fromUtf8("Zoë,,,,,,,zoe@example.org,,,,,,,0,1").toUtf8() + QByteArray(16, ','));
}

TEST_F(ImportExportServiceTest, xlsxReadsBackAsTheTable)
{
    const QList<ContactModel> contacts = awkwardContacts();
    ASSERT_TRUE(exportError(contacts, path("out.xlsx"), QStringLiteral("Excel")).isEmpty());
    QList<QStringList> expected{ContactFileWriters::exportHeaders()};
    for (const ContactModel &contact : contacts)
        expected.append(ContactFileWriters::contactToRowList(contact));
    // Line breaks in cells are stored as line feeds; the reader gives what the package holds.
    QList<QStringList> read;
    for (const ImportRow &row : XlsxReader::read(path("out.xlsx")))
        read.append(row.toList());
    // Row 1 is the first contact, since row 0 holds the headings, and column 9 is its address, the
    // one cell with a carriage return. Both tables are changed alike so that only the kind of line
    // break is left out of the comparison. The index must follow if the columns move.
    for (QList<QStringList> *table : {&expected, &read})
        (*table)[1][9].replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(read, expected);
}

TEST_F(ImportExportServiceTest, jsonParsesBackToTheExportRecords)
{
    const QList<ContactModel> contacts = awkwardContacts();
    ASSERT_TRUE(exportError(contacts, path("out.json"), QStringLiteral("json")).isEmpty());
    const QByteArray bytes = bytesOf(path("out.json"));
    // An unset field is written as null instead of being left out, and the members keep the order
    // of the export record.
    EXPECT_TRUE(bytes.startsWith("[\n  {\n    \"first_name\": null,\n    \"last_name\": \"Rossi\",\n"));
    const OrderedJson parsed = Json::parse(bytes);
    ASSERT_TRUE(parsed.is_array());
    ASSERT_EQ(parsed.size(), 2u);
    for (std::size_t i = 0; i < parsed.size(); ++i) {
        const OrderedFields record = contacts.at(int(i)).toExportMap();
        // Equal sizes are required before the walk, because the member iterator advances once per
        // record field and would otherwise run past the end.
        ASSERT_EQ(parsed[i].size(), std::size_t(record.size()));
        auto member = parsed[i].begin();
        for (const auto &[key, value] : record) {
            EXPECT_EQ(Json::qstr(member.key()), key);
            if (value.isNull())
                EXPECT_TRUE(member->is_null()) << key.toStdString();
            else if (value.typeId() == QMetaType::QString)
                EXPECT_EQ(Json::qstr(member->get<std::string>()), value.toString()) << key.toStdString();
            else
                EXPECT_EQ(member->get<qint64>(), value.toLongLong()) << key.toStdString();
            ++member;
        }
    }
    ASSERT_TRUE(exportError({}, path("empty.json"), QStringLiteral("json")).isEmpty());
    EXPECT_EQ(bytesOf(path("empty.json")), "[]");
}

TEST_F(ImportExportServiceTest, xmlAlwaysParsesAndHoldsTheNormalisedTexts)
{
    const QList<ContactModel> contacts = awkwardContacts();
    ASSERT_TRUE(exportError(contacts, path("out.xml"), QStringLiteral("xml")).isEmpty());
    const QByteArray bytes = bytesOf(path("out.xml"));
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<contacts>\n  <contact>\n    <last_name>Rossi</last_name>\n"));
    EXPECT_TRUE(bytes.contains("<address>Via Roma 1 scala B</address>"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("<country>Città &lt;del> Vaticano ]]&gt; ok</country>").toUtf8()));
    // The U+0001 between a and b is gone, and the two other control characters stand as
    // references, which the parser turns back into characters further down.
    EXPECT_TRUE(bytes.contains("<custom_field_1>ab&#x7F;c&#x86;d</custom_field_1>"));
    EXPECT_TRUE(bytes.endsWith("  </contact>\n</contacts>"));

    QXmlStreamReader xml(bytes);
    QList<QMap<QString, QString>> parsed;
    while (!xml.atEnd()) {
        xml.readNext();
        // Each contact element opens a new map. The root is skipped in the next branch because no
        // map exists yet when it is met, and any other element is a field whose text is read up to
        // its end tag.
        if (xml.isStartElement() && xml.name() == QLatin1String("contact"))
            parsed.append(QMap<QString, QString>());
        else if (xml.isStartElement() && xml.name() != QLatin1String("contacts"))
            parsed.last().insert(xml.name().toString(), xml.readElementText());
    }
    // The loop also ends when the parser hits an error, so only this check tells a complete
    // document from a broken one.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0].value("company_name"), "Rossi, \"Figli\" & C. S.r.l.");
    EXPECT_EQ(parsed[0].value("custom_field_1"), QStringLiteral("ab\u007Fc\u0086d"));
    EXPECT_EQ(parsed[0].value("tracking_consent"), "1");
    // XML leaves an unset field out altogether, where JSON writes null and CSV an empty cell.
    EXPECT_FALSE(parsed[0].contains("first_name"));
    EXPECT_EQ(parsed[1].value("first_name"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(parsed[1].value("opt_in"), "0");

    ASSERT_TRUE(exportError({}, path("empty.xml"), QStringLiteral("XML")).isEmpty());
    EXPECT_EQ(bytesOf(path("empty.xml")), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<contacts/>");
}

TEST_F(ImportExportServiceTest, failedExportsAreReportedAndLeaveNoHalfFile)
{
    ASSERT_TRUE(writeBytes(path("old.csv"), "the earlier export"));
    // The format name is refused before the target is touched, so the earlier content must
    // survive.
    EXPECT_EQ(exportError(awkwardContacts(), path("old.csv"), QStringLiteral("xls")), "Formato di esportazione non supportato: xls");
    EXPECT_EQ(bytesOf(path("old.csv")), "the earlier export");

    // The workbook refuses a cell longer than a spreadsheet can hold: the export fails as a
    // whole and the earlier file under that name stays as it was.
    QList<ContactModel> tooLong = awkwardContacts();
    // A workbook cell holds at most 32,767 characters, so 40,000 are certain to be refused.
    tooLong[0].alfpers3 = QString(40000, QLatin1Char('x'));
    ASSERT_TRUE(writeBytes(path("old.xlsx"), "the earlier workbook"));
    EXPECT_FALSE(exportError(tooLong, path("old.xlsx"), QStringLiteral("xlsx")).isEmpty());
    EXPECT_EQ(bytesOf(path("old.xlsx")), "the earlier workbook");

    EXPECT_FALSE(exportError(awkwardContacts(), path("missing/folder/out.json"), QStringLiteral("json")).isEmpty());
    // Only old.csv and old.xlsx may remain. Hidden files are counted too, so a temporary file left
    // by a failed export would show.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A successful export replaces an existing file whole.
    ASSERT_TRUE(exportError({}, path("old.csv"), QStringLiteral("csv")).isEmpty());
    // Without contacts the CSV is the heading line alone, with no line end.
    EXPECT_EQ(bytesOf(path("old.csv")), ContactFileWriters::exportHeaders().join(',').toUtf8());
}

}
