// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer_fixture.h"

#include "core/designer/delta_text_document.h"
#include "core/document/text_block_placeholder.h"
#include "core/mail/quill_delta_html.h"
#include "ui/designer/block_editors.h"
#include "ui/designer/designer_view_state.h"
#include "ui/designer/inline_text_editing.h"
#include "ui/designer/block_renderer.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

namespace {

// One stored document for the round-trip suite. The name becomes part of the test's name, so
// GoogleTest needs it to be unique in the table and made of letters, digits or underscores. The
// delta is JSON text holding an array of insert operations.
struct RoundTrip
{
    const char *name;
    const char *delta;
};

// Holds no state: the test body builds a new document for each case, so no case can see what
// another one loaded.
class DeltaDocumentRoundTrip : public ::testing::TestWithParam<RoundTrip>
{
};

// Loading operations into the editor and reading them back gives the very same operations:
// what the editor did not change keeps the form it was stored in.
TEST_P(DeltaDocumentRoundTrip, comesBackAsItWasStored)
{
    const RoundTrip &c = GetParam();
    auto document = InlineTextEditing::makeDocument();
    DeltaTextDocument::load(*document, Json::parse(c.delta));
    // Both sides go through Json::dump, so spacing and escapes in the literal do not matter. The
    // order of keys and the form of numbers still do: a size stored as 14.0 must not come back as
    // 14. This is stricter than DeltaTextDocument::sameDocument, which treats the two as equal.
    EXPECT_EQ(Json::dump(DeltaTextDocument::toDelta(*document)).toStdString(), Json::dump(Json::parse(c.delta)).toStdString());
}

// Every document ends with a line break, and the attributes of a line (align, list, indent,
// header) sit on that break rather than on its text. The rgb case needs the J delimiter, because
// its value contains a closing bracket followed by a quote, which would end a plain raw string too
// early.
const RoundTrip kRoundTrips[] = {
    {"plain", R"([{"insert":"Ciao mondo\n"}])"},
    {"bold", R"([{"insert":"a "},{"insert":"b","attributes":{"bold":true}},{"insert":"\n"}])"},
    {"italicUnderlineStrike", R"([{"insert":"x","attributes":{"italic":true,"underline":true,"strike":true}},{"insert":"\n"}])"},
    {"falseFlagKept", R"([{"insert":"x","attributes":{"bold":false}},{"insert":"\n"}])"},
    {"coloursAsWritten", R"([{"insert":"x","attributes":{"color":"#e53935","background":"yellow"}},{"insert":"\n"}])"},
    {"colourTheEditorCannotShow", R"J([{"insert":"x","attributes":{"color":"rgb(1, 2, 3)"}},{"insert":"\n"}])J"},
    {"fontAndRealSize", R"([{"insert":"x","attributes":{"font":"Verdana","size":14.0}},{"insert":"\n"}])"},
    {"namedAndTextSizes", R"([{"insert":"a","attributes":{"size":"large"}},{"insert":"b","attributes":{"size":"18"}},{"insert":"c","attributes":{"size":"1.2em"}},{"insert":"\n"}])"},
    {"link", R"([{"insert":"sito","attributes":{"link":"https://example.com/a?b=1"}},{"insert":"\n"}])"},
    {"unknownAttributeKept", R"([{"insert":"x","attributes":{"script":"sub"}},{"insert":"\n"}])"},
    {"alignments", R"([{"insert":"a"},{"insert":"\n","attributes":{"align":"center"}},{"insert":"b"},{"insert":"\n","attributes":{"align":"right"}},{"insert":"c"},{"insert":"\n","attributes":{"align":"justify"}},{"insert":"d"},{"insert":"\n","attributes":{"align":"left"}}])"},
    {"listsWithIndent", R"([{"insert":"a"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"b"},{"insert":"\n","attributes":{"list":"ordered","indent":1}},{"insert":"c"},{"insert":"\n","attributes":{"list":"ordered"}},{"insert":"d"},{"insert":"\n","attributes":{"list":"bullet"}},{"insert":"e\n"}])"},
    {"indentedParagraph", R"([{"insert":"a"},{"insert":"\n","attributes":{"indent":2}}])"},
    {"header", R"([{"insert":"Titolo"},{"insert":"\n","attributes":{"header":1}}])"},
    {"dividerFromHtml", R"([{"insert":"a\n"},{"insert":{"divider":"hr"}},{"insert":"\nb\n"}])"},
    {"dividerFromTheToolbar", R"([{"insert":{"custom":"{\"divider\":\"hr\"}"}},{"insert":"\n"}])"},
    {"emojiAndAccents", R"([{"insert":"Più 🚀 ❤️ àè\n"}])"},
};

// The lambda replaces GoogleTest's running index with the case's own name, so a failure says which
// stored form was lost.
INSTANTIATE_TEST_SUITE_P(Documents, DeltaDocumentRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip> &info) { return std::string(info.param.name); });

OrderedJson opsOf(const QTextDocument &document)
{
    return DeltaTextDocument::toDelta(document);
}

// Three edits hit one document, and the comparison at the end checks both halves of the rule:
// changed runs are written in the editor's form, while a run beside them keeps its stored
// spelling.
TEST(DeltaDocumentTest, whatTheUserChangesIsWrittenInTheEditorsForm)
{
    auto document = InlineTextEditing::makeDocument();
    DeltaTextDocument::load(*document, Json::parse(
        R"([{"insert":"uno ","attributes":{"color":"#e53935"}},{"insert":"due","attributes":{"bold":true,"link":"https://a.it"}},{"insert":"\ntre\n"}])"));

    // The text is "uno due", a break at position 7, then "tre" from position 8. The stored red run
    // is "uno " with its blank, so selecting 0 to 3 cuts that run in two.
    QTextCursor cursor(document.get());
    cursor.setPosition(0);
    cursor.setPosition(3, QTextCursor::KeepAnchor); // "uno"
    QTextCharFormat italicRed;
    italicRed.setFontItalic(true);
    // The merged colour is pure green. It must come out as #00FF00 in upper case, while the blank
    // left outside the selection keeps #e53935 in lower case, as stored.
    italicRed.setForeground(QColor(0, 255, 0));
    cursor.mergeCharFormat(italicRed);

    cursor.setPosition(4);
    cursor.setPosition(7, QTextCursor::KeepAnchor); // "due": the link goes, bold stays
    QTextCharFormat unlink;
    // A merge overwrites only the properties set in the given format. The anchor flag and the
    // address are therefore set explicitly to clear the link, and bold, which is not mentioned,
    // stays.
    unlink.setAnchor(false);
    unlink.setAnchorHref(QString());
    cursor.mergeCharFormat(unlink);

    cursor.setPosition(8); // "tre" becomes a bulleted, centred line
    // The list and the alignment belong to the block around the cursor, so no selection is needed.
    cursor.createList(QTextListFormat::ListDisc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.mergeBlockFormat(centred);

    // The break after "due" has no line attributes, so it joins the following text as "\ntre". The
    // last break carries the alignment and the list of its line, so it stays an operation of its
    // own.
    EXPECT_EQ(Json::dump(opsOf(*document)).toStdString(),
              R"([{"insert":"uno","attributes":{"color":"#00FF00","italic":true}},{"insert":" ","attributes":{"color":"#e53935"}},)"
              R"({"insert":"due","attributes":{"bold":true}},{"insert":"\ntre"},{"insert":"\n","attributes":{"align":"center","list":"bullet"}}])");
}

TEST(DeltaDocumentTest, equalDocumentsCompareEqualWhateverTheirStoredForm)
{
    const OrderedJson split = Json::parse(R"([{"insert":"a"},{"insert":"b","attributes":{}},{"insert":"\n"}])");
    const OrderedJson joined = Json::parse(R"([{"insert":"ab\n"}])");
    // Neighbouring runs with the same look count as one, and an empty attributes object counts as
    // none.
    EXPECT_TRUE(DeltaTextDocument::sameDocument(split, joined));
    EXPECT_TRUE(DeltaTextDocument::sameDocument(
        Json::parse(R"([{"insert":"a","attributes":{"bold":true,"size":14}},{"insert":"\n"}])"),
        Json::parse(R"([{"insert":"a","attributes":{"size":14.0,"bold":true}},{"insert":"\n"}])")));
    // The comparison still sees formatting and blanks: bold alone makes a difference, and so does
    // one space before the final break.
    EXPECT_FALSE(DeltaTextDocument::sameDocument(joined, Json::parse(R"([{"insert":"ab","attributes":{"bold":true}},{"insert":"\n"}])")));
    EXPECT_FALSE(DeltaTextDocument::sameDocument(joined, Json::parse(R"([{"insert":"ab \n"}])")));
}

TEST(DeltaDocumentTest, theDividerGoesOnALineOfItsOwnAndLeavesAsTheEmailsRule)
{
    auto document = InlineTextEditing::makeDocument();
    DeltaTextDocument::load(*document, Json::parse(R"([{"insert":"primasecondo\n"}])"));
    QTextCursor cursor(document.get());
    // Position 5 lies between "prima" and "secondo", in the middle of a line, so inserting the
    // divider has to split that line in two.
    cursor.setPosition(5);
    DeltaTextDocument::insertDivider(cursor);
    const OrderedJson ops = opsOf(*document);
    EXPECT_EQ(Json::dump(ops).toStdString(),
              R"([{"insert":"prima\n"},{"insert":{"custom":"{\"divider\":\"hr\"}"}},{"insert":"\nsecondo\n"}])");
    // The break that ends the divider's line must not turn into an empty paragraph: the rule
    // stands directly between the two paragraphs.
    EXPECT_EQ(QuillDeltaHtml::toHtml(ops).toStdString(),
              std::string("<p>prima</p>") + QuillDeltaHtml::dividerHtml + "<p>secondo</p>");
    // In plain text the divider is one object character with a line break after it, so it takes up
    // positions like typed text. Here "prima" starts at 0, the divider is at 6 and "secondo"
    // starts at 8.
    EXPECT_EQ(DeltaTextDocument::plainText(*document), QStringLiteral("prima\n\uFFFC\nsecondo\n"));
}

// The id can be the same every time, because these blocks are handed straight to InlineTextEditing
// and never meet in one message.
MailBlock textBlock(OrderedJson properties)
{
    return MailBlock(QStringLiteral("t1"), BlockType::text, std::move(properties));
}

// Goes through InlineTextEditing::fill, so the result tells which stored property won, the
// operations or the HTML. The last line has its break too, so an empty text reads as "\n" and not
// as an empty string.
QString shownText(const MailBlock &block)
{
    auto document = InlineTextEditing::makeDocument();
    InlineTextEditing::fill(*document, block);
    return DeltaTextDocument::plainText(*document);
}

TEST(InlineTextWriteBackTest, whatABlockOpensWith)
{
    // A block without operations opens from its HTML, formatting included.
    const MailBlock fromHtml = textBlock({{"content", "<p>uno <strong>due</strong></p>"}});
    auto document = InlineTextEditing::makeDocument();
    InlineTextEditing::fill(*document, fromHtml);
    EXPECT_EQ(Json::dump(opsOf(*document)).toStdString(),
              R"([{"insert":"uno "},{"insert":"due","attributes":{"bold":true}},{"insert":"\n"}])");
    // Closing it unchanged stores the operations, the converter's HTML and no placeholder.
    const auto written = InlineTextEditing::writtenProperties(*document, fromHtml);
    // A result is expected although nobody typed: the block had no operations, so closing it has
    // something to store. The check must be fatal, since the value is dereferenced below.
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["content"], "<p>uno <strong>due</strong></p>");
    EXPECT_EQ((*written)["isPlaceholder"], false);
    // The operations are stored as JSON text inside a string, which is why they are compared with
    // a string here and not with an array.
    EXPECT_EQ((*written)["delta"], R"([{"insert":"uno "},{"insert":"due","attributes":{"bold":true}},{"insert":"\n"}])");

    // Operations that are only the final line break, or no document at all, give way to the HTML.
    EXPECT_EQ(shownText(textBlock({{"delta", "[{\"insert\":\"\\n\"}]"}, {"content", "<p>Ciao</p>"}})), QStringLiteral("Ciao\n"));
    EXPECT_EQ(shownText(textBlock({{"delta", "not json"}, {"content", "<p>Ciao</p>"}})), QStringLiteral("Ciao\n"));
    // This one is valid JSON, but a retain operation describes a change to a document and carries
    // no content, so the block opens from its HTML as well.
    EXPECT_EQ(shownText(textBlock({{"delta", R"([{"retain":1}])"}, {"content", "<p>Ciao</p>"}})), QStringLiteral("Ciao\n"));
    // Operations stored as an array rather than as text.
    EXPECT_EQ(shownText(textBlock({{"delta", Json::parse(R"([{"insert":"Array\n"}])")}, {"content", "<p>Array</p>"}})),
              QStringLiteral("Array\n"));
    // A placeholder opens empty.
    const MailBlock placeholder = textBlock({{"content", "<i>Digita qui il tuo testo...</i>"}, {"delta", R"([{"insert":"Digita\n"}])"}});
    // The block has no isPlaceholder flag, so it is recognised by its content, even inside the
    // italic tags. Its operations would show "Digita" if they were read; they are passed over.
    EXPECT_EQ(shownText(placeholder), QStringLiteral("\n"));

    // Whatever it opens with, its lines have the canvas' line height, so the block does not
    // change height when the text is written back.
    for (const MailBlock &block : {placeholder, fromHtml}) {
        auto opened = InlineTextEditing::makeDocument();
        InlineTextEditing::fill(*opened, block);
        // A QTextDocument has at least one block even when it holds no text, so the first block
        // can be checked for the empty placeholder too.
        const QTextBlockFormat line = opened->firstBlock().blockFormat();
        EXPECT_EQ(line.lineHeightType(), QTextBlockFormat::ProportionalHeight) << shownText(block).toStdString();
        // With the proportional type the value is a percentage, so 140 means 1.4 times the line's
        // natural height.
        EXPECT_EQ(line.lineHeight(), 140) << shownText(block).toStdString();
    }
}

TEST(InlineTextWriteBackTest, emptyTextMakesThePlaceholderOnlyWhenItIsNotOneAlready)
{
    // The document is never filled, so it stands for a text the user has emptied.
    auto document = InlineTextEditing::makeDocument();
    // A new block left empty writes nothing.
    EXPECT_FALSE(InlineTextEditing::writtenProperties(*document, textBlock({{"isPlaceholder", true}, {"content", ""}})));
    // The placeholder text stored as content, not flagged: it becomes a real placeholder.
    const auto written = InlineTextEditing::writtenProperties(
        *document, textBlock({{"content", "Digita qui il tuo testo..."}, {"isPlaceholder", false}}));
    ASSERT_TRUE(written);
    // The whole object is compared. Content and operations are both cleared, so no old text can
    // come back from either of them when the block is next opened.
    EXPECT_EQ(Json::dump(*written).toStdString(), R"({"isPlaceholder":true,"content":"","delta":""})");
    // Blanks and line breaks only count as no text.
    document->setPlainText(QStringLiteral("  \n \n"));
    // The block held real text and the document now holds only spaces and breaks. That is a change
    // to store, and what is stored is a placeholder rather than paragraphs of blanks.
    EXPECT_TRUE(InlineTextEditing::writtenProperties(*document, textBlock({{"content", "<p>x</p>"}})));
    EXPECT_EQ((*InlineTextEditing::writtenProperties(*document, textBlock({{"content", "<p>x</p>"}})))["isPlaceholder"], true);
}

TEST(InlineTextWriteBackTest, unchangedTextLeavesTheBlockAsItIs)
{
    // Stored by another editor: split runs and integer sizes, the same document.
    const MailBlock stored = textBlock(
        {{"content", "<p>whatever the generator wrote</p>"},
         {"delta", R"([{"insert":"a"},{"insert":"b","attributes":{"size":14}},{"insert":"\n"}])"},
         {"isPlaceholder", false}});
    auto document = InlineTextEditing::makeDocument();
    InlineTextEditing::fill(*document, stored);
    // Neither difference in form counts as a change: the size is stored as 14, while the editor
    // writes 14.0, and the HTML is not what the converter would give for these operations. Writing
    // here would mark a message as changed just because a block was opened.
    EXPECT_FALSE(InlineTextEditing::writtenProperties(*document, stored));
    // A new cursor stands at position 0, so the letter lands before the "a". One typed character
    // is enough for a write-back.
    QTextCursor(document.get()).insertText(QStringLiteral("x"));
    EXPECT_TRUE(InlineTextEditing::writtenProperties(*document, stored));
}

// Puts the real block editors on the designer's view and counts the builder's change
// notifications, so a test can tell when, and how often, an edited text reaches the message.
class InlineTextEditingTest : public DesignerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because the view and the builder are used right after
        // it.
        DesignerFixture::SetUp();
        editors = &DesignerBlockEditors::install(*view);
        // Every notification counts, including those raised by inserting blocks, so a test
        // compares with a number it noted beforehand and never with zero.
        QObject::connect(&builder(), &Notifier::changed, [this] { ++edits; });
    }
    InlineTextEditing &text() { return editors->text(); }
    // Reads the property from the builder's current state on each call. A missing block, a missing
    // property and a value that is not text all give a null string, which compares equal to an
    // empty one.
    QString prop(const QString &id, const char *key)
    {
        const auto block = DesignerViewState::findBlockById(builder().state().blocks, id);
        const OrderedJson *value = block ? block->property(key) : nullptr;
        return value && value->is_string() ? Json::qstr(value->get<std::string>()) : QString();
    }
    // The editor may appear only after the event loop has run, so this waits for it before a test
    // types. It returns void because ASSERT_TRUE can only be used in such a function.
    void edit(const QString &id)
    {
        view->activateWindow();
        view->viewState().editBlock(id);
        ASSERT_TRUE(QTest::qWaitFor([this] { return text().editor() != nullptr; }));
    }

    DesignerBlockEditors *editors = nullptr;
    int edits = 0;
};

TEST_F(InlineTextEditingTest, typedTextReachesTheBlockWhenAnotherBlockIsChosenAndOnlyThen)
{
    builder().insertBlock(BlockType::text);
    builder().insertBlock(BlockType::spacer);
    const QString textId = topIds().at(0);
    const QString spacerId = topIds().at(1);
    edit(textId);
    ASSERT_TRUE(text().isOpenFor(textId));

    // The two insertions have already raised the count, so it is noted here, just before the
    // typing starts.
    const int before = edits;
    QTest::keyClicks(text().editor(), QStringLiteral("Ciao "));
    // The text is typed in two goes, so a write-back per burst of typing would show in the count
    // just as one per key would.
    QTest::keyClicks(text().editor(), QStringLiteral("a tutti"));
    EXPECT_EQ(edits, before) << "typing only changes the editor";
    // The canvas measures the block from the editor while it is edited.
    EXPECT_GT(canvas().blockRect(textId).height(), 0);

    click(spacerId);
    EXPECT_EQ(edits, before + 1) << "one write-back, before the spacer is selected";
    EXPECT_EQ(view->viewState().selectedBlockId, spacerId);
    // A null document means that the editing session has ended, not just that the selection moved
    // on.
    EXPECT_FALSE(text().document());
    EXPECT_EQ(prop(textId, "content"), QStringLiteral("<p>Ciao a tutti</p>"));
    EXPECT_EQ(prop(textId, "delta"), QStringLiteral(R"([{"insert":"Ciao a tutti\n"}])"));

    // Opening and closing it again changes nothing, and the message is not marked again.
    builder().setSavedMessage(1, QStringLiteral("n"), QStringLiteral("s"));
    // The write-back above had modified the message, so it is marked as saved first. Without that,
    // the last check could not tell a new change from the old one.
    ASSERT_FALSE(builder().state().isModified);
    // Noted after the save, so a notification raised by saving would not be mistaken for one
    // raised by reopening the block.
    const int saved = edits;
    edit(textId);
    view->viewState().deselectAndCloseEdit();
    EXPECT_EQ(edits, saved);
    EXPECT_FALSE(builder().state().isModified);

    // The e-mail carries the block's HTML as the converter wrote it.
    EXPECT_TRUE(builder().generateHtml(view->viewState().pagePropsMap()).contains(QStringLiteral("<p>Ciao a tutti</p>")));
}

// Under the application's look (text fields have a border and an inner padding), the editor's
// text sits exactly where the canvas draws the block's text, the block grows with it instead of
// the editor scrolling its first line away, and the action strip over the block's top-right
// corner stays the canvas' to draw and to click.
TEST_F(InlineTextEditingTest, theEditorSitsOnTheBlocksTextAndLeavesTheActionStripToTheCanvas)
{
    const QString previousSheet = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::lightTheme().styleSheet());
    // The style sheet belongs to the whole application. The guard puts the old one back even when
    // a fatal check leaves the test early, so later tests do not run under this theme.
    const auto restore = qScopeGuard([&] { qApp->setStyleSheet(previousSheet); });
    builder().insertBlock(BlockType::text);
    const QString id = topIds().at(0);
    edit(id);
    InlineTextEdit *editor = text().editor();
    // The phrase has 44 characters, so eight of them give 352 without a line break: enough to wrap
    // several times while staying one paragraph.
    QTest::keyClicks(editor, QStringLiteral("Una riga che va a capo e poi ancora a capo, ").repeated(8));

    const auto block = DesignerViewState::findBlockById(builder().state().blocks, id);
    const QRectF content = canvas().blockRect(id).marginsRemoved(BlockRenderer::contentInsets(*block));
    // The viewport is compared and not the editor's outer corner, because a border or padding from
    // the theme would lie between the two and shift the text.
    EXPECT_EQ(editor->viewport()->mapTo(&canvas(), QPoint(0, 0)), content.topLeft().toPoint());
    // Equal widths mean that no frame, padding or scroll bar takes room from the text, which would
    // otherwise wrap at other places than on the canvas.
    EXPECT_EQ(editor->viewport()->width(), editor->width());
    const double textHeight = text().document()->size().height(); // lays every line out
    EXPECT_GE(text().document()->firstBlock().layout()->lineCount(), 3) << "the text wraps";
    EXPECT_GE(content.height(), textHeight);
    EXPECT_EQ(editor->verticalScrollBar()->value(), 0) << "the first line scrolled out of the block";

    // childAt gives null where no child widget covers the point, so a mouse press there goes to
    // the canvas. The check is needed because QTest::mouseClick below sends its event straight to
    // the widget it is given, whatever lies on top.
    for (const auto &[action, rect] : canvas().actionButtons(id))
        EXPECT_EQ(canvas().childAt(rect.center().toPoint()), nullptr) << "strip button " << int(action);
    // The counterpart of the loop above: in the middle of the text the editor must be on top, or
    // the user could not click into it.
    EXPECT_EQ(canvas().childAt(content.center().toPoint()), editor->viewport());
    QRectF close;
    for (const auto &[action, rect] : canvas().actionButtons(id))
        if (action == DesignerCanvas::Action::edit)
            close = rect;
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, close.center().toPoint());
    EXPECT_FALSE(view->viewState().editingBlockId) << "the strip's edit toggle closed the editors";
    EXPECT_TRUE(prop(id, "content").startsWith(QStringLiteral("<p>Una riga")));
}

// The editor shows the text as the canvas draws it (the block's alignment, size and colour),
// follows a change of them while it is open, and writes none of them into the text.
TEST_F(InlineTextEditingTest, theEditorShowsTheTextInTheBlocksLook)
{
    builder().insertBlock(BlockType::text);
    const QString id = topIds().at(0);
    builder().updateBlock(id, {{"content", "<p>Titolo</p>"}, {"isPlaceholder", false}, {"align", "center"},
                               {"fontSize", 28}, {"color", "#C00000"}});
    const auto firstLine = [](const QTextDocument &document) {
        // Asking for the size makes the document lay itself out. Without it the first block might
        // have no line to read yet.
        document.size();
        // The natural rectangle covers only the part of the line that the text fills, so its x
        // shows the alignment and its width the font size.
        return document.firstBlock().layout()->lineAt(0).naturalTextRect();
    };
    // Looks the block up again on each call and returns a copy, so it follows the updates made
    // further down.
    const auto block = [&] { return *DesignerViewState::findBlockById(builder().state().blocks, id); };
    const double width = canvas().blockRect(id).marginsRemoved(BlockRenderer::contentInsets(block())).width();
    // The canvas' own layout at the content width is measured before the editor opens and serves
    // as the reference for it.
    const QRectF drawn = firstLine(*view->renderer().textDocument(block(), width));
    edit(id);
    const QRectF editing = firstLine(*text().document());
    EXPECT_NEAR(editing.x(), drawn.x(), 0.5);
    EXPECT_NEAR(editing.width(), drawn.width(), 0.5);
    const QImage shown = text().editor()->grab().toImage();
    int red = 0;
    // Only pixels of exactly the block's colour count. Smoothed glyph edges blend with the
    // background and are missed, so the limit below is low and no exact number is expected.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            red += shown.pixelColor(x, y) == QColor(0xC0, 0, 0);
    EXPECT_GT(red, 20);

    builder().updateBlock(id, {{"align", "right"}, {"fontSize", 14}});
    const QRectF moved = firstLine(*text().document());
    EXPECT_NEAR(moved.right(), width, 1);
    // The font size drops from 28 to 14, so the line should be about half as wide. The limit of
    // 0.6 leaves room for rounding in the glyph widths.
    EXPECT_LT(moved.width(), editing.width() * 0.6);
    // The typed mark shows that the HTML read below was written on closing and is not the one set
    // at the start.
    QTest::keyClicks(text().editor(), QStringLiteral("!"));
    view->viewState().deselectAndCloseEdit();
    const QString written = prop(id, "content");
    EXPECT_TRUE(written.contains(QStringLiteral("Titolo")) && written.contains(u'!')) << written.toStdString();
    // The look lives in the block's properties. If it also reached the HTML, a later change of the
    // block's colour or size would be overruled by the text.
    for (const char *leaked : {"align", "font-size", "color", "style"})
        EXPECT_FALSE(written.contains(QLatin1String(leaked))) << written.toStdString();
}

TEST_F(InlineTextEditingTest, actionsThatReadTheMessageWriteTheTextBackFirst)
{
    builder().insertBlock(BlockType::text);
    const QString id = topIds().at(0);
    edit(id);
    QTest::keyClicks(text().editor(), QStringLiteral("Anteprima"));
    view->viewState().writeBackText();
    EXPECT_EQ(prop(id, "content"), QStringLiteral("<p>Anteprima</p>"));
    // Nothing was typed since the first call, so this one must write nothing. A second step would
    // leave "Anteprima" in place after the single undo below.
    view->viewState().writeBackText();
    EXPECT_EQ(builder().canUndo(), true);
    builder().undo();
    EXPECT_EQ(prop(id, "content"), QString()) << "the two write-backs made one undo step";
}

}
