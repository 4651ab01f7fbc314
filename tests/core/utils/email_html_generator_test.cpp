// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/email_html_generator.h"
#include "support/test_env.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Tests the email HTML renderer at three levels: whole stored documents against fixture files,
// single properties through searches in the generated HTML, and the conversion of HTML back to
// plain text. The two ways in fail differently, and the tests keep them apart: rendering from
// blocks in memory throws MailDocumentError, while rendering from JSON text returns an empty
// string. The table tests put the row's name or value in a trace, so a failed check shows which
// case broke.
QString readFixture(const QString &name)
{
    QFile file(TestEnv::fixturePath(QStringLiteral("email_html/") + name));
    // An unreadable .html fixture shows its name in the failed comparison. An unreadable .json one
    // yields text that is not JSON, which renders as empty, so that comparison fails too.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}

// Each block gets the same id "b", so a test that needs distinct ids must build its MailBlock
// directly.
MailBlock block(const char *type, const OrderedJson &props, QList<MailBlock> children = {})
{
    return MailBlock(QStringLiteral("b"), QString::fromUtf8(type), props, std::move(children));
}

// Takes the page properties first, the reverse of buildEmailHtml, so a call about the page alone
// can leave out the blocks. MailDocumentError passes through to the caller.
QString html(const OrderedJson &pageProps, const QList<MailBlock> &blocks = {})
{
    return EmailHtmlGenerator::buildEmailHtml(blocks, pageProps);
}

}

class EmailHtmlGolden : public testing::TestWithParam<const char *>
{
};

// Each document's expected HTML was written by hand from the layout rules.
TEST_P(EmailHtmlGolden, storedDocumentRendersByteForByte)
{
    const QString name = QString::fromUtf8(GetParam());
    const QString expected = readFixture(name + QStringLiteral(".html"));
    const QString actual = EmailHtmlGenerator::buildHtmlFromJson(readFixture(name + QStringLiteral(".json")));
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

// Each value is both the fixture base name and the suffix of the test name, so it may hold only
// letters, digits and underscores. A new document needs a .json and a .html fixture plus its name
// here.
INSTANTIATE_TEST_SUITE_P(Documents, EmailHtmlGolden,
                         testing::Values("card_text", "full_width_images", "buttons_650",
                                         "spacer_divider_placeholder", "columns", "page_props_all",
                                         "odd_values"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(EmailHtmlGenerator, noBlocksAndNoPagePropertiesGiveTheDefaultCard)
{
    // nullptr turns into a JSON null, which counts as no page properties rather than as a wrong
    // kind.
    const QString out = html(nullptr);
    EXPECT_TRUE(out.contains(QStringLiteral(R"(data-width="600" data-radius="12" data-shadow="10" data-bg="#FEFEFE" data-border="#E7E7E7" data-page-bg="transparent")")));
    EXPECT_TRUE(out.contains(QStringLiteral("margin: 20px auto;")));
    EXPECT_TRUE(out.contains(QStringLiteral(R"(overflow: hidden;"></td></tr></table>)"))) << "the card cell is empty";
    // A bare array is also a stored form: a list of blocks without page properties.
    EXPECT_EQ(out, EmailHtmlGenerator::buildHtmlFromJson(QStringLiteral("[]")));
}

TEST(EmailHtmlGenerator, cardOrFullWidthFollowsModeAndColours)
{
    // Without a mode, a transparent card goes full width when it has no shadow or when its border
    // is transparent as well; a visible border together with a shadow keeps the card. A mode
    // overrides the colours. The media width of a card is its own width plus 20, so 600 gives 620
    // and 650 gives 670, while the full width form stays at 600.
    const struct {
        const char *name;
        OrderedJson pageProps;
        bool card;
        const char *mediaWidth;
    } rows[] = {
        {"mode 2 whatever the colours", {{"containerBgColor", 0xFFFFFFFF}, {"canvasWidthMode", 2}}, false, "600"},
        {"transparent card, border, no shadow",
         {{"containerBgColor", 0}, {"containerBorderColor", 0xFFE7E7E7}, {"containerShadowDepth", 0}}, false, "600"},
        {"transparent text card, border, no shadow",
         {{"containerBgColor", "transparent"}, {"containerShadowDepth", 0.0}}, false, "600"},
        {"transparent card, border, shadow", {{"containerBgColor", 0}, {"containerShadowDepth", 10}}, true, "620"},
        {"both colours transparent without a mode",
         {{"containerBgColor", 0x00FEFEFE}, {"containerBorderColor", 0x00E7E7E7}}, false, "600"},
        {"mode 1", {{"canvasWidthMode", 1}}, true, "670"},
        {"mode read as a truncated number", {{"canvasWidthMode", 1.9}}, true, "670"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString out = html(row.pageProps);
        // The closing quote ties the match to the end of an attribute value, so the class name in
        // a style rule would not count.
        EXPECT_EQ(out.contains(QStringLiteral("email-card-wrapper\"")), row.card);
        EXPECT_EQ(out.contains(QStringLiteral("data-width")), row.card);
        EXPECT_TRUE(out.contains(QStringLiteral("@media only screen and (max-width: %1px)").arg(QLatin1String(row.mediaWidth))));
    }
    EXPECT_TRUE(html({{"canvasWidthMode", 1}}).contains(QStringLiteral(R"(width="650" style="width: 650px; margin: 0 auto;")")));
}

TEST(EmailHtmlGenerator, pageColoursAreNormalised)
{
    // Integers are read as alpha, red, green, blue: 0xFF3B82F6 has alpha FF and becomes #3b82f6 in
    // lower case, while text keeps its capitals. The real number 4282090230.0 equals that same
    // integer, yet it falls back to the default, so the kind of the number decides and not its
    // value.
    const struct {
        const char *name;
        OrderedJson value;
        const char *expected;
    } rows[] = {
        {"opaque integer", 0xFF3B82F6, "#3b82f6"},
        {"text kept as written", "#3B82F6", "#3B82F6"},
        {"alpha zero", 0x003B82F6, "transparent"},
        {"empty text", "", "#FEFEFE"},
        {"real number", 4282090230.0, "#FEFEFE"},
        {"boolean", true, "#FEFEFE"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The shadow is set because a transparent card without one renders full width, and the row
        // with alpha zero needs the card's data attributes.
        const QString out = html({{"containerBgColor", row.value}, {"containerShadowDepth", 10}});
        EXPECT_TRUE(out.contains(QStringLiteral("data-bg=\"%1\"").arg(QLatin1String(row.expected)))) << out.toStdString();
    }
}

TEST(EmailHtmlGenerator, wrongPropertyKindsFailTheWholeRender)
{
    // The kind must match even when the text would read as a number, as with "14". One bad
    // property is enough, also in a block nested inside a column.
    const struct {
        const char *name;
        MailBlock block;
    } rows[] = {
        {"text font size as text", block("text", {{"content", "x"}, {"fontSize", "14"}})},
        {"padding as text", block("spacer", {{"paddingTop", "4"}})},
        {"border width as boolean", block("divider", {{"borderTopWidth", true}, {"borderTopColor", "#000"}})},
        {"spacer height as text", block("spacer", {{"height", "20"}})},
        {"fullWidth as number", block("image", {{"fullWidth", 1}})},
        {"link as number", block("image", {{"link", 5}})},
        {"isBold as text", block("button", {{"isBold", "true"}})},
        {"button padding as text", block("button", {{"btnPaddingV", "12"}})},
        {"column gap as text", block("columns", {{"colGap", "16"}})},
        {"bad block inside a column", block("columns", {}, {block("text", {{"fontSize", "x"}})})},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(html(nullptr, {row.block}), MailDocumentError);
        // A valid block through the same call must pass, which ties the exception to the row's
        // block.
        EXPECT_NO_THROW(html(nullptr, {block("spacer", {})}));
    }
    EXPECT_THROW(html({{"pagePadding", "20"}}), MailDocumentError);
    EXPECT_THROW(html(OrderedJson::array()), MailDocumentError);
    // A button accepts wrong kinds for fontSize and color, while a text block with a text fontSize
    // must throw, so the check depends on the block type.
    EXPECT_NO_THROW(html(nullptr, {block("button", {{"fontSize", "abc"}, {"color", 5}})}));
}

TEST(EmailHtmlGenerator, nullPropertiesTakeTheDefaults)
{
    // An explicit null acts like a missing property, unlike a value of the wrong kind, which
    // throws.
    const QString out = EmailHtmlGenerator::generateBlockHtml(
        block("text", {{"content", "x"}, {"color", nullptr}, {"fontSize", nullptr}, {"paddingTop", nullptr}}));
    EXPECT_TRUE(out.contains(QStringLiteral("color: #333333; text-align: left; font-size: 14px;")));
    EXPECT_TRUE(out.contains(QStringLiteral("padding: 0;")));
}

TEST(EmailHtmlGenerator, roundingGoesHalfAwayFromZero)
{
    // Rounding half to even would give 0 for 0.5 and 2 for 2.5, so those two rows tell the rules
    // apart; 1.5 gives 2 either way. 2.4999 must not be lifted to 3.
    const struct {
        double padding;
        const char *expected;
    } rows[] = {{0.5, "1"}, {1.5, "2"}, {2.5, "3"}, {2.4999, "2"}, {12.0, "12"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.padding);
        const QString out = EmailHtmlGenerator::generateBlockHtml(block("divider", {{"paddingLeft", row.padding}}));
        EXPECT_TRUE(out.contains(QStringLiteral("data-pl=\"%1\"").arg(QLatin1String(row.expected)))) << out.toStdString();
    }
}

TEST(EmailHtmlGenerator, storedJsonThatCannotRenderGivesEmptyText)
{
    // The version must be the number 2, and the text "2" is refused. The spacer row holds a
    // property error that throws when rendered from blocks; here it has to end as empty text.
    const struct {
        const char *name;
        const char *json;
    } rows[] = {
        {"blank", "  \n "},
        {"invalid JSON", "{\"v\":2,"},
        {"object without v", R"({"pageProps":{},"blocks":[]})"},
        {"other version", R"({"v":3,"blocks":[]})"},
        {"v as text", R"({"v":"2","blocks":[]})"},
        {"number", "42"},
        {"blocks not an array", R"({"v":2,"blocks":{}})"},
        {"block without id", R"({"v":2,"blocks":[{"type":"text"}]})"},
        {"property of the wrong kind", R"({"v":2,"blocks":[{"id":"1","type":"spacer","properties":{"height":"x"}}]})"},
        {"page properties not an object", R"({"v":2,"pageProps":[],"blocks":[]})"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A null QString equals an empty one, so this does not tell the two apart.
        EXPECT_EQ(EmailHtmlGenerator::buildHtmlFromJson(QString::fromUtf8(row.json)), QString());
    }
    // The version may be written as 2.0, and both pageProps and blocks may be missing or null; the
    // result is still a full page.
    EXPECT_FALSE(EmailHtmlGenerator::buildHtmlFromJson(QStringLiteral(R"({"v":2.0})")).isEmpty());
    EXPECT_FALSE(EmailHtmlGenerator::buildHtmlFromJson(QStringLiteral(R"({"v":2,"pageProps":null,"blocks":null})")).isEmpty());
}

TEST(EmailHtmlPlainText, followsTheConversionSteps)
{
    // A link keeps its address in parentheses, except for an anchor, an empty address or a mailto
    // that contains the link text; a web address is repeated even when the text is the same. The
    // order of decoding matters: if &amp; were decoded before the other entities, &amp;lt; would
    // turn into &lt; and then into a bare bracket.
    const struct {
        const char *name;
        const char *html;
        const char *text;
    } rows[] = {
        {"blank", " \n\t", ""},
        {"plain text passes", "Ciao  a\ttutti", "Ciao a tutti"},
        {"style, script and head go", "<head><title>T</title></head><STYLE>p{}</STYLE><script type=x>a()</script>Corpo", "Corpo"},
        {"link with text", R"(<a href="https://x.it/a">Leggi <b>qui</b></a>)", "Leggi qui (https://x.it/a)"},
        {"link whose text is its address", R"(<a class="b" href='https://x.it'>https://x.it</a>)", "https://x.it (https://x.it)"},
        {"anchor link", R"(<a href="#top">Su</a>)", "Su"},
        {"mailto containing its text", R"(<a href="mailto:info@x.it">info@x.it</a>)", "info@x.it"},
        {"mailto with other text", R"(<a href="mailto:info@x.it">Scrivici</a>)", "Scrivici (mailto:info@x.it)"},
        {"empty link text", R"(<a href=" https://x.it "><img src="a.png"></a>)", "https://x.it"},
        {"empty address", R"(<a href="">Vuoto</a>)", "Vuoto"},
        {"list items", "<ul><li>Uno</li><li>Due</li></ul>", "\u2022 Uno\n\u2022 Due"},
        {"paragraphs and breaks", "<p>A</p><p>B<br/>C<br>D</p>", "A\n\nB\nC\nD"},
        {"three breaks make one empty line", "A<br><br><br>B", "A\n\nB"},
        {"rule", "A<hr/>B", "A\n----------------------------------------\nB"},
        {"pre counts as a block tag", "<pre>x</pre>y", "x\ny"},
        {"nbsp merges with blanks", "A &nbsp; B", "A B"},
        {"named entities", "&lt;b&gt; &quot;x&quot; &#39;y&#39; &bull; &copy; &reg; &euro; &amp;", "<b> \"x\" 'y' \u2022 \u00A9 \u00AE \u20AC &"},
        {"other entities stay", "&hellip; &#8364;", "&hellip; &#8364;"},
        {"escaped entity decodes once", "&amp;lt;tag&amp;gt;", "&lt;tag&gt;"},
        {"tags in capitals", "<DIV>A</DIV><BR><P>B</P>", "A\n\nB"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Both sides are compared as UTF-8 bytes, so the bullet and currency escapes in the table
        // rely on a UTF-8 execution character set.
        EXPECT_EQ(EmailHtmlGenerator::htmlToPlainText(QString::fromUtf8(row.html)).toStdString(), std::string(row.text));
    }
}

TEST(EmailHtmlPlainText, generatedEmailReadsAsItsText)
{
    // The page's own style, tables and spacing must leave no trace in the text. The paragraph ends
    // in one empty line and the button reads as a link with its address.
    const QString text = EmailHtmlGenerator::htmlToPlainText(EmailHtmlGenerator::buildEmailHtml(
        {block("text", {{"content", "<p>Ciao</p>"}}),
         block("button", {{"label", "Vai"}, {"url", "https://x.it"}})}));
    EXPECT_EQ(text.toStdString(), "Ciao\n\nVai (https://x.it)");
}
