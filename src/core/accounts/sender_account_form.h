// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/sender_account_model.h"

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// What the sender account form can show. The six texts hold what the user typed; Security and
// the two region lists are choices that write into the port text.
enum class SenderField { Name, Email, Kind, Server, Port, Security, MailgunRegion, TurboRegion, First, Second };

struct SenderFieldSpec
{
    SenderField field;
    QString label; // already translated where the label is an Italian text
    QString hint = {};
    // Shown as dots until the user asks to see it: passwords, secrets and API keys.
    bool secret = false;
};

// One account kind of the form: its code, its badge label and its own fields, row by row.
struct SenderKindSpec
{
    QString code;
    QString badgeLabel;
    QList<QList<SenderFieldSpec>> rows;
};

// The sender account manager's working state: the texts, the kind and the security, the
// account being edited and the result of its last connection test. It is the one place that
// maps each kind's fields onto the account columns (what the transports read back) and checks
// what was typed.
class SenderAccountForm
{
public:
    // The kinds in the order of the kind list. SendGrid is known to the transports but not
    // offered for new accounts; an account that already is one keeps its kind.
    static QList<SenderKindSpec> offeredKinds();
    // The spec of a kind code compared upper-cased; none for a code no transport knows.
    static std::optional<SenderKindSpec> kindSpec(const QString &code);
    // 0 "Nessuna", 1 "SSL/TLS (es. porta 465)", 2 "STARTTLS (es. porta 587)".
    static QList<QPair<int, QString>> securityOptions();
    // The sender address check: anchored at the start only, case-sensitive.
    static bool isAcceptableEmail(const QString &typed);

    // The kinds the list offers while this form is shown (SendGrid only for a SendGrid account).
    QList<SenderKindSpec> kindChoices() const;
    // The fields of the current kind, common fields first, row by row.
    QList<QList<SenderFieldSpec>> rows() const;

    QString text(SenderField field) const;
    // A change of any text clears a test result: edited credentials must be tested again.
    void setText(SenderField field, const QString &value);
    const QString &kind() const { return m_kind; }
    // An Amazon SES account gets the port 587 when its port is empty.
    void setKind(const QString &code);
    int security() const { return m_security; }
    // SSL/TLS and STARTTLS put their usual port into the port text; none leaves it.
    void setSecurity(int security);
    bool mailgunEurope() const;
    bool turboSmtpEurope() const;
    // Both region lists keep their choice in the port text: "1" for Europe, "0" otherwise.
    void setEurope(bool europe);

    std::optional<qint64> selectedId() const { return m_selectedId; }
    void setSelectedId(std::optional<qint64> id) { m_selectedId = id; }
    int testStatus() const { return m_testStatus; }
    const std::optional<QString> &testError() const { return m_testError; }
    void setTestResult(int status, std::optional<QString> error);

    // Back to a new account: no selection, empty texts, SMTP without security, not tested.
    void clear();
    // The account into the form, its test result last so that loading does not clear it.
    void load(const SenderAccountModel &account);
    // The record by the column rules; the pacing of a loaded account is kept (the form has no
    // fields for it), a new account has none.
    SenderAccountModel toAccount() const;
    // The messages of the shown fields that fail, by field; empty when the form is valid.
    QMap<SenderField, QString> validate() const;

private:
    QMap<SenderField, QString> m_texts;
    QString m_kind = QStringLiteral("SMTP");
    int m_security = 0;
    std::optional<qint64> m_selectedId;
    int m_testStatus = 0;
    std::optional<QString> m_testError;
    bool m_loadedSendGrid = false;
    int m_delayMs = 0;
    int m_hourlyLimit = 0;
};
