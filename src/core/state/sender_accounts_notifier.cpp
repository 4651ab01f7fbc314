// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/sender_accounts_notifier.h"

#include "core/database/db_helper.h"

// Holds the sender accounts and writes them straight to their table. The constructor loads the
// list, so the first read of the provider already runs the query. A write goes through attempt
// and, only when it succeeded, the whole SELECT runs again, so the list follows the table instead
// of being patched in memory.
const Provider<SenderAccountsNotifier> senderAccountsProvider("senderAccountsProvider", [](ProviderScope &) {
    return std::make_unique<SenderAccountsNotifier>();
});

namespace {
const QString kTable = QStringLiteral("AC01_ACCOUNT_MITTENTI");
const QString kById = QStringLiteral("AC01_ID = ?");
}

SenderAccountsNotifier::SenderAccountsNotifier()
{
    refreshAccounts();
}

void SenderAccountsNotifier::refreshAccounts()
{
    refreshWith([] {
        return readModels<SenderAccountModel>(DbHelper::instance().database(),
                                              QStringLiteral("SELECT * FROM AC01_ACCOUNT_MITTENTI"));
    });
}

std::optional<qint64> SenderAccountsNotifier::addAccount(const SenderAccountModel &account)
{
    std::optional<qint64> id;
    // The id is set before the reload, so a list that then fails to load does not lose it.
    if (attempt("addAccount", [&] { id = DbHelper::instance().database().insert(kTable, account.toMap()); }))
        refreshAccounts();
    return id;
}

void SenderAccountsNotifier::updateAccount(const SenderAccountModel &account)
{
    const bool written = attempt("updateAccount", [&] {
        // An account without an id binds a null, and an SQL equality with null matches no row.
        DbHelper::instance().database().update(kTable, account.toMap(), kById,
                                               {account.id ? QVariant(qlonglong(*account.id)) : QVariant()});
    });
    if (written)
        refreshAccounts();
}

void SenderAccountsNotifier::deleteAccount(qint64 accountId)
{
    if (attempt("deleteAccount", [&] { DbHelper::instance().database().remove(kTable, kById, {qlonglong(accountId)}); }))
        refreshAccounts();
}
