// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_exception.h"

namespace {
// Builds an error's text forms once, at construction, and turns caught exceptions back into text;
// toString adds this prefix and stripPrefix removes it.
const QString kPrefix = QStringLiteral("Exception: ");
}

// m_message must stay declared before m_what, whose initializer reads it through toString.
AppException::AppException(QString message)
    : m_message(std::move(message))
    , m_what(toString().toStdString())
{
}

QString AppException::toString() const
{
    return kPrefix + m_message;
}

QString AppException::stripPrefix(const QString &text)
{
    return text.startsWith(kPrefix) ? text.mid(kPrefix.size()) : text;
}

QString AppException::textOf(const std::exception_ptr &error)
{
    try {
        // The pointer must not be null; rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("?");
    }
}
