// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"

#include "core/database/db_schema.h"
#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"
#include "core/services/app_services.h"

namespace {

// Opens the application's SQLite database on demand and hands out the main connection and the pool
// for worker reads. database() asks the path provider on each call, reuses the cached connection
// while the path is unchanged, and otherwise closes it and lets initDb() open the file and update
// its schema. readConnections() goes through database() first, so worker reads start on a migrated
// file.
AppException noPathError()
{
    return AppException(I18n::tr(QStringLiteral("Impossibile determinare il percorso del database.")));
}

}

DbHelper &DbHelper::instance()
{
    return AppServices::current().database();
}

DbHelper::DbHelper(PathProvider pathProvider) : m_pathProvider(std::move(pathProvider)) {}

DbHelper::~DbHelper() = default;

std::optional<QString> DbHelper::getDatabasePath() const
{
    std::optional<QString> path = m_pathProvider();
    // An empty path counts as none, so callers have one case to test.
    if (path && path->isEmpty())
        return std::nullopt;
    return path;
}

DbConnection &DbHelper::database()
{
    const std::optional<QString> path = getDatabasePath();
    if (!path)
        throw noPathError();
    if (m_connection && m_connection->path() == *path)
        return *m_connection;
    // The old connection goes first; if initDb() then throws, m_connection stays null and the next
    // call tries again.
    close();
    m_connection = initDb();
    return *m_connection;
}

std::shared_ptr<DbReadConnections> DbHelper::readConnections()
{
    const QString &path = database().path();
    if (!m_readConnections || m_readConnections->path() != path)
        m_readConnections = std::make_shared<DbReadConnections>(path);
    return m_readConnections;
}

std::unique_ptr<DbConnection> DbHelper::initDb()
{
    const std::optional<QString> path = getDatabasePath();
    if (!path)
        throw noPathError();
    // The connection switches foreign keys on before anything else runs on it.
    auto connection = std::make_unique<DbConnection>(*path);
    DbSchema::markCreated(*connection);
    DbSchema::verifyAndMigrateSchema(*connection);
    return connection;
}

void DbHelper::close()
{
    // SQLite reports a failing close from the destructor only; there is nothing to ignore here
    // beyond letting the connection go.
    m_readConnections.reset();
    m_connection.reset();
}

void DbHelper::reset()
{
    close();
}
