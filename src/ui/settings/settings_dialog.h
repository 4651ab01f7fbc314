// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/theme_notifier.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QHash>

class DatabaseBackup;
class DialogPrompts;
class ProviderScope;
class QLabel;
class QPushButton;
class QTabWidget;
class ServicesSettingsTab;
struct ShellContext;

// One choice of look: a dot of the theme's page colour, a glyph and the name; marked while it
// is the mode in force.
class ThemeChip : public QAbstractButton
{
    Q_OBJECT
public:
    ThemeChip(AppThemeMode mode, QWidget *parent = nullptr);
    AppThemeMode mode() const { return m_mode; }
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppThemeMode m_mode;
    bool m_marked = false;
};

// The first tab: the theme, and the backup and restore of the database.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    SettingsView(ProviderScope &scope, DatabaseBackup &backup, DialogPrompts &prompts, QWidget *parent = nullptr);

    ThemeChip *chip(AppThemeMode mode) const { return m_chips.value(mode); }
    QLabel *themeDescription() const { return m_description; }
    QPushButton *backupButton() const { return m_backupButton; }
    QPushButton *restoreButton() const { return m_restoreButton; }

    QCoro::Task<> backup();
    QCoro::Task<> restore();

    static QString describe(AppThemeMode mode);

private:
    void renderTheme();

    ProviderScope &m_scope;
    DatabaseBackup &m_backup;
    DialogPrompts &m_prompts;
    QHash<AppThemeMode, ThemeChip *> m_chips;
    QLabel *m_description = nullptr;
    QPushButton *m_backupButton = nullptr;
    QPushButton *m_restoreButton = nullptr;
};

// "Impostazioni": the application tab and the services tab.
class SettingsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    SettingsDialog(ProviderScope &scope, ShellContext &context, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    SettingsView *applicationTab() const { return m_application; }
    ServicesSettingsTab *servicesTab() const { return m_services; }

private:
    QTabWidget *m_tabs;
    SettingsView *m_application;
    ServicesSettingsTab *m_services;
};
