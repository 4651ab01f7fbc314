// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_connection.h"

#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace {

// Runs DbConnection against a real SQLite file and checks what reaches the table and what comes
// back. The fixture gives each test a fresh temporary directory, one open connection and an empty
// table T, so row ids start at 1 and the tests can state them as literals. Tests write through the
// table helpers, transactions, batches and id lists, then read back with scalar, query or
// rawQuery, often through count(). Two of them go down to the raw sqlite3 handle, to read the
// autocommit state and to lower the parameter limit. Failures are part of the contract:
// std::invalid_argument for input refused by the wrapper, std::runtime_error for statements that
// SQLite rejects.
class DbConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null db.
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<DbConnection>(dir.filePath(QStringLiteral("t.db")));
        // UNIQUE on NAME is what the conflict and rollback tests trip over. SQLite counts NULLs as
        // distinct there, so rows inserted without a NAME never clash.
        db->execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT UNIQUE,"
                                   " N INTEGER, R REAL, B BLOB)"));
    }

    qint64 count() { return db->scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toLongLong(); }

    // Declared before db so that it is destroyed after it: the connection closes its file before
    // the directory is deleted.
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
};

TEST_F(DbConnectionTest, valuesKeepTheirStorageClassBothWays)
{
    // QString() is a null string in Qt, yet it has to arrive as empty text; SQL NULL is written
    // with an invalid QVariant, as in the next insert.
    const qint64 id = db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QString()},
                                                       {QStringLiteral("N"), true},
                                                       {QStringLiteral("R"), 2.5},
                                                       {QStringLiteral("B"), QByteArray("\x00\x01", 2)}});
    // 1 << 40 does not fit in 32 bits, so a value narrowed to int on the way in or out would show
    // up below.
    db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QVariant()}, {QStringLiteral("N"), qlonglong(1) << 40}});
    const DbRows rows = db->query(QStringLiteral("T"), {.orderBy = QStringLiteral("ID")});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].value(QStringLiteral("ID")).toLongLong(), id);
    EXPECT_EQ(rows[0].value(QStringLiteral("NAME")).typeId(), QMetaType::QString); // empty text is not NULL
    EXPECT_EQ(rows[0].value(QStringLiteral("N")), QVariant(qlonglong(1)));         // bool binds as 1
    EXPECT_EQ(rows[0].value(QStringLiteral("R")).typeId(), QMetaType::Double);
    // The blob starts with a zero byte and its length is given as 2, so code that treated it as a
    // C string would lose both bytes.
    EXPECT_EQ(rows[0].value(QStringLiteral("B")).toByteArray(), QByteArray("\x00\x01", 2));
    EXPECT_TRUE(rows[1].value(QStringLiteral("NAME")).isNull());
    // isNull() would also accept a null variant that carries a type; a NULL column must come back
    // with no type at all.
    EXPECT_FALSE(rows[1].value(QStringLiteral("NAME")).isValid());
    EXPECT_EQ(rows[1].value(QStringLiteral("N")).toLongLong(), qlonglong(1) << 40);
    EXPECT_TRUE(rows[1].contains(QStringLiteral("R"))); // NULL columns are present with a null value
    // The row key is the name of the result column, so the alias replaces N rather than standing
    // beside it.
    EXPECT_EQ(db->rawQuery(QStringLiteral("SELECT N AS alias FROM T WHERE ID = ?"), {id})[0].keys(),
              QStringList{QStringLiteral("alias")});
}

TEST_F(DbConnectionTest, rowsMapEachNameToItsOwnColumnAndTheLastOfARepeatedNameWins)
{
    db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("a")}, {QStringLiteral("N"), 1}});
    db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("b")}, {QStringLiteral("N"), 2}});
    // Columns in an order unlike their names' order, one name given twice.
    const DbRows rows = db->rawQuery(
        QStringLiteral("SELECT NAME AS z, N AS a, N * 10 AS m, NAME AS a2, R, N * 100 AS m FROM T ORDER BY ID"));
    ASSERT_EQ(rows.size(), 2);
    // Sorted by code unit the names run R, a, a2, m, z, unlike the column order, so pairing sorted
    // names with columns by position would give wrong values here.
    EXPECT_EQ(rows[1].value(QStringLiteral("z")).toString(), QStringLiteral("b"));
    EXPECT_EQ(rows[1].value(QStringLiteral("a")).toLongLong(), 2);
    EXPECT_EQ(rows[1].value(QStringLiteral("a2")).toString(), QStringLiteral("b"));
    // In the second row N is 2, so the two columns named m hold 20 and 200; the later one is kept.
    EXPECT_EQ(rows[1].value(QStringLiteral("m")).toLongLong(), 200);
    EXPECT_TRUE(rows[1].value(QStringLiteral("R")).isNull());
    EXPECT_EQ(rows[0].value(QStringLiteral("m")).toLongLong(), 100);
    // Six columns are selected, but m occurs twice, which leaves five keys.
    EXPECT_EQ(rows[0].keys().size(), 5);
}

TEST_F(DbConnectionTest, hostileTextIsStoredVerbatimAndNamesMustBePlainIdentifiers)
{
    const QString hostile = QStringLiteral("O'Brien'); DROP TABLE T; --");
    db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), hostile}});
    // The text is bound as a parameter both when written and when compared, so its quote and
    // semicolons never become part of the SQL.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT NAME FROM T WHERE NAME = ?"), {hostile}).toString(), hostile);

    // Table and column names cannot be bound as parameters and have to stand in the SQL text,
    // which is why anything but a plain identifier is refused.
    EXPECT_THROW(db->insert(QStringLiteral("T"), {{QStringLiteral("NAME) VALUES ('x'); --"), 1}}),
                 std::invalid_argument);
    EXPECT_THROW(db->update(QStringLiteral("T; DROP TABLE T"), {{QStringLiteral("N"), 1}}), std::invalid_argument);
    // A QDate has no SQLite storage class, so it is refused as an argument rather than silently
    // converted.
    EXPECT_THROW(db->execute(QStringLiteral("SELECT ?"), {QVariant(QDate(2025, 1, 1))}), std::invalid_argument);
    // Still one row: T exists and none of the refused calls wrote to it.
    EXPECT_EQ(count(), 1);
}

TEST_F(DbConnectionTest, tableHelpersReportIdsAndChangedRows)
{
    EXPECT_EQ(db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("a")}}), 1);
    EXPECT_EQ(db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("b")}}), 2);
    // A conflict ignored inserts nothing and says so with 0.
    EXPECT_EQ(db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("a")}}, DbConflict::Ignore), 0);
    EXPECT_THROW(db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("a")}}), std::runtime_error);
    // Replace deletes the old row 1, named a, and writes a new one under the same id. T now holds
    // (1, c) and (2, b), both with N NULL.
    EXPECT_EQ(db->insert(QStringLiteral("T"), {{QStringLiteral("ID"), 1}, {QStringLiteral("NAME"), QStringLiteral("c")}},
                         DbConflict::Replace),
              1);

    EXPECT_EQ(db->update(QStringLiteral("T"), {{QStringLiteral("N"), 7}}, QStringLiteral("ID > ?"), {0}), 2);
    // No row matching is a result of 0, not an error.
    EXPECT_EQ(db->update(QStringLiteral("T"), {{QStringLiteral("N"), 8}}, QStringLiteral("ID = ?"), {99}), 0);
    // A statement that changes no row reports 0, not the count of the statement before it.
    EXPECT_EQ(db->execute(QStringLiteral("CREATE TABLE U (X)")), 0);

    // Both rows have N = 7 by now. In descending order the names are c, b; offset 1 skips c and
    // limit 1 keeps b.
    const DbRows page = db->query(QStringLiteral("T"), {.columns = {QStringLiteral("NAME")},
                                                         .where = QStringLiteral("N = ?"),
                                                         .whereArgs = {7},
                                                         .orderBy = QStringLiteral("NAME DESC"),
                                                         .limit = 1,
                                                         .offset = 1});
    ASSERT_EQ(page.size(), 1);
    EXPECT_EQ(page[0].value(QStringLiteral("NAME")).toString(), QStringLiteral("b"));

    EXPECT_EQ(db->remove(QStringLiteral("T"), QStringLiteral("NAME = ?"), {QStringLiteral("b")}), 1);
    EXPECT_FALSE(db->rawQueryFirst(QStringLiteral("SELECT * FROM T WHERE NAME = 'b'")).has_value());
    // scalar gives a null variant when there is no row, just as for a NULL value, so a caller
    // cannot tell the two apart by it.
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT N FROM T WHERE ID = 99")).isNull());
}

TEST_F(DbConnectionTest, transactionCommitsOnReturnAndRollsBackOnException)
{
    // transaction hands back what the callable returns, here the new row's id.
    const qint64 id = db->transaction([](DbConnection &c) {
        return c.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("kept")}});
    });
    EXPECT_EQ(id, 1);
    // The exception must reach the caller once the work is undone; swallowing it would make a lost
    // write look like a success.
    EXPECT_THROW(db->transaction([](DbConnection &c) {
        c.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("lost")}});
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 1);

    // Nested: the inner failure undoes only the inner work; the outer commit keeps the rest.
    db->transaction([](DbConnection &c) {
        c.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("outer")}});
        try {
            // SQLite refuses a BEGIN inside an open transaction, so the inner level needs a way to
            // undo its own part. The second insert repeats the name outer and throws, which must
            // also take back the row inner. The exception is caught inside the outer callable, so
            // that one returns normally and commits.
            c.transaction([](DbConnection &inner) {
                inner.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("inner")}});
                inner.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("outer")}}); // UNIQUE
            });
        } catch (const std::runtime_error &) {
        }
    });
    // The two rows are kept and outer.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE NAME = 'inner'")).toLongLong(), 0);
    // SQLite reports a non-zero autocommit state when no transaction is open.
    EXPECT_NE(sqlite3_get_autocommit(db->handle().getHandle()), 0); // nothing left open
}

TEST_F(DbConnectionTest, batchRunsAllOrNothingAndReturnsOneResultPerStatement)
{
    DbBatch batch = db->batch();
    for (int i = 0; i < 3; ++i)
        batch.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("n%1").arg(i)}});
    batch.update(QStringLiteral("T"), {{QStringLiteral("N"), 5}}, QStringLiteral("NAME <> ?"), {QStringLiteral("n0")});
    batch.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("n0")}}, DbConflict::Ignore);
    batch.execute(QStringLiteral("DELETE FROM T WHERE NAME = ?"), {QStringLiteral("n2")});
    // Inserts report their row ids 1, 2, 3; the update changes n1 and n2, hence 2; the ignored
    // duplicate gives 0; the delete removes one row.
    EXPECT_EQ(batch.commit(), (QList<qint64>{1, 2, 3, 2, 0, 1}));
    // A commit empties the batch, so committing it again would not repeat its statements.
    EXPECT_EQ(batch.size(), 0);
    EXPECT_EQ(count(), 2);

    DbBatch failing = db->batch();
    failing.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("n9")}});
    failing.execute(QStringLiteral("DELETE FROM T"));
    // MISSING is a well-formed name, so queueing it does not throw; the error comes from SQLite
    // during commit. By then the DELETE has run, so the count of 2 below shows that it was rolled
    // back.
    failing.insert(QStringLiteral("T"), {{QStringLiteral("MISSING"), 1}});
    EXPECT_THROW(failing.commit(), std::runtime_error);
    EXPECT_EQ(count(), 2);
}

// SQLite is held to 999 parameters here: a list of 2,500 ids only gets through in chunks.
TEST_F(DbConnectionTest, longIdListsAreBoundInChunks)
{
    // The limit belongs to this connection alone and ends with it.
    sqlite3_limit(db->handle().getHandle(), SQLITE_LIMIT_VARIABLE_NUMBER, 999);
    QList<qint64> ids;
    // One transaction for all 3000 inserts spares a commit per row.
    db->transaction([&](DbConnection &c) {
        for (int i = 0; i < 3000; ++i)
            ids << c.insert(QStringLiteral("T"), {{QStringLiteral("N"), 0}});
    });
    const QList<qint64> chosen = ids.mid(0, 2500);
    const QString inList = QStringLiteral("SELECT ID FROM T WHERE ID IN (%1)").arg(DbConnection::placeholders(2500));
    // Shows that the lowered limit is in force: one statement with 2500 parameters is refused.
    EXPECT_THROW(db->rawQuery(inList, QVariantList(chosen.begin(), chosen.end())), std::runtime_error);

    // The extra argument 4 is bound ahead of the ids and takes one parameter in each chunk,
    // leaving room for at most 998 ids under the limit of 999. The 2500 ids thus need at least
    // three statements, whose changed rows are added up.
    EXPECT_EQ(db->executeForIds(QStringLiteral("UPDATE T SET N = ? WHERE ID IN ({ids})"), chosen, {4}), 2500);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE N = 4")).toLongLong(), 2500);
    // All 3000 ids are passed, but the last 500 rows still have N = 0, so the joined chunks hold
    // 2500 rows.
    EXPECT_EQ(db->queryForIds(QStringLiteral("SELECT ID FROM T WHERE N = ? AND ID IN ({ids})"), ids, {4}).size(), 2500);
    EXPECT_EQ(db->executeForIds(QStringLiteral("DELETE FROM T WHERE ID IN ({ids})"), {}), 0);
    // Without the {ids} marker the list would have no effect and the DELETE would empty the table,
    // so the call is refused.
    EXPECT_THROW(db->executeForIds(QStringLiteral("DELETE FROM T"), ids), std::invalid_argument);
}

TEST_F(DbConnectionTest, foreignKeysAreEnforcedOnEveryConnection)
{
    // Foreign key enforcement is a per-connection setting in SQLite, normally off by default, so
    // opening the file has to switch it on.
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA foreign_keys")).toLongLong(), 1);
    db->execute(QStringLiteral("CREATE TABLE C (P INTEGER NOT NULL REFERENCES T (ID))"));
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO C (P) VALUES (42)")), std::runtime_error);
}

// The import writes through a connection of its own while the window reads: with a rollback
// journal the writer's commit would wait for the reader and fail after the busy time-out.
TEST_F(DbConnectionTest, aWriterOnAnotherConnectionCommitsWhileAReadIsUnderWay)
{
    for (const char *name : {"a", "b", "c"})
        db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QString::fromLatin1(name)}});
    DbCursor reading = db->cursor(QStringLiteral("SELECT NAME FROM T ORDER BY ID"));
    // The first step opens the read transaction, which stays open while the cursor still has rows
    // to give.
    ASSERT_TRUE(reading.next());

    DbConnection writer(db->path());
    EXPECT_NO_THROW(writer.insert(QStringLiteral("T"), {{QStringLiteral("NAME"), QStringLiteral("d")}}));
    // Both know the file's mode: the send loop flushes its outcomes only where it is the log.
    EXPECT_TRUE(db->hasWriteAheadLog());
    EXPECT_TRUE(writer.hasWriteAheadLog());

    // The read goes on over the rows it started with; a new one sees the write.
    int rest = 0;
    while (reading.next())
        ++rest;
    // Row a was read before the write; b and c remain, and d is outside this read's snapshot.
    EXPECT_EQ(rest, 2);
    EXPECT_EQ(count(), 4);
}


// The grid sorts text by its lower-cased UTF-16 code units, as QString compares them; SQL sorts
// by sort_key as plain bytes. Both orders must agree, above U+FFFF and around it included.
TEST_F(DbConnectionTest, sortKeyOrdersAsLowerCasedCodeUnitsDo)
{
    // UTF-8 bytes and UTF-16 units disagree above the surrogates: U+1F600 starts with unit D83D
    // and sorts before U+E000, while its first UTF-8 byte F0 sorts after EE. Several texts also
    // change order or length when lower-cased, such as U+0130.
    const QStringList texts = {
        QStringLiteral("b"), QStringLiteral("B2"), QStringLiteral("a"), QStringLiteral("Àlvaro"), QStringLiteral("àb"),
        QStringLiteral("Zeta"), QString::fromUtf8("\U0001F600"), QString::fromUtf8("\uFF21"), QString::fromUtf8("\uE000x"),
        QString::fromUtf8("\u00E9"), QString::fromUtf8("\u4E2D"), QString::fromUtf8("\uD7FB"), QString::fromUtf8("\U00010000"),
        QStringLiteral("ÉLODIE"), QString::fromUtf8("z\U0001F600"), QString::fromUtf8("z\uFFFD"), QString::fromUtf8("z\uE000"),
        QString(""), QString::fromUtf8("\u212A"), QString::fromUtf8("\u0130x"), QStringLiteral("~"), QStringLiteral("zz")};
    for (const QString &text : texts)
        db->insert(QStringLiteral("T"), {{QStringLiteral("NAME"), text}});

    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [](const QString &l, const QString &r) { return l.toLower() < r.toLower(); });
    for (const char *direction : {"", " DESC"}) {
        SCOPED_TRACE(direction);
        QStringList sorted;
        for (const DbRow &row : db->rawQuery(QStringLiteral("SELECT NAME FROM T ORDER BY sort_key(NAME)%1").arg(QLatin1String(direction))))
            sorted << row.value(QStringLiteral("NAME")).toString();
        // No two texts are equal once lower-cased, so there are no ties and the descending order
        // is exactly the reverse. The list is reversed in place, so the ascending pass must come
        // first.
        if (*direction)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(sorted, expected);
    }
    // No text sorts as the empty one.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT sort_key(NULL) = sort_key('')")).toLongLong(), 1);
}

// The search folds case as fold_case does and finds its text anywhere, as
// instr(fold_case(text), needle) > 0 says, for every field it is given.
TEST_F(DbConnectionTest, holdsFoldedFindsWhatTheFoldedTextHolds)
{
    const QStringList texts = {QStringLiteral("ÉLODIE Ça"), QStringLiteral("100% Bio"), QStringLiteral("sconto_50@X.it"),
                               QString::fromUtf8("\u212Aelvin"), QString::fromUtf8("\U0001F600 Smile"), QStringLiteral("MARIO"),
                               QString("")};
    // The needles are already in folded form. 0% and o_5 contain LIKE wildcards that must match
    // literally: as a pattern, 0% would also find sconto_50. Accents are kept, so elodie does not
    // find élodie.
    const QStringList needles = {QStringLiteral("élodie"), QStringLiteral("elodie"), QStringLiteral("ça"), QStringLiteral("0%"),
                                 QStringLiteral("o_5"), QStringLiteral("x.it"), QStringLiteral("kelvin"), QStringLiteral("smile"),
                                 QStringLiteral("MARIO").toLower(), QStringLiteral("rio "), QString::fromUtf8("\U0001F600")};
    int found = 0;
    for (const QString &text : texts) {
        for (const QString &needle : needles) {
            SCOPED_TRACE((text + QStringLiteral(" / ") + needle).toStdString());
            // holds_folded takes the needle first and the text after it, the reverse of instr.
            const bool holds = db->scalar(QStringLiteral("SELECT holds_folded(?, ?)"), {needle, text}).toLongLong() == 1;
            EXPECT_EQ(holds, text.toLower().contains(needle));
            EXPECT_EQ(holds, db->scalar(QStringLiteral("SELECT instr(fold_case(?), ?) > 0"), {text, needle}).toLongLong() == 1);
            found += holds ? 1 : 0;
        }
    }
    // Of the 77 pairs nine hold: each needle matches one text, except elodie and "rio " with its
    // trailing space, which match none. The fixed total keeps the loop from passing on comparisons
    // that are all false.
    EXPECT_EQ(found, 9);
    // Any of the fields may hold it; NULL fields hold nothing.
    const auto holds = [&](const QVariantList &args) {
        return db->scalar(QStringLiteral("SELECT holds_folded(?, ?, ?, ?)"), args).toLongLong();
    };
    EXPECT_EQ(holds({QStringLiteral("bio"), QVariant(), QStringLiteral("Rossi"), QStringLiteral("Bio SRL")}), 1);
    EXPECT_EQ(holds({QStringLiteral("bio"), QVariant(), QVariant(), QVariant()}), 0);
    // A NULL needle finds nothing. toLongLong also turns a NULL result into 0, so this accepts
    // either answer from the function.
    EXPECT_EQ(holds({QVariant(), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}), 0);
}

}
