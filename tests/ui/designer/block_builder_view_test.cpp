// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer_fixture.h"

#include "core/database/db_helper.h"
#include "core/designer/message_advice.h"
#include "core/mail/email_html_generator.h"
#include "ui/designer/canvas_header.h"
#include "ui/designer/designer_actions.h"
#include "ui/designer/designer_view_state.h"
#include "ui/designer/elements_panel.h"
#include "ui/designer/floating_editor_panel.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

namespace {

// Adds to the shared designer fixture the helpers that find a button, a column slot or a saved
// row. Positions and blocks are read from the live canvas and builder at each call, since every
// drop can move them.
class BlockBuilderViewTest : public DesignerFixture
{
protected:
    // A kind without a button clicks nothing and reports nothing, so the caller has to check the
    // block list afterwards.
    void clickKind(const QString &kind)
    {
        for (BlockKindButton *button : view->elementsPanel()->kindButtons())
            if (button->kind() == kind)
                QTest::mouseClick(button, Qt::LeftButton);
    }
    QPoint slotCentre(const QString &columnsId, int slot)
    {
        // Slot rectangles are measured from the card's corner. Mouse events need canvas
        // coordinates, hence the shift by the card's position.
        for (const CanvasSlot &each : canvas().layout().slots)
            if (each.columnsId == columnsId && each.slot == slot)
                return each.rect.translated(canvas().cardRect().topLeft()).center().toPoint();
        // The failure is recorded and the test goes on with the point (0, 0), so errors after this
        // one may only be its consequence.
        ADD_FAILURE() << "no slot " << slot;
        return {};
    }
    // Returns a copy. A block held across a change would show the old children, so the tests ask
    // again by index after each drop.
    MailBlock block(int index) { return builder().state().blocks.at(index); }
    // An unknown id gives an empty row, so the checks on its columns fail instead of the test
    // crashing.
    DbRow savedRow(qint64 id)
    {
        return DbHelper::instance().database().rawQueryFirst(
            QStringLiteral("SELECT * FROM ME02_MESSAGGI_SALVATI WHERE ME02_ID = ?"), {id}).value_or(DbRow());
    }
};

// Follows one message through every way of building it, then saves it, clears the designer and
// opens it again. The indexes depend on the steps before them, so a drop added or removed early in
// the test shifts every later block(n).
TEST_F(BlockBuilderViewTest, aMessageBuiltLikeAUserIsSavedAndReopenedToTheSameEmail)
{
    // Every kind by click, in the panel's order.
    for (const char *kind : {"text", "image", "button", "spacer", "columns"})
        clickKind(QString::fromLatin1(kind));
    EXPECT_EQ(topTypes(), (QStringList{"text", "image", "button", "spacer", "columns"}));

    // A spacer dropped on the third block goes before it; a button dragged to the empty card
    // space below the blocks goes to the end.
    dragKindTo(QStringLiteral("spacer"), centreOf(block(2).id()));
    // The drop inserts at index 2 and pushes the rest down, which moves the columns block from
    // index 4 to index 5, where the next steps look for it.
    EXPECT_EQ(topTypes(), (QStringList{"text", "image", "spacer", "button", "spacer", "columns"}));
    const QRectF card = canvas().cardRect();
    dragKindTo(QStringLiteral("button"), QPoint(int(card.center().x()), int(card.bottom()) + 10));
    EXPECT_EQ(topTypes().last(), QStringLiteral("button"));

    // Into the columns' empty slots: an image left, a text right.
    const QString columns = block(5).id();
    dragKindTo(QStringLiteral("image"), slotCentre(columns, 0));
    dragKindTo(QStringLiteral("text"), slotCentre(columns, 1));
    EXPECT_EQ(block(5).children().at(0).type(), BlockType::image);
    EXPECT_EQ(block(5).children().at(1).type(), BlockType::text);
    // A block dropped on a block inside a column takes that slot, not a place in the list.
    dragKindTo(QStringLiteral("button"), centreOf(block(5).children().at(1).id()));
    // Seven blocks are the five clicked, the dropped spacer and the dropped button. Drops into
    // slots do not change the count, and the last one replaced the text that was there.
    EXPECT_EQ(builder().state().blocks.size(), 7);
    EXPECT_EQ(block(5).children().at(1).type(), BlockType::button);

    // Move the first block to the end with its drag handle.
    const QString first = block(0).id();
    // The block has to be selected before its action buttons are looked up.
    click(first);
    ASSERT_EQ(view->viewState().selectedBlockId, first);
    QRectF handle;
    for (const auto &[action, rect] : canvas().actionButtons(first))
        if (action == DesignerCanvas::Action::drag)
            handle = rect;
    // The card's bottom is read again because filling the slots may have changed its height. The
    // centre taken earlier is still good for the horizontal position.
    const QPoint below(int(card.center().x()), int(canvas().cardRect().bottom()) - 2);
    QTest::mousePress(&canvas(), Qt::LeftButton, {}, handle.center().toPoint());
    QTest::mouseMove(&canvas(), below);
    // Checked while the button is still down, because the release ends the reordering.
    EXPECT_TRUE(canvas().isReordering());
    QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, below);
    EXPECT_EQ(topIds().last(), first);

    // Delete the selected block (the moved text), undo it, redo it.
    pressAction(first, DesignerCanvas::Action::remove);
    // The fixture's dialogs record the title of each question and answer it, so this shows that a
    // removal asks first.
    EXPECT_EQ(dialogs.confirmed.last(), QStringLiteral("Elimina blocco"));
    EXPECT_FALSE(topIds().contains(first));
    // The selection must not keep pointing at a block that no longer exists.
    EXPECT_FALSE(view->viewState().selectedBlockId.has_value());
    QTest::mouseClick(view->header()->undoButton(), Qt::LeftButton);
    EXPECT_TRUE(topIds().contains(first));
    QTest::mouseClick(view->header()->redoButton(), Qt::LeftButton);
    EXPECT_FALSE(topIds().contains(first));

    // The spaces around the subject are there to show that saving trims them.
    QTest::keyClicks(view->elementsPanel()->subjectField(), QStringLiteral("  Le novita di giugno  "));
    // The name has to be set before the click, because saving asks for it through the dialogs
    // while the click is being handled.
    dialogs.nameAnswer = QStringLiteral("Promo");
    QTest::mouseClick(view->toolbar()->button(DesignerToolbar::Command::saveMessage), Qt::LeftButton);
    ASSERT_TRUE(builder().messageId().has_value());
    EXPECT_EQ(view->toolbar()->marker()->text(), QStringLiteral("[Promo]"));
    const qint64 savedId = *builder().messageId();
    const DbRow saved = savedRow(savedId);
    EXPECT_EQ(saved.value(QStringLiteral("ME02_OGGETTO")).toString(), QStringLiteral("Le novita di giugno"));
    const QString json = saved.value(QStringLiteral("ME02_JSON_BLOCCHI")).toString();
    const QString html = saved.value(QStringLiteral("ME02_CORPO_HTML")).toString();
    // The stored HTML must be what the stored blocks produce, otherwise reopening a message would
    // change the e-mail.
    EXPECT_EQ(EmailHtmlGenerator::buildHtmlFromJson(json), html);
    const QList<MailBlock> before = builder().state().blocks;

    // A new message, then the saved one opened again.
    QTest::mouseClick(view->toolbar()->button(DesignerToolbar::Command::newMessage), Qt::LeftButton);
    EXPECT_TRUE(builder().state().blocks.isEmpty());
    EXPECT_TRUE(view->elementsPanel()->subject().isEmpty());
    EXPECT_FALSE(builder().messageId().has_value());
    // Stands in for the user's choice in the open dialog and carries the values just read from the
    // database, so the blocks that come back are those of the saved JSON.
    dialogs.openAnswer = SavedMessage{savedId, QStringLiteral("Promo"), QStringLiteral("Le novita di giugno"), json, html};
    QTest::mouseClick(view->toolbar()->button(DesignerToolbar::Command::openMessage), Qt::LeftButton);
    EXPECT_EQ(builder().state().blocks, before);
    EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("Le novita di giugno"));
    // Compared twice: once generated from the blocks in memory, and once after they have gone
    // through JSON again.
    EXPECT_EQ(builder().generateHtml(view->viewState().pagePropsMap()), html);
    EXPECT_EQ(EmailHtmlGenerator::buildHtmlFromJson(builder().generateJson(view->viewState().pagePropsMap())), html);
    // Opening a message starts a new history, so undo cannot lead back into the message that was
    // open before.
    EXPECT_FALSE(view->header()->undoButton()->isEnabled());
}

TEST_F(BlockBuilderViewTest, draggingAKindButtonWithThePointerDropsTheBlock)
{
    // The buttons stand in the order text, image, button, spacer, columns, which makes index 3 the
    // spacer. The next line stops the test if that order changes.
    BlockKindButton *spacer = view->elementsPanel()->kindButtons().at(3);
    ASSERT_EQ(spacer->kind(), QStringLiteral("spacer"));
    // The pressed button receives all the mouse events until the release, even those over the
    // canvas. The target is therefore expressed in the button's own coordinates, by way of global
    // ones.
    const QPoint target = spacer->mapFromGlobal(canvas().mapToGlobal(canvas().cardRect().center().toPoint()));
    QTest::mousePress(spacer, Qt::LeftButton, {}, QPoint(20, 20));
    // A move of 40 pixels to the side is enough to turn the press into a drag.
    QTest::mouseMove(spacer, QPoint(60, 25));
    EXPECT_TRUE(spacer->isDragging());
    QTest::mouseMove(spacer, target);
    // Over an empty message: the drop invitation and the highlighted card.
    EXPECT_EQ(canvas().dropTarget().kind, CanvasDropTarget::Kind::end);
    QTest::mouseRelease(spacer, Qt::LeftButton, {}, target);
    EXPECT_EQ(topTypes(), QStringList{QStringLiteral("spacer")});
    // The release must also clear the target, or the highlight would stay on the card.
    EXPECT_EQ(canvas().dropTarget().kind, CanvasDropTarget::Kind::none);
    // Let go outside the canvas: nothing is added.
    QTest::mousePress(spacer, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseMove(spacer, QPoint(60, 25));
    // The release point is still beside the button in the panel, so the drag ends without a
    // target.
    QTest::mouseRelease(spacer, Qt::LeftButton, {}, QPoint(60, 25));
    EXPECT_EQ(builder().state().blocks.size(), 1);
}

// Selecting and editing are two separate states: the first tap selects, the second opens the
// editors, and closing the editors keeps the selection.
TEST_F(BlockBuilderViewTest, tapsSelectThenEditAndATapOutsideClearsBoth)
{
    builder().insertBlock(BlockType::button);
    builder().insertBlock(BlockType::spacer);
    const QString button = topIds().at(0);
    DesignerViewState &state = view->viewState();
    click(button);
    EXPECT_EQ(state.selectedBlockId, button);
    EXPECT_FALSE(state.editingBlockId.has_value());
    click(button);
    EXPECT_EQ(state.editingBlockId, button);
    // On a block that is being edited this action closes the panels instead of opening them.
    pressAction(button, DesignerCanvas::Action::edit); // "Chiudi pannelli"
    EXPECT_FALSE(state.editingBlockId.has_value());
    EXPECT_EQ(state.selectedBlockId, button);
    // A double click goes straight to editing, here on a block that was not selected.
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, centreOf(topIds().at(1)));
    EXPECT_EQ(state.editingBlockId, topIds().at(1));
    const QRectF card = canvas().cardRect();
    // The point lies 40 pixels below the card but still on the canvas, which is what makes the
    // click count as outside.
    QTest::mouseClick(&canvas(), Qt::LeftButton, {}, QPoint(int(card.center().x()), int(card.bottom()) + 40));
    EXPECT_FALSE(state.selectedBlockId.has_value());
    EXPECT_FALSE(state.editingBlockId.has_value());
    EXPECT_TRUE(state.highlightedBlocks.isEmpty());
}

TEST_F(BlockBuilderViewTest, splittingABlockMakesItTheLeftSlotOfNewColumns)
{
    builder().insertBlock(BlockType::text);
    const QString text = topIds().at(0);
    click(text);
    pressAction(text, DesignerCanvas::Action::split);
    ASSERT_EQ(topTypes(), QStringList{QStringLiteral("columns")});
    // The same id shows that the block was moved into the left slot and not replaced by a copy.
    // The right slot gets an empty block as a placeholder.
    EXPECT_EQ(block(0).children().at(0).id(), text);
    EXPECT_EQ(block(0).children().at(1).type(), BlockType::empty);
    // A nested block offers the split but no drag handle.
    QList<DesignerCanvas::Action> actions;
    // The text is still the selected block after the split, now as a child of the columns.
    for (const auto &[action, rect] : canvas().actionButtons(text))
        actions.append(action);
    EXPECT_TRUE(actions.contains(DesignerCanvas::Action::split));
    EXPECT_FALSE(actions.contains(DesignerCanvas::Action::drag));
}

// Covers the two things that set the card's width, the chosen width mode and the phone preview,
// and how one gives way to the other. The width is animated, so each new value is waited for.
TEST_F(BlockBuilderViewTest, widthChipsAndThePhonePreviewSetTheCardWidth)
{
    CanvasHeader *header = view->header();
    DesignerViewState &state = view->viewState();
    const double area = view->canvasArea()->viewport()->width();
    // The exact comparison works because the animation ends on the target value itself.
    const auto cardWidthBecomes = [this](double width) {
        return QTest::qWaitFor([&] { return canvas().cardRect().width() == width; });
    };
    QTest::mouseClick(header->widthChip(2), Qt::LeftButton);
    EXPECT_EQ(state.page.canvasWidthMode, 2);
    // Read straight after the click, when the animation has not yet moved the card from its
    // starting width of 600.
    EXPECT_DOUBLE_EQ(canvas().cardRect().width(), 600) << "the card moves to its new width, it does not jump";
    // In this mode the card fills the visible area less 40 pixels, so the expected value is taken
    // from the real viewport and not from a constant.
    EXPECT_TRUE(cardWidthBecomes(area - 40)) << canvas().cardRect().width();
    QTest::mouseClick(header->phoneChip(), Qt::LeftButton);
    EXPECT_TRUE(cardWidthBecomes(375)) << canvas().cardRect().width();
    // The current width stays shown as chosen, and choosing it again changes nothing.
    EXPECT_TRUE(header->widthChip(2)->isChecked());
    // The chip of the current mode is already checked, so clicking it must neither uncheck it nor
    // leave the phone preview.
    QTest::mouseClick(header->widthChip(2), Qt::LeftButton);
    EXPECT_TRUE(state.isMobilePreview);
    EXPECT_TRUE(header->widthChip(2)->isChecked());
    // A different width ends the preview, which also brings the desktop chip back.
    QTest::mouseClick(header->widthChip(1), Qt::LeftButton);
    EXPECT_EQ(state.page.canvasWidthMode, 1);
    EXPECT_FALSE(state.isMobilePreview);
    EXPECT_TRUE(header->desktopChip()->isChecked());
    EXPECT_TRUE(cardWidthBecomes(650)) << canvas().cardRect().width();
    // A new view state starts at a width of 600 when 1000 are available, the same width the card
    // had at the start of this test.
    EXPECT_DOUBLE_EQ(DesignerViewState(builder()).canvasWidth(1000), 600);
}

// A message taller than the window: a block held near the area's bottom edge scrolls the canvas
// under it until the end of the message shows and goes there when let go; near the top edge
// the canvas scrolls back.
TEST_F(BlockBuilderViewTest, aBlockDraggedToTheAreasEdgeScrollsTheCanvas)
{
    // Enough blocks to make the message taller than the area; the assertion below stops the test
    // if they still fit, because there would be nothing to scroll.
    for (int i = 0; i < 24; ++i)
        builder().insertBlock(BlockType::button);
    QScrollBar *bar = view->canvasArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the message must not fit";
    QWidget *viewport = view->canvasArea()->viewport();
    // A block without a drag handle gives the point (0, 0), so the press would miss and the wait
    // in dragTo would end without success.
    const auto handleOf = [this](const QString &id) {
        for (const auto &[action, rect] : canvas().actionButtons(id))
            if (action == DesignerCanvas::Action::drag)
                return rect.center().toPoint();
        return QPoint();
    };
    // Held still at a height of the area: the canvas point under it changes as the canvas scrolls.
    const auto dragTo = [&](const QString &id, int areaY, const std::function<bool()> &until) {
        // The click selects the block, which is what brings up the handle that is looked up next.
        click(id);
        const QPoint handle = handleOf(id);
        QTest::mousePress(&canvas(), Qt::LeftButton, {}, handle);
        QTest::mouseMove(&canvas(), canvas().mapFrom(viewport, QPoint(handle.x(), areaY)));
        // No further mouse move is sent during the wait, so the scrolling has to continue by
        // itself while the pointer rests near the edge.
        const bool reached = QTest::qWaitFor(until, 20000);
        // The point is mapped again because the canvas has moved under the pointer. After a scroll
        // of 500 pixels the same height of the area is a canvas point 500 pixels lower, and the
        // old point would drop the block where the drag began.
        QTest::mouseRelease(&canvas(), Qt::LeftButton, {}, canvas().mapFrom(viewport, QPoint(handle.x(), areaY)));
        return reached;
    };

    const QString first = topIds().first();
    EXPECT_TRUE(dragTo(first, viewport->height() - 10, [&] { return bar->value() == bar->maximum(); })) << bar->value();
    // With 24 blocks the last indexes are 22 and 23; either is accepted, because the exact gap
    // depends on the block heights.
    EXPECT_GE(topIds().indexOf(first), 22) << "dropped among the last blocks";

    // The canvas is now scrolled to the end, so a block near the end is taken, whose handle can be
    // seen and pressed.
    const QString back = topIds().at(20);
    EXPECT_TRUE(dragTo(back, 5, [&] { return bar->value() == 0; })) << bar->value();
    EXPECT_LE(topIds().indexOf(back), 1) << "dropped among the first blocks";
}

// The history holds a single step, so one undo empties it, and that same step becomes the one to
// redo.
TEST_F(BlockBuilderViewTest, undoAndRedoAreEnabledByTheHistory)
{
    EXPECT_FALSE(view->header()->undoButton()->isEnabled());
    EXPECT_FALSE(view->header()->redoButton()->isEnabled());
    clickKind(QStringLiteral("spacer"));
    EXPECT_TRUE(view->header()->undoButton()->isEnabled());
    QTest::mouseClick(view->header()->undoButton(), Qt::LeftButton);
    EXPECT_FALSE(view->header()->undoButton()->isEnabled());
    EXPECT_TRUE(view->header()->redoButton()->isEnabled());
}

TEST_F(BlockBuilderViewTest, theSubjectStaysOneLineAndOutlivesTheScreen)
{
    QPlainTextEdit *field = view->elementsPanel()->subjectField();
    // A line break inserted as text, as when pasting, becomes a space. The replacement must also
    // leave the cursor at the end, at position 23, the length of the joined text.
    field->insertPlainText(QStringLiteral("Prima riga\nseconda riga"));
    EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("Prima riga seconda riga"));
    EXPECT_EQ(field->textCursor().position(), field->toPlainText().size());
    // The draft is kept in the builder and not in the view, which is why the second view below
    // finds it.
    EXPECT_EQ(builder().subjectDraft(), QStringLiteral("Prima riga seconda riga"));
    EXPECT_EQ(view->elementsPanel()->subjectAdvice()->figures()->text(),
              QStringLiteral("Lunghezza: 23 caratteri | Speciali: 0"));

    // The page is stored in the builder before the view is replaced, so the new view has something
    // to restore.
    builder().updatePageProps(OrderedJson{{"canvasWidthMode", 1}, {"pagePadding", 8}});
    // The new view is built before the old one is destroyed, so for a moment both are attached to
    // the same builder.
    view = std::make_unique<BlockBuilderView>(scope, dialogs, pictures);
    EXPECT_EQ(view->elementsPanel()->subject(), QStringLiteral("Prima riga seconda riga"));
    // The stored page comes back once the screen has been drawn.
    view->show();
    // The page is restored after showing and not in the constructor, so the value has to be waited
    // for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->viewState().page.canvasWidthMode == 1; }));
    EXPECT_EQ(view->viewState().page.pagePadding, 8);
}

TEST_F(BlockBuilderViewTest, theBodyAdviceFollowsTheMessageAfterAPause)
{
    QLabel *feedback = view->elementsPanel()->bodyAdvice()->feedback();
    EXPECT_EQ(feedback->text(), QStringLiteral("Nessun blocco nel messaggio."));
    // This insertion only starts the pause; the label is checked again on the next line before any
    // event can be processed.
    builder().insertBlock(BlockType::button);
    // Not at once: typing does not render the whole e-mail at every key.
    EXPECT_EQ(feedback->text(), QStringLiteral("Nessun blocco nel messaggio."));
    EXPECT_TRUE(QTest::qWaitFor([&] { return feedback->text() != QStringLiteral("Nessun blocco nel messaggio."); }));
    EXPECT_EQ(feedback->text(), QStringLiteral("Il testo è troppo breve. Aggiungi più contenuto."));
    // A new button block counts as two words and one link, too little text for the advice to be
    // satisfied.
    EXPECT_EQ(view->elementsPanel()->bodyAdvice()->figures()->text(),
              QStringLiteral("Parole: 2  │  Immagini: 0  │  Link: 1"));
}

TEST_F(BlockBuilderViewTest, anEmptyMessageInvitesTheDropAndTakesIt)
{
    // The canvas is told directly where the dragged block is, without a mouse. An empty position
    // means that the pointer has left the canvas, and it must take the invitation away again.
    canvas().newBlockDragMoved(canvas().cardRect().center());
    EXPECT_EQ(canvas().dropTarget().kind, CanvasDropTarget::Kind::end);
    canvas().newBlockDragMoved(std::nullopt);
    EXPECT_EQ(canvas().dropTarget().kind, CanvasDropTarget::Kind::none);
    // With no blocks to give it a height, the card keeps a fixed one, so there is always an area
    // to drop on.
    EXPECT_DOUBLE_EQ(canvas().cardRect().height(), CanvasLayout::emptyMessageHeight);
}

// Only the toolbar is supplied here and the design panel is null, which shows that the view
// accepts one without the other.
TEST_F(BlockBuilderViewTest, floatingEditorsFollowTheBlockBeingEdited)
{
    struct Editors : BlockEditors
    {
        QWidget *toolbarFor(const MailBlock &, QWidget *) override
        {
            auto *w = new QWidget;
            w->setFixedHeight(40);
            return w;
        }
        QWidget *designPanelFor(const MailBlock &, QWidget *) override { return nullptr; }
    } editors;
    view->setBlockEditors(&editors);
    builder().insertBlock(BlockType::spacer);
    builder().insertBlock(BlockType::button);
    const QString button = topIds().at(1);
    QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, centreOf(button));
    QWidget *panel = view->floatingToolbar();
    ASSERT_NE(panel, nullptr);
    // The anchor is an optional, so the test stops here before it is read through the pointer.
    ASSERT_TRUE(view->panelAnchor().has_value());
    const QRectF anchor = *view->panelAnchor();
    // The block stands less than 85 px below the canvas' top: the toolbar goes below it.
    EXPECT_EQ(panel->geometry().top(), qRound(anchor.bottom() - 2));
    EXPECT_EQ(panel->width(), qRound(anchor.width()));
    QTest::mouseClick(static_cast<FloatingEditorPanel *>(panel)->closeMark(), Qt::LeftButton);
    // The close mark ends the editing itself, and the toolbar goes away with it.
    EXPECT_FALSE(view->viewState().editingBlockId.has_value());
    EXPECT_EQ(view->floatingToolbar(), nullptr);
}

// Right to left the canvas stands at the designer's left: the panel goes to the block's right
// edge instead of off the window.
TEST_F(BlockBuilderViewTest, theDesignPanelStandsBesideTheBlocksLeadingEdgeInsideTheDesigner)
{
    // The reverse of the test above: no toolbar, and a design panel of fixed size, so that its
    // position can be computed.
    struct Editors : BlockEditors
    {
        QWidget *toolbarFor(const MailBlock &, QWidget *) override { return nullptr; }
        QWidget *designPanelFor(const MailBlock &, QWidget *) override
        {
            auto *w = new QWidget;
            w->setFixedSize(300, 200);
            return w;
        }
    } editors;
    view->setBlockEditors(&editors);
    builder().insertBlock(BlockType::spacer);
    const QString spacer = topIds().at(0);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        view->setLayoutDirection(direction);
        // The new direction reaches the canvas through layout events. They are processed first, so
        // that the block's centre is read at its final place.
        QCoreApplication::processEvents();
        QTest::mouseDClick(&canvas(), Qt::LeftButton, {}, centreOf(spacer));
        QWidget *panel = view->floatingDesignPanel();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(view->panelAnchor().has_value());
        const QRectF anchor = *view->panelAnchor();
        const QRect placed = panel->geometry();
        EXPECT_GE(placed.left(), 0);
        // QRect::right() is the last column inside the rectangle, so a panel touching the edge
        // ends at width - 1.
        EXPECT_LE(placed.right(), view->width() - 1);
        // Left to right, the panel ends exactly where the block begins. Right to left, it starts
        // at the block's right edge unless it would leave the window: with a width of 1280 and a
        // block ending at 1100, a 300 pixel panel starts at 980, the smaller of 1100 and 980.
        if (direction == Qt::LeftToRight)
            EXPECT_EQ(placed.right() + 1, qRound(anchor.left()));
        else
            EXPECT_EQ(placed.left(), std::min(qRound(anchor.right()), view->width() - placed.width()));
        // The panels are closed so that the second direction opens a new one instead of measuring
        // the old.
        view->viewState().closeEditingPanels();
        QCoreApplication::processEvents();
    }
}

// An element button reads from its leading edge: the icon (the only accent-coloured marks it
// draws) stands there, right to left at the right, and the label follows it.
TEST(BlockKindButtonTest, theIconStandsAtTheLeadingEdgeAndTheLabelAfterIt)
{
    BlockKindButton button(BlockType::text, QStringLiteral("Testo"), int(AppIcons::Glyph::textField));
    button.resize(220, 44);
    const QColor accent = AppTheme::accentColor();
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        const bool rtl = direction == Qt::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        button.setLayoutDirection(direction);
        const QImage face = button.grab().toImage();
        // These starting values lie outside the image on purpose. If no pixel matches, most stays
        // -1 and the assertion after the loop reports that the icon is missing.
        int least = face.width(), most = -1;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x) {
                const QColor c = face.pixelColor(x, y);
                // The differences of the three channels are added up: 10 + 10 + 10 is 30 and
                // counts as the accent, 20 + 20 + 5 is 45 and does not. This keeps the edge pixels
                // that are only slightly blended.
                if (std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) + std::abs(c.blue() - accent.blue()) < 40) {
                    least = std::min(least, x);
                    most = std::max(most, x);
                }
            }
        // On a dense screen the grabbed image has more pixels than the widget. With 440 for a
        // width of 220 the scale is 2, and image column 30 is widget column 15.
        const qreal scale = qreal(face.width()) / button.width();
        ASSERT_GE(most, 0) << "the icon is drawn";
        const QRect icon = button.iconArea();
        // One pixel of slack on each side allows for the rounding of the scaled position.
        EXPECT_GE(least / scale, icon.left() - 1);
        EXPECT_LE(most / scale, icon.right() + 1);
        const QRect label = button.labelArea();
        if (rtl) {
            // With a width of 220 the icon must start beyond 170, within 50 pixels of the right
            // edge; the other branch asks the same of the left edge.
            EXPECT_GT(icon.left(), button.width() - 50);
            EXPECT_LT(label.right(), icon.left());
        } else {
            EXPECT_LT(icon.right(), 50);
            EXPECT_GT(label.left(), icon.right());
        }
    }
}

TEST(FloatingPanelPlacementTest, panelsStandAboveOrBelowInsideTheDesigner)
{
    const QSizeF designer(1280, 800);
    // All rows use a canvas top of 100 and a panel height of 48. A block at 150 is only 50 below
    // the top, so the panel goes under it at 150 + 40 - 2 = 188. A block at 300 has room above,
    // which gives 300 - 48 + 2 = 254. A 100 wide block gets a 200 wide panel, moved left to 1280 -
    // 200 = 1080 at the right edge and never starting before 320.
    const struct {
        const char *name;
        QRectF anchor;
        QRectF expected;
    } rows[] = {
        {"top 50 px below the canvas' top: below", QRectF(400, 150, 600, 40), QRectF(400, 188, 600, 48)},
        {"top 200 px below: above", QRectF(400, 300, 600, 40), QRectF(400, 254, 600, 48)},
        {"narrow at the right edge: 200 wide, ending at the edge", QRectF(1180, 300, 100, 40), QRectF(1080, 254, 200, 48)},
        {"never over the elements panel", QRectF(100, 300, 100, 40), QRectF(320, 254, 200, 48)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Position and size are compared as one rectangle, so a row also fails when only the width
        // or the height is wrong.
        EXPECT_EQ(FloatingPanelPlacement::place(row.anchor, designer, 100, 48).rect, row.expected);
    }
}

}
