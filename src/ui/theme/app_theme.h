// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPalette>
#include <QString>
#include <optional>

#include "core/providers/theme_notifier.h"
#include "core/color/color_scheme.h"

class QPainter;
class QWidget;

// One complete theme: the generated colour scheme with its fixed roles, and the component
// colours that Qt's palette and the application style sheet are built from.
struct ThemeData
{
    QString name; // "light", "dark" or "midnight"
    ColorScheme scheme{};
    QColor pageBackground;
    QColor canvasColor;
    QColor cardColor;
    int cardElevation = 1;
    QColor dividerColor;
    QColor appBarBackground;
    QColor appBarForeground;
    QColor appBarBottomLine;
    QColor dialogBackground;
    QColor dropdownBackground;
    std::optional<QColor> fieldFill;
    QColor fieldBorder;
    QColor fieldFocusBorder;
    QString fontFamily = QStringLiteral("Outfit");

    bool isDark() const { return scheme.dark; }
    QPalette palette() const;
    QString styleSheet() const;
};

// The three themes and the colours every screen asks for that the themes do not carry. A
// helper given a widget reads the theme installed on the application (widgets share it).
class AppTheme
{
public:
    static ThemeData lightTheme();
    static ThemeData darkTheme();
    static ThemeData midnightTheme();

    // Which theme a mode shows, given whether the desktop is dark.
    static ThemeData themeFor(AppThemeMode mode, bool systemDark);

    // The theme on screen; the light theme until one is installed.
    static const ThemeData &current();
    // Palette, style sheet and style of the whole application; restyles open windows at once.
    static void install(const ThemeData &theme);
    // Registers the shipped Outfit files; false when none could be loaded.
    static bool loadFonts(const QString &fontsDir);

    static bool isMidnight(const ThemeData &theme);
    static bool isMidnight(const QWidget *context = nullptr) { return isMidnight(of(context)); }
    static bool isDark(const QWidget *context = nullptr) { return of(context).isDark(); }

    static QColor borderColor(const ThemeData &t) { return pick(t, 0xFFE2E8F0, 0xFF2E2E32, 0xFF334155); }
    static QColor subHeaderColor(const ThemeData &t) { return pick(t, 0xFFF8FAFC, 0xFF18181B, 0xFF1E293B); }
    static QColor cardBackgroundColor(const ThemeData &t) { return pick(t, 0xFFFFFFFF, 0xFF1F1F23, 0xFF1E293B); }
    static QColor topbarColor(const ThemeData &t) { return pick(t, 0xFFFFFFFF, 0xFF18181B, 0xFF0F172A); }
    static QColor dialogHeaderColor(const ThemeData &t) { return pick(t, 0xFF3B82F6, 0xFF18181B, 0xFF0F172A); }
    static QColor dropdownBackgroundColor(const ThemeData &t) { return pick(t, 0xFFFFFFFF, 0xFF18181B, 0xFF1E293B); }
    static QColor tableRowOddColor(const ThemeData &t) { return pick(t, 0xFFFFFFFF, 0xFF141416, 0xFF090D16); }
    static QColor tableRowEvenColor(const ThemeData &t) { return pick(t, 0xFFF8FAFC, 0xFF18181B, 0xFF0E1624); }
    static QColor disabledButtonForeground(const ThemeData &t) { return pick(t, 0xFF9E9E9E, 0xFF71717A, 0xFF64748B); }
    static QColor disabledButtonBackground(const ThemeData &t) { return pick(t, 0xFFE0E0E0, 0xFF27272A, 0xFF334155); }
    static QColor sidebarSelectedColor(const ThemeData &t) { return pick(t, 0xFFE2E8F0, 0xFF27272A, 0xFF1E293B); }
    static QColor sidebarBackgroundColor(const ThemeData &t) { return pick(t, 0xFFF1F5F9, 0xFF141416, 0xFF020617); }

    static QColor borderColor(const QWidget *c = nullptr) { return borderColor(of(c)); }
    static QColor subHeaderColor(const QWidget *c = nullptr) { return subHeaderColor(of(c)); }
    static QColor cardBackgroundColor(const QWidget *c = nullptr) { return cardBackgroundColor(of(c)); }
    static QColor topbarColor(const QWidget *c = nullptr) { return topbarColor(of(c)); }
    static QColor dialogHeaderColor(const QWidget *c = nullptr) { return dialogHeaderColor(of(c)); }
    static QColor dropdownBackgroundColor(const QWidget *c = nullptr) { return dropdownBackgroundColor(of(c)); }
    static QColor tableRowOddColor(const QWidget *c = nullptr) { return tableRowOddColor(of(c)); }
    static QColor tableRowEvenColor(const QWidget *c = nullptr) { return tableRowEvenColor(of(c)); }
    static QColor disabledButtonForeground(const QWidget *c = nullptr) { return disabledButtonForeground(of(c)); }
    static QColor disabledButtonBackground(const QWidget *c = nullptr) { return disabledButtonBackground(of(c)); }
    static QColor sidebarSelectedColor(const QWidget *c = nullptr) { return sidebarSelectedColor(of(c)); }
    static QColor sidebarBackgroundColor(const QWidget *c = nullptr) { return sidebarBackgroundColor(of(c)); }

    // A soft drop shadow for a raised surface (cards, dialogs, toasts), by elevation level.
    static void applyElevation(QWidget *widget, int level);
    // The same shadow painted by hand, for widgets that already carry a graphics effect.
    static void paintShadow(QPainter &painter, const QRectF &surface, qreal radius, qreal strength);

private:
    static const ThemeData &of(const QWidget *) { return current(); }
    static QColor pick(const ThemeData &t, QRgb light, QRgb dark, QRgb midnight);
};
