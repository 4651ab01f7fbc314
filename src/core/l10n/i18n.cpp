// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/l10n/i18n.h"

I18n &I18n::instance()
{
    static I18n i18n;
    return i18n;
}

QString I18n::tr(const QString &text, const TrArgs &args)
{
    return instance().translate(text, args);
}

QString I18n::translate(const QString &text, const TrArgs &args) const
{
    QString result = m_current.value(text);
    if (result.isNull())
        result = m_fallback.value(text, text);
    for (const auto &[name, value] : args)
        result.replace(QLatin1Char('{') + name + QLatin1Char('}'), value.isNull() ? QString() : value);
    return result;
}

void I18n::setTables(QHash<QString, QString> current, QHash<QString, QString> fallback)
{
    m_current = std::move(current);
    m_fallback = std::move(fallback);
}
