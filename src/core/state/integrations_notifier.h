// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/integration_dao.h"
#include "core/state/list_notifier.h"
#include "core/state/provider_scope.h"

// The saved connections to outside services. Every reload passes through loading; the writes
// throw to their caller, which shows the error in its dialog.
class IntegrationsNotifier : public ListNotifier<IntegrationModel>
{
    Q_OBJECT
public:
    explicit IntegrationsNotifier(IntegrationDao &dao);

    void loadIntegrations();
    // Inserts a model without id, updates one with; returns the row's id.
    qint64 saveIntegration(const IntegrationModel &integration);
    void deleteIntegration(qint64 integrationId);

private:
    IntegrationDao &m_dao;
};

extern const Provider<IntegrationDao> integrationDaoProvider;
// Watches integrationDaoProvider: a new store means a new container.
extern const Provider<IntegrationsNotifier> integrationsProvider;
