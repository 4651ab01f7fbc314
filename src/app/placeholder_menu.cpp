// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/placeholder_menu.h"

#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

#include "app/accounts_menu.h"
#include "app/campaign_dialogs_menu.h"
#include "app/contact_files_menu.h"
#include "app/message_dialogs_menu.h"
#include "core/l10n/i18n.h"
#include "core/providers/theme_notifier.h"
#include "ui/widgets/about_app_dialog.h"
#include "ui/widgets/user_action.h"

namespace corvane {

// Fills the window's menu bar: the theme menu, the about entry, then the menus of the four
// installers, in the order of the calls. Choosing a theme sets the mode on the theme notifier, and
// a listener on that same notifier updates the check marks, so a change made elsewhere shows here
// too. The handlers hold the scope by reference, so it must outlive the menu.
void installPlaceholderMenu(QMainWindow &window, ProviderScope &scope)
{
    QMenuBar *bar = window.menuBar();
    // Qt reads a single ampersand in a menu title as the mark of a shortcut letter; doubled, it is
    // shown as a character.
    QMenu *themes = bar->addMenu(
        I18n::tr(QStringLiteral("Aspetto & Tema Grafico")).replace(QLatin1Char('&'), QStringLiteral("&&")));
    themes->setObjectName(QStringLiteral("themeMenu"));
    // An action group is exclusive by default, so checking one theme unchecks the previous one.
    auto *group = new QActionGroup(themes);
    const std::pair<AppThemeMode, QString> modes[] = {
        {AppThemeMode::system, I18n::tr(QStringLiteral("Sistema"))},
        {AppThemeMode::light, I18n::tr(QStringLiteral("Light"))},
        {AppThemeMode::dark, I18n::tr(QStringLiteral("Dark"))},
        {AppThemeMode::midnight, I18n::tr(QStringLiteral("Midnight"))},
    };
    for (const auto &[mode, label] : modes) {
        QAction *action = themes->addAction(label);
        action->setCheckable(true);
        action->setChecked(scope.read(themeProvider).state() == mode);
        // The listener below finds the entry to check by comparing this number with the notifier's
        // mode.
        action->setData(int(mode));
        group->addAction(action);
        // The mode is captured by value because the array is gone when the click comes. The signal
        // is triggered, not toggled: setChecked in the listener does not emit it, so updating the
        // marks does not set the theme again.
        QObject::connect(action, &QAction::triggered, action,
                         [&scope, mode] { scope.read(themeProvider).setThemeMode(mode); });
    }
    scope.listen<ThemeNotifier>(themeProvider, group, [group](ThemeNotifier &notifier) {
        for (QAction *action : group->actions())
            action->setChecked(action->data().toInt() == int(notifier.state()));
    });
    QAction *about = bar->addAction(I18n::tr(QStringLiteral("Informazioni su...")));
    about->setObjectName(QStringLiteral("aboutAction"));
    QObject::connect(about, &QAction::triggered, &window, [&window] { runUserAction(AboutAppDialog::show(&window)); });
    installMessageDialogsMenu(window, scope);
    installContactFilesMenu(window, scope);
    installCampaignDialogsMenu(window);
    installAccountsMenu(window, scope);
}

}
