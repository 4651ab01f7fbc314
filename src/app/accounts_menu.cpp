// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accounts_menu.h"

#include "core/accounts/account_checks.h"
#include "core/foundation/preferences_service.h"
#include "core/l10n/i18n.h"
#include "ui/accounts/bounce_account_manager_dialog.h"
#include "ui/accounts/sender_account_manager_dialog.h"
#include "ui/accounts/subscription_settings_dialog.h"
#include "ui/widgets/user_action.h"

#include <QMainWindow>
#include <QMenuBar>

namespace corvane {

// Adds the account menu to the window's menu bar, with entries that open the sender accounts, the
// bounce accounts and the subscription settings. Nothing is built until an entry is chosen: each
// click starts a coroutine and hands it to runUserAction. The window is the context of the
// connections, so they end with it, while the scope is captured by reference and must live as long
// as the menu can be used.
void installAccountsMenu(QMainWindow &window, ProviderScope &scope)
{
    QMenu *menu = window.menuBar()->addMenu(I18n::tr(QStringLiteral("Account")));
    // Object names stay the same in every language. The titles are translated once, when the menu
    // is installed.
    menu->setObjectName(QStringLiteral("accountsMenu"));
    QAction *senders = menu->addAction(I18n::tr(QStringLiteral("Account mittenti")));
    senders->setObjectName(QStringLiteral("senderAccountsAction"));
    QObject::connect(senders, &QAction::triggered, &window, [&window, &scope] {
        runUserAction(showSenderAccountManager(scope, AccountChecks::production(), &window));
    });
    QAction *bounces = menu->addAction(I18n::tr(QStringLiteral("Bounce")));
    bounces->setObjectName(QStringLiteral("bounceAccountsAction"));
    QObject::connect(bounces, &QAction::triggered, &window, [&window, &scope] {
        runUserAction(showBounceAccountManager(scope, AccountChecks::production(), &window));
    });
    QAction *subscriptions = menu->addAction(I18n::tr(QStringLiteral("Iscrizioni e rimozioni automatiche")));
    subscriptions->setObjectName(QStringLiteral("subscriptionSettingsAction"));
    QObject::connect(subscriptions, &QAction::triggered, &window, [&window, &scope] {
        runUserAction(showSubscriptionSettings(scope, SubscriptionForm::Feeds::production(), PreferencesService::instance(), &window));
    });
}

}
