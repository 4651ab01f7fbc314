// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/field_table.h"

#include <optional>

// One row of ME01_MESSAGGI_INVIATI: the frozen body of a sent campaign.
struct MessageModel
{
    std::optional<qint64> id = {};
    QString oggetto = {};
    QString corpoHtml = {};
    QString dataCreazione = {};

    static const FieldTable<MessageModel> &fields();
    static MessageModel fromMap(const DbRow &row);
    DbRow toMap() const;

    bool operator==(const MessageModel &) const = default;
};
