// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/database_backup.h"

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

class BackgroundActivity;
class DbHelper;

// Copies the database to a file the user chooses, and puts such a copy in its place.
//
// A backup is a consistent, compacted snapshot written by SQLite itself (VACUUM INTO) on a
// connection of its own, into a temporary file beside the target that is then renamed into
// place: the copy never catches a half-written page, and the window stays responsive.
//
// A restore first copies the chosen file beside the database and checks the copy (an SQLite
// database, PRAGMA quick_check, a contact table). Only then, with the background services and
// the scheduler held still and no campaign sending, does it swap the files by rename, keeping
// the current database as <name>.bak (with any journal it still needs), and reopen the
// database. When the reopening fails the previous database is put back.
//
// Both operations complete with false when the user cancelled the file dialog and throw
// AppException with the reason on every failure; the database in use is then as it was.
class BackupRestoreService : public DatabaseBackup
{
public:
    BackupRestoreService(DbHelper &database, BackupFileDialogs &dialogs, BackgroundActivity &background,
                         std::function<bool()> campaignsSending);

    QCoro::Task<bool> backupDatabase(Started started = {}) override;
    QCoro::Task<bool> restoreDatabase(Started started = {}) override;

    // The steps after the dialogs. backupTo returns the path written.
    QCoro::Task<QString> backupTo(QString chosenPath);
    QCoro::Task<> restoreFrom(QString chosenPath);

    // "backup_corvane_" and the date as yyyy-MM-dd, without an extension.
    static QString suggestedFileName(const QDate &today);
    // Mends the doubled suffixes that save dialogs add (".sqlite.db" becomes ".sqlite") and
    // adds ".db" to a name that ends in none of .db, .sqlite, .sqlite3.
    static QString repairBackupPath(const QString &path);

private:
    QString databasePath() const;
    bool isSending() const;
    void swapIn(const QString &staging, const QString &live);

    DbHelper &m_database;
    BackupFileDialogs &m_dialogs;
    BackgroundActivity &m_background;
    std::function<bool()> m_campaignsSending;
};
