// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/providers/auth_notifier.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"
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
    if (!auth.state().isLoading)
        return true;
    QSignalSpy changed(&auth, &Notifier::changed);
    return changed.wait(5000) && !auth.state().isLoading;
}

}

TEST(AuthNotifier, bootstrapReopensTheDatabaseAndResetsTheNavigation)
{
    ProviderScope scope;
    scope.read(navigationProvider).selectFolder(5);
    const Notifier *folders = &scope.read(foldersProvider);
    const Notifier *contacts = &scope.read(contactsProvider);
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
    QFile::remove(path);
    // A folder where the database file should be: opening it fails.
    ASSERT_TRUE(QDir().mkpath(path));

    ProviderScope scope;
    scope.read(navigationProvider).selectFolder(5);
    EXPECT_TRUE(bootstrapFinishes(scope));
    EXPECT_FALSE(DbHelper::instance().isOpen());
    // The steps after the failing one were skipped.
    EXPECT_EQ(scope.read(navigationProvider).state().selectedFolderId, 5);

    QDir(path).removeRecursively();
}
