// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"
#include "core/database/models/person_fields.h"

#include <optional>

// One row of CO01_CONTATTI. idCartella: null or 0 = no folder, -1..-4 system folders, positive
// = user folder; idCartellaPrev: the folder a contact in the trash came from.
struct ContactModel
{
    std::optional<qint64> id = {};
    std::optional<qint64> idCartella = {};
    std::optional<qint64> idCartellaPrev = {};
    std::optional<QString> guid = {};
    CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_PERSON_MEMBER)
    QString email = {};
    CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_PERSON_MEMBER)
    bool optIn = true;
    bool consensoGdpr = false;
    bool consensoTracking = false;
    std::optional<QString> dataConsenso = {};
    bool selezionato = false;
    CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_PERSON_MEMBER)

    // The fields copyWith may replace: every field but the two folders. An unset member keeps
    // the current value, so copyWith cannot clear a field.
    struct Changes
    {
        std::optional<qint64> id = {};
        std::optional<QString> guid = {};
        CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_PERSON_MEMBER)
        std::optional<QString> email = {};
        CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_PERSON_MEMBER)
        std::optional<bool> optIn = {};
        std::optional<bool> consensoGdpr = {};
        std::optional<bool> consensoTracking = {};
        std::optional<QString> dataConsenso = {};
        std::optional<bool> selezionato = {};
        CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_PERSON_MEMBER)
    };

    // Every column in table order, with its aliases (English names, the column without its
    // prefix), export key and grid label.
    static const FieldTable<ContactModel> &fields();

    // Each field tries its column first, then its aliases, taking the first value that is not null.
    static ContactModel fromMap(const DbRow &row);
    // Every CO01 column (CO01_ID only when set), booleans as 1/0, folder 0 as NULL. A null guid
    // is written as a fresh UUID; the model itself keeps its null.
    DbRow toMap() const;
    ContactModel copyWith(const Changes &changes) const;
    // The 33 fields of the JSON and XML exports, in their order.
    OrderedFields toExportMap() const;

    bool operator==(const ContactModel &) const = default;
};

// Only Qt values, integers, flags and optionals of them: a list of contacts grows by moving its
// bytes, not by moving each of the 100,000 rows one member at a time.
Q_DECLARE_TYPEINFO(ContactModel, Q_RELOCATABLE_TYPE);
