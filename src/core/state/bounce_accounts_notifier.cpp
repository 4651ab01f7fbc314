// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/bounce_accounts_notifier.h"

// Keeps the bounce account list in step with the database. The constructor loads it, and each
// write runs through attempt and, when it succeeds, reads the whole list again through
// refreshAccounts instead of patching the state.
const Provider<BounceAccountsNotifier> bounceAccountsProvider("bounceAccountsProvider", [](ProviderScope &) {
    return std::make_unique<BounceAccountsNotifier>();
});

BounceAccountsNotifier::BounceAccountsNotifier()
{
    refreshAccounts();
}

void BounceAccountsNotifier::refreshAccounts()
{
    refreshWith([this] { return m_dao.getAllAccounts(); });
}

std::optional<qint64> BounceAccountsNotifier::addAccount(const BounceAccountModel &account)
{
    std::optional<qint64> id;
    // When the insert throws, id is never assigned, so the caller gets an empty optional.
    if (attempt("addBounceAccount", [&] { id = m_dao.insert(account); }))
        refreshAccounts();
    return id;
}

void BounceAccountsNotifier::updateAccount(const BounceAccountModel &account)
{
    if (attempt("updateBounceAccount", [&] { m_dao.update(account); }))
        refreshAccounts();
}

void BounceAccountsNotifier::deleteAccount(qint64 accountId)
{
    if (attempt("deleteBounceAccount", [&] { m_dao.deleteAccount(accountId); }))
        refreshAccounts();
}
