// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/database/db_read_connections.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

class DbReadConnectionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writer = std::make_unique<DbConnection>(path);
        writer->execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME TEXT)"));
    }

    static qint64 rows(DbConnection &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(); }

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    std::unique_ptr<DbConnection> writer;
};

TEST_F(DbReadConnectionsTest, aKeptConnectionSeesEveryLaterCommitAndRefusesWrites)
{
    DbReadConnections readers(path);
    EXPECT_EQ(readers.read(rows), 0);
    EXPECT_EQ(readers.idleCount(), 1u);

    // Committed after the connection was kept: the next read sees it, on the same connection.
    writer->execute(QStringLiteral("INSERT INTO T (NAME) VALUES ('a'), ('b')"));
    DbConnection *first = nullptr;
    EXPECT_EQ(readers.read([&](DbConnection &db) {
        first = &db;
        return rows(db);
    }),
              2);
    EXPECT_EQ(readers.read([&](DbConnection &db) { return &db; }), first);
    EXPECT_EQ(readers.read([](DbConnection &db) { return db.scalar(QStringLiteral("PRAGMA cache_size")).toLongLong(); }),
              -DbReadConnections::cacheKib);

    EXPECT_THROW(readers.read([](DbConnection &db) { return db.execute(QStringLiteral("DELETE FROM T")); }), std::runtime_error);
    EXPECT_EQ(rows(*writer), 2);
    // The connection a failed read used is kept.
    EXPECT_EQ(readers.idleCount(), 1u);
}

TEST_F(DbReadConnectionsTest, aReadStartedWhileAnotherRunsGetsAConnectionOfItsOwn)
{
    DbReadConnections readers(path);
    const bool distinct = readers.read([&](DbConnection &outer) {
        return readers.read([&](DbConnection &inner) { return &inner != &outer; });
    });
    EXPECT_TRUE(distinct);
    EXPECT_EQ(readers.idleCount(), 2u);
}

// Tests and a restored backup put a new file where the old one was: the helper's kept read
// connections go with its main connection, so no read meets the old file.
TEST_F(DbReadConnectionsTest, theHelpersReadConnectionsFollowTheFileItOpens)
{
    writer.reset();
    QFile::remove(path);
    DbHelper helper([this] { return std::optional<QString>(path); });
    std::shared_ptr<DbReadConnections> readers = helper.readConnections();
    EXPECT_EQ(helper.readConnections(), readers);
    const auto contacts = [](DbConnection &db) { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI")).toLongLong(); };
    helper.database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    helper.database().execute(QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_EMAIL) VALUES ('a@x.it')"));
    EXPECT_EQ(readers->read(contacts), 1);

    // Nothing else holds them: closing the helper closes them, and the file can go.
    const std::weak_ptr<DbReadConnections> closed = readers;
    readers.reset();
    helper.close();
    EXPECT_TRUE(closed.expired());
    QFile::remove(path);
    helper.database().execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    EXPECT_EQ(helper.readConnections()->read(contacts), 0);
}

}
