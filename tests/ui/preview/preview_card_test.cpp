// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/email_html_generator.h"
#include "ui/preview/email_preview_card.h"
#include "ui/preview/mail_web_view.h"
#include "ui/preview/message_preview_dialog.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct ColorCase
{
    const char *name;
    QVariant value;
    std::optional<QRgb> expected;
};

OrderedJson pageProps(int mode)
{
    return {{"canvasWidthMode", mode}, {"containerBorderRadius", 20}, {"containerShadowDepth", 10},
            {"containerBgColor", "#FFFFF0"}, {"containerBorderColor", "#FF00FF00"}, {"pageBackgroundColor", 0}};
}

OrderedJson textBlock()
{
    return {{"id", "t1"}, {"type", "text"}, {"properties", {{"content", "<p>Ciao</p>"}}}, {"children", OrderedJson::array()}};
}

}

TEST(MessagePreviewDialogTest, parseColorReadsIntegersTextAndTransparency)
{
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
        ASSERT_EQ(color.has_value(), c.expected.has_value());
        if (color) {
            EXPECT_EQ(color->rgba(), *c.expected);
        }
    }
}

TEST(PreviewCardGeometryTest, pagePropertiesGiveWidthCornersAndShadowPerView)
{
    const auto desktop650 = PreviewCardGeometry::compute({}, std::nullopt, pageProps(1), false);
    EXPECT_EQ(desktop650.width, 650);
    EXPECT_EQ(desktop650.radius, 20);
    EXPECT_EQ(desktop650.shadowDepth, 10);
    EXPECT_EQ(desktop650.borderColor.rgba(), 0xFF00FF00u);
    const auto phone = PreviewCardGeometry::compute({}, std::nullopt, pageProps(1), true);
    EXPECT_EQ(phone.width, 375);
    EXPECT_EQ(phone.shadowDepth, 4);
    const auto full = PreviewCardGeometry::compute({}, std::nullopt, pageProps(2), false);
    EXPECT_TRUE(full.isFullWidth());
    const QString css = full.styleSheet({});
    EXPECT_TRUE(css.contains(QLatin1String("border-radius: 0 !important; box-shadow: none")));
    // Transparent page and card surfaces take the light theme's colours.
    const auto themed = PreviewCardGeometry::compute({}, std::nullopt, pageProps(0), false).themed(false, false);
    EXPECT_EQ(themed.pageBackground.rgba(), 0xFFF1F5F9u);
    auto transparentCard = pageProps(0);
    transparentCard["containerBgColor"] = "transparent";
    EXPECT_EQ(PreviewCardGeometry::fromPageProps(transparentCard, false).themed(false, false).background.rgba(),
              0xFFFFFFFFu);
}

TEST(PreviewCardGeometryTest, htmlAloneGivesTheSameCardAsItsPageProperties)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        OrderedJson props = pageProps(mode);
        props["pageBackgroundColor"] = "#FFEEDDCC";
        OrderedJson document = {{"v", 2}, {"pageProps", props}, {"blocks", {textBlock()}}};
        const QString json = QString::fromStdString(document.dump());
        const QString html = EmailHtmlGenerator::buildHtmlFromJson(json);
        ASSERT_FALSE(html.isEmpty());
        for (bool mobile : {false, true}) {
            const auto fromProps = PreviewCardGeometry::compute(html, json, std::nullopt, mobile);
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
    EXPECT_EQ(plain.width, 600);
    EXPECT_EQ(plain.radius, 6);
    EXPECT_EQ(plain.shadowDepth, 8);
    EXPECT_EQ(plain.borderColor.rgba(), 0xFFAABBCCu);
    EXPECT_EQ(plain.pageBackground.rgba(), 0xFF102030u);
    EXPECT_TRUE(PreviewCardGeometry::fromHtml(QStringLiteral("<table width=\"100%\">"), false).isFullWidth());
    EXPECT_EQ(PreviewCardGeometry::fromHtml(QStringLiteral("<p>x</p>"), false).shadowDepth, 0);
}

TEST(EmailPreviewCardTest, drawsTheMailScaledToANarrowSpaceAndShowsTheEmptyText)
{
    EmailPreviewCard card;
    card.resize(300, 400);
    card.show();
    card.render({QStringLiteral("  "), std::nullopt, std::nullopt, false, {}});
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(card.findChild<QLabel *>(QStringLiteral("emptyPreviewText"))->text(), QStringLiteral("Nessun messaggio selezionato."));

    QSignalSpy loaded(&card, &EmailPreviewCard::loadFinished);
    const QString html = QStringLiteral("<html><head></head><body><div data-type=\"email-card\" data-width=\"600\">"
                                        "<a href=\"https://example.invalid/\">Ciao</a></div></body></html>");
    card.render({html, std::nullopt, std::nullopt, false, {}});
    ASSERT_TRUE(loaded.wait(15000));
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    EXPECT_DOUBLE_EQ(card.scale(), 0.5);
    EXPECT_DOUBLE_EQ(card.view()->zoomFactor(), 0.5);
    // The document is served from the mail scheme with the card's style sheet in its head.
    EXPECT_EQ(card.view()->url().scheme(), QStringLiteral("corvane-mail"));
    const QString composed = EmailPreviewCard::composeDocument(html, card.cardGeometry(), {});
    EXPECT_LT(composed.indexOf(QLatin1String("<style>")), composed.indexOf(QLatin1String("</head>")));
    // A link cannot move the page away from the e-mail.
    EXPECT_FALSE(static_cast<MailWebPage *>(card.view()->page())
                     ->acceptNavigationRequest(QUrl(QStringLiteral("https://example.invalid/")),
                                               QWebEnginePage::NavigationTypeLinkClicked, true));
}

TEST(MessagePreviewDialogTest, aWindowTallerThanTheScreenStillGivesADialogWithoutOuterScrollBar)
{
    // The window asks for a body taller than the (800 x 600) test screen holds.
    QWidget window;
    window.resize(1400, 1000);
    MessagePreviewDialog::Inputs inputs;
    inputs.html = EmailHtmlGenerator::buildHtmlFromJson(
        QString::fromStdString(OrderedJson{{"v", 2}, {"pageProps", pageProps(0)}, {"blocks", {textBlock()}}}.dump()));
    MessagePreviewDialog dialog(inputs, &window);
    dialog.show();
    const QRect screen = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.height(), screen.height());
    auto *body = dialog.findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->verticalScrollBar()->isVisible());
    EXPECT_GE(dialog.card()->height(), 150);
}
