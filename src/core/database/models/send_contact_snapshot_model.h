// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"
#include "core/database/models/person_fields.h"

#include <optional>

// What sending needs of one IN02_CONTATTI_INVIO row, the recipient copy frozen at launch.
// Read-only: recipient rows are written with their own maps.
struct SendContactSnapshotModel
{
    std::optional<qint64> id = {};
    std::optional<QString> guid = {};
    CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_PERSON_MEMBER)
    QString email = {};
    CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_PERSON_MEMBER)
    std::optional<qint64> consensoTracking = {}; // the stored integer, not a truth value
    CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_PERSON_MEMBER)

    // The IN02 columns it reads, without aliases.
    static const FieldTable<SendContactSnapshotModel> &fields();
    static SendContactSnapshotModel fromMap(const DbRow &row);

    bool operator==(const SendContactSnapshotModel &) const = default;
};
