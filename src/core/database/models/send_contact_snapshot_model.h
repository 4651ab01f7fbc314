// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/row_values.h"

#include <optional>

// What sending needs of one IN02_CONTATTI_INVIO row, the recipient copy frozen at launch.
// Read-only: recipient rows are written with their own maps.
struct SendContactSnapshotModel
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
    QString email = {};
    std::optional<QString> telefono = {};
    std::optional<QString> indirizzo = {};
    std::optional<QString> cap = {};
    std::optional<QString> localita = {};
    std::optional<QString> provincia = {};
    std::optional<QString> nazione = {};
    std::optional<qint64> consensoTracking = {}; // the stored integer, not a truth value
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

    static SendContactSnapshotModel fromMap(const DbRow &row);

    bool operator==(const SendContactSnapshotModel &) const = default;
};
