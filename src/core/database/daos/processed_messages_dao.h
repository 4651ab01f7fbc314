// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Per bounce mailbox, the UIDs of the messages already handled (BO02_MESSAGGI_ELABORATI).
class ProcessedMessagesDao
{
public:
    explicit ProcessedMessagesDao(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    QSet<QString> getProcessedUidsForAccount(qint64 accountId);
    // One transaction for the whole list; a UID stored before is stored again.
    void saveProcessedUids(qint64 accountId, const QStringList &uids);
    void clearProcessedUidsForAccount(qint64 accountId);

private:
    DbHelper &m_helper;
};
