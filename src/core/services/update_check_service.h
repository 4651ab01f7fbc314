// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

class HttpClient;

// Asks the product's version endpoint once at start-up whether a newer version exists.
// Failures are only logged; a newer version is announced through updateAvailable, which the
// interface shows as a toast with a download button.
class UpdateCheckService : public QObject
{
    Q_OBJECT
public:
    // The process's service (AppServices).
    static UpdateCheckService &instance();
    // `productSite` is the Italian product site; the endpoint is /api/v5/GetVersion.php on it.
    explicit UpdateCheckService(QUrl productSite = QUrl(defaultProductSite()), HttpClient *client = nullptr,
                                int timeoutMs = 10000);

    static QString defaultProductSite();
    QUrl endpoint() const;

    // One GET of the endpoint; never throws.
    QCoro::Task<> checkServer();
    // Announces result["latest_version"] when it is newer and not yet announced in this run.
    void check(const OrderedJson &result);

    // Compares major, minor and patch of `remote` (before any "+") with the application's version.
    static bool isNewer(const QString &remote);
    static QString downloadPageUrl();
    // Opens the download page in the browser, logging a failure.
    static void openDownloadPage();

Q_SIGNALS:
    // `message` and `actionLabel` are already translated.
    void updateAvailable(const QString &message, const QString &actionLabel);

private:
    QUrl m_productSite;
    HttpClient *m_client;
    int m_timeoutMs;
    QString m_announced;
};
