// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/accounts/sender_account_form.h"
#include "ui/accounts/account_manager_view.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

// The sender account manager: the accounts table on the left, the form of the selected (or a
// new) account on the right, and the actions new, delete, test and save. The connection test
// sends through the injected checks.
class SenderAccountManagerView : public AccountManagerView
{
    Q_OBJECT
public:
    SenderAccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {1000, 600}; }

    const SenderAccountForm &form() const { return m_form; }
    // The text field of a shown field, or null.
    QLineEdit *textField(SenderField field) const;
    // The list of a shown choice (kind, security, region), or null.
    QComboBox *choice(SenderField field) const;
    QLabel *errorLabel(SenderField field) const;

    void selectAccount(qint64 id) override;
    void clearForm() override;
    void save() override;
    QCoro::Task<> deleteSelected() override;
    QCoro::Task<> testConnection() override;

private:
    struct FieldWidgets
    {
        QWidget *control = nullptr;
        QLabel *error = nullptr;
    };

    void renderList();
    void renderState();
    void rebuildFields();
    QWidget *buildField(const SenderFieldSpec &spec);
    QComboBox *buildChoice(const SenderFieldSpec &spec);
    QLineEdit *buildText(const SenderFieldSpec &spec);
    // Puts the form's texts into the fields, without passing them back as edits.
    void syncTexts();
    bool validateShown();

    SenderAccountForm m_form;
    QMap<SenderField, QString> m_errors;
    bool m_passwordHidden = true;
    bool m_keyHidden = true; // an API key in the first field

    QMap<SenderField, FieldWidgets> m_fields;
};

// Opens the manager as a modal dialog over `parent`'s window that Escape and its close button
// close (a click outside does not); completes when it closes.
QCoro::Task<> showSenderAccountManager(ProviderScope &scope, AccountChecks &checks, QWidget *parent);
