// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_connection.h"

#include <QString>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

// Connections to one database file for reads on worker threads. Each stays open after its read,
// so the next read finds the schema parsed and the pages it touched in the connection's cache;
// a read that finds none idle opens another, so reads never wait for each other. The
// connections refuse writes. Safe to use from any thread.
class DbReadConnections
{
public:
    // Pages each connection keeps in memory.
    static constexpr int cacheKib = 16 * 1024;

    explicit DbReadConnections(QString path);
    ~DbReadConnections();
    DbReadConnections(const DbReadConnections &) = delete;
    DbReadConnections &operator=(const DbReadConnections &) = delete;

    const QString &path() const { return m_path; }

    // Runs work(connection) on an idle connection and gives its result; what it (or the open)
    // throws propagates. The connection is kept for the next read either way.
    template<typename F>
    std::invoke_result_t<F, DbConnection &> read(F &&work)
    {
        Lease lease(*this);
        return work(*lease.connection);
    }

    // How many connections are open and idle now.
    std::size_t idleCount();

private:
    struct Lease
    {
        explicit Lease(DbReadConnections &owner);
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        DbReadConnections &owner;
        std::unique_ptr<DbConnection> connection;
    };

    std::unique_ptr<DbConnection> take();
    void giveBack(std::unique_ptr<DbConnection> connection);

    const QString m_path;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<DbConnection>> m_idle;
};
