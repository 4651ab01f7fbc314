// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"

#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <string>

// The outcome of a store task run to its end: its value, or the text of what it threw.
struct TaskOutcome
{
    std::optional<int> value;
    std::string error;
};

// QCoro 0.8's waitFor never returns when the task throws after it has suspended once, so the
// throw is caught inside a coroutine of our own and handed back as a value.
inline TaskOutcome runTask(QCoro::Task<int> task)
{
    auto catching = [](QCoro::Task<int> inner) -> QCoro::Task<TaskOutcome> {
        try {
            const int value = co_await std::move(inner);
            co_return TaskOutcome{value, {}};
        } catch (const std::exception &e) {
            co_return TaskOutcome{std::nullopt, e.what()};
        }
    };
    return QCoro::waitFor(catching(std::move(task)));
}

// A fresh database file per test, emptied of the sample folders and contacts that every new
// file is seeded with, so each test sees only the rows it writes.
class DaoTest : public ::testing::Test
{
protected:
    struct Contact
    {
        QString email = {};
        QVariant folder = {};         // null: no folder
        bool selected = false;
        QVariant previousFolder = {}; // CO01_ID_CARTELLA_PREV
        QString surname = {};
        QString name = {};
        bool optIn = true;
    };

    // What a test reads back of one contact row.
    struct Row
    {
        QVariant folder;
        QVariant previousFolder;
        bool selected = false;
        bool optIn = false;
        QString email;
    };

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString path = m_dir.filePath(QStringLiteral("corvane.db"));
        m_helper = std::make_unique<DbHelper>([path] { return std::optional<QString>(path); });
        DbConnection &db = conn();
        db.execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
        db.execute(QStringLiteral("DELETE FROM CO01_CONTATTI"));
    }

    DbHelper &helper() { return *m_helper; }
    DbConnection &conn() { return m_helper->database(); }

    qint64 addFolder(const QString &name, std::optional<qint64> parent = std::nullopt)
    {
        return conn().insert(QStringLiteral("CA01_CARTELLE"),
                             {{QStringLiteral("CA01_NOME"), name},
                              {QStringLiteral("CA01_ID_PADRE_CA01"), parent ? QVariant(qlonglong(*parent)) : QVariant()},
                              {QStringLiteral("CA01_ICONA"), QStringLiteral("folder")}});
    }

    qint64 addContact(const Contact &c)
    {
        // Folder 0 ("no folder") names no folder row: only files written without foreign keys
        // hold it, so the row is written that way.
        const bool folderZero = !c.folder.isNull() && c.folder.toLongLong() == 0;
        if (folderZero)
            conn().execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
        const qint64 contactId = conn().insert(QStringLiteral("CO01_CONTATTI"),
                             {{QStringLiteral("CO01_EMAIL"), c.email},
                              {QStringLiteral("CO01_ID_CARTELLA_CA01"), c.folder},
                              {QStringLiteral("CO01_ID_CARTELLA_PREV"), c.previousFolder},
                              {QStringLiteral("CO01_SELEZIONATO"), c.selected ? 1 : 0},
                              {QStringLiteral("CO01_OPT_IN"), c.optIn ? 1 : 0},
                              {QStringLiteral("CO01_COGNOME"), c.surname.isNull() ? QVariant() : QVariant(c.surname)},
                              {QStringLiteral("CO01_NOME"), c.name.isNull() ? QVariant() : QVariant(c.name)}});
        if (folderZero)
            conn().execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        return contactId;
    }

    // n contacts in one folder, in one transaction; returns their ids in insertion order.
    QList<qint64> addContacts(int n, const QVariant &folder, const QString &emailPattern = QStringLiteral("c%1@example.org"),
                              bool selected = false)
    {
        return conn().transaction([&](DbConnection &) {
            QList<qint64> ids;
            for (int i = 0; i < n; ++i)
                ids << addContact({.email = emailPattern.arg(i), .folder = folder, .selected = selected});
            return ids;
        });
    }

    Row row(qint64 id)
    {
        const std::optional<DbRow> r = conn().rawQueryFirst(
            QStringLiteral("SELECT * FROM CO01_CONTATTI WHERE CO01_ID = ?"), {qlonglong(id)});
        if (!r) {
            ADD_FAILURE() << "no contact " << id;
            return {};
        }
        return {r->value(QStringLiteral("CO01_ID_CARTELLA_CA01")), r->value(QStringLiteral("CO01_ID_CARTELLA_PREV")),
                r->value(QStringLiteral("CO01_SELEZIONATO")).toLongLong() == 1,
                r->value(QStringLiteral("CO01_OPT_IN")).toLongLong() == 1, r->value(QStringLiteral("CO01_EMAIL")).toString()};
    }

    bool exists(qint64 id)
    {
        return conn().scalar(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID = ?"), {qlonglong(id)}).toInt()
               == 1;
    }

    int count(const QString &sql, const QVariantList &args = {}) { return conn().scalar(sql, args).toInt(); }

    int contactsIn(const QVariant &folder)
    {
        if (folder.isNull())
            return count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 IS NULL"));
        return count(QStringLiteral("SELECT COUNT(*) FROM CO01_CONTATTI WHERE CO01_ID_CARTELLA_CA01 = ?"), {folder});
    }

    // Makes every UPDATE of the contact with this id fail, as a disk or constraint error would.
    void failUpdatesOfContact(qint64 id)
    {
        conn().execute(QStringLiteral("CREATE TEMP TRIGGER fail_update BEFORE UPDATE ON CO01_CONTATTI "
                                      "WHEN OLD.CO01_ID = %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(id));
    }

    static QVariant id(qint64 value) { return QVariant(qlonglong(value)); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DbHelper> m_helper;
};
