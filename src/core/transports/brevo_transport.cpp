// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail through Brevo's HTTP interface: prepareMail supplies the plain text, HTML and
// shared headers, which join the sender and recipient in a JSON body that the client posts. The
// mail is taken by value, so the coroutine owns it while it waits for the reply.
QCoro::Task<> BrevoTransport::send(MailToSend mail)
{
    PreparationRules rules;
    rules.extractImages = false; // the dispatch refused bodies with pictures
    const PreparedMail message = prepareMail(mail, rules);

    OrderedJson sender = OrderedJson::object();
    sender["name"] = utf8(mail.account.displayName());
    sender["email"] = utf8(mail.account.emailMittente);
    OrderedJson body = OrderedJson::object();
    body["sender"] = sender;
    body["to"] = OrderedJson::array({emailObject(mail.recipient)});
    body["subject"] = utf8(mail.subject);
    putPlainText(body, "textContent", message.plainText);
    body["htmlContent"] = utf8(message.html);
    // These travel inside the JSON as headers of the mail itself; the ones appended to the request
    // below belong to the HTTP call.
    body["headers"] = headersObject(message.headers);

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/v3/smtp/email")), body);
    request.headers.append(header("api-key", keyOrUsername(mail.account)));
    request.headers.append(header("Accept", QStringLiteral("application/json")));
    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Brevo API: {code} - {body}"), codeAndBody(r));
    };
    co_await m_client.post(request, std::move(rejection));
}
