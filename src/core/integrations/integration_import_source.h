// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_source.h"
#include "core/integrations/integration_connections.h"

#include <memory>

// An import from a saved connection: the wizard previews the first page the source selector
// fetched, and the run downloads every page again through the service.
class IntegrationImportSource : public ServiceImportSource
{
public:
    IntegrationImportSource(std::shared_ptr<IntegrationConnections> service, IntegrationModel connection, ImportRows firstPage,
                            std::optional<int> total);

    const IntegrationModel &connection() const { return m_connection; }

    QString serviceType() const override { return m_connection.tipo; }
    QCoro::Task<FetchResult> fetchPages(int perPage, ProgressCallback onProgress, PageCallback onPage) override;

private:
    std::shared_ptr<IntegrationConnections> m_service;
    IntegrationModel m_connection;
};
