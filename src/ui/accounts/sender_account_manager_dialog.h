// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/accounts/sender_account_form.h"
#include "ui/accounts/account_form_parts.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

class AccountChecks;
class AccountListPane;
class DialogPrompts;
class CustomAlertDialog;
class ProviderScope;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The sender account manager: the accounts table on the left, the form of the selected (or a
// new) account on the right, and the actions new, delete, test and save. It reads and writes
// the accounts only through the sender accounts container; the connection test goes through
// the injected checks.
class SenderAccountManagerView : public QWidget
{
    Q_OBJECT
public:
    SenderAccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {1000, 600}; }
    // The buttons of the frame's action row, in order: new, delete, test, save.
    QList<QWidget *> actions() const;

    const SenderAccountForm &form() const { return m_form; }
    AccountListPane *list() const { return m_list; }
    // The text field of a shown field, or null.
    QLineEdit *textField(SenderField field) const;
    // The list of a shown choice (kind, security, region), or null.
    QComboBox *choice(SenderField field) const;
    QLabel *errorLabel(SenderField field) const;
    QLabel *formTitle() const { return m_formTitle; }
    QPushButton *deleteButton() const { return m_actions.remove; }

    void selectAccount(qint64 id);
    void clearForm();
    void save();
    QCoro::Task<> deleteSelected();
    QCoro::Task<> testConnection();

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

    ProviderScope &m_scope;
    AccountChecks &m_checks;
    DialogPrompts &m_prompts;
    SenderAccountForm m_form;
    QMap<SenderField, QString> m_errors;
    bool m_passwordHidden = true;
    bool m_keyHidden = true; // an API key in the first field

    AccountListPane *m_list = nullptr;
    QLabel *m_formTitle = nullptr;
    QWidget *m_fieldsHost = nullptr;
    QVBoxLayout *m_fieldsLayout = nullptr;
    QMap<SenderField, FieldWidgets> m_fields;
    AccountFormParts::ManagerActions m_actions{};
};

// Opens the manager as a modal dialog that Escape and its close button close (a click outside
// does not); the caller does not wait for it.
// Opens the manager over `parent`'s window; completes when it closes.
QCoro::Task<> showSenderAccountManager(ProviderScope &scope, AccountChecks &checks, QWidget *parent);
