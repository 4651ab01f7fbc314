// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/delimited_text_reader.h"
#include "import_test_support.h"

#include <gtest/gtest.h>

namespace {

// Checks the delimited text reader in two halves: whole byte strings against the complete table of
// rows they must give, and the separator guess by itself. Each half is a table of cases that feeds
// one parameterised test body. The last argument of each instantiation turns the case's name into
// the test name, so a name must be unique in its table and hold only letters, digits or
// underscores.
struct ParseCase
{
    const char *name;
    QByteArray bytes;
    // Left empty, the reader picks the separator itself; a set value is used as given and may be
    // longer than one character.
    std::optional<QString> separator;
    ImportRows expected;
};

// GoogleTest finds this through the parameter's namespace, so it has to stay beside the struct;
// without it a failure would dump the struct's raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class DelimitedTextParse : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(DelimitedTextParse, givesTheRowsAsWritten)
{
    EXPECT_EQ(DelimitedTextReader::read(GetParam().bytes, GetParam().separator), GetParam().expected);
}

const QString e = QStringLiteral("");

// The byte order mark is a literal of its own because a hex escape takes every hex digit that
// follows, and the E of Email is one. In the Latin-1 case E0 stands before a line feed, which no
// UTF-8 sequence allows, so the text is decoded byte by byte. In the trailing separator case three
// separators make four cells.
INSTANTIATE_TEST_SUITE_P(
    Files, DelimitedTextParse,
    ::testing::Values(
        ParseCase{"semicolonsWithCrlf", "Email;Nome\r\na@x.it;Anna\r\n", {}, {{"Email", "Nome"}, {"a@x.it", "Anna"}}},
        ParseCase{"commas", "Email,Nome\nb@x.it,Bruno", {}, {{"Email", "Nome"}, {"b@x.it", "Bruno"}}},
        ParseCase{"tabs", "Email\tNome\tCAP\nc@x.it\tCarla\t00184\n", {}, {{"Email", "Nome", "CAP"}, {"c@x.it", "Carla", "00184"}}},
        // Numbers stay the text the user typed: leading and trailing zeros are data.
        ParseCase{"numbersKeepTheirText", "CAP;Importo;Telefono\n00184;1.50;0039 06 123\n", {}, {{"CAP", "Importo", "Telefono"}, {"00184", "1.50", "0039 06 123"}}},
        ParseCase{"quotedFieldsHoldSeparatorsQuotesAndLineBreaks",
                  "Nome;Note\r\n\"Rossi; Mario\";\"riga 1\r\nriga \"\"2\"\"\"\r\n", {},
                  {{"Nome", "Note"}, {"Rossi; Mario", "riga 1\r\nriga \"2\""}}},
        ParseCase{"quotedDigitsStayText", "\"00123\";00123\n", {}, {{"00123", "00123"}}},
        ParseCase{"emptyFieldsAndTrailingSeparator", "a;;c;\n", {}, {{"a", e, "c", e}}},
        // One final line end adds no row; a blank line before it is a row with one empty cell.
        ParseCase{"blankLastLine", "Email\na@x.it\n\n", {}, {{"Email"}, {"a@x.it"}, {e}}},
        ParseCase{"blankLineInside", "Email\n\nb@x.it", {}, {{"Email"}, {e}, {"b@x.it"}}},
        ParseCase{"carriageReturnsOnly", "Email;Nome\ra@x.it;Anna\r", {}, {{"Email", "Nome"}, {"a@x.it", "Anna"}}},
        ParseCase{"unterminatedQuoteKeepsTheRest", "a;\"b;c\nd", {}, {{"a", "b;c\nd"}}},
        ParseCase{"textAfterClosingQuoteIsKept", "\"ab\"cd;e\n", {}, {{"abcd", "e"}}},
        ParseCase{"givenSeparatorLongerThanOneCharacter", "a||b||c\n", QStringLiteral("||"), {{"a", "b", "c"}}},
        ParseCase{"givenSeparatorWinsOverDetection", "a;b,c\n", QStringLiteral(","), {{"a;b", "c"}}},
        ParseCase{"emptyFile", "", {}, {}},
        ParseCase{"utf8ByteOrderMarkIsDropped", "\xEF\xBB\xBF" "Email;Città\nd@x.it;Forlì\n", {},
                  {{"Email", QString::fromUtf8("Città")}, {"d@x.it", QString::fromUtf8("Forlì")}}},
        // Windows-1252 bytes are not UTF-8: each byte becomes the Latin-1 character of its value.
        ParseCase{"latin1Fallback", "Email;Citt\xE0\ne@x.it;Forl\xEC\n", {},
                  {{"Email", QString::fromUtf8("Città")}, {"e@x.it", QString::fromUtf8("Forlì")}}}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

struct SeparatorCase
{
    const char *name;
    const char *text;
    const char *expected;
};

void PrintTo(const SeparatorCase &c, std::ostream *os)
{
    *os << c.name;
}

class SeparatorDetection : public ::testing::TestWithParam<SeparatorCase>
{
};

TEST_P(SeparatorDetection, countsTheFirstLine)
{
    // Calls the detection without parsing, so a wrong guess shows here and not as a wrongly split
    // row.
    EXPECT_EQ(DelimitedTextReader::detectSeparator(QString::fromUtf8(GetParam().text)), QString::fromUtf8(GetParam().expected));
}

// In moreSemicolons the first line has two semicolons against one comma; counting the second line
// too would give six commas and the wrong answer. In the carriage return case one comma meets two
// semicolons over the whole text, although the part before the first carriage return holds only
// the comma.
INSTANTIATE_TEST_SUITE_P(
    FirstLines, SeparatorDetection,
    ::testing::Values(SeparatorCase{"moreSemicolons", "a;b;c,d\n1,2,3,4,5,6", ";"},
                      SeparatorCase{"tieGivesComma", "a;b,c", ","},
                      SeparatorCase{"twoTabsOneSemicolon", "a\tb\tc;d", "\t"},
                      SeparatorCase{"noneGivesComma", "email", ","},
                      // Without a line feed the whole text is the first line.
                      SeparatorCase{"carriageReturnFileCountsEverything", "a,b\rc;d\re;f", ";"}),
    [](const ::testing::TestParamInfo<SeparatorCase> &info) { return std::string(info.param.name); });

}
