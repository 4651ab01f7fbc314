// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/processed_messages_dao.h"

// Keeps a list of message UIDs per account: one method loads them as a set for quick lookup, one
// appends newly handled ones, and one removes every row of the account.
QSet<QString> ProcessedMessagesDao::getProcessedUidsForAccount(qint64 accountId)
{
    const DbRows rows = m_helper.database().rawQuery(
        QStringLiteral("SELECT BO02_UID FROM BO02_MESSAGGI_ELABORATI WHERE BO02_ACCOUNT_ID = ?"),
        {qlonglong(accountId)});
    // The set folds repeated rows together: stored UIDs 7, 7 and 9 come back as two entries.
    QSet<QString> uids;
    for (const DbRow &row : rows)
        uids.insert(row.value(QStringLiteral("BO02_UID")).toString());
    return uids;
}

void ProcessedMessagesDao::saveProcessedUids(qint64 accountId, const QStringList &uids)
{
    // An empty list leaves here, before a batch is opened.
    if (uids.isEmpty())
        return;
    DbBatch batch = m_helper.database().batch();
    for (const QString &uid : uids)
        batch.execute(QStringLiteral("INSERT INTO BO02_MESSAGGI_ELABORATI (BO02_UID, BO02_ACCOUNT_ID) VALUES (?, ?)"),
                      {uid, qlonglong(accountId)});
    // The inserts of the loop are committed together here, not one by one.
    batch.commit();
}

void ProcessedMessagesDao::clearProcessedUidsForAccount(qint64 accountId)
{
    m_helper.database().remove(QStringLiteral("BO02_MESSAGGI_ELABORATI"), QStringLiteral("BO02_ACCOUNT_ID = ?"),
                               {qlonglong(accountId)});
}
