// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/theme_notifier.h"

#include "core/foundation/setting_keys.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/log.h"

// Publishes the theme mode and keeps it as a word in the preferences. Construction starts at
// system and loads the stored mode at once, so the preferences must be usable by then, and they
// must outlive the container, which holds a reference. Later changes come through setThemeMode,
// which publishes first and stores second.
ThemeNotifier::ThemeNotifier(PreferencesService &preferences)
    : StateNotifier(AppThemeMode::system)
    , m_preferences(preferences)
{
    _loadTheme();
}

QString ThemeNotifier::toPreference(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::light:
        return QStringLiteral("light");
    case AppThemeMode::dark:
        return QStringLiteral("dark");
    case AppThemeMode::midnight:
        return QStringLiteral("midnight");
    case AppThemeMode::system:
        break;
    }
    return QStringLiteral("system");
}

AppThemeMode ThemeNotifier::fromPreference(const std::optional<QString> &value)
{
    if (!value)
        return AppThemeMode::system;
    // Comparing through toPreference keeps the spellings in one place. The match is
    // case-sensitive, so "Dark" ends as system; system itself needs no entry because it is the
    // fallback.
    for (AppThemeMode mode : {AppThemeMode::light, AppThemeMode::dark, AppThemeMode::midnight})
        if (*value == toPreference(mode))
            return mode;
    return AppThemeMode::system;
}

void ThemeNotifier::_loadTheme()
{
    AppThemeMode mode = AppThemeMode::system;
    try {
        mode = fromPreference(m_preferences.getString(SettingKeys::themeMode));
    } catch (const std::exception &) {
        // A theme_mode of another JSON type counts as not set.
    }
    setState(mode);
}

void ThemeNotifier::setThemeMode(AppThemeMode mode)
{
    // Published before the write, so a failed save cannot hold the change back; the choice then
    // lasts only until the container is built again.
    setState(mode);
    try {
        m_preferences.setString(SettingKeys::themeMode, toPreference(mode));
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("ThemeNotifier: theme_mode not saved: %1").arg(QString::fromUtf8(e.what())));
    }
}

const Provider<ThemeNotifier> themeProvider("themeProvider", [](ProviderScope &scope) {
    return std::make_unique<ThemeNotifier>(scope.services().preferences());
});
