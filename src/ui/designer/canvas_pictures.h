// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QUrl>
#include <memory>
#include <optional>
#include <string>

class HttpClient;

// Where the canvas gets the bytes of a picture named by an address.
class PictureSource
{
public:
    virtual ~PictureSource() = default;
    // The bytes, or nothing when the picture cannot be had.
    virtual QCoro::Task<QByteArray> fetch(QUrl url) = 0;
};

// Pictures from the web: http and https only, a total time-out and a size cap, so a slow or
// endless answer cannot hold the canvas' memory or a connection for long.
class HttpPictureSource : public PictureSource
{
public:
    static constexpr int timeoutMs = 20000;
    static constexpr qint64 maxBytes = 15 * 1024 * 1024;

    explicit HttpPictureSource(HttpClient &http)
        : m_http(http)
    {
    }
    QCoro::Task<QByteArray> fetch(QUrl url) override;

private:
    HttpClient &m_http;
};

// The pictures of the image blocks on the canvas, by block. A data URL is decoded once, and
// again only when the block is given a different one; an address is fetched once. Decoding
// runs off the event loop; `pictureReady` asks for a new layout once a picture is there.
class CanvasPictures : public QObject
{
    Q_OBJECT
public:
    enum class State { loading, ready, failed };

    // Pictures wider or taller than this are kept shrunk: the canvas never shows more.
    static constexpr int maxSide = 1600;

    explicit CanvasPictures(PictureSource &source, QObject *parent = nullptr);

    // The picture of `blockId` for `url`, started when not known yet.
    State state(const QString &blockId, const std::string &url);
    // The picture (null unless ready) and its copy at `size`, made once per size.
    QImage image(const QString &blockId) const;
    QPixmap scaled(const QString &blockId, const QSize &size, Qt::AspectRatioMode mode);
    // Decodes and fetches still running, and started since the canvas was made.
    int pending() const { return m_pending; }
    int started() const { return m_started; }

    // The bytes of a data URL: the Base64 text after its last comma; nothing when it does not decode.
    static std::optional<QByteArray> dataUrlBytes(const std::string &url);

Q_SIGNALS:
    void pictureReady();

private:
    struct Entry
    {
        std::string url;
        State state = State::loading;
        QImage image;
        QPixmap scaled;
        QSize scaledSize;
        Qt::AspectRatioMode scaledMode = Qt::IgnoreAspectRatio;
        quint64 generation = 0;
    };
    QCoro::Task<> load(QString blockId, quint64 generation, std::string url);
    void finish(const QString &blockId, quint64 generation, QImage image);

    PictureSource &m_source;
    QHash<QString, Entry> m_entries;
    quint64 m_generation = 0;
    int m_pending = 0;
    int m_started = 0;
};
