// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/integration_model.h"

IntegrationModel IntegrationModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    IntegrationModel i;
    i.id = optInt(row, {"IT01_ID"});
    i.tipo = textOr(row, {"IT01_TIPO"}, QString(""));
    i.nomeConnessione = textOr(row, {"IT01_NOME_CONNESSIONE"}, QString(""));
    i.urlEndpoint = optText(row, {"IT01_URL_ENDPOINT"});
    i.apiKey = optText(row, {"IT01_API_KEY"});
    i.apiSecret = optText(row, {"IT01_API_SECRET"});
    i.extraConfig = optText(row, {"IT01_EXTRA_CONFIG"});
    i.dataUltimaSinc = optText(row, {"IT01_DATA_ULTIMA_SINC"});
    i.stato = flag(row, {"IT01_STATO"}, true);
    i.dataCreazione = textOr(row, {"IT01_DATA_CREAZIONE"}, QString(""));
    i.dataModifica = textOr(row, {"IT01_DATA_MODIFICA"}, QString(""));
    return i;
}

DbRow IntegrationModel::toMap() const
{
    using RowValues::value;
    DbRow row;
    if (id)
        row.insert("IT01_ID", qlonglong(*id));
    row.insert("IT01_TIPO", tipo);
    row.insert("IT01_NOME_CONNESSIONE", nomeConnessione);
    row.insert("IT01_URL_ENDPOINT", value(urlEndpoint));
    row.insert("IT01_API_KEY", value(apiKey));
    row.insert("IT01_API_SECRET", value(apiSecret));
    row.insert("IT01_EXTRA_CONFIG", value(extraConfig));
    row.insert("IT01_DATA_ULTIMA_SINC", value(dataUltimaSinc));
    row.insert("IT01_STATO", value(stato));
    row.insert("IT01_DATA_CREAZIONE", dataCreazione);
    row.insert("IT01_DATA_MODIFICA", dataModifica);
    return row;
}

IntegrationModel IntegrationModel::copyWith(const std::optional<QString> &stamp) const
{
    IntegrationModel i = *this;
    if (stamp)
        i.dataUltimaSinc = stamp;
    return i;
}
