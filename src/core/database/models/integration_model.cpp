// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/integration_model.h"

// Maps saved connections to and from database rows through one static table that both directions
// share. The table is built on the first call and lives until the program ends, so the returned
// reference stays valid. copyWith works on the struct alone and touches no row, so its result has
// to be stored separately.
const FieldTable<IntegrationModel> &IntegrationModel::fields()
{
    using M = IntegrationModel;
    static const FieldTable<M> table({
        {"id", &M::id, "IT01_ID", FieldKind::Key, FieldRule::WrittenWhenSet},
        {"tipo", &M::tipo, "IT01_TIPO"},
        {"nomeConnessione", &M::nomeConnessione, "IT01_NOME_CONNESSIONE"},
        {"urlEndpoint", &M::urlEndpoint, "IT01_URL_ENDPOINT"},
        {"apiKey", &M::apiKey, "IT01_API_KEY"},
        {"apiSecret", &M::apiSecret, "IT01_API_SECRET"},
        {"extraConfig", &M::extraConfig, "IT01_EXTRA_CONFIG"},
        {"dataUltimaSinc", &M::dataUltimaSinc, "IT01_DATA_ULTIMA_SINC", FieldKind::Date},
        {"stato", &M::stato, "IT01_STATO", FieldKind::Flag},
        {"dataCreazione", &M::dataCreazione, "IT01_DATA_CREAZIONE", FieldKind::Date},
        {"dataModifica", &M::dataModifica, "IT01_DATA_MODIFICA", FieldKind::Date},
    });
    return table;
}

IntegrationModel IntegrationModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

DbRow IntegrationModel::toMap() const
{
    return fields().toMap(*this);
}

IntegrationModel IntegrationModel::copyWith(const std::optional<QString> &stamp) const
{
    IntegrationModel i = *this;
    // Because null means "keep", this method cannot clear a stored time; only the copy changes,
    // never this object.
    if (stamp)
        i.dataUltimaSinc = stamp;
    return i;
}
