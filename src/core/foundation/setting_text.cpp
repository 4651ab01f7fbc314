// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/setting_text.h"

#include "core/foundation/preferences_service.h"

// Looks a key up in the process's preferences; a missing, empty or wrongly typed value, or any
// standard exception, yields the fallback.
QString settingText(const char *key, const QString &fallback)
{
    try {
        const auto value = PreferencesService::instance().getString(QString::fromLatin1(key));
        if (value && !value->isEmpty())
            return *value;
    } catch (const std::exception &) {
    }
    return fallback;
}
