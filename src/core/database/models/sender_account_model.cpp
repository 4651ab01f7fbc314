// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/sender_account_model.h"

#include <utility>

using RowValues::value;

SenderAccountModel SenderAccountModel::fromMap(const DbRow &row)
{
    using namespace RowValues;
    SenderAccountModel a;
    a.id = optInt(row, {"AC01_ID"});
    a.nomeConfigurazione = requiredText(row, {"AC01_NOME_CONFIGURAZIONE"});
    a.tipoConnessione = requiredText(row, {"AC01_TIPO_CONNESSIONE"});
    a.nomeMittente = optText(row, {"AC01_NOME_MITTENTE"});
    a.emailMittente = requiredText(row, {"AC01_EMAIL_MITTENTE"});
    a.serverSmtp = optText(row, {"AC01_SERVER_SMTP"});
    a.portaSmtp = optInt(row, {"AC01_PORTA_SMTP"});
    a.username = optText(row, {"AC01_USERNAME"});
    a.password = optText(row, {"AC01_PASSWORD"});
    a.apiKey = optText(row, {"AC01_API_KEY"});
    a.sslTls = int(intOr(row, {"AC01_SSL_TLS"}, 0));
    a.ritardoInvioMs = int(intOr(row, {"AC01_RITARDO_INVIO_MS"}, 0));
    a.limiteOrario = int(intOr(row, {"AC01_LIMITE_ORARIO"}, 0));
    a.verificato = int(intOr(row, {"AC01_VERIFICATO"}, 0));
    a.descErrore = optText(row, {"AC01_DESC_ERRORE"});
    return a;
}

DbRow SenderAccountModel::toMap() const
{
    DbRow row;
    if (id)
        row.insert("AC01_ID", qlonglong(*id));
    row.insert("AC01_NOME_CONFIGURAZIONE", nomeConfigurazione);
    row.insert("AC01_TIPO_CONNESSIONE", tipoConnessione);
    row.insert("AC01_NOME_MITTENTE", value(nomeMittente));
    row.insert("AC01_EMAIL_MITTENTE", emailMittente);
    row.insert("AC01_SERVER_SMTP", value(serverSmtp));
    row.insert("AC01_PORTA_SMTP", value(portaSmtp));
    row.insert("AC01_USERNAME", value(username));
    row.insert("AC01_PASSWORD", value(password));
    row.insert("AC01_API_KEY", value(apiKey));
    row.insert("AC01_SSL_TLS", qlonglong(sslTls));
    row.insert("AC01_RITARDO_INVIO_MS", qlonglong(ritardoInvioMs));
    row.insert("AC01_LIMITE_ORARIO", qlonglong(limiteOrario));
    row.insert("AC01_VERIFICATO", qlonglong(verificato));
    row.insert("AC01_DESC_ERRORE", value(descErrore));
    return row;
}

SenderAccountModel SenderAccountModel::copyWith(const Changes &changes) const
{
    SenderAccountModel a = *this;
    a.id = changes.id ? changes.id : id;
    a.verificato = changes.verificato.value_or(verificato);
    a.descErrore = changes.descErrore ? changes.descErrore : descErrore;
    return a;
}

QString SenderAccountModel::displayName() const
{
    const QString sender = nomeMittente.value_or(QString()).trimmed();
    return sender.isEmpty() ? nomeConfigurazione.trimmed() : sender;
}

QString SenderAccountModel::formatTipoConnessione(const QString &code)
{
    static const std::pair<const char *, const char *> labels[] = {
        {"RELAYMARK", "Relaymark"}, {"SENDQUAY", "Sendquay"},    {"TURBOSMTP", "turboSMTP"},
        {"BREVO", "Brevo"},         {"SENDGRID", "SendGrid"},    {"MAILJET", "Mailjet"},
        {"SMTP2GO", "SMTP2GO"},     {"MAILGUN", "Mailgun"},      {"AMAZON_SES", "Amazon SES"},
        {"MAILTRAP", "Mailtrap"},   {"SMTP", "SMTP Standard"},
    };
    const QString upper = code.toUpper();
    for (const auto &[key, label] : labels) {
        if (upper == QLatin1String(key))
            return QString::fromLatin1(label);
    }
    return code;
}
