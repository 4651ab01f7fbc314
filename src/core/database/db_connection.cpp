// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_connection.h"

#include "core/contacts/contact_date_text.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QtConcurrent>
#include <SQLiteCpp/Statement.h>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>
#include <utility>

namespace {

const QString idsMarker = QStringLiteral("{ids}");

std::string utf8(const QString &text)
{
    return text.toStdString();
}

void bindValue(SQLite::Statement &statement, int index, const QVariant &value)
{
    if (value.isNull()) {
        statement.bind(index);
        return;
    }
    if (DbConnection::isIntegerKind(value)) {
        statement.bind(index, static_cast<int64_t>(value.toLongLong()));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        statement.bind(index, static_cast<int64_t>(value.toBool() ? 1 : 0));
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        statement.bind(index, value.toDouble());
        return;
    case QMetaType::QString:
        statement.bind(index, utf8(value.toString()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        statement.bind(index, bytes.constData(), int(bytes.size()));
        return;
    }
    default:
        throw std::invalid_argument(std::string("cannot bind a value of kind ") + value.typeName());
    }
}

void bindAll(SQLite::Statement &statement, const QVariantList &args)
{
    for (int i = 0; i < args.size(); ++i)
        bindValue(statement, i + 1, args.at(i));
}

DbRows readRows(DbCursor &cursor)
{
    DbRows rows;
    const int count = cursor.columnCount();
    // Every row has the same keys: the key set is built once and each row fills a copy of it,
    // which spares a map insertion (and its key comparisons) per value. As with inserting
    // column by column, the last column of a repeated name wins.
    DbRow shape;
    QHash<QString, int> lastColumn;
    for (int i = 0; i < count; ++i) {
        const QString name = cursor.columnName(i);
        shape.insert(name, QVariant());
        lastColumn.insert(name, i);
    }
    QList<int> columnOfKey; // in the map's key order
    for (auto it = shape.cbegin(); it != shape.cend(); ++it)
        columnOfKey << lastColumn.value(it.key());
    while (cursor.next()) {
        DbRow row = shape;
        qsizetype key = 0;
        for (auto it = row.begin(); it != row.end(); ++it, ++key)
            it.value() = cursor.value(columnOfKey.at(key));
        rows << row;
    }
    return rows;
}

// Steps a statement to its end (rows of a PRAGMA, say, are dropped) and returns the rows it
// changed itself; 0 for a statement that changes none, whatever SQLite remembers from before.
int runToEnd(SQLite::Database &db, SQLite::Statement &statement)
{
    const int before = sqlite3_total_changes(db.getHandle());
    while (statement.executeStep()) {
    }
    return sqlite3_total_changes(db.getHandle()) != before ? db.getChanges() : 0;
}

QString conflictClause(DbConflict conflict)
{
    switch (conflict) {
    case DbConflict::Ignore:
        return QStringLiteral(" OR IGNORE");
    case DbConflict::Replace:
        return QStringLiteral(" OR REPLACE");
    case DbConflict::Abort:
        break;
    }
    return {};
}

QString withIds(const QString &sql, int count)
{
    const qsizetype at = sql.indexOf(idsMarker);
    if (at < 0 || sql.indexOf(idsMarker, at + 1) >= 0)
        throw std::invalid_argument("the SQL text must hold the {ids} marker exactly once");
    QString text = sql;
    return text.replace(at, idsMarker.size(), DbConnection::placeholders(count));
}

template <class F>
void forEachChunk(const QList<qint64> &ids, int chunkSize, F &&run)
{
    if (chunkSize < 1)
        throw std::invalid_argument("chunk size must be positive");
    for (qsizetype start = 0; start < ids.size(); start += chunkSize)
        run(ids.mid(start, chunkSize));
}

QVariantList joined(const QVariantList &before, const QList<qint64> &ids)
{
    QVariantList args = before;
    args.reserve(before.size() + ids.size());
    for (const qint64 id : ids)
        args << QVariant(qlonglong(id));
    return args;
}

// Lower-cases A-Z (or, with `upper`, upper-cases a-z) in place; false when the text is not
// plain ASCII (left half-changed then).
bool foldAscii(QByteArray &text, bool upper = false)
{
    const char first = upper ? 'a' : 'A';
    const int shift = upper ? 'A' - 'a' : 'a' - 'A';
    for (char &c : text) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
        if (c >= first && c <= first + 25)
            c = char(c + shift);
    }
    return true;
}

// The blanks QString::trimmed drops that ASCII holds: space, tab, line feed, vertical tab, form
// feed and carriage return.
bool asciiBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The text of a function's one argument; none for NULL, whose result is then NULL as well.
std::optional<QByteArrayView> textArgument(sqlite3_context *context, sqlite3_value *value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return std::nullopt;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
    return QByteArrayView(text, sqlite3_value_bytes(value));
}

// The text lower-cased by Unicode's rules, as QString::toLower does. ASCII text, the usual case,
// skips the conversion.
QByteArray folded(QByteArrayView text)
{
    QByteArray folded = text.toByteArray();
    if (!foldAscii(folded))
        folded = QString::fromUtf8(text).toLower().toUtf8();
    return folded;
}

// fold_case(text): the text lower-cased as folded() does (SQLite's own LOWER folds only A-Z).
// NULL stays NULL.
void foldCase(sqlite3_context *context, int, sqlite3_value **argv)
{
    const std::optional<QByteArrayView> text = textArgument(context, argv[0]);
    if (!text)
        return;
    const QByteArray folded = ::folded(*text);
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

// sort_key(text): the text folded as fold_case folds it, its bytes arranged so that SQLite's
// plain byte order is the order of the folded text's UTF-16 code units, as QString compares it.
// UTF-8 bytes give code-point order, which differs only where a character from U+10000 up (a
// surrogate pair in UTF-16, lead byte F0-F4) meets one from U+E000 to U+FFFF (lead byte EE or
// EF): UTF-16 puts the first before the second. So EE and EF move to F5 and F6, which UTF-8
// never uses; every other byte keeps its place. NULL gives the empty key, as '' does. A sort by
// this key compares plain bytes in SQLite's own sorter, with no collation called per
// comparison. The key is for ORDER BY only: it is not valid UTF-8.
void sortKey(sqlite3_context *context, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    QByteArray key = folded(QByteArrayView(text, sqlite3_value_bytes(argv[0])));
    for (char &c : key) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0xEE || byte == 0xEF)
            c = char(byte + (0xF5 - 0xEE));
    }
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// Whether the folded `text` holds `needle`, which is folded already.
bool holdsFolded(QByteArrayView text, QByteArrayView needle)
{
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii)
        return folded(text).contains(needle);
    // Folded ASCII is ASCII: a needle with any other byte is not in it.
    if (!std::all_of(needle.begin(), needle.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return false;
    const auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [&](char t, char n) {
        return lower(static_cast<unsigned char>(t)) == static_cast<unsigned char>(n);
    });
    return found != text.end() || needle.isEmpty();
}

// holds_folded(needle, text...): 1 when any of the texts, folded as fold_case folds it, holds
// `needle` (folded by the caller), as instr(fold_case(text), needle) > 0 says; 0 otherwise,
// NULL texts holding nothing. ASCII text is searched where it stands, without a folded copy.
void holdsFoldedAny(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto *needleText = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArrayView needle(needleText, sqlite3_value_bytes(argv[0]));
    for (int i = 1; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            continue;
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (holdsFolded(QByteArrayView(text, sqlite3_value_bytes(argv[i])), needle)) {
            sqlite3_result_int(context, 1);
            return;
        }
    }
    sqlite3_result_int(context, 0);
}

// upper_case(text): the text upper-cased as QString::toUpper does (SQLite's UPPER changes only
// a-z: "fallıto" with a dotless i is "FALLITO" to Qt). NULL stays NULL.
void upperCase(sqlite3_context *context, int, sqlite3_value **argv)
{
    const std::optional<QByteArrayView> text = textArgument(context, argv[0]);
    if (!text)
        return;
    QByteArray upper = text->toByteArray();
    if (!foldAscii(upper, true))
        upper = QString::fromUtf8(*text).toUpper().toUtf8();
    sqlite3_result_text(context, upper.constData(), int(upper.size()), SQLITE_TRANSIENT);
}

// address_key(text): an address as the block list compares it, trimmed and lower-cased as
// QString::trimmed and toLower do, so that SQL and C++ agree on which addresses are blocked (SQLite's
// TRIM drops spaces only). NULL stays NULL.
void addressKey(sqlite3_context *context, int, sqlite3_value **argv)
{
    const std::optional<QByteArrayView> text = textArgument(context, argv[0]);
    if (!text)
        return;
    qsizetype begin = 0;
    qsizetype end = text->size();
    while (begin < end && asciiBlank(text->at(begin)))
        ++begin;
    while (end > begin && asciiBlank(text->at(end - 1)))
        --end;
    QByteArray key = text->sliced(begin, end - begin).toByteArray();
    // Outside ASCII both ends may hold other blanks (a no-break space, say): Qt decides.
    if (!foldAscii(key))
        key = QString::fromUtf8(*text).trimmed().toLower().toUtf8();
    sqlite3_result_text(context, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// day_number(text): the Julian day of a contact's date as the grid sorts it (day, month and year
// split at "/", rolling over); NULL for an empty, unreadable or NULL text.
void dayNumber(sqlite3_context *context, int, sqlite3_value **argv)
{
    const std::optional<QByteArrayView> text = textArgument(context, argv[0]);
    if (!text)
        return;
    const std::optional<QDate> date = text->isEmpty() ? std::nullopt : ContactDateText::read(QString::fromUtf8(*text));
    if (date)
        sqlite3_result_int64(context, date->toJulianDay());
    else
        sqlite3_result_null(context);
}

} // namespace

DbConnection::DbConnection(const QString &path)
    : m_path(path), m_db(utf8(path), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
{
    m_db.exec("PRAGMA foreign_keys = ON");
    // The contact import writes its batches through a connection of its own on a worker
    // thread, and another process (a backup tool, say) may read the file at start: a statement
    // meeting their lock waits instead of failing with "database is locked".
    m_db.setBusyTimeout(busyTimeoutMs);
    sqlite3_create_function_v2(m_db.getHandle(), "fold_case", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, foldCase,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db.getHandle(), "upper_case", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, upperCase,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db.getHandle(), "address_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               addressKey, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db.getHandle(), "sort_key", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, sortKey,
                               nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db.getHandle(), "holds_folded", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               holdsFoldedAny, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(m_db.getHandle(), "day_number", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, dayNumber,
                               nullptr, nullptr, nullptr);
    // A write-ahead log: a commit appends to the log without waiting for the disk, and readers
    // never wait for a writer (the import's worker connection writes while the window reads).
    // A commit survives the process ending at once; the log is flushed before it is copied back
    // into the file, and by syncCommitted() where a commit must survive a power cut as well. The
    // mode stays with the file. Where it cannot be set (a file system without shared memory, a
    // file another process holds), the rollback journal stays, with every commit flushed.
    std::string mode;
    try {
        mode = m_db.execAndGet("PRAGMA journal_mode = WAL").getString();
    } catch (const SQLite::Exception &) {
        mode = m_db.execAndGet("PRAGMA journal_mode").getString();
    }
    m_writeAheadLog = mode == "wal";
    if (m_writeAheadLog)
        m_db.exec("PRAGMA synchronous = NORMAL");
}

QFuture<QString> DbConnection::syncCommitted() const
{
    if (!m_writeAheadLog)
        return QtFuture::makeReadyFuture(QString());
    return QtConcurrent::run([log = QFile::encodeName(m_path + QStringLiteral("-wal"))] {
        const int fd = ::open(log.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            // No log: the last connection copied it into the file, flushed, and removed it.
            return errno == ENOENT ? QString() : qt_error_string(errno);
        }
#ifdef Q_OS_LINUX
        const int result = ::fdatasync(fd);
#else
        const int result = ::fsync(fd);
#endif
        const int error = errno;
        ::close(fd);
        return result == 0 ? QString() : qt_error_string(error);
    });
}

DbRows DbConnection::rawQuery(const QString &sql, const QVariantList &args)
{
    DbCursor rows = cursor(sql, args);
    return readRows(rows);
}

DbCursor DbConnection::cursor(const QString &sql, const QVariantList &args)
{
    auto statement = std::make_unique<SQLite::Statement>(m_db, utf8(sql));
    bindAll(*statement, args);
    return DbCursor(std::move(statement));
}

std::optional<DbRow> DbConnection::rawQueryFirst(const QString &sql, const QVariantList &args)
{
    const DbRows rows = rawQuery(sql, args);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QVariant DbConnection::scalar(const QString &sql, const QVariantList &args)
{
    DbCursor rows = cursor(sql, args);
    if (!rows.next() || rows.columnCount() == 0)
        return QVariant();
    return rows.value(0);
}

int DbConnection::execute(const QString &sql, const QVariantList &args)
{
    SQLite::Statement statement(m_db, utf8(sql));
    bindAll(statement, args);
    return runToEnd(m_db, statement);
}

qint64 DbConnection::rawInsert(const QString &sql, const QVariantList &args)
{
    return execute(sql, args) > 0 ? m_db.getLastInsertRowid() : 0;
}

qint64 DbConnection::insert(const QString &table, const DbRow &values, DbConflict conflict)
{
    const DbStatementText text = insertText(table, values, conflict);
    return rawInsert(text.sql, text.args);
}

int DbConnection::update(const QString &table, const DbRow &values, const QString &where,
                         const QVariantList &whereArgs)
{
    const DbStatementText text = updateText(table, values, where, whereArgs);
    return execute(text.sql, text.args);
}

int DbConnection::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    const DbStatementText text = removeText(table, where, whereArgs);
    return execute(text.sql, text.args);
}

DbRows DbConnection::query(const QString &table, const DbQuery &query)
{
    QString sql = query.distinct ? QStringLiteral("SELECT DISTINCT ") : QStringLiteral("SELECT ");
    sql += query.columns.isEmpty() ? QStringLiteral("*") : query.columns.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + checkIdentifier(table);
    QVariantList args = query.whereArgs;
    if (!query.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + query.where;
    if (!query.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + query.groupBy;
    if (!query.orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + query.orderBy;
    if (query.limit || query.offset) {
        sql += QStringLiteral(" LIMIT ?");
        args << qlonglong(query.limit.value_or(-1));
    }
    if (query.offset) {
        sql += QStringLiteral(" OFFSET ?");
        args << qlonglong(*query.offset);
    }
    return rawQuery(sql, args);
}

int DbConnection::executeForIds(const QString &sql, const QList<qint64> &ids, const QVariantList &argsBefore,
                                int chunkSize)
{
    int changed = 0;
    forEachChunk(ids, chunkSize, [&](const QList<qint64> &chunk) {
        changed += execute(withIds(sql, int(chunk.size())), joined(argsBefore, chunk));
    });
    return changed;
}

DbRows DbConnection::queryForIds(const QString &sql, const QList<qint64> &ids, const QVariantList &argsBefore,
                                 int chunkSize)
{
    DbRows rows;
    forEachChunk(ids, chunkSize, [&](const QList<qint64> &chunk) {
        rows << rawQuery(withIds(sql, int(chunk.size())), joined(argsBefore, chunk));
    });
    return rows;
}

DbBatch DbConnection::batch()
{
    return DbBatch(*this);
}

bool DbConnection::isIntegerKind(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString DbConnection::placeholders(int count)
{
    QString text;
    text.reserve(count * 3);
    for (int i = 0; i < count; ++i)
        text += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return text;
}

const QString &DbConnection::checkIdentifier(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(name).hasMatch())
        throw std::invalid_argument("not a plain SQL identifier: " + utf8(name));
    return name;
}

DbStatementText DbConnection::insertText(const QString &table, const DbRow &values, DbConflict conflict)
{
    DbStatementText text;
    QStringList columns;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        columns << checkIdentifier(it.key());
        text.args << it.value();
    }
    text.sql = QStringLiteral("INSERT") + conflictClause(conflict) + QStringLiteral(" INTO ") + checkIdentifier(table);
    if (columns.isEmpty())
        text.sql += QStringLiteral(" DEFAULT VALUES");
    else
        text.sql += QStringLiteral(" (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                    + placeholders(int(columns.size())) + QLatin1Char(')');
    return text;
}

DbStatementText DbConnection::updateText(const QString &table, const DbRow &values, const QString &where,
                                         const QVariantList &whereArgs)
{
    if (values.isEmpty())
        throw std::invalid_argument("an update needs at least one column");
    DbStatementText text;
    QStringList assignments;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        assignments << checkIdentifier(it.key()) + QStringLiteral(" = ?");
        text.args << it.value();
    }
    text.sql = QStringLiteral("UPDATE ") + checkIdentifier(table) + QStringLiteral(" SET ")
               + assignments.join(QStringLiteral(", "));
    if (!where.isEmpty())
        text.sql += QStringLiteral(" WHERE ") + where;
    text.args << whereArgs;
    return text;
}

DbStatementText DbConnection::removeText(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    DbStatementText text{QStringLiteral("DELETE FROM ") + checkIdentifier(table), whereArgs};
    if (!where.isEmpty())
        text.sql += QStringLiteral(" WHERE ") + where;
    return text;
}

DbCursor::DbCursor(std::unique_ptr<SQLite::Statement> statement) : m_statement(std::move(statement)) {}

DbCursor::DbCursor(DbCursor &&) noexcept = default;

DbCursor::~DbCursor() = default;

int DbCursor::columnCount() const
{
    return m_statement->getColumnCount();
}

QString DbCursor::columnName(int column) const
{
    return QString::fromUtf8(m_statement->getColumnName(column));
}

bool DbCursor::next()
{
    return m_statement->executeStep();
}

QVariant DbCursor::value(int column) const
{
    const SQLite::Column value = m_statement->getColumn(column);
    switch (value.getType()) {
    case SQLITE_INTEGER:
        return qlonglong(value.getInt64());
    case SQLITE_FLOAT:
        return value.getDouble();
    case SQLITE_TEXT: {
        const char *bytes = value.getText(); // before getBytes, which would count a conversion's bytes
        return QString::fromUtf8(bytes, value.getBytes());
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(value.getBlob()), value.getBytes());
    default:
        return QVariant();
    }
}

DbTransaction::DbTransaction(DbConnection &db) : m_db(db)
{
    if (sqlite3_get_autocommit(db.m_db.getHandle()) != 0) {
        db.m_db.exec("BEGIN");
    } else {
        m_savepoint = QStringLiteral("corvane_sp_%1").arg(++db.m_savepointCounter);
        db.m_db.exec(utf8(QStringLiteral("SAVEPOINT ") + m_savepoint));
    }
}

DbTransaction::~DbTransaction()
{
    if (m_done)
        return;
    try {
        if (m_savepoint.isEmpty()) {
            // SQLite may already have rolled back by itself after some errors.
            if (sqlite3_get_autocommit(m_db.m_db.getHandle()) == 0)
                m_db.m_db.exec("ROLLBACK");
        } else {
            m_db.m_db.exec(utf8(QStringLiteral("ROLLBACK TO ") + m_savepoint));
            m_db.m_db.exec(utf8(QStringLiteral("RELEASE ") + m_savepoint));
        }
    } catch (...) {
        // Nothing more can be done from a destructor; the error that led here propagates.
    }
}

void DbTransaction::commit()
{
    m_db.m_db.exec(m_savepoint.isEmpty() ? std::string("COMMIT") : utf8(QStringLiteral("RELEASE ") + m_savepoint));
    m_done = true;
}

void DbBatch::insert(const QString &table, const DbRow &values, DbConflict conflict)
{
    m_ops << Op{DbConnection::insertText(table, values, conflict), true};
}

void DbBatch::update(const QString &table, const DbRow &values, const QString &where, const QVariantList &whereArgs)
{
    m_ops << Op{DbConnection::updateText(table, values, where, whereArgs), false};
}

void DbBatch::remove(const QString &table, const QString &where, const QVariantList &whereArgs)
{
    m_ops << Op{DbConnection::removeText(table, where, whereArgs), false};
}

void DbBatch::execute(const QString &sql, const QVariantList &args)
{
    m_ops << Op{{sql, args}, false};
}

void DbBatch::rawInsert(const QString &sql, const QVariantList &args)
{
    m_ops << Op{{sql, args}, true};
}

QList<qint64> DbBatch::commit()
{
    const QList<Op> ops = std::exchange(m_ops, {});
    return m_db.transaction([&](DbConnection &db) {
        QList<qint64> results;
        results.reserve(ops.size());
        std::unique_ptr<SQLite::Statement> statement;
        QString preparedSql;
        for (const Op &op : ops) {
            if (!statement || preparedSql != op.text.sql) {
                statement = std::make_unique<SQLite::Statement>(db.m_db, utf8(op.text.sql));
                preparedSql = op.text.sql;
            } else {
                statement->reset();
                statement->clearBindings();
            }
            bindAll(*statement, op.text.args);
            const int changes = runToEnd(db.m_db, *statement);
            results << (op.isInsert ? (changes > 0 ? db.m_db.getLastInsertRowid() : 0) : changes);
        }
        return results;
    });
}
