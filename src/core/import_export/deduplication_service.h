// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/database/models/contact_model.h"
#include "core/foundation/app_exception.h"
#include "core/import_export/import_rows.h"

#include <QCoroTask>
#include <QMap>
#include <chrono>
#include <functional>
#include <optional>

// A database error ended an import run. The batches committed before it stay stored:
// storedCount says how many rows they hold.
class ImportInterruptedException : public AppException
{
public:
    ImportInterruptedException(QString message, int storedCount)
        : AppException(std::move(message)), m_storedCount(storedCount)
    {
    }
    int storedCount() const { return m_storedCount; }

private:
    int m_storedCount;
};

// Writes imported rows into the contacts of one folder, looking every address up among the
// folder's contacts (and the rows written before it in the same run) and inserting, merging,
// overwriting or skipping by the strategy. Writes are committed in transactions of batchSize
// statements; the event loop gets a turn every progressInterval rows, and pause and cancel are
// obeyed between rows.
class DeduplicationService
{
public:
    static constexpr int batchSize = 1500;
    static constexpr int progressInterval = 200;
    static constexpr std::chrono::milliseconds pausePollInterval{100};

    using Test = std::function<bool()>;
    // Rows handled so far, rows given, the current row's address as read (trimmed).
    using ProgressCallback = std::function<void(int handled, int total, const QString &email)>;

    explicit DeduplicationService(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    // `rows` without a heading row; folder none: contacts without a folder. Returns the number
    // of rows stored (inserted or updated); the writes of a batch dropped by a cancel are not
    // counted. A row that repeats an address written earlier in the run updates that contact.
    // Throws ImportInterruptedException when the database fails.
    QCoro::Task<int> importContactsBatch(ImportColumnMap columnMap, ImportRows rows, std::optional<qint64> folderId,
                                         Test isCancelled, Test isPaused, ProgressCallback reportProgress,
                                         DeduplicationStrategy strategy);

    // The existing contact's id, folder, address, flags and selection stay; its empty fields
    // take the incoming values; the consent date is taken only when the existing one is missing.
    static ContactModel mergeContact(const ContactModel &existing, const ContactModel &incoming);
    // The incoming values replace the existing ones except id, address, selection and a consent
    // date the row does not give; the folder is the target, or the existing one without target.
    static ContactModel overwriteContact(const ContactModel &existing, const ContactModel &incoming,
                                         std::optional<qint64> folderId);

private:
    DbHelper &m_helper;
};
