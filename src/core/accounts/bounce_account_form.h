// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/bounce_account_model.h"

#include <QMap>
#include <QString>
#include <optional>

enum class BounceField { Name, Email, Host, Port, Username, Password };

// The bounce account manager's working state: the six texts, the switches, the mailbox being
// edited and the result of its last login test. A change to how the mailbox is reached (host,
// port, user, password, TLS) clears that result, so a mailbox is read only once it was tested
// as it now stands.
class BounceAccountForm
{
public:
    // The form's address check: anchored at the start only, case-sensitive.
    static bool isAcceptableEmail(const QString &typed);

    QString text(BounceField field) const { return m_texts.value(field); }
    void setText(BounceField field, const QString &value);
    bool secure() const { return m_secure; }
    void setSecure(bool secure);

    bool deleteAfterReading = false;
    bool deleteContact = false;
    bool addToBlockList = false;

    std::optional<qint64> selectedId() const { return m_selectedId; }
    int testStatus() const { return m_testStatus; }
    const std::optional<QString> &testError() const { return m_testError; }
    void setTestResult(int status, std::optional<QString> error);

    // A new mailbox: empty texts, TLS on, the three handling switches off, not tested.
    void clear() { *this = BounceAccountForm(); }
    void load(const BounceAccountModel &account);
    // The row: texts trimmed (the password too), the port as a number, protocol POP3.
    BounceAccountModel toAccount() const;
    // The messages of the fields that fail, by field; empty when the form is valid.
    QMap<BounceField, QString> validate() const;

private:
    QMap<BounceField, QString> m_texts;
    bool m_secure = true;
    std::optional<qint64> m_selectedId;
    int m_testStatus = 0;
    std::optional<QString> m_testError;
};
