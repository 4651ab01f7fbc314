// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/preview/template_thumbnail_renderer.h"

#include "core/mail/email_html_generator.h"
#include "ui/preview/email_preview_card.h"
#include "ui/preview/mail_web_engine.h"
#include "ui/preview/mail_web_view.h"
#include "ui/theme/app_theme.h"

#include <QChildEvent>
#include <QCryptographicHash>
#include <QPainter>

namespace {

// Each load marks its frames with its own pair of opposite hues: a frame still showing the
// document before, or the engine's plain fill before the first paint, does not hold both.
std::pair<QColor, QColor> markerColors(int load)
{
    const int hue = (load * 47) % 360;
    return {QColor::fromHsv(hue, 255, 255), QColor::fromHsv((hue + 180) % 360, 255, 255)};
}

bool near(QRgb pixel, const QColor &color)
{
    constexpr int tolerance = 24;
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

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
    connect(&m_giveUp, &QTimer::timeout, this, &TemplateThumbnailRenderer::giveUp);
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
    m_attempts.clear();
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
        // The card makes the engine's drawing surface before it is shown (see EmailPreviewCard),
        // which keeps the toolkit from ever putting this window on screen.
        m_card = new EmailPreviewCard;
        m_card->setScrollBarEnabled(false);
        m_card->setAttribute(Qt::WA_DontShowOnScreen);
        m_card->resize(boxSize);
        m_cardView = m_card->view();
        m_cardView->installEventFilter(this);
        for (QObject *child : m_card->view()->children())
            if (child->isWidgetType())
                child->installEventFilter(this);
        m_card->show();
        MailWebEngine::deleteBeforeShutdown(m_card);
        connect(m_card, &EmailPreviewCard::loadFinished, this, &TemplateThumbnailRenderer::onLoaded);
    }
    m_loaded = false;
    m_marker = markerColors(++m_loads);
    m_giveUp.start(m_giveUpInterval * (1 << m_attempts.value(m_current->key)));
    m_card->setFrameMarker(m_marker);
    m_card->render({m_current->html, m_current->documentJson, std::nullopt, false, QMargins(40, 32, 40, 0)});
    if (m_card->isEmpty())
        finish(m_card->grab().toImage());
}

void TemplateThumbnailRenderer::onLoaded(bool ok)
{
    if (!m_current || !ok)
        return;
    m_loaded = true;
    checkFrame();
}

// The engine hands each new document a new drawing surface inside the view; every frame it
// delivers repaints that surface. A frame painted after the load is checked from the event
// loop (not inside the paint), and the first one that shows the e-mail becomes the picture.
bool TemplateThumbnailRenderer::eventFilter(QObject *watched, QEvent *event)
{
    // Compared as a plain object: the view's last events come while the card is being destroyed,
    // when neither the card nor the view may be used as what they were.
    if (watched == m_cardView.data() && event->type() == QEvent::ChildAdded) {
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
    if (showsCurrentDocument(image))
        finish(std::move(image));
}

// True when the frame carries this load's marks in both corners of the view: the engine can
// still deliver frames laid out for the size it last heard of (a new view's first documents
// come at its default size, their first mark in place and the e-mail out of sight). The marks
// are then painted over with the colour beside them.
bool TemplateThumbnailRenderer::showsCurrentDocument(QImage &image) const
{
    if (image.isNull())
        return false;
    const MailWebView *view = m_card->view();
    const double ratio = image.devicePixelRatio();
    const QSizeF marker = QSizeF(EmailPreviewCard::frameMarkerSize) * view->zoomFactor();
    const QRectF start(QPointF(view->mapTo(m_card, QPoint())), marker);
    QRectF end(QPointF(), marker);
    end.moveBottomRight(view->mapTo(m_card, QPoint(view->width(), view->height())));
    const auto pixelAt = [&](QPointF at) {
        const QPoint pixel = (at * ratio).toPoint();
        return image.rect().contains(pixel) ? image.pixel(pixel) : QRgb(0);
    };
    const auto marked = [&](const QRectF &mark) {
        const double y = mark.center().y();
        return near(pixelAt({mark.left() + mark.width() / 4, y}), m_marker.first)
            && near(pixelAt({mark.right() - mark.width() / 4, y}), m_marker.second);
    };
    if (!marked(start) || !marked(end))
        return false;
    const QColor besideStart = pixelAt({start.right() + 1, start.center().y()});
    const QColor besideEnd = pixelAt({end.left() - 1, end.center().y()});
    QPainter painter(&image);
    painter.fillRect(start.adjusted(0, 0, 1, 1), besideStart);
    painter.fillRect(end.adjusted(-1, -1, 0, 0), besideEnd);
    return true;
}

void TemplateThumbnailRenderer::finish(QImage image)
{
    m_giveUp.stop();
    m_loaded = false;
    const Job job = *m_current;
    m_current.reset();
    image = image.scaledToWidth(storedWidth, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB888);
    m_cache.insert(job.key, image);
    Q_EMIT thumbnailReady(job.key, image);
    continueLater();
}

// No frame of the document came in time (a busy machine): nothing is kept, and the document
// goes to the back of the queue, or waits for its next scheduling after its last attempt.
void TemplateThumbnailRenderer::giveUp()
{
    if (!m_current)
        return;
    m_loaded = false;
    const Job job = *m_current;
    m_current.reset();
    if (++m_attempts[job.key] < maxAttempts)
        m_queue.append(job);
    continueLater();
}

// The next load starts from the event loop, not from inside the signal's receivers.
void TemplateThumbnailRenderer::continueLater()
{
    QTimer::singleShot(0, this, [this] {
        if (!m_current)
            startNext();
        // Idle: the hidden view goes, with its memory; the pictures stay.
        if (!m_current && m_card)
            m_card->deleteLater();
    });
}
