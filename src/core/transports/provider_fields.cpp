// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/provider_fields.h"

namespace ProviderFields {

// Turns account fields, mail parts and replies into the small pieces that the provider transports
// assemble into requests and error texts. The functions keep no state and return new values,
// except the two that fill an object passed by the caller. Null account fields end as empty
// strings, so a missing credential raises no error here.
QString orEmpty(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

QString keyOrUsername(const SenderAccountModel &account)
{
    // With an apiKey of "" and the user name "bob" this gives "bob", where keyUnlessNull gives "".
    if (account.apiKey && !account.apiKey->isEmpty())
        return *account.apiKey;
    return orEmpty(account.username);
}

QString keyUnlessNull(const SenderAccountModel &account)
{
    return account.apiKey ? *account.apiKey : orEmpty(account.username);
}

QString nameAndAddress(const QString &name, const QString &address)
{
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
}

QString senderText(const SenderAccountModel &account)
{
    const QString name = account.displayName();
    return name.isEmpty() || name == account.emailMittente ? account.emailMittente
                                                            : nameAndAddress(name, account.emailMittente);
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

HttpHeaders::value_type header(const char *name, const QString &value)
{
    // QByteArray copies the name, so the caller may pass a pointer into a temporary.
    return qMakePair(QByteArray(name), value.toUtf8());
}

QString basicAuth(const QString &credentials)
{
    // "u:p" becomes "Basic dTpw"; the text is turned into UTF-8 before encoding.
    return QStringLiteral("Basic ") + QString::fromLatin1(credentials.toUtf8().toBase64());
}

TrArgs codeAndBody(const HttpResponse &response)
{
    return {{QStringLiteral("code"), QString::number(response.status)},
            {QStringLiteral("body"), QString::fromUtf8(response.body)}};
}

QString jsonText(const OrderedJson &value)
{
    // A dumped string would keep its quotes and escapes, so strings are taken out directly; the
    // number 5 becomes "5".
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromUtf8(Json::dump(value));
}

OrderedJson headersObject(const MailHeaders &headers)
{
    OrderedJson object = OrderedJson::object();
    // A name that occurs twice keeps its later value, since an object holds one value per key.
    for (const auto &[name, value] : headers)
        object[utf8(name)] = utf8(value);
    return object;
}

OrderedJson emailObject(const QString &address)
{
    OrderedJson object = OrderedJson::object();
    object["email"] = utf8(address);
    return object;
}

OrderedJson emailAndName(const QString &address, const QString &name)
{
    OrderedJson object = emailObject(address);
    object["name"] = utf8(name);
    return object;
}

void putPlainText(OrderedJson &object, const char *key, const QString &text)
{
    if (!text.isEmpty())
        object[key] = utf8(text);
}

void dispositionInline(OrderedJson &item, const InlineImage &image)
{
    item["content"] = utf8(image.base64);
    item["type"] = utf8(image.mimeType);
    item["filename"] = utf8(image.name);
    item["disposition"] = "inline";
    // The id is the image name without a suffix, so it suits mails prepared without a cidSuffix.
    item["content_id"] = utf8(image.name);
}

}
