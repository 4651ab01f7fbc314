// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/contact_model.h"

// Turns contact rows into models, and models into rows and export records, through one static
// field table. The person field macros fill most of it, as they do the struct and its Changes, so
// the three stay in step. The order of entries is also the order of the export.
const FieldTable<ContactModel> &ContactModel::fields()
{
    using M = ContactModel;
    using C = ContactModel::Changes;
// The person field lists put no commas between their calls, so the expansion ends with its own.
// The suffix joins "CO01_" as one literal, and the trailing arguments become the aliases.
#define CORVANE_CONTACT_PERSON(member, kind, suffix, exportKey, label, ...)                                 \
    {#member, &M::member, "CO01_" suffix, FieldKind::kind, FieldRule::Plain, {__VA_ARGS__}, exportKey, label, &C::member},
    static const FieldTable<M> table({
        {"id", &M::id, "CO01_ID", FieldKind::Key, FieldRule::WrittenWhenSet, {"ID"}, {}, nullptr, &C::id},
        {"idCartella", &M::idCartella, "CO01_ID_CARTELLA_CA01", FieldKind::Reference, FieldRule::NoFolderIsNull,
         {"ID_CARTELLA", "FOLDER_ID"}},
        {"idCartellaPrev", &M::idCartellaPrev, "CO01_ID_CARTELLA_PREV", FieldKind::Reference, FieldRule::NoFolderIsNull,
         {"ID_CARTELLA_PREV"}},
        {"guid", &M::guid, "CO01_GUID", FieldKind::Text, FieldRule::FreshGuid, {"GUID"}, {}, nullptr, &C::guid},
        CORVANE_PERSON_IDENTITY_FIELDS(CORVANE_CONTACT_PERSON)
        {"email", &M::email, "CO01_EMAIL", FieldKind::Text, FieldRule::Plain, {"EMAIL"}, "email", "Email", &C::email},
        CORVANE_PERSON_ADDRESS_FIELDS(CORVANE_CONTACT_PERSON)
        {"optIn", &M::optIn, "CO01_OPT_IN", FieldKind::Flag, FieldRule::Plain, {"OPT_IN"}, "opt_in", "Opt-In", &C::optIn},
        {"consensoGdpr", &M::consensoGdpr, "CO01_CONSENSO_GDPR", FieldKind::Flag, FieldRule::Plain,
         {"GDPR_CONSENT", "CONSENSO_GDPR"}, "gdpr_consent", "GDPR", &C::consensoGdpr},
        {"consensoTracking", &M::consensoTracking, "CO01_CONSENSO_TRACKING", FieldKind::Flag, FieldRule::Plain,
         {"TRACKING_CONSENT", "CONSENSO_TRACKING"}, "tracking_consent", "Tracking", &C::consensoTracking},
        {"dataConsenso", &M::dataConsenso, "CO01_DATA_CONSENSO", FieldKind::Date, FieldRule::Plain,
         {"CONSENT_DATE", "DATA_CONSENSO"}, "consent_date", "Data Consenso", &C::dataConsenso},
        {"selezionato", &M::selezionato, "CO01_SELEZIONATO", FieldKind::Flag, FieldRule::Plain, {"SELECTED"}, {}, nullptr,
         &C::selezionato},
        CORVANE_PERSON_CUSTOM_FIELDS(CORVANE_CONTACT_PERSON)
    });
#undef CORVANE_CONTACT_PERSON
    return table;
}

// With CO01_CONSENSO_GDPR null and GDPR_CONSENT 1, consensoGdpr becomes true; a 2 would give
// false, as only 1 counts.
ContactModel ContactModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

// While guid is null, two calls on the same model write two different UUIDs.
DbRow ContactModel::toMap() const
{
    return fields().toMap(*this);
}

ContactModel ContactModel::copyWith(const Changes &changes) const
{
    return fields().copyWith(*this, changes);
}

// Skips id, both folders, guid and selezionato, whose export key is empty; the null rules of toMap
// don't apply here.
OrderedFields ContactModel::toExportMap() const
{
    return fields().toExportMap(*this);
}
