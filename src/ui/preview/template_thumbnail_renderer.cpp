// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/template_thumbnail_renderer.h"

#include "ui/preview/email_preview_card.h"
#include "ui/preview/mail_web_engine.h"
#include "ui/preview/mail_web_view.h"
#include "ui/theme/app_theme.h"

#include <QCryptographicHash>

namespace {

// The engine's first frames after a load are still empty: a picture counts as drawn once it
// holds more than one colour (the card always differs from the page around it).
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

constexpr int pollMs = 16;
constexpr int maxAttempts = 150; // about 2.5 s, then the picture is kept as it is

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
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &TemplateThumbnailRenderer::tryGrab);
}

QByteArray TemplateThumbnailRenderer::keyOf(const QString &html, const std::optional<QString> &documentJson)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(html.toUtf8());
    if (const auto props = PreviewCardGeometry::pagePropsOf(documentJson))
        hash.addData(QByteArray::fromStdString(props->dump()));
    hash.addData(AppTheme::current().name.toUtf8());
    return hash.result().toHex();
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
        m_card = new EmailPreviewCard;
        m_card->setAttribute(Qt::WA_DontShowOnScreen);
        m_card->resize(boxSize);
        m_card->show();
        MailWebEngine::deleteBeforeShutdown(m_card);
        connect(m_card, &EmailPreviewCard::loadFinished, this, &TemplateThumbnailRenderer::onLoaded);
    }
    m_card->render({m_current->html, m_current->documentJson, std::nullopt, false, QMargins(40, 32, 40, 0)});
    // The engine slows down pages it believes hidden; this one is drawn only to be grabbed.
    m_card->view()->page()->setVisible(true);
    if (m_card->isEmpty())
        finish(m_card->grab().toImage());
}

void TemplateThumbnailRenderer::onLoaded()
{
    if (!m_current)
        return;
    m_attempts = 0;
    m_poll.start();
}

void TemplateThumbnailRenderer::tryGrab()
{
    QImage image = m_card->grab().toImage();
    if (isPainted(image) || ++m_attempts >= maxAttempts)
        finish(std::move(image));
}

void TemplateThumbnailRenderer::finish(QImage image)
{
    m_poll.stop();
    const Job job = *m_current;
    m_current.reset();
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
