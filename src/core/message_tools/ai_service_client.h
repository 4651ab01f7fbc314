// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"
#include "core/net/http_client.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class AuthService;

// One call to the AI service: a JSON POST under the service's base address, with the
// installation headers. Shared by the text assistant and the newsletter generator.
class AiServiceClient
{
public:
    // The base address from the setting ai_service_base_url (default: the service's own).
    static QUrl baseUrlFromPreferences();

    // `baseUrl` is asked at every call, so a changed setting counts at once.
    AiServiceClient(std::function<QUrl()> baseUrl, HttpClient &http, AuthService &auth);

    struct Exchange
    {
        QString url;
        HttpHeaders sentHeaders;
        HttpResponse response;
    };

    QString urlOf(const QString &path) const;
    // "Content-Type: application/json" then the installation headers. May throw like the
    // identity lookup does.
    QCoro::Task<HttpHeaders> headers();
    // Never throws for a network failure: the response says it. `abortWith` cuts the call off
    // when it is destroyed.
    QCoro::Task<HttpResponse> post(QString url, HttpHeaders headers, OrderedJson body, int timeoutMs,
                                   QPointer<const QObject> abortWith);

    // Hands a decoded reply to the token balance.
    void updateTokens(const QByteArray &trimmedBody);

    // The error of a reply that is no success, the first rule that applies: the translated
    // "message_key" with its "message_params", the translated "message", else `fallback`
    // (already translated).
    static QString replyErrorText(const OrderedJson &reply, const QString &fallback);
    // status == 200, an object, and "status" equal to "success".
    static bool isSuccessReply(int status, const OrderedJson &reply);
    // The code of the current interface language, sent as "lang".
    static QString languageCode();
    // The text form of a JSON value: a string as it is, anything else as JSON text.
    static QString textOf(const OrderedJson &value);

private:
    std::function<QUrl()> m_baseUrl;
    HttpClient &m_http;
    AuthService &m_auth;
};
