// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <SQLiteCpp/Database.h>
#include <memory>
#include <optional>
#include <type_traits>

// One row keyed by column name (or alias). Values keep SQLite's storage class:
// NULL -> a null QVariant, INTEGER -> qlonglong, REAL -> double, TEXT -> QString,
// BLOB -> QByteArray. The same kinds bind as parameters (bool binds as 1/0; an empty QString is
// text, not NULL).
using DbRow = QVariantMap;
using DbRows = QList<DbRow>;

// What an insert by map does when it meets a UNIQUE or PRIMARY KEY conflict.
enum class DbConflict { Abort, Ignore, Replace };

// A SELECT on one table for DbConnection::query. The clauses are SQL text written in code; every
// value belongs in whereArgs (limit and offset are bound too).
struct DbQuery
{
    QStringList columns = {}; // empty: every column
    QString where = {};
    QVariantList whereArgs = {};
    QString groupBy = {};
    QString orderBy = {};
    std::optional<qint64> limit = {};
    std::optional<qint64> offset = {};
    bool distinct = false;
};

// SQL text with its bound values, ready to run. Pieces join with + in order, text and values
// alike, so a fragment that binds a value can be spliced anywhere in a statement.
struct DbStatementText
{
    QString sql;
    QVariantList args = {};
};

inline DbStatementText operator+(DbStatementText left, const DbStatementText &right)
{
    left.sql += right.sql;
    left.args += right.args;
    return left;
}

inline DbStatementText operator+(DbStatementText left, const QString &text)
{
    left.sql += text;
    return left;
}

namespace SQLite {
class Statement;
}

// The rows of a query read one at a time, columns by position, for readers that fill their own
// structures instead of a map per row. Valid while its connection is.
class DbCursor
{
public:
    explicit DbCursor(std::unique_ptr<SQLite::Statement> statement);
    DbCursor(DbCursor &&) noexcept;
    ~DbCursor();

    int columnCount() const;
    QString columnName(int column) const;
    // Moves to the next row; false after the last.
    bool next();

    // A value of the current row, as a DbRow holds it.
    QVariant value(int column) const;

private:
    std::unique_ptr<SQLite::Statement> m_statement;
};

class DbBatch;

// An open SQLite connection with foreign keys enforced. Values are always bound, never spliced
// into SQL text; table and column names taken from maps must be plain identifiers. Errors of
// SQLite propagate as SQLite::Exception (a std::runtime_error).
class DbConnection
{
public:
    // Most ids bound in one statement by the *ForIds helpers.
    static constexpr int maxIdsPerStatement = 900;
    // How long a statement waits for another connection's lock before it fails.
    static constexpr int busyTimeoutMs = 5000;

    // Opens (creating when needed) the file for reading and writing.
    explicit DbConnection(const QString &path);

    const QString &path() const { return m_path; }
    // Whether the file runs with a write-ahead log (see the constructor).
    bool hasWriteAheadLog() const { return m_writeAheadLog; }
    // Flushes to the disk, on a worker thread, every transaction committed on this file so far
    // by any connection: with the write-ahead log a commit does not wait for the disk, so it
    // survives the process ending but not a power cut until this completes. Gives the system's
    // error text, empty when the flush worked.
    QFuture<QString> syncCommitted() const;
    SQLite::Database &handle() { return m_db; }

    DbRows rawQuery(const QString &sql, const QVariantList &args = {});
    DbRows rawQuery(const DbStatementText &statement) { return rawQuery(statement.sql, statement.args); }
    DbCursor cursor(const QString &sql, const QVariantList &args = {});
    // The first row, or nothing when the query gives none.
    std::optional<DbRow> rawQueryFirst(const QString &sql, const QVariantList &args = {});
    // The first column of the first row; null when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &args = {});
    QVariant scalar(const DbStatementText &statement) { return scalar(statement.sql, statement.args); }
    // Runs one statement; returns the number of rows it changed.
    int execute(const QString &sql, const QVariantList &args = {});
    int execute(const DbStatementText &statement) { return execute(statement.sql, statement.args); }
    // Runs one INSERT; returns the new row id, or 0 when no row was inserted.
    qint64 rawInsert(const QString &sql, const QVariantList &args = {});

    // Table helpers. `values` maps column names to values; `where` is SQL text with `?` marks.
    qint64 insert(const QString &table, const DbRow &values, DbConflict conflict = DbConflict::Abort);
    int update(const QString &table, const DbRow &values, const QString &where = {},
               const QVariantList &whereArgs = {});
    int remove(const QString &table, const QString &where = {}, const QVariantList &whereArgs = {});
    DbRows query(const QString &table, const DbQuery &query = {});

    // Long id lists: `sql` holds the marker {ids} once, e.g. "... WHERE CO01_ID IN ({ids})". The
    // statement runs once per chunk of at most `chunkSize` ids, binding `argsBefore` first, then
    // the chunk. No transaction is opened here: wrap the call when the chunks must stand or fall
    // together.
    int executeForIds(const QString &sql, const QList<qint64> &ids, const QVariantList &argsBefore = {},
                      int chunkSize = maxIdsPerStatement);
    DbRows queryForIds(const QString &sql, const QList<qint64> &ids, const QVariantList &argsBefore = {},
                       int chunkSize = maxIdsPerStatement);

    // Runs work(*this) in one transaction: committed when it returns, rolled back when it throws.
    // Inside another transaction it becomes a savepoint, so it nests.
    template <class F>
    auto transaction(F &&work);

    DbBatch batch();

    // Whether a value holds one of Qt's integer types (bool and double do not count).
    static bool isIntegerKind(const QVariant &value);
    // "?, ?, ?" for n values.
    static QString placeholders(int count);
    // Throws std::invalid_argument unless name is a plain SQL identifier.
    static const QString &checkIdentifier(const QString &name);

    // SQL text of the table helpers, shared with DbBatch.
    static DbStatementText insertText(const QString &table, const DbRow &values, DbConflict conflict);
    static DbStatementText updateText(const QString &table, const DbRow &values, const QString &where,
                                      const QVariantList &whereArgs);
    static DbStatementText removeText(const QString &table, const QString &where,
                                      const QVariantList &whereArgs);

private:
    friend class DbTransaction;
    friend class DbBatch;

    QString m_path;
    SQLite::Database m_db;
    bool m_writeAheadLog = false;
    int m_savepointCounter = 0;
};

// RAII transaction: BEGIN on construction (a SAVEPOINT when a transaction is already open),
// ROLLBACK on destruction unless commit() was called.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &db);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    void commit();

private:
    DbConnection &m_db;
    QString m_savepoint; // empty for a top-level transaction
    bool m_done = false;
};

// Statements queued and run together in one transaction by commit(). Consecutive statements with
// the same SQL text reuse one prepared statement.
class DbBatch
{
public:
    explicit DbBatch(DbConnection &db) : m_db(db) {}

    void insert(const QString &table, const DbRow &values, DbConflict conflict = DbConflict::Abort);
    void update(const QString &table, const DbRow &values, const QString &where = {},
                const QVariantList &whereArgs = {});
    void remove(const QString &table, const QString &where = {}, const QVariantList &whereArgs = {});
    void execute(const QString &sql, const QVariantList &args = {});
    void rawInsert(const QString &sql, const QVariantList &args = {});

    int size() const { return int(m_ops.size()); }
    // Runs the queue in order and empties it. One result per statement: the new row id (0 when
    // none) for an insert, the number of changed rows otherwise. All or nothing: a failing
    // statement rolls the whole batch back and rethrows.
    QList<qint64> commit();

private:
    struct Op
    {
        DbStatementText text;
        bool isInsert = false;
    };
    DbConnection &m_db;
    QList<Op> m_ops;
};

template <class F>
auto DbConnection::transaction(F &&work)
{
    DbTransaction tx(*this);
    if constexpr (std::is_void_v<std::invoke_result_t<F, DbConnection &>>) {
        work(*this);
        tx.commit();
    } else {
        auto result = work(*this);
        tx.commit();
        return result;
    }
}
