// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/message_model.h"

MessageModel MessageModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    MessageModel m;
    m.id = optInt(row, {"ME01_ID"});
    m.oggetto = requiredText(row, {"ME01_OGGETTO"});
    m.corpoHtml = requiredText(row, {"ME01_CORPO_HTML"});
    m.dataCreazione = requiredText(row, {"ME01_DATA_CREAZIONE"});
    return m;
}

DbRow MessageModel::toMap() const
{
    DbRow row;
    if (id)
        row.insert("ME01_ID", qlonglong(*id));
    row.insert("ME01_OGGETTO", oggetto);
    row.insert("ME01_CORPO_HTML", corpoHtml);
    row.insert("ME01_DATA_CREAZIONE", dataCreazione);
    return row;
}
