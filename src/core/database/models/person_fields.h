// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The personal fields that a contact, the changes its copyWith takes and the recipient copy
// frozen at launch all carry, declared once. Each line: member, FieldKind, column without its
// table prefix, export key, label (the contacts grid's Italian source text, UTF-8) and the
// further keys a contact row may carry them under. The e-mail address sits between the first
// two groups; each model declares it itself, as its rules differ.
//
// A model declares the members with CORVANE_PERSON_MEMBER and builds its field table rows with
// an expander of its own.

#define CORVANE_PERSON_IDENTITY_FIELDS(X)                                                                  \
    X(nome, Text, "NOME", "first_name", "Nome", "FIRST_NAME", "NOME")                                     \
    X(cognome, Text, "COGNOME", "last_name", "Cognome", "LAST_NAME", "COGNOME")                           \
    X(codiceFiscale, Text, "CODICE_FISCALE", "tax_code", "Codice Fiscale", "TAX_CODE", "CODICE_FISCALE",  \
      "FISCAL_CODE")                                                                                     \
    X(genere, Text, "GENERE", "gender", "Genere", "GENDER", "GENERE")                                     \
    X(dataNascita, Date, "DATA_NASCITA", "birth_date", "Data Nascita", "BIRTH_DATE", "DATA_NASCITA")      \
    X(ragioneSociale, Text, "RAGIONE_SOCIALE", "company_name", "Azienda", "COMPANY_NAME",                 \
      "RAGIONE_SOCIALE", "COMPANY")                                                                      \
    X(partitaIva, Text, "PARTITA_IVA", "vat_number", "Partita IVA", "VAT_NUMBER", "PARTITA_IVA", "VAT")

#define CORVANE_PERSON_ADDRESS_FIELDS(X)                                                                   \
    X(telefono, Text, "TELEFONO", "phone", "Telefono", "PHONE", "TELEFONO")                               \
    X(indirizzo, Text, "INDIRIZZO", "address", "Indirizzo", "ADDRESS", "INDIRIZZO")                       \
    X(cap, Text, "CAP", "postal_code", "CAP", "POSTAL_CODE", "ZIP", "ZIP_CODE", "CAP")                    \
    X(localita, Text, "LOCALITA", "city", "Località", "CITY", "LOCALITA")                                 \
    X(provincia, Text, "PROVINCIA", "province", "Provincia", "PROVINCE", "STATE", "PROVINCIA")            \
    X(nazione, Text, "NAZIONE", "country", "Nazione", "COUNTRY", "NAZIONE")

#define CORVANE_PERSON_CUSTOM_FIELDS(X)                                                                    \
    X(alfpers1, Text, "ALFPERS1", "custom_field_1", "Alf Pers 1", "CUSTOM_FIELD_1", "ALFPERS1")           \
    X(alfpers2, Text, "ALFPERS2", "custom_field_2", "Alf Pers 2", "CUSTOM_FIELD_2", "ALFPERS2")           \
    X(alfpers3, Text, "ALFPERS3", "custom_field_3", "Alf Pers 3", "CUSTOM_FIELD_3", "ALFPERS3")           \
    X(alfpers4, Text, "ALFPERS4", "custom_field_4", "Alf Pers 4", "CUSTOM_FIELD_4", "ALFPERS4")           \
    X(alfpers5, Text, "ALFPERS5", "custom_field_5", "Alf Pers 5", "CUSTOM_FIELD_5", "ALFPERS5")           \
    X(alfpers6, Text, "ALFPERS6", "custom_field_6", "Alf Pers 6", "CUSTOM_FIELD_6", "ALFPERS6")           \
    X(alfpers7, Text, "ALFPERS7", "custom_field_7", "Alf Pers 7", "CUSTOM_FIELD_7", "ALFPERS7")           \
    X(alfpers8, Text, "ALFPERS8", "custom_field_8", "Alf Pers 8", "CUSTOM_FIELD_8", "ALFPERS8")           \
    X(alfpers9, Text, "ALFPERS9", "custom_field_9", "Alf Pers 9", "CUSTOM_FIELD_9", "ALFPERS9")           \
    X(alfpers10, Text, "ALFPERS10", "custom_field_10", "Alf Pers 10", "CUSTOM_FIELD_10", "ALFPERS10")     \
    X(datapers1, Date, "DATAPERS1", "custom_date_1", "Data Pers 1", "CUSTOM_DATE_1", "DATAPERS1")         \
    X(datapers2, Date, "DATAPERS2", "custom_date_2", "Data Pers 2", "CUSTOM_DATE_2", "DATAPERS2")         \
    X(datapers3, Date, "DATAPERS3", "custom_date_3", "Data Pers 3", "CUSTOM_DATE_3", "DATAPERS3")         \
    X(datapers4, Date, "DATAPERS4", "custom_date_4", "Data Pers 4", "CUSTOM_DATE_4", "DATAPERS4")         \
    X(datapers5, Date, "DATAPERS5", "custom_date_5", "Data Pers 5", "CUSTOM_DATE_5", "DATAPERS5")

// Every personal field is optional text, in the models and in the changes alike.
#define CORVANE_PERSON_MEMBER(member, ...) std::optional<QString> member = {};
