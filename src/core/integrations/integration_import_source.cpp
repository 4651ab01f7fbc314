// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/integrations/integration_import_source.h"

// Feeds an import from an outside service: it starts with a first page already fetched and
// downloads the pages through the shared connection service when asked, passing each on to the
// caller's callback.
IntegrationImportSource::IntegrationImportSource(std::shared_ptr<IntegrationConnections> service, IntegrationModel connection,
                                                 ImportRows firstPage, std::optional<int> total)
    : ServiceImportSource(std::move(firstPage), total)
    , m_service(std::move(service))
    , m_connection(std::move(connection))
{
}

QCoro::Task<ServiceImportSource::FetchResult> IntegrationImportSource::fetchPages(int perPage, ProgressCallback onProgress,
                                                                                  PageCallback onPage)
{
    IntegrationFetchOptions options;
    options.perPage = perPage;
    options.onProgress = std::move(onProgress);
    options.onChunkFetched = std::move(onPage);
    // Held here: the run goes on to its end whatever happens to the source meanwhile.
    const std::shared_ptr<IntegrationConnections> service = m_service;
    // The connection is passed by value, so the download has its own copy. After the await only
    // locals are used, never members.
    QCoro::Task<IntegrationFetchResult> fetching = service->fetchContacts(m_connection, std::move(options));
    const IntegrationFetchResult result = co_await std::move(fetching);
    // A success carries no message, which becomes an empty text.
    co_return FetchResult{result.success, result.message.value_or(QString())};
}
