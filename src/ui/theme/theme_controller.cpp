// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/theme/theme_controller.h"

#include <QGuiApplication>
#include <QPalette>
#include <QStyleHints>

ThemeController::ThemeController(ProviderScope &scope, QObject *parent)
    : QObject(parent)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    m_systemDark = QGuiApplication::styleHints()->colorScheme() == Qt::ColorScheme::Dark;
    connect(QGuiApplication::styleHints(), &QStyleHints::colorSchemeChanged, this,
            [this](Qt::ColorScheme scheme) { setSystemDark(scheme == Qt::ColorScheme::Dark); });
#else
    // Before Qt 6.5 the desktop's appearance shows only in the palette the platform hands
    // out at start, before ours replaces it.
    m_systemDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
#endif
    scope.listen<ThemeNotifier>(themeProvider, this, [this](ThemeNotifier &notifier) {
        m_mode = notifier.state();
        apply();
    });
}

bool ThemeController::systemIsDark() const
{
    return m_systemDark;
}

void ThemeController::setSystemDark(bool dark)
{
    if (dark == m_systemDark)
        return;
    m_systemDark = dark;
    if (m_mode == AppThemeMode::system)
        apply();
}

void ThemeController::apply()
{
    AppTheme::install(AppTheme::themeFor(m_mode, m_systemDark));
    Q_EMIT themeInstalled();
}
