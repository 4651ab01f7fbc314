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
    // The picture shows the document: its card right of the text (32 to about 116 down the
    // 680-wide box), its page colour in the corner, where the frame's mark was painted over.
    const double scale = double(picture->width()) / TemplateThumbnailRenderer::boxSize.width();
    EXPECT_EQ(picture->pixelColor(picture->width() / 2, qRound(70 * scale)).rgb(), 0xFF6A1B9Au);
    EXPECT_EQ(picture->pixelColor(0, 0).rgb(), 0xFFE0F7FAu);
    EXPECT_EQ(picture->pixelColor(1, 1).rgb(), 0xFFE0F7FAu);
}
