// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/bounce_account_model.h"

BounceAccountModel BounceAccountModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    BounceAccountModel a;
    a.id = optInt(row, {"AC02_ID"});
    a.nomeConfigurazione = requiredText(row, {"AC02_NOME_CONFIGURAZIONE"});
    a.email = requiredText(row, {"AC02_EMAIL"});
    a.serverImapPop = requiredText(row, {"AC02_SERVER_IMAP_POP"});
    a.porta = requiredInt(row, {"AC02_PORTA"});
    a.username = requiredText(row, {"AC02_USERNAME"});
    a.password = requiredText(row, {"AC02_PASSWORD"});
    a.tipoProtocollo = requiredText(row, {"AC02_TIPO_PROTOCOLLO"});
    a.sslTls = flag(row, {"AC02_SSL_TLS"}, true);
    a.cancellaDopoLettura = flag(row, {"AC02_CANCELLA_DOPO_LETTURA"}, false);
    a.verificato = int(intOr(row, {"AC02_VERIFICATO"}, 0));
    a.descErrore = optText(row, {"AC02_DESC_ERRORE"});
    a.cancellaContatto = flag(row, {"AC02_CANCELLA_CONTATTO"}, false);
    a.aggiungiBlocklist = flag(row, {"AC02_AGGIUNGI_BLOCKLIST"}, false);
    return a;
}

DbRow BounceAccountModel::toMap() const
{
    using RowValues::value;
    DbRow row;
    if (id)
        row.insert("AC02_ID", qlonglong(*id));
    row.insert("AC02_NOME_CONFIGURAZIONE", nomeConfigurazione);
    row.insert("AC02_EMAIL", email);
    row.insert("AC02_SERVER_IMAP_POP", serverImapPop);
    row.insert("AC02_PORTA", qlonglong(porta));
    row.insert("AC02_USERNAME", username);
    row.insert("AC02_PASSWORD", password);
    row.insert("AC02_TIPO_PROTOCOLLO", tipoProtocollo);
    row.insert("AC02_SSL_TLS", value(sslTls));
    row.insert("AC02_CANCELLA_DOPO_LETTURA", value(cancellaDopoLettura));
    row.insert("AC02_VERIFICATO", qlonglong(verificato));
    row.insert("AC02_DESC_ERRORE", value(descErrore));
    row.insert("AC02_CANCELLA_CONTATTO", value(cancellaContatto));
    row.insert("AC02_AGGIUNGI_BLOCKLIST", value(aggiungiBlocklist));
    return row;
}

BounceAccountModel BounceAccountModel::copyWith(const Changes &changes) const
{
    BounceAccountModel a = *this;
    a.id = changes.id ? changes.id : id;
    a.verificato = changes.verificato.value_or(verificato);
    a.descErrore = changes.descErrore ? changes.descErrore : descErrore;
    return a;
}
