// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/placeholder_menu.h"
#include "core/providers/theme_notifier.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "ui/theme/theme_controller.h"
#include "ui/widgets/export_contacts_dialog.h"

// The theme entries of the placeholder window switch the look at once, keep the choice in the
// settings and show which mode is on.
TEST(PlaceholderMenu, themeEntriesSwitchStoreAndMarkTheMode)
{
    QDir(AppPathService::getRootAppDirectory()).removeRecursively();
    PreferencesService::instance().reset();
    ProviderScope scope;
    ThemeController controller(scope);
    QMainWindow window;
    corvane::installPlaceholderMenu(window, scope);
    auto *menu = window.findChild<QMenu *>(QStringLiteral("themeMenu"));
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> entries = menu->actions();
    ASSERT_EQ(entries.size(), 4);
    EXPECT_TRUE(entries[0]->isChecked()) << "system is the starting mode";

    entries[3]->trigger(); // midnight
    EXPECT_EQ(AppTheme::current().name, QStringLiteral("midnight"));
    EXPECT_TRUE(entries[3]->isChecked());
    EXPECT_FALSE(entries[0]->isChecked());
    PreferencesService::instance().reset();
    EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("theme_mode")), QStringLiteral("midnight"));

    // Another way of changing the mode is reflected in the menu too.
    scope.read(themeProvider).setThemeMode(AppThemeMode::light);
    EXPECT_TRUE(entries[1]->isChecked());
    EXPECT_EQ(AppTheme::current().name, QStringLiteral("light"));
    EXPECT_NE(window.findChild<QAction *>(QStringLiteral("aboutAction")), nullptr);
}

// Until the contacts screen exists, the window's "Contatti" menu reaches the contact files:
// the export entry opens "Esporta Contatti" over the window.
TEST(PlaceholderMenu, contactsMenuOpensTheExportDialog)
{
    ProviderScope scope;
    QMainWindow window;
    corvane::installPlaceholderMenu(window, scope);
    auto *exportAction = window.findChild<QAction *>(QStringLiteral("exportContactsAction"));
    ASSERT_NE(exportAction, nullptr);
    EXPECT_NE(window.findChild<QAction *>(QStringLiteral("importContactsAction")), nullptr);
    exportAction->trigger();
    ExportContactsDialog *dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = qobject_cast<ExportContactsDialog *>(QApplication::activeModalWidget())); }));
    EXPECT_EQ(dialog->parentWidget(), &window);
    dialog->reject();
}
