// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_tools/ai_text_assistant_service.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "core/services/ai_debug_log.h"

namespace {

// Sends one assistant action to the AI service and turns the reply into variants, a result text or
// an error. The coroutine awaits the headers and the POST, decodes the body, updates the token
// balance, and only then asks whether the reply is a success. Exceptions thrown along the way meet
// in one catch block, which logs them and starts a new outcome holding just the error. A decoded
// reply that is no success raises nothing: its own message becomes the error text. The label heads
// the log blocks.
const QString label = QStringLiteral("ai_text_assistant");

QList<AiVariant> readVariants(const OrderedJson &reply)
{
    QList<AiVariant> variants;
    const auto list = reply.find("variants");
    // A missing or null list counts as a success without variants; another type that is not a list
    // throws, and run turns that into the error text.
    if (list == reply.end() || list->is_null())
        return variants;
    if (!list->is_array())
        throw AppException(I18n::tr(QStringLiteral("Il server ha restituito delle varianti non valide.")));
    for (const OrderedJson &entry : *list) {
        // Entries that are not objects are passed over, so the result can be shorter than the
        // reply's list. An object without "text" still counts, with empty text.
        if (!entry.is_object())
            continue;
        AiVariant variant;
        const auto name = entry.find("label");
        variant.label = name != entry.end() && !name->is_null() ? AiServiceClient::textOf(*name)
                                                                 : I18n::tr(QStringLiteral("Variante"));
        const auto text = entry.find("text");
        variant.text = text != entry.end() && !text->is_null() ? AiServiceClient::textOf(*text) : QString();
        variants.append(variant);
    }
    return variants;
}

}

AiTextAssistantService::AiTextAssistantService(AiServiceClient client, int timeoutMs)
    : m_client(std::move(client))
    , m_timeoutMs(timeoutMs)
{
}

QCoro::Task<AiAssistantOutcome> AiTextAssistantService::run(QString action, QString text,
                                                            QPointer<const QObject> abortWith)
{
    AiAssistantOutcome outcome;
    // Declared ahead of the try because the catch block logs it too.
    const QString url = m_client.urlOf(path);
    try {
        const HttpHeaders headers = co_await m_client.headers();
        OrderedJson body = OrderedJson::object();
        body["action"] = Json::str(action);
        body["text"] = Json::str(text);
        body["lang"] = Json::str(AiServiceClient::languageCode());

        const HttpResponse response = co_await m_client.post(url, headers, std::move(body), m_timeoutMs, abortWith);
        // The network's own error text goes to the log only; the exception carries a general
        // message for the user. The catch block then logs that message as a second block.
        if (!response.received()) {
            AiDebugLog::exception(label + QStringLiteral(" (chiamata HTTP)"), url, response.errorText, QString());
            throw AppException(I18n::tr(
                QStringLiteral("Il servizio AI non è raggiungibile in questo momento. Riprova tra poco.")));
        }
        // Logging does not end the run: an error status may still bring a JSON body whose message
        // is worth showing.
        if (!AiDebugLog::isSuccess(response))
            AiDebugLog::response(label, url, headers, response);

        const QByteArray trimmed = response.body.trimmed();
        if (trimmed.isEmpty())
            throw AppException(I18n::tr(QStringLiteral("Il server ha restituito una risposta vuota.")));
        const std::optional<OrderedJson> reply = Json::tryParse(trimmed);
        if (!reply)
            throw AppException(
                I18n::tr(QStringLiteral("Il server non ha risposto correttamente. Riprova tra qualche istante.")));
        // Placed before the success test so that a refused action also refreshes the balance.
        // Empty or undecodable bodies have thrown by now.
        m_client.updateTokens(trimmed);

        if (AiServiceClient::isSuccessReply(response.status, *reply)) {
            if (action == AiActions::variants) {
                outcome.variants = readVariants(*reply);
            } else {
                // Serves every action other than "variants". A missing or null text gives an empty
                // result, not an error.
                const auto result = reply->find("result_text");
                outcome.resultText =
                    result != reply->end() && !result->is_null() ? AiServiceClient::textOf(*result).trimmed() : QString();
            }
            co_return outcome;
        }
        outcome.error = AiServiceClient::replyErrorText(
            *reply, I18n::tr(QStringLiteral("Errore durante la generazione AI (HTTP {code})."),
                             {{QStringLiteral("code"), QString::number(response.status)}}));
    } catch (...) {
        const QString error = AppException::textOf(std::current_exception());
        AiDebugLog::exception(label, url, error, QString());
        // The outcome starts afresh so that an error never travels with a partial result. The
        // "Exception: " prefix is cut from a copy, after the log has received the full text.
        outcome = {};
        outcome.error = I18n::tr(QStringLiteral("Errore durante l'elaborazione: {error}"),
                                 {{QStringLiteral("error"), QString(error).remove(QStringLiteral("Exception: "))}});
    }
    co_return outcome;
}
