// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <QString>
#include <optional>

class PreferencesService;

// The user's choice of look: follow the desktop, or one of the three themes.
enum class AppThemeMode { system, light, dark, midnight };

// Holds the chosen AppThemeMode and keeps it in the preference theme_mode.
class ThemeNotifier : public StateNotifier<AppThemeMode>
{
    Q_OBJECT
public:
    // Starts at system and reads the stored mode at once (the preferences are in memory).
    explicit ThemeNotifier(PreferencesService &preferences);

    // Publishes the mode at once, then stores it; a failed write is swallowed and the mode stays.
    void setThemeMode(AppThemeMode mode);

    static QString toPreference(AppThemeMode mode);
    // Exactly "light", "dark" or "midnight"; anything else, or nothing, is system.
    static AppThemeMode fromPreference(const std::optional<QString> &value);

private:
    void _loadTheme();

    PreferencesService &m_preferences;
};

// The theme container, built at the first read.
extern const Provider<ThemeNotifier> themeProvider;
