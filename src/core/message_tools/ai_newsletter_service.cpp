// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_tools/ai_newsletter_service.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/l10n/i18n.h"
#include "core/mail/html_to_quill_delta.h"
#include "core/services/ai_debug_log.h"

namespace {

// Asks an AI service for a newsletter and turns the reply into mail blocks, and keeps the chosen
// tone, address and prompt in the preferences. generate() posts what requestBody() builds, parses
// the answer and hands a successful one to resultOf(), which shortens the subject and completes
// the blocks. Failures of the request, the parsing or the conversion end as error text in the
// outcome. Tones are compared by their full text, so the strings in tones() are at once the saved
// values and the switches that resultOf() acts on.
const QString label = QStringLiteral("ai_generate_newsletter");
const QString toneKey = QString::fromLatin1(SettingKeys::aiNewsletterTone);
const QString urlKey = QString::fromLatin1(SettingKeys::aiNewsletterUrl);
const QString promptKey = QString::fromLatin1(SettingKeys::aiNewsletterPrompt);

// Properties the service may write at the top of a block instead of inside "properties".
const char *const liftedKeys[] = {"content", "label", "text", "url", "bgColor", "backgroundColor", "textColor",
                                  "align", "height", "width", "alt", "borderRadius", "borderBottomWidth",
                                  "borderBottomColor", "borderBottomStyle"};

// Counts a key that holds null as present, unlike valueOf(). Defaults guarded by has() therefore
// leave an explicit null alone.
bool has(const OrderedJson &object, const char *key)
{
    return object.contains(key);
}

// Null when the key is missing or holds null. The pointer leads into `object`, so use it before
// that object changes.
const OrderedJson *valueOf(const OrderedJson &object, const char *key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// The fallback stands in for a missing or null value only. An empty text that is present does not
// trigger it.
QString textOr(const OrderedJson &object, const char *key, const QString &fallback)
{
    const OrderedJson *value = valueOf(object, key);
    return value ? AiServiceClient::textOf(*value) : fallback;
}

// A delta the designer would show as an empty text.
bool deltaMissing(const OrderedJson &properties)
{
    const OrderedJson *delta = valueOf(properties, "delta");
    if (!delta)
        return true;
    if (delta->is_string()) {
        // Three texts count as missing: a blank one, an empty list, and a list with a single line
        // break.
        const QString text = Json::qstr(delta->get<std::string>());
        return text.trimmed().isEmpty() || text == QLatin1String("[]")
            || text == QLatin1String(R"([{"insert":"\n"}])");
    }
    return delta->is_array() && delta->empty();
}

// Accepts "data" as an object or as a list, of which it takes the first element if that is an
// object. The pointer leads into `reply`, which must outlive it.
const OrderedJson *dataObject(const OrderedJson &reply)
{
    const OrderedJson *data = reply.is_object() ? valueOf(reply, "data") : nullptr;
    if (!data)
        return nullptr;
    if (data->is_object())
        return data;
    if (data->is_array() && !data->empty() && data->front().is_object())
        return &data->front();
    return nullptr;
}

}

AiNewsletterService::AiNewsletterService(AiServiceClient client, PreferencesService &preferences, Clock &clock,
                                         int timeoutMs)
    : m_client(std::move(client))
    , m_preferences(preferences)
    , m_clock(clock)
    , m_timeoutMs(timeoutMs)
{
}

const QStringList &AiNewsletterGenerator::tones()
{
    // The order matters: the first entry is the default, and promotionalTone() and informalTone()
    // pick entries 1 and 2 by position. Rewording an entry makes savedChoices() fall back to the
    // first for users who had stored the old text.
    static const QStringList list{QStringLiteral("Professionale e persuasivo"),
                                  QStringLiteral("Promozionale e accattivante"),
                                  QStringLiteral("Informale e amichevole"), QStringLiteral("Elegante ed esclusivo"),
                                  QStringLiteral("Urgente (Offerta a tempo)")};
    return list;
}

const QString &AiNewsletterGenerator::promotionalTone()
{
    return tones()[1];
}

const QString &AiNewsletterGenerator::informalTone()
{
    return tones()[2];
}

// The stored tone is used only if it is still one of tones(). Address and prompt are returned as
// stored, or empty when missing or unreadable.
AiNewsletterChoices AiNewsletterService::savedChoices() const
{
    auto read = [this](const QString &key) {
        try {
            return m_preferences.getString(key).value_or(QString());
        } catch (const std::exception &) {
            return QString(); // a hand-edited value of another kind
        }
    };
    AiNewsletterChoices choices{tones().first(), read(urlKey), read(promptKey)};
    if (const QString tone = read(toneKey); tones().contains(tone))
        choices.tone = tone;
    return choices;
}

// Stored unchecked, since savedChoices() compares it with the list when reading.
void AiNewsletterService::saveTone(const QString &tone)
{
    m_preferences.setString(toneKey, tone);
}

void AiNewsletterService::saveUrl(const QString &url)
{
    m_preferences.setString(urlKey, url.trimmed());
}

void AiNewsletterService::savePrompt(const QString &prompt)
{
    m_preferences.setString(promptKey, prompt.trimmed());
}

// The default prompt speaks of the given web page, so a caller that leaves `prompt` empty needs to
// pass `url`. Without an address the "url" key is left out rather than sent empty.
OrderedJson AiNewsletterService::requestBody(const QString &prompt, const QString &url, const QString &tone,
                                             const QString &lang)
{
    OrderedJson body = OrderedJson::object();
    body["prompt"] = Json::str(
        prompt.isEmpty() ? QStringLiteral("Crea una newsletter promozionale completa e accattivante prendendo spunto "
                                          "dai contenuti, prodotti e stile della pagina web indicata.")
                         : prompt);
    body["tone"] = Json::str(tone);
    body["lang"] = Json::str(lang);
    if (!url.isEmpty())
        body["url"] = Json::str(url);
    return body;
}

// Strips spaces and surrounding quotes, then limits the subject to 48 characters, at a word
// boundary if there is a suitable one.
QString AiNewsletterService::cleanSubject(const QString &subject)
{
    static const QString quotes = QStringLiteral("\"\u201C\u201D\u00AB\u00BB");
    static const QString endings = QStringLiteral(",.:;-\u2013\u2014");
    QString text = subject.trimmed();
    while (!text.isEmpty() && quotes.contains(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && quotes.contains(text.back()))
        text.chop(1);
    // Trims again for spaces that stood just inside the quotes.
    text = text.trimmed();
    if (text.size() <= 48)
        return text;
    text.truncate(48);
    // With the last space at index 41, the text is cut to 41 characters. If the only space is at
    // index 5, cutting there would leave too little, so the 48 characters stay and a word may be
    // split.
    if (const qsizetype space = text.lastIndexOf(QLatin1Char(' ')); space >= 20)
        text.truncate(space);
    text = text.trimmed();
    // Runs only after a cut, so a short subject keeps its full stop. Removing the dash from
    // "Offerte estive -" leaves a space at the end, hence the last trim.
    while (!text.isEmpty() && endings.contains(text.back()))
        text.chop(1);
    return text.trimmed();
}

// A reply without usable data still gives a result, with the default subject and no blocks. Blocks
// that are not a list throw, and generate() turns that into its error text.
AiNewsletterResult AiNewsletterService::resultOf(const OrderedJson &reply, const QString &tone) const
{
    AiNewsletterResult result;
    result.tone = tone;
    result.hasContainer = tone != informalTone();
    const OrderedJson *data = dataObject(reply);
    result.subject = cleanSubject(data ? textOr(*data, "subject", I18n::tr(QStringLiteral("Nuova Newsletter")))
                                       : I18n::tr(QStringLiteral("Nuova Newsletter")));
    const OrderedJson *blocks = data ? valueOf(*data, "blocks") : nullptr;
    if (!blocks)
        return result;
    if (!blocks->is_array())
        throw AppException(I18n::tr(QStringLiteral("Il server ha restituito dei blocchi non validi.")));

    // The index counts skipped elements too, because it becomes part of the generated ids below.
    for (qsizetype i = 0; i < qsizetype(blocks->size()); ++i) {
        const OrderedJson &element = (*blocks)[size_t(i)];
        if (!element.is_object())
            continue;
        const QString type = textOr(element, "type", BlockType::text);
        const OrderedJson *given = valueOf(element, "properties");
        OrderedJson properties = given && given->is_object() ? *given : OrderedJson::object();
        for (const char *key : liftedKeys) {
            // A value inside "properties" wins over one at the top of the block. The top one is
            // lifted only where the inner one is missing or null.
            if (has(element, key) && !valueOf(properties, key))
                properties[key] = element.at(key);
        }

        if (type == BlockType::image) {
            // The promotional tone drops image blocks whatever their address.
            if (tone == promotionalTone())
                continue;
            const QString url = textOr(properties, "url", QString()).trimmed();
            // Relative addresses and data URLs fail the prefix test, and their blocks are left out
            // of the result.
            if (url.isEmpty() || !url.startsWith(QLatin1String("http")) || url.contains(QLatin1String("URL_ESATTO")))
                continue;
            if (!has(properties, "width"))
                properties["width"] = 560.0;
            else if (properties["width"].is_number_integer())
                properties["width"] = properties["width"].get<double>();
            if (!has(properties, "align"))
                properties["align"] = "center";
        } else if (type == BlockType::text) {
            const QString content = textOr(properties, "content", QString());
            // A delta that has content is kept. Otherwise it is made from the HTML in "content"
            // and stored as JSON text, not as a list.
            if (deltaMissing(properties) && !content.isEmpty())
                properties["delta"] = Json::str(HtmlToQuillDelta::htmlToDeltaJson(content));
        } else if (type == BlockType::button) {
            // Fills the designer's names from the alternative ones the service may use. A label
            // already present wins, and "text" stays in place beside it.
            if (!has(properties, "label") && has(properties, "text"))
                properties["label"] = properties["text"];
            if (!has(properties, "bgColor") && has(properties, "backgroundColor"))
                properties["bgColor"] = properties["backgroundColor"];
            const std::pair<const char *, OrderedJson> defaults[] = {
                {"fontFamily", "Arial"}, {"fontSize", 14.0},     {"isBold", true},      {"isItalic", false},
                {"isUnderline", false},  {"btnPaddingV", 12.0}, {"btnPaddingH", 24.0}};
            for (const auto &[key, value] : defaults) {
                if (!has(properties, key))
                    properties[key] = value;
            }
        }

        QString id = textOr(element, "id", QString());
        // Only a missing or null id is replaced. The time alone would repeat for blocks handled in
        // the same millisecond, so the index keeps them apart: the third element ends in "_2".
        if (!valueOf(element, "id"))
            id = QStringLiteral("ai_%1_%2").arg(m_clock.now().toMSecsSinceEpoch()).arg(i);
        result.blocks.append(MailBlock(id, type, std::move(properties)));
    }
    return result;
}

// The texts are taken by value because the coroutine's frame must own them while it is suspended.
// References could outlive the caller's strings.
QCoro::Task<AiNewsletterOutcome> AiNewsletterService::generate(QString prompt, QString url, QString tone,
                                                               QPointer<const QObject> abortWith)
{
    AiNewsletterOutcome outcome;
    const QString address = m_client.urlOf(path);
    try {
        const HttpHeaders headers = co_await m_client.headers();
        // The body is named: GCC 12 destroys a temporary argument of an awaited call twice.
        OrderedJson body = requestBody(prompt, url, tone, AiServiceClient::languageCode());
        const HttpResponse response = co_await m_client.post(address, headers, std::move(body), m_timeoutMs, abortWith);
        // No answer arrived at all. Throwing sends this through the handler below, which words it
        // as a connection error.
        if (!response.received())
            throw AppException(response.errorText);
        // An HTTP failure is logged but does not end the call, since its body may hold the message
        // that replyErrorText() shows the user.
        if (!AiDebugLog::isSuccess(response))
            AiDebugLog::response(label, address, headers, response);

        const QByteArray trimmed = response.body.trimmed();
        const QString code = QString::number(response.status);
        if (trimmed.isEmpty()) {
            outcome.error = I18n::tr(QStringLiteral("Il server ha restituito una risposta vuota (HTTP {code})."),
                                     {{QStringLiteral("code"), code}});
            co_return outcome;
        }
        const std::optional<OrderedJson> reply = Json::tryParse(trimmed);
        if (!reply) {
            outcome.error = I18n::tr(QStringLiteral("Risposta non valida dal server (HTTP {code}):\n{body}"),
                                     {{QStringLiteral("code"), code}, {QStringLiteral("body"), QString::fromUtf8(trimmed)}});
            co_return outcome;
        }
        // Comes before the success check, so an error reply updates the tokens as well, and so
        // does one whose blocks then make resultOf() throw.
        m_client.updateTokens(trimmed);
        if (AiServiceClient::isSuccessReply(response.status, *reply)) {
            outcome.result = resultOf(*reply, tone);
            co_return outcome;
        }
        outcome.error = AiServiceClient::replyErrorText(
            *reply, I18n::tr(QStringLiteral("Errore durante la generazione della newsletter (HTTP {code})."),
                             {{QStringLiteral("code"), code}}));
    } catch (...) {
        const QString error = AppException::textOf(std::current_exception());
        AiDebugLog::exception(label, address, error, QString());
        // Clears whatever was filled in before the exception, so the caller gets the error without
        // a partial result.
        outcome = {};
        // Our own failures carry a message for the user; the "Exception: " prefix is not for them.
        outcome.error = I18n::tr(QStringLiteral("Errore di connessione al server: {error}"),
                                 {{QStringLiteral("error"), AppException::stripPrefix(error)}});
    }
    co_return outcome;
}
