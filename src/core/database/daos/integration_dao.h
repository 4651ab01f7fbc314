// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/database/models/integration_model.h"

#include <QList>

// Saved connections to outside CRM, shop and invoicing services (IT01_INTEGRAZIONI).
class IntegrationDao
{
public:
    explicit IntegrationDao(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    DbConnection &db() { return m_helper.database(); }

    // Newest first, by creation time.
    QList<IntegrationModel> getAllIntegrations();
    qint64 insertIntegration(const IntegrationModel &integration);
    // 0 for a model without id.
    int updateIntegration(const IntegrationModel &integration);
    int deleteIntegration(qint64 integrationId);

private:
    DbHelper &m_helper;
};
