// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/message_model.h"

// Maps sent message bodies to and from database rows through one static table. Subject, HTML body
// and creation date are all marked Required, while the id is written only when set, so a new
// message can go without one.
const FieldTable<MessageModel> &MessageModel::fields()
{
    using M = MessageModel;
    static const FieldTable<M> table({
        {"id", &M::id, "ME01_ID", FieldKind::Key, FieldRule::WrittenWhenSet},
        {"oggetto", &M::oggetto, "ME01_OGGETTO", FieldKind::Text, FieldRule::Required},
        {"corpoHtml", &M::corpoHtml, "ME01_CORPO_HTML", FieldKind::Text, FieldRule::Required},
        {"dataCreazione", &M::dataCreazione, "ME01_DATA_CREAZIONE", FieldKind::Date, FieldRule::Required},
    });
    return table;
}

MessageModel MessageModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

DbRow MessageModel::toMap() const
{
    return fields().toMap(*this);
}
