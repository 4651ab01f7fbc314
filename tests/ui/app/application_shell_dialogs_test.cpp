// SPDX-License-Identifier: GPL-3.0-or-later
// What the placeholder window's menus reached is reached from the shell: each toolbar button,
// user-menu entry and screen tool opens its real window over the main window.
#include "app/application_shell_dialogs.h"
#include "ui/shell/shell_fixture.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "core/providers/provider_scope.h"
#include "ui/contacts/contact_edit_dialog.h"
#include "ui/screens/main_shell.h"
#include "ui/widgets/toolbar_user_avatar.h"
#include "ui/widgets/toolbar_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QLineEdit>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ApplicationShellDialogsTest : public ::testing::Test
{
protected:
    ApplicationShellDialogsTest()
        : dialogs(scope, fixture.scheduler)
        , context(fixture.contextWith(dialogs))
    {
        window.resize(1366, 768);
        shell = new MainShell(scope, context);
        window.setCentralWidget(shell);
        window.show();
    }

    // The modal window that `click` opened, closed again once its name is read.
    QString openedBy(const std::function<void()> &click)
    {
        click();
        QWidget *modal = nullptr;
        if (!QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }))
            return {};
        const QString name = qobject_cast<QFileDialog *>(modal) ? QStringLiteral("QFileDialog") : modal->objectName();
        if (modal->window() != modal || !modal->parentWidget() || modal->parentWidget()->window() != &window)
            return name + QStringLiteral(" (not over the main window)");
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; });
        return name;
    }

    ShellFixture fixture;
    ProviderScope scope;
    corvane::ApplicationShellDialogs dialogs;
    ShellContext context;
    QMainWindow window;
    MainShell *shell = nullptr;
};

}

TEST_F(ApplicationShellDialogsTest, everyEntryOfTheToolbarAndTheScreensOpensItsWindow)
{
    const struct
    {
        ShellEntry entry;
        const char *button; // an object name: toolbar buttons and screen tools
        const char *opens;
    } rows[] = {
        {ShellEntry::senderAccounts, "toolbarEntry", "senderAccountManagerDialog"},
        {ShellEntry::bounceAccounts, "toolbarEntry", "bounceAccountManagerDialog"},
        {ShellEntry::subscriptions, "toolbarEntry", "subscriptionSettingsDialog"},
        {ShellEntry::importContacts, "toolbarEntry", "QFileDialog"},
        {ShellEntry::exportContacts, "toolbarEntry", "exportContactsDialog"},
        {ShellEntry::scheduleSend, "screenTool", "scheduleSendDialog"},
        {ShellEntry::templates, "screenTool", "templatePickerDialog"},
        {ShellEntry::savedMessages, "screenTool", "openMessageDialog"},
        {ShellEntry::testSend, "screenTool", "openMessageDialog"},
        {ShellEntry::imageEditor, "screenTool", "QFileDialog"},
        {ShellEntry::newContact, "screenTool", "contactEditDialog"},
        {ShellEntry::verifyContacts, "screenTool", "listVerificationDialog"},
        {ShellEntry::aiNewsletter, "screenTool", "aiGenerateNewsletterDialog"},
        {ShellEntry::spamCheck, "screenTool", "openMessageDialog"},
    };
    for (const auto &row : rows) {
        const QString name = QString::fromLatin1(row.button) + QString::number(int(row.entry));
        auto *button = shell->findChild<QAbstractButton *>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_TRUE(button->isEnabled()) << name.toStdString();
        EXPECT_EQ(openedBy([button] { button->click(); }), QString::fromLatin1(row.opens)) << name.toStdString();
    }
}

TEST_F(ApplicationShellDialogsTest, theTextAssistantsMenuOffersItsThreeActionsOnASavedMessage)
{
    for (const ShellEntry entry : {ShellEntry::aiImproveText, ShellEntry::aiShortenText, ShellEntry::aiTextVariants}) {
        const QString name = QStringLiteral("screenTool%1").arg(int(entry));
        auto *action = shell->findChild<QAction *>(name);
        ASSERT_NE(action, nullptr) << name.toStdString();
        EXPECT_NE(qobject_cast<QMenu *>(action->parent()), nullptr) << "an entry of the tool's menu";
        EXPECT_TRUE(action->isEnabled());
        EXPECT_EQ(openedBy([action] { action->trigger(); }), QStringLiteral("openMessageDialog")) << name.toStdString();
    }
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
            avatar->_showUserMenu();
            QMenu *menu = avatar->userMenu();
            menu->hide();
            menu->findChild<QAction *>(QStringLiteral("userMenu_") + QString::fromLatin1(key))->trigger();
        });
        EXPECT_EQ(opened, QString::fromLatin1(opens)) << key;
        // The avatar reloads its picture after the profile dialog: the next menu waits for it.
        QTest::qWaitFor([avatar] { return !avatar->isReloadingImage(); });
    }
}

TEST_F(ApplicationShellDialogsTest, theContactToolsOpenTheFirstListedContact)
{
    auto tool = [this](ShellEntry entry) {
        return shell->findChild<QAbstractButton *>(QStringLiteral("screenTool%1").arg(int(entry)));
    };
    QAbstractButton *edit = tool(ShellEntry::editContact);
    QAbstractButton *details = tool(ShellEntry::contactDetails);
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(details, nullptr);
    auto detailsDock = [this] { return window.findChild<QDockWidget *>(QStringLiteral("contactDetailsDock")); };

    // With no contact listed (the sample contacts go to the trash), both only say so.
    ContactsNotifier &contacts = scope.read(contactsProvider);
    QList<qint64> samples;
    for (const ContactModel &sample : contacts.state().valueOr({}))
        samples.append(*sample.id);
    contacts.trashContactsByIds(samples);
    ASSERT_TRUE(contacts.state().valueOr({}).isEmpty());
    edit->click();
    details->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(detailsDock(), nullptr);

    ContactModel contact;
    contact.email = QStringLiteral("anna.rossi@example.org");
    contact.idCartella = scope.read(navigationProvider).state().selectedFolderId;
    ASSERT_TRUE(contacts.addContact(contact));
    ASSERT_TRUE(QTest::qWaitFor([&] { return contacts.state().valueOr({}).size() == 1; }))
        << contacts.state().valueOr({}).size() << " listed";

    edit->click();
    QWidget *modal = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (modal = QApplication::activeModalWidget()) != nullptr; }));
    auto *form = qobject_cast<ContactEditDialog *>(modal);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->field(QStringLiteral("email"))->text(), contact.email);
    form->reject();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }));

    details->click();
    ASSERT_NE(detailsDock(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return detailsDock()->isVisible(); }));
}
