// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/html_to_quill_delta.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// One conversion case. The members point to string literals, so copies made by gtest stay valid
// for the whole run.
struct DeltaCase
{
    // Becomes the end of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    const char *html;
    // Exact JSON text, compared as a string: the order of keys and the lack of spaces matter as
    // much as the values.
    const char *delta;
};

// Holds no state; it exists so that the case table can supply the parameter.
class HtmlToQuillDeltaCases : public ::testing::TestWithParam<DeltaCase>
{
};

TEST_P(HtmlToQuillDeltaCases, convertsToOperations)
{
    const DeltaCase &c = GetParam();
    // Goes through the JSON text and not the operation list, so the order of attributes and the
    // escaping are checked as well.
    EXPECT_EQ(HtmlToQuillDelta::htmlToDeltaJson(QString::fromUtf8(c.html)).toStdString(), std::string(c.delta));
}

// Inline formatting sits on the text, while heading, list and alignment sit on the line break that
// ends the line. A break in the source is reused as the end of its block, so a paragraph ending in
// one gets no second. Outer attributes come before inner ones, and an inner value replaces the
// outer one in its old place. Sizes keep only the leading whole number: 14.5px gives "14".
// Expected text containing a bracket followed by a quote needs a raw string with its own
// delimiter, as in the font and colour case.
const DeltaCase kCases[] = {
    {"emptyTextIsOneLineBreak", "", R"([{"insert":"\n"}])"},
    {"blanksStayAndGetALineBreak", "   ", R"([{"insert":"   "},{"insert":"\n"}])"},
    {"plainTextGetsAClosingLineBreak", "Ciao", R"([{"insert":"Ciao"},{"insert":"\n"}])"},
    {"twoParagraphs", "<p>Uno</p><p>Due</p>",
     R"([{"insert":"Uno"},{"insert":"\n"},{"insert":"Due"},{"insert":"\n"}])"},
    {"boldWordInsideAParagraph", "<p>Un <strong>grande</strong> saluto</p>",
     R"([{"insert":"Un "},{"insert":"grande","attributes":{"bold":true}},{"insert":" saluto"},{"insert":"\n"}])"},
    {"inlineTagsOfEveryKind", "<b>b</b><i>i</i><em>e</em><u>u</u><s>s</s><strike>k</strike><del>d</del>",
     R"([{"insert":"b","attributes":{"bold":true}},{"insert":"i","attributes":{"italic":true}},)"
     R"({"insert":"e","attributes":{"italic":true}},{"insert":"u","attributes":{"underline":true}},)"
     R"({"insert":"s","attributes":{"strike":true}},{"insert":"k","attributes":{"strike":true}},)"
     R"({"insert":"d","attributes":{"strike":true}},{"insert":"\n"}])"},
    {"nestedInlineAttributesKeepOuterFirst", "<u><b>x</b></u>",
     R"([{"insert":"x","attributes":{"underline":true,"bold":true}},{"insert":"\n"}])"},
    {"linkWithHref", R"(<a href="https://example.it/?a=1&amp;b=2">sito</a>)",
     R"([{"insert":"sito","attributes":{"link":"https://example.it/?a=1&b=2"}},{"insert":"\n"}])"},
    {"linkWithoutHrefIsPlainText", R"(<a href="">sito</a>)", R"([{"insert":"sito"},{"insert":"\n"}])"},
    {"colourBackgroundFontAndSize",
     R"(<span style="color: #FF0000; background-color:rgb(1, 2, 3); font-family: 'Open Sans', Arial; font-size: 14.5px">x</span>)",
     R"J([{"insert":"x","attributes":{"color":"#FF0000","background":"rgb(1, 2, 3)","font":"Open Sans","size":"14"}},{"insert":"\n"}])J"},
    {"innerStyleReplacesOuterValueInPlace",
     R"(<span style="color:red"><b><span style="color:blue">x</span></b></span>)",
     R"([{"insert":"x","attributes":{"color":"blue","bold":true}},{"insert":"\n"}])"},
    {"sizeWithoutDigitsIsIgnored", R"(<span style="font-size: large">x</span>)",
     R"([{"insert":"x"},{"insert":"\n"}])"},
    {"styleValueHoldingAColonIsIgnored",
     R"(<span style="background-image: url(http://x.it/a.png); color: green">x</span>)",
     R"([{"insert":"x","attributes":{"color":"green"}},{"insert":"\n"}])"},
    {"centredSecondLevelHeading", R"(<h2 style="text-align: CENTER">Titolo</h2>)",
     R"([{"insert":"Titolo"},{"insert":"\n","attributes":{"header":2,"align":"center"}}])"},
    {"headingsOneAndThree", "<h1>A</h1><h3>C</h3>",
     R"([{"insert":"A"},{"insert":"\n","attributes":{"header":1}},{"insert":"C"},{"insert":"\n","attributes":{"header":3}}])"},
    {"alignedParagraph", R"(<p style="text-align:right">x</p>)",
     R"([{"insert":"x"},{"insert":"\n","attributes":{"align":"right"}}])"},
    {"alignmentIsNotInherited", R"(<div style="text-align:center"><span>a</span><p>b</p></div>)",
     R"([{"insert":"a"},{"insert":"b"},{"insert":"\n"}])"},
    {"orderedList", "<ol><li>Uno</li><li>Due</li></ol>",
     R"([{"insert":"Uno"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"Due"},{"insert":"\n","attributes":{"list":"ordered"}}])"},
    {"bulletList", "<ul><li>Uno</li><li>Due</li></ul>",
     R"([{"insert":"Uno"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"Due"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    {"itemAlignmentIsNotApplied", R"(<ul><li style="text-align:center">x</li></ul>)",
     R"([{"insert":"x"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    {"nestedListIsIndentedAndKeepsTheOuterLine",
     "<ul><li>Frutta<ol><li>Mele</li><li>Pere</li></ol></li><li>Verdura</li></ul>",
     R"([{"insert":"Frutta"},{"insert":"\n","attributes":{"list":"bullet"}},)"
     R"({"insert":"Mele"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},)"
     R"({"insert":"Pere"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},)"
     R"({"insert":"Verdura"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    {"textAfterANestedListEndsTheItemAgain", "<ul><li>a<ul><li>b</li></ul>c</li></ul>",
     R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},)"
     R"({"insert":"b"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},)"
     R"({"insert":"c"},{"insert":"\n","attributes":{"list":"bullet"}}])"},
    {"paragraphEndingInABreakEndsOnce", "<p>Riga<br></p>", R"([{"insert":"Riga"},{"insert":"\n"}])"},
    {"breakBeforeHeadingEndBecomesTheHeadingLine", "<h1>Titolo<br></h1>",
     R"([{"insert":"Titolo"},{"insert":"\n","attributes":{"header":1}}])"},
    {"lineBreaksInsideAParagraph", "<p>a<br>b<br/>c</p>",
     R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"},{"insert":"c"},{"insert":"\n"}])"},
    {"breakCarriesNoInlineAttributes", "<b>a<br>b</b>",
     R"([{"insert":"a","attributes":{"bold":true}},{"insert":"\n"},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])"},
    {"dividerEmbed", "<p>a</p><hr><p>b</p>",
     R"([{"insert":"a"},{"insert":"\n"},{"insert":{"divider":"hr"}},{"insert":"\n"},{"insert":"b"},{"insert":"\n"}])"},
    {"dividerAlone", "<hr/>", R"([{"insert":{"divider":"hr"}},{"insert":"\n"}])"},
    {"divWithParagraphsEndsNoExtraLine", "<div><p>a</p><p>b</p></div>",
     R"([{"insert":"a"},{"insert":"\n"},{"insert":"b"},{"insert":"\n"}])"},
    {"divWithTextEndsOneLine", R"(<div style="text-align:center">a</div><div>b</div>)",
     R"([{"insert":"a"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"b"},{"insert":"\n"}])"},
    {"entitiesAreDecoded", "<p>&laquo;Caff&egrave;&raquo; &amp; t&#232; &lt;3&nbsp;&euro;</p>",
     "[{\"insert\":\"\xC2\xAB" "Caff\xC3\xA8\xC2\xBB & t\xC3\xA8 <3\xC2\xA0\xE2\x82\xAC\"},{\"insert\":\"\\n\"}]"},
    {"sourceWhiteSpaceStays", "<p>a\n  b</p>", R"([{"insert":"a\n  b"},{"insert":"\n"}])"},
    {"unknownTagsGiveTheirText", "<table><tr><td>x</td><td><custom-tag>y</custom-tag></td></tr></table>",
     R"([{"insert":"x"},{"insert":"y"},{"insert":"\n"}])"},
    {"commentIsDropped", "a<!-- nota -->b", R"([{"insert":"a"},{"insert":"b"},{"insert":"\n"}])"},
    // The parser reopens formatting left open at the end of a paragraph, as browsers do.
    {"unclosedFormattingCarriesOnAfterTheParagraph", "<p><b>a<i>b</p>c",
     R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b","attributes":{"bold":true,"italic":true}},{"insert":"\n"},{"insert":"c","attributes":{"bold":true,"italic":true}},{"insert":"\n"}])"},
    {"misnestedInlineTags", "<b>a<i>b</b>c</i>",
     R"([{"insert":"a","attributes":{"bold":true}},{"insert":"b","attributes":{"bold":true,"italic":true}},{"insert":"c","attributes":{"italic":true}},{"insert":"\n"}])"},
    // A stray closing paragraph tag is an empty paragraph; the other stray tags vanish.
    {"strayClosingTags", "</p></div>x</b>", R"([{"insert":"\n"},{"insert":"x"},{"insert":"\n"}])"},
    {"truncatedTagGivesNothing", "ciao <b", R"([{"insert":"ciao "},{"insert":"\n"}])"},
};

// Names each test after its case, so a failure shows the name of the row and not its index.
INSTANTIATE_TEST_SUITE_P(HtmlToQuillDelta, HtmlToQuillDeltaCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DeltaCase> &info) { return std::string(info.param.name); });

// Every result must be a list of insert operations ending with a line break.
void expectWellFormed(const QString &html)
{
    // The assertions need a void function and return only from this helper, so a caller in a loop
    // goes on with its next round after a failure.
    const OrderedJson ops = HtmlToQuillDelta::htmlToDelta(html);
    ASSERT_TRUE(ops.is_array());
    // Must come before the last element is read further down, which needs a list that is not
    // empty. Even empty markup gives one line break.
    ASSERT_FALSE(ops.empty());
    for (const OrderedJson &op : ops) {
        ASSERT_TRUE(op.is_object());
        // Checked before the lookup, because reading a missing key from a constant JSON object is
        // not allowed.
        ASSERT_TRUE(op.contains("insert"));
        // Text is a string; an embed such as the divider is an object.
        EXPECT_TRUE(op["insert"].is_string() || op["insert"].is_object());
    }
    const OrderedJson &last = ops.back()["insert"];
    // An embed may not be the last operation, which is why a lone divider is followed by a line
    // break.
    ASSERT_TRUE(last.is_string());
    EXPECT_EQ(last.get<std::string>().back(), '\n');
    // Converts a second time, through the text output, and parses it back, so characters that need
    // escaping cannot break the JSON.
    EXPECT_TRUE(Json::tryParse(HtmlToQuillDelta::htmlToDeltaJson(html).toUtf8()).has_value());
}

TEST(HtmlToQuillDelta, randomAndTruncatedMarkupNeverBreaksTheConversion)
{
    // Beside ordinary tags, these include elements that change how a parser reads what follows
    // (script, textarea, plaintext, svg, math, template), unfinished entities and comments, and a
    // character that takes two UTF-16 units.
    QStringList pieces = {
        "<p>", "</p>", "<b>", "</b>", "<i>", "<u>", "</u>", "<ul>", "<ol>", "<li>", "</li>", "</ul>",
        "<h1 style=\"text-align:center\">", "</h1>", "<h2>", "<h3>", "<br>", "<hr>", "<div>", "</div>",
        "<a href=\"https://x.it\">", "</a>", "<span style=\"color:#f00;font-size:12px;font-family:'A'\">",
        "</span>", "<table><tr><td>", "</td></tr></table>", "&amp;", "&#x1F600;", "&bogus;", "&#",
        "<!--", "-->", "<![CDATA[x]]>", "<script>", "</script>", "<style>", "<svg><a>", "<math>",
        "<template>", "\"", "'", "<", ">", "=", "testo ", "\n", "\t", "è", "\xF0\x9F\x98\x80",
        "<select><option>", "<frameset>", "<plaintext>", "<textarea>", "<title>", "<body>", "<html>",
    };
    // Added on its own because a string literal would end at the null character and give an empty
    // piece.
    pieces.append(QString(QChar(0)));
    // A fixed seed repeats the same markup on each run, so a reported failure can be reproduced.
    QRandomGenerator random(20240917);
    for (int round = 0; round < 1500; ++round) {
        QString html;
        // The upper bound is exclusive: 1 to 59 pieces.
        const int length = random.bounded(1, 60);
        for (int i = 0; i < length; ++i)
            html += pieces[random.bounded(pieces.size())];
        SCOPED_TRACE(html.toStdString());
        expectWellFormed(html);
        // Every prefix cut at a random place, as a truncated fragment would arrive.
        expectWellFormed(html.left(random.bounded(html.size() + 1)));
    }
    for (int round = 0; round < 300; ++round) {
        // The buffer starts uninitialised, and the loop below fills each byte before it is read.
        QByteArray bytes(random.bounded(1, 200), Qt::Uninitialized);
        for (char &b : bytes)
            b = char(random.bounded(256));
        // Decoding replaces invalid sequences with the replacement character, so the converter
        // sees odd but valid text mixed with control characters and stray brackets.
        expectWellFormed(QString::fromUtf8(bytes));
    }
}

TEST(HtmlToQuillDelta, deepNestingDoesNotExhaustTheStack)
{
    // None of the 5000 divs or 300 lists is closed. Code that recursed once per element, in
    // parsing, walking or freeing the tree, would go as deep as the markup.
    const int depth = 5000;
    QString html = QStringLiteral("<div>").repeated(depth) + QStringLiteral("<ul><li>").repeated(300)
        + QStringLiteral("fondo");
    const OrderedJson ops = HtmlToQuillDelta::htmlToDelta(html);
    ASSERT_GE(ops.size(), 2u);
    // The innermost text must be the first operation: the empty elements around it may not produce
    // lines of their own.
    EXPECT_EQ(ops[0]["insert"], "fondo");
}

// Lists nested as deep as any real text keep every level; beyond the parser's safe depth
// the markup is flattened and its text stays.
TEST(HtmlToQuillDelta, nestedListsKeepTheirLevelsUpToTheSafeDepth)
{
    // Forty lists give a deepest indent of 39, because the outermost level counts as 0. The last
    // "x" and "fondo" are neighbouring text in the same item, so they form one operation, followed
    // by the line break that carries the indent.
    const OrderedJson ops = HtmlToQuillDelta::htmlToDelta(QStringLiteral("<ul><li>x").repeated(40) + QStringLiteral("fondo"));
    const OrderedJson &last = ops[ops.size() - 1];
    EXPECT_EQ(ops[ops.size() - 2]["insert"], "xfondo");
    EXPECT_EQ(last["attributes"]["indent"], 39) << last.dump();

    // At 5000 levels the markup is flattened, so no indent is checked here, only that the text
    // survives.
    const OrderedJson flat = HtmlToQuillDelta::htmlToDelta(QStringLiteral("<ol><li>a").repeated(5000) + QStringLiteral("</li></ol>"));
    QString text;
    // An embed has no text and counts as an empty string; calling get for a string on an object
    // would throw.
    for (const OrderedJson &op : flat)
        text += QString::fromStdString(op["insert"].is_string() ? op["insert"].get<std::string>() : std::string());
    // One "a" per level, so a count of 5000 means that flattening dropped tags but no text.
    EXPECT_EQ(text.count(QLatin1Char('a')), 5000);
}

// A quarter of a megabyte each, and the conversion must walk them in one pass: at the HTML
// parser's pace on nesting this deep (with formatting kept active, worse than the square of
// the depth) the last would run for hours.
TEST(HtmlToQuillDelta, deeplyNestedMarkupTakesLinearTime)
{
    const qsizetype size = 256 * 1024;
    // The %1 gives each b element a different class. HTML parsers keep at most three identical
    // formatting elements active, so equal ones would stay cheap, while these pile up and are
    // reopened in each following div.
    const char *units[] = {"<ul><li>t", "<div>t", "<div><b class=%1>x</div>"};
    for (const char *unit : units) {
        SCOPED_TRACE(unit);
        const QString piece = QString::fromLatin1(unit);
        QString html;
        // Adds whole units until the size is reached, so the last one is never cut and the text
        // may run slightly over.
        for (int i = 0; html.size() < size; ++i)
            html += piece.contains(QLatin1String("%1")) ? piece.arg(i) : piece;
        const OrderedJson ops = HtmlToQuillDelta::htmlToDelta(html);
        ASSERT_FALSE(ops.empty());
        // Checks only that the conversion reached a proper end. The time is not measured, so slow
        // growth shows up as a test that runs too long.
        EXPECT_EQ(ops.back()["insert"], "\n");
    }
}

}
