// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_read_connections.h"

// Keeps idle connections in a stack shared under m_mutex, from which a Lease takes one on
// construction, or opens one when the stack is empty, and to which its destructor returns it even
// when the work throws.
DbReadConnections::DbReadConnections(QString path) : m_path(std::move(path)) {}

DbReadConnections::~DbReadConnections() = default;

std::size_t DbReadConnections::idleCount()
{
    const std::lock_guard lock(m_mutex);
    return m_idle.size();
}

std::unique_ptr<DbConnection> DbReadConnections::take()
{
    {
        const std::lock_guard lock(m_mutex);
        if (!m_idle.empty()) {
            std::unique_ptr<DbConnection> connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
    }
    // The lock is released by now, so a slow open holds up no other read.
    auto connection = std::make_unique<DbConnection>(m_path);
    // A negative cache_size is in KiB: 16 * 1024 gives -16384, or 16 MiB.
    connection->execute(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKib));
    connection->execute(QStringLiteral("PRAGMA query_only = ON"));
    return connection;
}

void DbReadConnections::giveBack(std::unique_ptr<DbConnection> connection)
{
    const std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(connection));
}

DbReadConnections::Lease::Lease(DbReadConnections &owner) : owner(owner), connection(owner.take()) {}

DbReadConnections::Lease::~Lease()
{
    owner.giveBack(std::move(connection));
}
