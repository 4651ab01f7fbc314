// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

// The file dialogs of backup and restore. The application's are the desktop's native dialogs;
// tests answer for the user.
class BackupFileDialogs
{
public:
    virtual ~BackupFileDialogs() = default;
    // The path to write to; nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseSaveFile(QString title, QString suggestedName,
                                                               QString extension) = 0;
    // The one file chosen; nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> chooseOpenFile(QString title, QString extension) = 0;
};

// What the settings ask of backup and restore. Both complete with false when the user cancelled
// the file dialog and throw AppException with the reason on every failure; the database in use is
// then as it was.
class DatabaseBackup
{
public:
    virtual ~DatabaseBackup() = default;

    // Runs once the file is chosen, before the copy: where a caller shows that work is under way.
    using Started = std::function<void()>;

    // Copies the database to a file the user chooses.
    virtual QCoro::Task<bool> backupDatabase(Started started = {}) = 0;
    // Puts a copy the user chooses in the database's place.
    virtual QCoro::Task<bool> restoreDatabase(Started started = {}) = 0;
};
