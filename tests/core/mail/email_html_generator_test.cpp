// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "support/test_env.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// An unreadable fixture yields a marker text instead of an error. A missing .html then shows its
// name in the comparison, while a missing .json is not valid JSON and renders as empty text, which
// differs from a non-empty expected page.
QString readFixture(const QString &name)
{
    QFile file(TestEnv::fixturePath(QStringLiteral("email_html/") + name));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing fixture %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}

// Builds a block in memory, without the JSON reader. Each block gets the same id "b", so a test
// that needs distinct ids has to construct its blocks itself.
MailBlock block(const char *type, const OrderedJson &props, QList<MailBlock> children = {})
{
    return MailBlock(QStringLiteral("b"), QString::fromUtf8(type), props, std::move(children));
}

// Takes the page properties first and the blocks second, the reverse of buildEmailHtml, so that
// tests of the page alone can leave the blocks out. Errors from the generator pass through as
// exceptions.
QString html(const OrderedJson &pageProps, const QList<MailBlock> &blocks = {})
{
    return EmailHtmlGenerator::buildEmailHtml(blocks, pageProps);
}

}

// The parameter is the base name shared by two fixtures: the .json document to render and the
// .html page it must give.
class EmailHtmlGolden : public testing::TestWithParam<const char *>
{
};

// Each document's expected HTML was written by hand from the layout rules.
TEST_P(EmailHtmlGolden, storedDocumentRendersByteForByte)
{
    const QString name = QString::fromUtf8(GetParam());
    const QString expected = readFixture(name + QStringLiteral(".html"));
    const QString actual = EmailHtmlGenerator::buildHtmlFromJson(readFixture(name + QStringLiteral(".json")));
    // Compared as std::string so that a mismatch is printed as readable text with its differing
    // lines; gtest has no such output for QString.
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

// A new case needs both fixture files and its name here. The name also becomes the end of the test
// name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Documents, EmailHtmlGolden,
                         testing::Values("card_text", "full_width_images", "buttons_650",
                                         "spacer_divider_placeholder", "columns", "page_props_all",
                                         "odd_values"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

TEST(EmailHtmlGenerator, noBlocksAndNoPagePropertiesGiveTheDefaultCard)
{
    // The nullptr becomes a JSON null, which the generator takes as no page properties. An empty
    // array in the same place is an error, as wrongPropertyKindsFailTheWholeRender checks.
    const QString out = html(nullptr);
    // The attributes are matched as one string, so their order and spacing are fixed along with
    // the default values.
    EXPECT_TRUE(out.contains(QStringLiteral(R"(data-width="600" data-radius="12" data-shadow="10" data-bg="#FEFEFE" data-border="#E7E7E7" data-page-bg="transparent")")));
    EXPECT_TRUE(out.contains(QStringLiteral("margin: 20px auto;")));
    EXPECT_TRUE(out.contains(QStringLiteral(R"(overflow: hidden;"></td></tr></table>)"))) << "the card cell is empty";
    // A bare array of blocks is the older stored form, which has no page properties; an empty one
    // must give the same page as null properties and no blocks.
    EXPECT_EQ(out, EmailHtmlGenerator::buildHtmlFromJson(QStringLiteral("[]")));
}

TEST(EmailHtmlGenerator, cardOrFullWidthFollowsModeAndColours)
{
    // Mode 2 forces full width and mode 1 a card. With no usable mode, a transparent background
    // gives full width if the border is transparent too or the shadow is 0; otherwise the card
    // stays. The media query of a card is its width plus 20: 600 gives 620, and the 650 of mode 1
    // gives 670. Full width keeps 600.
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
        {"mode beyond any whole number is no mode", {{"canvasWidthMode", 1e10}}, true, "620"},
        {"mode far below any whole number is no mode", {{"canvasWidthMode", -1e300}}, true, "620"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString out = html(row.pageProps);
        // The closing quote limits the match to the class name at the end of an attribute value,
        // so a mention of the name elsewhere in the page does not count as a card.
        EXPECT_EQ(out.contains(QStringLiteral("email-card-wrapper\"")), row.card);
        EXPECT_EQ(out.contains(QStringLiteral("data-width")), row.card);
        EXPECT_TRUE(out.contains(QStringLiteral("@media only screen and (max-width: %1px)").arg(QLatin1String(row.mediaWidth))));
    }
    // Mode 1 must set 650 both as the width attribute and in the inline style; the two have to
    // change together.
    EXPECT_TRUE(html({{"canvasWidthMode", 1}}).contains(QStringLiteral(R"(width="650" style="width: 650px; margin: 0 auto;")")));
}

TEST(EmailHtmlGenerator, pageColoursAreNormalised)
{
    // Integers are read as alpha, red, green, blue: 0xFF3B82F6 loses its FF and becomes lower-case
    // #3b82f6, while alpha 00 gives transparent whatever the other digits. Text keeps its case.
    // The real number 4282090230.0 equals 0xFF3B82F6 in value, yet falls back to the default
    // because only integers count as colours.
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
        // With the default border, a shadow of 10 keeps the transparent row in the card layout. At
        // shadow 0 that row would turn to full width, as cardOrFullWidthFollowsModeAndColours
        // shows.
        const QString out = html({{"containerBgColor", row.value}, {"containerShadowDepth", 10}});
        EXPECT_TRUE(out.contains(QStringLiteral("data-bg=\"%1\"").arg(QLatin1String(row.expected)))) << out.toStdString();
    }
}

TEST(EmailHtmlGenerator, wrongPropertyKindsFailTheWholeRender)
{
    // A value of the wrong JSON kind is an error, not a reason to use the default, and text that
    // looks like a number, such as "14", is not converted. The last row puts the bad block inside
    // a column, so the error must also come up from nested children.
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
        // A valid render straight after the failed one must succeed, so a failure may not leave
        // state behind in the generator.
        EXPECT_NO_THROW(html(nullptr, {block("spacer", {})}));
    }
    // Page properties follow the same rule as block properties, and the container itself must be
    // an object or null: an array throws even when it is empty.
    EXPECT_THROW(html({{"pagePadding", "20"}}), MailDocumentError);
    EXPECT_THROW(html(OrderedJson::array()), MailDocumentError);
    // The check is made per property, not per block type: a button accepts a textual fontSize and
    // a numeric color, although its isBold and btnPaddingV throw on the wrong kind.
    EXPECT_NO_THROW(html(nullptr, {block("button", {{"fontSize", "abc"}, {"color", 5}})}));
}

// The e-mail is a function of the document alone: the placeholder of an empty text block is
// the document's own Italian text whatever language the interface shows.
TEST(EmailHtmlGenerator, placeholderTextDoesNotFollowTheInterfaceLanguage)
{
    // Empty content is what makes the generator write the placeholder.
    const QList<MailBlock> blocks = {block("text", {{"content", ""}})};
    const QString italian = html(nullptr, blocks);
    // The interface language is shared by the whole test process, so it is switched only for the
    // second render and set back before the checks, where a failed one could otherwise leave
    // English to later tests.
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("en")));
    const QString english = html(nullptr, blocks);
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
    // The Italian source text translates to itself only while Italian is loaded, so this proves
    // that the language was restored.
    ASSERT_EQ(I18n::tr(QStringLiteral("Digita qui il tuo testo...")), QStringLiteral("Digita qui il tuo testo..."));
    // The surrounding bracket and closing tag require the placeholder to be the end of a div's
    // content, not merely a text somewhere in the page.
    EXPECT_TRUE(english.contains(QStringLiteral(">Digita qui il tuo testo...</div>"))) << english.toStdString();
    EXPECT_EQ(english, italian);
}

TEST(EmailHtmlGenerator, nullPropertiesTakeTheDefaults)
{
    // An explicit null counts as an absent property, unlike a value of the wrong kind, which
    // throws. A single block is rendered here, without the page around it.
    const QString out = EmailHtmlGenerator::generateBlockHtml(
        block("text", {{"content", "x"}, {"color", nullptr}, {"fontSize", nullptr}, {"paddingTop", nullptr}}));
    EXPECT_TRUE(out.contains(QStringLiteral("color: #333333; text-align: left; font-size: 14px;")));
    EXPECT_TRUE(out.contains(QStringLiteral("padding: 0;")));
}

TEST(EmailHtmlGenerator, roundingGoesHalfAwayFromZero)
{
    // The halves rule out rounding to the nearest even number, which would turn 0.5 into 0 and 2.5
    // into 2. The 2.4999 row rules out rounding up.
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
    // Reading from stored JSON reports each failure as empty text, so callers have no exception to
    // catch. A spacer height given as text throws from buildEmailHtml but must come back empty
    // here.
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
        // QString compares a null and an empty string as equal, so this checks only that there is
        // no text.
        EXPECT_EQ(EmailHtmlGenerator::buildHtmlFromJson(QString::fromUtf8(row.json)), QString());
    }
    // The version is compared as a number, so 2.0 passes where the text "2" is refused. Page
    // properties and blocks may be absent or null, and the default page is still built.
    EXPECT_FALSE(EmailHtmlGenerator::buildHtmlFromJson(QStringLiteral(R"({"v":2.0})")).isEmpty());
    EXPECT_FALSE(EmailHtmlGenerator::buildHtmlFromJson(QStringLiteral(R"({"v":2,"pageProps":null,"blocks":null})")).isEmpty());
}

// Documents come from files, templates and AI replies: one nested beyond reason is refused
// whole, with nothing built, however deep it goes.
TEST(EmailHtmlGenerator, documentsNestedBeyondReasonAreRefused)
{
    // Builds balanced brackets: a depth of 2 gives two opening ones followed by two closing ones.
    const auto nestedArray = [](int depth) { return QString(depth, QLatin1Char('[')) + QString(depth, QLatin1Char(']')); };
    QString columns = QStringLiteral(R"({"id":"t","type":"text","properties":{"content":"fondo"}})");
    // Starting at 1, the loop adds 999 columns around the text block, which makes a thousand
    // levels in all.
    for (int level = 1; level < 1000; ++level)
        columns = QStringLiteral(R"({"id":"c","type":"columns","children":[%1]})").arg(columns);
    // The rows reach the depth check by different ways: the tree of blocks, the properties of a
    // block, the page properties and the older array form. Code that recursed once per level would
    // risk the stack at 300000 levels.
    const struct {
        const char *name;
        QString json;
    } rows[] = {
        {"a thousand levels of columns", QStringLiteral(R"({"v":2,"blocks":[%1]})").arg(columns)},
        {"deep JSON in a block's properties",
         QStringLiteral(R"({"v":2,"blocks":[{"id":"t","type":"text","properties":{"x":%1}}]})").arg(nestedArray(300000))},
        {"deep JSON in the page properties", QStringLiteral(R"({"v":2,"pageProps":{"x":%1},"blocks":[]})").arg(nestedArray(300000))},
        {"deep JSON in the older form", QStringLiteral(R"([{"id":"t","type":"text","properties":{"x":%1}}])").arg(nestedArray(300000))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(EmailHtmlGenerator::buildHtmlFromJson(row.json), QString());
    }

    MailBlock deepest = block("text", {{"content", "fondo"}});
    // Starts at 2 because the text block is already level 1. The loop adds maxDepth - 1 columns,
    // so the result is exactly as deep as allowed and the table count below is also maxDepth - 1.
    for (int depth = 2; depth <= MailBlock::maxDepth; ++depth)
        deepest = block("columns", {}, {deepest});
    const QString out = html(nullptr, {deepest});
    EXPECT_EQ(out.count(QStringLiteral("<table class=\"columns-table\"")), MailBlock::maxDepth - 1);
    EXPECT_TRUE(out.contains(QStringLiteral(">fondo</div>")));
    // One more columns block makes maxDepth + 1 levels. Both the whole page and the single-block
    // call must refuse it, since either can be reached without the JSON reader.
    EXPECT_THROW(html(nullptr, {block("columns", {}, {deepest})}), MailDocumentError);
    EXPECT_THROW(EmailHtmlGenerator::generateBlockHtml(block("columns", {}, {deepest})), MailDocumentError);
}

TEST(EmailHtmlPlainText, followsTheConversionSteps)
{
    // A label is followed by its address in brackets even if both are equal; only anchors, empty
    // addresses and mailto links that contain the label leave the address out. Entities are
    // decoded in one pass, so an escaped ampersand followed by "lt;" ends as the text of an
    // entity, not as a bracket.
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
        EXPECT_EQ(EmailHtmlGenerator::htmlToPlainText(QString::fromUtf8(row.html)).toStdString(), std::string(row.text));
    }
}

TEST(EmailHtmlPlainText, generatedEmailReadsAsItsText)
{
    // Runs the converter on a real generated page: the head, layout tables and styling must leave
    // no text behind, and the two blocks end up with one empty line between them.
    const QString text = EmailHtmlGenerator::htmlToPlainText(EmailHtmlGenerator::buildEmailHtml(
        {block("text", {{"content", "<p>Ciao</p>"}}),
         block("button", {{"label", "Vai"}, {"url", "https://x.it"}})}));
    EXPECT_EQ(text.toStdString(), "Ciao\n\nVai (https://x.it)");
}

namespace {

// The conversion steps written directly as the patterns that define them. Correct, but a
// pattern retries every unclosed opening up to the end of the text, so it is slow on long
// unclosed markup: the oracle for short texts only.
QString plainTextByThePatterns(const QString &html)
{
    // Blank input ends here, before any pattern runs.
    if (html.trimmed().isEmpty())
        return {};
    const auto caseless = [](const char *pattern) {
        return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
    };
    QString text = html;
    // These elements go first, with their content, so that links or block tags inside them are not
    // converted. The shortest match stops at the first closing tag. An unclosed opening does not
    // match and is later removed as a plain tag, which keeps the text after it.
    text.remove(caseless(R"(<style[^>]*>[\s\S]*?</style>)"))
        .remove(caseless(R"(<script[^>]*>[\s\S]*?</script>)"))
        .remove(caseless(R"(<head[^>]*>[\s\S]*?</head>)"));
    // The back-reference wants the same quote on both sides, and the address may hold neither
    // kind. The dot does not match a line break, so a link whose label spans lines is not treated
    // as a link; its tags are stripped later and its label stays.
    const QRegularExpression link = caseless(R"(<a\s+(?:[^>]*?\s+)?href=(["'])([^"']*)\1[^>]*>(.*?)</a>)");
    const QRegularExpression tag(QStringLiteral("<[^>]+>"));
    QString linked;
    // End of the previous link in the text. What lies between two links is copied unchanged, and
    // the remainder is added after the loop; with no link at all, that is the whole text.
    qsizetype last = 0;
    for (auto it = link.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        linked += text.mid(last, match.capturedStart() - last);
        const QString url = match.captured(2).trimmed();
        const QString label = match.captured(3).remove(tag).trimmed();
        // The empty label is tested first, so an empty link to "#" gives "#" although a labelled
        // anchor drops its address. The mailto test compares the trimmed address with the label
        // stripped of tags.
        if (label.isEmpty())
            linked += url;
        else if (url.isEmpty() || url.startsWith(QLatin1Char('#')) || (url.startsWith(QLatin1String("mailto:")) && url.contains(label)))
            linked += label;
        else
            linked += label + QStringLiteral(" (") + url + QLatin1Char(')');
        last = match.capturedEnd();
    }
    text = linked + text.mid(last);
    // Block tags must become line breaks before the general tag removal, or two paragraphs A and B
    // would read "AB". Nothing marks the end of the name, so "p" also matches the start of "pre".
    text.replace(caseless(R"(</?(p|div|tr|h[1-6]|blockquote)[^>]*>)"), QStringLiteral("\n"));
    text.replace(caseless(R"(<li[^>]*>)"), QStringLiteral("\n\u2022 "));
    text.remove(caseless(R"(</li>)"));
    text.replace(caseless(R"(<br\s*/?>)"), QStringLiteral("\n"));
    text.replace(caseless(R"(<hr\s*/?>)"), QStringLiteral("\n") + QString(40, QLatin1Char('-')) + QStringLiteral("\n"));
    // Needs at least one character between the brackets and a closing one, so an unfinished tag at
    // the end of the text stays as text.
    text.remove(tag);
    // Entities are left out of the oracle: they are decoded in one pass (tested above).
    text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    // Two or more breaks become one empty line: three in a row after A give A, one empty line,
    // then B. A single break is left alone.
    text.replace(QRegularExpression(QStringLiteral("\\n[ \\t]*\\n+")), QStringLiteral("\n\n"));
    return text.trimmed();
}

}

// Random short markup built from the pieces the patterns care about, where the patterns
// themselves are quick enough to compare with.
TEST(EmailHtmlPlainText, agreesWithItsPatternsOnRandomMarkup)
{
    // Mixes both letter cases, both quotes, half tags and unclosed elements. No piece holds an
    // ampersand, because the oracle does not decode entities and would disagree with the
    // converter.
    const char *pieces[] = {"<a", "<A", " ", "\t", "\n", "href=", "HREF=", "\"", "'", ">", "</a>", "</A>", "x",
                            "#", "mailto:x", "<b>", "<", "<style>", "</style>", "<script x>", "</script>",
                            "<head>", "</head>", "<p>", "</div>", "<li>", "</li>", "<br/>", "<hr>", "="};
    // The fixed seed gives the same markup on each run, so a failure can be repeated.
    QRandomGenerator random(15);
    for (int round = 0; round < 5000; ++round) {
        QString html;
        // The upper bound is exclusive, so a round joins 1 to 23 pieces, short enough for the slow
        // patterns.
        for (int i = random.bounded(1, 24); i > 0; --i)
            html += QString::fromUtf8(pieces[random.bounded(int(std::size(pieces)))]);
        // Stops at the first difference and prints the markup that caused it.
        ASSERT_EQ(EmailHtmlGenerator::htmlToPlainText(html).toStdString(), plainTextByThePatterns(html).toStdString())
            << "markup: " << html.toStdString();
    }
}

// 2 MB of markup whose openings never close: retried by a pattern at every opening this
// takes far longer than the test may run; read in one pass it takes a moment.
TEST(EmailHtmlPlainText, unclosedMarkupTakesLinearTime)
{
    const qsizetype size = 2 * 1024 * 1024;
    // textStart is only the beginning of the expected text. Units without a closing bracket are
    // never tags, so they come out as text; the others lose their tags and keep what follows. An
    // empty start always matches, so that row tests the running time alone.
    const struct {
        const char *unit;
        const char *textStart;
    } rows[] = {
        {R"(<a href="https://x.it/">x)", "x"},
        {R"(<a href="https://x.it/">)", ""},
        {"<a x href=\"y\" ", "<a x href=\"y\" <a"},
        {"<style>x", "x"},
        {"<script ", "<script <script"},
        {"<head>x</p>", "x"},
        {"<a <a <p", "<a <a <p<a"},
        {"<<>x", "x"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.unit);
        const QString unit = QString::fromUtf8(row.unit);
        const QString text = EmailHtmlGenerator::htmlToPlainText(unit.repeated(size / unit.size()));
        const QString start = QString::fromUtf8(row.textStart);
        // No time is measured here: a conversion that is not linear shows up as a test that runs
        // too long.
        EXPECT_EQ(text.left(start.size()), start);
    }
}
