// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/accounts/sender_account_form.h"

#include "core/l10n/i18n.h"

#include <QRegularExpression>

namespace {

using F = SenderField;

// Provider credential labels are the providers' own words and stay untranslated.
const QString kApiKey = QStringLiteral("API Key");

// Describes the fields each sender kind needs and keeps the state of the form that edits them. The
// table in allKinds drives the rest: rows takes the current kind's fields from it, validate walks
// those rows, and load uses it to settle the kind code. Server, Port, First and Second are shared
// slots whose meaning depends on the kind, for example a Mailgun domain in Server or a region
// choice in Port. toAccount and load must stay mirror images of each other, since a saved account
// comes back through load.
QList<QList<SenderFieldSpec>> apiKeyOnly()
{
    return {{{F::First, kApiKey, {}, true}}};
}

// Built anew on each call, so the translated labels are looked up at the time of the call. The
// order counts: it is the order of the kind list, and rows falls back on the first entry.
QList<SenderKindSpec> allKinds()
{
    const QString port = I18n::tr(QStringLiteral("Porta"));
    const QString region = I18n::tr(QStringLiteral("Regione"));
    // Each inner list is one row of the form, so the SMTP entry puts security and port side by
    // side on its second row. The last value of a field, where given, marks it as a secret.
    return {
        {QStringLiteral("SMTP"), QStringLiteral("SMTP Standard"),
         {{{F::Server, I18n::tr(QStringLiteral("Host SMTP")), QStringLiteral("smtp.example.com")}},
          {{F::Security, I18n::tr(QStringLiteral("Sicurezza (TLS/SSL)"))}, {F::Port, port, QStringLiteral("587")}},
          {{F::First, I18n::tr(QStringLiteral("Username SMTP"))}},
          {{F::Second, I18n::tr(QStringLiteral("Password")), {}, true}}}},
        {QStringLiteral("RELAYMARK"), QStringLiteral("Relaymark"), apiKeyOnly()},
        {QStringLiteral("SENDQUAY"), QStringLiteral("Sendquay"), apiKeyOnly()},
        {QStringLiteral("TURBOSMTP"), QStringLiteral("turboSMTP"),
         {{{F::TurboRegion, region}},
          {{F::First, QStringLiteral("Consumer Key"), {}, true}},
          {{F::Second, QStringLiteral("Consumer Secret"), {}, true}}}},
        {QStringLiteral("BREVO"), QStringLiteral("Brevo"), apiKeyOnly()},
        {QStringLiteral("MAILJET"), QStringLiteral("Mailjet"),
         {{{F::First, kApiKey, {}, true}}, {{F::Second, QStringLiteral("Secret Key"), {}, true}}}},
        {QStringLiteral("SMTP2GO"), QStringLiteral("SMTP2GO"), apiKeyOnly()},
        {QStringLiteral("MAILGUN"), QStringLiteral("Mailgun"),
         {{{F::Server, I18n::tr(QStringLiteral("Dominio Mailgun")), I18n::tr(QStringLiteral("es. mg.tuodominio.it"))},
           {F::MailgunRegion, region}},
          {{F::First, kApiKey, {}, true}}}},
        {QStringLiteral("AMAZON_SES"), QStringLiteral("Amazon SES"),
         {{{F::Server, I18n::tr(QStringLiteral("Host Server SES")), QStringLiteral("email-smtp.eu-west-1.amazonaws.com")},
           {F::Port, port, QStringLiteral("587")}},
          {{F::First, I18n::tr(QStringLiteral("Username SMTP SES"))}},
          {{F::Second, I18n::tr(QStringLiteral("Password SMTP SES")), {}, true}}}},
        {QStringLiteral("MAILTRAP"), QStringLiteral("Mailtrap"), apiKeyOnly()},
        {QStringLiteral("SENDGRID"), QStringLiteral("SendGrid"), apiKeyOnly()},
    };
}

const QString kSendGrid = QStringLiteral("SENDGRID");

// Shared by validate and toAccount, so a port text that passes the check is also the one that gets
// stored: " 587 " gives 587, while "58x" and an empty text give none.
std::optional<qint64> integer(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}

QList<SenderKindSpec> SenderAccountForm::offeredKinds()
{
    QList<SenderKindSpec> kinds = allKinds();
    kinds.removeIf([](const SenderKindSpec &spec) { return spec.code == kSendGrid; });
    return kinds;
}

std::optional<SenderKindSpec> SenderAccountForm::kindSpec(const QString &code)
{
    // Only the argument is folded, so the codes in the table must be upper-case. The spec returned
    // carries the table's spelling, which load takes over.
    const QString upper = code.toUpper();
    for (const SenderKindSpec &spec : allKinds()) {
        if (spec.code == upper)
            return spec;
    }
    return std::nullopt;
}

QList<QPair<int, QString>> SenderAccountForm::securityOptions()
{
    return {{0, I18n::tr(QStringLiteral("Nessuna"))},
            {1, I18n::tr(QStringLiteral("SSL/TLS (es. porta 465)"))},
            {2, I18n::tr(QStringLiteral("STARTTLS (es. porta 587)"))}};
}

bool SenderAccountForm::isAcceptableEmail(const QString &typed)
{
    // "+-/" is a range: it lets "," and "-" through as well.
    static const QRegularExpression pattern(
        QStringLiteral("^[a-zA-Z0-9.a-zA-Z0-9.!#$%&'*+-/=?^_`{|}~]+@[a-zA-Z0-9-]+\\.[a-zA-Z]+"));
    return pattern.match(typed).hasMatch();
}

QList<SenderKindSpec> SenderAccountForm::kindChoices() const
{
    QList<SenderKindSpec> kinds = offeredKinds();
    // The flag is set by load and not touched by setKind, so the user can switch to another kind
    // and still go back. The dereference relies on SendGrid staying in allKinds.
    if (m_loadedSendGrid)
        kinds.append(*kindSpec(kSendGrid));
    return kinds;
}

QList<QList<SenderFieldSpec>> SenderAccountForm::rows() const
{
    QList<QList<SenderFieldSpec>> rows{
        {{F::Name, I18n::tr(QStringLiteral("Nome Identificativo")), I18n::tr(QStringLiteral("Es. Newsletter Info"))}},
        {{F::Email, I18n::tr(QStringLiteral("Email Mittente")), I18n::tr(QStringLiteral("es. newsletter@tuodominio.it"))}},
        {{F::Kind, I18n::tr(QStringLiteral("Tipo Connessione"))}},
    };
    // A code missing from the table shows the fields of SMTP, the first entry.
    rows += kindSpec(m_kind).value_or(allKinds().first()).rows;
    return rows;
}

QString SenderAccountForm::text(SenderField field) const
{
    return m_texts.value(field);
}

void SenderAccountForm::setText(SenderField field, const QString &value)
{
    // Repeating the same text is no edit and keeps the test result; a field never set counts as
    // empty.
    if (m_texts.value(field) == value)
        return;
    m_texts.insert(field, value);
    setTestResult(0, std::nullopt);
}

void SenderAccountForm::setKind(const QString &code)
{
    m_kind = code;
    // Only an empty port is filled, so a port typed before, such as 2587, survives the change of
    // kind.
    if (code == QLatin1String("AMAZON_SES") && text(F::Port).isEmpty())
        setText(F::Port, QStringLiteral("587"));
}

void SenderAccountForm::setSecurity(int security)
{
    m_security = security;
    // Goes through setText, so moving from port 587 to 465 also clears the test result, while a
    // port that already fits leaves it alone.
    if (security == 1)
        setText(F::Port, QStringLiteral("465"));
    else if (security == 2)
        setText(F::Port, QStringLiteral("587"));
}

bool SenderAccountForm::mailgunEurope() const
{
    // Two spellings count as Europe here: "1", which setEurope writes, and "EU" in either case.
    const QString port = text(F::Port).trimmed();
    return port == QLatin1String("1") || port.compare(QLatin1String("EU"), Qt::CaseInsensitive) == 0;
}

bool SenderAccountForm::turboSmtpEurope() const
{
    return text(F::Port).trimmed() == QLatin1String("1");
}

void SenderAccountForm::setEurope(bool europe)
{
    // A digit is used so that the choice survives saving: "1" becomes port 1 in toAccount, and
    // load turns it back into "1", which both region getters read as Europe.
    setText(F::Port, europe ? QStringLiteral("1") : QStringLiteral("0"));
}

void SenderAccountForm::setTestResult(int status, std::optional<QString> error)
{
    m_testStatus = status;
    m_testError = std::move(error);
}

void SenderAccountForm::clear()
{
    *this = SenderAccountForm();
}

void SenderAccountForm::load(const SenderAccountModel &account)
{
    // Starts from a fresh form so that nothing of the account shown before remains, in particular
    // its SendGrid flag, pacing and test result.
    clear();
    m_selectedId = account.id;
    m_texts.insert(F::Name, account.nomeConfigurazione);
    const std::optional<SenderKindSpec> spec = kindSpec(account.tipoConnessione);
    // The stored code is replaced by the table's spelling, so "brevo" becomes "BREVO" and the
    // exact comparisons elsewhere work. An unknown code is loaded as SMTP.
    m_kind = spec ? spec->code : QStringLiteral("SMTP");
    m_loadedSendGrid = m_kind == kSendGrid;
    m_texts.insert(F::Email, account.emailMittente);
    m_texts.insert(F::Server, account.serverSmtp.value_or(QString()));
    // A missing port becomes an empty text, not "0", so that validate can ask for it where the
    // kind shows a port.
    m_texts.insert(F::Port, account.portaSmtp ? QString::number(*account.portaSmtp) : QString());
    // The user name and the API key share one text. The key is consulted only when the user name
    // column is null.
    m_texts.insert(F::First, account.username.value_or(account.apiKey.value_or(QString())));
    m_texts.insert(F::Second, account.password.value_or(QString()));
    m_security = account.sslTls;
    m_delayMs = account.ritardoInvioMs;
    m_hourlyLimit = account.limiteOrario;
    setTestResult(account.verificato, account.descErrore);
}

SenderAccountModel SenderAccountForm::toAccount() const
{
    SenderAccountModel account;
    account.id = m_selectedId;
    account.nomeConfigurazione = text(F::Name).trimmed();
    account.tipoConnessione = m_kind;
    // The form has no field for a separate sender name, so the configuration name serves as both.
    account.nomeMittente = account.nomeConfigurazione;
    account.emailMittente = text(F::Email).trimmed();
    const QString server = text(F::Server).trimmed();
    // An empty server is stored as null, which load turns back into an empty text.
    account.serverSmtp = server.isEmpty() ? std::nullopt : std::optional<QString>(server);
    account.portaSmtp = integer(text(F::Port));
    account.username = text(F::First).trimmed();
    // The same text goes into both columns, so that it is found in either one; for kinds with just
    // an API key, the user name column holds that key too.
    account.apiKey = account.username;
    account.password = text(F::Second).trimmed();
    account.sslTls = m_security;
    account.ritardoInvioMs = m_delayMs;
    account.limiteOrario = m_hourlyLimit;
    account.verificato = m_testStatus;
    account.descErrore = m_testError;
    return account;
}

QMap<SenderField, QString> SenderAccountForm::validate() const
{
    const QString required = I18n::tr(QStringLiteral("Campo obbligatorio"));
    QMap<SenderField, QString> errors;
    // Only the rows of the current kind are walked, so texts left over from another kind are not
    // judged: a Brevo account is never asked for the host typed while SMTP was chosen.
    for (const QList<SenderFieldSpec> &row : rows()) {
        for (const SenderFieldSpec &spec : row) {
            const QString typed = text(spec.field);
            const bool blank = typed.trimmed().isEmpty();
            switch (spec.field) {
            case F::Name:
                if (typed.isEmpty())
                    errors.insert(spec.field, required);
                break;
            case F::Email:
                if (blank)
                    errors.insert(spec.field, required);
                else if (!isAcceptableEmail(typed))
                    errors.insert(spec.field, I18n::tr(QStringLiteral("Formato email non valido")));
                break;
            case F::Server:
                // The slot is named after what the kind keeps in it: an SES host, a Mailgun domain
                // or a plain SMTP host.
                if (blank)
                    errors.insert(spec.field, m_kind == QLatin1String("AMAZON_SES")
                                                  ? I18n::tr(QStringLiteral("Host SES obbligatorio"))
                                              : m_kind == QLatin1String("MAILGUN")
                                                  ? I18n::tr(QStringLiteral("Dominio obbligatorio"))
                                                  : I18n::tr(QStringLiteral("Host obbligatorio")));
                break;
            case F::Port:
                if (blank)
                    errors.insert(spec.field, I18n::tr(QStringLiteral("Porta obbligatoria")));
                else if (!integer(typed))
                    errors.insert(spec.field, I18n::tr(QStringLiteral("Solo numeri")));
                break;
            case F::First:
            case F::Second:
                if (blank)
                    errors.insert(spec.field, required);
                break;
            // Kind, security and the region lists are choices with no text of their own to check.
            // Kinds with a region list show no port field, so an unset region raises no error and
            // reads as outside Europe.
            default:
                break;
            }
        }
    }
    return errors;
}
