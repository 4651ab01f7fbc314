// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/template_thumbnail_renderer.h"

#include "core/mail/email_html_generator.h"
#include "ui/preview/email_preview_card.h"
#include "ui/preview/mail_web_engine.h"
#include "ui/preview/mail_web_view.h"
#include "ui/theme/app_theme.h"

#include <QChildEvent>
#include <QCryptographicHash>

namespace {

// A frame counts as drawn once it holds more than one colour (the card always differs from
// the page around it); the engine's first frames of a new document are a plain fill.
bool isPainted(const QImage &image)
{
    if (image.isNull())
        return false;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRgb first = rgb.pixel(0, 0);
    for (int y = 0; y < rgb.height(); y += 4) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); x += 4)
            if (line[x] != first)
                return true;
    }
    return false;
}

// A document that never shows a drawn frame is kept as it is after this long.
constexpr int giveUpMs = 4000;
// Documents prepared for the grid; past this many (edits pile up) the table starts again.
constexpr int maxDocuments = 2000;

QByteArray contentKeyOf(const QString &html, const std::optional<QString> &documentJson)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(html.toUtf8());
    if (const auto props = PreviewCardGeometry::pagePropsOf(documentJson))
        hash.addData(QByteArray::fromStdString(props->dump()));
    return hash.result().toHex();
}

QByteArray withTheme(const QByteArray &contentKey)
{
    return contentKey + ':' + AppTheme::current().name.toUtf8();
}

}

TemplateThumbnailRenderer &TemplateThumbnailRenderer::instance()
{
    static QPointer<TemplateThumbnailRenderer> renderer;
    if (!renderer) {
        renderer = new TemplateThumbnailRenderer;
        MailWebEngine::deleteBeforeShutdown(renderer);
    }
    return *renderer;
}

TemplateThumbnailRenderer::TemplateThumbnailRenderer()
{
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpMs);
    connect(&m_giveUp, &QTimer::timeout, this, [this] {
        if (m_current)
            finish(m_card->grab().toImage());
    });
}

QByteArray TemplateThumbnailRenderer::keyOf(const QString &html, const std::optional<QString> &documentJson)
{
    return withTheme(contentKeyOf(html, documentJson));
}

TemplateThumbnailRenderer::Document TemplateThumbnailRenderer::document(const QString &documentJson)
{
    auto found = m_documents.constFind(documentJson);
    if (found == m_documents.constEnd()) {
        if (m_documents.size() >= maxDocuments)
            m_documents.clear();
        const QString html = EmailHtmlGenerator::buildHtmlFromJson(documentJson);
        found = m_documents.insert(documentJson, {html, contentKeyOf(html, documentJson)});
    }
    return {found->html, withTheme(found->contentKey)};
}

std::optional<QImage> TemplateThumbnailRenderer::cached(const QByteArray &key) const
{
    const auto found = m_cache.constFind(key);
    return found == m_cache.constEnd() ? std::nullopt : std::optional<QImage>(*found);
}

void TemplateThumbnailRenderer::schedule(const QList<Job> &jobs)
{
    m_queue.clear();
    for (const Job &job : jobs)
        if (!m_cache.contains(job.key) && !(m_current && m_current->key == job.key))
            m_queue.append(job);
    if (!m_current)
        startNext();
}

void TemplateThumbnailRenderer::startNext()
{
    if (m_queue.isEmpty())
        return;
    m_current = m_queue.takeFirst();
    if (!m_card) {
        // Never mapped, yet painted like a shown window: the engine draws into it normally.
        m_card = new EmailPreviewCard;
        m_card->setAttribute(Qt::WA_DontShowOnScreen);
        m_card->resize(boxSize);
        m_card->view()->installEventFilter(this);
        m_card->show();
        MailWebEngine::deleteBeforeShutdown(m_card);
        connect(m_card, &EmailPreviewCard::loadFinished, this, &TemplateThumbnailRenderer::onLoaded);
    }
    m_loaded = false;
    m_giveUp.start();
    m_card->render({m_current->html, m_current->documentJson, std::nullopt, false, QMargins(40, 32, 40, 0)});
    if (m_card->isEmpty())
        finish(m_card->grab().toImage());
}

void TemplateThumbnailRenderer::onLoaded()
{
    if (!m_current)
        return;
    m_loaded = true;
    checkFrame();
}

// The engine hands each new document a new drawing surface inside the view; every frame it
// delivers repaints that surface. A frame painted after the load is checked from the event
// loop (not inside the paint), and the first one that shows the e-mail becomes the picture.
bool TemplateThumbnailRenderer::eventFilter(QObject *watched, QEvent *event)
{
    if (m_card && watched == m_card->view() && event->type() == QEvent::ChildAdded) {
        if (QObject *child = static_cast<QChildEvent *>(event)->child(); child->isWidgetType())
            child->installEventFilter(this);
    } else if (event->type() == QEvent::Paint && m_loaded && !m_grabbing && !m_checkQueued) {
        m_checkQueued = true;
        QMetaObject::invokeMethod(this, &TemplateThumbnailRenderer::checkFrame, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void TemplateThumbnailRenderer::checkFrame()
{
    m_checkQueued = false;
    if (!m_current || !m_loaded)
        return;
    m_grabbing = true;
    QImage image = m_card->grab().toImage();
    m_grabbing = false;
    // Equal to the last picture: the engine still shows the previous document.
    if (isPainted(image) && image != m_previous)
        finish(std::move(image));
}

void TemplateThumbnailRenderer::finish(QImage image)
{
    m_giveUp.stop();
    m_loaded = false;
    const Job job = *m_current;
    m_current.reset();
    m_previous = image;
    image = image.scaledToWidth(storedWidth, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    m_cache.insert(job.key, image);
    Q_EMIT thumbnailReady(job.key, image);
    // The next load starts from the event loop, not from inside this signal's receivers.
    QTimer::singleShot(0, this, [this] {
        if (!m_current)
            startNext();
        // Idle: the hidden view goes, with its memory; the pictures stay.
        if (!m_current && m_card)
            m_card->deleteLater();
    });
}
