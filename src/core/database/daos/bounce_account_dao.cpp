// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/bounce_account_dao.h"

namespace {
const QString table = QStringLiteral("AC02_ACCOUNT_BOUNCE");
}

QList<BounceAccountModel> BounceAccountDao::getAllAccounts()
{
    // The table name is written out inside this literal, so a rename must change it here as well
    // as in the constant above.
    return readModels<BounceAccountModel>(db(), QStringLiteral("SELECT * FROM AC02_ACCOUNT_BOUNCE ORDER BY AC02_ID"));
}

qint64 BounceAccountDao::insert(const BounceAccountModel &account)
{
    return db().insert(table, account.toMap(), DbConflict::Replace);
}

int BounceAccountDao::update(const BounceAccountModel &account)
{
    if (!account.id)
        return 0;
    // The check above makes reading the optional id valid. The id is bound after the values of the
    // map, as the condition follows them in the statement.
    return db().update(table, account.toMap(), QStringLiteral("AC02_ID = ?"), {qlonglong(*account.id)});
}

int BounceAccountDao::deleteAccount(qint64 accountId)
{
    return db().remove(table, QStringLiteral("AC02_ID = ?"), {qlonglong(accountId)});
}
