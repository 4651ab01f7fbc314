// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "ui/theme/app_theme.h"

// Installs the theme that the chosen mode and the desktop's appearance call for, and again
// whenever either changes, so open windows restyle at once.
class ThemeController : public QObject
{
    Q_OBJECT
public:
    // Follows themeProvider of the scope, also across its rebuilds.
    explicit ThemeController(ProviderScope &scope, QObject *parent = nullptr);

    // Whether the desktop asks for a dark look, as far as Qt can tell.
    bool systemIsDark() const;
    // For tests and platforms that report the appearance another way.
    void setSystemDark(bool dark);

Q_SIGNALS:
    void themeInstalled();

private:
    void apply();

    AppThemeMode m_mode = AppThemeMode::system;
    bool m_systemDark = false;
};
