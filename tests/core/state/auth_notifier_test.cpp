// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/state/auth_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/foundation/app_path_service.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Waits until the bootstrap of the scope's start-up container has finished.
bool bootstrapFinishes(ProviderScope &scope)
{
    AuthNotifier &auth = scope.read(authProvider);
    // The loading may have ended before the spy exists. Waiting then would miss the signal and run
    // into the timeout.
    if (!auth.state().isLoading)
        return true;
    QSignalSpy changed(&auth, &Notifier::changed);
    // The wait ends at the first change, or fails after 5000 ms. The state is checked again
    // because a change alone does not prove that the loading is over.
    return changed.wait(5000) && !auth.state().isLoading;
}

}

TEST(AuthNotifier, bootstrapReopensTheDatabaseAndResetsTheNavigation)
{
    ProviderScope scope;
    scope.read(navigationProvider).selectFolder(5);
    // Both lists are created before the bootstrap and their addresses kept, so that these same
    // instances can be asked afterwards whether they were disposed.
    const Notifier *folders = &scope.read(foldersProvider);
    const Notifier *contacts = &scope.read(contactsProvider);
    // Closed here so that an open database at the end can only come from the bootstrap.
    DbHelper::instance().close();

    AuthNotifier &auth = scope.read(authProvider);
    // The loading state is published first and held until the event loop runs.
    EXPECT_TRUE(auth.state().isLoading);
    EXPECT_FALSE(DbHelper::instance().isOpen());

    ASSERT_TRUE(bootstrapFinishes(scope));
    EXPECT_TRUE(DbHelper::instance().isOpen());
    EXPECT_EQ(scope.read(navigationProvider).state(), NavigationState{});
    // The lists are loaded again from the reopened database.
    EXPECT_TRUE(folders->isDisposed());
    EXPECT_TRUE(contacts->isDisposed());
    EXPECT_TRUE(scope.read(foldersProvider).state().hasValue());
    DbHelper::instance().close();
}

TEST(AuthNotifier, aDatabaseThatCannotOpenStillEndsTheLoading)
{
    DbHelper::instance().close();
    const QString path = AppPathService::getDatabasePath();
    // A file left at this path would make mkpath() fail, so it is removed first, and the
    // connection is closed before that.
    QFile::remove(path);
    // A folder where the database file should be: opening it fails.
    ASSERT_TRUE(QDir().mkpath(path));

    ProviderScope scope;
    // Serves as a marker: the navigation reset comes after the opening of the database, so the 5
    // survives only if the bootstrap stopped at the failure.
    scope.read(navigationProvider).selectFolder(5);
    EXPECT_TRUE(bootstrapFinishes(scope));
    EXPECT_FALSE(DbHelper::instance().isOpen());
    // The steps after the failing one were skipped.
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, 5);

    // Gives the path back, since a later test in the same process needs to create its database
    // file there.
    QDir(path).removeRecursively();
}

TEST(AuthNotifier, campaignLeftSendingByAnEarlierRunIsSuspended)
{
    DbConnection &db = DbHelper::instance().database();
    // The message is inserted first because the campaign row stores its id.
    const qint64 message = db.insert(QStringLiteral("ME01_MESSAGGI_INVIATI"),
                                     {{QStringLiteral("ME01_OGGETTO"), QStringLiteral("O")},
                                      {QStringLiteral("ME01_CORPO_HTML"), QStringLiteral("x")},
                                      {QStringLiteral("ME01_DATA_CREAZIONE"), QStringLiteral("2025-03-05T09:00:00.000")}});
    const qint64 campaign = db.insert(QStringLiteral("IN01_INVII"), {{QStringLiteral("IN01_ID_MESSAGGIO_ME01"), message},
                                                                     {QStringLiteral("IN01_STATO"), QStringLiteral("IN_CORSO")}});
    // Leaves the rows on disk for the bootstrap to find when it opens the database again, as after
    // a restart. It must turn the campaign's IN_CORSO into SOSPESO.
    DbHelper::instance().close();

    ProviderScope scope;
    ASSERT_TRUE(bootstrapFinishes(scope));
    EXPECT_EQ(DbHelper::instance().database().scalar(QStringLiteral("SELECT IN01_STATO FROM IN01_INVII WHERE IN01_ID = ?"),
                                                     {campaign})
                  .toString(),
              QStringLiteral("SOSPESO"));
    DbHelper::instance().close();
}
