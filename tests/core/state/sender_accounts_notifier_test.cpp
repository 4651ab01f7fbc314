// SPDX-License-Identifier: GPL-3.0-or-later
#include "container_fixture.h"
#include "core/state/sender_accounts_notifier.h"

namespace {

// The tests below drive the notifier through its own calls and read the result back from state(),
// while the fixture's failures records what the user is told. Accounts built here leave id unset,
// so the insert supplies it. A successful write reloads the list before the call returns, so
// names() sees the change at once.
SenderAccountModel account(const QString &name)
{
    SenderAccountModel a;
    a.nomeConfigurazione = name;
    a.tipoConnessione = QStringLiteral("SMTP");
    a.emailMittente = name + QStringLiteral("@example.com");
    return a;
}

// Dereferences the list without a check, so call it while the state holds data; after a failed
// refresh value() is null.
QStringList names(const SenderAccountsNotifier &n)
{
    QStringList list;
    for (const auto &a : *n.state().value())
        list << a.nomeConfigurazione;
    return list;
}

}

using SenderAccountsTest = ContainerTest;

TEST_F(SenderAccountsTest, addUpdateAndDeleteReloadTheList)
{
    auto &accounts = scope.read(senderAccountsProvider);
    ASSERT_TRUE(accounts.state().hasValue());
    EXPECT_TRUE(accounts.state().value()->isEmpty());

    const std::optional<qint64> id = accounts.addAccount(account(QStringLiteral("news")));
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(names(accounts), QStringList{QStringLiteral("news")});
    EXPECT_EQ(accounts.state().value()->first().id, id);

    // The copy keeps the stored id, which ties the update to the existing row: news turns into
    // promo and the list stays at one entry.
    SenderAccountModel renamed = accounts.state().value()->first();
    renamed.nomeConfigurazione = QStringLiteral("promo");
    accounts.updateAccount(renamed);
    EXPECT_EQ(names(accounts), QStringList{QStringLiteral("promo")});

    accounts.deleteAccount(*id);
    EXPECT_TRUE(accounts.state().value()->isEmpty());
    EXPECT_EQ(failures.count(), 0);
}

TEST_F(SenderAccountsTest, aFailedInsertGivesNoneKeepsTheListAndTellsTheUser)
{
    auto &accounts = scope.read(senderAccountsProvider);
    const std::optional<qint64> first = accounts.addAccount(account(QStringLiteral("news")));
    ASSERT_TRUE(first);
    // Attached after the first insert, so the count below covers just the failing one.
    QSignalSpy changed(&accounts, &Notifier::changed);

    SenderAccountModel clash = account(QStringLiteral("clash"));
    clash.id = first; // the primary key is taken
    EXPECT_EQ(accounts.addAccount(clash), std::nullopt);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(names(accounts), QStringList{QStringLiteral("news")});
    ASSERT_EQ(failures.count(), 1);
    EXPECT_FALSE(failures.at(0).at(0).toString().isEmpty());
}

TEST_F(SenderAccountsTest, aFailedRefreshShowsTheErrorAndTheNextOneRecoversThroughLoading)
{
    auto &accounts = scope.read(senderAccountsProvider);
    accounts.addAccount(account(QStringLiteral("news")));
    QList<AsyncValue<QList<SenderAccountModel>>> states;
    // Connected after the insert, so the trace starts empty and grows by a letter per published
    // state.
    QObject::connect(&accounts, &Notifier::changed, [&] { states << accounts.state(); });

    // A refresh while a list is shown publishes no loading state.
    accounts.refreshAccounts();
    EXPECT_EQ(trace(states), QStringLiteral("D"));

    // Renaming the table makes the next read fail but keeps its rows, so renaming it back brings
    // news back.
    db().execute(QStringLiteral("ALTER TABLE AC01_ACCOUNT_MITTENTI RENAME TO AC01_AWAY"));
    accounts.refreshAccounts();
    EXPECT_EQ(trace(states), QStringLiteral("DE"));
    EXPECT_EQ(accounts.state().value(), nullptr);
    EXPECT_FALSE(accounts.state().error()->message.isEmpty());

    db().execute(QStringLiteral("ALTER TABLE AC01_AWAY RENAME TO AC01_ACCOUNT_MITTENTI"));
    accounts.refreshAccounts();
    // Leaving an error, a refresh publishes loading first: D and E from before, then L and D.
    EXPECT_EQ(trace(states), QStringLiteral("DELD"));
    EXPECT_EQ(names(accounts), QStringList{QStringLiteral("news")});
}
