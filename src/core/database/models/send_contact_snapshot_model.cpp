// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/send_contact_snapshot_model.h"

// Reads frozen recipient rows into structs through one static table, most of whose lines are
// expanded from the shared personal field lists.
const FieldTable<SendContactSnapshotModel> &SendContactSnapshotModel::fields()
{
    using M = SendContactSnapshotModel;
// The entry for nome becomes {"nome", &M::nome, "IN02_NOME", FieldKind::Text}, and the export key
// and labels are dropped. The trailing comma is part of the macro, so the groups below take none
// after them.
#define CORVANE_RECIPIENT_PERSON(member, kind, suffix, ...) {#member, &M::member, "IN02_" suffix, FieldKind::kind},
    static const FieldTable<M> table({
        {"id", &M::id, "IN02_ID", FieldKind::Key},
        {"guid", &M::guid, "IN02_GUID"},
        CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_RECIPIENT_PERSON)
        {"email", &M::email, "IN02_EMAIL", FieldKind::Text, FieldRule::Required},
        CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_RECIPIENT_PERSON)
        {"consensoTracking", &M::consensoTracking, "IN02_CONSENSO_TRACKING", FieldKind::Number},
        CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_RECIPIENT_PERSON)
    });
#undef CORVANE_RECIPIENT_PERSON
    return table;
}

SendContactSnapshotModel SendContactSnapshotModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}
