// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/daos/integration_dao.h"

namespace {
// Lists, inserts, updates and deletes integration rows in one table, with IntegrationModel
// supplying the column values through toMap().
const QString table = QStringLiteral("IT01_INTEGRAZIONI");
}

QList<IntegrationModel> IntegrationDao::getAllIntegrations()
{
    return readModels<IntegrationModel>(db(),
                                        QStringLiteral("SELECT * FROM IT01_INTEGRAZIONI ORDER BY IT01_DATA_CREAZIONE DESC"));
}

qint64 IntegrationDao::insertIntegration(const IntegrationModel &integration)
{
    return db().insert(table, integration.toMap());
}

int IntegrationDao::updateIntegration(const IntegrationModel &integration)
{
    // Without an id there is no row to address, so the method returns before the database is used;
    // insertIntegration() is the way to store such a model.
    if (!integration.id)
        return 0;
    return db().update(table, integration.toMap(), QStringLiteral("IT01_ID = ?"), {qlonglong(*integration.id)});
}

int IntegrationDao::deleteIntegration(qint64 integrationId)
{
    return db().remove(table, QStringLiteral("IT01_ID = ?"), {qlonglong(integrationId)});
}
