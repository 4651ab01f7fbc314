// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/models/sender_account_model.h"

#include <utility>

// Maps sender accounts to and from database rows, applies changes to a copy, and gives the texts
// under which an account and its connection type are shown. fromMap, toMap and copyWith all go
// through one static table, which also ties some fields to their counterparts in the set of
// changes. The two display helpers use no table.
const FieldTable<SenderAccountModel> &SenderAccountModel::fields()
{
    using M = SenderAccountModel;
    using C = ConnectionTestChanges;
    // Only id, verificato and descErrore end in a pointer into ConnectionTestChanges. The entries
    // are positional, so the empty braces and nullptr before it just hold the places in between.
    static const FieldTable<M> table({
        {"id", &M::id, "AC01_ID", FieldKind::Key, FieldRule::WrittenWhenSet, {}, {}, nullptr, &C::id},
        {"nomeConfigurazione", &M::nomeConfigurazione, "AC01_NOME_CONFIGURAZIONE", FieldKind::Text, FieldRule::Required},
        {"tipoConnessione", &M::tipoConnessione, "AC01_TIPO_CONNESSIONE", FieldKind::Text, FieldRule::Required},
        {"nomeMittente", &M::nomeMittente, "AC01_NOME_MITTENTE"},
        {"emailMittente", &M::emailMittente, "AC01_EMAIL_MITTENTE", FieldKind::Text, FieldRule::Required},
        {"serverSmtp", &M::serverSmtp, "AC01_SERVER_SMTP"},
        {"portaSmtp", &M::portaSmtp, "AC01_PORTA_SMTP", FieldKind::Number},
        {"username", &M::username, "AC01_USERNAME"},
        {"password", &M::password, "AC01_PASSWORD"},
        {"apiKey", &M::apiKey, "AC01_API_KEY"},
        {"sslTls", &M::sslTls, "AC01_SSL_TLS", FieldKind::Number},
        {"ritardoInvioMs", &M::ritardoInvioMs, "AC01_RITARDO_INVIO_MS", FieldKind::Number},
        {"limiteOrario", &M::limiteOrario, "AC01_LIMITE_ORARIO", FieldKind::Number},
        {"verificato", &M::verificato, "AC01_VERIFICATO", FieldKind::Number, FieldRule::Plain, {}, {}, nullptr, &C::verificato},
        {"descErrore", &M::descErrore, "AC01_DESC_ERRORE", FieldKind::Text, FieldRule::Plain, {}, {}, nullptr, &C::descErrore},
    });
    return table;
}

SenderAccountModel SenderAccountModel::fromMap(const DbRow &row)
{
    return fields().fromMap(row);
}

DbRow SenderAccountModel::toMap() const
{
    return fields().toMap(*this);
}

SenderAccountModel SenderAccountModel::copyWith(const Changes &changes) const
{
    return fields().copyWith(*this, changes);
}

QString SenderAccountModel::displayName() const
{
    // Trimming before the test makes a sender name of blanks count as missing, so the
    // configuration name is used. The result is empty when both are blank.
    const QString sender = nomeMittente.value_or(QString()).trimmed();
    return sender.isEmpty() ? nomeConfigurazione.trimmed() : sender;
}

QString SenderAccountModel::formatTipoConnessione(const QString &code)
{
    // Keys must be upper case, as the code is upper-cased before comparing, and labels must stay
    // within Latin-1 because of how they are converted.
    static const std::pair<const char *, const char *> labels[] = {
        {"RELAYMARK", "Relaymark"}, {"SENDQUAY", "Sendquay"},    {"TURBOSMTP", "turboSMTP"},
        {"BREVO", "Brevo"},         {"SENDGRID", "SendGrid"},    {"MAILJET", "Mailjet"},
        {"SMTP2GO", "SMTP2GO"},     {"MAILGUN", "Mailgun"},      {"AMAZON_SES", "Amazon SES"},
        {"MAILTRAP", "Mailtrap"},   {"SMTP", "SMTP Standard"},
    };
    // "smtp" becomes "SMTP" and gives "SMTP Standard".
    const QString upper = code.toUpper();
    for (const auto &[key, label] : labels) {
        if (upper == QLatin1String(key))
            return QString::fromLatin1(label);
    }
    // An unknown code comes back in its original case, not upper-cased.
    return code;
}
