// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/bounce_account_dao.h"
#include "core/database/daos/contact_dao.h"
#include "core/database/daos/processed_messages_dao.h"

#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class Pop3Client;
struct BounceMessage;

// How long each POP3 step of a bounce run may take, and the pauses between mailboxes.
struct BounceProcessingOptions
{
    using ms = std::chrono::milliseconds;
    ms connectTimeout{10000}; // connection and greeting (TLS handshake included)
    ms loginTimeout{10000};   // USER and PASS
    ms statTimeout{8000};
    ms uidlTimeout{12000};
    ms retrTimeout{10000};
    ms deleTimeout{5000};
    ms quitTimeout{8000};
    ms pauseWhenNothingToDo{350};
    ms pauseAfterMailboxError{500};
    QString extraCaFile; // trusted on top of the system store; only tests set it
};

// Reads the verified bounce mailboxes over POP3, finds the non-delivery reports and applies
// each mailbox's handling (block list, trash or nothing) to the contacts with the failed
// address. A message is never handled twice: keep mode remembers the unique ids it examined,
// delete mode deletes the reports once they were applied.
//
// Callers: the background bounce service (one run every 30 minutes, progress ignored) and the
// "Controlla bounce" button of the bounce account manager. One object per run.
class BounceProcessingService
{
public:
    using Progress = std::function<void(const QString &)>;

    explicit BounceProcessingService(DbHelper &helper = DbHelper::instance(), BounceProcessingOptions options = {});

    // The number of messages recognised as reports in this run, over all mailboxes. Errors of a
    // mailbox or a message are logged and the run goes on; only a failure to list the mailboxes
    // reaches the caller. The service object must outlive the task.
    QCoro::Task<int> processAllVerifiedAccounts(Progress progress);

    // The bounce manager's connection test: connect, log in and QUIT, each step within
    // `timeout`. Throws AppException with the reason.
    static QCoro::Task<> testConnection(BounceAccountModel account, std::chrono::milliseconds timeout,
                                        QString extraCaFile = {});

private:
    // One mailbox over one connection; returns the reports recognised. Never throws.
    QCoro::Task<int> processAccount(const BounceAccountModel &account, const Progress &progress);
    // The messages of an open session, then the bookkeeping of the ids; adds the reports it
    // recognises to `bounces` as it goes. Throws on mailbox errors.
    QCoro::Task<> processMessages(Pop3Client &client, const BounceAccountModel &account, const Progress &progress,
                                  int &bounces);
    // The mailbox's handling for the address that failed, when one can be found.
    void applyReport(const BounceMessage &message, const BounceAccountModel &account);
    QCoro::Task<> pause(std::chrono::milliseconds duration);

    ContactDao m_contacts;
    BounceAccountDao m_accounts;
    ProcessedMessagesDao m_processed;
    BounceProcessingOptions m_options;
};
