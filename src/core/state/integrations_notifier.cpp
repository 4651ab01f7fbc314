// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/integrations_notifier.h"

// Keeps the list of integrations in step with the store it is given. The store comes from its own
// provider and is held by reference, so it must outlive the container. Saving and deleting write
// first and then reload.
const Provider<IntegrationDao> integrationDaoProvider("integrationDaoProvider", [](ProviderScope &) {
    return std::make_unique<IntegrationDao>();
});

const Provider<IntegrationsNotifier> integrationsProvider("integrationsProvider", [](ProviderScope &scope) {
    return std::make_unique<IntegrationsNotifier>(scope.watch(integrationDaoProvider));
});

IntegrationsNotifier::IntegrationsNotifier(IntegrationDao &dao)
    : m_dao(dao)
{
    loadIntegrations();
}

void IntegrationsNotifier::loadIntegrations()
{
    refreshWith([this] { return m_dao.getAllIntegrations(); }, true);
}

qint64 IntegrationsNotifier::saveIntegration(const IntegrationModel &integration)
{
    // An exception from either write leaves before the reload, so the shown list stays as it was.
    qint64 id = 0;
    if (integration.id) {
        m_dao.updateIntegration(integration);
        id = *integration.id;
    } else {
        id = m_dao.insertIntegration(integration);
    }
    loadIntegrations();
    return id;
}

void IntegrationsNotifier::deleteIntegration(qint64 integrationId)
{
    m_dao.deleteIntegration(integrationId);
    loadIntegrations();
}
