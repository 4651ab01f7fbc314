// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"

#include <optional>

// One row of IN01_INVII, a campaign.
struct SendCampaignModel
{
    std::optional<qint64> id = {};
    qint64 idMessaggio = 0;
    std::optional<QString> guid = {};
    QString nomeCampagna = QStringLiteral("Campagna Senza Nome");
    std::optional<qint64> idGruppo = {};
    std::optional<QString> dataProgrammata = {};
    QString stato = QStringLiteral("PROGRAMMATO");
    std::optional<QString> dataInizio = {};
    std::optional<QString> dataFine = {};
    bool tracciaLetture = true;
    bool tracciaClick = true;
    bool trackingSoloConsenso = true;
    std::optional<qint64> idMittente = {};

    static const FieldTable<SendCampaignModel> &fields();
    static SendCampaignModel fromMap(const DbRow &row);
    // IN01_ID, IN01_ID_MITTENTE_AC01 and IN01_ID_GRUPPO_GC01 only when set. A null guid is
    // written as NULL (the column default applies only to an absent key): set it before an insert.
    DbRow toMap() const;

    bool operator==(const SendCampaignModel &) const = default;
};
