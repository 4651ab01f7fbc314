// SPDX-License-Identifier: GPL-3.0-or-later
// What the placeholder window's menus reached is reached from the shell: each toolbar button,
// user-menu entry and screen tool opens its real window over the main window.
#include "app/application_shell_dialogs.h"
#include "ui/shell/shell_fixture.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "ui/campaigns/campaigns_view.h"
#include "ui/contacts/contacts_view.h"
#include "ui/designer/block_builder_view.h"
#include "ui/designer/designer_toolbar.h"
#include "ui/shell/main_shell.h"
#include "ui/shell/toolbar_user_avatar.h"
#include "ui/shell/toolbar_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Hosts a real MainShell in a shown main window, with the dialogs under test plugged into the
// shell's context. The tests press a button or menu entry through openedBy(), which reports the
// name of the modal window that appeared and closes it, so several windows can be checked in one
// test.
class ApplicationShellDialogsTest : public ::testing::Test
{
protected:
    ApplicationShellDialogsTest()
        : dialogs(scope, fixture.scheduler)
        , context(fixture.contextWith(dialogs))
    {
        window.resize(1366, 768);
        // The main window takes ownership of its central widget, so the shell is never deleted
        // here.
        shell = new MainShell(scope, context);
        window.setCentralWidget(shell);
        window.show();
    }

    // The modal window that `click` opened, closed again once its name is read.
    QString openedBy(const std::function<void()> &click)
    {
        // The click has to return while its window is still open. A handler that blocked in exec()
        // would keep the code below from ever reading the name.
        click();
        QWidget *modal = nullptr;
        // The condition also stores the window it finds. On a time-out the empty name returned
        // makes the caller's comparison fail.
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
            return {};
        // A file dialog is reported by its class name, so callers need not know its object name.
        const QString name = qobject_cast<QFileDialog *>(modal) ? QStringLiteral("QFileDialog") : modal->objectName();
        // The modal widget must be a window of its own whose parent belongs to the main window.
        // Otherwise the name gets a suffix, so the comparison fails and its message says why.
        if (modal->window() != modal || !modal->parentWidget() || modal->parentWidget()->window() != &window)
            return name + QStringLiteral(" (not over the main window)");
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        // Without this wait the next call could find the window that is still closing and take it
        // for its own.
        QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; });
        return name;
    }

    // The order of these members matters. They are built from top to bottom, and dialogs needs the
    // scope and the scheduler while context needs dialogs. They are destroyed in reverse, so the
    // window and its shell go before what they use.
    ShellFixture fixture;
    StartedScope scope;
    corvane::ApplicationShellDialogs dialogs;
    ShellContext context;
    QMainWindow window;
    MainShell *shell = nullptr;
};

}

TEST_F(ApplicationShellDialogsTest, everyEntryOfTheToolbarAndTheScreensOpensItsWindow)
{
    // Object names end in the numeric value of the enumerator, so an entry with value 3 would be
    // looked up as toolbarEntry3.
    auto entry = [](const char *prefix, ShellEntry entry) { return QString::fromLatin1(prefix) + QString::number(int(entry)); };
    auto designerCommand = [](DesignerToolbar::Command command) {
        return QStringLiteral("designerCommand%1").arg(int(command));
    };
    const std::pair<QString, const char *> rows[] = {
        {entry("toolbarEntry", ShellEntry::senderAccounts), "senderAccountManagerDialog"},
        {entry("toolbarEntry", ShellEntry::bounceAccounts), "bounceAccountManagerDialog"},
        {entry("toolbarEntry", ShellEntry::subscriptions), "subscriptionSettingsDialog"},
        {entry("toolbarEntry", ShellEntry::importContacts), "importSourceSelectorDialog"},
        {entry("toolbarEntry", ShellEntry::exportContacts), "exportContactsDialog"},
        // The screens the shell hosts open their own windows over the main window.
        {QStringLiteral("newContactButton"), "contactEditDialog"},
        {designerCommand(DesignerToolbar::Command::chooseTemplate), "templatePickerDialog"},
        {designerCommand(DesignerToolbar::Command::openMessage), "openMessageDialog"},
        {designerCommand(DesignerToolbar::Command::generateWithAi), "aiGenerateNewsletterDialog"},
    };
    for (const auto &[name, opens] : rows) {
        auto *button = shell->findChild<QAbstractButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // click() does nothing on a disabled button. Checking this first tells a disabled entry
        // apart from one that opens the wrong window.
        EXPECT_TRUE(button->isEnabled()) << name.toStdString();
        EXPECT_EQ(openedBy([button] { button->click(); }), QString::fromLatin1(opens)) << name.toStdString();
    }
}

TEST_F(ApplicationShellDialogsTest, theScreenAreaHostsTheContactsCampaignsAndDesignerScreens)
{
    QStackedWidget *screens = shell->screens();
    // The cast gives null when the page at that index is of another class, so finding a widget
    // there is not enough.
    auto *contacts = qobject_cast<ContactsView *>(screens->widget(MainShell::screenIndex(AppView::contacts)));
    ASSERT_NE(contacts, nullptr);
    EXPECT_NE(qobject_cast<CampaignsView *>(screens->widget(MainShell::screenIndex(AppView::campaigns))), nullptr);
    auto *designer = qobject_cast<BlockBuilderView *>(screens->widget(MainShell::screenIndex(AppView::messageBuilder)));
    ASSERT_NE(designer, nullptr);

    // The contacts screen follows the sidebar's folder: its title names the folder selected.
    NavigationNotifier &navigation = scope.read(navigationProvider);
    // While the folders are loading or have failed the list is empty, and the size check below
    // then stops the test before folders[0] and folders[1] are read.
    const QList<FolderModel> folders = scope.read(foldersProvider).state().valueOr({});
    ASSERT_GE(folders.size(), 2) << "the sample folders";
    // The test has selected nothing yet: the first folder is expected to become the selection by
    // itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation.state().selectedFolderId == folders[0].id; }));
    EXPECT_EQ(contacts->title()->text(), folders[0].nome);
    navigation.selectFolder(folders[1].id);
    EXPECT_TRUE(QTest::qWaitFor([&] { return contacts->title()->text() == folders[1].nome; }))
        << contacts->title()->text().toStdString();

    // Navigating to the designer shows it.
    navigation.navigateTo(AppView::messageBuilder);
    // The page switch is checked without waiting, so the shell has to follow the navigation state
    // within the navigateTo() call.
    EXPECT_EQ(screens->currentWidget(), designer);
    EXPECT_TRUE(QTest::qWaitFor([&] { return designer->isVisible(); }));
}

TEST_F(ApplicationShellDialogsTest, theUserMenuOpensTheProfileTheSettingsAndTheAboutBox)
{
    ToolbarUserAvatar *avatar = shell->toolbar()->avatar();
    const std::pair<const char *, const char *> rows[] = {
        {"profile", "userProfileDialog"},
        {"settings", "settingsDialog"},
        {"about", "aboutAppDialog"},
    };
    for (const auto &[key, opens] : rows) {
        const QString opened = openedBy([avatar, key] {
            // The menu is used on the very next line, so _showUserMenu() must return with the menu
            // open and not block until it closes.
            avatar->_showUserMenu();
            QMenu *menu = avatar->userMenu();
            // Hidden by hand, because trigger() does not close a menu the way a user's click
            // would.
            menu->hide();
            menu->findChild<QAction *>(QStringLiteral("userMenu_") + QString::fromLatin1(key))->trigger();
        });
        EXPECT_EQ(opened, QString::fromLatin1(opens)) << key;
        // The avatar reloads its picture after the profile dialog: the next menu waits for it.
        QTest::qWaitFor([avatar] { return !avatar->isReloadingImage(); });
    }
}
