// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer_fixture.h"

#include "core/designer/delta_text_document.h"
#include "ui/designer/block_editors.h"
#include "ui/designer/designer_view_state.h"
#include "ui/designer/inline_text_editing.h"
#include "ui/designer/inline_text_toolbar.h"

#include <QComboBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

// In the sample, "Uno" starts at 0, "due" at 5 and "tre" at 10, and the final break is at 13. The
// text sent is trimmed, but the range to replace is the one selected: 3 to 10 sends "due" and
// replaces 7 characters, the blanks included. The whole text is 0 to 13, without its break.
TEST(AiRequestTest, selectionOrWholeTextAndTheRangeTheAnswerReplaces)
{
    using R = InlineTextToolbar::AiRequest;
    const QString text = QStringLiteral("Uno  due  tre\n");
    struct Case
    {
        const char *name;
        // Anchor and caret as the user left them, so start may be larger than end. An end past the
        // text, such as 40, is not cut down to a selection; it gives the whole text.
        int start, end;
        std::optional<R> expected;
    };
    const Case cases[] = {
        {"a word with blanks around it", 3, 10, R{QStringLiteral("due"), true, 3, 7}},
        {"selected backwards", 10, 3, R{QStringLiteral("due"), true, 3, 7}},
        {"only a caret: the whole line, its final line break kept", 5, 5, R{QStringLiteral("Uno  due  tre"), false, 0, 13}},
        {"blanks only: the whole text", 3, 5, R{QStringLiteral("Uno  due  tre"), false, 0, 13}},
        {"beyond the text", 0, 40, R{QStringLiteral("Uno  due  tre"), false, 0, 13}},
    };
    for (const Case &c : cases) {
        const auto request = InlineTextToolbar::aiRequest(text, c.start, c.end);
        // Fatal, because the request is dereferenced in the checks that follow.
        ASSERT_TRUE(request) << c.name;
        EXPECT_EQ(request->text, c.expected->text) << c.name;
        EXPECT_EQ(request->isSelection, c.expected->isSelection) << c.name;
        EXPECT_EQ(request->start, c.expected->start) << c.name;
        EXPECT_EQ(request->length, c.expected->length) << c.name;
    }
    // With nothing but blanks and breaks there is nothing to send, so there is no request at all
    // rather than one with an empty text.
    EXPECT_FALSE(InlineTextToolbar::aiRequest(QStringLiteral("\n"), 0, 0));
    EXPECT_FALSE(InlineTextToolbar::aiRequest(QStringLiteral("  \n \n"), 0, 3));
    // A divider reaches the assistant as the object character.
    EXPECT_EQ(InlineTextToolbar::aiRequest(QStringLiteral("a\n\uFFFC\nb\n"), 0, 0)->text, QStringLiteral("a\n\uFFFC\nb"));
}

class TextToolbarTest : public DesignerFixture
{
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        editors = &DesignerBlockEditors::install(*view);
    }
    // A text block holding `delta`, being edited, and its toolbar.
    void open(const char *delta)
    {
        builder().insertBlock(BlockType::text);
        // The new block is appended, so its id is the last one.
        id = topIds().last();
        // Set before editing starts, because the editor takes its text from the block when it
        // opens. The HTML differs from the operations on purpose: an editor filled from the wrong
        // one would show "x".
        builder().updateBlock(id, {{"delta", delta}, {"content", "<p>x</p>"}, {"isPlaceholder", false}});
        view->viewState().editBlock(id);
        ASSERT_TRUE(QTest::qWaitFor([this] { return editors->text().editor() != nullptr; }));
        // Looked up after the editor has opened, since the toolbar belongs to the block being
        // edited. The pointer does not own it.
        toolbar = view->floatingToolbar()->findChild<InlineTextToolbar *>();
        ASSERT_TRUE(toolbar);
        ASSERT_TRUE(toolbar->control(QStringLiteral("bold"))) << "the controls replace the busy mark once the editor exists";
    }
    QTextEdit *editor() { return editors->text().editor(); }
    void select(int anchor, int position)
    {
        // textCursor returns a copy, so moving it has no effect until it is set back. An anchor
        // larger than the position gives a selection made from right to left.
        QTextCursor c = editor()->textCursor();
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    std::string ops() { return Json::dump(DeltaTextDocument::toDelta(*editors->text().document())).toStdString(); }
    // Sends a real click, so a checkable button also changes its own state, as it does for a user.
    void press(const char *name) { QTest::mouseClick(qobject_cast<QToolButton *>(toolbar->control(QString::fromLatin1(name))), Qt::LeftButton); }
    // The toolbar's dialog actions are coroutines. Each is run to its end here, so the next check
    // sees the document after the answer has been applied.
    template<typename T>
    void await(QCoro::Task<T> task) { QCoro::waitFor(std::move(task)); }

    DesignerBlockEditors *editors = nullptr;
    InlineTextToolbar *toolbar = nullptr;
    QString id;
};

TEST_F(TextToolbarTest, formattingButtonsChangeTheSelectionAndTheBlockReceivesIt)
{
    open(R"([{"insert":"uno due tre\n"}])");
    select(4, 7);
    press("bold");
    press("italic");
    auto *size = qobject_cast<QComboBox *>(toolbar->control(QStringLiteral("size")));
    size->setCurrentIndex(size->findData(18));
    // Setting the index from code does not raise activated, which QComboBox sends only for a
    // choice by the user. The signal is therefore emitted by hand.
    Q_EMIT size->activated(size->findData(18));
    auto *font = qobject_cast<QComboBox *>(toolbar->control(QStringLiteral("font")));
    Q_EMIT font->activated(font->findData(QStringLiteral("Verdana")));
    press("alignCenter");
    // The character formats stay on "due", positions 4 to 7, while the alignment concerns the
    // whole line and sits on its break. The size is chosen as 18 and written as 18.0.
    EXPECT_EQ(ops(), R"([{"insert":"uno "},{"insert":"due","attributes":{"bold":true,"italic":true,"font":"Verdana","size":18.0}},)"
                     R"({"insert":" tre"},{"insert":"\n","attributes":{"align":"center"}}])");
    EXPECT_TRUE(qobject_cast<QToolButton *>(toolbar->control(QStringLiteral("bold")))->isChecked());

    press("bullet");
    // The list joins the alignment on the line's break instead of replacing it.
    EXPECT_EQ(Json::dump(DeltaTextDocument::toDelta(*editors->text().document()).back()).toStdString(),
              R"({"insert":"\n","attributes":{"align":"center","list":"bullet"}})");
    press("indentMore");
    EXPECT_NE(ops().find(R"("list":"bullet","indent":1)"), std::string::npos);
    press("bullet");
    EXPECT_EQ(ops().find("list"), std::string::npos) << "pressed again the list goes";

    dialogs.linkAnswer = std::make_pair(QStringLiteral("sito"), QStringLiteral("https://example.com"));
    select(0, 3);
    // The answer holds a text and an address. Its text takes the place of the selected "uno", so
    // the word itself changes as well as its look.
    await(toolbar->editLink());
    // The first 68 characters reach just into the next operation, which shows that the link ends
    // with the word and does not run on into the blank.
    EXPECT_EQ(ops().substr(0, 68), R"([{"insert":"sito","attributes":{"link":"https://example.com"}},{"ins)");

    select(0, 0);
    view->viewState().deselectAndCloseEdit();
    const auto block = DesignerViewState::findBlockById(builder().state().blocks, id);
    const QString html = Json::qstr(block->property("content")->get<std::string>());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<p style=\"text-align: center\"><a href=\"https://example.com\" target=\"_blank\">sito</a> "))) << html.toStdString();
    // The font and size chosen in the toolbar become one span in the HTML, with 18.0 written as
    // 18px, and bold and italic are nested inside it.
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"font-family: Verdana; font-size: 18px\"><strong><em>due</em></strong></span>"))) << html.toStdString();
}

TEST_F(TextToolbarTest, removingAColourWithoutASelectionTakesItFromTheWholeText)
{
    open(R"([{"insert":"rosso","attributes":{"color":"#FF0000"}},{"insert":" e "},{"insert":"blu","attributes":{"color":"#0000FF"}},{"insert":"\n"}])");
    // A fully transparent answer means "no colour" and removes the attribute.
    dialogs.colorAnswer = QColor(Qt::transparent);
    select(0, 3); // within "rosso": only the selection
    await(toolbar->pickColor(QStringLiteral("color")));
    // The dialog is offered the colour the selection has now, so the user starts from it.
    EXPECT_EQ(dialogs.colorsAsked.last(), QColor(0xFF, 0, 0));
    EXPECT_EQ(ops(), R"([{"insert":"ros"},{"insert":"so","attributes":{"color":"#FF0000"}},{"insert":" e "},{"insert":"blu","attributes":{"color":"#0000FF"}},{"insert":"\n"}])");
    // With only a caret the removal covers the whole text. Both colours go, and the runs, now
    // alike, come back as a single operation.
    select(2, 2);
    await(toolbar->pickColor(QStringLiteral("color")));
    EXPECT_EQ(ops(), R"([{"insert":"rosso e blu\n"}])");
    // A chosen colour is opaque, upper case.
    dialogs.colorAnswer = QColor(0x12, 0xab, 0xcd, 10);
    select(0, 5);
    await(toolbar->pickColor(QStringLiteral("background")));
    // The answer had an alpha of 10, yet only red, green and blue are written. The name passed to
    // pickColor selects the attribute, here the background.
    EXPECT_EQ(ops(), R"([{"insert":"rosso","attributes":{"background":"#12ABCD"}},{"insert":" e blu\n"}])");
}

TEST_F(TextToolbarTest, variablesEmojiAndDividersGoInAtTheCaretReplacingTheOrderedSelection)
{
    open(R"([{"insert":"Ciao amico, benvenuto\n"}])");
    dialogs.variableAnswer = QStringLiteral("{{EMAIL}}");
    // The anchor is after the caret here. Without putting the two in order, the text would be
    // removed from the wrong place.
    select(10, 5); // "amico" selected from right to left
    await(toolbar->insertVariable());
    EXPECT_EQ(ops(), R"([{"insert":"Ciao {{EMAIL}}, benvenuto\n"}])");
    // The variable has 9 characters and goes in at 5, so the caret ends at 14, right behind it and
    // before the comma. The emoji below rely on that position.
    EXPECT_EQ(editor()->textCursor().position(), 14);
    EXPECT_FALSE(editor()->textCursor().hasSelection());

    dialogs.emojiAnswers = {QStringLiteral("🚀"), QStringLiteral("❤️"), QStringLiteral("✅")};
    await(toolbar->insertEmoji());
    // All the chosen emoji go in together, in the order in which they were picked.
    EXPECT_EQ(ops(), R"([{"insert":"Ciao {{EMAIL}}🚀❤️✅, benvenuto\n"}])");

    dialogs.variableAnswer.reset();
    await(toolbar->insertVariable());
    EXPECT_EQ(ops(), R"([{"insert":"Ciao {{EMAIL}}🚀❤️✅, benvenuto\n"}])") << "nothing chosen, nothing inserted";

    select(0, 0);
    // At the very start of a line there is no text to split off, so the divider comes first with
    // no empty line before it, and the old text moves to the next line.
    press("divider");
    EXPECT_EQ(ops(), R"([{"insert":{"custom":"{\"divider\":\"hr\"}"}},{"insert":"\nCiao {{EMAIL}}🚀❤️✅, benvenuto\n"}])");
}

TEST_F(TextToolbarTest, theAiAnswerReplacesTheRangeAndKeepsItsLook)
{
    open(R"([{"insert":"Testo ","attributes":{"font":"Verdana","size":18.0,"color":"#FF0000"}},{"insert":"vecchio","attributes":{"font":"Verdana","size":18.0,"color":"#FF0000","bold":true,"italic":true}},{"insert":"\n"}])");
    dialogs.aiActionAnswer = QStringLiteral("improve");
    dialogs.aiTextAnswer = QStringLiteral("Testo nuovo e migliore");
    QTextCursor inside = editor()->textCursor();
    // "Testo " takes 6 characters, so position 9 is inside "vecchio", the bold and italic run.
    // This decides the look of the answer.
    inside.setPosition(9);
    editor()->setTextCursor(inside); // a caret only: the whole line is sent
    await(toolbar->openAiMenu());
    ASSERT_EQ(dialogs.aiAsked.size(), 1);
    EXPECT_EQ(dialogs.aiAsked[0].text, QStringLiteral("Testo vecchio"));
    EXPECT_FALSE(dialogs.aiAsked[0].isSelection);
    EXPECT_EQ(dialogs.aiAsked[0].action, QStringLiteral("improve"));
    // The caret's bold and italic on the whole answer, with the font, size and colour of the
    // text it replaced (written as texts).
    EXPECT_EQ(ops(), R"([{"insert":"Testo nuovo e migliore","attributes":{"color":"#FF0000","bold":true,"italic":true,"font":"Verdana","size":"18.0"}},{"insert":"\n"}])");
    // The answer has 22 characters and replaces the line from 0, so the caret ends right behind
    // it.
    EXPECT_EQ(editor()->textCursor().position(), 22);

    // An empty document: a warning, and the assistant is never asked.
    editors->text().document()->clear();
    await(toolbar->openAiMenu());
    // Still the one request from before, so the empty document was stopped before the assistant
    // was reached.
    EXPECT_EQ(dialogs.aiAsked.size(), 1);
    // Dismissing the menu or the assistant leaves the text alone.
    editor()->setPlainText(QStringLiteral("resta"));
    dialogs.aiActionAnswer.reset();
    await(toolbar->openAiMenu());
    dialogs.aiActionAnswer = QStringLiteral("shorten");
    // The second way out: an action is chosen, but no text comes back. An empty answer must not be
    // put in place of the line.
    dialogs.aiTextAnswer = QString();
    await(toolbar->openAiMenu());
    EXPECT_EQ(ops(), R"([{"insert":"resta\n"}])");
}

}
