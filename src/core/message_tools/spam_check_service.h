// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/message_tools/message_tool_services.h"
#include "core/net/http_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

class Clock;
class DbHelper;
class UserIdentity;

struct SpamCheckOptions
{
    QUrl baseUrl;             // the spam-check service; "/filter" is posted under it
    QString trackingBaseUrl;  // its host names the unsubscribe address of the test message
    int timeoutMs = 14000;    // per attempt, for the whole exchange
    std::chrono::milliseconds retryDelay{1500};

    // The settings spam_check_base_url and tracking_base_url, each with its default.
    static SpamCheckOptions fromPreferences();
};

// Scores a message against the public spam-check service: the sender the test message
// carries, the raw RFC 5322 message built from the subject and HTML, and one POST per attempt,
// two attempts at most. Nothing is stored.
class SpamCheckService : public SpamChecker
{
public:
    // `options` is asked at every check, so changed settings count at once.
    SpamCheckService(std::function<SpamCheckOptions()> options, DbHelper &database, HttpClient &http, UserIdentity &identity,
                     Clock &clock);

    // Every sender account, ordered by configuration name; empty when they cannot be read.
    QList<SenderAccountModel> loadSenders() override;
    // The sender address proposed at opening: the first account's, else the user's own, else
    // the fallback; a display form "Name <address>" gives the address.
    QCoro::Task<QString> initialSender(QList<SenderAccountModel> senders) override;
    // The refusal shown instead of a check whose account would refuse the HTML, or nothing.
    static std::optional<QString> inlineImagesRefusal(const QString &kind, const QString &html);
    std::optional<QString> refusalFor(const QString &kind, const QString &html) const override
    {
        return inlineImagesRefusal(kind, html);
    }

    // The 22 CRLF lines of the test message at local time `now`.
    QString buildRawEmail(const QString &senderEmail, const QString &subject, const QString &html,
                          const QDateTime &now) const;
    // "Tue, 05 Mar 2024 09:07:03 +0100" for a local time.
    static QString formatRfc2822Date(const QDateTime &time);
    // Reads a reply of status 200. Throws AppException when it is not a JSON object.
    static SpamCheckResult readReply(const QByteArray &body);

    // Up to two attempts, each with a fresh message. `beforeRetry` runs before the pause that
    // precedes the second attempt.
    QCoro::Task<SpamCheckOutcome> check(QString senderEmail, QString subject, QString html,
                                        std::function<void()> beforeRetry = {}) override;

    static QString fallbackSender();
    static QString fallbackDomain();

private:
    QString unsubscribeUrl(const QString &trackingBaseUrl) const;

    std::function<SpamCheckOptions()> m_options;
    DbHelper &m_database;
    HttpClient &m_http;
    UserIdentity &m_identity;
    Clock &m_clock;
};
