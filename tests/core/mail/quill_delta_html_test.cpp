// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/html_to_quill_delta.h"
#include "core/mail/quill_delta_html.h"

#include <gtest/gtest.h>

namespace {

// Checks how Quill delta operations become e-mail HTML by comparing whole strings, so spacing,
// attribute order and style order all count. One parameterized test runs for each table row, which
// pairs a delta in JSON with its exact markup. Separate tests cover font sizes, the recognition of
// divider embeds, input that must be refused, and a round trip from HTML to a delta and back. The
// tests share only the constant table and the divider macro.
struct HtmlCase
{
    // GoogleTest builds the test's name from this, so it must be unique in the table and hold only
    // letters, digits or underscores.
    const char *name;
    const char *delta;
    const char *html;
};

class QuillDeltaHtmlCases : public ::testing::TestWithParam<HtmlCase>
{
};

TEST_P(QuillDeltaHtmlCases, writesTheEmailForm)
{
    const HtmlCase &c = GetParam();
    EXPECT_EQ(QuillDeltaHtml::toHtml(Json::parse(c.delta)).toStdString(), std::string(c.html));
}

// A macro and not a constant, because the rows rely on the compiler joining adjacent literals:
// "<p>a</p>" HR "<p>b</p>" becomes one string.
#define HR R"(<hr style="border: none; border-top: 1px solid #E2E8F0; margin: 16px 0;" />)"

// A line's attributes sit on its "\n" and not on the text before it. In alignedLinesApart the two
// centred breaks share one paragraph, a<br/>b, and the plain break after c starts another. In
// nestedList the indent of 1 puts b in a list inside the item of a, which closes only before c.
// The line break that follows a divider ends the divider's own line and adds no empty paragraph.
const HtmlCase kCases[] = {
    {"onlyTheFinalLineBreak", R"([{"insert":"\n"}])", "<p><br/></p>"},
    {"aParagraph", R"([{"insert":"Ciao\n"}])", "<p>Ciao</p>"},
    {"specialCharactersEncoded", R"([{"insert":"<b> & \"x\" 'y'\n"}])",
     "<p>&lt;b&gt; &amp; &quot;x&quot; &#x27;y&#x27;</p>"},
    {"inlineTagsNest", R"([{"insert":"a","attributes":{"bold":true,"italic":true,"underline":true,"strike":true}},{"insert":"\n"}])",
     "<p><strong><em><s><u>a</u></s></em></strong></p>"},
    {"falseFlagsWriteNothing", R"([{"insert":"a","attributes":{"bold":false}},{"insert":"\n"}])", "<p>a</p>"},
    {"stylesInline", R"([{"insert":"a","attributes":{"color":"#FF0000","background":"#00FF00","font":"Verdana","size":"large"}},{"insert":"\n"}])",
     R"(<p><span style="color: #FF0000; background-color: #00FF00; font-family: Verdana; font-size: 18px">a</span></p>)"},
    {"linkOpensANewWindow", R"([{"insert":"sito","attributes":{"link":"https://x.it/?a=1&b=2","bold":true}},{"insert":"\n"}])",
     R"(<p><a href="https://x.it/?a=1&amp;b=2" target="_blank"><strong>sito</strong></a></p>)"},
    {"linkWithColour", R"([{"insert":"x","attributes":{"link":"https://x.it","color":"#123456"}},{"insert":"\n"}])",
     R"(<p><a href="https://x.it" target="_blank" style="color: #123456">x</a></p>)"},
    {"linesOfOneKindShareAParagraph", R"([{"insert":"a\n\nb\n"}])", "<p>a<br/><br/>b</p>"},
    {"alignedLinesApart",
     R"([{"insert":"a"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"b"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"c\n"}])",
     R"(<p style="text-align: center">a<br/>b</p><p>c</p>)"},
    {"indentedParagraph", R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":2}}])", R"(<p style="padding-left: 6em">a</p>)"},
    {"nestedList",
     R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet","indent":1}},{"insert":"c"},{"insert":"\n","attributes":{"list":"bullet"}}])",
     "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>"},
    {"listKindChanges",
     R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"c\n"}])",
     "<ol><li>a</li></ol><ul><li>b</li></ul><p>c</p>"},
    {"dividerFromHtml", R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])", "<p>a</p>" HR "<p>b</p>"},
    {"dividerFromTheToolbar", R"([{"insert":"a\n"},{"insert":{"custom":"{\"divider\":\"hr\"}"}},{"insert":"\n"}])", "<p>a</p>" HR},
    {"otherEmbedsWriteNothing", R"([{"insert":"a"},{"insert":{"image":"x.png"}},{"insert":"\n"}])", "<p>a</p>"},
    {"blockquoteStyled", R"([{"insert":"q"},{"insert":"\n","attributes":{"blockquote":true}}])",
     R"(<blockquote style="border-left: 4px solid #ccc; padding-left: 16px">q</blockquote>)"},
    {"textWithoutFinalLineBreak", R"([{"insert":"a"}])", "<p>a</p>"},
};

// The lambda replaces the default numeric suffix, so a failing row shows up as
// Deltas/QuillDeltaHtmlCases.writesTheEmailForm/aParagraph.
INSTANTIATE_TEST_SUITE_P(Deltas, QuillDeltaHtmlCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HtmlCase> &info) { return std::string(info.param.name); });

TEST(QuillDeltaHtmlTest, sizesFollowTheDesignersRule)
{
    // The JSON type matters here: the numbers 14 and 14.0 both give 14px, 17.5 keeps its fraction,
    // the bare string "16" gains px, and strings with a unit pass through unchanged.
    const std::pair<OrderedJson, const char *> cases[] = {
        {"small", "10px"}, {"large", "18px"}, {"huge", "24px"}, {14, "14px"}, {14.0, "14px"},
        {17.5, "17.5px"}, {"16", "16px"}, {"20px", "20px"}, {"1.2em", "1.2em"},
    };
    // The failure message uses dump() because it keeps the quotes, which tell the string "16" from
    // a number.
    for (const auto &[size, css] : cases)
        EXPECT_EQ(QuillDeltaHtml::sizeCss(size).toStdString(), std::string(css)) << size.dump();
}

TEST(QuillDeltaHtmlTest, dividerEmbedsInEveryFormTheDocumentsHold)
{
    // The marker may be a key, the value of "custom", "type" or "key", an object inside "custom",
    // or JSON text held in a string there.
    for (const char *embed : {R"({"divider":"hr"})", R"({"hr":true})", R"({"custom":"divider"})", R"({"custom":"hr"})",
                              R"({"custom":"{\"divider\":\"hr\"}"})", R"({"type":"divider"})", R"({"key":"divider"})",
                              R"({"custom":{"type":"hr"}})"})
        EXPECT_TRUE(QuillDeltaHtml::isDivider(Json::parse(embed))) << embed;
    // The empty object has no key to look at and must still answer false without throwing.
    for (const char *embed : {R"({"image":"x.png"})", R"({"video":"https://x.it/v"})", R"({})"})
        EXPECT_FALSE(QuillDeltaHtml::isDivider(Json::parse(embed))) << embed;
}

TEST(QuillDeltaHtmlTest, operationsThatAreNoDocumentAreRefused)
{
    // In order: an object in place of the list, an operation without "insert", attributes given as
    // a list, and a null insert. An exception of an unrelated type would fail the test too.
    for (const char *bad : {R"({"insert":"a"})", R"([{"retain":3}])", R"([{"insert":"a","attributes":[1]}])", R"([{"insert":null}])"})
        EXPECT_THROW(QuillDeltaHtml::toHtml(Json::parse(bad)), DeltaFormatError) << bad;
}

TEST(QuillDeltaHtmlTest, htmlFromTheConverterComesBackAsTheSameHtml)
{
    // What the designer stores reads back into the same operations and the same e-mail.
    for (const char *html : {"<p>uno <strong>due</strong></p>", "<ul><li>a<ul><li>b</li></ul></li><li>c</li></ul>",
                             R"(<p style="text-align: center">a</p>)", "<p>a</p>" HR "<p>b</p>"}) {
        // This holds only for HTML already spelled the way toHtml writes it. Bold comes out as
        // strong, for example, so an input using the b tag could not come back identical.
        const QString once = QuillDeltaHtml::toHtml(HtmlToQuillDelta::htmlToDelta(QString::fromUtf8(html)));
        EXPECT_EQ(once.toStdString(), std::string(html));
    }
}

}
