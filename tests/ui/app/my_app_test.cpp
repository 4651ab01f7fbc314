// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/my_app.h"
#include "ui/shell/shell_fixture.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/folder_dao.h"
#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/state/locale_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/foundation/preferences_service.h"
#include "ui/shell/main_shell.h"
#include "ui/shell/toolbar_widget.h"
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
    // The helper is a singleton that an earlier test may have left open, and the check below needs
    // it closed.
    DbHelper::instance().close();
    // The scope and the fixture are declared before the app, so they are destroyed after it.
    ProviderScope scope;
    ShellFixture fixture;
    MyApp app(scope, fixture.context);
    app.resize(1000, 700);
    app.show();
    EXPECT_EQ(app.homeKey(), QStringLiteral("loading"));
    // The bootstrap waits for the spinner's first frame: nothing has touched the database yet.
    EXPECT_FALSE(DbHelper::instance().isOpen());
    auto *spinner = app.findChild<BusySpinner *>();
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isSpinning());
    EXPECT_EQ(app.findChild<MainShell *>(), nullptr);

    // The spy is attached before the event loop gets to run the bootstrap, so the signal cannot be
    // missed.
    QSignalSpy homeChanged(&app, &MyApp::homeChanged);
    ASSERT_TRUE(homeChanged.wait(5000));
    EXPECT_NE(qobject_cast<MainShell *>(app.home()), nullptr);
    // The key is lang_ followed by the language code, for example lang_it.
    EXPECT_EQ(app.homeKey(), QStringLiteral("lang_") + I18n::instance().currentLanguage().code);
    EXPECT_TRUE(DbHelper::instance().isOpen());
    DbHelper::instance().close();
}

TEST(MyApp, aLanguageChangeBuildsANewShellInThatLanguageAndTheTimedWorkGoesOn)
{
    // The bootstrap re-reads the language from the settings file.
    PreferencesService::instance().init();
    // Stored before the app is built, so the starting language is known whatever an earlier test
    // left behind.
    PreferencesService::instance().setString(QStringLiteral("app_language"), QStringLiteral("it"));
    ProviderScope scope;
    ShellFixture fixture;
    MyApp app(scope, fixture.context);
    app.show();
    QSignalSpy homeChanged(&app, &MyApp::homeChanged);
    ASSERT_TRUE(homeChanged.wait(5000));
    EXPECT_EQ(app.homeKey(), QStringLiteral("lang_it"));
    // A QPointer turns null when its widget is deleted, which is how the test sees the old shell
    // go.
    QPointer<QWidget> italianShell = app.home();
    ASSERT_NE(qobject_cast<MainShell *>(italianShell.data()), nullptr);
    // One entry so far. The same check after the language change shows that nothing was switched a
    // second time.
    EXPECT_EQ(fixture.switched, QList<bool>{true});
    // A folder that exists: the sidebar lets go of a selected folder that is not in the list.
    const FolderModel kept = FolderDao().getAllFolders().first();
    scope.read(navigationProvider).selectFolder(*kept.id);

    scope.read(localeProvider).setLanguage(*AppLanguages::byCode(QStringLiteral("en")));
    EXPECT_EQ(app.homeKey(), QStringLiteral("lang_en"));
    // The new shell is in place as soon as setLanguage() returns, while the old one is deleted
    // later, hence the wait on the next line.
    ASSERT_NE(app.home(), italianShell.data());
    ASSERT_TRUE(QTest::qWaitFor([&] { return italianShell.isNull(); }));
    // The navigation state outlives the shell, and the services and the scheduler never stopped.
    EXPECT_EQ(scope.read(navigationProvider).state(), (NavigationState{AppView::contacts, *kept.id}));
    EXPECT_EQ(fixture.switched, QList<bool>{true});
    EXPECT_TRUE(fixture.scheduler.isRunning());
    EXPECT_TRUE(fixture.manager.hasTimer(QStringLiteral("bounce")));
    auto *toolbar = app.home()->findChild<ToolbarWidget *>();
    ASSERT_NE(toolbar, nullptr);
    // An English label proves that the new shell was built after the language had changed.
    EXPECT_EQ(toolbar->campaignsButton()->text(), QStringLiteral("History"));

    // The same language again changes nothing.
    QWidget *englishShell = app.home();
    scope.read(localeProvider).setLanguage(*AppLanguages::byCode(QStringLiteral("en")));
    EXPECT_EQ(app.home(), englishShell);
    // The language is global to the process, so it is put back for the tests that run after this
    // one.
    scope.read(localeProvider).setLanguage(*AppLanguages::byCode(QStringLiteral("it")));
    DbHelper::instance().close();
}

TEST(MyApp, aWriteAContainerCouldNotMakeShowsAnErrorToast)
{
    ProviderScope scope;
    ShellFixture fixture;
    MyApp app(scope, fixture.context);
    // Toasts need a host widget. The host is shared static state, so it is cleared at the end,
    // before the app it points to is destroyed.
    AppNotify::setHost(&app);
    app.show();
    auto &accounts = scope.read(senderAccountsProvider);
    SenderAccountModel account;
    account.nomeConfigurazione = QStringLiteral("news");
    account.tipoConnessione = QStringLiteral("SMTP");
    account.emailMittente = QStringLiteral("news@example.com");
    // The first insert has no id and gets one from the database. Keeping it in the model makes the
    // second insert below collide on the primary key.
    account.id = accounts.addAccount(account);
    ASSERT_TRUE(account.id);
    EXPECT_TRUE(AppNotify::items().isEmpty());

    // The same primary key again: the insert fails, the caller gets none, the user a toast.
    EXPECT_EQ(accounts.addAccount(account), std::nullopt);
    ASSERT_EQ(AppNotify::items().size(), 1);
    EXPECT_EQ(AppNotify::items().first().type, NotifyType::error);
    // With an empty error the translated text is just the fixed part before the placeholder, so
    // the check does not depend on the database's own wording.
    EXPECT_TRUE(AppNotify::items().first().message.startsWith(I18n::tr(QStringLiteral("Operazione non riuscita: {error}"), {{QStringLiteral("error"), QString()}})));
    AppNotify::setHost(nullptr);
    DbHelper::instance().close();
}
