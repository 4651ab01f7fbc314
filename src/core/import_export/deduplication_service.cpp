// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/import_export/deduplication_service.h"

#include "core/database/daos/contact_dao.h"
#include "core/database/daos/contact_sql.h"
#include "core/foundation/event_loop.h"
#include "core/foundation/off_thread.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QRandomGenerator>
#include <SQLiteCpp/Exception.h>
#include <array>
#include <deque>
#include <exception>
#include <qcoro/qcorotimer.h>
#include <sqlite3.h>
#include <vector>

// A large import spends its time allocating, not computing: the path of a row allocates a
// handful of times (its packed values and its lookup key), never once per field.

namespace {

using Member = std::optional<QString> ContactModel::*;

// ContactDao::emailKey of a view, with one allocation.
QString keyOf(QStringView email)
{
    return email.trimmed().toString().toLower();
}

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

// The text fields, then the address.
constexpr int packedTexts = 30;
constexpr int emailText = packedTexts - 1;

// The columns of the statements in one fixed order: folder, previous folder, the text fields,
// address, the four flags.
QString columnList()
{
    QStringList columns{QStringLiteral("CO01_ID_CARTELLA_CA01"), QStringLiteral("CO01_ID_CARTELLA_PREV")};
    for (const TextField &field : textFields())
        columns.append(field.column);
    columns << QStringLiteral("CO01_EMAIL") << QStringLiteral("CO01_OPT_IN") << QStringLiteral("CO01_CONSENSO_GDPR")
            << QStringLiteral("CO01_CONSENSO_TRACKING") << QStringLiteral("CO01_SELEZIONATO");
    return columns.join(QStringLiteral(", "));
}

// A contact as the batch writer binds it: its texts share one buffer.
struct PackedContact
{
    QString text;
    std::array<qint32, packedTexts> start{};
    std::array<qint32, packedTexts> length{}; // -1: null
    std::optional<qint64> id;
    std::optional<qint64> folderId;
    std::optional<qint64> previousFolderId;
    bool optIn = true;
    bool gdpr = false;
    bool tracking = false;
    bool selected = false;

    bool isNull(int index) const { return length[index] < 0; }
    QStringView view(int index) const
    {
        return isNull(index) ? QStringView() : QStringView(text).sliced(start[index], length[index]);
    }

    // Fills the texts from views, in one allocation.
    void setTexts(const std::array<std::optional<QStringView>, packedTexts> &texts)
    {
        qsizetype total = 0;
        for (const std::optional<QStringView> &value : texts)
            total += value ? value->size() : 0;
        text.reserve(total);
        for (int i = 0; i < packedTexts; ++i) {
            start[i] = qint32(text.size());
            length[i] = texts[i] ? qint32(texts[i]->size()) : -1;
            if (texts[i])
                text.append(*texts[i]);
        }
    }

    // Fills the texts from the database's UTF-8, decoded straight into the one buffer.
    void setUtf8Texts(const std::array<std::optional<QByteArrayView>, packedTexts> &texts)
    {
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        qsizetype room = 0;
        for (const std::optional<QByteArrayView> &value : texts)
            room += value ? decoder.requiredSpace(value->size()) : 0;
        text.resize(room);
        QChar *const begin = text.data();
        QChar *end = begin;
        for (int i = 0; i < packedTexts; ++i) {
            start[i] = qint32(end - begin);
            if (!texts[i]) {
                length[i] = -1;
                continue;
            }
            end = decoder.appendToBuffer(end, *texts[i]);
            length[i] = qint32(end - begin) - start[i];
        }
        text.truncate(end - begin);
    }

    static PackedContact from(const ContactModel &c)
    {
        PackedContact packed;
        std::array<std::optional<QStringView>, packedTexts> texts;
        for (std::size_t i = 0; i < textFields().size(); ++i) {
            if (const std::optional<QString> &value = c.*textFields()[i].member)
                texts[i] = QStringView(*value);
        }
        texts[emailText] = QStringView(c.email);
        packed.setTexts(texts);
        packed.id = c.id;
        packed.folderId = c.idCartella;
        packed.previousFolderId = c.idCartellaPrev;
        packed.optIn = c.optIn;
        packed.gdpr = c.consensoGdpr;
        packed.tracking = c.consensoTracking;
        packed.selected = c.selezionato;
        return packed;
    }

    ContactModel contact() const
    {
        ContactModel c;
        for (std::size_t i = 0; i < textFields().size(); ++i) {
            if (!isNull(int(i)))
                c.*textFields()[i].member = view(int(i)).toString();
        }
        c.email = view(emailText).toString();
        c.id = id;
        c.idCartella = folderId;
        c.idCartellaPrev = previousFolderId;
        c.optIn = optIn;
        c.consensoGdpr = gdpr;
        c.consensoTracking = tracking;
        c.selezionato = selected;
        return c;
    }
};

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
std::optional<QStringView> extractField(const ImportRow &row, const FieldSource &source)
{
    for (const QList<int> &columns : source) {
        for (const int column : columns) {
            if (column >= row.size())
                continue;
            if (row.isNull(column))
                break;
            return row.view(column).trimmed();
        }
    }
    return std::nullopt;
}

class RowReader
{
public:
    explicit RowReader(const ImportColumnMap &map)
        : m_email(sourceOf(map, keysFor(QStringLiteral("EMAIL"), {QStringLiteral("MAIL")})))
        , m_optIn(sourceOf(map, keysFor(QStringLiteral("OPT_IN"))))
        , m_gdpr(sourceOf(map, keysFor(QStringLiteral("CONSENSO_GDPR"), {QStringLiteral("GDPR")})))
        , m_tracking(sourceOf(map, keysFor(QStringLiteral("CONSENSO_TRACKING"), {QStringLiteral("TRACKING"), QStringLiteral("TRACK")})))
    {
        for (const TextField &field : textFields())
            m_text.push_back(sourceOf(map, field.keys));
    }

    // The row's address as read, or nothing when it has none.
    std::optional<QStringView> email(const ImportRow &row) const
    {
        std::optional<QStringView> email = extractField(row, m_email);
        if (!email || email->isEmpty())
            return std::nullopt;
        return email;
    }

    PackedContact contact(const ImportRow &row, QStringView email, std::optional<qint64> folderId) const
    {
        PackedContact packed;
        std::array<std::optional<QStringView>, packedTexts> texts;
        for (std::size_t i = 0; i < m_text.size(); ++i)
            texts[i] = extractField(row, m_text[i]);
        texts[emailText] = email;
        packed.setTexts(texts);
        packed.folderId = folderId;
        packed.optIn = flag(row, m_optIn, u"1");
        packed.gdpr = flag(row, m_gdpr, u"0");
        packed.tracking = flag(row, m_tracking, u"0");
        return packed;
    }

private:
    // A flag is set only by the text "1"; a missing value counts as `fallback`.
    static bool flag(const ImportRow &row, const FieldSource &source, QStringView fallback)
    {
        return extractField(row, source).value_or(fallback) == u"1";
    }

    std::vector<FieldSource> m_text; // parallel to textFields()
    FieldSource m_email;
    FieldSource m_optIn;
    FieldSource m_gdpr;
    FieldSource m_tracking;
};

// A prepared statement on the raw interface: texts are bound and read where they lie (UTF-16,
// no copy), which the wrapper library cannot do. What is bound must stay alive until the
// statement ran.
class RawStatement
{
public:
    RawStatement(sqlite3 *db, const std::string &sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_statement, nullptr) != SQLITE_OK)
            throw SQLite::Exception(db);
    }
    ~RawStatement() { sqlite3_finalize(m_statement); }
    RawStatement(const RawStatement &) = delete;
    RawStatement &operator=(const RawStatement &) = delete;

    // Bound in place: `value` must stay as it is until the statement ran.
    void bindText(int index, QByteArrayView value)
    {
        sqlite3_bind_text(m_statement, index, value.data(), int(value.size()), SQLITE_STATIC);
    }
    void id(int index, const std::optional<qint64> &value)
    {
        if (value)
            sqlite3_bind_int64(m_statement, index, *value);
        else
            sqlite3_bind_null(m_statement, index);
    }
    // Folder 0 ("no folder") names no folder row: written as NULL, as the contact store does.
    void folder(int index, const std::optional<qint64> &value)
    {
        id(index, value == SystemFolders::noFolderId ? std::nullopt : value);
    }

    // Binds the columns of columnList() from index `at` on; returns the next free index. The
    // texts are encoded into the statement's own buffer, in the database's encoding: bound as
    // UTF-16, each would cost SQLite an allocation and a conversion of its own.
    int contact(const PackedContact &c, int at)
    {
        folder(at++, c.folderId);
        folder(at++, c.previousFolderId);
        QStringEncoder encoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        m_utf8.resize(encoder.requiredSpace(c.text.size()));
        char *const begin = m_utf8.data();
        char *end = begin;
        for (int i = 0; i < packedTexts; ++i) {
            if (c.isNull(i)) {
                sqlite3_bind_null(m_statement, at++);
                continue;
            }
            char *const from = end;
            end = encoder.appendToBuffer(end, c.view(i));
            bindText(at++, QByteArrayView(from, end - from));
        }
        for (const bool value : {c.optIn, c.gdpr, c.tracking, c.selected})
            sqlite3_bind_int(m_statement, at++, value ? 1 : 0);
        return at;
    }

    // A statement that writes: runs it to its end.
    void run()
    {
        const int result = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        if (result != SQLITE_DONE)
            throw SQLite::Exception(m_db, result);
    }
    // A query: the next row, false after the last.
    bool next()
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            throw SQLite::Exception(m_db, result);
        return false;
    }

    bool isNull(int column) const { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }
    std::optional<qint64> optionalId(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional<qint64>(integer(column));
    }
    // Valid until the next step.
    std::optional<QByteArrayView> utf8(int column) const
    {
        if (isNull(column))
            return std::nullopt;
        const auto *chars = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(chars, sqlite3_column_bytes(m_statement, column));
    }

    // A stored contact, read by position: id, then the columns of columnList().
    PackedContact storedContact() const
    {
        PackedContact c;
        c.id = integer(0);
        c.folderId = optionalId(1);
        c.previousFolderId = optionalId(2);
        std::array<std::optional<QByteArrayView>, packedTexts> texts;
        // Each column's text stays valid until another column of the row is fetched in another
        // form; every column here is fetched as UTF-8 only.
        for (int i = 0; i < packedTexts; ++i)
            texts[i] = utf8(3 + i);
        if (!texts[emailText])
            texts[emailText] = QByteArrayView("");
        c.setUtf8Texts(texts);
        const int flags = 3 + packedTexts;
        c.optIn = integer(flags) == 1;
        c.gdpr = integer(flags + 1) == 1;
        c.tracking = integer(flags + 2) == 1;
        c.selected = integer(flags + 3) == 1;
        return c;
    }

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_statement = nullptr;
    QByteArray m_utf8; // the bound texts of contact()
};

// A fresh random version-4 UUID in lower case, from 16 random bytes.
void formatGuid(const quint8 *bytes, char *out)
{
    static const char hex[] = "0123456789abcdef";
    int at = 0;
    for (int i = 0; i < 16; ++i) {
        quint8 byte = bytes[i];
        if (i == 6)
            byte = (byte & 0x0F) | 0x40; // version 4
        if (i == 8)
            byte = (byte & 0x3F) | 0x80; // RFC 4122 variant
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[at++] = '-';
        out[at++] = hex[byte >> 4];
        out[at++] = hex[byte & 0xF];
    }
}

// One statement of a batch: the insert of a new contact or the update of a stored one.
struct Op
{
    enum Kind { insert, update } kind;
    PackedContact contact;
    QString key; // its lookup entry; empty for importAll
};

// Writes batches through a connection of its own, on a worker thread: a batch's statements, and
// now and then the copying of the log back into the file with its flushes, would otherwise hold
// the event loop for as long.
class BatchWriter
{
public:
    // The log is copied back into the file once it holds this many pages (32 MB of 4 KB pages),
    // not at the usual 1,000: a batch of new addresses rewrites index pages spread over the whole
    // file, so nearly every batch passed that mark, and each copy wrote those pages again and
    // flushed the disk twice.
    static constexpr int checkpointPages = 8192;
    // The connection's page cache in KB: the indexes of a large folder stay in memory from one
    // batch to the next instead of being read back from the file.
    static constexpr int cacheKb = 32768;

    explicit BatchWriter(QString path) : m_path(std::move(path)) {}

    // All statements in one transaction; the new ids of the inserts (0 for updates).
    std::vector<qint64> write(const std::vector<Op> &ops)
    {
        if (!m_db) {
            m_db = std::make_unique<DbConnection>(m_path);
            if (m_db->hasWriteAheadLog())
                m_db->handle().exec("PRAGMA wal_autocheckpoint = " + std::to_string(checkpointPages));
            m_db->handle().exec("PRAGMA cache_size = -" + std::to_string(cacheKb));
        }
        static const QString columns = columnList();
        static const std::string insertSql = QStringLiteral("INSERT INTO CO01_CONTATTI (CO01_GUID, %1) VALUES (?, %2)")
                                                 .arg(columns, DbConnection::placeholders(int(columns.count(QLatin1Char(','))) + 1))
                                                 .toStdString();
        static const std::string updateSql = QStringLiteral("UPDATE CO01_CONTATTI SET %1 = ? WHERE CO01_ID = ?")
                                                 .arg(QString(columns).replace(QStringLiteral(", "), QStringLiteral(" = ?, ")))
                                                 .toStdString();
        // The GUIDs' randomness comes from the system, drawn once for the whole batch.
        std::vector<quint32> random(ops.size() * 4);
        QRandomGenerator::system()->fillRange(random.data(), qsizetype(random.size()));
        DbTransaction transaction(*m_db);
        RawStatement insert(m_db->handle().getHandle(), insertSql);
        RawStatement update(m_db->handle().getHandle(), updateSql);
        std::vector<qint64> ids(ops.size(), 0);
        char guid[36];
        for (std::size_t i = 0; i < ops.size(); ++i) {
            const Op &op = ops[i];
            if (op.kind == Op::insert) {
                formatGuid(reinterpret_cast<const quint8 *>(random.data() + 4 * i), guid);
                insert.bindText(1, QByteArrayView(guid, 36));
                insert.contact(op.contact, 2);
                insert.run();
                ids[i] = m_db->handle().getLastInsertRowid();
            } else {
                update.id(update.contact(op.contact, 1), op.contact.id);
                update.run();
            }
        }
        transaction.commit();
        return ids;
    }

    // Copies what the log still holds back into the file and closes the connection, so that the
    // window's next write does not meet a long log and copy it on the event loop. Every batch is
    // already committed: a copy that fails (a reader holding the log, say) is left for later.
    void finish()
    {
        if (!m_db)
            return;
        if (m_db->hasWriteAheadLog())
            sqlite3_wal_checkpoint_v2(m_db->handle().getHandle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        m_db.reset();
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

// Everything one import run keeps between rows: the contacts of the folder by address, the
// statements of the open batch, the batch the writer is committing, and the counts.
class ImportRun
{
public:
    // Folder contacts read per query while the lookup loads, between turns of the loop: a chunk
    // with every stored value costs some 5 ms on a busy machine.
    static constexpr int lookupChunk = 1000;

    enum class Handled { done, needsCommittedBatch };

    ImportRun(DbHelper &helper, const ImportColumnMap &map, std::optional<qint64> folderId,
              DeduplicationStrategy strategy)
        : m_helper(helper), m_reader(map),
          m_folderId(folderId == SystemFolders::noFolderId ? std::nullopt : folderId), m_strategy(strategy)
    {
        m_ops.reserve(DeduplicationService::batchSize);
    }

    // Merging and overwriting need the stored values of a duplicate; skipping only its address.
    bool keepsValues() const
    {
        return m_strategy == DeduplicationStrategy::merge || m_strategy == DeduplicationStrategy::overwrite;
    }

    // Sizes the lookup for the folder's contacts and `rows` more: growing it as it fills moves
    // every entry each time.
    void reserveLookup(int rows)
    {
        const ContactSql::Sql scope = ContactSql::screenFolder(m_folderId.value_or(SystemFolders::noFolderId));
        const qint64 stored = m_helper.database()
                                  .scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE ") + scope.sql, scope.args)
                                  .toLongLong();
        m_lookup.reserve(qsizetype(stored) + rows);
    }

    // Reads the next chunk of the folder's contacts into the lookup; false once all are read.
    bool loadLookupChunk()
    {
        static const QString full = QStringLiteral("SELECT CO01_ID, ") + columnList() + QStringLiteral(" FROM CO01_CONTATTI WHERE ");
        static const QString brief = QStringLiteral("SELECT CO01_ID, CO01_EMAIL FROM CO01_CONTATTI WHERE ");
        // Contacts without a folder include those an older file holds in folder 0.
        const ContactSql::Sql scope = ContactSql::screenFolder(m_folderId.value_or(SystemFolders::noFolderId));
        RawStatement query(m_helper.database().handle().getHandle(),
                           ((keepsValues() ? full : brief) + scope.sql + QStringLiteral(" AND CO01_ID > ? ORDER BY CO01_ID LIMIT ?"))
                               .toStdString());
        int at = 1;
        for (const QVariant &value : scope.args)
            query.id(at++, value.toLongLong());
        query.id(at++, m_lastLoadedId);
        query.id(at, lookupChunk);
        int read = 0;
        while (query.next()) {
            ++read;
            m_lastLoadedId = query.integer(0);
            if (!keepsValues()) {
                const QString key = keyOf(QString::fromUtf8(query.utf8(1).value_or(QByteArrayView())));
                if (!key.isEmpty())
                    m_lookup.insert(key, Known());
                continue;
            }
            PackedContact stored = query.storedContact();
            const QString key = keyOf(stored.view(emailText));
            if (!key.isEmpty())
                m_lookup.insert(key, {keep(std::move(stored))});
        }
        return read == lookupChunk;
    }

    std::optional<QStringView> emailOf(const ImportRow &row) const { return m_reader.email(row); }

    Handled handle(const ImportRow &row, QStringView email)
    {
        if (m_strategy == DeduplicationStrategy::importAll) {
            queue({Op::insert, m_reader.contact(row, email, m_folderId), {}});
            return Handled::done;
        }
        const QString key = keyOf(email);
        const auto known = m_lookup.find(key);
        if (known == m_lookup.end()) {
            Op op{Op::insert, m_reader.contact(row, email, m_folderId), key};
            m_lookup.insert(key, {keepsValues() ? keep(op.contact) : -1, int(m_ops.size()), false});
            queue(std::move(op));
            return Handled::done;
        }
        if (m_strategy == DeduplicationStrategy::skip)
            return Handled::done;
        // Its insert is with the writer: the update needs the id the commit gives it.
        if (known->inFlight)
            return Handled::needsCommittedBatch;
        PackedContact &stored = m_values[known->values];
        const ContactModel existing = stored.contact();
        const ContactModel incoming = m_reader.contact(row, email, m_folderId).contact();
        stored = PackedContact::from(m_strategy == DeduplicationStrategy::merge
                                                 ? DeduplicationService::mergeContact(existing, incoming)
                                                 : DeduplicationService::overwriteContact(existing, incoming, m_folderId));
        ++m_pendingRows;
        // A statement of the open batch already writes this contact (its insert, or an earlier
        // update): that statement writes the newest values instead.
        if (known->pendingOp >= 0) {
            m_ops[known->pendingOp].contact = stored;
            return Handled::done;
        }
        known->pendingOp = int(m_ops.size());
        m_ops.push_back({Op::update, stored, key});
        return Handled::done;
    }

    bool batchFull() const { return m_ops.size() >= std::size_t(DeduplicationService::batchSize); }
    bool hasPending() const { return !m_ops.empty(); }
    int storedCount() const { return m_stored; }

    // The open batch, handed to the writer; committed() takes it back with the new ids.
    std::function<Batch()> takeBatch()
    {
        if (!m_writer) {
            const std::optional<QString> path = m_helper.getDatabasePath();
            if (!path)
                throw AppException(QStringLiteral("no database path"));
            m_writer = std::make_shared<BatchWriter>(*path);
        }
        for (const Op &op : m_ops) {
            if (!op.key.isEmpty()) {
                Known &known = m_lookup[op.key];
                known.pendingOp = -1;
                known.inFlight = true;
            }
        }
        m_rowsInFlight = m_pendingRows;
        m_pendingRows = 0;
        std::vector<Op> ops = std::exchange(m_ops, {});
        m_ops.reserve(DeduplicationService::batchSize);
        return [writer = m_writer, ops = std::move(ops)]() mutable {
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
            known.inFlight = false;
            if (batch.ops[i].kind == Op::insert && known.values >= 0)
                m_values[known.values].id = batch.ids[i];
        }
        m_stored += m_rowsInFlight;
        m_rowsInFlight = 0;
    }

    // What the run holds at its end, to be let go off the event loop: freeing the lookup and the
    // kept values (one entry for every contact of the folder and every row) and closing the
    // writer take a few hundred milliseconds for 150,000 contacts.
    std::function<void()> release()
    {
        return [lookup = std::move(m_lookup), values = std::move(m_values), ops = std::move(m_ops),
                writer = std::move(m_writer)]() mutable {
            if (writer)
                writer->finish();
            QHash<QString, Known>().swap(lookup);
            std::deque<PackedContact>().swap(values);
            std::vector<Op>().swap(ops);
        };
    }

private:
    // An address already seen: in the folder, or earlier in this run. Small, as the lookup holds
    // one for every contact of the folder and every row of the file.
    struct Known
    {
        int values = -1;       // its contact in m_values (id and values), kept only when merging or overwriting
        int pendingOp = -1;    // the statement of the open batch that writes it, or -1
        bool inFlight = false; // written by the batch the writer is committing
    };

    int keep(PackedContact contact)
    {
        m_values.push_back(std::move(contact));
        return int(m_values.size() - 1);
    }

    void queue(Op op)
    {
        m_ops.push_back(std::move(op));
        ++m_pendingRows;
    }

    DbHelper &m_helper;
    RowReader m_reader;
    std::optional<qint64> m_folderId; // none: no folder (given as none or as 0)
    DeduplicationStrategy m_strategy;
    QHash<QString, Known> m_lookup;
    std::deque<PackedContact> m_values;
    std::vector<Op> m_ops;
    std::shared_ptr<BatchWriter> m_writer;
    qint64 m_lastLoadedId = 0;
    int m_pendingRows = 0;  // rows whose writes wait in the open batch
    int m_rowsInFlight = 0; // rows of the batch the writer is committing
    int m_stored = 0;
};

// The writer commits one batch while the rows of the next are read: at most one batch is in
// flight, and it is taken back before the next one is handed over.
class Pipeline
{
public:
    explicit Pipeline(ImportRun &run) : m_run(run) {}

    QCoro::Task<> settle()
    {
        if (!m_inFlight)
            co_return;
        QCoro::Task<Batch> inFlight = std::move(*m_inFlight);
        m_inFlight.reset();
        const Batch batch = co_await std::move(inFlight);
        m_run.committed(batch);
    }

    QCoro::Task<> send()
    {
        co_await settle();
        std::function<Batch()> write = m_run.takeBatch();
        m_inFlight.emplace(awaitOffThread(std::move(write)));
    }

private:
    ImportRun &m_run;
    std::optional<QCoro::Task<Batch>> m_inFlight;
};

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
    Pipeline writer(run);
    const int total = int(rows.size());
    // Any database failure ends the run; what the committed batches hold stays stored.
    auto interrupted = [&run](const std::exception &error) {
        return ImportInterruptedException(QString::fromUtf8(error.what()), run.storedCount());
    };
    std::exception_ptr failure;
    try {
        if (strategy != DeduplicationStrategy::importAll) {
            run.reserveLookup(total);
            while (run.loadLookupChunk())
                co_await yieldToEventLoop();
        }
        for (int j = 0; j < total; ++j) {
            if (isCancelled())
                break;
            while (isPaused() && !isCancelled())
                co_await QCoro::sleepFor(pausePollInterval);
            if (isCancelled())
                break;
            const ImportRow &row = rows.at(j);
            const std::optional<QStringView> email = run.emailOf(row);
            if (!email)
                continue;
            while (run.handle(row, *email) == ImportRun::Handled::needsCommittedBatch)
                co_await writer.settle();
            if (run.batchFull())
                co_await writer.send();
            if (j % progressInterval == 0 || j == total - 1) {
                reportProgress(j + 1, total, email->toString());
                co_await yieldToEventLoop();
            }
        }
        // The batch with the writer was handed over before any cancel: it is stored either way.
        co_await writer.settle();
        if (run.hasPending() && !isCancelled()) {
            co_await writer.send();
            co_await writer.settle();
        }
    } catch (const std::exception &error) {
        failure = std::make_exception_ptr(interrupted(error));
    }
    std::function<void()> release = run.release();
    co_await awaitOffThread(std::move(release));
    if (failure)
        std::rethrow_exception(failure);
    co_return run.storedCount();
}
