// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/backup_restore_service.h"

#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/services/background_activity.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtConcurrent>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <filesystem>
#include <unistd.h>

namespace {

// What SQLite keeps beside a database file while it writes, or after a crash.
const QStringList sidecars = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Writes a copy of the live database to a chosen file, and replaces the live database with a
// chosen backup. Both directions prepare a staging file in the destination folder on a worker
// thread and rename it into place only when it is complete, so a failure before that leaves the
// destination as it was. A restore also checks the staged copy, then pauses the background
// activity, closes the database, sets the old files aside under a .bak name and reopens. If the
// new file cannot be opened, the old files are moved back.
QString errorText()
{
    return AsyncError::from(std::current_exception()).message;
}

// Canonical paths see through symbolic links but are empty for a missing file, which would make
// any two missing files look equal. Absolute paths are compared unless both files exist.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a);
    const QFileInfo y(b);
    if (x.exists() && y.exists())
        return x.canonicalFilePath() == y.canonicalFilePath();
    return x.absoluteFilePath() == y.absoluteFilePath();
}

void renameOrThrow(const QString &from, const QString &to)
{
    // A rename works only within one filesystem, which is why staging files are created in the
    // folder of their destination.
    std::error_code error;
    // Replaces `to` in one step.
    std::filesystem::rename(from.toStdString(), to.toStdString(), error);
    if (error)
        throw AppException(QStringLiteral("%1 -> %2: %3").arg(from, to, QString::fromStdString(error.message())));
}

// An empty file of a new name in `folder`, for work that is renamed into place when it is done.
QString stagingFile(const QString &folder, const QString &stem)
{
    QTemporaryFile file(QDir(folder).filePath(stem + QStringLiteral(".XXXXXX.part")));
    // The file has to outlive this object; the caller either renames it into place or removes it.
    file.setAutoRemove(false);
    if (!file.open())
        throw AppException(I18n::tr(QStringLiteral("Impossibile scrivere nella cartella {folder}: {error}"),
                                    {{QStringLiteral("folder"), folder}, {QStringLiteral("error"), file.errorString()}}));
    return file.fileName();
}

// Worker side: no application state, a connection of its own. Empty on success.
QString vacuumInto(const QString &source, const QString &target)
{
    try {
        SQLite::Database db(source.toStdString(), SQLite::OPEN_READONLY);
        // Waits up to five seconds for a lock held by another connection before giving up.
        db.setBusyTimeout(5000);
        // VACUUM INTO accepts a target that is missing or empty, so the empty staging file will
        // do. It writes a consistent copy even while the application has the database open.
        SQLite::Statement vacuum(db, "VACUUM INTO ?");
        vacuum.bind(1, target.toStdString());
        vacuum.exec();
        return {};
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

void copyFile(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw AppException(source.errorString());
    QFile target(to);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppException(target.errorString());
    QByteArray chunk;
    // An empty chunk means either the end of the file or a read error; the check after the loop
    // tells them apart. Chunks of 1 MiB keep memory use independent of the size of the database.
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (target.write(chunk) != chunk.size())
            throw AppException(target.errorString());
    }
    if (source.error() != QFileDevice::NoError)
        throw AppException(source.errorString());
    // flush() hands Qt's buffer to the system and fsync() puts it on the disk. Both come before
    // the rename, so a power cut cannot leave the live name pointing at data that was never
    // written.
    if (!target.flush() || ::fsync(target.handle()) != 0)
        throw AppException(target.errorString());
}

// Throws with the reason when `path` is not a database this program can take.
void checkBackupFile(const QString &path)
{
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement check(db, "PRAGMA quick_check");
        QStringList problems;
        while (check.executeStep())
            problems << QString::fromStdString(check.getColumn(0).getString());
        // A sound database gives the single row "ok"; otherwise each row describes a problem, and
        // the first three go into the message.
        if (problems != QStringList{QStringLiteral("ok")})
            throw AppException(I18n::tr(QStringLiteral("Il file scelto è danneggiato: {error}"),
                                        {{QStringLiteral("error"), problems.mid(0, 3).join(QStringLiteral("; "))}}));
        // A readable SQLite file may belong to some other program, so the contacts table serves as
        // the mark of a backup.
        SQLite::Statement contacts(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'CO01_CONTATTI'");
        if (!contacts.executeStep())
            throw AppException(I18n::tr(QStringLiteral("Il file scelto non è un backup di Corvane: manca la tabella dei contatti.")));
    } catch (const SQLite::Exception &error) {
        throw AppException(I18n::tr(QStringLiteral("Il file scelto non è un database leggibile: {error}"),
                                    {{QStringLiteral("error"), QString::fromUtf8(error.what())}}));
    }
}

QString copyAndCheck(const QString &from, const QString &staging)
{
    try {
        // The copy is checked, not the chosen file, so what was verified is what gets swapped in,
        // even if the original changes or its drive is removed meanwhile.
        copyFile(from, staging);
        checkBackupFile(staging);
        return {};
    } catch (...) {
        return errorText();
    }
}

AppException sendingError()
{
    return AppException(
        I18n::tr(QStringLiteral("Impossibile ripristinare mentre una campagna è in invio: mettila in pausa e riprova.")));
}

// The sidecars must go with the main file: SQLite could apply a leftover journal or WAL to another
// database later placed under the same name.
void removeDatabaseFiles(const QString &path)
{
    QFile::remove(path);
    for (const QString &suffix : sidecars)
        QFile::remove(path + suffix);
}

// Renames a database file with the journal it may still need; the shared-memory file is only
// ever valid for a live connection and goes. Nothing changes when the main file cannot move.
void moveDatabaseFiles(const QString &from, const QString &to)
{
    QFile::remove(from + QStringLiteral("-shm"));
    QStringList moved;
    try {
        for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(from + suffix)) {
                renameOrThrow(from + suffix, to + suffix);
                moved << suffix;
            }
        }
        // The main file moves last. If this fails, the sidecars already moved are renamed back, so
        // the database and its journal stay together under the old name.
        renameOrThrow(from, to);
    } catch (...) {
        for (const QString &suffix : moved)
            QFile::rename(to + suffix, from + suffix);
        throw;
    }
}

}

BackupRestoreService::BackupRestoreService(DbHelper &database, BackupFileDialogs &dialogs,
                                           BackgroundActivity &background, std::function<bool()> campaignsSending)
    : m_database(database)
    , m_dialogs(dialogs)
    , m_background(background)
    , m_campaignsSending(std::move(campaignsSending))
{
}

QString BackupRestoreService::suggestedFileName(const QDate &today)
{
    return QStringLiteral("backup_corvane_") + today.toString(QStringLiteral("yyyy-MM-dd"));
}

// Removes doubled suffixes and adds a missing one, ignoring case. "a.db.db" becomes "a.db",
// "a.sqlite.db" becomes "a.sqlite", "a.db.sqlite.db" loses 3 and then 7 characters to become
// "a.db", and plain "a" becomes "a.db".
QString BackupRestoreService::repairBackupPath(const QString &path)
{
    QString repaired = path;
    const auto endsWith = [&repaired](const char *suffix) {
        return repaired.endsWith(QLatin1String(suffix), Qt::CaseInsensitive);
    };
    while (endsWith(".db.db") || endsWith(".sqlite.db") || endsWith(".sqlite3.db"))
        repaired.chop(3);
    while (endsWith(".db.sqlite"))
        repaired.chop(7);
    if (!endsWith(".db") && !endsWith(".sqlite") && !endsWith(".sqlite3"))
        repaired += QStringLiteral(".db");
    return repaired;
}

bool BackupRestoreService::isSending() const
{
    // Without a callback, no campaign counts as sending.
    return m_campaignsSending && m_campaignsSending();
}

QString BackupRestoreService::databasePath() const
{
    const std::optional<QString> path = m_database.getDatabasePath();
    if (!path)
        throw AppException(I18n::tr(QStringLiteral("Impossibile determinare il percorso del database.")));
    return *path;
}

QCoro::Task<bool> BackupRestoreService::backupDatabase(Started started)
{
    const QString live = databasePath();
    // The copy is made over a read-only connection, which cannot create a missing database.
    if (!QFileInfo::exists(live))
        m_database.database(); // creates the file
    // Every awaited call is started in a statement of its own: GCC 12 destroys a temporary
    // argument of a call inside a co_await expression twice.
    QCoro::Task<std::optional<QString>> asking = m_dialogs.chooseSaveFile(
        I18n::tr(QStringLiteral("Salva una copia di backup del database")), suggestedFileName(QDate::currentDate()),
        QStringLiteral("db"));
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!chosen || chosen->isEmpty())
        co_return false;
    // Called only once a file has been chosen, so a cancelled dialog never signals the start of
    // work.
    if (started)
        started();
    QCoro::Task<QString> copying = backupTo(*chosen);
    co_await std::move(copying);
    co_return true;
}

QCoro::Task<QString> BackupRestoreService::backupTo(QString chosenPath)
{
    const QString live = databasePath();
    const QString target = repairBackupPath(chosenPath);
    // Compared after the repair, because the repair can lead to the live file: choosing "x.db.db"
    // ends at "x.db".
    if (sameFile(target, live))
        throw AppException(I18n::tr(QStringLiteral("Il backup non può sostituire il database in uso: scegli un altro file.")));
    // A dialog that added its own suffix may have left an empty file under the name it returned.
    if (target != chosenPath) {
        const QFileInfo chosen(chosenPath);
        // Only an empty regular file is removed; one with content under the chosen name is left
        // alone.
        if (chosen.isFile() && chosen.size() == 0)
            QFile::remove(chosenPath);
    }
    const QFileInfo targetInfo(target);
    const QString staging = stagingFile(targetInfo.absolutePath(), targetInfo.fileName());
    QFuture<QString> vacuum = QtConcurrent::run(vacuumInto, live, staging);
    const QString error = co_await vacuum;
    try {
        if (!error.isEmpty())
            throw AppException(error);
        // An existing backup of this name is replaced only now, when the new copy is complete.
        renameOrThrow(staging, target);
    } catch (...) {
        QFile::remove(staging);
        const QString reason = errorText();
        Log::dev(QStringLiteral("[Backup] Errore durante il backup: ") + reason);
        throw AppException(I18n::tr(QStringLiteral("Backup non riuscito: {error}"), {{QStringLiteral("error"), reason}}));
    }
    Log::dev(QStringLiteral("[Backup] Copia del database scritta in ") + target);
    co_return target;
}

QCoro::Task<bool> BackupRestoreService::restoreDatabase(Started started)
{
    // Asked before the dialog opens, so the user does not pick a file for nothing.
    if (isSending())
        throw sendingError();
    QCoro::Task<std::optional<QString>> asking = m_dialogs.chooseOpenFile(
        I18n::tr(QStringLiteral("Seleziona il file di backup da ripristinare (.db)")), QStringLiteral("db"));
    const std::optional<QString> chosen = co_await std::move(asking);
    if (!chosen || chosen->isEmpty())
        co_return false;
    if (started)
        started();
    QCoro::Task<> restoring = restoreFrom(*chosen);
    co_await std::move(restoring);
    co_return true;
}

QCoro::Task<> BackupRestoreService::restoreFrom(QString chosenPath)
{
    const QString live = databasePath();
    if (sameFile(chosenPath, live))
        throw AppException(I18n::tr(QStringLiteral("Il file scelto è il database in uso.")));
    if (!QFileInfo(chosenPath).isFile())
        throw AppException(I18n::tr(QStringLiteral("Il file scelto non esiste: {path}"), {{QStringLiteral("path"), chosenPath}}));
    const QFileInfo liveInfo(live);
    QDir().mkpath(liveInfo.absolutePath());
    // Created beside the live database so that the final step is a rename and not another copy.
    const QString staging = stagingFile(liveInfo.absolutePath(), liveInfo.fileName() + QStringLiteral(".restore"));
    QFuture<QString> copy = QtConcurrent::run(copyAndCheck, chosenPath, staging);
    const QString error = co_await copy;
    // The live database has not been touched yet, so dropping the staging file is all the cleanup
    // needed.
    if (!error.isEmpty()) {
        QFile::remove(staging);
        Log::dev(QStringLiteral("[Restore] Errore durante il ripristino: ") + error);
        throw AppException(error);
    }
    // Asked again: a campaign may have started while the file was copied.
    if (isSending()) {
        QFile::remove(staging);
        throw sendingError();
    }
    // No await separates the check above from this call, so no campaign can start from the event
    // loop in between. On failure swapIn() removes the staging file itself.
    swapIn(staging, live);
    try {
        m_database.database().execute(QStringLiteral("VACUUM"));
    } catch (...) {
        // Compaction is a nicety; the restored data is in place.
    }
    Log::dev(QStringLiteral("[Restore] Database ripristinato da ") + chosenPath);
}

void BackupRestoreService::swapIn(const QString &staging, const QString &live)
{
    // Every step below is synchronous: nothing else on the event loop can reach the database
    // between the close and the reopening.
    const BackgroundActivity::Hold paused = m_background.pause();
    const QString previous = live + QStringLiteral(".bak");
    // Closed before any file moves; an open connection would go on using the renamed file.
    m_database.close();
    // Noted before the move, because afterwards the live path is empty in either case and the
    // rollback must know whether there is anything to bring back.
    const bool hadLive = QFileInfo::exists(live);
    try {
        if (hadLive) {
            // The .bak of an earlier restore is cleared with its sidecars to make room. The new
            // one is kept after a successful restore, until the next restore replaces it.
            removeDatabaseFiles(previous);
            moveDatabaseFiles(live, previous);
        }
    } catch (...) {
        // A failed move puts back its own renames, so only the staging file is left to discard
        // here.
        QFile::remove(staging);
        const QString reason = errorText();
        Log::dev(QStringLiteral("[Restore] Errore durante il ripristino: ") + reason);
        throw AppException(I18n::tr(QStringLiteral("Ripristino non riuscito: {error}"), {{QStringLiteral("error"), reason}}));
    }
    try {
        renameOrThrow(staging, live);
        m_database.database(); // the usual open: schema brought up to date
    } catch (...) {
        // Read before the rollback, whose own errors are only logged, so the exception at the end
        // carries the first cause.
        const QString reason = errorText();
        Log::dev(QStringLiteral("[Restore] Errore durante il ripristino: ") + reason);
        // The failed open may have left a connection and new sidecars, so it is closed before the
        // live files are deleted and the old ones return.
        m_database.close();
        // Matters when the rename itself failed; after a successful one nothing exists under this
        // name.
        QFile::remove(staging);
        removeDatabaseFiles(live);
        try {
            if (hadLive)
                moveDatabaseFiles(previous, live);
            m_database.database();
        } catch (...) {
            Log::dev(QStringLiteral("[Restore] Database precedente non riaperto: ") + errorText());
        }
        throw AppException(I18n::tr(QStringLiteral("Ripristino non riuscito: {error}. Il database precedente è stato rimesso al suo posto."),
                                    {{QStringLiteral("error"), reason}}));
    }
}
