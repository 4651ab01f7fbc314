// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/my_app.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/providers/locale_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "core/providers/provider_scope.h"
#include "core/providers/sender_accounts_notifier.h"
#include "core/foundation/preferences_service.h"
#include "ui/screens/main_shell.h"
#include "ui/sidebar/folder_tree_view.h"
#include "ui/sidebar/sidebar_widget.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using corvane::MyApp;

TEST(MyApp, showsTheSpinnerUntilTheBootstrapEndsThenTheShell)
{
    DbHelper::instance().close();
    ProviderScope scope;
    MyApp app(scope);
    app.resize(1000, 700);
    app.show();
    EXPECT_EQ(app.homeKey(), QStringLiteral("loading"));
    // The bootstrap waits for the spinner's first frame: nothing has touched the database yet.
    EXPECT_FALSE(DbHelper::instance().isOpen());
    auto *spinner = app.findChild<BusySpinner *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(app.findChild<MainShell *>(), nullptr);

    QSignalSpy homeChanged(&app, &MyApp::homeChanged);
    ASSERT_TRUE(homeChanged.wait(5000));
    EXPECT_NE(qobject_cast<MainShell *>(app.home()), nullptr);
    EXPECT_EQ(app.homeKey(), QStringLiteral("lang_") + I18n::instance().currentLanguage().code);
    EXPECT_TRUE(DbHelper::instance().isOpen());
    DbHelper::instance().close();
}

TEST(MyApp, aLanguageChangeBuildsANewShellInThatLanguage)
{
    // The bootstrap re-reads the language from the settings file.
    PreferencesService::instance().init();
    PreferencesService::instance().setString(QStringLiteral("app_language"), QStringLiteral("it"));
    ProviderScope scope;
    MyApp app(scope);
    app.show();
    QSignalSpy homeChanged(&app, &MyApp::homeChanged);
    ASSERT_TRUE(homeChanged.wait(5000));
    EXPECT_EQ(app.homeKey(), QStringLiteral("lang_it"));
    QPointer<QWidget> italianShell = app.home();
    ASSERT_NE(qobject_cast<MainShell *>(italianShell.data()), nullptr);
    // A folder that exists: the sidebar lets go of a selected folder that is not in the list.
    const FolderModel kept = FolderDao().getAllFolders().first();
    scope.read(navigationProvider).selectFolder(*kept.id);

    scope.read(localeProvider).setLanguage(*AppLanguages::byCode(QStringLiteral("en")));
    EXPECT_EQ(app.homeKey(), QStringLiteral("lang_en"));
    ASSERT_NE(app.home(), italianShell.data());
    auto *status = app.home()->findChild<QLabel *>(QStringLiteral("shellStatus"));
    // The navigation state outlives the shell.
    EXPECT_TRUE(status->text().startsWith(QStringLiteral("Contacts · ") + kept.nome + QStringLiteral(" · ")))
        << status->text().toStdString();
    QTRY_VERIFY(italianShell.isNull());

    // The same language again changes nothing.
    QWidget *englishShell = app.home();
    scope.read(localeProvider).setLanguage(*AppLanguages::byCode(QStringLiteral("en")));
    EXPECT_EQ(app.home(), englishShell);
    scope.read(localeProvider).setLanguage(*AppLanguages::byCode(QStringLiteral("it")));
    DbHelper::instance().close();
}

TEST(MyApp, aWriteAContainerCouldNotMakeShowsAnErrorToast)
{
    ProviderScope scope;
    MyApp app(scope);
    AppNotify::setHost(&app);
    app.show();
    auto &accounts = scope.read(senderAccountsProvider);
    SenderAccountModel account;
    account.nomeConfigurazione = QStringLiteral("news");
    account.tipoConnessione = QStringLiteral("SMTP");
    account.emailMittente = QStringLiteral("news@example.com");
    account.id = accounts.addAccount(account);
    ASSERT_TRUE(account.id);
    EXPECT_TRUE(AppNotify::items().isEmpty());

    // The same primary key again: the insert fails, the caller gets none, the user a toast.
    EXPECT_EQ(accounts.addAccount(account), std::nullopt);
    ASSERT_EQ(AppNotify::items().size(), 1);
    EXPECT_EQ(AppNotify::items().first().type, NotifyType::error);
    EXPECT_TRUE(AppNotify::items().first().message.startsWith(I18n::tr(QStringLiteral("Operazione non riuscita: {error}"), {{QStringLiteral("error"), QString()}})));
    AppNotify::setHost(nullptr);
    DbHelper::instance().close();
}

TEST(MainShell, showsTheCurrentScreenAndFolderAndSwitchesScreens)
{
    ProviderScope scope;
    MainShell shell(scope);
    auto *status = shell.findChild<QLabel *>(QStringLiteral("shellStatus"));
    ASSERT_TRUE(status && shell.sidebar());
    shell.resize(1000, 700);
    shell.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    const QString noFolder = I18n::tr(QStringLiteral("Contatti")) + QStringLiteral(" · ")
                             + I18n::tr(QStringLiteral("Nessuna cartella selezionata"));
    EXPECT_TRUE(status->text().startsWith(noFolder));

    // The database's sample folders are in the sidebar; clicking one selects it (a folder with
    // sub-folders once the double-click interval has passed).
    FolderTreeView *tree = shell.sidebar()->userTree();
    ASSERT_GT(tree->model()->rowCount(), 0);
    const QModelIndex first = tree->model()->index(0, 0);
    const qint64 firstId = first.data(FolderTreeModel::FolderIdRole).toLongLong();
    const int inFolder = int(ContactDao().getContactsByFolder(firstId).size());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(first).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return scope.read(navigationProvider).state().selectedFolderId == firstId; }));
    EXPECT_EQ(status->text(), I18n::tr(QStringLiteral("Contatti")) + QStringLiteral(" · ") + first.data().toString() + QStringLiteral(" · ")
                                  + I18n::tr(QStringLiteral("{count} contatti"), {{QStringLiteral("count"), QString::number(inFolder)}}));

    shell.findChild<QAction *>(QStringLiteral("campaignsButton"))->trigger();
    EXPECT_EQ(scope.read(navigationProvider).state(), (NavigationState{AppView::campaigns, std::nullopt}));
    EXPECT_TRUE(status->text().startsWith(I18n::tr(QStringLiteral("Storico")) + QStringLiteral(" · ")
                                          + I18n::tr(QStringLiteral("Nessuna cartella selezionata"))));
    DbHelper::instance().close();
}
