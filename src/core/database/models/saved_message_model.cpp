// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/saved_message_model.h"

// Describes the saved-message columns in two static tables, one for each struct. The list row
// leaves out the JSON and HTML bodies, and the whole message leaves out the modification date. The
// columns for id, name and subject stand in both tables, so a renamed one must be changed twice.
const FieldTable<SavedMessageRow> &SavedMessageRow::fields()
{
    using M = SavedMessageRow;
    static const FieldTable<M> table({
        {"id", &M::id, "ME02_ID", FieldKind::Key},
        {"name", &M::name, "ME02_NOME"},
        {"subject", &M::subject, "ME02_OGGETTO"},
        {"modifiedAt", &M::modifiedAt, "ME02_DATA_MODIFICA", FieldKind::Date},
    });
    return table;
}

const FieldTable<SavedMessage> &SavedMessage::fields()
{
    using M = SavedMessage;
    static const FieldTable<M> table({
        {"id", &M::id, "ME02_ID", FieldKind::Key},
        {"name", &M::name, "ME02_NOME"},
        {"subject", &M::subject, "ME02_OGGETTO"},
        {"json", &M::json, "ME02_JSON_BLOCCHI"},
        {"html", &M::html, "ME02_CORPO_HTML"},
    });
    return table;
}
