// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"

#include <optional>

// One row of IT01_INTEGRAZIONI, a saved connection to an outside CRM, shop or invoicing service.
struct IntegrationModel
{
    std::optional<qint64> id = {};
    QString tipo = {}; // the catalogue key of the service
    QString nomeConnessione = {};
    std::optional<QString> urlEndpoint = {};
    std::optional<QString> apiKey = {};
    std::optional<QString> apiSecret = {};
    std::optional<QString> extraConfig = {}; // a JSON object of further settings
    std::optional<QString> dataUltimaSinc = {}; // time of the last fetch
    bool stato = true; // the connection is active
    QString dataCreazione = {};
    QString dataModifica = {};

    static const FieldTable<IntegrationModel> &fields();
    static IntegrationModel fromMap(const DbRow &row);
    DbRow toMap() const;
    // Stamps the time of a fetch; nothing keeps the current value.
    IntegrationModel copyWith(const std::optional<QString> &dataUltimaSinc) const;

    bool operator==(const IntegrationModel &) const = default;
};
