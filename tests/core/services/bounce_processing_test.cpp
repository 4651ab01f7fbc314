// SPDX-License-Identifier: GPL-3.0-or-later
// Bounce runs against a real POP3 server (dovecot) on loopback, plain and TLS.
#include "core/database/dao_fixture.h"
#include "core/foundation/app_exception.h"
#include "core/services/bounce_processing_service.h"
#include "support/pop3_peer.h"
#include "support/task_error.h"
#include "support/test_ca.h"
#include "support/test_env.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace std::chrono_literals;

const QString kOwn = QStringLiteral("bounces@corvane.test");
const QString kUser = QStringLiteral("bounces");
// The space is part of the password. POP3's PASS command takes the rest of the line as its
// argument, so the client must send it whole.
const QString kPassword = QStringLiteral("s3cret pass");

// An unreadable fixture is reported and yields empty bytes, so the test goes on and may show
// further failures that follow from it.
QByteArray fixture(const QString &name)
{
    QFile file(TestEnv::fixturePath(QStringLiteral("bounces/") + name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// The four kinds of mail a bounce mailbox gets, under stable unique ids.
QList<QPair<QString, QByteArray>> mailbox()
{
    // Tests pick single messages by position, 0 for the delivery report and 1 for the plain-text
    // one, so the order matters. The numbered ids also sort in this order, as remembered()
    // expects.
    return {{QStringLiteral("1-dsn"), fixture(QStringLiteral("dsn_report.eml"))},
            {QStringLiteral("2-plain"), fixture(QStringLiteral("undeliverable_plain.eml"))},
            {QStringLiteral("3-autoreply"), fixture(QStringLiteral("auto_reply.eml"))},
            {QStringLiteral("4-own"), fixture(QStringLiteral("own_address_report.eml"))}};
}

// dovecot writes "Logged out" once a session ended with QUIT; its log may lag a little.
bool loggedOut(const Pop3Peer &peer)
{
    // Runs the event loop while it waits and returns as soon as the text appears, at the latest
    // after ten seconds.
    return QTest::qWaitFor([&] { return peer.log().contains(QLatin1String("Logged out")); }, 10000);
}

// What one run returned, the texts it showed and how long it took. The count starts at -1 so that
// a run without a result cannot pass for one that found nothing.
struct RunResult
{
    int bounces = -1;
    QStringList progress;
    qint64 elapsedMs = 0;
};

// A POP3 server that greets, then answers nothing at all: it records what it was sent.
class SilentPop3Server : public QTcpServer
{
public:
    SilentPop3Server()
    {
        // Port 0 lets the system choose a free one; tests read it back with serverPort().
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = nextPendingConnection();
            ++connections;
            // The greeting gets the client past connecting and on to its first command, which then
            // stays unanswered.
            socket->write("+OK ready\r\n");
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { received += socket->readAll(); });
        });
    }
    QByteArray received;
    int connections = 0;
};

// Adds a contact folder, mailbox rows and timed runs to the database fixture. Contacts are
// compared as "folder/optin" strings, so one check covers both where a contact is and whether it
// may still be written to.
class BounceProcessingTest : public DaoTest
{
protected:
    void SetUp() override
    {
        // The base class has to go first: addFolder() needs the database it prepares.
        DaoTest::SetUp();
        m_folder = addFolder(QStringLiteral("Clienti"));
    }

    qint64 addContact(const QString &email) { return DaoTest::addContact({.email = email, .folder = id(m_folder)}); }

    // Folder and opt-in of a contact, as "folder/optin".
    QString state(qint64 contactId)
    {
        const Row r = row(contactId);
        return QStringLiteral("%1/%2").arg(r.folder.toString()).arg(r.optIn ? 1 : 0);
    }

    // The expected state of a contact that a bounce has moved: in the given folder, with opt-in
    // off. With folder 7 that reads "7/0", while an untouched contact of that folder reads "7/1".
    QString inFolder(qint64 folder) { return QString::number(folder) + QStringLiteral("/0"); }
    QString untouched() { return QString::number(m_folder) + QStringLiteral("/1"); }
    DbConnection &db() { return conn(); }

    // Fills in what a test left empty, so each test names just the settings it is about.
    // Configuration name and protocol are overwritten in any case. The returned row id is the key
    // for remembered().
    qint64 addMailbox(BounceAccountModel account)
    {
        if (account.email.isEmpty())
            account.email = kOwn;
        account.nomeConfigurazione = QStringLiteral("Bounce");
        if (account.serverImapPop.isEmpty())
            account.serverImapPop = QStringLiteral("127.0.0.1");
        account.username = account.username.isEmpty() ? kUser : account.username;
        account.password = account.password.isEmpty() ? kPassword : account.password;
        account.tipoProtocollo = QStringLiteral("POP3");
        return BounceAccountDao(helper()).insert(account);
    }

    QStringList remembered(qint64 accountId)
    {
        QStringList ids = ProcessedMessagesDao(helper()).getProcessedUidsForAccount(accountId).values();
        // Sorted so that the result can be compared with a fixed list, whatever order the ids are
        // stored in.
        ids.sort();
        return ids;
    }

    RunResult run(BounceProcessingOptions options = fastOptions())
    {
        RunResult result;
        QElapsedTimer clock;
        clock.start();
        // A new service for each run: whatever a second run knows about the first must come from
        // the database or the mail server, not from this object.
        BounceProcessingService service(helper(), options);
        // waitFor() keeps the event loop turning in this thread, which is also what lets a
        // SilentPop3Server in the same thread accept and read meanwhile.
        result.bounces = QCoro::waitFor(
            service.processAllVerifiedAccounts([&result](const QString &text) { result.progress << text; }));
        result.elapsedMs = clock.elapsed();
        return result;
    }

    // The test certificate authority is added so that TLS to the local server is accepted, and the
    // pauses are set to zero because they would only slow the tests down.
    static BounceProcessingOptions fastOptions()
    {
        BounceProcessingOptions options;
        options.extraCaFile = TestCa::shared().caFile();
        options.pauseWhenNothingToDo = 0ms;
        options.pauseAfterMailboxError = 0ms;
        return options;
    }

    qint64 m_folder = 0;
};

}

TEST_F(BounceProcessingTest, keepModeHandlesEachReportOnceAndLeavesMailOnTheServer)
{
    Pop3Peer peer({{kUser, kPassword}});
    peer.setMessages(kUser, mailbox());
    const qint64 goneFirst = addContact(QStringLiteral("gone@example.net"));
    // The same address in other letter case: the check on its state shows that contacts are
    // matched without regard to case.
    const qint64 goneSecond = addContact(QStringLiteral("GONE@example.net"));
    const qint64 autoReplier = addContact(QStringLiteral("mario.rossi@client.example"));
    const qint64 own = addContact(kOwn);
    const qint64 mailboxId = addMailbox({.porta = peer.plainPort(), .sslTls = false, .verificato = 1,
                                         .aggiungiBlocklist = true});

    const RunResult first = run();
    // Reports 1, 2 and 4 count; the auto-reply is no bounce.
    EXPECT_EQ(first.bounces, 3); // the report for the mailbox's own address counts too
    EXPECT_EQ(first.progress,
              QStringList({"Connessione a bounces@corvane.test...", "Accesso a bounces@corvane.test...",
                           "Controllo messaggi (bounces@corvane.test)...", "Lettura messaggi (bounces@corvane.test)...",
                           "Verifica 1 di 4 (bounces@corvane.test)", "Verifica 2 di 4 (bounces@corvane.test)",
                           "Verifica 3 di 4 (bounces@corvane.test)", "Verifica 4 di 4 (bounces@corvane.test)"}));
    // Of two contacts with one address, the first goes to the block list and the duplicate to the
    // trash, so the list holds the address once.
    EXPECT_EQ(state(goneFirst), inFolder(DbHelper::blockListFolderId));
    EXPECT_EQ(state(goneSecond), inFolder(DbHelper::trashFolderId));
    EXPECT_EQ(state(autoReplier), untouched());
    // A report about the mailbox's own address is counted but must not block that address.
    EXPECT_EQ(state(own), untouched());
    // The address no contact had is kept in the block list.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CO01_ID_CARTELLA_CA01 FROM CO01_CONTATTI WHERE CO01_EMAIL = ?"),
                          {QStringLiteral("old.reader@example.com")})
                  .toLongLong(),
              DbHelper::blockListFolderId);
    // In keep mode all four ids are remembered, the auto-reply included, since the mail stays on
    // the server and would otherwise be read again on each run.
    EXPECT_EQ(remembered(mailboxId), QStringList({"1-dsn", "2-plain", "3-autoreply", "4-own"}));
    EXPECT_EQ(peer.messageIds(kUser).size(), 4);

    // Undo the moves: a second run must not make them again.
    db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 1"), {m_folder});
    const RunResult second = run();
    EXPECT_EQ(second.bounces, 0);
    EXPECT_EQ(second.progress.last(), QStringLiteral("Tutti i messaggi già verificati (bounces@corvane.test)"));
    // The contact stays where the update put it back, which shows that the old report was not
    // applied a second time.
    EXPECT_EQ(state(goneFirst), untouched());
    EXPECT_EQ(peer.messageIds(kUser).size(), 4);
    EXPECT_TRUE(loggedOut(peer)) << "every session ends with QUIT";
}

TEST_F(BounceProcessingTest, deleteModeOverTlsDeletesOnlyAppliedReports)
{
    Pop3Peer peer({{kUser, kPassword}});
    peer.setMessages(kUser, mailbox());
    const qint64 goneFirst = addContact(QStringLiteral("gone@example.net"));
    const qint64 goneSecond = addContact(QStringLiteral("gone@example.net"));
    const qint64 autoReplier = addContact(QStringLiteral("mario.rossi@client.example"));
    // With cancellaContatto instead of aggiungiBlocklist, both contacts with the address go to the
    // trash and none to the block list.
    const qint64 mailboxId = addMailbox({.porta = peer.tlsPort(), .sslTls = true, .cancellaDopoLettura = true,
                                         .verificato = 1, .cancellaContatto = true});

    EXPECT_EQ(run().bounces, 3);
    EXPECT_EQ(state(goneFirst), inFolder(DbHelper::trashFolderId));
    EXPECT_EQ(state(goneSecond), inFolder(DbHelper::trashFolderId));
    EXPECT_EQ(state(autoReplier), untouched());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_EMAIL = ?"),
                          {QStringLiteral("old.reader@example.com")})
                  .toInt(),
              0) << "delete-contact never adds a contact";
    // The three reports are deleted from the server, the one about the mailbox's own address among
    // them. The auto-reply is not a report, so it must stay.
    EXPECT_EQ(peer.messageIds(kUser), QStringList({"3-autoreply"}));
    // Ids of deleted messages need no record, as those messages cannot turn up again.
    EXPECT_EQ(remembered(mailboxId), QStringList({"3-autoreply"}));

    // The auto-reply is fetched again, and stays; nothing is handled twice.
    const RunResult second = run();
    EXPECT_EQ(second.bounces, 0);
    // Unlike keep mode, delete mode reads a message again although its id is remembered; the count
    // stays 0 because it is still no bounce.
    EXPECT_TRUE(second.progress.contains(QStringLiteral("Verifica 1 di 1 (bounces@corvane.test)")));
    EXPECT_EQ(peer.messageIds(kUser), QStringList({"3-autoreply"}));
    EXPECT_EQ(remembered(mailboxId), QStringList({"3-autoreply"}));
}

TEST_F(BounceProcessingTest, aReportWhoseHandlingFailedStaysForTheNextRun)
{
    Pop3Peer peer({{kUser, kPassword}});
    peer.setMessages(kUser, {mailbox().at(0)});
    const qint64 gone = addContact(QStringLiteral("gone@example.net"));
    for (const bool deleteMode : {false, true}) {
        SCOPED_TRACE(deleteMode ? "delete mode" : "keep mode");
        // Each pass starts with a new mailbox row, so that no setting or remembered id of the pass
        // before has an effect.
        db().execute(QStringLiteral("DELETE FROM AC02_ACCOUNT_BOUNCE"));
        const qint64 mailboxId = addMailbox({.porta = peer.plainPort(), .sslTls = false,
                                             .cancellaDopoLettura = deleteMode, .verificato = 1,
                                             .aggiungiBlocklist = true});
        // Makes each update of a contact row fail. A temporary trigger exists only for the
        // connection that created it, so this works because the service writes through the same
        // one.
        db().execute(QStringLiteral("CREATE TEMP TRIGGER fail_move BEFORE UPDATE ON CO01_CONTATTI "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
        EXPECT_EQ(run().bounces, 1) << "a report counts even when its handling failed";
        EXPECT_EQ(state(gone), untouched());
        EXPECT_EQ(peer.messageIds(kUser), QStringList({"1-dsn"}));
        // The report is neither deleted nor remembered. Either would hide it from the next run,
        // and the contact would never be moved.
        EXPECT_TRUE(remembered(mailboxId).isEmpty());

        db().execute(QStringLiteral("DROP TRIGGER fail_move"));
        // With the trigger gone, the same report is found again and this time applied.
        EXPECT_EQ(run().bounces, 1);
        EXPECT_EQ(state(gone), inFolder(DbHelper::blockListFolderId));
        EXPECT_EQ(peer.messageIds(kUser), deleteMode ? QStringList() : QStringList({"1-dsn"}));
        // Puts contact and message back for the second pass, since the first has moved the one and
        // delete mode removes the other.
        db().execute(QStringLiteral("UPDATE CO01_CONTATTI SET CO01_ID_CARTELLA_CA01 = ?, CO01_OPT_IN = 1"), {m_folder});
        peer.setMessages(kUser, {mailbox().at(0)});
    }
}

TEST_F(BounceProcessingTest, aFailingMailboxEndsWithItsTextAndTheNextOneIsRead)
{
    Pop3Peer peer({{kUser, kPassword}});
    peer.setMessages(kUser, {mailbox().at(1)});
    const qint64 reader = addContact(QStringLiteral("old.reader@example.com"));
    addMailbox({.email = QStringLiteral("wrong@corvane.test"), .porta = peer.plainPort(),
                .password = QStringLiteral("wrong"), .sslTls = false, .verificato = 1});
    // Nothing is wrong with this account's login; it fails because the certificate authority is
    // taken out of the options below.
    addMailbox({.email = QStringLiteral("untrusted@corvane.test"), .porta = peer.tlsPort(), .sslTls = true,
                .verificato = 1});
    addMailbox({.email = QStringLiteral("untested@corvane.test"), .porta = peer.plainPort(), .sslTls = false,
                .verificato = 0, .cancellaContatto = true});
    // The working mailbox is added last, behind two that fail and one that is skipped, so its
    // single bounce proves that the run carries on. It uses the plain port and needs no
    // certificate.
    addMailbox({.porta = peer.plainPort(), .sslTls = false, .verificato = 1, .cancellaContatto = true});

    BounceProcessingOptions options = fastOptions();
    options.extraCaFile.clear(); // the test CA is unknown to the system store
    // As in the application, the run waits after a failed mailbox while its client still
    // exists: wake-ups queued by the failing handshake must not reach the finished step then.
    options.pauseAfterMailboxError = 50ms;
    const RunResult result = run(options);
    EXPECT_EQ(result.bounces, 1);
    EXPECT_TRUE(result.progress.contains(QStringLiteral("Errore su wrong@corvane.test, proseguo...")));
    EXPECT_TRUE(result.progress.contains(QStringLiteral("Errore su untrusted@corvane.test, proseguo...")));
    EXPECT_FALSE(result.progress.contains(QStringLiteral("Controllo messaggi (untrusted@corvane.test)...")))
        << "nothing is sent to a server whose certificate failed";
    // An account with verificato 0 is passed over silently, with no progress text, not even an
    // error.
    EXPECT_FALSE(result.progress.join(QLatin1Char('\n')).contains(QLatin1String("untested@")));
    EXPECT_EQ(state(reader), inFolder(DbHelper::trashFolderId));
}

TEST_F(BounceProcessingTest, aServerThatStopsAnsweringFailsAtTheStepTimeOutAndIsToldQuit)
{
    SilentPop3Server silent;
    addMailbox({.porta = silent.serverPort(), .sslTls = false, .verificato = 1});
    BounceProcessingOptions options = fastOptions();
    // The greeting arrives, so the wait that runs out is the one for the reply to USER. The 200 ms
    // for QUIT come on top, about 500 ms in all.
    options.loginTimeout = 300ms;
    options.quitTimeout = 200ms;

    const RunResult result = run(options);
    EXPECT_EQ(result.bounces, 0);
    EXPECT_EQ(result.progress.last(), QStringLiteral("Errore su bounces@corvane.test, proseguo..."));
    // The lower bound shows that the login step really waited its time; the upper one leaves room
    // for a slow machine but not for a hang.
    EXPECT_GE(result.elapsedMs, 300);
    EXPECT_LT(result.elapsedMs, 5000);
    EXPECT_TRUE(silent.received.startsWith("USER bounces\r\n"));
    // QUIT is sent even though the command before it was never answered, and the run does not wait
    // longer than quitTimeout for a reply.
    EXPECT_TRUE(silent.received.endsWith("QUIT\r\n"));
}

TEST_F(BounceProcessingTest, withoutVerifiedMailboxesNothingIsContacted)
{
    SilentPop3Server silent;
    // The value 2 is neither 0 nor 1: being non-zero is not enough for an account to count as
    // verified.
    addMailbox({.porta = silent.serverPort(), .sslTls = false, .verificato = 2});
    const RunResult result = run();
    EXPECT_EQ(result.bounces, 0);
    // The exact list shows that this is the only text, with no connection message before it.
    EXPECT_EQ(result.progress, QStringList({"Nessun account verificato trovato"}));
    EXPECT_EQ(silent.connections, 0);
}

TEST_F(BounceProcessingTest, anEmptyMailboxEndsWithQuit)
{
    Pop3Peer peer({{kUser, kPassword}});
    // No messages are set for this user, so the login succeeds and the mailbox is empty.
    addMailbox({.porta = peer.tlsPort(), .sslTls = true, .verificato = 1});
    const RunResult result = run();
    EXPECT_EQ(result.bounces, 0);
    EXPECT_EQ(result.progress.last(), QStringLiteral("Nessun messaggio su bounces@corvane.test"));
    EXPECT_TRUE(loggedOut(peer));
}

TEST_F(BounceProcessingTest, connectionTestLogsInAndReportsWhy)
{
    Pop3Peer peer({{kUser, kPassword}});
    // The spaces around the host must be trimmed before connecting. The account is never stored:
    // testConnection() works on the values passed in, so settings can be tried before they are
    // saved.
    BounceAccountModel account{.serverImapPop = QStringLiteral(" 127.0.0.1 "), .porta = peer.tlsPort(),
                               .username = kUser, .password = kPassword, .sslTls = true};
    const QString ca = TestCa::shared().caFile();
    // An empty text means that no AppException was thrown, so the login worked.
    EXPECT_EQ(taskErrorMessage<AppException>(BounceProcessingService::testConnection(account, 5s, ca)), QString());

    account.password = QStringLiteral("wrong");
    // The message names the refused command and continues with the server's own reply.
    EXPECT_TRUE(taskErrorMessage<AppException>(BounceProcessingService::testConnection(account, 5s, ca))
                    .startsWith(QLatin1String("Il server POP3 ha rifiutato PASS: -ERR")));

    account.sslTls = false; // plain text to the TLS port: the handshake never comes
    // The server waits for a TLS handshake and the client for a plain greeting, so neither speaks
    // first and the short time-out ends it. The password is still the wrong one, but login is not
    // reached.
    const QString mismatch = taskErrorMessage<AppException>(BounceProcessingService::testConnection(account, 300ms, ca));
    EXPECT_FALSE(mismatch.isEmpty());
}
