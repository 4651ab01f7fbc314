// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <chrono>
#include <optional>

class EmailPreviewCard;

// Pictures of e-mails for the template grid. One preview card (desktop width, in a 680 x 1100
// box) that is never put on screen draws one e-mail after the other; each picture is kept for
// the life of the process, keyed by a hash of what it shows, so a second opening of the grid
// draws nothing. Only a frame that shows the document itself is kept: a document that gives
// none in time is tried again later and, failing that, at its next scheduling.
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

    // A stored template document made ready for the grid: its e-mail HTML and its picture key.
    struct Document
    {
        QString html;
        QByteArray key;
    };

    // The key of an e-mail: its HTML, its document's page properties and the theme.
    static QByteArray keyOf(const QString &html, const std::optional<QString> &documentJson);
    // The HTML and key of a stored document, generated once per document text (an edited
    // template is a new text, so it is generated again); the key follows the current theme.
    Document document(const QString &documentJson);

    std::optional<QImage> cached(const QByteArray &key) const;
    // Replaces the waiting jobs by `jobs` (in that order); pictures already kept are skipped.
    void schedule(const QList<Job> &jobs);
    bool isIdle() const { return m_queue.isEmpty() && !m_current; }
    int cachedCount() const { return int(m_cache.size()); }

    // How long a first attempt waits for its frame; each further attempt waits twice as long.
    void setGiveUpInterval(std::chrono::milliseconds interval) { m_giveUpInterval = interval; }
    static constexpr std::chrono::milliseconds defaultGiveUpInterval{4000};
    static constexpr int maxAttempts = 3;

Q_SIGNALS:
    void thumbnailReady(const QByteArray &key, const QImage &image);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TemplateThumbnailRenderer();
    void startNext();
    void onLoaded(bool ok);
    void checkFrame();
    bool showsCurrentDocument(QImage &image) const;
    void finish(QImage image);
    void giveUp();
    void continueLater();

    struct Prepared
    {
        QString html;
        QByteArray contentKey; // without the theme
    };

    QHash<QByteArray, QImage> m_cache;
    QHash<QString, Prepared> m_documents;
    QList<Job> m_queue;
    std::optional<Job> m_current;
    QHash<QByteArray, int> m_attempts;
    QPointer<EmailPreviewCard> m_card;
    QPointer<QObject> m_cardView; // the card's web view, whose events the filter sees
    std::pair<QColor, QColor> m_marker;
    int m_loads = 0;
    QTimer m_giveUp;
    std::chrono::milliseconds m_giveUpInterval = defaultGiveUpInterval;
    bool m_loaded = false;
    bool m_checkQueued = false;
    bool m_grabbing = false;
};
