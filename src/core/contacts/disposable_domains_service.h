// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

class DbConnection;
class DbHelper;
class PreferencesService;

// Which domains are known disposable-mail domains (table BL01_DOMINI, one lower-case name per
// row), and how many the table holds, for display. The table is filled from the list shipped
// in the assets (loadShippedList), never by the user.
class DisposableDomainsService
{
public:
    // The process's service (AppServices).
    static DisposableDomainsService &instance();
    DisposableDomainsService(DbHelper &database, PreferencesService &preferences);

    // The domains of the set (trimmed, lower-cased; blanks and names without a dot dropped)
    // that the table lists, lower-cased. Exact names only: a sub-domain of a listed domain is
    // not found. Looked up 500 at a time; a failure is logged and finds nothing.
    QSet<QString> findDisposableDomainsInList(const QSet<QString> &domains);

    // The number of listed domains: a positive number once learnt is kept (in memory and in
    // the setting), otherwise the table is counted. A failed count gives what is known, or 0.
    qint64 getLocalCount();
    // The best number known without touching the database.
    qint64 immediateLocalCount();

    // The shipped list: its version (the first line, "# <source> <version>") and its domains.
    struct ShippedList
    {
        QString version;
        QStringList domains;
    };
    // Throws AppException when the file cannot be read or has no version line.
    static ShippedList readShippedList(const QString &path);
    // The list in the assets folder.
    static QString shippedListPath();

    // Fills the table from the shipped list when the list is newer than what the table was
    // last filled from: the table's rows are replaced in one transaction on a connection of
    // its own, off the event loop, and the count is stored. Gives the number of domains loaded,
    // or none when the table was already current. Throws on failure (the table is unchanged).
    QCoro::Task<std::optional<int>> loadShippedList(QString path = shippedListPath());

    // True when version `a` is newer than `b`: dotted numbers compared part by part.
    static bool isNewerVersion(const QString &a, const QString &b);

private:
    void remember(qint64 count);

    DbHelper &m_database;
    PreferencesService &m_preferences;
    std::optional<qint64> m_cachedCount;
};
