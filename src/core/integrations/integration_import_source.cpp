// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/integrations/integration_import_source.h"

IntegrationImportSource::IntegrationImportSource(IntegrationService service, IntegrationModel connection,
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
    const IntegrationFetchResult result = co_await m_service.fetchContacts(m_connection, std::move(options));
    co_return FetchResult{result.success, result.message.value_or(QString())};
}
