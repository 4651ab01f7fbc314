// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"
#include "core/state/list_notifier.h"
#include "core/state/provider_scope.h"

#include <optional>

// The sender accounts (AC01_ACCOUNT_MITTENTI), read and written on the database directly.
// A failed write is reported through operationFailed and leaves the list as it was.
class SenderAccountsNotifier : public ListNotifier<SenderAccountModel>
{
    Q_OBJECT
public:
    SenderAccountsNotifier();

    void refreshAccounts();
    // The new row id, or none when the insert failed.
    std::optional<qint64> addAccount(const SenderAccountModel &account);
    void updateAccount(const SenderAccountModel &account);
    void deleteAccount(qint64 accountId);
};

extern const Provider<SenderAccountsNotifier> senderAccountsProvider;
