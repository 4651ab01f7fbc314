// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the application keeps its files. Every call makes sure the folder exists.
class AppPathService
{
public:
    // The folder name under the platform's application-data folder. Never change it: the
    // user's database and settings live there.
    static const QString bundleIdentifier;

    // macOS: $HOME/Library/Application Support/<bundle id>; elsewhere
    // $HOME/.local/share/<bundle id>. An unset HOME gives a path relative to the working folder.
    static QString getRootAppDirectory();
    static QString getDatabasePath();
    // settings.json, after moving a legacy setting.json into its place.
    static QString getUserSettingsFile();
    static QString getGlobalSettingsFile();
    // Start-up hook kept for older layouts; nothing to move today.
    static void migrateLegacyDirectories() {}
};
