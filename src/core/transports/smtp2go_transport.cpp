// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_exception.h"
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail as JSON and then reads the reply, because a request accepted by status can still
// report an error in its body. Failure therefore surfaces in two places: the client raises refused
// requests, and the check after the post raises an error found under data.
QCoro::Task<> Smtp2GoTransport::send(MailToSend mail)
{
    const PreparedMail message = prepareMail(mail);
    // The same key is sent twice, in the body and in a request header.
    const QString key = keyOrUsername(mail.account);

    OrderedJson body = OrderedJson::object();
    body["api_key"] = utf8(key);
    body["sender"] = utf8(senderText(mail.account));
    body["to"] = OrderedJson::array({utf8(mail.recipient)});
    body["subject"] = utf8(mail.subject);
    putPlainText(body, "text_body", message.plainText);
    body["html_body"] = utf8(message.html);
    putInlineList(body, "inlines", message.images, [](OrderedJson &item, const InlineImage &image) {
        item["filename"] = utf8(image.name);
        item["fileblob"] = utf8(image.base64);
        item["mimetype"] = utf8(image.mimeType);
    });
    // A list of header and value pairs keeps repeated names, where headersObject would keep the
    // last one.
    OrderedJson custom = OrderedJson::array();
    for (const auto &[name, value] : message.headers)
        custom.push_back(OrderedJson{{"header", utf8(name)}, {"value", utf8(value)}});
    body["custom_headers"] = custom;

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/v3/email/send")), body);
    request.headers.prepend(header("X-Smtp2go-Api-Key", key));
    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore SMTP2GO API: {code} - {body}"), codeAndBody(r));
    };
    const HttpResponse response = co_await m_client.post(request, std::move(rejection));
    // An accepted status may still carry an error; a reply that is not JSON counts as success.
    const auto reply = Json::tryParse(response.body);
    // {"data":{"error":"full"}} raises "full", while {"data":{"error":null}} and a reply without
    // data pass. The tests run from the outside in because a const object must not be indexed by a
    // missing key.
    if (reply && reply->is_object() && reply->contains("data") && !(*reply)["data"].is_null()) {
        const OrderedJson &data = (*reply)["data"];
        if (data.is_object() && data.contains("error") && !data["error"].is_null())
            throw AppException(I18n::tr(QStringLiteral("Errore SMTP2GO: {error}"),
                                        {{QStringLiteral("error"), jsonText(data["error"])}}));
    }
}
