// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/foundation/json.h"
#include "core/l10n/i18n.h"
#include "core/services/unsubscribe_counts.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class HttpClient;

struct StatSyncOptions
{
    // The tracking server; unset: the setting shared with the tracking links, read per request.
    std::optional<QString> baseUrl;
    // For the whole exchange of one request.
    int timeoutMs = 60000;
};

// Brings what the tracking server collected into the database: subscriptions made through the
// embeddable form, unsubscribes and tracking revocations, and the opens and clicks of a campaign.
// Each reply is applied in one transaction, so a reply that fails half-way changes nothing.
//
// Callers: the background services (subscriptions and unsubscribes hourly, reads every four hours,
// once per tracking identity), the subscription settings dialog and the campaigns screen.
class StatSyncService
{
public:
    static StatSyncService &instance();
    StatSyncService(DbHelper &helper, HttpClient &http, StatSyncOptions options = {});

    // The number of subscriptions applied.
    QCoro::Task<int> syncSubscriptions(QString userGuid);
    QCoro::Task<UnsubscribeCounts> syncUnsubscribes(QString userGuid);
    // The number of recipient rows changed.
    QCoro::Task<int> syncCampaignReads(qint64 campaignId, QString userGuid, QString campaignGuid);

private:
    enum class Feed { Subscriptions, Unsubscribes, Reads };
    // The feed's failure message, given the text form of the cause as {error}.
    using FailureText = QString (*)(const TrArgs &);
    // Fetches one feed and applies it; every failure is raised with the feed's own message.
    template<typename T>
    QCoro::Task<T> syncFeed(Feed feed, OrderedJson body, FailureText failureText,
                            std::function<T(const OrderedJson &)> apply);
    // Posts the request and returns the reply once it passed the feed's success test; throws the
    // inner error otherwise.
    QCoro::Task<OrderedJson> fetch(Feed feed, QString path, OrderedJson body);
    QString baseUrl() const;

    int applySubscriptions(const OrderedJson &list);
    UnsubscribeCounts applyUnsubscribes(const OrderedJson &unsubscribes, const OrderedJson &contactGuids);
    int applyReads(qint64 campaignId, const OrderedJson &reads, const OrderedJson &clicks);
    qint64 subscriptionFolder(DbConnection &db, const QString &key);

    DbHelper &m_helper;
    HttpClient &m_http;
    StatSyncOptions m_options;
};
