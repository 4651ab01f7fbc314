// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "core/foundation/json.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_inline_images.h"
#include "core/mail/mime_message_builder.h"
#include "core/net/http_client.h"

// The credential fall-backs and request pieces that several provider transports share.
namespace ProviderFields {

QString orEmpty(const std::optional<QString> &value);
// The API key when it is not empty, else the user name, else "".
QString keyOrUsername(const SenderAccountModel &account);
// The API key unless it is null (an empty key is sent as it is), else the user name.
QString keyUnlessNull(const SenderAccountModel &account);

QString nameAndAddress(const QString &name, const QString &address);
// "Name <address>", or the address alone when the name is empty or is the address itself.
QString senderText(const SenderAccountModel &account);

std::string utf8(const QString &text);
HttpHeaders::value_type header(const char *name, const QString &value);
QString basicAuth(const QString &credentials);
// The arguments of the "{code} - {body}" refusal texts.
TrArgs codeAndBody(const HttpResponse &response);
// A reply's value as text: a string as it is, anything else as JSON.
QString jsonText(const OrderedJson &value);

OrderedJson headersObject(const MailHeaders &headers);
OrderedJson emailObject(const QString &address);
OrderedJson emailAndName(const QString &address, const QString &name);

// The plain text travels only when it has text.
void putPlainText(OrderedJson &object, const char *key, const QString &text);

// The inline pictures travel only when the body had any: a list of objects, each filled in the
// provider's own form.
template<typename Fill>
void putInlineList(OrderedJson &object, const char *key, const QList<InlineImage> &images, Fill fill)
{
    if (images.isEmpty())
        return;
    OrderedJson list = OrderedJson::array();
    for (const InlineImage &image : images) {
        OrderedJson item = OrderedJson::object();
        fill(item, image);
        list.push_back(std::move(item));
    }
    object[key] = std::move(list);
}
// The attachment form that Mailtrap and SendGrid share.
void dispositionInline(OrderedJson &item, const InlineImage &image);

}
