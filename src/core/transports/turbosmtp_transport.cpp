// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail as JSON, with the credentials in two request headers of their own. The sender's
// domain is worked out first, because prepareMail needs it as the suffix of the image references;
// the prepared parts then fill the body and the client posts it.
QCoro::Task<> TurboSmtpTransport::send(MailToSend mail)
{
    // The HTML refers to "cid:" name + "@" + the sender's domain; content_id holds the name alone.
    const QString address = mail.account.emailMittente;
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    const QString suffix = at >= 0 ? QLatin1Char('@') + address.mid(at + 1).trimmed().toLower() : QString();
    const PreparedMail message = prepareMail(mail, {.cidSuffix = suffix});

    OrderedJson body = OrderedJson::object();
    body["from"] = utf8(senderText(mail.account));
    body["to"] = utf8(mail.recipient);
    body["subject"] = utf8(mail.subject);
    putPlainText(body, "content", message.plainText);
    body["html_content"] = utf8(message.html);
    body["custom_headers"] = headersObject(message.headers);
    putInlineList(body, "attachments", message.images, [](OrderedJson &o, const InlineImage &image) {
        o["name"] = utf8(image.name);
        o["type"] = utf8(image.mimeType);
        o["content"] = utf8(image.base64);
        o["content_id"] = utf8(image.name);
    });

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/api/v2/mail/send")), body);
    // The key, or the user name in its place, and the password travel separately, so neither is
    // joined or encoded as in basicAuth.
    request.headers.append(header("consumerKey", keyOrUsername(mail.account)));
    request.headers.append(header("consumerSecret", orEmpty(mail.account.password)));
    request.headers.append(header("Accept", QStringLiteral("application/json")));
    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore TurboSMTP API: {code} - {body}"), codeAndBody(r));
    };
    co_await m_client.post(request, std::move(rejection));
}
