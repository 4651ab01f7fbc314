// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_exception.h"
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

namespace {

// The reply's Message, else its message, else the reply's text, else "Errore HTTP {code}".
QString replyError(const HttpResponse &response)
{
    // Built first because two paths end in it: an empty reply body, and JSON without a usable
    // message.
    const QString fallback = I18n::tr(QStringLiteral("Errore HTTP {code}"),
                                      {{QStringLiteral("code"), QString::number(response.status)}});
    // tryParse does not throw on a body that is not JSON, so a plain "Bad gateway" still reaches
    // the user as it is.
    const auto reply = Json::tryParse(response.body);
    if (!reply)
        return response.body.isEmpty() ? fallback : QString::fromUtf8(response.body);
    // A null member is passed over: {"Message":null,"message":"full"} gives "full", while a JSON
    // list gives the fallback. The contains test must precede the lookup, since reading a missing
    // key of a const object is undefined.
    for (const char *key : {"Message", "message"}) {
        if (reply->is_object() && reply->contains(key) && !(*reply)[key].is_null())
            return jsonText((*reply)[key]);
    }
    return fallback;
}

}

PostvaneGenericTransport::PostvaneGenericTransport(ProviderClient client, QString apiBase, QString serviceName)
    : ProviderTransport(std::move(client), std::move(apiBase))
    , m_serviceName(std::move(serviceName))
{
}

// Settles the key before preparing the mail, so an account without one fails before a request is
// built. The JSON body is then posted with a bearer key, and refusals go through replyError to
// carry the service's name and its own message.
QCoro::Task<> PostvaneGenericTransport::send(MailToSend mail)
{
    const SenderAccountModel &account = mail.account;
    // The first field that is not null wins, even when it is empty: an apiKey of "" beside a
    // filled password still ends in the error below.
    const std::optional<QString> key = account.apiKey ? account.apiKey
                                       : account.password ? account.password
                                                          : account.username;
    if (!key || key->isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Chiave API mancante per {service}"),
                                    {{QStringLiteral("service"), m_serviceName}}));
    const PreparedMail message = prepareMail(mail);
    const QString name = account.displayName();

    OrderedJson body = OrderedJson::object();
    // nameAndAddress does not test for an empty name, so the bare address is chosen here.
    body["From"] = utf8(name.isEmpty() ? account.emailMittente : nameAndAddress(name, account.emailMittente));
    body["To"] = utf8(mail.recipient);
    body["Subject"] = utf8(mail.subject);
    // These services take no plain-text part.
    body["Body"] = utf8(message.html);
    body["IsBodyHtml"] = true;
    body["Headers"] = headersObject(message.headers);
    putInlineList(body, "Attachments", message.images, [](OrderedJson &o, const InlineImage &image) {
        o["FileName"] = utf8(image.name);
        o["Type"] = utf8(image.mimeType);
        o["Content"] = utf8(image.base64);
        o["Disposition"] = "inline";
        o["ContentId"] = utf8(image.name);
    });

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/api/send")), body);
    request.headers.prepend(header("Authorization", QStringLiteral("Bearer ") + *key));
    request.headers.append(header("Accept", QStringLiteral("application/json")));
    for (const auto &[headerName, value] : message.headers)
        request.headers.append(header(headerName.toLatin1().constData(), value));
    // The service name is captured by value, so the callback does not depend on this object once
    // it is moved into the client.
    ProviderClient::Rejection rejection = [service = m_serviceName](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore {service}: {error}"),
                        {{QStringLiteral("service"), service}, {QStringLiteral("error"), replyError(r)}});
    };
    // A reply of 202, for instance, is raised as a refusal here.
    co_await m_client.post(request, std::move(rejection), ProviderClient::Accepts::Only200);
}
