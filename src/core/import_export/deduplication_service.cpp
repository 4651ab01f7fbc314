// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/deduplication_service.h"

#include "core/database/daos/contact_dao.h"
#include "core/foundation/event_loop.h"
#include "core/foundation/off_thread.h"

#include <QHash>
#include <SQLiteCpp/Statement.h>
#include <qcoro/qcorotimer.h>
#include <vector>

namespace {

using Member = std::optional<QString> ContactModel::*;

// A nullable text field of a contact: its column and the row keys it is read from, in order.
struct TextField
{
    Member member;
    QString column;
    QStringList keys;
};

QStringList keysFor(const QString &key, QStringList aliases = {})
{
    return QStringList{key} + aliases + QStringList{QStringLiteral("CO01_") + key};
}

const std::vector<TextField> &textFields()
{
    using M = ContactModel;
    static const std::vector<TextField> fields = [] {
        std::vector<TextField> f = {
            {&M::nome, {}, keysFor(QStringLiteral("NOME"), {QStringLiteral("FIRSTNAME"), QStringLiteral("NAME")})},
            {&M::cognome, {}, keysFor(QStringLiteral("COGNOME"), {QStringLiteral("LASTNAME"), QStringLiteral("SURNAME")})},
            {&M::codiceFiscale, {}, keysFor(QStringLiteral("CODICE_FISCALE"), {QStringLiteral("CF")})},
            {&M::genere, {}, keysFor(QStringLiteral("GENERE"), {QStringLiteral("SEX"), QStringLiteral("GENDER")})},
            {&M::dataNascita, {}, keysFor(QStringLiteral("DATA_NASCITA"), {QStringLiteral("BIRTHDAY")})},
            {&M::ragioneSociale, {}, keysFor(QStringLiteral("RAGIONE_SOCIALE"), {QStringLiteral("COMPANY"), QStringLiteral("AZIENDA")})},
            {&M::partitaIva, {}, keysFor(QStringLiteral("PARTITA_IVA"), {QStringLiteral("PIVA"), QStringLiteral("VAT")})},
            {&M::telefono, {}, keysFor(QStringLiteral("TELEFONO"), {QStringLiteral("TEL"), QStringLiteral("PHONE")})},
            {&M::indirizzo, {}, keysFor(QStringLiteral("INDIRIZZO"), {QStringLiteral("ADDRESS")})},
            {&M::cap, {}, keysFor(QStringLiteral("CAP"), {QStringLiteral("ZIP")})},
            {&M::localita, {}, keysFor(QStringLiteral("LOCALITA"), {QStringLiteral("CITY"), QStringLiteral("COMUNE")})},
            {&M::provincia, {}, keysFor(QStringLiteral("PROVINCIA"), {QStringLiteral("PROV")})},
            {&M::nazione, {}, keysFor(QStringLiteral("NAZIONE"), {QStringLiteral("COUNTRY"), QStringLiteral("STATO")})},
            {&M::dataConsenso, {}, keysFor(QStringLiteral("DATA_CONSENSO"))},
        };
        const Member alf[] = {&M::alfpers1, &M::alfpers2, &M::alfpers3, &M::alfpers4, &M::alfpers5,
                              &M::alfpers6, &M::alfpers7, &M::alfpers8, &M::alfpers9, &M::alfpers10};
        for (int n = 1; n <= 10; ++n)
            f.push_back({alf[n - 1], {}, keysFor(QStringLiteral("ALFPERS%1").arg(n))});
        const Member dat[] = {&M::datapers1, &M::datapers2, &M::datapers3, &M::datapers4, &M::datapers5};
        for (int n = 1; n <= 5; ++n)
            f.push_back({dat[n - 1], {}, keysFor(QStringLiteral("DATAPERS%1").arg(n))});
        for (TextField &field : f)
            field.column = QStringLiteral("CO01_") + field.keys.first();
        return f;
    }();
    return fields;
}

// The columns of the contact's row form in one fixed order, for the prepared statements:
// folder, previous folder, the text fields, address, the four flags.
QString columnList()
{
    QStringList columns{QStringLiteral("CO01_ID_CARTELLA_CA01"), QStringLiteral("CO01_ID_CARTELLA_PREV")};
    for (const TextField &field : textFields())
        columns.append(field.column);
    columns << QStringLiteral("CO01_EMAIL") << QStringLiteral("CO01_OPT_IN") << QStringLiteral("CO01_CONSENSO_GDPR")
            << QStringLiteral("CO01_CONSENSO_TRACKING") << QStringLiteral("CO01_SELEZIONATO");
    return columns.join(QStringLiteral(", "));
}

// Where each key of a field is found: per key, the columns mapped to it, right-most first.
using FieldSource = QList<QList<int>>;

FieldSource sourceOf(const ImportColumnMap &columnMap, const QStringList &keys)
{
    FieldSource source;
    for (const QString &key : keys) {
        QList<int> columns;
        for (auto it = columnMap.cbegin(); it != columnMap.cend(); ++it) {
            if (it.value() == key)
                columns.prepend(it.key());
        }
        source.append(columns);
    }
    return source;
}

// The first key with a value, trimmed. A key's value is its right-most mapped column that the
// row reaches, even when that cell is empty; a cell without value leaves the key without one.
std::optional<QString> extractField(const ImportRow &row, const FieldSource &source)
{
    for (const QList<int> &columns : source) {
        for (const int column : columns) {
            if (column >= row.size())
                continue;
            const QString &cell = row.at(column);
            if (cell.isNull())
                break;
            const QString trimmed = cell.trimmed();
            return trimmed.isNull() ? QStringLiteral("") : trimmed;
        }
    }
    return std::nullopt;
}

struct RowReader
{
    std::vector<FieldSource> text; // parallel to textFields()
    FieldSource email;
    FieldSource optIn;
    FieldSource gdpr;
    FieldSource tracking;

    explicit RowReader(const ImportColumnMap &map)
        : email(sourceOf(map, keysFor(QStringLiteral("EMAIL"), {QStringLiteral("MAIL")})))
        , optIn(sourceOf(map, keysFor(QStringLiteral("OPT_IN"))))
        , gdpr(sourceOf(map, keysFor(QStringLiteral("CONSENSO_GDPR"), {QStringLiteral("GDPR")})))
        , tracking(sourceOf(map, keysFor(QStringLiteral("CONSENSO_TRACKING"), {QStringLiteral("TRACKING"), QStringLiteral("TRACK")})))
    {
        for (const TextField &field : textFields())
            text.push_back(sourceOf(map, field.keys));
    }

    // A flag is set only by the text "1"; a missing value counts as `fallback`.
    static bool flag(const ImportRow &row, const FieldSource &source, const char *fallback)
    {
        return extractField(row, source).value_or(QString::fromLatin1(fallback)) == QLatin1String("1");
    }

    ContactModel contact(const ImportRow &row, const QString &email, std::optional<qint64> folderId) const
    {
        ContactModel c;
        c.idCartella = folderId;
        for (std::size_t i = 0; i < text.size(); ++i)
            c.*textFields()[i].member = extractField(row, text[i]);
        c.email = email;
        c.optIn = flag(row, optIn, "1");
        c.consensoGdpr = flag(row, gdpr, "0");
        c.consensoTracking = flag(row, tracking, "0");
        return c;
    }
};

std::optional<QString> columnText(const SQLite::Column &column)
{
    if (column.isNull())
        return std::nullopt;
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// A stored contact, read by position: id, then the columns of columnList().
ContactModel readContact(SQLite::Statement &query)
{
    ContactModel c;
    c.id = query.getColumn(0).getInt64();
    if (!query.getColumn(1).isNull())
        c.idCartella = query.getColumn(1).getInt64();
    if (!query.getColumn(2).isNull())
        c.idCartellaPrev = query.getColumn(2).getInt64();
    int at = 3;
    for (const TextField &field : textFields())
        c.*field.member = columnText(query.getColumn(at++));
    c.email = columnText(query.getColumn(at++)).value_or(QString());
    c.optIn = query.getColumn(at++).getInt64() == 1;
    c.consensoGdpr = query.getColumn(at++).getInt64() == 1;
    c.consensoTracking = query.getColumn(at++).getInt64() == 1;
    c.selezionato = query.getColumn(at++).getInt64() == 1;
    return c;
}

void bindText(SQLite::Statement &statement, int index, const std::optional<QString> &text)
{
    if (text)
        statement.bind(index, text->toStdString());
    else
        statement.bind(index);
}

void bindId(SQLite::Statement &statement, int index, const std::optional<qint64> &id)
{
    if (id)
        statement.bind(index, static_cast<int64_t>(*id));
    else
        statement.bind(index);
}

// Binds the columns of columnList() from index `at` on; returns the next free index.
int bindContact(SQLite::Statement &statement, const ContactModel &c, int at)
{
    bindId(statement, at++, c.idCartella);
    bindId(statement, at++, c.idCartellaPrev);
    for (const TextField &field : textFields())
        bindText(statement, at++, c.*field.member);
    statement.bind(at++, c.email.toStdString());
    for (const bool flag : {c.optIn, c.consensoGdpr, c.consensoTracking, c.selezionato})
        statement.bind(at++, flag ? 1 : 0);
    return at;
}

// One statement of a batch: the insert of a new contact or the update of a stored one.
struct Op
{
    enum Kind { insert, update } kind;
    ContactModel contact;
    QString key; // its lookup entry; empty for importAll
};

// Writes batches through a connection of its own, on a worker thread: a commit waits for the
// disk (several syncs) and would otherwise hold the event loop for as long.
class BatchWriter
{
public:
    explicit BatchWriter(QString path) : m_path(std::move(path)) {}

    // All statements in one transaction; the new ids of the inserts (0 for updates).
    std::vector<qint64> write(const std::vector<Op> &ops)
    {
        if (!m_db)
            m_db = std::make_unique<DbConnection>(m_path);
        static const QString columns = columnList();
        static const std::string insertSql = QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_GUID, %1) VALUES (?, %2)")
                                                 .arg(columns, DbConnection::placeholders(int(columns.count(QLatin1Char(','))) + 1))
                                                 .toStdString();
        static const std::string updateSql = QStringLiteral("UPDATE CO01_CONTATTI SET %1 = ? WHERE CO01_ID = ?")
                                                 .arg(QString(columns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")))
                                                 .toStdString();
        DbTransaction transaction(*m_db);
        SQLite::Statement insert(m_db->handle(), insertSql);
        SQLite::Statement update(m_db->handle(), updateSql);
        std::vector<qint64> ids(ops.size(), 0);
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const Op &op = ops[i];
            if (op.kind == Op::insert) {
                insert.bind(1, RowValues::newGuid().toStdString());
                bindContact(insert, op.contact, 2);
                insert.exec();
                insert.reset();
                ids[i] = m_db->handle().getLastInsertRowid();
            } else {
                update.bind(bindContact(update, op.contact, 1), static_cast<int64_t>(*op.contact.id));
                update.exec();
                update.reset();
            }
        }
        transaction.commit();
        return ids;
    }

private:
    QString m_path;
    std::unique_ptr<DbConnection> m_db;
};

// A batch on its way to the writer and back.
struct Batch
{
    std::vector<Op> ops;
    std::vector<qint64> ids;
};

// Everything one import run keeps between rows: the addresses of the folder, the statements of
// the open batch and the counts. The lookup holds only ids: a folder of 50,000 contacts plus
// 100,000 imported rows would otherwise keep every contact in memory; the few rows that merge
// or overwrite read their contact when they need it.
class ImportRun
{
public:
    // Addresses of the folder read per query while the lookup loads, between turns of the loop.
    static constexpr int lookupChunk = 5000;

    ImportRun(DbHelper &helper, const ImportColumnMap &map, std::optional<qint64> folderId,
              DeduplicationStrategy strategy)
        : m_helper(helper), m_reader(map), m_folderId(folderId), m_strategy(strategy)
    {
    }

    // Reads the next chunk of the folder's addresses into the lookup; false once all are read.
    bool loadLookupChunk()
    {
        const QString condition = m_folderId ? QStringLiteral("CO01_ID_CARTELLA_CA01 = ?") : QStringLiteral("CO01_ID_CARTELLA_CA01 IS NULL");
        SQLite::Statement query(m_helper.database().handle(),
                                (QStringLiteral("SELECT CO01_ID, CO01_EMAIL FROM CO01_CONTATTI WHERE ") + condition
                                 + QStringLiteral(" AND CO01_ID > ? ORDER BY CO01_ID LIMIT ?"))
                                    .toStdString());
        int at = 1;
        if (m_folderId)
            query.bind(at++, static_cast<int64_t>(*m_folderId));
        query.bind(at++, static_cast<int64_t>(m_lastLoadedId));
        query.bind(at, lookupChunk);
        int read = 0;
        while (query.executeStep()) {
            m_lastLoadedId = query.getColumn(0).getInt64();
            ++read;
            const QString key = ContactDao::emailKey(columnText(query.getColumn(1)).value_or(QString()));
            if (!key.isEmpty())
                m_lookup.insert(key, {m_lastLoadedId, -1});
        }
        return read == lookupChunk;
    }

    // The address of a row as read, or nothing when it has none.
    std::optional<QString> emailOf(const ImportRow &row) const
    {
        std::optional<QString> email = extractField(row, m_reader.email);
        if (!email || email->isEmpty())
            return std::nullopt;
        return email;
    }

    void handle(const ImportRow &row, const QString &email)
    {
        ContactModel incoming = m_reader.contact(row, email, m_folderId);
        if (m_strategy == DeduplicationStrategy::importAll) {
            queue({Op::insert, std::move(incoming), {}});
            return;
        }
        const QString key = ContactDao::emailKey(email);
        auto known = m_lookup.find(key);
        std::optional<ContactModel> existing;
        if (known != m_lookup.end() && m_strategy != DeduplicationStrategy::skip)
            existing = known->pendingOp >= 0 ? m_ops[known->pendingOp].contact : storedContact(known->id);
        if (known == m_lookup.end() || (m_strategy != DeduplicationStrategy::skip && !existing)) {
            // New, or its contact was deleted while the import ran.
            m_lookup.insert(key, {0, int(m_ops.size())});
            queue({Op::insert, std::move(incoming), key});
            return;
        }
        if (m_strategy == DeduplicationStrategy::skip)
            return;
        ContactModel updated = m_strategy == DeduplicationStrategy::merge
                                   ? DeduplicationService::mergeContact(*existing, incoming)
                                   : DeduplicationService::overwriteContact(*existing, incoming, m_folderId);
        ++m_pendingRows;
        // A statement of the open batch already writes this contact (its insert, or an earlier
        // update): that statement writes the newest values instead.
        if (known->pendingOp >= 0) {
            m_ops[known->pendingOp].contact = std::move(updated);
            return;
        }
        known->pendingOp = int(m_ops.size());
        m_ops.push_back({Op::update, std::move(updated), key});
    }

    bool batchFull() const { return m_ops.size() >= std::size_t(DeduplicationService::batchSize); }
    bool hasPending() const { return !m_ops.empty(); }
    int storedCount() const { return m_stored; }

    // The connection may be closed or reopened while the event loop runs: statements prepared
    // on it are dropped before every turn.
    void releaseStatements() { m_readById.reset(); }

    // The open batch, handed to the writer; committed() takes it back with the new ids.
    std::function<Batch()> takeBatch()
    {
        releaseStatements();
        if (!m_writer) {
            const std::optional<QString> path = m_helper.getDatabasePath();
            if (!path)
                throw AppException(QStringLiteral("no database path"));
            m_writer = std::make_shared<BatchWriter>(*path);
        }
        return [writer = m_writer, ops = std::exchange(m_ops, {})]() mutable {
            std::vector<qint64> ids = writer->write(ops);
            return Batch{std::move(ops), std::move(ids)};
        };
    }

    // The inserted contacts get their ids in the lookup, so later rows with the same address
    // update them.
    void committed(const Batch &batch)
    {
        for (std::size_t i = 0; i < batch.ops.size(); ++i) {
            if (batch.ops[i].key.isEmpty())
                continue;
            Known &known = m_lookup[batch.ops[i].key];
            known.pendingOp = -1;
            if (batch.ops[i].kind == Op::insert)
                known.id = batch.ids[i];
        }
        m_stored += m_pendingRows;
        m_pendingRows = 0;
    }

private:
    struct Known
    {
        qint64 id = 0;      // 0 while its insert waits in the open batch
        int pendingOp = -1; // the statement of the open batch that writes it, or -1
    };

    void queue(Op op)
    {
        m_ops.push_back(std::move(op));
        ++m_pendingRows;
    }

    std::optional<ContactModel> storedContact(qint64 id)
    {
        if (!m_readById) {
            static const std::string sql = QStringLiteral("SELECT CO01_ID, %1 FROM CO01_CONTATTI WHERE CO01_ID = ?")
                                               .arg(columnList())
                                               .toStdString();
            m_readById = std::make_unique<SQLite::Statement>(m_helper.database().handle(), sql);
        }
        m_readById->reset();
        m_readById->bind(1, static_cast<int64_t>(id));
        if (!m_readById->executeStep())
            return std::nullopt;
        return readContact(*m_readById);
    }

    DbHelper &m_helper;
    RowReader m_reader;
    std::optional<qint64> m_folderId;
    DeduplicationStrategy m_strategy;
    QHash<QString, Known> m_lookup;
    std::vector<Op> m_ops;
    std::unique_ptr<SQLite::Statement> m_readById;
    std::shared_ptr<BatchWriter> m_writer;
    qint64 m_lastLoadedId = 0;
    int m_pendingRows = 0; // rows whose writes wait in the open batch
    int m_stored = 0;
};

// Commits the run's open batch off the event loop and takes the result back.
QCoro::Task<> commit(ImportRun &run)
{
    std::function<Batch()> write = run.takeBatch();
    const Batch batch = co_await awaitOffThread(std::move(write));
    run.committed(batch);
}

}

ContactModel DeduplicationService::mergeContact(const ContactModel &existing, const ContactModel &incoming)
{
    ContactModel merged = existing;
    for (const TextField &field : textFields()) {
        if (field.member == &ContactModel::dataConsenso)
            continue;
        const std::optional<QString> &current = existing.*field.member;
        if (!current || current->isEmpty())
            merged.*field.member = incoming.*field.member;
    }
    if (!existing.dataConsenso)
        merged.dataConsenso = incoming.dataConsenso;
    merged.idCartellaPrev = std::nullopt;
    return merged;
}

ContactModel DeduplicationService::overwriteContact(const ContactModel &existing, const ContactModel &incoming,
                                                    std::optional<qint64> folderId)
{
    ContactModel result = incoming;
    result.id = existing.id;
    result.email = existing.email;
    result.selezionato = existing.selezionato;
    result.dataConsenso = incoming.dataConsenso ? incoming.dataConsenso : existing.dataConsenso;
    result.idCartella = folderId ? folderId : existing.idCartella;
    result.idCartellaPrev = std::nullopt;
    return result;
}

QCoro::Task<int> DeduplicationService::importContactsBatch(ImportColumnMap columnMap, ImportRows rows,
                                                           std::optional<qint64> folderId, Test isCancelled,
                                                           Test isPaused, ProgressCallback reportProgress,
                                                           DeduplicationStrategy strategy)
{
    ImportRun run(m_helper, columnMap, folderId, strategy); // the service itself may go away
    const int total = int(rows.size());
    // Any database failure ends the run; what the committed batches hold stays stored.
    auto interrupted = [&run](const std::exception &error) {
        return ImportInterruptedException(QString::fromUtf8(error.what()), run.storedCount());
    };
    try {
        if (strategy != DeduplicationStrategy::importAll) {
            while (run.loadLookupChunk())
                co_await yieldToEventLoop();
        }
    } catch (const std::exception &error) {
        throw interrupted(error);
    }
    for (int j = 0; j < total; ++j) {
        if (isCancelled())
            co_return run.storedCount();
        while (isPaused()) {
            if (isCancelled())
                co_return run.storedCount();
            run.releaseStatements();
            co_await QCoro::sleepFor(pausePollInterval);
        }
        if (isCancelled())
            co_return run.storedCount();
        const std::optional<QString> email = run.emailOf(rows.at(j));
        if (!email)
            continue;
        try {
            run.handle(rows.at(j), *email);
            if (run.batchFull())
                co_await commit(run);
        } catch (const std::exception &error) {
            throw interrupted(error);
        }
        if (j % progressInterval == 0 || j == total - 1) {
            reportProgress(j + 1, total, *email);
            run.releaseStatements();
            co_await yieldToEventLoop();
        }
    }
    if (run.hasPending() && !isCancelled()) {
        try {
            co_await commit(run);
        } catch (const std::exception &error) {
            throw interrupted(error);
        }
    }
    co_return run.storedCount();
}
