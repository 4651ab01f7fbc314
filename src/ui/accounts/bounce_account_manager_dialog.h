// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/accounts/bounce_account_form.h"
#include "ui/accounts/account_form_parts.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

class AccountChecks;
class AccountListPane;
class DialogPrompts;
class BusySpinner;
class CustomAlertDialog;
class ProviderScope;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The bounce account manager: the POP3 mailboxes on the left, the form on the right, the
// actions new, delete, test and save, and "Controlla bounce", which runs the bounce processing
// at once and shows its progress. Mailboxes are read and written only through the bounce
// accounts container; the login test and the run go through the injected checks.
class BounceAccountManagerView : public QWidget
{
    Q_OBJECT
public:
    BounceAccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {1000, 560}; }
    // The run button with its status text, for the leading end of the frame's action row.
    QWidget *runArea() const { return m_runArea; }
    // The buttons of the right end of the action row: new, delete, test, save.
    QList<QWidget *> actions() const;

    const BounceAccountForm &form() const { return m_form; }
    AccountListPane *list() const { return m_list; }
    QLineEdit *textField(BounceField field) const { return m_texts.value(field); }
    QLabel *errorLabel(BounceField field) const { return m_errors.value(field); }
    QCheckBox *secureSwitch() const { return m_secure; }
    QLabel *statusLabel() const { return m_status; }
    QLabel *formTitle() const { return m_formTitle; }
    QPushButton *runButton() const { return m_run; }
    QPushButton *deleteButton() const { return m_actions.remove; }

    void selectAccount(qint64 id);
    void clearForm();
    void save();
    QCoro::Task<> deleteSelected();
    QCoro::Task<> testConnection();
    QCoro::Task<> checkBounces();

private:
    void renderList();
    void renderState();
    // The form's values into the widgets, without passing them back as edits.
    void syncWidgets();
    bool validateShown();
    void setStatus(const QString &text);

    ProviderScope &m_scope;
    AccountChecks &m_checks;
    DialogPrompts &m_prompts;
    BounceAccountForm m_form;
    bool m_passwordHidden = true;
    bool m_processing = false;

    AccountListPane *m_list = nullptr;
    QLabel *m_formTitle = nullptr;
    QMap<BounceField, QLineEdit *> m_texts;
    QMap<BounceField, QLabel *> m_errors;
    QCheckBox *m_secure = nullptr;
    QCheckBox *m_deleteAfterReading = nullptr;
    QCheckBox *m_deleteContact = nullptr;
    QCheckBox *m_addToBlockList = nullptr;
    QWidget *m_runArea = nullptr;
    QPushButton *m_run = nullptr;
    BusySpinner *m_runSpinner = nullptr;
    QLabel *m_status = nullptr;
    AccountFormParts::ManagerActions m_actions{};
};

// Opens the manager over `parent`'s window; completes when it closes.
QCoro::Task<> showBounceAccountManager(ProviderScope &scope, AccountChecks &checks, QWidget *parent);
