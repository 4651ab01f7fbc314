// SPDX-License-Identifier: GPL-3.0-or-later
// The HTTP sending interfaces of the e-mail providers.
#include "core/services/sending_service.h"

#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"
#include "core/mail/email_html_generator.h"

namespace {

// Null and empty both come out as an empty string, so callers that must tell a missing value from
// an empty one test the optional itself, as keyUnlessNull does.
QString orEmpty(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// AC01_API_KEY when not empty, else AC01_USERNAME, else "".
QString keyOrUsername(const SenderAccountModel &account)
{
    // The optional is tested before it is dereferenced. With apiKey null or "" and username "u",
    // the result is "u".
    if (account.apiKey && !account.apiKey->isEmpty())
        return *account.apiKey;
    return orEmpty(account.username);
}

// AC01_API_KEY unless it is null (an empty key is sent as it is), else AC01_USERNAME.
QString keyUnlessNull(const SenderAccountModel &account)
{
    // Only null leads to the username here: apiKey "" with username "u" gives "", where
    // keyOrUsername would give "u". The two helpers are therefore not interchangeable.
    return account.apiKey ? *account.apiKey : orEmpty(account.username);
}

QString displayName(const SenderAccountModel &account)
{
    return account.displayName();
}

QString nameAndAddress(const QString &name, const QString &address)
{
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
}

// "Name <address>", or the address alone when the name is empty or is the address itself.
QString senderText(const SenderAccountModel &account)
{
    const QString name = displayName(account);
    return name.isEmpty() || name == account.emailMittente ? account.emailMittente
                                                            : nameAndAddress(name, account.emailMittente);
}

// QString holds UTF-16 while the JSON strings are std::string; toStdString converts to UTF-8, so
// accented names and subjects survive.
std::string s(const QString &text)
{
    return text.toStdString();
}

// Turns the header list into one JSON object keyed by header name. An object has one value per
// key, so a repeated name would keep only its last value; the names added by _prepare are all
// different.
OrderedJson headersObject(const QList<QPair<QString, QString>> &headers)
{
    OrderedJson object = OrderedJson::object();
    for (const auto &[name, value] : headers)
        object[s(name)] = s(value);
    return object;
}

OrderedJson emailObject(const QString &address)
{
    OrderedJson object = OrderedJson::object();
    object["email"] = s(address);
    return object;
}

// Builds one name and value pair for HttpRequest::headers. QByteArray(name) copies the characters,
// so the pointer passed in only has to live until the call returns.
HttpHeaders::value_type header(const char *name, const QString &value)
{
    return qMakePair(QByteArray(name), value.toUtf8());
}

// Builds the value of an HTTP Basic Authorization header from text already joined as
// "user:password". For example "a:b" gives "Basic YTpi". Base64 output is plain ASCII, so
// fromLatin1 loses nothing.
QString basicAuth(const QString &credentials)
{
    return QStringLiteral("Basic ") + QString::fromLatin1(credentials.toUtf8().toBase64());
}

// "Errore X API: {code} - {body}" arguments.
TrArgs codeAndBody(const HttpResponse &response)
{
    return {{QStringLiteral("code"), QString::number(response.status)},
            {QStringLiteral("body"), QString::fromUtf8(response.body)}};
}

// A JSON string is returned as its bare text, without quotes or escapes; any other value is
// written out as JSON. An error given as an object thus still ends up readable in the message.
QString jsonText(const OrderedJson &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromUtf8(Json::dump(value));
}

// Inline pictures as a list of objects, each filled in the provider's own form.
template<typename Fill>
OrderedJson inlineList(const QList<InlineImage> &images, Fill fill)
{
    // The list keeps the order of the images. Each object is created empty, filled in place
    // through the reference passed to fill, and then moved into the list, so fill must not keep
    // that reference.
    OrderedJson list = OrderedJson::array();
    for (const InlineImage &image : images) {
        OrderedJson item = OrderedJson::object();
        fill(item, image);
        list.push_back(std::move(item));
    }
    return list;
}

}

// Common first step of the senders: it gathers the plain text, the HTML with its pictures, and the
// extra mail headers, which each sender then maps to its provider's fields. cidSuffix is used only
// when pictures are extracted.
SendingService::Prepared SendingService::_prepare(const QString &html, const std::optional<QString> &token,
                                                  bool extractImages, const QString &cidSuffix) const
{
    Prepared prepared;
    // Derived from the HTML as it came in, before any picture is taken out of it.
    prepared.plainText = EmailHtmlGenerator::htmlToPlainText(html);
    // inlined.html is filled on both paths, so a sender can read it whichever way it called.
    // Without extraction the image list is left as it was constructed.
    if (extractImages)
        prepared.inlined = EmailInlineImages::extract(html, cidSuffix);
    else
        prepared.inlined.html = html;
    prepared.headers.append({QStringLiteral("X-Mailer"), xMailer()});
    // The two unsubscribe headers go in together or not at all, since List-Unsubscribe-Post only
    // has meaning next to a List-Unsubscribe header. A null or empty token leaves X-Mailer as the
    // only header.
    if (token && !token->isEmpty()) {
        prepared.headers.append({QStringLiteral("List-Unsubscribe"), m_links.listUnsubscribeValue(*token)});
        prepared.headers.append({QStringLiteral("List-Unsubscribe-Post"), TrackingLinks::listUnsubscribePostValue()});
    }
    return prepared;
}

// Common last step of the senders: it posts the request and returns the reply, or throws
// AppException. The rejection callback is called only when a reply arrived with a status that is
// not accepted, so it can rely on having a status and a body.
QCoro::Task<HttpResponse> SendingService::_postToProvider(HttpRequest request, bool onlyStatus200,
                                                          std::function<QString(const HttpResponse &)> rejection)
{
    // Set here for every caller, including _sendMailgun, which fills in its request by hand and
    // gives no method.
    request.method = "POST";
    // The providers' interfaces have no time-out of their own: a stalled connection must not
    // hold a campaign for ever.
    request.timeoutMs = m_options.providerTimeoutMs;
    // The request is moved away, so nothing below may read it.
    const HttpResponse response = co_await m_http.send(std::move(request));
    // With no reply there is no status to judge, so this test comes before the status check and
    // reports the transport's own error text.
    if (!response.received())
        throw AppException(response.errorText);
    // With onlyStatus200 set, a 201 or 202 counts as a rejection; otherwise isSuccess() decides.
    const bool accepted = onlyStatus200 ? response.status == 200 : response.isSuccess();
    if (!accepted)
        throw AppException(rejection(response));
    co_return response;
}

// The arguments are taken by value because this is a coroutine: its frame then owns them across
// the co_await, whatever the caller does with its own copies. The other senders do the same.
QCoro::Task<> SendingService::_sendSmtp2Go(SenderAccountModel account, QString recipient, QString subject,
                                           QString html, std::optional<QString> unsubscribeToken)
{
    const Prepared message = _prepare(html, unsubscribeToken, true);
    // Kept in a variable because the same key goes into both the JSON body and a request header.
    const QString key = keyOrUsername(account);

    OrderedJson body = OrderedJson::object();
    body["api_key"] = s(key);
    body["sender"] = s(senderText(account));
    body["to"] = OrderedJson::array({s(recipient)});
    body["subject"] = s(subject);
    // The text part is left out, not sent empty, when the HTML yields no plain text.
    if (!message.plainText.isEmpty())
        body["text_body"] = s(message.plainText);
    body["html_body"] = s(message.inlined.html);
    // There is no separate content id field in this form, so the file name carries the name that
    // the "cid:" references in the HTML use.
    if (message.inlined.hasImages())
        body["inlines"] = inlineList(message.inlined.images, [](OrderedJson &item, const InlineImage &image) {
            item["filename"] = s(image.name);
            item["fileblob"] = s(image.base64);
            item["mimetype"] = s(image.mimeType);
        });
    OrderedJson custom = OrderedJson::array();
    // Headers go out here as a list of {"header": name, "value": value} objects, unlike the
    // name-keyed object that headersObject builds. The double braces matter: a list of pairs that
    // each start with a string becomes a JSON object.
    for (const auto &[name, value] : message.headers)
        custom.push_back(OrderedJson{{"header", s(name)}, {"value", s(value)}});
    body["custom_headers"] = custom;

    HttpRequest request = HttpRequest::postJson(QUrl(m_options.endpoints.smtp2go + QStringLiteral("/v3/email/send")), body);
    request.headers.prepend(header("X-Smtp2go-Api-Key", key));
    // The reply is kept, unlike in the other senders, because its body is inspected below.
    const HttpResponse response = co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore SMTP2GO API: {code} - {body}"), codeAndBody(r));
    });
    // An accepted status may still carry an error; a reply that is not JSON counts as success.
    const auto reply = Json::tryParse(response.body);
    // contains() must come before the [] lookup: the reply is const, and a const lookup cannot add
    // a missing key. A null or absent "data" ends the check as success.
    if (reply && reply->is_object() && reply->contains("data") && !(*reply)["data"].is_null()) {
        const OrderedJson &data = (*reply)["data"];
        // For example {"data":{"error":"x"}} throws with "x" as the error text, while
        // {"data":{"error":null}} passes.
        if (data.is_object() && data.contains("error") && !data["error"].is_null())
            throw AppException(I18n::tr(QStringLiteral("Errore SMTP2GO: {error}"),
                                        {{QStringLiteral("error"), jsonText(data["error"])}}));
    }
}

// Sends a batch holding a single message: the sender, recipient and content go into one item,
// which becomes the only entry of "Messages".
QCoro::Task<> SendingService::_sendMailJet(SenderAccountModel account, QString recipient, QString subject,
                                           QString html, std::optional<QString> unsubscribeToken)
{
    const Prepared message = _prepare(html, unsubscribeToken, true);
    const QString name = displayName(account);

    OrderedJson from = OrderedJson::object();
    from["Email"] = s(account.emailMittente);
    // "Name" is omitted when empty, leaving the address alone.
    if (!name.isEmpty())
        from["Name"] = s(name);
    OrderedJson item = OrderedJson::object();
    item["From"] = from;
    item["To"] = OrderedJson::array({OrderedJson{{"Email", s(recipient)}}});
    item["Subject"] = s(subject);
    if (!message.plainText.isEmpty())
        item["TextPart"] = s(message.plainText);
    item["HTMLPart"] = s(message.inlined.html);
    item["Headers"] = headersObject(message.headers);
    if (message.inlined.hasImages())
        item["InlinedAttachments"] = inlineList(message.inlined.images, [](OrderedJson &o, const InlineImage &image) {
            // The picture's name serves both as file name and as content id; the id is what the
            // "cid:" references in the HTML are matched against.
            o["ContentType"] = s(image.mimeType);
            o["Filename"] = s(image.name);
            o["ContentID"] = s(image.name);
            o["Base64Content"] = s(image.base64);
        });
    OrderedJson body = OrderedJson::object();
    body["Messages"] = OrderedJson::array({item});

    HttpRequest request = HttpRequest::postJson(QUrl(m_options.endpoints.mailjet + QStringLiteral("/v3.1/send")), body);
    // The credentials are the key and the password joined by a colon: key "k" and password "p" are
    // encoded from "k:p". A null password leaves "k:", so the colon is there in every case.
    request.headers.prepend(
        header("Authorization", basicAuth(keyOrUsername(account) + QLatin1Char(':') + orEmpty(account.password))));
    co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Mailjet API: {code} - {body}"), codeAndBody(r));
    });
}

QCoro::Task<> SendingService::_sendTurboSmtp(SenderAccountModel account, QString recipient, QString subject,
                                             QString html, std::optional<QString> unsubscribeToken)
{
    // The HTML refers to "cid:" name + "@" + the sender's domain; content_id holds the name alone.
    const QString address = account.emailMittente;
    // The last "@" is used, since a quoted local part may contain one of its own.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString suffix = at >= 0 ? QLatin1Char('@') + address.mid(at + 1).trimmed().toLower() : QString();
    const Prepared message = _prepare(html, unsubscribeToken, true, suffix);

    OrderedJson body = OrderedJson::object();
    body["from"] = s(senderText(account));
    // The recipient is a plain string here, not an array as in most of the other JSON bodies.
    body["to"] = s(recipient);
    body["subject"] = s(subject);
    if (!message.plainText.isEmpty())
        body["content"] = s(message.plainText);
    body["html_content"] = s(message.inlined.html);
    body["custom_headers"] = headersObject(message.headers);
    if (message.inlined.hasImages())
        body["attachments"] = inlineList(message.inlined.images, [](OrderedJson &o, const InlineImage &image) {
            o["name"] = s(image.name);
            o["type"] = s(image.mimeType);
            o["content"] = s(image.base64);
            o["content_id"] = s(image.name);
        });

    // portaSmtp does not act as a port for this provider: the value 1 selects the European host
    // and any other value the default one.
    const QString host = account.portaSmtp == 1 ? m_options.endpoints.turboSmtpEurope : m_options.endpoints.turboSmtp;
    HttpRequest request = HttpRequest::postJson(QUrl(host + QStringLiteral("/api/v2/mail/send")), body);
    // The key and the password travel as two separate request headers, not joined into an
    // Authorization value.
    request.headers.append(header("consumerKey", keyOrUsername(account)));
    request.headers.append(header("consumerSecret", orEmpty(account.password)));
    request.headers.append(header("Accept", QStringLiteral("application/json")));
    co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore TurboSMTP API: {code} - {body}"), codeAndBody(r));
    });
}

QCoro::Task<> SendingService::_sendBrevo(SenderAccountModel account, QString recipient, QString subject,
                                         QString html, std::optional<QString> unsubscribeToken)
{
    // Brevo cannot take inline parts; the dispatch refuses bodies with pictures before this.
    const Prepared message = _prepare(html, unsubscribeToken, false);

    OrderedJson sender = OrderedJson::object();
    sender["name"] = s(displayName(account));
    sender["email"] = s(account.emailMittente);
    OrderedJson body = OrderedJson::object();
    body["sender"] = sender;
    body["to"] = OrderedJson::array({emailObject(recipient)});
    body["subject"] = s(subject);
    if (!message.plainText.isEmpty())
        body["textContent"] = s(message.plainText);
    // The original HTML equals message.inlined.html here, because _prepare was told not to extract
    // pictures and copied it unchanged.
    body["htmlContent"] = s(html);
    body["headers"] = headersObject(message.headers);

    HttpRequest request = HttpRequest::postJson(QUrl(m_options.endpoints.brevo + QStringLiteral("/v3/smtp/email")), body);
    request.headers.append(header("api-key", keyOrUsername(account)));
    request.headers.append(header("Accept", QStringLiteral("application/json")));
    co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Brevo API: {code} - {body}"), codeAndBody(r));
    });
}

namespace {

// The attachment form that Mailtrap and SendGrid share.
void dispositionInline(OrderedJson &o, const InlineImage &image)
{
    // The content stays in base64, as JSON cannot carry raw bytes. The "inline" disposition
    // together with content_id lets the HTML show the picture in place instead of listing it as a
    // download.
    o["content"] = s(image.base64);
    o["type"] = s(image.mimeType);
    o["filename"] = s(image.name);
    o["disposition"] = "inline";
    o["content_id"] = s(image.name);
}

// Adds "name" to the object from emailObject. The key is present even when the name is empty,
// unlike in _sendMailJet.
OrderedJson emailAndName(const QString &address, const QString &name)
{
    OrderedJson object = emailObject(address);
    object["name"] = s(name);
    return object;
}

}

QCoro::Task<> SendingService::_sendMailtrap(SenderAccountModel account, QString recipient, QString subject,
                                            QString html, std::optional<QString> unsubscribeToken)
{
    const Prepared message = _prepare(html, unsubscribeToken, true);

    OrderedJson body = OrderedJson::object();
    body["from"] = emailAndName(account.emailMittente, displayName(account));
    body["to"] = OrderedJson::array({emailObject(recipient)});
    body["subject"] = s(subject);
    if (!message.plainText.isEmpty())
        body["text"] = s(message.plainText);
    body["html"] = s(message.inlined.html);
    body["headers"] = headersObject(message.headers);
    // The "attachments" key appears only when there are pictures, so a message without them
    // carries no empty list.
    if (message.inlined.hasImages())
        body["attachments"] = inlineList(message.inlined.images, dispositionInline);

    HttpRequest request = HttpRequest::postJson(QUrl(m_options.endpoints.mailtrap + QStringLiteral("/api/send")), body);
    // The token comes from keyUnlessNull, so the username is used only when the API key is null,
    // not when it is empty.
    request.headers.prepend(header("Authorization", QStringLiteral("Bearer ") + keyUnlessNull(account)));
    co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Mailtrap API: {code} - {body}"), codeAndBody(r));
    });
}

// Differs from the other senders in posting a multipart form instead of JSON, with the sending
// domain as part of the URL.
QCoro::Task<> SendingService::_sendMailgun(SenderAccountModel account, QString recipient, QString subject,
                                           QString html, std::optional<QString> unsubscribeToken)
{
    const Prepared message = _prepare(html, unsubscribeToken, true);
    // For this provider serverSmtp holds the sending domain, not a server name. Null, empty or
    // blank text all trim to an empty string and select the configured default domain.
    QString domain = orEmpty(account.serverSmtp).trimmed();
    if (domain.isEmpty())
        domain = m_options.endpoints.mailgunDefaultDomain;

    HttpRequest request;
    // As in _sendTurboSmtp, portaSmtp equal to 1 selects the European host.
    const QString host = account.portaSmtp == 1 ? m_options.endpoints.mailgunEurope : m_options.endpoints.mailgun;
    // The domain is typed by the user: one encoded path segment, so it cannot reach another path.
    request.url = QUrl(host + QStringLiteral("/v3/") + QString::fromLatin1(QUrl::toPercentEncoding(domain))
                       + QStringLiteral("/messages"));
    // The user name of the Basic credentials is the fixed word "api"; the account's key takes the
    // place of the password.
    request.headers.append(header("Authorization", basicAuth(QStringLiteral("api:") + keyUnlessNull(account))));
    // Adds a simple text field: the two empty members are the file name and content type, which
    // only the picture parts fill. The lambda holds a reference to request, so it must not be
    // called after request is moved into _postToProvider.
    auto field = [&request](const char *name, const QString &value) {
        request.multipart.push_back({QByteArray(name), value.toUtf8(), {}, {}});
    };
    field("from", nameAndAddress(displayName(account), account.emailMittente));
    field("to", recipient);
    field("subject", subject);
    if (!message.plainText.isEmpty())
        field("text", message.plainText);
    field("html", message.inlined.html);
    // Mailgun takes a field named "h:" plus a header name as a header of the message, so X-Mailer
    // is sent as "h:X-Mailer".
    for (const auto &[name, value] : message.headers)
        request.multipart.push_back({"h:" + name.toUtf8(), value.toUtf8(), {}, {}});
    // A multipart part carries raw bytes, so the base64 is decoded first. The part's file name is
    // what the "cid:" references in the HTML point to, so it must stay equal to image.name.
    for (const InlineImage &image : message.inlined.images)
        request.multipart.push_back({"inline", EmailInlineImages::decode(image), image.name, "application/octet-stream"});

    co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Mailgun API: {code} - {body}"), codeAndBody(r));
    });
}

QCoro::Task<> SendingService::_sendSendGrid(SenderAccountModel account, QString recipient, QString subject,
                                            QString html, std::optional<QString> unsubscribeToken)
{
    const Prepared message = _prepare(html, unsubscribeToken, true);
    // Built once and placed twice, in the personalization and at the top level of the body, so
    // both carry the same values.
    const OrderedJson headers = headersObject(message.headers);

    OrderedJson personalization = OrderedJson::object();
    personalization["to"] = OrderedJson::array({emailObject(recipient)});
    personalization["headers"] = headers;
    OrderedJson content = OrderedJson::array();
    // The order matters: SendGrid expects text/plain before text/html. With no plain text the HTML
    // is the only entry.
    if (!message.plainText.isEmpty())
        content.push_back(OrderedJson{{"type", "text/plain"}, {"value", s(message.plainText)}});
    content.push_back(OrderedJson{{"type", "text/html"}, {"value", s(message.inlined.html)}});

    OrderedJson body = OrderedJson::object();
    body["from"] = emailAndName(account.emailMittente, displayName(account));
    body["personalizations"] = OrderedJson::array({personalization});
    body["subject"] = s(subject);
    body["content"] = content;
    body["headers"] = headers;
    if (message.inlined.hasImages())
        body["attachments"] = inlineList(message.inlined.images, dispositionInline);

    HttpRequest request = HttpRequest::postJson(QUrl(m_options.endpoints.sendGrid + QStringLiteral("/v3/mail/send")), body);
    // Only the API key is used here; there is no fallback to the username.
    request.headers.prepend(header("Authorization", QStringLiteral("Bearer ") + orEmpty(account.apiKey)));
    co_await _postToProvider(request, false, [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore SendGrid API: {code} - {body}"), codeAndBody(r));
    });
}

// Serves any service that speaks this interface: the caller supplies the base address, and the
// service name used in error messages. Only the HTML body is sent; the plain text from _prepare is
// not used.
QCoro::Task<> SendingService::_sendPostvaneGeneric(SenderAccountModel account, QString recipient, QString subject,
                                                   QString html, std::optional<QString> unsubscribeToken,
                                                   QString apiBase, QString serviceName)
{
    // Takes the first of API key, password and username that is not null. Only null moves on to
    // the next, so an empty API key ends the search even if a password is set.
    const std::optional<QString> key = account.apiKey ? account.apiKey
                                       : account.password ? account.password
                                                          : account.username;
    // Checked before the message is prepared or anything is sent. It also guarantees that key
    // holds a value where it is dereferenced for the Authorization header.
    if (!key || key->isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Chiave API mancante per {service}"),
                                    {{QStringLiteral("service"), serviceName}}));
    const Prepared message = _prepare(html, unsubscribeToken, true);
    const QString name = displayName(account);

    OrderedJson body = OrderedJson::object();
    // Only an empty name gives the bare address; unlike senderText, a name equal to the address is
    // still written in both places.
    body["From"] = s(name.isEmpty() ? account.emailMittente : nameAndAddress(name, account.emailMittente));
    body["To"] = s(recipient);
    body["Subject"] = s(subject);
    body["Body"] = s(message.inlined.html);
    body["IsBodyHtml"] = true;
    body["Headers"] = headersObject(message.headers);
    if (message.inlined.hasImages())
        body["Attachments"] = inlineList(message.inlined.images, [](OrderedJson &o, const InlineImage &image) {
            o["FileName"] = s(image.name);
            o["Type"] = s(image.mimeType);
            o["Content"] = s(image.base64);
            o["Disposition"] = "inline";
            o["ContentId"] = s(image.name);
        });

    HttpRequest request = HttpRequest::postJson(QUrl(apiBase + QStringLiteral("/api/send")), body);
    request.headers.prepend(header("Authorization", QStringLiteral("Bearer ") + *key));
    request.headers.append(header("Accept", QStringLiteral("application/json")));
    // The message headers are repeated as headers of the HTTP request, besides being in the JSON
    // body. The temporary Latin-1 array lives until the end of the statement, and header() copies
    // the name from it.
    for (const auto &[headerName, value] : message.headers)
        request.headers.append(header(headerName.toLatin1().constData(), value));
    // Passes true, so any status other than 200 is an error. The callback holds its own copy of
    // serviceName.
    co_await _postToProvider(request, true, [serviceName](const HttpResponse &r) {
        const QString fallback = I18n::tr(QStringLiteral("Errore HTTP {code}"),
                                          {{QStringLiteral("code"), QString::number(r.status)}});
        QString error;
        // Looks for "Message", then "message", skipping null values. With status 500,
        // {"message":"quota"} reports "quota", and JSON with neither key reports the translated
        // "Errore HTTP 500" text rather than the body.
        if (const auto reply = Json::tryParse(r.body)) {
            if (reply->is_object() && reply->contains("Message") && !(*reply)["Message"].is_null())
                error = jsonText((*reply)["Message"]);
            else if (reply->is_object() && reply->contains("message") && !(*reply)["message"].is_null())
                error = jsonText((*reply)["message"]);
            else
                error = fallback;
        } else {
            // A body that is not JSON is shown as it is, while an empty one falls back to the
            // status text so that the error is never blank.
            error = r.body.isEmpty() ? fallback : QString::fromUtf8(r.body);
        }
        return I18n::tr(QStringLiteral("Errore {service}: {error}"),
                        {{QStringLiteral("service"), serviceName}, {QStringLiteral("error"), error}});
    });
}
