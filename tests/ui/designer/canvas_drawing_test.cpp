// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer_fixture.h"

#include "core/mail/email_html_generator.h"
#include "core/net/http_client.h"
#include "ui/designer/block_renderer.h"
#include "ui/designer/designer_view_state.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Checks what the designer's canvas lays out and paints. Most tests add blocks through the
// builder, then read frames from the canvas layout or grab the widget and look at its pixels.
// Frames are relative to the card, so a test moves them by the card's top left corner before it
// reads a pixel. Pictures arrive later and the card's width changes in steps, so tests wait for a
// condition before they measure. Some checks call the renderer, the border painter or the picture
// source directly with values made by hand.
QByteArray pngBytes(QColor colour, QSize size = {40, 20})
{
    // PNG is lossless, so a filled picture comes back from decoding with exactly this colour and
    // tests can compare pixels for equality.
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::string dataUrl(const QByteArray &bytes)
{
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

class CanvasDrawingTest : public DesignerFixture
{
protected:
    // Relies on the builder placing a new block last at the top level. The properties go in by a
    // second step that changes the given keys and leaves the type's others. The result is a
    // snapshot: later updates of the block do not reach it, so tests keep its id and ask for the
    // frame again.
    MailBlock add(const QString &type, const OrderedJson &properties = OrderedJson::object())
    {
        builder().insertBlock(type);
        const QString id = topIds().last();
        if (!properties.empty())
            builder().updateBlock(id, properties);
        // Read again after the update, so that the returned block carries the given properties and
        // not just its type's first ones.
        return builder().state().blocks.last();
    }
    // The id must belong to a block in the current layout. The frame is returned by value, so a
    // test can keep it and compare it with the one after a new layout.
    QRectF frameOf(const QString &id) { return canvas().layout().items.at(canvas().layout().itemOf(id)).frame; }
    QColor pixel(const QPointF &canvasPoint)
    {
        // The grabbed image is measured in device pixels, so the point is scaled: at a ratio of 2,
        // canvas point (10, 5) is read at (20, 10).
        const QImage image = canvas().grab().toImage();
        return image.pixelColor((canvasPoint * image.devicePixelRatio()).toPoint());
    }
    // Only exact matches count, so the blended pixels at the edges of glyphs and shapes are left
    // out. The count is in device pixels: an area of 10 by 20 holds 200 at a ratio of 1.
    int pixelsOf(const QColor &colour, const QRectF &area)
    {
        const QImage image = canvas().grab().toImage();
        const QRect box = QRectF(area.topLeft() * image.devicePixelRatio(), area.size() * image.devicePixelRatio()).toRect();
        int count = 0;
        // QRect's bottom() and right() are the last pixels inside the box, hence the inclusive
        // comparisons.
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                count += image.pixelColor(x, y) == colour;
        return count;
    }
    // Until the pictures are decoded and the canvas has laid them out.
    bool waitFor(const std::function<bool()> &condition) { return QTest::qWaitFor(condition); }
};

TEST_F(CanvasDrawingTest, contentStartsInsidePaddingAndBorders)
{
    // The numbers are deliberately an integer, a fraction and a string, and all must be read: left
    // is 10 + 2 = 12, top is 4 + 3 = 7. The frame is then 7 + 20 = 27 high.
    const MailBlock block = add(BlockType::spacer, {{"paddingLeft", 10}, {"borderLeftWidth", 2}, {"paddingTop", 4.0},
                                                    {"borderTopWidth", "3"}, {"height", 20}});
    const QMarginsF insets = BlockRenderer::contentInsets(block);
    EXPECT_EQ(insets.left(), 12);
    EXPECT_EQ(insets.top(), 7);
    EXPECT_EQ(frameOf(block.id()).height(), 27);
    // A divider takes only its wrapper's room.
    const MailBlock divider = MailBlock(QStringLiteral("D"), BlockType::divider, {{"paddingTop", 5}, {"borderBottomWidth", 1}});
    builder().clearAll();
    BlockRenderer renderer(view->pictures());
    // Builds a layout straight from a list, without the builder or the canvas. The height is the 5
    // of padding plus the 1 of border, so the divider's line adds nothing.
    const CanvasLayout layout = CanvasLayout::build({divider}, 600, false, renderer);
    EXPECT_EQ(layout.items[0].frame.height(), 6);
}

TEST_F(CanvasDrawingTest, aButtonHasASquareWrapperAndReadsItsLook)
{
    add(BlockType::spacer); // away from the card's own rounded corner
    const MailBlock button = add(BlockType::button, {{"borderRadius", 20}, {"backgroundColor", "#00FF00"}});
    // The same borderRadius is read twice with different results: the wrapper ignores it and the
    // button itself takes 20.
    EXPECT_EQ(BlockStyle::Borders::of(button).radius, 0);
    EXPECT_EQ(ButtonLook::of(button).radius, 20);
    // The wrapper's background reaches its corner: it is not rounded.
    const QRectF frame = frameOf(button.id()).translated(canvas().cardRect().topLeft());
    // One and a half pixels inside the corner: a wrapper rounded by 20 would leave this point
    // unpainted.
    EXPECT_EQ(pixel(frame.topLeft() + QPointF(1.5, 1.5)), QColor(0, 255, 0));

    // Never inserted, so it has just these three properties, and the label and blue background
    // checked below are the fallbacks of ButtonLook. One btnPadding value serves both directions,
    // and the font size may be a string.
    const MailBlock bare(QStringLiteral("B"), BlockType::button,
                         {{"fontSize", "18"}, {"btnPadding", 10}, {"isBold", false}});
    const ButtonLook look = ButtonLook::of(bare);
    EXPECT_EQ(look.label, QStringLiteral("Clicca"));
    EXPECT_EQ(look.font.pixelSize(), 18);
    EXPECT_EQ(look.paddingV, 10);
    EXPECT_EQ(look.paddingH, 10);
    EXPECT_EQ(look.font.weight(), QFont::Normal);
    EXPECT_EQ(look.background, 0xFF3B82F6);
}

TEST_F(CanvasDrawingTest, theBorderPainterWorksItsPlanOutOnlyWhenAValueChanges)
{
    BlockStyle::Borders borders;
    borders.sides[0] = {2, 0xFF000000, QStringLiteral("dashed")};
    CustomBorderPainter painter(borders);
    // A second painter with equal borders asks for no repaint, so the comparison is by value. A
    // changed width or radius is enough to ask for one.
    EXPECT_FALSE(CustomBorderPainter(borders).shouldRepaint(painter));
    BlockStyle::Borders wider = borders;
    wider.sides[0].width = 3;
    EXPECT_TRUE(CustomBorderPainter(wider).shouldRepaint(painter));
    BlockStyle::Borders rounder = borders;
    rounder.radius = 1;
    EXPECT_TRUE(CustomBorderPainter(rounder).shouldRepaint(painter));
    // The address is kept to show that asking again for the same size gives back the same plan. It
    // is not used after the request for another size, which may replace what it points to.
    const BlockStyle::BorderPlan *plan = &painter.plan(QSizeF(100, 10));
    EXPECT_EQ(plan->strokes.size(), 10); // dashes of 5 every 10 px
    EXPECT_EQ(&painter.plan(QSizeF(100, 10)), plan);
    // Another size needs another plan: 50 px at one dash every 10 px makes 5 strokes instead of
    // 10.
    EXPECT_EQ(painter.plan(QSizeF(50, 10)).strokes.size(), 5);
}

TEST_F(CanvasDrawingTest, aDataUrlIsDecodedOnceAndAReplacedOneShowsWithoutReopening)
{
    // Both sizes are null so that the height comes from the placeholder at first and from the
    // decoded picture afterwards.
    const MailBlock image = add(BlockType::image, {{"url", "data:image/png;base64,@@not base64@@"}, {"width", nullptr},
                                                   {"height", nullptr}});
    ASSERT_TRUE(waitFor([&] { return view->pictures().pending() == 0; }));
    // The state is asked for with the block's id and its source together. Waiting until nothing is
    // pending comes first, as the failure is known only once the decoding has ended.
    EXPECT_EQ(view->pictures().state(image.id(), "data:image/png;base64,@@not base64@@"), CanvasPictures::State::failed);
    // The placeholder box: 300 by 150 when no size is stored.
    EXPECT_EQ(frameOf(image.id()).size(), QSizeF(600, 150));

    // Counted after the failed attempt, so the difference below covers just the replacement and
    // what follows it.
    const int started = view->pictures().started();
    builder().updateBlock(image.id(), {{"url", dataUrl(pngBytes(Qt::red))}});
    // With no stored size the picture's own height of 20 replaces the placeholder's 150, which
    // shows that the canvas was laid out again by itself.
    ASSERT_TRUE(waitFor([&] { return frameOf(image.id()).height() == 20; }));
    EXPECT_EQ(view->pictures().image(image.id()).size(), QSize(40, 20));
    EXPECT_EQ(view->pictures().started(), started + 1);
    // Laying out and drawing again, and an edit of another property, decode nothing more.
    canvas().relayout();
    canvas().grab();
    builder().updateBlock(image.id(), {{"boxFit", "contain"}});
    EXPECT_EQ(view->pictures().started(), started + 1);
    const QRectF frame = frameOf(image.id()).translated(canvas().cardRect().topLeft());
    // The picture is 40 wide in a frame of 600, so the centre is red only if the picture is drawn
    // in the middle.
    EXPECT_EQ(pixel(frame.center()), QColor(Qt::red));
}

TEST_F(CanvasDrawingTest, networkPicturesLoadOnceAndAFailureShowsAFullWidthPlaceholder)
{
    // The fixture's source answers from this table. The second address is left out of it, which
    // makes its request fail.
    pictures.bytes.insert(QStringLiteral("https://example.org/blue.png"), pngBytes(Qt::blue, {60, 30}));
    const MailBlock found = add(BlockType::image, {{"url", "https://example.org/blue.png"}, {"width", 120}, {"height", nullptr}});
    const MailBlock missing = add(BlockType::image, {{"url", "https://example.org/none.png"}, {"fullWidth", true}});
    ASSERT_TRUE(waitFor([&] { return frameOf(found.id()).height() == 60; })); // 120 wide, the picture's proportions
    EXPECT_EQ(frameOf(missing.id()).height(), 150);
    // A further layout must be content with the pictures, and the failure, it already has: the
    // counts below stay at one for each address.
    canvas().relayout();
    // Each address once (the blocks' first, default addresses were asked for before).
    EXPECT_EQ(pictures.asked.count(QStringLiteral("https://example.org/blue.png")), 1);
    EXPECT_EQ(pictures.asked.count(QStringLiteral("https://example.org/none.png")), 1);
}

// Needs no canvas: the source is called directly, and each of these schemes must give empty bytes.
// waitFor runs the event loop until the coroutine has ended.
TEST(HttpPictureSourceTest, onlyWebAddressesAreFetched)
{
    HttpPictureSource source(HttpClient::shared());
    for (const char *address : {"file:///etc/passwd", "ftp://example.org/a.png", "qrc:/x.png", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        EXPECT_TRUE(QCoro::waitFor(source.fetch(QUrl(QString::fromLatin1(address)))).isEmpty());
    }
}

TEST_F(CanvasDrawingTest, columnsStandSideBySideOrStackedOnThePhone)
{
    const MailBlock columns = add(BlockType::columns, {{"colGap", 20}});
    builder().insertBlockToColumn(columns.id(), 0, BlockType::spacer);
    // Returns a fresh copy at each call, so the checks after the switch to the phone see the new
    // layout and not the one for 600.
    const auto slots = [&] { return canvas().layout().slots; };
    ASSERT_EQ(slots().size(), 2);
    // 600 wide, a 20 gap: two slots of 290 less their 8 px margins.
    EXPECT_EQ(slots()[0].rect, QRectF(8, 8, 274, 20));
    // The second slot starts after the first column, the gap and its own margin: 290 + 20 + 8 =
    // 318.
    EXPECT_EQ(slots()[1].rect.left(), 318);
    EXPECT_EQ(frameOf(columns.id()).height(), 80 + 16); // the empty slot's box is the taller
    view->viewState().choosePhonePreview(true);
    // Stacked, a column has the whole phone width of 375 less 8 px on either side, which is 359.
    EXPECT_TRUE(QTest::qWaitFor([&] { return slots()[0].rect.width() == 375 - 16; })) << slots()[0].rect.width();
    // Between two stacked slots lie the first one's bottom margin, the column gap and the second
    // one's top margin, 36 px in all.
    EXPECT_EQ(slots()[1].rect.top(), slots()[0].rect.bottom() + 8 + 20 + 8);
}

TEST_F(CanvasDrawingTest, emptyTextBlocksShowTheirPlaceholderAtTheirSize)
{
    const MailBlock small = add(BlockType::text, {{"fontSize", 14}});
    const MailBlock large = add(BlockType::text, {{"fontSize", 28}, {"align", "center"}});
    EXPECT_TRUE(BlockBuilderView::isTextBlockPlaceholder(small));
    // The padding does not grow with the font, so it is taken off before the ratio is formed. Text
    // heights of 16 and 32 would otherwise compare as 36 and 52.
    const double smallHeight = frameOf(small.id()).height() - 20; // its padding
    const double largeHeight = frameOf(large.id()).height() - 20;
    EXPECT_NEAR(largeHeight / smallHeight, 2.0, 0.25);
    const MailBlock written = add(BlockType::text, {{"content", "<p>Ciao <b>mondo</b></p>"}, {"isPlaceholder", false}});
    BlockRenderer renderer(view->pictures());
    EXPECT_EQ(renderer.textDocument(written, 580)->toPlainText(), QStringLiteral("Ciao mondo"));
}

// The e-mail puts a text block's content in a box with the block's alignment, size and colour,
// which the content's own styles override. The canvas shows the same: each line where, and as
// wide as, Qt lays out the generator's HTML for the block at the same width in the same font.
TEST_F(CanvasDrawingTest, textIsAlignedSizedAndColouredAsTheEmailShowsIt)
{
    // Pairs of content and block properties: the block's alignment alone, the same on inline text,
    // neither, a paragraph that overrides the block, and three paragraphs that mix both.
    const std::pair<const char *, OrderedJson> cases[] = {
        {"<p>Un titolo al centro</p>", {{"align", "center"}, {"fontSize", 28}, {"color", "#C00000"}}},
        {"<span>Firma a destra</span>", {{"align", "right"}, {"fontSize", 18}}},
        {"Nessun allineamento", OrderedJson::object()},
        {"<p style=\"text-align: left\">Il testo decide</p>", {{"align", "center"}}},
        {"<p>Uno</p><p style=\"text-align: right\">Due</p><p><span style=\"font-size: 10px\">tre</span></p>",
         {{"align", "center"}, {"fontSize", 20}}},
    };
    // One renderer serves every case and all blocks have the id T, so the document it returns must
    // follow the properties and not the id alone.
    BlockRenderer renderer(view->pictures());
    for (const auto &[content, look] : cases) {
        OrderedJson properties = look;
        properties["content"] = content;
        properties["isPlaceholder"] = false;
        const MailBlock block(QStringLiteral("T"), BlockType::text, properties);
        QTextDocument email;
        // Qt's default document margin would narrow the lines and shift centred and right-aligned
        // text against the canvas.
        email.setDocumentMargin(0);
        QFont arial(QStringLiteral("Arial"));
        arial.setPixelSize(14);
        // Set before the HTML, for text whose size or family the generated markup does not give.
        email.setDefaultFont(arial);
        email.setHtml(EmailHtmlGenerator::generateBlockHtml(block));
        email.setTextWidth(400);
        email.size(); // lays it out
        const QTextDocument *shown = renderer.textDocument(block, 400);
        shown->size();
        // Takes the first line of each paragraph that has text. Empty paragraphs, which
        // surrounding markup can leave behind, are skipped so that both documents give comparable
        // lists.
        const auto lines = [](const QTextDocument &document) {
            QList<QRectF> out;
            for (QTextBlock line = document.begin(); line.isValid(); line = line.next())
                if (!line.text().isEmpty())
                    out.append(line.layout()->lineAt(0).naturalTextRect());
            return out;
        };
        const QList<QRectF> expected = lines(email);
        const QList<QRectF> drawn = lines(*shown);
        // Stops here on a mismatch, as the loop below indexes both lists with the same number.
        ASSERT_EQ(drawn.size(), expected.size()) << content;
        for (int i = 0; i < expected.size(); ++i) {
            EXPECT_NEAR(drawn[i].x(), expected[i].x(), 0.5) << content << " line " << i;
            EXPECT_NEAR(drawn[i].width(), expected[i].width(), 0.5) << content << " line " << i;
        }
    }
    // The block's colour, and without one the e-mail's own text colour.
    const MailBlock red = add(BlockType::text, {{"content", "<p>Rosso</p>"}, {"isPlaceholder", false}, {"fontSize", 40},
                                                {"color", "#C00000"}});
    const MailBlock plain = add(BlockType::text, {{"content", "<p>Grigio</p>"}, {"isPlaceholder", false}, {"fontSize", 40}});
    const QPointF card = canvas().cardRect().topLeft();
    // At 40 px the strokes are thick enough to hold many pixels of the pure colour, which small,
    // smoothed text might not.
    EXPECT_GT(pixelsOf(QColor(0xC0, 0, 0), frameOf(red.id()).translated(card)), 20);
    EXPECT_GT(pixelsOf(QColor(0x33, 0x33, 0x33), frameOf(plain.id()).translated(card)), 20);
    EXPECT_EQ(pixelsOf(QColor(0, 0, 0), frameOf(plain.id()).translated(card)), 0);
}

// A new width is laid out once, when it is chosen; the frames of the card's motion only move
// the card's edges over the blocks, which never show beyond the card.
TEST_F(CanvasDrawingTest, theCardMovesToANewWidthOverBlocksLaidOutOnce)
{
    view->viewState().choosePhonePreview(true);
    // The motion to the phone width must have ended, or the checks below would start from some
    // width in between.
    ASSERT_TRUE(QTest::qWaitFor([&] { return canvas().cardRect().width() == 375; }));
    // Sixty words wrap over several lines, so the wider layout must come out lower than the narrow
    // one.
    const MailBlock text = add(BlockType::text, {{"content", "<p>" + QStringLiteral("parola ").repeated(60).toStdString() + "</p>"},
                                                 {"isPlaceholder", false}});
    const MailBlock band = add(BlockType::spacer, {{"height", 40}, {"backgroundColor", "#00C000"}});
    const double narrowHeight = frameOf(text.id()).height();

    view->viewState().choosePhonePreview(false);
    // Read before the event loop runs again: the card still has its old width while the frames
    // already belong to the new one.
    EXPECT_EQ(canvas().cardRect().width(), 375) << "the card moves, it does not jump";
    EXPECT_EQ(frameOf(band.id()).width(), 600) << "laid out at the coming width at once";
    const QRectF textFrame = frameOf(text.id());
    EXPECT_LT(textFrame.height(), narrowHeight);
    bool sawMotion = false;
    while (canvas().cardRect().width() < 600) {
        const QRectF card = canvas().cardRect();
        // Sampled once, well away from both ends, so that the card is surely between its two
        // widths and the strip beside it lies where the wider blocks could show.
        if (card.width() > 380 && card.width() < 590 && !sawMotion) {
            sawMotion = true;
            EXPECT_EQ(frameOf(text.id()), textFrame) << "no layout during the motion";
            // A strip from 2 to 12 px right of the card and from 5 to 25 px down the 40 px band.
            // Moved left by 20 it lies inside the card, where the green must show.
            const QRectF beyond(card.right() + 2, card.top() + frameOf(band.id()).top() + 5, 10, 20);
            EXPECT_EQ(pixelsOf(QColor(0, 0xC0, 0), beyond), 0) << "the band shows beyond the card";
            EXPECT_GT(pixelsOf(QColor(0, 0xC0, 0), beyond.translated(-20, 0)), 0);
        }
        // Waits for the next step of the motion. The limit makes a card that stops moving fail the
        // test instead of looping for ever.
        ASSERT_TRUE(QTest::qWaitFor([&] { return canvas().cardRect().width() != card.width(); }, 2000));
    }
    // Without this the test would pass even if the card had jumped and the checks inside the loop
    // had never run.
    EXPECT_TRUE(sawMotion);
    EXPECT_EQ(frameOf(text.id()), textFrame);
    // At rest the strip just inside the card's right edge is green throughout: 10 by 20 gives 200
    // pixels.
    EXPECT_EQ(pixelsOf(QColor(0, 0xC0, 0), QRectF(canvas().cardRect().right() - 12, canvas().cardRect().top() + frameOf(band.id()).top() + 5, 10, 20)), 200);
}

}
