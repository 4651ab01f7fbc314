// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/json.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/atomic_file.h"

#include <QFile>

namespace Json {

OrderedJson parse(const QByteArray &text)
{
    try {
        return OrderedJson::parse(text.constBegin(), text.constEnd());
    } catch (const OrderedJson::exception &e) {
        throw AppException(QString::fromUtf8(e.what()));
    }
}

std::optional<OrderedJson> tryParse(const QByteArray &text)
{
    OrderedJson value = OrderedJson::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray dump(const OrderedJson &value, int indent)
{
    // Invalid UTF-8 inside strings is replaced rather than thrown on.
    const std::string text = value.dump(indent, ' ', false, OrderedJson::error_handler_t::replace);
    return QByteArray::fromStdString(text);
}

std::optional<OrderedJson> readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return tryParse(file.readAll());
}

void writeFile(const QString &path, const OrderedJson &value, int indent)
{
    AtomicFile::write(path, dump(value, indent));
}

QString stringOr(const OrderedJson &object, const char *key, const QString &fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return fallback;
    return qstr(it->get<std::string>());
}

}
