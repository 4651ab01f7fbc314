// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail as JSON with a bearer key. The recipient sits in a personalization, the text and
// HTML in a content list, and the images in attachments; the client then posts the whole and
// raises the refusal text if it is not accepted.
QCoro::Task<> SendGridTransport::send(MailToSend mail)
{
    const PreparedMail message = prepareMail(mail);
    // Built once because the same headers go into both the personalization and the top level of
    // the body.
    const OrderedJson headers = headersObject(message.headers);

    OrderedJson personalization = OrderedJson::object();
    personalization["to"] = OrderedJson::array({emailObject(mail.recipient)});
    personalization["headers"] = headers;
    OrderedJson content = OrderedJson::array();
    // The plain text must come before the HTML in this list; without plain text the list holds the
    // HTML alone.
    if (!message.plainText.isEmpty())
        content.push_back(OrderedJson{{"type", "text/plain"}, {"value", utf8(message.plainText)}});
    content.push_back(OrderedJson{{"type", "text/html"}, {"value", utf8(message.html)}});

    OrderedJson body = OrderedJson::object();
    body["from"] = emailAndName(mail.account.emailMittente, mail.account.displayName());
    body["personalizations"] = OrderedJson::array({personalization});
    body["subject"] = utf8(mail.subject);
    body["content"] = content;
    body["headers"] = headers;
    putInlineList(body, "attachments", message.images, dispositionInline);

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/v3/mail/send")), body);
    // There is no fall-back to the user name here: a null API key becomes an empty one.
    request.headers.prepend(header("Authorization", QStringLiteral("Bearer ") + orEmpty(mail.account.apiKey)));
    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore SendGrid API: {code} - {body}"), codeAndBody(r));
    };
    co_await m_client.post(request, std::move(rejection));
}
