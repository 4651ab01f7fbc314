// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/canvas_pictures.h"

#include "core/foundation/log.h"
#include "core/net/http_client.h"

#include <QCoroFuture>
#include <QPointer>
#include <QtConcurrent>

namespace {

// Runs on a worker thread, started by load(), so it works on a QImage; a QPixmap belongs to the
// GUI thread. Bytes that hold no readable picture give a null image, whose sides are 0: it skips
// the scaling, and finish() turns it into the failed state.
QImage decodePicture(const QByteArray &bytes)
{
    QImage image = QImage::fromData(bytes);
    // Only shrinks, and keeps the proportions: 3200 x 1000 becomes 1600 x 500, while 300 x 200
    // stays as it is.
    if (image.width() > CanvasPictures::maxSide || image.height() > CanvasPictures::maxSide)
        image = image.scaled(CanvasPictures::maxSide, CanvasPictures::maxSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation);
    return image;
}

}

QCoro::Task<QByteArray> HttpPictureSource::fetch(QUrl url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        co_return QByteArray();
    HttpRequest request = HttpRequest::get(url);
    request.timeoutMs = timeoutMs;
    request.maxBodyBytes = maxBytes;
    // Started apart from the co_await: GCC 12 destroys a temporary argument there twice.
    QCoro::Task<HttpResponse> sending = m_http.send(std::move(request));
    const HttpResponse response = co_await std::move(sending);
    if (!response.isSuccess()) {
        Log::dev(QStringLiteral("Canvas picture not loaded: %1")
                     .arg(response.errorText.isEmpty() ? QString::number(response.status) : response.errorText));
        co_return QByteArray();
    }
    co_return response.body;
}

CanvasPictures::CanvasPictures(PictureSource &source, QObject *parent)
    : QObject(parent)
    , m_source(source)
{
}

std::optional<QByteArray> CanvasPictures::dataUrlBytes(const std::string &url)
{
    // For "data:image/png;base64,AAEC" the comma is at 21 of 26 characters, so the text is the
    // last 4 and decodes to 3 bytes. Without a comma the whole string is taken as Base64.
    // fromRawData() does not copy, so `url` must outlive `text`.
    const size_t comma = url.rfind(',');
    const QByteArray text = QByteArray::fromRawData(url.data() + (comma == std::string::npos ? 0 : comma + 1),
                                                    qsizetype(url.size() - (comma == std::string::npos ? 0 : comma + 1)));
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(*decoded);
}

CanvasPictures::State CanvasPictures::state(const QString &blockId, const std::string &url)
{
    auto it = m_entries.find(blockId);
    if (it != m_entries.end() && it->url == url)
        return it->state;
    if (it == m_entries.end())
        it = m_entries.insert(blockId, Entry());
    *it = Entry();
    it->url = url;
    // One counter serves all blocks, so no two loads share a number. If a block gets picture A (1)
    // and then B (2), the late answer for A carries 1, no longer matches the entry and is dropped
    // in finish().
    it->generation = ++m_generation;
    ++m_pending;
    ++m_started;
    // The coroutine runs at once up to its first real wait, so undecodable data can reach finish()
    // inside this call. The caller still gets `loading` and learns the outcome at the layout that
    // follows pictureReady.
    load(blockId, it->generation, url);
    return State::loading;
}

QCoro::Task<> CanvasPictures::load(QString blockId, quint64 generation, std::string url)
{
    // This object can be destroyed while the coroutine waits, so members are touched after a wait
    // only if `self` is still set.
    QPointer<CanvasPictures> self(this);
    QImage image;
    try {
        QByteArray bytes;
        if (url.rfind("data:image", 0) == 0) {
            if (auto decoded = dataUrlBytes(url))
                bytes = std::move(*decoded);
        } else {
            QCoro::Task<QByteArray> fetching = m_source.fetch(QUrl(QString::fromStdString(url)));
            bytes = co_await std::move(fetching);
        }
        if (!bytes.isEmpty()) {
            QFuture<QImage> decoding = QtConcurrent::run(decodePicture, bytes);
            image = co_await decoding;
        }
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("Canvas picture not loaded: ") + QString::fromUtf8(e.what()));
    }
    if (self)
        finish(blockId, generation, std::move(image));
}

void CanvasPictures::finish(const QString &blockId, quint64 generation, QImage image)
{
    // Counted down before the generation test, because an outdated load was counted in state()
    // too.
    --m_pending;
    auto it = m_entries.find(blockId);
    if (it == m_entries.end() || it->generation != generation)
        return; // the block was given another picture meanwhile
    it->state = image.isNull() ? State::failed : State::ready;
    it->image = std::move(image);
    // Queued: a picture that fails at once finishes inside the layout that asked for it.
    QMetaObject::invokeMethod(this, &CanvasPictures::pictureReady, Qt::QueuedConnection);
}

QImage CanvasPictures::image(const QString &blockId) const
{
    const auto it = m_entries.constFind(blockId);
    return it == m_entries.cend() ? QImage() : it->image;
}

QPixmap CanvasPictures::scaled(const QString &blockId, const QSize &size, Qt::AspectRatioMode mode)
{
    auto it = m_entries.find(blockId);
    if (it == m_entries.end() || it->image.isNull() || size.isEmpty())
        return {};
    // Compares the size asked for, not the pixmap's own: a 1600 x 800 picture fitted into 300 x
    // 300 gives 300 x 150, which would never match the request and would be scaled again at each
    // call.
    if (it->scaledSize != size || it->scaledMode != mode || it->scaled.isNull()) {
        it->scaled = QPixmap::fromImage(it->image.scaled(size, mode, Qt::SmoothTransformation));
        it->scaledSize = size;
        it->scaledMode = mode;
    }
    return it->scaled;
}
