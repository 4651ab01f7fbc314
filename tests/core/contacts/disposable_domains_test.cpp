// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/disposable_domains_service.h"
#include "core/database/db_helper.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/services/app_services.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <sqlite3.h>

namespace {

// A database of its own and the process's preferences, emptied of the count for each test.
class DisposableDomainsTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body, which would otherwise use a null service. The
    // preferences are emptied before the service is made, so it cannot pick up a count left by an
    // earlier test.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("corvane.db"));
        m_helper = std::make_unique<DbHelper>([path] { return std::optional<QString>(path); });
        prefs().clear();
        m_service = std::make_unique<DisposableDomainsService>(*m_helper, prefs());
    }

    static PreferencesService &prefs() { return AppServices::current().preferences(); }
    DbConnection &db() { return m_helper->database(); }
    DisposableDomainsService &service() { return *m_service; }

    // Inserts straight into the table, past the service, so the names keep the case they are given
    // in.
    void addDomains(const QStringList &domains)
    {
        for (const QString &domain : domains)
            db().execute(QStringLiteral("INSERT INTO BL01_DOMINI (BL01_DOMINIO) VALUES (?)"), {domain});
    }

    QString writeList(const QString &text)
    {
        // The counter gives each list its own file, so a test can hold several versions side by
        // side. The file is closed when the function returns, so the text is written out before
        // the path is used.
        const QString path = m_dir.filePath(QStringLiteral("list-%1.txt").arg(++m_lists));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // Blocks until the coroutine has finished, so tests can compare its result directly. An empty
    // result means that nothing was loaded.
    static std::optional<int> load(DisposableDomainsService &service, const QString &path)
    {
        return QCoro::waitFor(service.loadShippedList(path));
    }

    // Declared first and so destroyed last: the service goes before the helper it was built on,
    // and the helper before the directory that holds the database file.
    QTemporaryDir m_dir;
    std::unique_ptr<DbHelper> m_helper;
    std::unique_ptr<DisposableDomainsService> m_service;
    int m_lists = 0;
};

// Counts the statements SQLite prepares on a connection and the placeholders of each.
struct StatementLog
{
    QList<int> placeholderCounts;
    // SQLite calls this through a plain function pointer as a statement starts to run, hence a
    // static function that gets its log through the context pointer. Only lookups in the domain
    // table are recorded, so other statements on the connection do not disturb the counts.
    static int trace(unsigned, void *context, void *statement, void *)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql && QByteArray(sql).contains("FROM BL01_DOMINI WHERE"))
            static_cast<StatementLog *>(context)->placeholderCounts.append(
                sqlite3_bind_parameter_count(static_cast<sqlite3_stmt *>(statement)));
        return 0;
    }
};

}

TEST_F(DisposableDomainsTest, lookupsFindExactLowerCaseNamesOnly)
{
    addDomains({QStringLiteral("mailinator.com"), QStringLiteral("UPPER.COM"), QStringLiteral("trash.org")});
    const QSet<QString> found = service().findDisposableDomainsInList(
        {QStringLiteral(" Mailinator.COM "), QStringLiteral("mailinator.com"), QStringLiteral("upper.com"),
         QStringLiteral("sub.trash.org"), QStringLiteral("nodot"), QStringLiteral(""), QStringLiteral("gmail.com")});
    // The first two names become one after trimming and lowering. UPPER.COM is stored in capitals
    // and does not match the lowered upper.com, and sub.trash.org is not reduced to its stored
    // parent domain.
    EXPECT_EQ(found, QSet<QString>{QStringLiteral("mailinator.com")});
}

TEST_F(DisposableDomainsTest, lookupsRunFiveHundredNamesAtATime)
{
    QSet<QString> asked;
    // 1200 names make two full batches and a partial one, so both the split and the remainder are
    // tested.
    for (int i = 0; i < 1200; ++i)
        asked.insert(QStringLiteral("d%1.example").arg(i));
    addDomains({QStringLiteral("d7.example"), QStringLiteral("d1199.example")});
    StatementLog log;
    sqlite3_trace_v2(db().handle().getHandle(), SQLITE_TRACE_STMT, &StatementLog::trace, &log);
    const QSet<QString> found = service().findDisposableDomainsInList(asked);
    // Nothing to look up touches no table.
    EXPECT_TRUE(service().findDisposableDomainsInList({QStringLiteral("nodot"), QStringLiteral("  ")}).isEmpty());
    // The trace is removed before the log goes out of scope, because the connection lives on in
    // the fixture and would keep a dangling pointer.
    sqlite3_trace_v2(db().handle().getHandle(), 0, nullptr, nullptr);
    EXPECT_EQ(found, (QSet<QString>{QStringLiteral("d7.example"), QStringLiteral("d1199.example")}));
    // 500 + 500 + 200 covers the 1200 names. The list would have a fourth entry if the call
    // without usable names had run a lookup.
    EXPECT_EQ(log.placeholderCounts, (QList<int>{500, 500, 200}));
}

TEST_F(DisposableDomainsTest, aFailingTableFindsNothing)
{
    addDomains({QStringLiteral("mailinator.com")});
    // With the table gone the lookup fails inside SQLite; the service answers with an empty set
    // instead of letting the error reach its caller.
    db().execute(QStringLiteral("DROP TABLE BL01_DOMINI"));
    EXPECT_TRUE(service().findDisposableDomainsInList({QStringLiteral("mailinator.com")}).isEmpty());
}

TEST_F(DisposableDomainsTest, theCountIsKeptOncePositive)
{
    // An empty table counts 0 each time and stores nothing.
    EXPECT_EQ(service().immediateLocalCount(), 0);
    EXPECT_EQ(service().getLocalCount(), 0);
    EXPECT_FALSE(prefs().getString(QString::fromLatin1(SettingKeys::totalDisposableDomainsCount)));
    addDomains({QStringLiteral("a.com"), QStringLiteral("b.com")});
    EXPECT_EQ(service().getLocalCount(), 2);
    // The count is stored as decimal text, which is why the rows of the next test can hold text
    // that is no number.
    EXPECT_EQ(prefs().getString(QString::fromLatin1(SettingKeys::totalDisposableDomainsCount)), QStringLiteral("2"));
    addDomains({QStringLiteral("c.com")});
    // The table holds three rows by now, but the stored 2 is positive and is returned without a
    // new count.
    EXPECT_EQ(service().getLocalCount(), 2);
    // A new service (a new process) trusts the stored number without counting.
    DisposableDomainsService fresh(*m_helper, prefs());
    EXPECT_EQ(fresh.immediateLocalCount(), 2);
    EXPECT_EQ(fresh.getLocalCount(), 2);
}

TEST_F(DisposableDomainsTest, storedCountsThatAreNotPositiveAreCountedAgain)
{
    addDomains({QStringLiteral("a.com")});
    struct Row { const char *stored; qint64 immediate; };
    // The immediate count only reads the stored text: -4 comes back as it is, and text that is no
    // number gives 0. None of the three is positive, so getLocalCount() goes to the table and
    // finds its single row.
    const Row rows[] = {{"0", 0}, {"-4", -4}, {"many", 0}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.stored);
        prefs().setString(QString::fromLatin1(SettingKeys::totalDisposableDomainsCount), QString::fromUtf8(row.stored));
        EXPECT_EQ(DisposableDomainsService(*m_helper, prefs()).immediateLocalCount(), row.immediate);
        // A separate service does the counting, so the immediate read above cannot influence it.
        DisposableDomainsService counting(*m_helper, prefs());
        EXPECT_EQ(counting.getLocalCount(), 1);
    }
}

TEST_F(DisposableDomainsTest, theShippedListIsLoadedOnceUntilANewerOneShips)
{
    // Five lines follow the version line, but the blank one is skipped and the second two.com is a
    // duplicate, which leaves three domains.
    const QString v1 = writeList(QStringLiteral("# disposable-email-domains 1.0.9\nOne.com\ntwo.com\n\ntwo.com\nthree.com\n"));
    addDomains({QStringLiteral("stale.com")});
    EXPECT_EQ(load(service(), v1), 3);
    // Three rows, not four: the load replaces the table's content, so stale.com is gone.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM BL01_DOMINI")).toInt(), 3);
    EXPECT_EQ(service().findDisposableDomainsInList({QStringLiteral("one.com"), QStringLiteral("stale.com")}),
              QSet<QString>{QStringLiteral("one.com")});
    // Loading also renews the count, so it needs no separate call.
    EXPECT_EQ(service().immediateLocalCount(), 3);
    EXPECT_EQ(load(service(), v1), std::nullopt);
    const QString older = writeList(QStringLiteral("# disposable-email-domains 1.0.8\nfour.com\n"));
    EXPECT_EQ(load(service(), older), std::nullopt);
    // Version parts compare as numbers: 10 is greater than 9, although as text 1.0.10 would sort
    // before 1.0.9.
    const QString newer = writeList(QStringLiteral("# disposable-email-domains 1.0.10\nfour.com\nfive.com\n"));
    EXPECT_EQ(load(service(), newer), 2);
    EXPECT_EQ(service().getLocalCount(), 2);
    EXPECT_EQ(prefs().getString(QString::fromLatin1(SettingKeys::totalDisposableDomainsCount)), QStringLiteral("2"));
}

TEST_F(DisposableDomainsTest, aListWithoutItsVersionLineChangesNothing)
{
    addDomains({QStringLiteral("kept.com")});
    const QString bad = writeList(QStringLiteral("one.com\ntwo.com\n"));
    // The path is taken by value, so the coroutine frame owns its copy across suspensions. The
    // lambda captures nothing, so no captured state has to outlive it. Creating and awaiting the
    // task both happen inside the try, and the exception comes back as its message.
    auto attempt = [](DisposableDomainsService &service, QString path) -> QCoro::Task<QString> {
        try {
            QCoro::Task<std::optional<int>> loading = service.loadShippedList(path);
            co_await std::move(loading);
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
        co_return QString();
    };
    // A non-empty message means that the load threw, here for the missing version line and below
    // for a file that does not exist.
    EXPECT_FALSE(QCoro::waitFor(attempt(service(), bad)).isEmpty());
    EXPECT_FALSE(QCoro::waitFor(attempt(service(), m_dir.filePath(QStringLiteral("missing.txt")))).isEmpty());
    // kept.com is still there, so a failed load leaves the old rows in place.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM BL01_DOMINI")).toInt(), 1);
}

TEST(DisposableDomainsList, theShippedListReadsWithItsVersion)
{
    // Reads the list that ships with the program; parsing it needs no database, hence a plain test
    // without the fixture.
    const auto list = DisposableDomainsService::readShippedList(DisposableDomainsService::shippedListPath());
    EXPECT_FALSE(list.version.isEmpty());
    EXPECT_GT(list.domains.size(), 100000);
    EXPECT_TRUE(list.domains.contains(QStringLiteral("mailinator.com")));
    EXPECT_TRUE(DisposableDomainsService::isNewerVersion(QStringLiteral("1.0.10"), QStringLiteral("1.0.9")));
    // An equal version does not count as newer, in line with the second load of the same list
    // above, which returns nothing.
    EXPECT_FALSE(DisposableDomainsService::isNewerVersion(QStringLiteral("1.0.9"), QStringLiteral("1.0.9")));
}
