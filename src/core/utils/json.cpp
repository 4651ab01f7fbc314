// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/utils/json.h"

#include "core/utils/app_exception.h"

#include <QFile>
#include <QSaveFile>

#include <limits>

namespace Json {

// Reads and writes JSON as bytes, files and Qt variants. parse raises malformed text as an
// AppException, while tryParse and readFile report it as an empty optional for callers that can go
// on without a value. writeFile builds on dump, and toVariant and fromVariant walk nested values
// by calling themselves.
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
    // The last argument turns exceptions off, so bad text gives a discarded value instead. The
    // text "null" is valid and returns an optional that holds a JSON null.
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
    // A file that cannot be opened and one with malformed content both give nullopt, so the caller
    // cannot tell them apart.
    return tryParse(file.readAll());
}

void writeFile(const QString &path, const OrderedJson &value, int indent)
{
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed save
    // leaves the old content in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        throw AppException(file.errorString());
    }
    file.write(dump(value, indent));
    // commit also fails when an earlier write did, so this one test covers both steps.
    if (!file.commit())
        throw AppException(file.errorString());
}

QString stringOr(const OrderedJson &object, const char *key, const QString &fallback)
{
    if (!object.is_object())
        return fallback;
    const auto it = object.find(key);
    // A number or null under the key gives the fallback too, as nothing is converted; an empty
    // string is returned as it is.
    if (it == object.end() || !it->is_string())
        return fallback;
    return qstr(it->get<std::string>());
}

QVariant toVariant(const OrderedJson &value)
{
    switch (value.type()) {
    case OrderedJson::value_t::null:
    case OrderedJson::value_t::discarded:
        return {};
    case OrderedJson::value_t::boolean:
        return value.get<bool>();
    case OrderedJson::value_t::number_integer:
        return QVariant::fromValue<qlonglong>(value.get<qint64>());
    case OrderedJson::value_t::number_unsigned: {
        // The parser reads every non-negative integer as unsigned.
        const quint64 number = value.get<quint64>();
        // Values that fit are made signed, so 5 arrives as qlonglong like -5 does;
        // 9223372036854775808 is one too large and stays unsigned.
        if (number <= quint64(std::numeric_limits<qint64>::max()))
            return QVariant::fromValue<qlonglong>(qint64(number));
        return QVariant::fromValue<qulonglong>(number);
    }
    case OrderedJson::value_t::number_float:
        return value.get<double>();
    case OrderedJson::value_t::string:
        return qstr(value.get<std::string>());
    case OrderedJson::value_t::array: {
        QVariantList list;
        for (const auto &item : value)
            list.append(toVariant(item));
        return list;
    }
    case OrderedJson::value_t::object: {
        // QVariantMap sorts by key, so the order of the JSON members is lost: b, a comes back as
        // a, b.
        QVariantMap map;
        for (const auto &[key, item] : value.items())
            map.insert(qstr(key), toVariant(item));
        return map;
    }
    case OrderedJson::value_t::binary:
        // Binary values leave the switch and give an invalid variant, as null does.
        break;
    }
    return {};
}

OrderedJson fromVariant(const QVariant &value)
{
    // Must come before the switch: a typed but null variant would otherwise become 0, false or an
    // empty string.
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Long:
        return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toULongLong();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    case QMetaType::QString:
        return str(value.toString());
    case QMetaType::QByteArray:
        // The bytes are stored unchecked; dump replaces those that are not valid UTF-8.
        return value.toByteArray().toStdString();
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        OrderedJson array = OrderedJson::array();
        for (const QVariant &item : value.toList())
            array.push_back(fromVariant(item));
        return array;
    }
    case QMetaType::QVariantMap: {
        OrderedJson object = OrderedJson::object();
        // The map is held in a local so that both iterators belong to the same object.
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object[str(it.key())] = fromVariant(it.value());
        return object;
    }
    default:
        // Other types are stored as their text; one that QVariant cannot convert to a string
        // becomes "".
        return str(value.toString());
    }
}

}
