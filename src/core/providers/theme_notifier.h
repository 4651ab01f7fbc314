// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

// The user's choice of look: follow the desktop, or one of the three themes.
enum class AppThemeMode { system, light, dark, midnight };

// Holds the chosen AppThemeMode and keeps it in the preference theme_mode.
class ThemeNotifier : public QObject
{
    Q_OBJECT
public:
    // Starts at system and reads the stored mode at once (the preferences are in memory).
    explicit ThemeNotifier(QObject *parent = nullptr);

    AppThemeMode state() const { return m_state; }

    // Publishes the mode at once, then stores it; a failed write is swallowed and the mode stays.
    void setThemeMode(AppThemeMode mode);

    static QString toPreference(AppThemeMode mode);
    // Exactly "light", "dark" or "midnight"; anything else, or nothing, is system.
    static AppThemeMode fromPreference(const std::optional<QString> &value);

Q_SIGNALS:
    void changed();

private:
    void _loadTheme();
    void setState(AppThemeMode mode);

    AppThemeMode m_state = AppThemeMode::system;
};

// The process-wide theme container, built at first use.
ThemeNotifier &themeProvider();
