// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail as a flat JSON object with a bearer key. The prepared mail supplies text, HTML,
// headers and images, the shared helpers shape them, and the client posts the result or raises the
// refusal text.
QCoro::Task<> MailtrapTransport::send(MailToSend mail)
{
    const PreparedMail message = prepareMail(mail);

    OrderedJson body = OrderedJson::object();
    // The name member is present even when the display name is empty, unlike in MailJetTransport.
    body["from"] = emailAndName(mail.account.emailMittente, mail.account.displayName());
    body["to"] = OrderedJson::array({emailObject(mail.recipient)});
    body["subject"] = utf8(mail.subject);
    putPlainText(body, "text", message.plainText);
    body["html"] = utf8(message.html);
    body["headers"] = headersObject(message.headers);
    putInlineList(body, "attachments", message.images, dispositionInline);

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/api/send")), body);
    request.headers.prepend(header("Authorization", QStringLiteral("Bearer ") + keyUnlessNull(mail.account)));
    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Mailtrap API: {code} - {body}"), codeAndBody(r));
    };
    co_await m_client.post(request, std::move(rejection));
}
