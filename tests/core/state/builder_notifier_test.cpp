// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/builder_notifier.h"
#include "core/mail/email_html_generator.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Exercises BuilderNotifier, which holds a message as a tree of blocks, through edits, undo and
// redo, loading, saving and the output of JSON and HTML. An edit publishes a new state and adds a
// snapshot to the history, while loading a message starts the history again with a single one. The
// fixture hands the notifier a clock that reads a plain field, so ids built from the time can be
// predicted. Its helpers flatten the tree to lists of ids or types that are easy to compare, and
// tests that need fixed ids load a small JSON document first.
class BuilderNotifierTest : public testing::Test
{
protected:
    // A clock that stands still unless a test moves it: every id of an edit is made in the
    // same millisecond, which is where clashing ids came from.
    qint64 now = 1700000000000;
    // Declared after the clock value it reads, because members are initialised in the order of
    // their declaration. The lambda captures the fixture, so a test that changes the value changes
    // the time for the next edit.
    BuilderNotifier notifier{[this] { return now; }};

    QStringList topIds() const
    {
        QStringList ids;
        for (const MailBlock &block : notifier.state().blocks)
            ids << block.id();
        return ids;
    }
    QStringList typesOf(const MailBlock &block) const
    {
        QStringList types;
        for (const MailBlock &child : block.children())
            types << child.type();
        return types;
    }
    // The reference points into the current state and should not be used after the next edit,
    // which replaces that state. Tests that compare a block across an edit take a copy first.
    const MailBlock &top(int index) const { return notifier.state().blocks.at(index); }
    // Walks the tree depth first, a parent before its children, and appends to the list it is
    // given, so blocks inside nested columns are counted too.
    void collectIds(const QList<MailBlock> &blocks, QStringList &ids) const
    {
        for (const MailBlock &block : blocks) {
            ids << block.id();
            collectIds(block.children(), ids);
        }
    }
};

}

// The empty starting state is itself snapshot 0. It gives the first edit something to go back to,
// while undo has no earlier step yet.
TEST_F(BuilderNotifierTest, startsEmptyUnmodifiedWithOneSnapshot)
{
    EXPECT_TRUE(notifier.state().blocks.isEmpty());
    EXPECT_FALSE(notifier.state().isModified);
    EXPECT_EQ(notifier.history().size(), 1);
    EXPECT_FALSE(notifier.canUndo());
    EXPECT_FALSE(notifier.canRedo());
    EXPECT_FALSE(notifier.messageId().has_value());
    EXPECT_TRUE(notifier.pageProps().is_null());
}

TEST_F(BuilderNotifierTest, listenersSeeTheHistoryOfTheStateTheyAreToldAbout)
{
    QList<std::pair<bool, bool>> seen; // canUndo, canRedo at each change
    // The flags are read inside the signal, so the notifier has to update its history before it
    // announces the state. A button enabled from this signal would otherwise lag one step behind.
    QObject::connect(&notifier, &Notifier::changed, [&] { seen.append({notifier.canUndo(), notifier.canRedo()}); });
    notifier.insertBlock(BlockType::text);
    notifier.undo();
    notifier.redo();
    notifier.loadMessage(1, QStringLiteral("m"), QString(), QStringLiteral("[]"));
    // The insert leaves two snapshots with the second one current, so only undo is possible. Undo
    // swaps the two flags, redo swaps them back, and the load leaves one snapshot with neither
    // direction open.
    const QList<std::pair<bool, bool>> expected{{true, false}, {false, true}, {true, false}, {false, false}};
    EXPECT_EQ(seen, expected);
}

TEST_F(BuilderNotifierTest, undoRedoAndAnEditAfterUndoDropsTheRedoStep)
{
    QSignalSpy changed(&notifier, &Notifier::changed);
    notifier.insertBlock(BlockType::text);
    notifier.insertBlock(BlockType::image);
    EXPECT_EQ(changed.count(), 2);
    // Ids are compared rather than counts, so that redo has to bring back the same blocks and not
    // newly made ones.
    const QStringList both = topIds();

    notifier.undo();
    EXPECT_EQ(topIds(), both.mid(0, 1));
    EXPECT_TRUE(notifier.state().isModified);
    EXPECT_TRUE(notifier.canRedo());

    notifier.redo();
    EXPECT_EQ(topIds(), both);
    EXPECT_FALSE(notifier.canRedo());
    notifier.redo();
    EXPECT_EQ(topIds(), both) << "redo at the end does nothing";

    notifier.undo();
    // The history holds the empty state, the text, and the text with the image, and stands on the
    // second. The new edit drops the third and appends its own, so the size is 3 again.
    notifier.insertBlock(BlockType::spacer);
    EXPECT_FALSE(notifier.canRedo());
    EXPECT_EQ(notifier.history().size(), 3);
    EXPECT_EQ(top(1).type(), BlockType::spacer);

    notifier.undo();
    notifier.undo();
    EXPECT_TRUE(notifier.state().blocks.isEmpty());
    EXPECT_TRUE(notifier.state().isModified) << "undo back to the start still counts as a change";
    // Two undos already led to snapshot 0, so a further one must leave the index at 0 and not go
    // below it.
    notifier.undo();
    EXPECT_EQ(notifier.historyIndex(), 0);
}

TEST_F(BuilderNotifierTest, insertPositions)
{
    const struct {
        const char *name;
        // With three blocks present, 0 to 3 are valid and 3 means after the last. A missing,
        // negative or larger index falls back to appending, which puts the button at position 3 of
        // the four.
        std::optional<int> index;
        int position;
    } rows[] = {
        {"no index appends", std::nullopt, 3},
        {"index past the end appends", 99, 3},
        {"negative index appends", -1, 3},
        {"index equal to the length", 3, 3},
        {"first", 0, 0},
        {"middle", 2, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        notifier.clearAll();
        for (int i = 0; i < 3; ++i)
            notifier.insertBlock(BlockType::text);
        notifier.insertBlock(BlockType::button, row.index);
        ASSERT_EQ(notifier.state().blocks.size(), 4);
        EXPECT_EQ(top(row.position).type(), BlockType::button);
    }
}

// The new index refers to the list with the block still in it, so a move down loses one when the
// block is taken out. Moving A from 0 to 3 leaves B and C, and 3 - 1 = 2 puts it last: BCA. Moving
// it from 0 to 2 gives 1, so BAC. A move up needs no correction.
TEST_F(BuilderNotifierTest, reorderCountsTheNewIndexBeforeTheRemoval)
{
    const struct {
        const char *name;
        int oldIndex, newIndex;
        const char *order;
    } rows[] = {
        {"first to the end", 0, 3, "BCA"},
        {"last to the start", 2, 0, "CAB"},
        {"down by one", 0, 2, "BAC"},
        {"onto itself", 1, 1, "ABC"},
        {"out of range leaves the order", 5, 0, "ABC"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Loading restores the order ABC and clears the modified flag, so each row proves that its
        // own call set the flag, even where the order stays the same.
        notifier.loadMessage(1, QStringLiteral("m"), QStringLiteral("s"),
                             QStringLiteral(R"([{"id":"A","type":"text"},{"id":"B","type":"text"},{"id":"C","type":"text"}])"));
        notifier.reorderBlocks(row.oldIndex, row.newIndex);
        EXPECT_EQ(topIds().join(QString()), QString::fromUtf8(row.order));
        EXPECT_TRUE(notifier.state().isModified);
    }
}

TEST_F(BuilderNotifierTest, insertIntoColumnPadsMissingSlotsWithUniqueIds)
{
    notifier.loadMessage(1, QStringLiteral("m"), QString(), QStringLiteral(R"([{"id":"C","type":"columns"}])"));
    // The columns block has no children, so slot 1 cannot exist until slot 0 is filled in. The
    // text takes the id 1700000000000 first, and the padding then moves on to the next free
    // number, 1700000000001.
    notifier.insertBlockToColumn(QStringLiteral("C"), 1, BlockType::text);
    const MailBlock &columns = top(0);
    ASSERT_EQ(columns.children().size(), 2);
    EXPECT_EQ(columns.children()[0].type(), BlockType::empty);
    EXPECT_TRUE(columns.children()[0].id().startsWith(QStringLiteral("C_empty_")));
    EXPECT_EQ(columns.children()[1].type(), BlockType::text);
    EXPECT_EQ(columns.children()[1].id(), QStringLiteral("1700000000000"));
    // Both padding slots were made in the same millisecond; they must still differ, or a
    // later edit of one would hit both.
    EXPECT_EQ(columns.children()[0].id(), QStringLiteral("C_empty_1700000000001"));

    // An occupied slot is replaced and nothing is shifted, so the block still has two children and
    // the text stays on the right.
    notifier.insertBlockToColumn(QStringLiteral("C"), 0, BlockType::image);
    EXPECT_EQ(typesOf(top(0)), (QStringList{BlockType::image, BlockType::text}));
}

TEST_F(BuilderNotifierTest, insertIntoANestedColumnReplacesTheSlot)
{
    notifier.insertBlock(BlockType::columns);
    const QString outer = top(0).id();
    // Slots of a newly inserted columns block are named after their parent, with _left for the
    // first. Splitting that slot puts a second columns block inside it, so the next insert has to
    // search below the top level.
    notifier.splitBlockIntoColumns(outer + QStringLiteral("_left"));
    const QString inner = top(0).children()[0].id();
    notifier.insertBlockToColumn(inner, 1, BlockType::button);
    // The old empty slot became the left child of the inner block, and the button replaced the
    // empty one on its right.
    EXPECT_EQ(typesOf(top(0).children()[0]), (QStringList{BlockType::empty, BlockType::button}));
}

TEST_F(BuilderNotifierTest, everyIdMadeInOneMillisecondIsUnique)
{
    // The sequence goes through the different ways of making an id with the clock standing still:
    // plain blocks, columns with their slots, filled slots, an emptied slot and a split.
    notifier.insertBlock(BlockType::columns);
    notifier.insertBlock(BlockType::text);
    notifier.insertBlock(BlockType::columns);
    notifier.insertBlockToColumn(top(0).id(), 0, BlockType::text);
    notifier.insertBlockToColumn(top(0).id(), 1, BlockType::text);
    notifier.removeBlock(top(0).children()[0].id());
    notifier.splitBlockIntoColumns(top(1).id());
    QStringList ids;
    collectIds(notifier.state().blocks, ids);
    // A set drops duplicates, so equal sizes mean that no id occurs twice at any depth.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << ids.join(QLatin1Char(' ')).toStdString();

    // Ids of a loaded document are avoided too.
    notifier.loadMessage(1, QString(), QString(), QStringLiteral(R"([{"id":"1700000000010","type":"text"}])"));
    // The clock now yields exactly the id already in the loaded document, so the new block has to
    // move on to 1700000000011.
    now = 1700000000010;
    notifier.insertBlock(BlockType::text);
    EXPECT_EQ(topIds(), (QStringList{QStringLiteral("1700000000010"), QStringLiteral("1700000000011")}));

    notifier.updateBlock(QStringLiteral("1700000000011"), {{"content", "x"}});
    EXPECT_FALSE(top(0).properties().contains("content")) << "an edit of one block leaves the other alone";
}

TEST_F(BuilderNotifierTest, removeDropsTopLevelBlocksAndEmptiesColumnSlots)
{
    notifier.loadMessage(1, QString(), QString(), QStringLiteral(R"([
        {"id":"T","type":"text"},
        {"id":"C","type":"columns","children":[{"id":"L","type":"image"},{"id":"R","type":"text"}]}])"));
    // A slot cannot just disappear, or the right column would move to the left. An empty block
    // without properties takes its place, with an id built from the removed one.
    notifier.removeBlock(QStringLiteral("L"));
    const MailBlock &columns = top(1);
    EXPECT_EQ(typesOf(columns), (QStringList{BlockType::empty, BlockType::text}));
    EXPECT_EQ(columns.children()[0].id(), QStringLiteral("L_empty_1700000000000"));
    EXPECT_TRUE(columns.children()[0].properties().empty());

    notifier.removeBlock(QStringLiteral("T"));
    EXPECT_EQ(topIds(), QStringList{QStringLiteral("C")});

    notifier.removeBlock(QStringLiteral("nothing"));
    EXPECT_EQ(topIds(), QStringList{QStringLiteral("C")});
    // One snapshot comes from the load and three from the removals, the last of which found no
    // block.
    EXPECT_EQ(notifier.history().size(), 4) << "an edit that matches nothing still makes a snapshot";
}

TEST_F(BuilderNotifierTest, splitWrapsTheBlockInANewColumnsBlock)
{
    notifier.loadMessage(1, QString(), QString(), QStringLiteral(R"([{"id":"T","type":"text","properties":{"content":"x"}}])"));
    // Copied before the split, because the columns block takes over this position in the new
    // state.
    const MailBlock original = top(0);
    notifier.splitBlockIntoColumns(QStringLiteral("T"));
    const MailBlock &columns = top(0);
    EXPECT_EQ(columns.id(), QStringLiteral("T_split_1700000000000"));
    EXPECT_EQ(columns.type(), BlockType::columns);
    EXPECT_EQ(Json::dump(columns.properties()), QByteArray(R"({"colGap":16.0,"colMarginH":8.0,"colMarginV":8.0,"vAlign":"top"})"));
    ASSERT_EQ(columns.children().size(), 2);
    // The block moves into the left slot as the same shared instance, so its id and properties
    // cannot have changed. The right slot is a new empty block named after the split.
    EXPECT_TRUE(columns.children()[0].isSameInstance(original));
    EXPECT_EQ(columns.children()[1].id(), QStringLiteral("T_split_1700000000000_right"));
    EXPECT_EQ(columns.children()[1].type(), BlockType::empty);
}

TEST_F(BuilderNotifierTest, updateMergesPropertiesAnywhereAndKeepsNulls)
{
    notifier.loadMessage(1, QString(), QString(), QStringLiteral(R"([
        {"id":"S","type":"spacer","properties":{"height":20.0}},
        {"id":"C","type":"columns","children":[{"id":"L","type":"text","properties":{"content":"Ciao","color":"#333333","fontSize":14.0}}]}])"));
    const MailBlock spacer = top(0);
    // Given keys overwrite in place and new ones go to the end, so align comes last in the dump.
    // The null is stored as a value and does not delete the key; the 16 stays an integer although
    // it replaces 14.0.
    notifier.updateBlock(QStringLiteral("L"), {{"align", "center"}, {"color", nullptr}, {"fontSize", 16}});
    EXPECT_EQ(Json::dump(top(1).children()[0].properties()), QByteArray(R"({"content":"Ciao","color":null,"fontSize":16,"align":"center"})"));
    EXPECT_TRUE(top(0).isSameInstance(spacer)) << "blocks without children are shared between states";
    // The block's colour is now null, so #333333 here is the generator's own default and not the
    // value loaded earlier.
    EXPECT_TRUE(notifier.generateHtml(nullptr).contains(QStringLiteral("color: #333333; text-align: center; font-size: 16px;")));

    notifier.undo();
    EXPECT_EQ(Json::dump(top(1).children()[0].properties()), QByteArray(R"({"content":"Ciao","color":"#333333","fontSize":14.0})"))
        << "the earlier snapshot kept its own block";
}

TEST_F(BuilderNotifierTest, loadMessageSetsIdentityAndRestartsHistory)
{
    // Leaves an edit, a second snapshot and page properties behind, so that the load has something
    // to replace.
    notifier.insertBlock(BlockType::text);
    notifier.updatePageProps({{"pagePadding", 5}});
    notifier.loadMessage(7, QStringLiteral("Promo"), QStringLiteral("Oggetto"),
                         QStringLiteral(R"({"v":2,"pageProps":{"canvasWidthMode":2},"blocks":[{"id":"A","type":"spacer"}]})"));
    EXPECT_EQ(notifier.messageId(), 7);
    EXPECT_EQ(notifier.messageName(), QStringLiteral("Promo"));
    EXPECT_EQ(notifier.messageSubject(), QStringLiteral("Oggetto"));
    EXPECT_EQ(notifier.subjectDraft(), QStringLiteral("Oggetto"));
    EXPECT_EQ(topIds(), QStringList{QStringLiteral("A")});
    EXPECT_FALSE(notifier.state().isModified);
    EXPECT_EQ(notifier.history().size(), 1);
    EXPECT_EQ(Json::dump(notifier.pageProps()), QByteArray(R"({"canvasWidthMode":2})"));

    // Neither document carries page properties. The load then keeps those already set, so
    // canvasWidthMode stays 2 although the message itself changes to 8.
    const struct {
        const char *name;
        const char *json;
    } keepPageProps[] = {{"bare array", R"([])"}, {"object without pageProps", R"({"v":2,"blocks":[]})"}};
    for (const auto &row : keepPageProps) {
        SCOPED_TRACE(row.name);
        notifier.loadMessage(8, QStringLiteral("x"), QString(), QString::fromUtf8(row.json));
        EXPECT_EQ(notifier.messageId(), 8);
        EXPECT_EQ(Json::dump(notifier.pageProps()), QByteArray(R"({"canvasWidthMode":2})"));
    }
}

TEST_F(BuilderNotifierTest, loadMessageThatFailsChangesNothing)
{
    notifier.loadMessage(7, QStringLiteral("Promo"), QStringLiteral("Oggetto"), QStringLiteral(R"([{"id":"A","type":"text"}])"));
    // Makes the state modified and the history two snapshots long, so that a load which reset
    // either of them before failing would be noticed.
    notifier.insertBlock(BlockType::spacer);
    const BuilderState before = notifier.state();
    const struct {
        const char *name;
        const char *json;
    } rows[] = {
        {"not JSON", "{nope"},
        {"block without type", R"([{"id":"B"}])"},
        {"blocks not an array", R"({"blocks":{}})"},
        // The designer is left as it was: the opened document's page properties are not taken either.
        {"conversion error after page properties", R"({"pageProps":{"pagePadding":1},"blocks":[{"id":1,"type":"text"}]})"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(notifier.loadMessage(9, QStringLiteral("Altro"), QStringLiteral("S"), QString::fromUtf8(row.json)));
        EXPECT_EQ(notifier.state(), before);
        EXPECT_EQ(notifier.messageId(), 7);
        EXPECT_EQ(notifier.messageName(), QStringLiteral("Promo"));
        EXPECT_EQ(notifier.subjectDraft(), QStringLiteral("Oggetto"));
        EXPECT_EQ(notifier.history().size(), 2);
        EXPECT_TRUE(notifier.pageProps().is_null());
    }
}

TEST_F(BuilderNotifierTest, loadAsNewMessageOpensAnUnsavedModifiedCopy)
{
    notifier.loadMessage(7, QStringLiteral("Promo"), QStringLiteral("Oggetto"), QStringLiteral("[]"));
    // The first argument becomes the subject and its draft. Id and name are cleared, so a later
    // save cannot be taken for message 7, and the copy counts as modified from the start.
    const OrderedJson pageProps = notifier.loadAsNewMessage(
        QStringLiteral("Template"), QStringLiteral(R"({"pageProps":{"pagePadding":3},"blocks":[{"id":"A","type":"text"}]})"));
    EXPECT_EQ(Json::dump(pageProps), QByteArray(R"({"pagePadding":3})"));
    EXPECT_EQ(Json::dump(notifier.pageProps()), QByteArray(R"({"pagePadding":3})"));
    EXPECT_FALSE(notifier.messageId().has_value());
    EXPECT_FALSE(notifier.messageName().has_value());
    EXPECT_EQ(notifier.subjectDraft(), QStringLiteral("Template"));
    EXPECT_EQ(topIds(), QStringList{QStringLiteral("A")});
    EXPECT_TRUE(notifier.state().isModified);
    EXPECT_EQ(notifier.history().size(), 1);

    // Unlike loadMessage(), a document without page properties clears the ones in place, here the
    // pagePadding of 3 from the template above.
    EXPECT_TRUE(notifier.loadAsNewMessage(QStringLiteral("Vuoto"), QStringLiteral("[]")).is_null());
    EXPECT_TRUE(notifier.state().blocks.isEmpty());
    EXPECT_TRUE(notifier.state().isModified);
    EXPECT_TRUE(notifier.pageProps().is_null());

    // Unreadable JSON gives null, yet the subject is still set. A failure here does not keep the
    // previous message as it does in loadMessage().
    EXPECT_TRUE(notifier.loadAsNewMessage(QStringLiteral("Rotto"), QStringLiteral("{x")).is_null());
    EXPECT_EQ(notifier.messageSubject(), QStringLiteral("Rotto"));

    // The block has no id and cannot be converted. The message then opens without blocks, but the
    // page properties are both returned and kept.
    const OrderedJson kept = notifier.loadAsNewMessage(
        QStringLiteral("Metà"), QStringLiteral(R"({"pageProps":{"canvasWidthMode":1},"blocks":[{"type":"text"}]})"));
    EXPECT_EQ(Json::dump(kept), QByteArray(R"({"canvasWidthMode":1})")) << "page properties read before a bad block stay";
    EXPECT_TRUE(notifier.state().blocks.isEmpty());
}

TEST_F(BuilderNotifierTest, savedGeneratedAndClearedMessages)
{
    notifier.loadMessage(7, QStringLiteral("Promo"), QStringLiteral("Oggetto"), QStringLiteral(R"({"pageProps":{"a":1},"blocks":[]})"));
    notifier.insertBlock(BlockType::text);
    notifier.setSavedMessage(7, QStringLiteral("Promo 2"), QStringLiteral("Nuovo"));
    EXPECT_FALSE(notifier.state().isModified);
    EXPECT_EQ(notifier.messageName(), QStringLiteral("Promo 2"));
    EXPECT_EQ(notifier.history().size(), 2) << "saving does not touch the history";
    // Saving cleared the flag for the state with the text block. Undo moves to a different state
    // than the saved one, so it has to count as modified.
    notifier.undo();
    EXPECT_TRUE(notifier.state().isModified);

    notifier.setGeneratedMessage(QStringLiteral("AI"), {MailBlock(QStringLiteral("g"), BlockType::spacer)});
    EXPECT_EQ(notifier.messageId(), 7) << "a generated message keeps the saved identity";
    EXPECT_EQ(notifier.subjectDraft(), QStringLiteral("AI"));
    EXPECT_TRUE(notifier.state().isModified);
    // The generated blocks start a new history, so undo cannot lead back into the message they
    // replaced. The page properties stay as they were.
    EXPECT_EQ(notifier.history().size(), 1);
    EXPECT_FALSE(notifier.pageProps().is_null());

    // A draft typed by the user differs from the stored subject; clearAll() has to empty both.
    notifier.setSubjectDraft(QStringLiteral("bozza"));
    notifier.clearAll();
    EXPECT_FALSE(notifier.messageId().has_value());
    EXPECT_FALSE(notifier.messageSubject().has_value());
    EXPECT_TRUE(notifier.subjectDraft().isEmpty());
    EXPECT_TRUE(notifier.pageProps().is_null());
    EXPECT_TRUE(notifier.state().blocks.isEmpty());
    EXPECT_FALSE(notifier.state().isModified);
    EXPECT_FALSE(notifier.canUndo());
}

TEST_F(BuilderNotifierTest, generatedJsonReadsBackAsTheSameDocument)
{
    notifier.insertBlock(BlockType::columns);
    notifier.insertBlockToColumn(top(0).id(), 0, BlockType::button);
    // An integer among the properties checks that the number kind survives the round trip and does
    // not come back as 16.0.
    notifier.updateBlock(top(0).children()[0].id(), {{"fontSize", 16}});
    const OrderedJson pageProps = {{"pagePadding", 20.0}, {"canvasWidthMode", 0}};
    const QString json = notifier.generateJson(pageProps);
    // The text is compared exactly: keys keep the order in which they were given, and 20.0 and 0
    // keep their decimal and integer forms.
    EXPECT_TRUE(json.startsWith(QStringLiteral(R"({"v":2,"pageProps":{"pagePadding":20.0,"canvasWidthMode":0},"blocks":[{"id":"1700000000000","type":"columns")")));

    // The reader's clock gives 1, so its blocks can equal the originals only if their ids come
    // from the JSON and are not made anew.
    BuilderNotifier reader([] { return qint64(1); });
    reader.loadMessage(1, QString(), QString(), json);
    EXPECT_EQ(reader.state().blocks, notifier.state().blocks);
    EXPECT_EQ(reader.generateJson(pageProps), json);
    // HTML made from the loaded blocks must match HTML made directly from the JSON text, so both
    // ways into the generator give the same mail.
    EXPECT_EQ(reader.generateHtml(pageProps), EmailHtmlGenerator::buildHtmlFromJson(json));
}
