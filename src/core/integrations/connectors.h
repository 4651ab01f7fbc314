// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/integrations/integration_connector.h"

#include <QHash>

// The services' connectors by catalogue key, each made for one call.
using ConnectorFactory = std::unique_ptr<IntegrationConnector> (*)(ConnectorEnv env, IntegrationModel connection);
using ConnectorTable = QHash<QString, ConnectorFactory>;

template<typename Connector>
std::unique_ptr<IntegrationConnector> makeConnector(ConnectorEnv env, IntegrationModel connection)
{
    return std::make_unique<Connector>(env, std::move(connection));
}

namespace Connectors {

// Each family adds its connectors to the table.
void addShops(ConnectorTable &table);     // WooCommerce, Shopify, PrestaShop
void addMoreShops(ConnectorTable &table); // Magento 2, OpenCart, BigCommerce
void addCrms(ConnectorTable &table);      // HubSpot, Pipedrive, Salesforce, Zoho CRM, ActiveCampaign
void addErps(ConnectorTable &table);      // Fatture in Cloud, Danea Easyfatt, Odoo

// The WooCommerce shop address without its API path and final slashes.
QString normalizeWooCommerceBaseUrl(const std::optional<QString> &address);

}
