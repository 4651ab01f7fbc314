// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/json.h"
#include "core/mail/email_html_generator.h"
#include "ui/preview/template_thumbnail_renderer.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A card of one colour on a page of another, with a line of large text at its left.
TemplateThumbnailRenderer::Job jobFor(const char *card, const char *page)
{
    const OrderedJson text = {{"id", "t1"},
                              {"type", "text"},
                              {"properties", {{"content", "<p>Ciao</p>"}, {"fontSize", 60}}},
                              {"children", OrderedJson::array()}};
    const OrderedJson document = {{"v", 2},
                                  {"pageProps", {{"containerBgColor", card}, {"pageBackgroundColor", page},
                                                 {"containerShadowDepth", 0}}},
                                  {"blocks", {text}}};
    const QString json = QString::fromStdString(document.dump());
    const QString html = EmailHtmlGenerator::buildHtmlFromJson(json);
    return {TemplateThumbnailRenderer::keyOf(html, json), html, json};
}

QList<QWindow *> visibleWindows()
{
    QList<QWindow *> shown;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            shown.append(window);
    return shown;
}

}

TEST(TemplateThumbnailRendererTest, picturesAreDrawnWithoutAnyWindowShowing)
{
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    const TemplateThumbnailRenderer::Job jobs[] = {jobFor("#FF2E7D32", "#FFFFF3E0"), jobFor("#FF1565C0", "#FFFCE4EC")};
    ASSERT_TRUE(visibleWindows().isEmpty());
    QSignalSpy ready(&renderer, &TemplateThumbnailRenderer::thumbnailReady);
    renderer.schedule({jobs[0], jobs[1]});
    // Checked on every turn of the event loop until both pictures are in.
    QList<QWindow *> seen;
    while (ready.size() < 2 && ready.wait(15000))
        seen += visibleWindows();
    EXPECT_EQ(ready.size(), 2);
    seen += visibleWindows();
    EXPECT_TRUE(seen.isEmpty()) << seen.size() << " window(s) shown";
}

TEST(TemplateThumbnailRendererTest, aDocumentWithoutItsOwnFrameInTimeIsNotKeptAndIsDrawnAtItsNextScheduling)
{
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    const TemplateThumbnailRenderer::Job job = jobFor("#FF6A1B9A", "#FFE0F7FA");
    QSignalSpy ready(&renderer, &TemplateThumbnailRenderer::thumbnailReady);

    // A machine too busy to deliver any frame before the renderer gives up, on every attempt.
    renderer.setGiveUpInterval(std::chrono::milliseconds(0));
    renderer.schedule({job});
    EXPECT_TRUE(QTest::qWaitFor([&] { return renderer.isIdle(); }, 10000));
    renderer.setGiveUpInterval(TemplateThumbnailRenderer::defaultGiveUpInterval);
    EXPECT_TRUE(ready.isEmpty());
    EXPECT_FALSE(renderer.cached(job.key).has_value());

    renderer.schedule({job});
    ASSERT_TRUE(ready.wait(15000));
    EXPECT_EQ(ready.at(0).at(0).toByteArray(), job.key);
    const auto picture = renderer.cached(job.key);
    ASSERT_TRUE(picture.has_value());
    // The picture shows the document laid out in the whole box: its card right of the text (32
    // to about 116 down the 680-wide box), its page colour in the corners, where the frame's
    // marks were painted over.
    const double scale = double(picture->width()) / TemplateThumbnailRenderer::boxSize.width();
    EXPECT_EQ(picture->pixelColor(picture->width() / 2, qRound(70 * scale)).rgb(), 0xFF6A1B9Au);
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1), QPoint(picture->width() - 1, picture->height() - 1),
                                QPoint(picture->width() - 2, picture->height() - 2)})
        EXPECT_EQ(picture->pixelColor(corner).rgb(), 0xFFE0F7FAu) << corner.x() << "," << corner.y();
}

// A frame painted while a long document is still being read shows only its beginning: the
// picture comes from a frame of the whole document (here its last element covers the top).
TEST(TemplateThumbnailRendererTest, aLongDocumentIsPicturedOnlyOnceItIsReadToTheEnd)
{
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    QString html = QStringLiteral("<!DOCTYPE html><html><head></head><body>"
                                  "<p style=\"font-size: 40px; color: #202020\">Inizio</p>");
    for (int i = 0; i < 8000; ++i)
        html += QStringLiteral("<p style=\"font-size: 2px\">riga %1</p>").arg(i);
    html += QStringLiteral("<div style=\"position: absolute; left: 0; top: 0; width: 4000px; height: 600px;"
                           " background: #123456\"></div></body></html>");
    const TemplateThumbnailRenderer::Job job{TemplateThumbnailRenderer::keyOf(html, std::nullopt), html, std::nullopt};
    QSignalSpy ready(&renderer, &TemplateThumbnailRenderer::thumbnailReady);
    renderer.schedule({job});
    ASSERT_TRUE(ready.wait(30000));
    const auto picture = renderer.cached(job.key);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->pixelColor(picture->width() / 2, picture->height() / 8).rgb(), 0xFF123456u);
}
