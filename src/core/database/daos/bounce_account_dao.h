// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/database/models/bounce_account_model.h"

#include <QList>

// The bounce mailboxes (AC02_ACCOUNT_BOUNCE).
class BounceAccountDao
{
public:
    explicit BounceAccountDao(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    DbConnection &db() { return m_helper.database(); }

    // Every mailbox in id order; the bounce processing picks the verified ones itself.
    QList<BounceAccountModel> getAllAccounts();
    // INSERT OR REPLACE: a model carrying an existing id replaces that row whole.
    qint64 insert(const BounceAccountModel &account);
    // 0 without touching anything for a model without id.
    int update(const BounceAccountModel &account);
    // The mailbox's processed message UIDs stay behind; a new mailbox never gets its id again.
    int deleteAccount(qint64 accountId);

private:
    DbHelper &m_helper;
};
