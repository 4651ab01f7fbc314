// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class ServiceImportSource;

// Where the rows of an import come from: a contact file, or an outside service whose records
// arrive page by page. The import wizard shows and maps the source's rows, then imports them.
class ImportSource
{
public:
    virtual ~ImportSource() = default;

    // The wizard's title: the file's name, or the service import's own title.
    virtual QString title() const = 0;
    // The number of contacts the source expects to deliver, when it knows.
    virtual std::optional<int> estimatedTotal() const { return std::nullopt; }
    // The rows to preview and map. `separator` matters only to delimited text (none: detect).
    virtual QCoro::Task<ImportRows> loadRows(std::optional<QString> separator) = 0;
    // Non-null for a source that delivers its records again, page by page, when the import runs.
    virtual ServiceImportSource *asService() { return nullptr; }
};

// A contact file: rows read whole by ImportExportService.
class FileImportSource : public ImportSource
{
public:
    explicit FileImportSource(QString path) : m_path(std::move(path)) {}

    const QString &path() const { return m_path; }
    // The name's extension in lower case with its dot (".csv"); empty without one.
    QString extension() const;

    QString title() const override;
    QCoro::Task<ImportRows> loadRows(std::optional<QString> separator) override;

private:
    QString m_path;
};

// An outside service: the wizard previews the first page of records it was given (row 0 holds
// their keys) and, when the import runs, has the service fetch every page again; each page is
// stored before the next is asked for, so holding a page holds the download.
class ServiceImportSource : public ImportSource
{
public:
    struct FetchResult
    {
        bool success = false;
        QString message; // translated; shown when the fetch failed
    };
    // A line for the user and the fraction done, when the service knows it.
    using ProgressCallback = std::function<void(const QString &text, std::optional<double> fraction)>;
    // Awaited before the next page is requested.
    using PageCallback = std::function<QCoro::Task<>(QList<OrderedFields> records)>;

    ServiceImportSource(ImportRows firstPage, std::optional<int> estimatedTotal)
        : m_firstPage(std::move(firstPage)), m_estimatedTotal(estimatedTotal)
    {
    }

    // Records per page: 500 for Pipedrive, 250 for Shopify, 100 for the others.
    static int pageSizeFor(const QString &serviceType);

    // The catalogue key of the service (pipedrive, shopify, ...).
    virtual QString serviceType() const = 0;
    virtual QCoro::Task<FetchResult> fetchPages(int perPage, ProgressCallback onProgress, PageCallback onPage) = 0;

    QString title() const override;
    std::optional<int> estimatedTotal() const override { return m_estimatedTotal; }
    QCoro::Task<ImportRows> loadRows(std::optional<QString> separator) override;
    ServiceImportSource *asService() override { return this; }

private:
    ImportRows m_firstPage;
    std::optional<int> m_estimatedTotal;
};
