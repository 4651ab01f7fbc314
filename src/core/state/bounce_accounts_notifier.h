// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/bounce_account_dao.h"
#include "core/state/list_notifier.h"
#include "core/state/provider_scope.h"

// The bounce mailboxes. A failed write is reported through operationFailed and leaves the list
// as it was.
class BounceAccountsNotifier : public ListNotifier<BounceAccountModel>
{
    Q_OBJECT
public:
    BounceAccountsNotifier();

    void refreshAccounts();
    // The new id, or none when the insert failed.
    std::optional<qint64> addAccount(const BounceAccountModel &account);
    void updateAccount(const BounceAccountModel &account);
    void deleteAccount(qint64 accountId);

private:
    BounceAccountDao m_dao;
};

extern const Provider<BounceAccountsNotifier> bounceAccountsProvider;
