// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accounts_menu.h"
#include "core/containers/container_fixture.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using AccountsMenuTest = ContainerTest;

// Until the toolbar exists, the window's menu reaches the three dialogs.
TEST_F(AccountsMenuTest, eachEntryOpensItsDialog)
{
    QMainWindow window;
    // The entries are found below by object name among the window's children, so the menu and its
    // actions have to be owned by the window.
    corvane::installAccountsMenu(window, scope);
    auto *menu = window.findChild<QMenu *>(QStringLiteral("accountsMenu"));
    ASSERT_NE(menu, nullptr);
    const std::pair<const char *, const char *> entries[] = {
        {"senderAccountsAction", "senderAccountManagerDialog"},
        {"bounceAccountsAction", "bounceAccountManagerDialog"},
        {"subscriptionSettingsAction", "subscriptionSettingsDialog"},
    };
    for (const auto &[action, dialog] : entries) {
        auto *entry = window.findChild<QAction *>(QString::fromLatin1(action));
        ASSERT_NE(entry, nullptr) << action;
        // trigger() runs the connected slots before it returns, and the lookup below does not
        // wait, so an entry has to create and show its dialog within that call.
        entry->trigger();
        auto *opened = window.findChild<QDialog *>(QString::fromLatin1(dialog));
        ASSERT_NE(opened, nullptr) << dialog;
        EXPECT_TRUE(opened->isVisible()) << dialog;
        // Closing the dialog here means the next entry starts with none of the earlier ones on
        // screen.
        opened->reject();
    }
}
