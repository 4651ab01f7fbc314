// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_path_service.h"

#include <QDir>
#include <QFile>

// Builds the paths of the application's files from the HOME variable. The database and settings
// paths all start from getRootAppDirectory, which tries to create the folder on each call, and
// asking for the user settings file also replaces or discards one with the older name.
const QString AppPathService::bundleIdentifier = QStringLiteral("it.corvane.app");

QString AppPathService::getRootAppDirectory()
{
    const QString home = qEnvironmentVariable("HOME");
#ifdef Q_OS_MACOS
    const QStringList parts = {home, QStringLiteral("Library"), QStringLiteral("Application Support"),
                               bundleIdentifier};
#else
    const QStringList parts = {home, QStringLiteral(".local"), QStringLiteral("share"), bundleIdentifier};
#endif
    QString path = parts.join(QLatin1Char('/'));
    // With HOME empty the joined path begins with "/", which would point at the file system root;
    // dropping that character makes it relative.
    if (home.isEmpty())
        path = path.mid(1); // relative to the working folder
    QDir().mkpath(path);
    return path;
}

QString AppPathService::getDatabasePath()
{
    return getRootAppDirectory() + QStringLiteral("/corvane.db");
}

QString AppPathService::getUserSettingsFile()
{
    const QString root = getRootAppDirectory();
    const QString current = root + QStringLiteral("/settings.json");
    const QString legacy = root + QStringLiteral("/setting.json");
    if (!QFile::exists(current) && QFile::exists(legacy)) {
        // The old file is removed only after a successful copy, so a failed copy keeps the
        // settings and the next call tries again.
        if (QFile::copy(legacy, current))
            QFile::remove(legacy);
    } else if (QFile::exists(legacy)) {
        // Both exist: the legacy file is stale and discarded unread.
        QFile::remove(legacy);
    }
    return current;
}

QString AppPathService::getGlobalSettingsFile()
{
    return getRootAppDirectory() + QStringLiteral("/global_settings.json");
}
