// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/row_values.h"

#include <optional>

// One row of CO01_CONTATTI. idCartella: null or 0 = no folder, -1..-4 system folders, positive
// = user folder; idCartellaPrev: the folder a contact in the trash came from.
struct ContactModel
{
    std::optional<qint64> id = {};
    std::optional<qint64> idCartella = {};
    std::optional<qint64> idCartellaPrev = {};
    std::optional<QString> guid = {};
    std::optional<QString> nome = {};
    std::optional<QString> cognome = {};
    std::optional<QString> codiceFiscale = {};
    std::optional<QString> genere = {};
    std::optional<QString> dataNascita = {};
    std::optional<QString> ragioneSociale = {};
    std::optional<QString> partitaIva = {};
    QString email = {};
    std::optional<QString> telefono = {};
    std::optional<QString> indirizzo = {};
    std::optional<QString> cap = {};
    std::optional<QString> localita = {};
    std::optional<QString> provincia = {};
    std::optional<QString> nazione = {};
    bool optIn = true;
    bool consensoGdpr = false;
    bool consensoTracking = false;
    std::optional<QString> dataConsenso = {};
    bool selezionato = false;
    std::optional<QString> alfpers1 = {};
    std::optional<QString> alfpers2 = {};
    std::optional<QString> alfpers3 = {};
    std::optional<QString> alfpers4 = {};
    std::optional<QString> alfpers5 = {};
    std::optional<QString> alfpers6 = {};
    std::optional<QString> alfpers7 = {};
    std::optional<QString> alfpers8 = {};
    std::optional<QString> alfpers9 = {};
    std::optional<QString> alfpers10 = {};
    std::optional<QString> datapers1 = {};
    std::optional<QString> datapers2 = {};
    std::optional<QString> datapers3 = {};
    std::optional<QString> datapers4 = {};
    std::optional<QString> datapers5 = {};

    // The fields copyWith may replace: every field but the two folders. An unset member keeps
    // the current value, so copyWith cannot clear a field.
    struct Changes
    {
        std::optional<qint64> id = {};
        std::optional<QString> guid = {};
        std::optional<QString> nome = {};
        std::optional<QString> cognome = {};
        std::optional<QString> codiceFiscale = {};
        std::optional<QString> genere = {};
        std::optional<QString> dataNascita = {};
        std::optional<QString> ragioneSociale = {};
        std::optional<QString> partitaIva = {};
        std::optional<QString> email = {};
        std::optional<QString> telefono = {};
        std::optional<QString> indirizzo = {};
        std::optional<QString> cap = {};
        std::optional<QString> localita = {};
        std::optional<QString> provincia = {};
        std::optional<QString> nazione = {};
        std::optional<bool> optIn = {};
        std::optional<bool> consensoGdpr = {};
        std::optional<bool> consensoTracking = {};
        std::optional<QString> dataConsenso = {};
        std::optional<bool> selezionato = {};
        std::optional<QString> alfpers1 = {};
        std::optional<QString> alfpers2 = {};
        std::optional<QString> alfpers3 = {};
        std::optional<QString> alfpers4 = {};
        std::optional<QString> alfpers5 = {};
        std::optional<QString> alfpers6 = {};
        std::optional<QString> alfpers7 = {};
        std::optional<QString> alfpers8 = {};
        std::optional<QString> alfpers9 = {};
        std::optional<QString> alfpers10 = {};
        std::optional<QString> datapers1 = {};
        std::optional<QString> datapers2 = {};
        std::optional<QString> datapers3 = {};
        std::optional<QString> datapers4 = {};
        std::optional<QString> datapers5 = {};
    };

    // Each field tries its column first, then aliases (English names, the column without its
    // prefix), taking the first value that is not null.
    static ContactModel fromMap(const DbRow &row);
    // Every CO01 column (CO01_ID only when set), booleans as 1/0. A null guid is written as a
    // fresh UUID; the model itself keeps its null.
    DbRow toMap() const;
    ContactModel copyWith(const Changes &changes) const;
    // The 33 fields of the JSON and XML exports, in their order.
    OrderedFields toExportMap() const;

    bool operator==(const ContactModel &) const = default;
};
