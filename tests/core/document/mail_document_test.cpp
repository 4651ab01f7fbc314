// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/mail_document.h"
#include "core/document/text_block_placeholder.h"

#include <gtest/gtest.h>

namespace {

// Checks the document model: single blocks, whole messages, and the test that tells a text block's
// placeholder from real text. JSON is parsed, turned into blocks and dumped again, and most
// comparisons are made on the dumped bytes, since these also show key order and whether a number
// is an integer or a real. Input of the wrong shape or nested too deeply must throw
// MailDocumentError. Blocks made in code go through the same depth check, but only when it is
// called.
MailBlock textBlock(const OrderedJson &props)
{
    return MailBlock(QStringLiteral("1"), BlockType::text, props);
}

}

// The input mixes 16 with 8.0 and puts "z" before "fontSize", so sorted keys or numbers changed to
// one kind would alter the bytes.
TEST(MailBlock, mapRoundTripKeepsKeyOrderNumberKindsAndChildren)
{
    const QByteArray text =
        R"({"id":"c1","type":"columns","properties":{"vAlign":"top","colGap":16,"colMarginH":8.0},)"
        R"("children":[{"id":"a","type":"text","properties":{"z":1,"fontSize":14.0,"color":null},"children":[]},)"
        R"({"id":"b","type":"empty","properties":{},"children":[]}]})";
    const MailBlock block = MailBlock::fromMap(Json::parse(text));
    ASSERT_EQ(block.children().size(), 2);
    EXPECT_EQ(block.children()[0].id(), QStringLiteral("a"));
    EXPECT_EQ(block.property("color"), nullptr) << "a null property counts as missing";
    // The null colour reads as missing above, but it is still stored and must be written back.
    EXPECT_EQ(Json::dump(block.toMap()), text);
}

TEST(MailBlock, missingPropertiesAndChildrenBecomeEmpty)
{
    const MailBlock block = MailBlock::fromMap(Json::parse(R"({"type":"spacer","id":"7"})"));
    // The output has a fixed key order, with id before type, even though the input has them the
    // other way round.
    EXPECT_EQ(Json::dump(block.toMap()), QByteArray(R"({"id":"7","type":"spacer","properties":{},"children":[]})"));
}

// The rows are valid JSON, so parsing succeeds and the error comes from fromMap. The last row
// shows that children are checked as strictly as the block itself: its child has no type.
TEST(MailBlock, malformedMapsAreRefused)
{
    const struct {
        const char *name;
        const char *json;
    } rows[] = {
        {"not an object", R"([1])"},
        {"missing id", R"({"type":"text"})"},
        {"numeric id", R"({"id":5,"type":"text"})"},
        {"missing type", R"({"id":"5"})"},
        {"properties not an object", R"({"id":"5","type":"text","properties":[]})"},
        {"children not an array", R"({"id":"5","type":"columns","children":{}})"},
        {"child not an object", R"({"id":"5","type":"columns","children":["x"]})"},
        {"bad grandchild", R"({"id":"5","type":"columns","children":[{"id":"6"}]})"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_THROW(MailBlock::fromMap(Json::parse(row.json)), MailDocumentError);
    }
}

namespace {

// A columns block whose left slot holds the next one, `depth` blocks in all.
QByteArray nestedColumns(int depth)
{
    QByteArray json = R"({"id":"t","type":"text","properties":{"content":"fondo"}})";
    // The text block alone is depth 1, so the loop starts at 1 and wraps it depth - 1 times. The
    // second slot stays at the depth of its sibling and does not change the total.
    for (int level = 1; level < depth; ++level)
        json = R"({"id":"c","type":"columns","children":[)" + json + R"(,{"id":"e","type":"empty"}]})";
    return json;
}

}

// Nested columns are read, and built, only up to the depth a document may have; deeper ones
// are refused whole before any block is made.
TEST(MailBlock, nestingBeyondTheMaximumDepthIsRefused)
{
    // The maximum itself is still allowed; one level more is refused.
    EXPECT_NO_THROW(MailBlock::fromMap(Json::parse(nestedColumns(MailBlock::maxDepth))));
    EXPECT_THROW(MailBlock::fromMap(Json::parse(nestedColumns(MailBlock::maxDepth + 1))), MailDocumentError);
    // The first block is shallow and the second too deep, so a check that looked only at the first
    // one would miss it.
    const QByteArray deepSecond = "[" + nestedColumns(2) + "," + nestedColumns(MailBlock::maxDepth + 1) + "]";
    EXPECT_THROW(MailDocument::fromJson(Json::parse(deepSecond)), MailDocumentError);

    // Blocks built in memory do not pass through fromMap, and the constructor accepts this nesting
    // without an error. Code that builds blocks therefore has to call checkDepth itself.
    MailBlock block(QStringLiteral("t"), BlockType::text);
    // The count starts at 2 because the text block is already one level. The maximum has to lie
    // between 2 and 999 for both checks to have an effect.
    for (int depth = 2; depth <= 1000; ++depth) {
        // The new block takes the previous one as its child, so each pass adds one level on top.
        block = MailBlock(QStringLiteral("c"), BlockType::columns, {}, {block});
        if (depth == MailBlock::maxDepth) {
            EXPECT_NO_THROW(MailBlock::checkDepth({block}));
        }
    }
    EXPECT_THROW(MailBlock::checkDepth({block}), MailDocumentError);
}

TEST(MailBlock, copyWithReplacesOnlyWhatIsGiven)
{
    const MailBlock child(QStringLiteral("c"), BlockType::empty);
    const MailBlock block(QStringLiteral("b"), BlockType::columns, {{"colGap", 16.0}}, {child});
    // The given properties replace the old ones as a whole and are not merged; with a single key
    // on both sides, 4 simply takes the place of 16.0.
    const MailBlock renamed = block.copyWith(OrderedJson{{"colGap", 4}});
    EXPECT_EQ(renamed.id(), block.id());
    EXPECT_EQ(renamed.type(), block.type());
    // The child is shared with the original, not rebuilt.
    EXPECT_TRUE(renamed.children()[0].isSameInstance(child));
    EXPECT_EQ(Json::dump(renamed.properties()), QByteArray(R"({"colGap":4})"));
    EXPECT_EQ(Json::dump(block.properties()), QByteArray(R"({"colGap":16.0})")) << "the original is unchanged";
    // An empty optional means "keep", while an empty list means "remove the children". The two
    // must not be mixed up.
    EXPECT_TRUE(block.copyWith(std::nullopt, QList<MailBlock>{}).children().isEmpty());
}

// The defaults are compared as text, so the order of the keys and the ".0" of real numbers are
// part of the expectation. An unknown type such as "video" is no error and gets no properties.
TEST(MailBlock, factoryGivesEachKindItsDefaults)
{
    const struct {
        const char *type;
        const char *properties;
    } rows[] = {
        {"text", R"({"content":"","delta":"","isPlaceholder":true,"fontSize":14.0,"color":"#333333","borderRadius":0.0,"paddingTop":10.0,"paddingRight":10.0,"paddingBottom":10.0,"paddingLeft":10.0})"},
        {"button", R"({"label":"Clicca Qui","url":"https://www.example.com","bgColor":"#3B82F6","textColor":"#FFFFFF","fontFamily":"Arial","fontSize":14.0,"isBold":true,"isItalic":false,"isUnderline":false,"borderRadius":5.0,"btnPaddingV":12.0,"btnPaddingH":24.0,"paddingTop":10.0,"paddingRight":10.0,"paddingBottom":10.0,"paddingLeft":10.0})"},
        {"spacer", R"({"height":20.0,"paddingTop":0.0,"paddingRight":0.0,"paddingBottom":0.0,"paddingLeft":0.0})"},
        {"divider", R"({"paddingTop":0.0,"paddingRight":0.0,"paddingBottom":0.0,"paddingLeft":0.0})"},
        {"columns", R"({"colGap":16.0,"colMarginH":8.0,"colMarginV":8.0,"vAlign":"top"})"},
        {"empty", R"({})"},
        {"video", R"({})"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        const MailBlock block = MailBlock::createDefault(QStringLiteral("42"), QString::fromUtf8(row.type));
        EXPECT_EQ(Json::dump(block.properties()), QByteArray(row.properties));
    }
    // The image is left out of the table because its url is only required not to be empty, not to
    // have a certain value.
    const MailBlock image = MailBlock::createDefault(QStringLiteral("42"), BlockType::image);
    EXPECT_EQ(image.properties().at("width"), 300.0);
    // The comparison above would also hold for the integer 300, so the number kind needs a check
    // of its own.
    EXPECT_TRUE(image.properties().at("width").is_number_float());
    EXPECT_EQ(image.properties().at("height"), 150.0);
    EXPECT_FALSE(image.properties().at("url").get<std::string>().empty());
}

// The slot ids are the block's id with "_left" and "_right" added, so they are as unique as the id
// they come from. The order of the two children is left, then right.
TEST(MailBlock, newColumnsBlockHasTwoEmptySlotsNamedAfterIt)
{
    const MailBlock block = MailBlock::createDefault(QStringLiteral("1700000000000"), BlockType::columns);
    ASSERT_EQ(block.children().size(), 2);
    EXPECT_EQ(block.children()[0].id(), QStringLiteral("1700000000000_left"));
    EXPECT_EQ(block.children()[1].id(), QStringLiteral("1700000000000_right"));
    for (const MailBlock &slot : block.children()) {
        EXPECT_EQ(slot.type(), BlockType::empty);
        EXPECT_TRUE(slot.properties().empty());
        EXPECT_FALSE(slot.hasChildren());
    }
}

// Colours are written as unsigned decimal numbers with the alpha in the top byte: 4294901502 is
// 0xFFFEFEFE. Sizes are written as reals and canvasWidthMode as an integer.
TEST(MailDocument, emptyMessageWithDesignerDefaults)
{
    EXPECT_EQ(MailDocument::toJson({}, MailDocument::defaultPageProps()),
              QByteArray(R"({"v":2,"pageProps":{"pageBackgroundColor":0,"pagePadding":20.0,)"
                         R"("containerBgColor":4294901502,"containerTextColor":4280163870,)"
                         R"("containerBorderColor":4293388263,"containerBorderRadius":12.0,)"
                         R"("containerShadowColor":4290098613,"containerShadowDepth":10.0,)"
                         R"("canvasWidthMode":0},"blocks":[]})"));
}

TEST(MailDocument, bothFormsAreRead)
{
    const OrderedJson block = {{"id", "1"}, {"type", "spacer"}};
    // OrderedJson::array makes sure that a single block in braces becomes a list with one element.
    const MailDocument current = MailDocument::fromJson(
        {{"v", 2}, {"pageProps", {{"pagePadding", 14}}}, {"blocks", OrderedJson::array({block})}});
    EXPECT_EQ(current.blocks.size(), 1);
    // The page properties come back as stored: the defaults are not filled in, and 14 stays an
    // integer.
    EXPECT_EQ(Json::dump(current.pageProps), QByteArray(R"({"pagePadding":14})"));

    // The older form is a bare list of blocks. It has no place for page properties, so they are
    // null, and two blocks with the same id are both read.
    const MailDocument older = MailDocument::fromJson(OrderedJson::array({block, block}));
    EXPECT_EQ(older.blocks.size(), 2);
    EXPECT_TRUE(older.pageProps.is_null());

    // A missing "blocks" key is an empty message, not an error.
    const MailDocument noBlocks = MailDocument::fromJson({{"pageProps", "x"}});
    EXPECT_TRUE(noBlocks.blocks.isEmpty());
    EXPECT_TRUE(noBlocks.pageProps.is_null()) << "page properties that are not an object are ignored";

    // Here "blocks" is an object, and that is refused instead of being read as a single block.
    EXPECT_THROW(MailDocument::fromJson({{"blocks", {{"id", "1"}}}}), MailDocumentError);
}

TEST(MailDocument, writtenTextReadsBackUnchanged)
{
    const QByteArray text = R"({"v":2,"pageProps":{"canvasWidthMode":1,"pagePadding":0},"blocks":[)"
                            R"({"id":"a","type":"image","properties":{"width":250.5,"fullWidth":false},"children":[]}]})";
    const MailDocument document = MailDocument::fromJson(Json::parse(text));
    // The version number is not passed in, so toJson writes the "v" by itself. Integers, the real
    // 250.5 and the empty children list must come back as they were.
    EXPECT_EQ(MailDocument::toJson(document.blocks, document.pageProps), text);
}

// A flag set to true decides on its own, even with real text. Otherwise the content decides: after
// tags and outer spaces are removed, nothing or the Italian prompt means placeholder. A null flag
// counts as not set, and a flag of false does not turn blank content into real text.
TEST(TextBlockPlaceholder, tellsPlaceholderTextFromRealText)
{
    const struct {
        const char *name;
        OrderedJson props;
        bool placeholder;
    } rows[] = {
        {"flag set despite text", {{"isPlaceholder", true}, {"content", "Ciao"}}, true},
        {"no content", {{"isPlaceholder", false}}, true},
        {"blank content", {{"isPlaceholder", false}, {"content", "  \n "}}, true},
        {"placeholder text", {{"content", " Digita qui il tuo testo... "}}, true},
        {"italic placeholder", {{"content", "<i>Digita qui il tuo testo...</i>"}}, true},
        {"paragraph holding a blank", {{"isPlaceholder", false}, {"content", "<p> </p>"}}, true},
        {"placeholder inside tags", {{"content", "<p><b>Digita qui il tuo testo...</b></p>"}}, true},
        {"visible text inside tags", {{"isPlaceholder", false}, {"content", "<p><b>Offerta</b></p>"}}, false},
        {"translated placeholder is real text", {{"content", "Type your text here..."}}, false},
        {"null flag and text", {{"isPlaceholder", nullptr}, {"content", "x"}}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(TextBlockPlaceholder::isTextBlockPlaceholder(textBlock(row.props)), row.placeholder);
    }
    // The block type is tested as well: on an image the flag has no effect.
    EXPECT_FALSE(TextBlockPlaceholder::isTextBlockPlaceholder(
        MailBlock(QStringLiteral("i"), BlockType::image, {{"isPlaceholder", true}})));
}
