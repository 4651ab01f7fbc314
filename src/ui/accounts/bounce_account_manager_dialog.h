// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/accounts/bounce_account_form.h"
#include "ui/accounts/account_manager_view.h"

#include <QCoroTask>
#include <QMap>
#include <QWidget>

class BusySpinner;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The bounce account manager: the POP3 mailboxes on the left, the form on the right, the
// actions new, delete, test and save, and "Controlla bounce", which runs the bounce processing
// at once and shows its progress. The login test and the run go through the injected checks.
class BounceAccountManagerView : public AccountManagerView
{
    Q_OBJECT
public:
    BounceAccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {1000, 560}; }
    // The run button with its status text, for the leading end of the frame's action row.
    QWidget *runArea() const { return m_runArea; }

    const BounceAccountForm &form() const { return m_form; }
    QLineEdit *textField(BounceField field) const { return m_texts.value(field); }
    QLabel *errorLabel(BounceField field) const { return m_errors.value(field); }
    QCheckBox *secureSwitch() const { return m_secure; }
    QLabel *statusLabel() const { return m_status; }
    QPushButton *runButton() const { return m_run; }

    void selectAccount(qint64 id) override;
    void clearForm() override;
    void save() override;
    QCoro::Task<> deleteSelected() override;
    QCoro::Task<> testConnection() override;
    QCoro::Task<> checkBounces();

private:
    void renderList();
    void renderState();
    // The form's values into the widgets, without passing them back as edits.
    void syncWidgets();
    bool validateShown();
    void setStatus(const QString &text);

    BounceAccountForm m_form;
    bool m_passwordHidden = true;
    bool m_processing = false;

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
};

// Opens the manager over `parent`'s window; completes when it closes.
QCoro::Task<> showBounceAccountManager(ProviderScope &scope, AccountChecks &checks, QWidget *parent);
