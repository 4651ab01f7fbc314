// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/send_campaign_model.h"

// Maps campaigns to and from database rows through one static table that fromMap and toMap share.
// The schedule, start and end dates are optional text, so a campaign can exist before any of them
// is known. The three tracking switches are stored as flags.
const FieldTable<SendCampaignModel> &SendCampaignModel::fields()
{
    using M = SendCampaignModel;
    // idMessaggio is a plain number marked Required, while idGruppo and idMittente are optional.
    // When unset, those two are left out of the written map altogether instead of appearing there
    // as null.
    static const FieldTable<M> table({
        {"id", &M::id, "IN01_ID", FieldKind::Key, FieldRule::WrittenWhenSet},
        {"idMessaggio", &M::idMessaggio, "IN01_ID_MESSAGGIO_ME01", FieldKind::Reference, FieldRule::Required},
        {"guid", &M::guid, "IN01_GUID"},
        {"nomeCampagna", &M::nomeCampagna, "IN01_NOME_CAMPAGNA"},
        {"idGruppo", &M::idGruppo, "IN01_ID_GRUPPO_GC01", FieldKind::Reference, FieldRule::WrittenWhenSet},
        {"dataProgrammata", &M::dataProgrammata, "IN01_DATA_PROGRAMMATA", FieldKind::Date},
        {"stato", &M::stato, "IN01_STATO"},
        {"dataInizio", &M::dataInizio, "IN01_DATA_INIZIO", FieldKind::Date},
        {"dataFine", &M::dataFine, "IN01_DATA_FINE", FieldKind::Date},
        {"tracciaLetture", &M::tracciaLetture, "IN01_TRACCIA_LETTURE", FieldKind::Flag},
        {"tracciaClick", &M::tracciaClick, "IN01_TRACCIA_CLICK", FieldKind::Flag},
        {"trackingSoloConsenso", &M::trackingSoloConsenso, "IN01_TRACKING_SOLO_CONSENSO", FieldKind::Flag},
        {"idMittente", &M::idMittente, "IN01_ID_MITTENTE_AC01", FieldKind::Reference, FieldRule::WrittenWhenSet},
    });
    return table;
}

SendCampaignModel SendCampaignModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

DbRow SendCampaignModel::toMap() const
{
    return fields().toMap(*this);
}
