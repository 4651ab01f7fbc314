// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/bounce_processing_service.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/mail/bounce_message.h"
#include "core/mail/bounce_report.h"
#include "core/net/pop3_client.h"

#include <QCoroTimer>
#include <QTimer>
#include <exception>

namespace {

// A message's error is logged and the run goes on, unless the session ran out of time or lost
// its link: then it can answer nothing more, and the error ends the mailbox.
void logUnlessSessionBroke(const std::exception_ptr &error, const QString &logPrefix)
{
    try {
        // Rethrowing is the only way to look at the type behind an exception_ptr, so the handlers
        // below do the sorting.
        std::rethrow_exception(error);
    } catch (const Pop3Exception &e) {
        // The bare throw leaves the function: the catch-all beside this handler does not see
        // exceptions thrown from a sibling handler. Every other error falls through to the log
        // line.
        if (e.sessionBroken())
            throw;
    } catch (...) {
    }
    Log::dev(logPrefix + AppException::textOf(error));
}

TrArgs emailArg(const BounceAccountModel &account)
{
    return {{QStringLiteral("email"), account.email}};
}

}

// The three DAOs must share one DbHelper, because transactions opened through m_accounts.db() also
// wrap the writes made by m_contacts and m_processed.
BounceProcessingService::BounceProcessingService(DbHelper &helper, BounceProcessingOptions options)
    : m_contacts(helper)
    , m_accounts(helper)
    , m_processed(helper)
    , m_options(std::move(options))
{
}

// Suspends the coroutine rather than blocking the thread, so the event loop keeps running. A zero
// or negative duration returns at once without a timer.
QCoro::Task<> BounceProcessingService::pause(std::chrono::milliseconds duration)
{
    if (duration.count() <= 0)
        co_return;
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await &timer;
}

QCoro::Task<int> BounceProcessingService::processAllVerifiedAccounts(Progress progress)
{
    // Calling an empty std::function throws, so this wrapper lets the code below report without
    // checking. It refers to the coroutine's own parameter, which lives until the last mailbox has
    // been awaited.
    const Progress report = [&progress](const QString &text) {
        if (progress)
            progress(text);
    };
    QList<BounceAccountModel> verified;
    for (const BounceAccountModel &account : m_accounts.getAllAccounts()) {
        if (account.verificato == 1)
            verified.append(account);
    }
    if (verified.isEmpty()) {
        report(I18n::tr(QStringLiteral("Nessun account verificato trovato")));
        co_return 0;
    }
    int bounces = 0;
    // Mailboxes run strictly one after another. processAccount keeps POP3 errors to itself, so a
    // mailbox that fails still adds what it had counted and the next one gets its turn.
    for (const BounceAccountModel &account : verified)
        bounces += co_await processAccount(account, report);
    co_return bounces;
}

QCoro::Task<int> BounceProcessingService::processAccount(const BounceAccountModel &account, const Progress &progress)
{
    Pop3Client client(m_options.extraCaFile);
    // Declared outside the try and filled by reference, so the count survives an error: with three
    // reports recognised before the link drops at the fourth message, the result is still 3.
    int bounces = 0;
    std::exception_ptr failure;
    try {
        progress(I18n::tr(QStringLiteral("Connessione a {email}..."), emailArg(account)));
        co_await client.connectToServer(account.serverImapPop, quint16(account.porta), account.sslTls,
                                        m_options.connectTimeout);
        progress(I18n::tr(QStringLiteral("Accesso a {email}..."), emailArg(account)));
        co_await client.login(account.username, account.password, m_options.loginTimeout);
        progress(I18n::tr(QStringLiteral("Controllo messaggi ({email})..."), emailArg(account)));
        const int count = co_await client.stat(m_options.statTimeout);
        Log::dev(QStringLiteral("POP3 status (%1): %2 messaggi presenti sul server").arg(account.email).arg(count));
        if (count == 0) {
            progress(I18n::tr(QStringLiteral("Nessun messaggio su {email}"), emailArg(account)));
            co_await pause(m_options.pauseWhenNothingToDo);
        } else {
            co_await processMessages(client, account, progress, bounces);
        }
    } catch (...) {
        // A coroutine may not co_await inside a catch handler. The error is therefore kept here,
        // and the QUIT and the pause that depend on it come after the block.
        failure = std::current_exception();
    }
    if (failure) {
        Log::dev(QStringLiteral("Errore connessione account POP3 %1: %2")
                     .arg(account.email, AppException::textOf(failure)));
        progress(I18n::tr(QStringLiteral("Errore su {email}, proseguo..."), emailArg(account)));
    }
    // Also after a failed step: a session left without QUIT can keep the mailbox locked on some
    // servers. Only reports already applied were marked for deletion, so confirming them is safe.
    if (client.isOpen()) {
        try {
            // DELE only marks a message in POP3; the server removes it when the session ends with
            // QUIT. An error here is logged and leaves the count unchanged.
            co_await client.quit(m_options.quitTimeout);
            if (!failure)
                Log::dev(QStringLiteral("POP3 QUIT completato con successo (cancellazioni confermate)"));
        } catch (...) {
            Log::dev(QStringLiteral("Errore QUIT POP3: %1").arg(AppException::textOf(std::current_exception())));
        }
    }
    client.disconnectFromServer();
    // Waits only after the disconnect, so the connection is not held open during the pause.
    if (failure)
        co_await pause(m_options.pauseAfterMailboxError);
    co_return bounces;
}

QCoro::Task<> BounceProcessingService::processMessages(Pop3Client &client, const BounceAccountModel &account,
                                                       const Progress &progress, int &bounces)
{
    const qint64 accountId = account.id.value_or(0);
    const bool deleteMode = account.cancellaDopoLettura;
    progress(I18n::tr(QStringLiteral("Lettura messaggi ({email})..."), emailArg(account)));
    const QList<Pop3Listing> listings = co_await client.uidl(m_options.uidlTimeout);
    const QSet<QString> remembered = m_processed.getProcessedUidsForAccount(accountId);
    QList<Pop3Listing> toExamine;
    for (const Pop3Listing &listing : listings) {
        // Keep mode skips remembered ids, while delete mode examines everything the server lists.
        // With a, b and c listed and b remembered, keep mode takes a and c, delete mode all three.
        if (deleteMode || !remembered.contains(listing.uid))
            toExamine.append(listing);
    }
    if (toExamine.isEmpty()) {
        progress(I18n::tr(QStringLiteral("Tutti i messaggi già verificati ({email})"), emailArg(account)));
        co_await pause(m_options.pauseWhenNothingToDo);
        co_return;
    }

    QStringList remember;
    const QString total = QString::number(toExamine.size());
    for (qsizetype i = 0; i < toExamine.size(); ++i) {
        const Pop3Listing &listing = toExamine.at(i);
        progress(I18n::tr(QStringLiteral("Verifica {current} di {total} ({email})"),
                          {{QStringLiteral("current"), QString::number(i + 1)},
                           {QStringLiteral("total"), total},
                           {QStringLiteral("email"), account.email}}));
        std::exception_ptr failure;
        bool isReport = false;
        try {
            // RETR and DELE take the session's message number, which marking other messages for
            // deletion does not shift. The uid is what identifies the message in later sessions,
            // so that is what gets stored.
            const QByteArray raw = co_await client.retr(listing.number, m_options.retrTimeout);
            const BounceMessage message = BounceMessage::parse(raw);
            isReport = BounceReport::isBounce(message);
            if (isReport) {
                // Counted as soon as recognised, whether or not its handling succeeds.
                ++bounces;
                // Runs inside the same try as the download and the parsing, so a message whose
                // handling failed never gets as far as being remembered or deleted.
                applyReport(message, account);
            }
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            logUnlessSessionBroke(failure, QStringLiteral("Errore elaborazione messaggio %1: ").arg(listing.number));
            // The id is neither remembered nor the message deleted, so the next run examines it
            // again and counts it again if it is a report.
            continue;
        }
        // Other mail stays on the server even in delete mode; its id is remembered either way.
        if (!isReport || !deleteMode) {
            // Of three messages with one report among them, keep mode remembers all three ids;
            // delete mode remembers two and goes on to delete the report.
            remember.append(listing.uid);
            continue;
        }
        try {
            co_await client.dele(listing.number, m_options.deleTimeout);
            Log::dev(QStringLiteral("POP3 msg %1 (UID: %2) contrassegnato per eliminazione")
                         .arg(listing.number)
                         .arg(listing.uid));
        } catch (...) {
            failure = std::current_exception();
        }
        // Only a failed DELE can set the error at this point, since an earlier one has already
        // moved on to the next message.
        if (failure)
            logUnlessSessionBroke(failure, QStringLiteral("Errore eliminazione messaggio POP3 %1: ").arg(listing.number));
    }

    m_accounts.db().transaction([&](DbConnection &) {
        // Delete mode has just gone through the whole listing, so this run's ids replace the
        // stored ones. Keep mode examined only new messages and adds theirs to the stored ids.
        // Clearing and saving share a transaction so that one cannot take effect without the
        // other.
        if (deleteMode)
            m_processed.clearProcessedUidsForAccount(accountId);
        m_processed.saveProcessedUids(accountId, remember);
    });
}

void BounceProcessingService::applyReport(const BounceMessage &message, const BounceAccountModel &account)
{
    const std::optional<QString> address = BounceReport::failedAddress(message, account.email);
    // A report without a usable address is no error: the caller still counts it, then remembers or
    // deletes it like one that was applied.
    if (!address)
        return;
    // The moves of one bounce land together or not at all, so a retry starts clean.
    m_accounts.db().transaction([&](DbConnection &) {
        m_contacts.handleBounceContact(account.aggiungiBlocklist, account.cancellaContatto, *address);
    });
}

// The arguments are taken by value because the coroutine suspends and the caller's objects may be
// gone when it resumes. The timeout applies to each step, so 10 seconds can add up to about 30
// over connect, login and QUIT.
QCoro::Task<> BounceProcessingService::testConnection(BounceAccountModel account, std::chrono::milliseconds timeout,
                                                      QString extraCaFile)
{
    Pop3Client client(extraCaFile);
    // Outside the try: a failed connection goes straight to the caller, as there is no session to
    // QUIT.
    co_await client.connectToServer(account.serverImapPop.trimmed(), quint16(account.porta), account.sslTls, timeout);
    std::exception_ptr failure;
    try {
        co_await client.login(account.username, account.password, timeout);
    } catch (...) {
        failure = std::current_exception();
    }
    if (client.isOpen()) {
        try {
            co_await client.quit(timeout);
        } catch (...) {
            // The login error wins over a later QUIT error, being the more useful reason. A
            // failing QUIT alone still fails the test, whereas processAccount merely logs it.
            if (!failure)
                failure = std::current_exception();
        }
    }
    client.disconnectFromServer();
    if (failure)
        std::rethrow_exception(failure);
}
