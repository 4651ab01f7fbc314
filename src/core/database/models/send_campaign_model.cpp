// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/send_campaign_model.h"

using RowValues::value;

SendCampaignModel SendCampaignModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    SendCampaignModel c;
    c.id = optInt(row, {"IN01_ID"});
    c.idMessaggio = requiredInt(row, {"IN01_ID_MESSAGGIO_ME01"});
    c.guid = optText(row, {"IN01_GUID"});
    c.nomeCampagna = textOr(row, {"IN01_NOME_CAMPAGNA"}, c.nomeCampagna);
    c.idGruppo = optInt(row, {"IN01_ID_GRUPPO_GC01"});
    c.dataProgrammata = optText(row, {"IN01_DATA_PROGRAMMATA"});
    c.stato = textOr(row, {"IN01_STATO"}, c.stato);
    c.dataInizio = optText(row, {"IN01_DATA_INIZIO"});
    c.dataFine = optText(row, {"IN01_DATA_FINE"});
    c.tracciaLetture = flag(row, {"IN01_TRACCIA_LETTURE"}, true);
    c.tracciaClick = flag(row, {"IN01_TRACCIA_CLICK"}, true);
    c.trackingSoloConsenso = flag(row, {"IN01_TRACKING_SOLO_CONSENSO"}, true);
    c.idMittente = optInt(row, {"IN01_ID_MITTENTE_AC01"});
    return c;
}

DbRow SendCampaignModel::toMap() const
{
    DbRow row;
    if (id)
        row.insert("IN01_ID", qlonglong(*id));
    if (idMittente)
        row.insert("IN01_ID_MITTENTE_AC01", qlonglong(*idMittente));
    if (idGruppo)
        row.insert("IN01_ID_GRUPPO_GC01", qlonglong(*idGruppo));
    row.insert("IN01_ID_MESSAGGIO_ME01", qlonglong(idMessaggio));
    row.insert("IN01_GUID", value(guid));
    row.insert("IN01_NOME_CAMPAGNA", nomeCampagna);
    row.insert("IN01_DATA_PROGRAMMATA", value(dataProgrammata));
    row.insert("IN01_STATO", stato);
    row.insert("IN01_DATA_INIZIO", value(dataInizio));
    row.insert("IN01_DATA_FINE", value(dataFine));
    row.insert("IN01_TRACCIA_LETTURE", value(tracciaLetture));
    row.insert("IN01_TRACCIA_CLICK", value(tracciaClick));
    row.insert("IN01_TRACKING_SOLO_CONSENSO", value(trackingSoloConsenso));
    return row;
}
