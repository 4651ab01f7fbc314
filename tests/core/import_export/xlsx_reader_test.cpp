// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/xlsx_reader.h"
#include "import_test_support.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

namespace {

using Kind = XlsxReader::NumberKind;

const QString e = QStringLiteral("");

// Turns the outcome of a read into one string, so that a test can compare the exact user-facing
// message. The rows themselves are discarded.
QString readError(const QString &path)
{
    // Only AppException is caught. An exception of another type escapes to GoogleTest and fails
    // the test, so the reader has to report bad files through AppException.
    try {
        XlsxReader::read(path);
    } catch (const AppException &error) {
        return error.message();
    }
    // A read that succeeds returns this marker, which equals none of the expected messages, so an
    // accepted bad file fails the comparison.
    return QStringLiteral("(no error)");
}

class XlsxReaderTest : public ::testing::Test
{
protected:
    // Builds a path inside the temporary directory. The name goes through Latin-1, so keep file
    // names ASCII.
    QString path(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    // GoogleTest builds a fresh fixture for each test, so each one gets its own directory, removed
    // with its contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Parts laid out the way a desktop spreadsheet program saves them: an empty first sheet, the
// relationship id under its own prefix, one target absolute and one relative, shared strings
// with rich-text runs and phonetic hints, inline strings, custom date formats, gaps.
QMap<QString, QByteArray> spreadsheetProgramParts()
{
    // Keys are part names inside the package. The map is returned by value, so a test can remove
    // or replace parts without touching the others. The relationships are listed as rId9, rId7,
    // rId8 while the workbook orders its sheets rId7, rId8, rId9: a reader that followed the
    // relationships file would land on "not this sheet". A cell's s attribute is a zero-based
    // index into cellXfs, not cellStyleXfs: s="1" means format 164, a date, and counting the
    // cellStyleXfs entry too would make it format 0, a plain number.
    return {
        {"[Content_Types].xml", R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>)"},
        {"xl/workbook.xml", R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:rel="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
 <workbookPr/>
 <sheets>
  <sheet name="Vuoto" sheetId="1" rel:id="rId7"/>
  <sheet name="Contatti" sheetId="2" rel:id="rId8"/>
  <sheet name="Altro" sheetId="3" rel:id="rId9"/>
 </sheets>
</workbook>)"},
        {"xl/_rels/workbook.xml.rels", R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet3.xml"/>
 <Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
 <Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet2.xml"/>
</Relationships>)"},
        {"xl/sharedStrings.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="5" uniqueCount="5">
 <si><t>E-mail</t></si>
 <si><r><rPr><b/></rPr><t>Co</t></r><r><t xml:space="preserve">gnome </t></r><rPh sb="0" eb="1"><t>ignored</t></rPh></si>
 <si><t>00184</t></si>
 <si><t>Nato il</t></si>
 <si><t>riga_x000D_
due</t></si>
</sst>)"},
        {"xl/styles.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
 <numFmts count="4">
  <numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>
  <numFmt numFmtId="165" formatCode="[$-410]d\ mmmm\ yyyy;@"/>
  <numFmt numFmtId="166" formatCode="hh:mm"/>
  <numFmt numFmtId="167" formatCode="0.00&quot; giorni&quot;"/>
 </numFmts>
 <cellStyleXfs count="1"><xf numFmtId="0"/></cellStyleXfs>
 <cellXfs count="6">
  <xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/><xf numFmtId="165"/>
  <xf numFmtId="22"/><xf numFmtId="166"/><xf numFmtId="167"/>
 </cellXfs>
</styleSheet>)"},
        // Styled cells without values: formatting alone makes no data.
        {"xl/worksheets/sheet1.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
 <row r="1"><c r="A1" s="1"/><c r="B1" s="2"></c></row>
</sheetData></worksheet>)"},
        {"xl/worksheets/sheet2.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><dimension ref="A1:H4"/><sheetData>
 <row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>
 <row r="2"><c r="A2" t="inlineStr"><is><t>anna@example.org</t></is></c><c r="C2" t="s"><v>2</v></c>
  <c r="D2" s="1"><v>29343</v></c><c r="E2" s="2"><v>29343</v></c><c r="F2" s="3"><v>45351.5</v></c>
  <c r="G2" s="4"><v>0.5729166666666666</v></c><c r="H2" s="5"><v>3</v></c></row>
 <row r="4"><c r="A4"><v>3331234567</v></c><c r="B4"><v>1.5</v></c><c r="C4" t="b"><v>1</v></c>
  <c r="D4" t="str"><f>A4&amp;"x"</f><v>3331234567x</v></c><c r="E4" t="s"><v>4</v></c><c r="F4"><v>-2</v></c></row>
 <row r="5"><c r="A5" s="2"/></row>
</sheetData></worksheet>)"},
        {"xl/worksheets/sheet3.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>
 <row r="1"><c r="A1" t="inlineStr"><is><t>not this sheet</t></is></c></row>
</sheetData></worksheet>)"},
    };
}

TEST_F(XlsxReaderTest, readsTheFirstSheetWithValuesAsASpreadsheetProgramLaysItOut)
{
    // ASSERT stops the test here if the package can't be written, since a read of a missing file
    // would only add a misleading second failure.
    ASSERT_TRUE(writePackage(path("contatti.xlsx"), spreadsheetProgramParts()));
    // Row 2 reaches column H, so every row is padded to eight cells. Row 3 is absent from the
    // sheet and still appears as a blank row, which keeps positions aligned, while row 5 holds
    // only a style and is dropped. Serial 29343 becomes 1980-05-02, 45351.5 becomes noon on
    // 2024-02-29, and 0.5729166666666666 of a day is 13.75 hours, so 13:45:00. D4 is expected as
    // its formula text, not its stored value, and _x000D_ in a shared string decodes to a carriage
    // return.
    const ImportRows expected = {
        {"E-mail", "Cognome ", "00184", "Nato il", e, e, e, e},
        {"anna@example.org", e, "00184", "1980-05-02T00:00:00.000Z", "1980-05-02T00:00:00.000Z",
         "2024-02-29T12:00:00.000Z", "13:45:00", "3"},
        {e, e, e, e, e, e, e, e},
        {"3331234567", "1.5", "true", "A4&\"x\"", "riga\r\ndue", "-2", e, e},
    };
    EXPECT_EQ(XlsxReader::read(path("contatti.xlsx")), expected);
}

TEST_F(XlsxReaderTest, readsAWorkbookWrittenByTheSpreadsheetWriter)
{
    const QByteArray file = path("scritto.xlsx").toUtf8();
    lxw_workbook *workbook = workbook_new(file.constData());
    // This sheet comes first in the workbook, so the read has to pass over it to reach the data.
    workbook_add_worksheet(workbook, "Primo"); // left empty
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Contatti");
    lxw_format *date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_datetime born = {1980, 5, 2, 0, 0, 0};
    worksheet_write_string(sheet, 0, 0, "Email", nullptr);
    worksheet_write_string(sheet, 0, 1, "Nascita", nullptr);
    worksheet_write_string(sheet, 0, 2, "Punti", nullptr);
    worksheet_write_string(sheet, 1, 0, "bruno@example.org", nullptr);
    // The date is stored as a plain serial number. Only the dd/mm/yyyy format attached to the cell
    // lets the reader return a timestamp, so without it the expected text would be a number.
    worksheet_write_datetime(sheet, 1, 1, &born, date);
    worksheet_write_number(sheet, 1, 2, 12.25, nullptr);
    // Rows and columns count from zero, so this is D3. It is the only value in its row and in
    // column D, and it widens the whole result to four columns.
    worksheet_write_boolean(sheet, 2, 3, 0, nullptr);
    // Closing is what writes the file to disk and frees the workbook with its sheets and formats,
    // so it must come before the read, and none of those pointers may be used afterwards.
    ASSERT_EQ(workbook_close(workbook), LXW_NO_ERROR);

    const ImportRows expected = {
        {"Email", "Nascita", "Punti", e},
        {"bruno@example.org", "1980-05-02T00:00:00.000Z", "12.25", e},
        {e, e, e, "false"},
    };
    EXPECT_EQ(XlsxReader::read(path("scritto.xlsx")), expected);
}

TEST_F(XlsxReaderTest, aWorkbookWhoseSheetsAreEmptyGivesNoRows)
{
    // With the two sheets that hold values gone, only the one with styled, valueless cells is
    // left. The outcome is an empty list, not an error, unlike a workbook that declares no sheet
    // at all.
    QMap<QString, QByteArray> parts = spreadsheetProgramParts();
    parts.remove("xl/worksheets/sheet2.xml");
    parts.remove("xl/worksheets/sheet3.xml");
    // The sheet list and its relationships must be cut down together with the parts, or they would
    // point at removed sheets. This entry has no Type attribute, so the sheet has to be found by
    // Id and Target alone.
    parts["xl/_rels/workbook.xml.rels"] = R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
 <Relationship Id="rId7" Target="worksheets/sheet1.xml"/></Relationships>)";
    // Here the relationship namespace is bound to the prefix r instead of rel, so the id can't be
    // matched on one fixed prefix.
    parts["xl/workbook.xml"] = R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" sheetId="1" r:id="rId7"/></sheets></workbook>)";
    ASSERT_TRUE(writePackage(path("vuoto.xlsx"), parts));
    EXPECT_TRUE(XlsxReader::read(path("vuoto.xlsx")).isEmpty());
}

TEST_F(XlsxReaderTest, refusesFilesThatAreNoWorkbookWithAClearMessage)
{
    const QString damaged = QString::fromUtf8("Impossibile leggere il file Excel: il file è danneggiato o non è in formato .xlsx.");
    // The extension is right but the content is plain text, so the package can't be opened.
    ASSERT_TRUE(writeBytes(path("testo.xlsx"), "Email;Nome\na@x.it;Anna\n"));
    EXPECT_EQ(readError(path("testo.xlsx")), damaged);

    // A well-formed package, but with no xl/workbook.xml in it.
    ASSERT_TRUE(writePackage(path("senza_cartella.xlsx"), {{"word/document.xml", "<document/>"}}));
    EXPECT_EQ(readError(path("senza_cartella.xlsx")), damaged);

    QMap<QString, QByteArray> broken = spreadsheetProgramParts();
    // The c element is not closed before its row ends. The damage sits in the sheet that gets
    // read, and the value 1 found before the error must not come back as a partial result.
    broken["xl/worksheets/sheet2.xml"] = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>";
    ASSERT_TRUE(writePackage(path("rotto.xlsx"), broken));
    EXPECT_EQ(readError(path("rotto.xlsx")), damaged);

    QMap<QString, QByteArray> noSheets = spreadsheetProgramParts();
    // Well-formed XML with an empty sheet list has a message of its own, because the file is not
    // damaged.
    noSheets["xl/workbook.xml"] = "<workbook><sheets/></workbook>";
    ASSERT_TRUE(writePackage(path("senza_fogli.xlsx"), noSheets));
    EXPECT_EQ(readError(path("senza_fogli.xlsx")), QStringLiteral("Il file Excel non contiene fogli di lavoro."));

    // A legacy binary workbook starts with the compound-file signature.
    ASSERT_TRUE(writeBytes(path("vecchio.xls"), QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0')));
    EXPECT_EQ(readError(path("vecchio.xls")),
              QString::fromUtf8("Il formato .xls di Excel 97-2003 non è supportato: salva il file come cartella di lavoro "
                                "Excel (.xlsx) e riprova."));
}

// One row of the format table: the inputs to kindOfFormat and the kind it should return.
struct FormatCase
{
    // Also becomes the suffix of the generated test's name, so it must be unique in the table and
    // use only letters, digits and underscores.
    const char *name;
    int id;
    // Left empty for the built-in ids, which have to be recognised by number alone.
    const char *code;
    Kind expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// FormatCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class NumberFormats : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(NumberFormats, tellDatesAndTimesFromNumbers)
{
    // The code is decoded as UTF-8 because the currency case contains a euro sign.
    EXPECT_EQ(XlsxReader::kindOfFormat(GetParam().id, QString::fromUtf8(GetParam().code)), GetParam().expected);
}

// The letter m is the ambiguous one: it means months in "mmm-yy" and on its own, but minutes next
// to an h. Brackets differ too: [h] counts as elapsed time, while [Red] and [$-F800] must be
// ignored although [Red] contains a d.
INSTANTIATE_TEST_SUITE_P(
    Codes, NumberFormats,
    ::testing::Values(FormatCase{"general", 0, "", Kind::number}, FormatCase{"builtInDate", 14, "", Kind::date},
                      FormatCase{"builtInDateTime", 22, "", Kind::dateTime}, FormatCase{"builtInTime", 20, "", Kind::time},
                      FormatCase{"builtInPercent", 10, "", Kind::number},
                      FormatCase{"monthAndYear", 170, "mmm-yy", Kind::date},
                      FormatCase{"monthAlone", 171, "mmmm", Kind::date},
                      FormatCase{"minutesWithHours", 172, "h:mm AM/PM", Kind::time},
                      FormatCase{"elapsedHours", 173, "[h]:mm:ss", Kind::time},
                      FormatCase{"dateAndTime", 174, "yyyy-mm-dd hh:mm", Kind::dateTime},
                      FormatCase{"localeAndColourBracketsIgnored", 175, "[$-F800][Red]dddd, mmmm dd, yyyy", Kind::date},
                      FormatCase{"quotedLettersIgnored", 176, "0 \"days\"", Kind::number},
                      FormatCase{"escapedLettersIgnored", 177, "0\\d", Kind::number},
                      FormatCase{"currency", 178, "#,##0.00 [$€-410]", Kind::number}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

TEST(XlsxSerialDates, countFromTheWorkbooksEpoch)
{
    EXPECT_EQ(XlsxReader::serialToText(1, Kind::date, false), "1900-01-01T00:00:00.000Z");
    // The 1900 system counts a 29 February 1900 that did not exist, as serial 60. So 1 is 1
    // January, 59 is 28 February and 61 is 1 March, and a single fixed offset can't serve both
    // sides of the gap.
    EXPECT_EQ(XlsxReader::serialToText(61, Kind::date, false), "1900-03-01T00:00:00.000Z");
    EXPECT_EQ(XlsxReader::serialToText(45351, Kind::date, false), "2024-02-29T00:00:00.000Z");
    // The last argument selects the 1904 epoch, whose serials are 1462 lower for the same day:
    // 43889 + 1462 = 45351, the date of the line above.
    EXPECT_EQ(XlsxReader::serialToText(43889, Kind::date, true), "2024-02-29T00:00:00.000Z");
    // The fraction falls about 0.09 ms short of midnight. Rounding to milliseconds must carry into
    // the next day instead of giving 23:59:59.999 or an hour of 24.
    EXPECT_EQ(XlsxReader::serialToText(45351.999999999, Kind::dateTime, false), "2024-03-01T00:00:00.000Z");
    EXPECT_EQ(XlsxReader::serialToText(0.25, Kind::time, false), "06:00:00");
}

}
