// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/json.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/atomic_file.h"
#include "core/l10n/i18n.h"

#include <QFile>

#include <cmath>
#include <limits>

namespace {

// Thrown by the parser's callback at the first container opened deeper than maxDepth, before
// it is built: the library copies objects' values when it grows them, and a copy recurses
// once per level, so a deep value must never be built at all.
struct TooDeep
{
};

OrderedJson parseBounded(const QByteArray &text)
{
    return OrderedJson::parse(text.constBegin(), text.constEnd(), [](int enclosing, OrderedJson::parse_event_t event, OrderedJson &) {
        if ((event == OrderedJson::parse_event_t::object_start || event == OrderedJson::parse_event_t::array_start)
            && enclosing >= Json::maxDepth)
            throw TooDeep();
        return true;
    });
}

}

namespace Json {

OrderedJson parse(const QByteArray &text)
{
    try {
        return parseBounded(text);
    } catch (const OrderedJson::exception &e) {
        throw AppException(QString::fromUtf8(e.what()));
    } catch (const TooDeep &) {
        throw AppException(I18n::tr(QStringLiteral("Il testo JSON è annidato oltre {max} livelli."),
                                    {{QStringLiteral("max"), QString::number(maxDepth)}}));
    }
}

std::optional<OrderedJson> tryParse(const QByteArray &text)
{
    try {
        return parseBounded(text);
    } catch (const OrderedJson::exception &) {
    } catch (const TooDeep &) {
    }
    return std::nullopt;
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

std::optional<qint64> wholeNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    // 2^63 is exact as a double; anything from it up does not fit.
    if (whole < -9223372036854775808.0 || whole >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(whole);
}

std::optional<qint64> wholeNumber(const OrderedJson &value)
{
    if (value.is_number_unsigned()) {
        const quint64 number = value.get<quint64>();
        return number > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt : std::optional<qint64>(qint64(number));
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return wholeNumber(value.get<double>());
    return std::nullopt;
}

}
