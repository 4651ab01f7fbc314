// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <optional>

class EmailPreviewCard;

// Pictures of e-mails for the template grid. One hidden preview card (desktop width, in a
// 680 x 1100 box) draws one e-mail after the other; each picture is kept for the life of the
// process, keyed by a hash of what it shows, so a second opening of the grid draws nothing.
class TemplateThumbnailRenderer : public QObject
{
    Q_OBJECT
public:
    static constexpr QSize boxSize{680, 1100};
    // Width the pictures are kept at (cells are at most 230 wide).
    static constexpr int storedWidth = 300;

    static TemplateThumbnailRenderer &instance();

    struct Job
    {
        QByteArray key;
        QString html;
        std::optional<QString> documentJson;
    };

    // The key of an e-mail: its HTML, its document's page properties and the theme.
    static QByteArray keyOf(const QString &html, const std::optional<QString> &documentJson);

    std::optional<QImage> cached(const QByteArray &key) const;
    // Replaces the waiting jobs by `jobs` (in that order); pictures already kept are skipped.
    void schedule(const QList<Job> &jobs);
    bool isIdle() const { return m_queue.isEmpty() && !m_current; }
    int cachedCount() const { return int(m_cache.size()); }

Q_SIGNALS:
    void thumbnailReady(const QByteArray &key, const QImage &image);

private:
    TemplateThumbnailRenderer();
    void startNext();
    void onLoaded();
    void tryGrab();
    void finish(QImage image);

    QHash<QByteArray, QImage> m_cache;
    QList<Job> m_queue;
    std::optional<Job> m_current;
    QPointer<EmailPreviewCard> m_card;
    QTimer m_poll;
    int m_attempts = 0;
};
