// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/contact_model.h"

#include <vector>

namespace {

using RowValues::value;

// A nullable text field: its column, the aliases fromMap tries after it and its export key.
struct TextField
{
    std::optional<QString> ContactModel::*member;
    std::optional<QString> ContactModel::Changes::*change;
    QString column;
    QStringList aliases;
    QString exportKey;
    QStringList lookup = {}; // column, then aliases: built once, read for every row
};

// Personal fields before the e-mail, then after it, then the consent date and the custom
// fields: the export's order, with email and the consents slotted in between.
const std::vector<TextField> &textFields()
{
    using M = ContactModel;
    using C = ContactModel::Changes;
    static const std::vector<TextField> fields = [] {
        std::vector<TextField> f = {
            {&M::nome, &C::nome, "CO01_NOME", {"FIRST_NAME", "NOME"}, "first_name"},
            {&M::cognome, &C::cognome, "CO01_COGNOME", {"LAST_NAME", "COGNOME"}, "last_name"},
            {&M::codiceFiscale, &C::codiceFiscale, "CO01_CODICE_FISCALE", {"TAX_CODE", "CODICE_FISCALE", "FISCAL_CODE"}, "tax_code"},
            {&M::genere, &C::genere, "CO01_GENERE", {"GENDER", "GENERE"}, "gender"},
            {&M::dataNascita, &C::dataNascita, "CO01_DATA_NASCITA", {"BIRTH_DATE", "DATA_NASCITA"}, "birth_date"},
            {&M::ragioneSociale, &C::ragioneSociale, "CO01_RAGIONE_SOCIALE", {"COMPANY_NAME", "RAGIONE_SOCIALE", "COMPANY"}, "company_name"},
            {&M::partitaIva, &C::partitaIva, "CO01_PARTITA_IVA", {"VAT_NUMBER", "PARTITA_IVA", "VAT"}, "vat_number"},
            {&M::telefono, &C::telefono, "CO01_TELEFONO", {"PHONE", "TELEFONO"}, "phone"},
            {&M::indirizzo, &C::indirizzo, "CO01_INDIRIZZO", {"ADDRESS", "INDIRIZZO"}, "address"},
            {&M::cap, &C::cap, "CO01_CAP", {"POSTAL_CODE", "ZIP", "ZIP_CODE", "CAP"}, "postal_code"},
            {&M::localita, &C::localita, "CO01_LOCALITA", {"CITY", "LOCALITA"}, "city"},
            {&M::provincia, &C::provincia, "CO01_PROVINCIA", {"PROVINCE", "STATE", "PROVINCIA"}, "province"},
            {&M::nazione, &C::nazione, "CO01_NAZIONE", {"COUNTRY", "NAZIONE"}, "country"},
            {&M::dataConsenso, &C::dataConsenso, "CO01_DATA_CONSENSO", {"CONSENT_DATE", "DATA_CONSENSO"}, "consent_date"},
        };
        std::optional<QString> M::*alf[] = {&M::alfpers1, &M::alfpers2, &M::alfpers3, &M::alfpers4,
                                                  &M::alfpers5, &M::alfpers6, &M::alfpers7, &M::alfpers8,
                                                  &M::alfpers9, &M::alfpers10};
        std::optional<QString> C::*alfChange[] = {&C::alfpers1, &C::alfpers2, &C::alfpers3, &C::alfpers4,
                                                  &C::alfpers5, &C::alfpers6, &C::alfpers7, &C::alfpers8,
                                                  &C::alfpers9, &C::alfpers10};
        for (int n = 1; n <= 10; ++n) {
            const QString number = QString::number(n);
            f.push_back({alf[n - 1], alfChange[n - 1],
                         "CO01_ALFPERS" + number, {"CUSTOM_FIELD_" + number, "ALFPERS" + number},
                         "custom_field_" + number});
        }
        std::optional<QString> M::*dat[] = {&M::datapers1, &M::datapers2, &M::datapers3, &M::datapers4,
                                                  &M::datapers5};
        std::optional<QString> C::*datChange[] = {&C::datapers1, &C::datapers2, &C::datapers3, &C::datapers4,
                                                  &C::datapers5};
        for (int n = 1; n <= 5; ++n) {
            const QString number = QString::number(n);
            f.push_back({dat[n - 1], datChange[n - 1],
                         "CO01_DATAPERS" + number, {"CUSTOM_DATE_" + number, "DATAPERS" + number},
                         "custom_date_" + number});
        }
        for (TextField &field : f)
            field.lookup = QStringList{field.column} + field.aliases;
        return f;
    }();
    return fields;
}

// Index in textFields() of the first field after the e-mail, and of the consent date.
constexpr std::size_t afterEmail = 7;
constexpr std::size_t consentDate = 13;

}

ContactModel ContactModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    // Lists rebuilt per row would cost more than the lookups themselves on large folders.
    static const QStringList idKeys{"CO01_ID", "ID"};
    static const QStringList folderKeys{"CO01_ID_CARTELLA_CA01", "ID_CARTELLA", "FOLDER_ID"};
    static const QStringList previousFolderKeys{"CO01_ID_CARTELLA_PREV", "ID_CARTELLA_PREV"};
    static const QStringList guidKeys{"CO01_GUID", "GUID"};
    static const QStringList emailKeys{"CO01_EMAIL", "EMAIL"};
    static const QStringList optInKeys{"CO01_OPT_IN", "OPT_IN"};
    static const QStringList gdprKeys{"CO01_CONSENSO_GDPR", "GDPR_CONSENT", "CONSENSO_GDPR"};
    static const QStringList trackingKeys{"CO01_CONSENSO_TRACKING", "TRACKING_CONSENT", "CONSENSO_TRACKING"};
    static const QStringList selectedKeys{"CO01_SELEZIONATO", "SELECTED"};
    ContactModel c;
    c.id = optInt(row, idKeys);
    c.idCartella = optInt(row, folderKeys);
    c.idCartellaPrev = optInt(row, previousFolderKeys);
    c.guid = optText(row, guidKeys);
    for (const TextField &field : textFields())
        c.*field.member = optText(row, field.lookup);
    c.email = textOr(row, emailKeys, QString(""));
    c.optIn = flag(row, optInKeys, true);
    c.consensoGdpr = flag(row, gdprKeys, false);
    c.consensoTracking = flag(row, trackingKeys, false);
    c.selezionato = flag(row, selectedKeys, false);
    return c;
}

DbRow ContactModel::toMap() const
{
    DbRow row;
    if (id)
        row.insert("CO01_ID", qlonglong(*id));
    row.insert("CO01_ID_CARTELLA_CA01", value(idCartella));
    row.insert("CO01_ID_CARTELLA_PREV", value(idCartellaPrev));
    row.insert("CO01_GUID", guid ? *guid : RowValues::newGuid());
    for (const TextField &field : textFields())
        row.insert(field.column, value(this->*field.member));
    row.insert("CO01_EMAIL", email);
    row.insert("CO01_OPT_IN", value(optIn));
    row.insert("CO01_CONSENSO_GDPR", value(consensoGdpr));
    row.insert("CO01_CONSENSO_TRACKING", value(consensoTracking));
    row.insert("CO01_SELEZIONATO", value(selezionato));
    return row;
}

ContactModel ContactModel::copyWith(const Changes &changes) const
{
    ContactModel c = *this;
    if (changes.id)
        c.id = changes.id;
    if (changes.guid)
        c.guid = changes.guid;
    for (const TextField &field : textFields()) {
        if (changes.*field.change)
            c.*field.member = changes.*field.change;
    }
    c.email = changes.email.value_or(email);
    c.optIn = changes.optIn.value_or(optIn);
    c.consensoGdpr = changes.consensoGdpr.value_or(consensoGdpr);
    c.consensoTracking = changes.consensoTracking.value_or(consensoTracking);
    c.selezionato = changes.selezionato.value_or(selezionato);
    return c;
}

OrderedFields ContactModel::toExportMap() const
{
    const std::vector<TextField> &fields = textFields();
    OrderedFields out;
    auto addText = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            out.append({fields[i].exportKey, value(this->*fields[i].member)});
    };
    addText(0, afterEmail);
    out.append({"email", email});
    addText(afterEmail, consentDate);
    out.append({"opt_in", value(optIn)});
    out.append({"gdpr_consent", value(consensoGdpr)});
    out.append({"tracking_consent", value(consensoTracking)});
    addText(consentDate, fields.size());
    return out;
}
