// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/accounts/bounce_account_form.h"

#include "core/accounts/sender_account_form.h"
#include "core/l10n/i18n.h"

// Holds what the bounce mailbox dialog edits and converts it to and from the stored account. load
// fills the form from a row, the setters keep the test result in step with the connection details,
// validate names the fields to correct and toAccount builds the row to save. toAccount checks
// nothing itself, so validate belongs before it.
bool BounceAccountForm::isAcceptableEmail(const QString &typed)
{
    return SenderAccountForm::isAcceptableEmail(typed);
}

void BounceAccountForm::setText(BounceField field, const QString &value)
{
    // Writing the text already held keeps the test result. A field never set reads as empty, so an
    // empty text on a new form is no change either.
    if (m_texts.value(field) == value)
        return;
    m_texts.insert(field, value);
    // The configuration name and the address are not part of the login, so editing them leaves a
    // passed test standing.
    if (field != BounceField::Name && field != BounceField::Email)
        setTestResult(0, std::nullopt);
}

void BounceAccountForm::setSecure(bool secure)
{
    if (m_secure == secure)
        return;
    m_secure = secure;
    setTestResult(0, std::nullopt);
}

void BounceAccountForm::setTestResult(int status, std::optional<QString> error)
{
    m_testStatus = status;
    m_testError = std::move(error);
}

void BounceAccountForm::load(const BounceAccountModel &account)
{
    clear();
    m_selectedId = account.id;
    // Written straight into the map: setText would treat each loaded text as an edit and reset the
    // test result.
    m_texts = {{BounceField::Name, account.nomeConfigurazione},
               {BounceField::Email, account.email},
               {BounceField::Host, account.serverImapPop},
               {BounceField::Port, QString::number(account.porta)},
               {BounceField::Username, account.username},
               {BounceField::Password, account.password}};
    m_secure = account.sslTls;
    deleteAfterReading = account.cancellaDopoLettura;
    deleteContact = account.cancellaContatto;
    addToBlockList = account.aggiungiBlocklist;
    setTestResult(account.verificato, account.descErrore);
}

BounceAccountModel BounceAccountForm::toAccount() const
{
    BounceAccountModel account;
    account.id = m_selectedId;
    account.nomeConfigurazione = text(BounceField::Name).trimmed();
    account.email = text(BounceField::Email).trimmed();
    account.serverImapPop = text(BounceField::Host).trimmed();
    // A text that is no number becomes 0 here: " 995 " gives 995 and "99a" gives 0, which validate
    // reports beforehand.
    account.porta = text(BounceField::Port).trimmed().toLongLong();
    account.username = text(BounceField::Username).trimmed();
    account.password = text(BounceField::Password).trimmed();
    account.tipoProtocollo = QStringLiteral("POP3");
    account.sslTls = m_secure;
    account.cancellaDopoLettura = deleteAfterReading;
    account.verificato = m_testStatus;
    account.descErrore = m_testError;
    account.cancellaContatto = deleteContact;
    account.aggiungiBlocklist = addToBlockList;
    return account;
}

QMap<BounceField, QString> BounceAccountForm::validate() const
{
    const QString required = I18n::tr(QStringLiteral("Obbligatorio"));
    QMap<BounceField, QString> errors;
    for (const BounceField field : {BounceField::Name, BounceField::Email, BounceField::Host, BounceField::Port,
                                    BounceField::Username, BounceField::Password}) {
        // As typed: a field of blanks passes.
        if (text(field).isEmpty())
            errors.insert(field, required);
    }
    // A field already marked as required keeps that message; the format is judged only when
    // something was typed.
    if (!errors.contains(BounceField::Email) && !isAcceptableEmail(text(BounceField::Email)))
        errors.insert(BounceField::Email, I18n::tr(QStringLiteral("Formato email non valido")));
    bool numeric = false;
    // Parsed for the flag alone, and trimmed as toAccount trims it, so both judge the same text.
    text(BounceField::Port).trimmed().toLongLong(&numeric);
    if (!errors.contains(BounceField::Port) && !numeric)
        errors.insert(BounceField::Port, I18n::tr(QStringLiteral("Deve essere numerico")));
    return errors;
}
