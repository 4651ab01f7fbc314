// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/integrations/integration_connector.h"

// The services' connectors, each made for one call (IntegrationConnector::make picks by key).
using ConnectorFactory = std::unique_ptr<IntegrationConnector> (*)(ConnectorEnv env, IntegrationModel connection);

namespace Connectors {

// Online shops.
std::unique_ptr<IntegrationConnector> wooCommerce(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> shopify(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> prestaShop(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> magento(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> openCart(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> bigCommerce(ConnectorEnv env, IntegrationModel connection);

// CRMs.
std::unique_ptr<IntegrationConnector> hubSpot(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> pipedrive(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> salesforce(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> zohoCrm(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> activeCampaign(ConnectorEnv env, IntegrationModel connection);

// Invoicing and ERP.
std::unique_ptr<IntegrationConnector> fattureInCloud(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> danea(ConnectorEnv env, IntegrationModel connection);
std::unique_ptr<IntegrationConnector> odoo(ConnectorEnv env, IntegrationModel connection);

// The WooCommerce shop address without its API path and final slashes.
QString normalizeWooCommerceBaseUrl(const std::optional<QString> &address);

}
