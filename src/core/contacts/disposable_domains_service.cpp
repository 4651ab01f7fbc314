// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/disposable_domains_service.h"

#include "core/database/db_connection.h"
#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/assets.h"
#include "core/foundation/log.h"
#include "core/foundation/off_thread.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/setting_keys.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/services/app_services.h"

#include <QFile>
#include <SQLiteCpp/Statement.h>

namespace {

// Upper bound on the names put in one IN query. SQLite limits the number of bound parameters in a
// statement, so a long list has to be split.
constexpr qsizetype sliceSize = 500;

QString countKey()
{
    return QString::fromLatin1(SettingKeys::totalDisposableDomainsCount);
}

// No value means that no version is recorded, and loadShippedList then loads the list without
// comparing versions.
std::optional<QString> storedVersion(DbConnection &db)
{
    const QVariant value = db.scalar(QStringLiteral("SELECT DB01_VALORE FROM DB01_IMPOSTAZIONI WHERE DB01_CHIAVE = ?"),
                                     {QString::fromLatin1(DatabaseSettingKeys::disposableDomainsVersion)});
    if (value.isNull())
        return std::nullopt;
    return value.toString().trimmed();
}

// One transaction: the rows are replaced whole, so a reader sees the old list or the new one.
int replaceRows(const QString &databasePath, const QStringList &domains, const QString &version)
{
    // Opens its own connection from the path, because this function runs off the calling thread.
    DbConnection db(databasePath);
    return db.transaction([&](DbConnection &tx) {
        tx.execute(QStringLiteral("DELETE FROM BL01_DOMINI"));
        SQLite::Statement insert(tx.handle(), "INSERT OR IGNORE INTO BL01_DOMINI (BL01_DOMINIO) VALUES (?)");
        // Counts rows really added: an insert skipped by OR IGNORE adds 0, so the total can be
        // lower than the number of domains.
        int inserted = 0;
        for (const QString &domain : domains) {
            // As text: the (pointer, size) overload would store a blob, which no text matches.
            insert.bind(1, domain.toStdString());
            inserted += insert.exec();
            // A statement that has run must be reset before the next bind.
            insert.reset();
        }
        // The version is written in the same transaction as the rows, so the recorded version and
        // the table cannot drift apart if the load fails midway.
        tx.insert(QStringLiteral("DB01_IMPOSTAZIONI"),
                  {{QStringLiteral("DB01_CHIAVE"), QString::fromLatin1(DatabaseSettingKeys::disposableDomainsVersion)},
                   {QStringLiteral("DB01_VALORE"), version}},
                  DbConflict::Replace);
        return inserted;
    });
}

}

DisposableDomainsService &DisposableDomainsService::instance()
{
    return AppServices::current().disposableDomains();
}

DisposableDomainsService::DisposableDomainsService(DbHelper &database, PreferencesService &preferences)
    : m_database(database)
    , m_preferences(preferences)
{
}

// The returned names are trimmed and lowered, not the caller's spelling, so compare them with a
// name cleaned in the same way.
QSet<QString> DisposableDomainsService::findDisposableDomainsInList(const QSet<QString> &domains)
{
    QStringList wanted;
    QSet<QString> seen;
    for (const QString &domain : domains) {
        const QString clean = domain.trimmed().toLower();
        // Example: " Example.COM" and "example.com" become one lookup, while "localhost" is
        // dropped because it has no dot.
        if (clean.isEmpty() || !clean.contains(QLatin1Char('.')) || seen.contains(clean))
            continue;
        seen.insert(clean);
        wanted.append(clean);
    }
    QSet<QString> found;
    if (wanted.isEmpty())
        return found;
    try {
        DbConnection &db = m_database.database();
        // With 1200 names the slices hold 500, 500 and 200; mid shortens the last one.
        for (qsizetype start = 0; start < wanted.size(); start += sliceSize) {
            const QStringList slice = wanted.mid(start, sliceSize);
            QVariantList args;
            args.reserve(slice.size());
            for (const QString &domain : slice)
                args.append(domain);
            const QString sql = QStringLiteral("SELECT BL01_DOMINIO FROM BL01_DOMINI WHERE BL01_DOMINIO IN (%1)")
                                    .arg(DbConnection::placeholders(int(slice.size())));
            for (const DbRow &row : db.rawQuery(sql, args)) {
                const QVariant name = row.value(QStringLiteral("BL01_DOMINIO"));
                if (!name.isNull())
                    found.insert(name.toString().toLower());
            }
        }
    } catch (...) {
        Log::dev(QStringLiteral("[DisposableDomains] Errore ricerca domini indicizzata: ")
                 + AsyncError::from(std::current_exception()).message);
        // Matches from earlier slices are dropped too, so an empty set means either no match or a
        // failed lookup.
        return {};
    }
    return found;
}

// A zero is kept in memory only and is not written to the preferences.
void DisposableDomainsService::remember(qint64 count)
{
    m_cachedCount = count;
    if (count > 0)
        m_preferences.setString(countKey(), QString::number(count));
}

// Tries the memory, then the preferences, then a count of the table. The first two are accepted
// only when above zero, so a cached zero does not end the search.
qint64 DisposableDomainsService::getLocalCount()
{
    if (m_cachedCount && *m_cachedCount > 0)
        return *m_cachedCount;
    bool ok = false;
    // A missing or non-numeric preference leaves ok false and leads on to the table.
    const qint64 stored = m_preferences.getString(countKey()).value_or(QString()).toLongLong(&ok);
    if (ok && stored > 0) {
        m_cachedCount = stored;
        return stored;
    }
    try {
        const QVariant counted = m_database.database().scalar(QStringLiteral("SELECT COUNT(1) as cnt FROM BL01_DOMINI"));
        remember(counted.isNull() ? 0 : counted.toLongLong());
        return *m_cachedCount;
    } catch (...) {
        return m_cachedCount.value_or(0);
    }
}

// Does not touch the database, so it can answer at once. Unlike getLocalCount it accepts a cached
// zero.
qint64 DisposableDomainsService::immediateLocalCount()
{
    if (m_cachedCount)
        return *m_cachedCount;
    const std::optional<QString> stored = m_preferences.getString(countKey());
    // This zero is not cached, so a later call looks at the preference again.
    if (!stored)
        return 0;
    m_cachedCount = stored->toLongLong();
    return *m_cachedCount;
}

QString DisposableDomainsService::shippedListPath()
{
    return Assets::path(QStringLiteral("disposable_domains/domains.txt"));
}

DisposableDomainsService::ShippedList DisposableDomainsService::readShippedList(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(I18n::tr(QStringLiteral("Impossibile leggere l'elenco dei domini usa e getta: {error}"),
                                    {{QStringLiteral("error"), file.errorString()}}));
    const QByteArray bytes = file.readAll();
    ShippedList list;
    qsizetype lineStart = 0;
    bool first = true;
    while (lineStart < bytes.size()) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        // The last line may lack a line break.
        if (lineEnd < 0)
            lineEnd = bytes.size();
        const QByteArray line = bytes.mid(lineStart, lineEnd - lineStart).trimmed();
        lineStart = lineEnd + 1;
        if (first) {
            first = false;
            const QList<QByteArray> words = line.split(' ');
            // The first line must start with # and have at least three words, the last being the
            // version: "# list 2.10" gives "2.10". Otherwise the version stays empty and the check
            // after the loop throws.
            if (!line.startsWith('#') || words.size() < 3)
                break;
            list.version = QString::fromUtf8(words.last());
            continue;
        }
        if (!line.isEmpty() && !line.startsWith('#'))
            list.domains.append(QString::fromUtf8(line).toLower());
    }
    // Also reached for an empty file, where the loop never runs.
    if (list.version.isEmpty())
        throw AppException(I18n::tr(QStringLiteral("Elenco dei domini usa e getta senza versione: {path}"),
                                    {{QStringLiteral("path"), path}}));
    return list;
}

// Compares the parts as numbers, so 1.10 is newer than 1.9. Missing or non-numeric parts count as
// 0, which makes 2 and 2.0 equal.
bool DisposableDomainsService::isNewerVersion(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qint64 x = i < left.size() ? left[i].toLongLong() : 0;
        const qint64 y = i < right.size() ? right[i].toLongLong() : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

// Reads the file and writes the rows off the calling thread. The path is taken by value because
// the coroutine outlives the call expression. No value means the list was not newer; a number is
// the rows inserted.
QCoro::Task<std::optional<int>> DisposableDomainsService::loadShippedList(QString path)
{
    DbConnection &db = m_database.database();
    const std::optional<QString> current = storedVersion(db);
    // Taken before the first suspension, so the worker gets a plain string and not this
    // connection.
    const QString databasePath = db.path();
    auto read = [path] { return readShippedList(path); };
    ShippedList list = co_await awaitOffThread(std::move(read));
    if (current && !isNewerVersion(list.version, *current))
        co_return std::nullopt;
    // The domains are moved, not copied, into the closure, which owns all it needs.
    auto write = [databasePath, domains = std::move(list.domains), version = list.version] {
        return replaceRows(databasePath, domains, version);
    };
    const int loaded = co_await awaitOffThread(std::move(write));
    m_cachedCount.reset();
    // Runs only after the write has succeeded, so a failed load leaves the old count in place.
    remember(loaded);
    co_return loaded;
}
