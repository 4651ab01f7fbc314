// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/provider_transports.h"

// Keeps the client and base addresses that the provider transports build on; port 1 selects the
// European host unless that address is empty, its default.
ProviderTransport::ProviderTransport(ProviderClient client, QString baseUrl, QString europeUrl)
    : m_client(std::move(client))
    , m_baseUrl(std::move(baseUrl))
    , m_europeUrl(std::move(europeUrl))
{
}

QUrl ProviderTransport::endpoint(const SenderAccountModel &account, const QString &path) const
{
    return QUrl((account.portaSmtp == 1 && !m_europeUrl.isEmpty() ? m_europeUrl : m_baseUrl) + path);
}
