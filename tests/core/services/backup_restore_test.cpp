// SPDX-License-Identifier: GPL-3.0-or-later
// Backup and restore on real files: consistent copies taken while contacts are written, files
// that must not replace the database, a good restore, and a swap that fails half-way.
#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/services/background_activity.h"
#include "core/services/backup_restore_service.h"
#include "support/task_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Plays the user at the file dialogs: both choosers return whatever the test has put in answer and
// log their arguments as one line, so a test can check which dialog opened, with which texts, and
// how often.
class AnsweringDialogs : public BackupFileDialogs
{
public:
    QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName, QString extension) override
    {
        asked << QStringLiteral("save|%1|%2|%3").arg(title, suggestedName, extension);
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseOpenFile(QString title, QString extension) override
    {
        asked << QStringLiteral("open|%1|%2").arg(title, extension);
        co_return answer;
    }
    // No value means a cancelled dialog. A present but empty string is a different case, and the
    // cancel test tries both. The answer stays until a test changes it, so later dialogs get the
    // same one.
    std::optional<QString> answer;
    QStringList asked;
};

// Hashes the whole file, so two equal digests mean the same bytes. It sees the named file alone:
// rows still waiting in a write-ahead log beside it do not show.
QByteArray digest(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The e-mails of a database file, read on a connection of the test's own (one that may write:
// SQLite rolls back a journal left beside the file before it reads).
QStringList emailsIn(const QString &path)
{
    // Without OPEN_CREATE a missing file throws here instead of turning into a new empty database.
    SQLite::Database db(path.toStdString(), SQLite::OPEN_READWRITE);
    SQLite::Statement query(db, "SELECT CO01_EMAIL FROM CO01_CONTATTI ORDER BY CO01_EMAIL");
    QStringList emails;
    while (query.executeStep())
        emails << QString::fromStdString(query.getColumn(0).getString());
    return emails;
}

// Gives each test a live database in app/ and a folder out/ for backups, both under one temporary
// directory. The service is wired to scripted dialogs, to a background switch that records its
// changes, and to a sending flag the test can flip.
class BackupRestoreTest : public ::testing::Test
{
protected:
    BackupRestoreTest()
        : livePath(home.filePath(QStringLiteral("app/corvane.db")))
        , helper([this] { return std::optional<QString>(livePath); })
        , activity([this](bool on) { switched << on; })
        , service(helper, dialogs, activity, [this] { return sending; })
    {
        // Both folders are made before the first db() call, which needs app/ to exist for the
        // database file.
        QDir().mkpath(home.filePath(QStringLiteral("app")));
        QDir().mkpath(home.filePath(QStringLiteral("out")));
        // The tests compare exact lists and counts, so the contact table has to start empty.
        db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
        // The hold keeps the background work on for the whole test. Taking it may already call the
        // switch, so the record is cleared afterwards: a later {false, true} then comes from the
        // restore alone.
        running = std::make_unique<BackgroundActivity::Hold>(activity.hold());
        switched.clear();
    }

    // Asked of the helper at each use and not kept in a variable, because a restore closes the
    // database and a reference from before it might no longer be good.
    DbConnection &db() { return helper.database(); }
    QString out(const QString &name) const { return home.filePath(QStringLiteral("out/") + name); }

    void addContacts(const QStringList &emails)
    {
        for (const QString &email : emails)
            db().insert(QStringLiteral("CO01_CONTATTI"), {{QStringLiteral("CO01_EMAIL"), email}});
    }

    // Reads through the helper's own connection, so after a restore it shows what the application
    // would see; emailsIn() looks at a file from outside instead.
    QStringList liveEmails()
    {
        QStringList emails;
        for (const DbRow &row : db().rawQuery(QStringLiteral("SELECT CO01_EMAIL FROM CO01_CONTATTI ORDER BY CO01_EMAIL")))
            emails << row.value(QStringLiteral("CO01_EMAIL")).toString();
        return emails;
    }

    // Files beside the database other than the database itself.
    QStringList strayFiles() const
    {
        // QDir sorts by name unless told otherwise, which lets the tests compare the list as a
        // whole.
        QStringList files = QDir(home.filePath(QStringLiteral("app"))).entryList(QDir::Files);
        // The database runs with a write-ahead log: its log and shared memory live beside it.
        for (const char *own : {"corvane.db", "corvane.db-wal", "corvane.db-shm"})
            files.removeAll(QString::fromLatin1(own));
        return files;
    }

    // Takes a backup through the dialog and returns the path really written, which can differ from
    // the chosen one: "copia" comes back as out/copia.db.
    QString backup(const QString &name)
    {
        dialogs.answer = out(name);
        // The lambda drops the bool result, giving the plain Task<> handed to taskError(); a null
        // result means nothing was thrown. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_EQ(taskError([this]() -> QCoro::Task<> { co_await service.backupDatabase(); }()), nullptr);
        return BackupRestoreService::repairBackupPath(out(name));
    }

    // Runs a restore of path through the dialog and returns the text of the AppException it ends
    // with.
    QString restoreError(const QString &path)
    {
        dialogs.answer = path;
        return taskErrorMessage<AppException>([this]() -> QCoro::Task<> { co_await service.restoreDatabase(); }());
    }

    // The order of these members matters. They are built top down and destroyed bottom up:
    // livePath needs home, service needs helper, dialogs and activity, and running must let go of
    // its hold while activity still exists.
    QTemporaryDir home;
    QString livePath;
    DbHelper helper;
    AnsweringDialogs dialogs;
    QList<bool> switched;
    BackgroundActivity activity;
    // Read through a lambda each time the service asks, so a test can change it after the service
    // has been built.
    bool sending = false;
    BackupRestoreService service;
    std::unique_ptr<BackgroundActivity::Hold> running;
};

}

TEST(BackupPaths, theChosenNameIsMendedToADatabaseSuffix)
{
    // The rows fix these rules: repeated .db suffixes shrink to one, a .db added after another
    // database suffix is dropped, and letter case is kept. An unknown suffix is part of the name,
    // so backup.txt becomes backup.txt.db and not backup.db.
    const struct
    {
        const char *chosen;
        const char *written;
    } rows[] = {
        {"/b/backup", "/b/backup.db"},          {"/b/backup.db.db", "/b/backup.db"},
        {"/b/backup.db.db.db", "/b/backup.db"}, {"/b/backup.DB", "/b/backup.DB"},
        {"/b/backup.sqlite.db", "/b/backup.sqlite"}, {"/b/backup.sqlite3.db", "/b/backup.sqlite3"},
        {"/b/backup.db.sqlite", "/b/backup.db"}, {"/b/backup.txt", "/b/backup.txt.db"},
        {"/b/backup.SQLite3", "/b/backup.SQLite3"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(BackupRestoreService::repairBackupPath(QString::fromLatin1(row.chosen)), QString::fromLatin1(row.written))
            << row.chosen;
    // Month and day are padded to two digits, so names sort by date. The suffix is left out, as
    // the dialog gets the extension separately.
    EXPECT_EQ(BackupRestoreService::suggestedFileName(QDate(2025, 3, 5)), QStringLiteral("backup_corvane_2025-03-05"));
}

TEST_F(BackupRestoreTest, aBackupIsACompleteCopyUnderTheMendedName)
{
    addContacts({QStringLiteral("anna@example.com"), QStringLiteral("bruno@example.com")});
    // The dialog returned the name without its suffix and left an empty file under it.
    QFile(out(QStringLiteral("copia"))).open(QIODevice::WriteOnly);
    const QString written = backup(QStringLiteral("copia"));

    EXPECT_EQ(written, out(QStringLiteral("copia.db")));
    // The empty file under the unmended name must go, or the user would find two files and might
    // take the empty one for the backup.
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("copia"))));
    EXPECT_EQ(emailsIn(written), (QStringList{QStringLiteral("anna@example.com"), QStringLiteral("bruno@example.com")}));
    // The exact list also rules out temporary or journal files left next to the copy.
    EXPECT_EQ(QDir(home.filePath(QStringLiteral("out"))).entryList(QDir::Files), QStringList{QStringLiteral("copia.db")});
    // ASSERT, because the next check reads the first element.
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_EQ(dialogs.asked[0], QStringLiteral("save|Salva una copia di backup del database|%1|db")
                                    .arg(BackupRestoreService::suggestedFileName(QDate::currentDate())));

    // Over an older backup of the same name.
    addContacts({QStringLiteral("carla@example.com")});
    // The name already ends in .db, so this writes to the same path as before. Three e-mails, the
    // first two and carla, show that the older copy was replaced.
    backup(QStringLiteral("copia.db"));
    EXPECT_EQ(emailsIn(written).size(), 3);
}

TEST_F(BackupRestoreTest, aCancelledDialogWritesNothingAndBadTargetsAreRefused)
{
    dialogs.answer = std::nullopt;
    EXPECT_FALSE(QCoro::waitFor(service.backupDatabase()));
    // An empty path counts as a cancel too: the result is false, with no exception and no file
    // written.
    dialogs.answer = QString();
    EXPECT_FALSE(QCoro::waitFor(service.backupDatabase()));
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral("out"))).isEmpty());

    // The database itself, named with and without its suffix.
    const QByteArray before = digest(livePath);
    // The second target has no suffix but is mended to app/corvane.db, the live file. The
    // comparison with the database in use therefore has to look at the mended name, not the chosen
    // one.
    for (const QString &target : {livePath, home.filePath(QStringLiteral("app/corvane"))}) {
        // The then() step discards the returned path, leaving a task without a result for
        // taskErrorMessage().
        const QString error = taskErrorMessage<AppException>(service.backupTo(target).then([](QString) {}));
        EXPECT_EQ(error, QStringLiteral("Il backup non può sostituire il database in uso: scegli un altro file.")) << target.toStdString();
    }
    EXPECT_EQ(digest(livePath), before);

    // A folder that does not exist.
    const QString error = taskErrorMessage<AppException>(service.backupTo(out(QStringLiteral("manca/copia.db"))).then([](QString) {}));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Impossibile scrivere nella cartella"))) << error.toStdString();
    EXPECT_TRUE(strayFiles().isEmpty());
}

TEST_F(BackupRestoreTest, aBackupTakenWhileContactsAreWrittenIsConsistent)
{
    // Another connection writes contacts ten at a time while backups are taken.
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    std::thread writer([&] {
        // The writer needs a connection of its own, so that it competes with the backup as a
        // separate user of the file would.
        SQLite::Database other(livePath.toStdString(), SQLite::OPEN_READWRITE);
        // Waits up to five seconds for a lock instead of throwing at once; an exception leaving
        // the thread function would end the whole test program.
        other.setBusyTimeout(5000);
        while (!stop) {
            // Ten rows become visible together or not at all. Batch 0 writes w0 to w9, batch 3
            // writes w30 to w39, so a consistent copy holds a multiple of ten.
            SQLite::Transaction transaction(other);
            for (int i = 0; i < 10; ++i)
                other.exec("INSERT INTO CO01_CONTATTI (CO01_EMAIL) VALUES ('w" + std::to_string(batches * 10 + i) + "@example.com')");
            transaction.commit();
            ++batches;
            // A program's pace, not a loop that holds the write lock back to back: SQLite gives
            // a waiting reader no turn against a writer that never pauses.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    QStringList copies;
    for (int i = 0; i < 5; ++i) {
        // Waits for 3, 6, 9, 12 and 15 finished batches in turn. The first copy thus has at least
        // 30 rows to hold, and the later ones are taken after further writes.
        while (batches < (i + 1) * 3)
            std::this_thread::yield();
        copies << backup(QStringLiteral("copia%1").arg(i));
    }
    // The writer is stopped and joined before the copies are examined. Nothing between its start
    // and the join may leave the test early, since destroying a thread that is still joinable ends
    // the program.
    stop = true;
    writer.join();

    for (const QString &copy : copies) {
        SQLite::Database db(copy.toStdString(), SQLite::OPEN_READONLY);
        EXPECT_EQ(db.execAndGet("PRAGMA quick_check").getString(), "ok");
        const int count = db.execAndGet("SELECT COUNT(*) FROM CO01_CONTATTI").getInt();
        // Checked separately because an empty copy would pass the multiple-of-ten check below.
        EXPECT_GT(count, 0);
        EXPECT_EQ(count % 10, 0) << "a copy holds half a transaction: " << count;
    }
}

TEST_F(BackupRestoreTest, aGoodRestoreBringsItsContactsBackAndKeepsThePreviousDatabase)
{
    addContacts({QStringLiteral("anna@example.com"), QStringLiteral("bruno@example.com")});
    const QString saved = backup(QStringLiteral("copia"));
    // From here the live file and the backup hold different contacts, so the checks can tell the
    // restored database from the one it replaced.
    db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    addContacts({QStringLiteral("zeta@example.com")});
    // A journal left beside the database belongs to it, not to the restored file.
    QFile journal(livePath + QStringLiteral("-journal"));
    journal.open(QIODevice::WriteOnly);
    journal.write("left over");
    journal.close();

    dialogs.answer = saved;
    EXPECT_TRUE(QCoro::waitFor(service.restoreDatabase()));

    EXPECT_EQ(liveEmails(), (QStringList{QStringLiteral("anna@example.com"), QStringLiteral("bruno@example.com")}));
    // The replaced database is kept as .bak and the journal planted above moves along under the
    // matching name. A journal still called corvane.db-journal would show up in this list as well.
    EXPECT_EQ(strayFiles(), (QStringList{QStringLiteral("corvane.db.bak"), QStringLiteral("corvane.db.bak-journal")}));
    // Read after the look at the files: opening the copy settles the journal kept with it.
    EXPECT_EQ(emailsIn(livePath + QStringLiteral(".bak")), QStringList{QStringLiteral("zeta@example.com")});
    // The timed work was held still during the swap and runs again.
    EXPECT_EQ(switched, (QList<bool>{false, true}));
    EXPECT_EQ(dialogs.asked.last(), QStringLiteral("open|Seleziona il file di backup da ripristinare (.db)|db"));

    dialogs.answer = std::nullopt;
    EXPECT_FALSE(QCoro::waitFor(service.restoreDatabase()));
}

TEST_F(BackupRestoreTest, filesThatAreNotItsBackupsLeaveTheDatabaseUntouched)
{
    addContacts({QStringLiteral("anna@example.com")});
    const QString good = backup(QStringLiteral("buono"));

    QFile text(out(QStringLiteral("note.db")));
    text.open(QIODevice::WriteOnly);
    text.write("Non sono un database.\n");
    text.close();

    QFile::copy(good, out(QStringLiteral("troncato.db")));
    QFile truncated(out(QStringLiteral("troncato.db")));
    // Half of the file still begins with a valid SQLite header, but pages are missing. Its row
    // below expects just the opening words of the message, whichever check notices the damage.
    truncated.resize(truncated.size() / 2);

    {
        // The connection lives in its own block so that it is closed, and the file complete,
        // before a restore reads it.
        SQLite::Database other(out(QStringLiteral("altro.db")).toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        other.exec("CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url TEXT)");
        other.exec("INSERT INTO moz_places (url) VALUES ('https://example.com')");
    }

    // Taken after the last write of the test, so a different digest later can only come from a
    // restore attempt.
    const QByteArray before = digest(livePath);
    const struct
    {
        const char *name;
        QString path;
        QString startOfError;
    } rows[] = {
        {"a text file", out(QStringLiteral("note.db")), QStringLiteral("Il file scelto non è un database leggibile")},
        {"a truncated database", out(QStringLiteral("troncato.db")), QStringLiteral("Il file scelto")},
        {"another program's database", out(QStringLiteral("altro.db")),
         QStringLiteral("Il file scelto non è un backup di Corvane: manca la tabella dei contatti.")},
        {"the database in use", livePath, QStringLiteral("Il file scelto è il database in uso.")},
        {"a file that is gone", out(QStringLiteral("sparito.db")), QStringLiteral("Il file scelto non esiste")},
    };
    for (const auto &row : rows) {
        const QString error = restoreError(row.path);
        EXPECT_TRUE(error.startsWith(row.startOfError)) << row.name << ": " << error.toStdString();
        EXPECT_EQ(digest(livePath), before) << row.name;
        // A refused file must not even lead to a .bak: the checks come before anything is moved.
        EXPECT_TRUE(strayFiles().isEmpty()) << row.name << ": " << strayFiles().join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(liveEmails(), QStringList{QStringLiteral("anna@example.com")});
    // No entry at all means the refusals happen before the background work is paused.
    EXPECT_TRUE(switched.isEmpty());
}

TEST_F(BackupRestoreTest, aRestoreIsRefusedWhileACampaignIsSending)
{
    addContacts({QStringLiteral("anna@example.com")});
    const QString good = backup(QStringLiteral("buono"));
    db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    // Set after the backup and the delete: if the restore went ahead despite the flag, anna would
    // be back in the list checked at the end.
    sending = true;
    dialogs.asked.clear();
    EXPECT_EQ(restoreError(good), QStringLiteral("Impossibile ripristinare mentre una campagna è in invio: mettila in pausa e riprova."));
    EXPECT_TRUE(dialogs.asked.isEmpty()) << "the user is not asked for a file in vain";
    // restoreFrom() takes a path without a dialog, so it has to make the same check itself.
    EXPECT_EQ(taskErrorMessage<AppException>(service.restoreFrom(good)),
              QStringLiteral("Impossibile ripristinare mentre una campagna è in invio: mettila in pausa e riprova."));
    EXPECT_TRUE(liveEmails().isEmpty());
    EXPECT_TRUE(strayFiles().isEmpty());
}

TEST_F(BackupRestoreTest, aFailureDuringTheSwapPutsThePreviousDatabaseBack)
{
    // A backup that passes every check but cannot be opened: the usual open adds the system
    // folders, and a trigger of the file refuses them.
    addContacts({QStringLiteral("vecchio@example.com")});
    const QString trap = backup(QStringLiteral("trappola"));
    {
        SQLite::Database file(trap.toStdString(), SQLite::OPEN_READWRITE);
        // Folders already present would leave the open nothing to add. With the negative ids gone
        // it has to insert them, and so runs into the trigger.
        file.exec("DELETE FROM CA01_CARTELLE WHERE CA01_ID < 0");
        // The text given to RAISE is what the error message must carry further down, which proves
        // that the failure came from this step.
        file.exec("CREATE TRIGGER NO_FOLDERS BEFORE INSERT ON CA01_CARTELLE BEGIN SELECT RAISE(ABORT, 'cartelle vietate'); END");
    }
    db().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    addContacts({QStringLiteral("attuale@example.com")});
    // The swap closes the database, which writes its log into the file: compare with that.
    db().execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The checkpoint has moved the log into the main file, so this digest covers the complete
    // content and can be compared after the rollback.
    const QByteArray before = digest(livePath);

    const QString error = restoreError(trap);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Ripristino non riuscito: cartelle vietate"))) << error.toStdString();
    EXPECT_TRUE(error.endsWith(QStringLiteral("Il database precedente è stato rimesso al suo posto."))) << error.toStdString();
    EXPECT_EQ(digest(livePath), before);
    EXPECT_EQ(liveEmails(), QStringList{QStringLiteral("attuale@example.com")});
    // No .bak remains, because the previous database was moved back and not copied.
    EXPECT_TRUE(strayFiles().isEmpty());
    // The background work is paused for the swap and has to be switched on again on the failure
    // path too.
    EXPECT_EQ(switched, (QList<bool>{false, true}));
}
