// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/json.h"
#include "core/mail/email_html_generator.h"
#include "support/test_env.h"
#include "ui/preview/email_preview_card.h"
#include "ui/preview/mail_web_view.h"
#include "ui/preview/message_preview_dialog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWebEngineScript>
#include <gtest/gtest.h>

namespace {

// One input for parseColor with its outcome. An empty expected value means the input must be
// refused, which differs from 0, a valid and fully transparent colour.
struct ColorCase
{
    const char *name;
    QVariant value;
    std::optional<QRgb> expected;
};

// Page properties with a chosen width mode; the tests expect 1 to give 650 and 2 the full width.
// The colours come in three forms, six hex digits, eight hex digits and an integer, so each use
// also exercises the parsing. The page colour 0 is transparent.
OrderedJson pageProps(int mode)
{
    return {{"canvasWidthMode", mode}, {"containerBorderRadius", 20}, {"containerShadowDepth", 10},
            {"containerBgColor", "#FFFFF0"}, {"containerBorderColor", "#FF00FF00"}, {"pageBackgroundColor", 0}};
}

// The smallest content that makes the HTML generator produce a card with text.
OrderedJson textBlock()
{
    return {{"id", "t1"}, {"type", "text"}, {"properties", {{"content", "<p>Ciao</p>"}}}, {"children", OrderedJson::array()}};
}

// Waits (running the event loop) until `done` holds after a signal of `spy`'s kind.
bool waitFor(QSignalSpy &spy, const std::function<bool()> &done, int timeoutMs = 15000)
{
    // One clock for the whole wait: the timeout is a total, not an allowance for each signal.
    QElapsedTimer clock;
    clock.start();
    // A condition that already holds returns at once, without a signal.
    while (!done()) {
        // With the default of 15000, a signal after 9000 ms that does not settle the condition
        // leaves 6000 for the next wait.
        const int left = timeoutMs - int(clock.elapsed());
        // The condition is read once more at the end, since it may have come true without a signal
        // of this kind.
        if (left <= 0 || !spy.wait(left))
            return done();
    }
    return true;
}

// The value of a script run in the application's own script world (the page's scripts are off).
QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    QEventLoop loop;
    // Ends the loop if the callback does not come, and the result is then an invalid QVariant. The
    // loop is the timer's context, so the timer has no effect once the loop is gone.
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        result = value;
        loop.quit();
    });
    // runJavaScript returns at once and its answer arrives through the event loop, so the function
    // has to run one here.
    loop.exec();
    return result;
}

}

TEST(MessagePreviewDialogTest, parseColorReadsIntegersTextAndTransparency)
{
    // Text may have any number of leading hashes and surrounding spaces. Six digits are opaque, so
    // #3b82f6 becomes 0xFF3B82F6, while in eight digits alpha comes first, so 80FF0000 is
    // half-transparent red. CSS names other than "transparent" are refused.
    const ColorCase cases[] = {
        {"hexSix", QStringLiteral("#3b82f6"), 0xFF3B82F6},
        {"hexEightHalf", QStringLiteral("80FF0000"), 0x80FF0000},
        {"spacesAndHashes", QStringLiteral("  ##3B82F6 "), 0xFF3B82F6},
        {"transparentWord", QStringLiteral("transparent"), 0x00000000},
        {"integerZero", QVariant(0), 0x00000000},
        {"integerArgb", QVariant(qint64(0xFF112233)), 0xFF112233},
        {"colour", QVariant(QColor(1, 2, 3)), 0xFF010203},
        {"namedColour", QStringLiteral("red"), std::nullopt},
        {"badHex", QStringLiteral("#12345G"), std::nullopt},
        {"wrongLength", QStringLiteral("#1234"), std::nullopt},
        {"null", QVariant(), std::nullopt},
        {"list", QVariant(QVariantList{1}), std::nullopt},
    };
    for (const ColorCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto color = MessagePreviewDialog::parseColor(c.value);
        // Fatal, because after it a parsed colour guarantees an expected one, which the inner
        // check dereferences.
        ASSERT_EQ(color.has_value(), c.expected.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), *c.expected);
        }
    }
}

TEST(PreviewCardGeometryTest, pagePropertiesGiveWidthCornersAndShadowPerView)
{
    // Neither HTML nor a JSON document is given, so the values can come only from the page
    // properties. The last argument selects the phone view.
    const auto desktop650 = PreviewCardGeometry::compute({}, std::nullopt, pageProps(1), false);
    EXPECT_EQ(desktop650.width, 650);
    EXPECT_EQ(desktop650.radius, 20);
    EXPECT_EQ(desktop650.shadowDepth, 10);
    EXPECT_EQ(desktop650.borderColor.rgba(), 0xFF00FF00u);
    // The phone view replaces the 650 with its own 375 and reduces the shadow from 10 to 4.
    const auto phone = PreviewCardGeometry::compute({}, std::nullopt, pageProps(1), true);
    EXPECT_EQ(phone.width, 375);
    EXPECT_EQ(phone.shadowDepth, 4);
    const auto full = PreviewCardGeometry::compute({}, std::nullopt, pageProps(2), false);
    EXPECT_TRUE(full.isFullWidth());
    const QString css = full.styleSheet({});
    // A full-width card loses its corners and shadow, although the properties ask for a radius of
    // 20 and a depth of 10.
    EXPECT_TRUE(css.contains(QLatin1String("border-radius: 0 !important; box-shadow: none")));
    // Transparent page and card surfaces take the light theme's colours.
    const auto themed = PreviewCardGeometry::compute({}, std::nullopt, pageProps(0), false).themed(false, false, {});
    // The page colour was the integer 0, so the theme supplies it.
    EXPECT_EQ(themed.pageBackground.rgba(), 0xFFF1F5F9u);
    auto transparentCard = pageProps(0);
    // pageProps gives the card an opaque colour, which has to be replaced for the theme's surface
    // to show.
    transparentCard["containerBgColor"] = "transparent";
    EXPECT_EQ(PreviewCardGeometry::fromPageProps(transparentCard, false).themed(false, false, {}).background.rgba(),
              0xFFFFFFFFu);
}

TEST(PreviewCardGeometryTest, mailTextColorsReadTheBodysTextColoursOnly)
{
    // Several declarations here are traps: the style sheet rule in the head, and the background,
    // border and text-fill properties, whose names merely end in "color".
    const QString html = QStringLiteral(
        "<html><head><style>p { color: #010203; }</style></head>"
        "<body style=\"background-color: #000000; color: #333\">"
        "<div style=\"border-color: #00FF00; -webkit-text-fill-color: #0000FF; color: rgb(10, 20, 30) !important\">"
        "<span style='color: rgba(100%, 0%, 0%, 0.5)'>a</span><span style=\"color: transparent\">b</span>"
        "<span style=\"color: inherit\">c</span><span style=\"color:#11223380\">d</span>"
        "<a style=\"COLOR: White\">e</a></div></body></html>");
    QList<QRgb> found;
    for (const QColor &color : mailTextColors(html))
        found.append(color.rgba());
    // In document order: #333 doubles to 333333, rgb(10, 20, 30) is 0A141E, and an alpha of 0.5
    // becomes 80. In CSS the alpha comes last, so #11223380 turns into 0x80112233. The values
    // transparent and inherit add nothing, and the upper-case property with a named colour is
    // still read.
    EXPECT_EQ(found, (QList<QRgb>{0xFF333333, 0xFF0A141E, 0x80FF0000, 0x80112233, 0xFFFFFFFF}));
}

TEST(PreviewCardGeometryTest, aTransparentCardTakesTheThemeSurfaceOnlyWhenItsTextStaysReadable)
{
    enum Theme { light, dark, midnight };
    struct Case
    {
        const char *name;
        Theme theme;
        // Kept as JSON because a page colour can be the integer 0 or a text.
        OrderedJson pageColor;
        const char *style;
        QRgb expected;
    };
    const OrderedJson none = 0;
    // Readable text lets the card take the theme's surface. Otherwise it falls back to the page
    // colour, or to white when there is none, and a single dark line among light ones is enough
    // for that. The style of that mixed case closes its div and opens another, which yields two
    // text colours.
    const Case cases[] = {
        {"light theme, dark text", light, none, "color: #333333", 0xFFFFFFFF},
        {"dark theme, light text", dark, none, "color: rgb(248, 250, 252)", 0xFF1F1F23},
        {"midnight theme, light text", midnight, none, "color: #F8FAFC", 0xFF1E293B},
        {"dark theme, dark text: white, as delivered", dark, none, "color: #333333", 0xFFFFFFFF},
        {"midnight theme, one dark line among light ones", midnight, none, "color: #EEEEEE\"></div><div style=\"color: #475569",
         0xFFFFFFFF},
        {"dark theme, dark text over a page colour: that colour", dark, "#FFFDF0E0", "color: #333333", 0xFFFDF0E0},
        {"light theme, white text over a dark page: the page", light, "#FF102030", "color: white", 0xFF102030},
        {"dark theme, background colours are no text", dark, none, "background-color: #000000", 0xFF1F1F23},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrderedJson props = {{"containerBgColor", "transparent"}, {"pageBackgroundColor", c.pageColor}};
        // The style is placed inside the attribute's quotes, which is what lets a case end the
        // element and begin a new one.
        const QString html = QStringLiteral("<body><div style=\"%1\">Testo</div></body>").arg(QLatin1String(c.style));
        // The first flag of themed() means a dark theme and the second midnight, so midnight sets
        // both.
        const auto themed = PreviewCardGeometry::compute(html, std::nullopt, props, false)
                                .themed(c.theme != light, c.theme == midnight, html);
        EXPECT_EQ(themed.background.rgba(), c.expected);
    }

    // The built-in minimal newsletter: dark text on a transparent card over a white page.
    const auto asset = Json::readFile(TestEnv::assetsDir() + QStringLiteral("/templates/default_templates.json"));
    ASSERT_TRUE(asset.has_value());
    const auto &templates = (*asset)["templates"];
    // Looked up by code, so the test does not depend on the template's position in the asset.
    const auto minimal = std::find_if(templates.begin(), templates.end(),
                                      [](const OrderedJson &t) { return t["code"] == "v2_newsletter_minimal"; });
    ASSERT_NE(minimal, templates.end());
    const QString json = QString::fromStdString((*minimal)["json"].dump());
    const QString html = EmailHtmlGenerator::buildHtmlFromJson(json);
    // Both dark themes must leave this card white, because its dark text would be hard to read on
    // their surfaces.
    for (bool isMidnight : {false, true}) {
        SCOPED_TRACE(isMidnight ? "midnight" : "dark");
        const auto themed = PreviewCardGeometry::compute(html, json, std::nullopt, false).themed(true, isMidnight, html);
        EXPECT_EQ(themed.background.rgba(), 0xFFFFFFFFu);
    }
}

TEST(PreviewCardGeometryTest, htmlAloneGivesTheSameCardAsItsPageProperties)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        OrderedJson props = pageProps(mode);
        // Replaces the transparent page colour with an opaque one, so that the HTML has a colour
        // to carry across.
        props["pageBackgroundColor"] = "#FFEEDDCC";
        OrderedJson document = {{"v", 2}, {"pageProps", props}, {"blocks", {textBlock()}}};
        const QString json = QString::fromStdString(document.dump());
        const QString html = EmailHtmlGenerator::buildHtmlFromJson(json);
        ASSERT_FALSE(html.isEmpty());
        for (bool mobile : {false, true}) {
            const auto fromProps = PreviewCardGeometry::compute(html, json, std::nullopt, mobile);
            // Text that does not parse as JSON leaves the HTML as the source, so each value must
            // be recovered from the generated markup. The line above has the same HTML but a valid
            // document.
            const auto fromHtml = PreviewCardGeometry::compute(html, QStringLiteral("not json"), std::nullopt, mobile);
            EXPECT_EQ(fromHtml.width, fromProps.width);
            EXPECT_EQ(fromHtml.radius, fromProps.radius);
            EXPECT_EQ(fromHtml.shadowDepth, fromProps.shadowDepth);
            EXPECT_EQ(fromHtml.background.rgba(), fromProps.background.rgba());
            EXPECT_EQ(fromHtml.borderColor.rgba(), fromProps.borderColor.rgba());
            EXPECT_EQ(fromHtml.pageBackground.rgba(), fromProps.pageBackground.rgba());
        }
    }
    // Without any card attribute: CSS fallbacks, then the defaults.
    const auto plain = PreviewCardGeometry::fromHtml(
        QStringLiteral("<body style=\"background-color: #102030\"><table style=\"border: 1px solid #aabbcc; "
                       "border-radius: 6px; box-shadow: 0 2px 8px #000\"></table></body>"),
        false);
    // The table gives no width, so this is the default.
    EXPECT_EQ(plain.width, 600);
    EXPECT_EQ(plain.radius, 6);
    // The depth is the shadow's blur: of "0 2px 8px" the 8 is taken, not the offset of 2.
    EXPECT_EQ(plain.shadowDepth, 8);
    EXPECT_EQ(plain.borderColor.rgba(), 0xFFAABBCCu);
    EXPECT_EQ(plain.pageBackground.rgba(), 0xFF102030u);
    EXPECT_TRUE(PreviewCardGeometry::fromHtml(QStringLiteral("<table width=\"100%\">"), false).isFullWidth());
    // Markup without a card has no shadow to report.
    EXPECT_EQ(PreviewCardGeometry::fromHtml(QStringLiteral("<p>x</p>"), false).shadowDepth, 0);
}

TEST(EmailPreviewCardTest, drawsTheMailScaledToANarrowSpaceAndShowsTheEmptyText)
{
    EmailPreviewCard card;
    // 300 for the card beside the scroll bar's room.
    card.resize(300 + card.scrollBar()->sizeHint().width(), 400);
    card.show();
    // HTML made only of spaces counts as no message.
    card.render({QStringLiteral("  "), std::nullopt, std::nullopt, false, {}});
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("emptyPreviewText"))->text(), QStringLiteral("Nessun messaggio selezionato."));

    // Connected after the empty render, so the first recorded signal belongs to the real message.
    QSignalSpy loaded(&card, &EmailPreviewCard::loadFinished);
    const QString html = QStringLiteral("<html><head></head><body><div data-type=\"email-card\" data-width=\"600\">"
                                        "<a href=\"https://example.invalid/\">Ciao</a></div></body></html>");
    card.render({html, std::nullopt, std::nullopt, false, {}});
    ASSERT_TRUE(loaded.wait(15000));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    // The mail is 600 wide and the card has 300 for it, so it is drawn at 300 / 600 = 0.5, and the
    // web view's zoom must agree.
    EXPECT_DOUBLE_EQ(card.scale(), 0.5);
    EXPECT_DOUBLE_EQ(card.view()->zoomFactor(), 0.5);
    // The document is served from the mail scheme with the card's style sheet in its head.
    EXPECT_EQ(card.view()->url().scheme(), QStringLiteral("corvane-mail"));
    const QString composed = EmailPreviewCard::composeDocument(html, card.cardGeometry(), {});
    EXPECT_LT(composed.indexOf(QLatin1String("<style>")), composed.indexOf(QLatin1String("</head>")));
    // The message has no doctype of its own, so composing the document has to add one.
    EXPECT_TRUE(composed.startsWith(QLatin1String("<!DOCTYPE html>")));
    // A link cannot move the page away from the e-mail.
    EXPECT_FALSE(static_cast<MailWebPage *>(card.view()->page())
                     ->acceptNavigationRequest(QUrl(QStringLiteral("https://example.invalid/")),
                                               QWebEnginePage::NavigationTypeLinkClicked, true));
}

TEST(EmailPreviewCardTest, aShortMessageEndsWhereItEndsAndALongOneScrollsWithTheCardsOwnScrollBar)
{
    EmailPreviewCard card;
    // The height of 400 lies well above the one-line message and well below the sixty paragraphs
    // rendered later.
    card.resize(760, 400);
    card.show();
    QWebEnginePage *page = card.view()->page();
    QSignalSpy loaded(&card, &EmailPreviewCard::loadFinished);
    // Kept apart from the load signal because the page's size can change after loading has
    // finished.
    QSignalSpy sized(page, &QWebEnginePage::contentsSizeChanged);
    // No doctype: the engine's quirks mode would stretch the body (the card) to the view's height.
    card.render({QStringLiteral("<html><body><div data-type=\"email-card\">Ciao</div></body></html>"), std::nullopt,
                 std::nullopt, false, QMargins(16, 24, 16, 24)});
    ASSERT_TRUE(loaded.wait(15000));
    // A body stretched to the view would measure close to 400, while one line of text stays under
    // 100.
    EXPECT_LT(evaluate(page, QStringLiteral("document.body.getBoundingClientRect().height")).toDouble(), 100);
    EXPECT_FALSE(card.scrollBar()->isVisible());

    QString paragraphs;
    for (int i = 0; i < 60; ++i)
        paragraphs += QStringLiteral("<p>Riga %1</p>").arg(i);
    card.render({QStringLiteral("<!DOCTYPE html><html><body>") + paragraphs + QStringLiteral("</body></html>"),
                 std::nullopt, std::nullopt, false, QMargins(16, 24, 16, 24)});
    // The spy already holds the first load, but wait() returns only for a new signal, so this is
    // the second document.
    ASSERT_TRUE(loaded.wait(15000));
    // The scroll bar depends on the page's height, so it may appear only once a size change has
    // arrived.
    ASSERT_TRUE(waitFor(sized, [&] { return card.scrollBar()->isVisible(); }));
    // The application's scroll bar stands at the card's right edge; the engine draws none, so
    // the page is as wide as the view.
    EXPECT_EQ(card.scrollBar()->mapTo(&card, QPoint()).x() + card.scrollBar()->width(), card.width());
    EXPECT_EQ(qRound(page->contentsSize().width()), card.view()->width());
    // The range is the part of the page that does not fit: a page 2000 high in a view of 400 would
    // give a maximum of 1600.
    EXPECT_EQ(card.scrollBar()->maximum(), qRound(page->contentsSize().height()) - card.view()->height());

    // Moving the scroll bar scrolls the e-mail, and the e-mail's own scrolling (the wheel over
    // it) moves the bar.
    QSignalSpy scrolled(page, &QWebEnginePage::scrollPositionChanged);
    // Bar to page: the page must arrive at the same offset as the bar.
    card.scrollBar()->setValue(card.scrollBar()->maximum());
    EXPECT_TRUE(waitFor(scrolled, [&] { return qRound(page->scrollPosition().y()) == card.scrollBar()->maximum(); }));
    // Page to bar: the script moves the page without touching the bar, as the wheel would, and the
    // bar must follow to 40.
    page->runJavaScript(QStringLiteral("window.scrollTo(0, 40);"), QWebEngineScript::ApplicationWorld);
    EXPECT_TRUE(waitFor(scrolled, [&] { return card.scrollBar()->value() == 40; }));
}

TEST(MessagePreviewDialogTest, aWindowTallerThanTheScreenStillGivesADialogWithoutOuterScrollBar)
{
    // The window asks for a body taller than the (800 x 600) test screen holds.
    QWidget window;
    // At 1000 high the window exceeds the 600 of the screen, so a dialog sized from the window
    // alone would not fit.
    window.resize(1400, 1000);
    MessagePreviewDialog::Inputs inputs;
    inputs.html = EmailHtmlGenerator::buildHtmlFromJson(
        QString::fromStdString(OrderedJson{{"v", 2}, {"pageProps", pageProps(0)}, {"blocks", {textBlock()}}}.dump()));
    // The window is declared before the dialog, so the dialog is destroyed first and its parent
    // outlives it.
    MessagePreviewDialog dialog(inputs, &window);
    dialog.show();
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.height(), screen.height());
    auto *body = dialog.findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    // Fatal, because the next check goes through this pointer.
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->verticalScrollBar()->isVisible());
    // The height has to be saved without squeezing the card away, so it must keep at least 150.
    EXPECT_GE(dialog.card()->height(), 150);
}
