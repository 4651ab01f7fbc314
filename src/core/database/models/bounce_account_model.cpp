// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/bounce_account_model.h"

// Maps mailbox rows to models and back through one static list of fields, which pairs members with
// columns and null rules. fromMap, toMap and copyWith all hand their work to that list, so a new
// column needs a struct member and an entry here.
const FieldTable<BounceAccountModel> &BounceAccountModel::fields()
{
    using M = BounceAccountModel;
    using C = ConnectionTestChanges;
    // Built on the first call, then shared. A null Required column makes fromMap throw, as in
    // "AC02_PORTA: expected an integer, got null"; a null flag keeps the struct's default, so a
    // null AC02_SSL_TLS reads as true.
    static const FieldTable<M> table({
        {"id", &M::id, "AC02_ID", FieldKind::Key, FieldRule::WrittenWhenSet, {}, {}, nullptr, &C::id},
        {"nomeConfigurazione", &M::nomeConfigurazione, "AC02_NOME_CONFIGURAZIONE", FieldKind::Text, FieldRule::Required},
        {"email", &M::email, "AC02_EMAIL", FieldKind::Text, FieldRule::Required},
        {"serverImapPop", &M::serverImapPop, "AC02_SERVER_IMAP_POP", FieldKind::Text, FieldRule::Required},
        {"porta", &M::porta, "AC02_PORTA", FieldKind::Number, FieldRule::Required},
        {"username", &M::username, "AC02_USERNAME", FieldKind::Text, FieldRule::Required},
        {"password", &M::password, "AC02_PASSWORD", FieldKind::Text, FieldRule::Required},
        {"tipoProtocollo", &M::tipoProtocollo, "AC02_TIPO_PROTOCOLLO", FieldKind::Text, FieldRule::Required},
        {"sslTls", &M::sslTls, "AC02_SSL_TLS", FieldKind::Flag},
        {"cancellaDopoLettura", &M::cancellaDopoLettura, "AC02_CANCELLA_DOPO_LETTURA", FieldKind::Flag},
        {"verificato", &M::verificato, "AC02_VERIFICATO", FieldKind::Number, FieldRule::Plain, {}, {}, nullptr, &C::verificato},
        {"descErrore", &M::descErrore, "AC02_DESC_ERRORE", FieldKind::Text, FieldRule::Plain, {}, {}, nullptr, &C::descErrore},
        {"cancellaContatto", &M::cancellaContatto, "AC02_CANCELLA_CONTATTO", FieldKind::Flag},
        {"aggiungiBlocklist", &M::aggiungiBlocklist, "AC02_AGGIUNGI_BLOCKLIST", FieldKind::Flag},
    });
    return table;
}

BounceAccountModel BounceAccountModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

DbRow BounceAccountModel::toMap() const
{
    return fields().toMap(*this);
}

// Only the entries with a &C:: member can change. Passing verificato 1 without descErrore leaves
// an earlier error text in place.
BounceAccountModel BounceAccountModel::copyWith(const Changes &changes) const
{
    return fields().copyWith(*this, changes);
}
