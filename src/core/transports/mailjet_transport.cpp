// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/mail_preparation.h"
#include "core/transports/provider_fields.h"
#include "core/transports/provider_transports.h"

using namespace ProviderFields;

// Sends one mail as a JSON list holding a single message. The prepared mail and the account fill
// the message object, the object goes into Messages, and the shared client posts it with a login
// made of key and password. A refused request is raised with the status and body of the reply.
QCoro::Task<> MailJetTransport::send(MailToSend mail)
{
    const PreparedMail message = prepareMail(mail);
    const QString name = mail.account.displayName();

    OrderedJson from = OrderedJson::object();
    from["Email"] = utf8(mail.account.emailMittente);
    // Name is left out for an account without a display name, so no empty name is sent.
    if (!name.isEmpty())
        from["Name"] = utf8(name);
    OrderedJson item = OrderedJson::object();
    item["From"] = from;
    item["To"] = OrderedJson::array({OrderedJson{{"Email", utf8(mail.recipient)}}});
    item["Subject"] = utf8(mail.subject);
    putPlainText(item, "TextPart", message.plainText);
    item["HTMLPart"] = utf8(message.html);
    item["Headers"] = headersObject(message.headers);
    putInlineList(item, "InlinedAttachments", message.images, [](OrderedJson &o, const InlineImage &image) {
        o["ContentType"] = utf8(image.mimeType);
        o["Filename"] = utf8(image.name);
        // The bare image name is the id, as prepareMail got no cidSuffix above.
        o["ContentID"] = utf8(image.name);
        o["Base64Content"] = utf8(image.base64);
    });
    OrderedJson body = OrderedJson::object();
    body["Messages"] = OrderedJson::array({item});

    HttpRequest request = HttpRequest::postJson(endpoint(mail.account, QStringLiteral("/v3.1/send")), body);
    // A null password leaves the part after the colon empty: user "k" gives "k:" before encoding.
    request.headers.prepend(header("Authorization", basicAuth(keyOrUsername(mail.account) + QLatin1Char(':')
                                                              + orEmpty(mail.account.password))));
    ProviderClient::Rejection rejection = [](const HttpResponse &r) {
        return I18n::tr(QStringLiteral("Errore Mailjet API: {code} - {body}"), codeAndBody(r));
    };
    co_await m_client.post(request, std::move(rejection));
}
