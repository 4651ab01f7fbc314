// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_connection.h"
#include "core/database/db_read_connections.h"
#include "core/database/system_folders.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Owner of the process's one SQLite connection, used on the main thread. Every open runs the
// idempotent schema procedure (DbSchema), so an older or empty file is brought up to date.
class DbHelper
{
public:
    // The system folders under the names callers have always used (values in system_folders.h).
    static constexpr qint64 trashFolderId = SystemFolders::trashFolderId;
    static constexpr qint64 newSubscriptionsFolderId = SystemFolders::newSubscriptionsFolderId;
    static constexpr qint64 blockListFolderId = SystemFolders::blockListFolderId;
    static constexpr qint64 newRemovalsFolderId = SystemFolders::newRemovalsFolderId;

    // Gives the database file's path, or nothing when there is none.
    using PathProvider = std::function<std::optional<QString>()>;

    // The process's helper (AppServices): corvane.db in the application folder. New code takes
    // a DbHelper& as a constructor argument.
    static DbHelper &instance();

    explicit DbHelper(PathProvider pathProvider);
    ~DbHelper();
    DbHelper(const DbHelper &) = delete;
    DbHelper &operator=(const DbHelper &) = delete;

    // The cached connection when it was opened for the current path; otherwise opens the file
    // (closing a stale connection first) and runs the schema procedure. Throws AppException
    // when there is no path; an error of the open or of the schema propagates and nothing is
    // cached. The reference stays valid until close(), reset() or a change of path: fetch it
    // once per operation, never keep it.
    DbConnection &database();

    // Connections for reads on worker threads to the file database() opens (which it opens
    // first), shared by every such read. close() and a change of path drop them; a read still
    // running keeps its connections until it ends. Throws as database() does.
    std::shared_ptr<DbReadConnections> readConnections();

    std::optional<QString> getDatabasePath() const;

    // Closes and forgets the connection and the read connections; the next database() opens the
    // file again.
    void close();
    // The same as close(); start-up calls it before reopening.
    void reset();

    bool isOpen() const { return m_connection != nullptr; }

private:
    std::unique_ptr<DbConnection> initDb();

    PathProvider m_pathProvider;
    std::unique_ptr<DbConnection> m_connection;
    std::shared_ptr<DbReadConnections> m_readConnections;
};
