// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_tools/ai_service_client.h"

#include "core/foundation/setting_keys.h"
#include "core/foundation/setting_text.h"
#include "core/l10n/i18n.h"
#include "core/message_tools/message_tools_settings.h"
#include "core/services/auth_service.h"

// Gives the AI services what they share: the address of a call, the authenticated headers, the
// POST itself and the reading of the reply's common members. A caller takes the address from
// urlOf, awaits headers, hands both to post, passes the decoded body to updateTokens, and then
// lets isSuccessReply and replyErrorText decide the outcome. No state of a call is kept between
// these steps, so the caller carries the address and headers along itself.
QUrl AiServiceClient::baseUrlFromPreferences()
{
    using namespace MessageToolsSettings;
    return QUrl(settingText(SettingKeys::aiServiceBaseUrl, QString::fromLatin1(kAiBaseUrl)).trimmed());
}

AiServiceClient::AiServiceClient(std::function<QUrl()> baseUrl, HttpClient &http, AuthService &auth)
    : m_baseUrl(std::move(baseUrl))
    , m_http(http)
    , m_auth(auth)
{
}

QString AiServiceClient::urlOf(const QString &path) const
{
    // Service paths begin with a slash, so the base gives up all of its own: a base ending in "//"
    // joined with "/api/x" has a single slash between them.
    QString base = m_baseUrl().toString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + path;
}

QCoro::Task<HttpHeaders> AiServiceClient::headers()
{
    HttpHeaders headers{{QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}};
    headers += co_await m_auth.getAiAuthHeaders();
    co_return headers;
}

QCoro::Task<HttpResponse> AiServiceClient::post(QString url, HttpHeaders headers, OrderedJson body, int timeoutMs,
                                                QPointer<const QObject> abortWith)
{
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(url);
    request.headers = std::move(headers);
    request.body = Json::dump(body);
    request.timeoutMs = timeoutMs;
    request.abortWith = abortWith;
    co_return co_await m_http.send(std::move(request));
}

void AiServiceClient::updateTokens(const QByteArray &trimmedBody)
{
    m_auth.updateAiTokensFromResponse(trimmedBody);
}

QString AiServiceClient::replyErrorText(const OrderedJson &reply, const QString &fallback)
{
    if (reply.is_object()) {
        // A "message_key" that is not a string does not end the search: "message" is tried next,
        // then the fallback.
        if (const auto key = reply.find("message_key"); key != reply.end() && key->is_string()) {
            TrArgs args;
            if (const auto params = reply.find("message_params"); params != reply.end() && params->is_object()) {
                // A null parameter fills its placeholder with empty text instead of the word
                // "null"; a number 3 becomes "3".
                for (auto it = params->begin(); it != params->end(); ++it)
                    args.append({Json::qstr(it.key()), it->is_null() ? QString() : textOf(*it)});
            }
            return I18n::tr(Json::qstr(key->get<std::string>()), args);
        }
        if (const auto message = reply.find("message"); message != reply.end() && !message->is_null())
            return I18n::tr(textOf(*message));
    }
    return fallback;
}

bool AiServiceClient::isSuccessReply(int status, const OrderedJson &reply)
{
    if (status != 200 || !reply.is_object())
        return false;
    // The type test must precede get, which cannot read a string out of a number or a boolean.
    const auto it = reply.find("status");
    return it != reply.end() && it->is_string() && it->get<std::string>() == "success";
}

QString AiServiceClient::languageCode()
{
    return I18n::instance().currentLanguage().languageCode;
}

QString AiServiceClient::textOf(const OrderedJson &value)
{
    // Dumping a string would add quotes and escapes to it, so only the other types go through the
    // JSON writer.
    if (value.is_string())
        return Json::qstr(value.get<std::string>());
    return QString::fromUtf8(Json::dump(value));
}
