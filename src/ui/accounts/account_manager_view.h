// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/accounts/account_form_parts.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

class AccountChecks;
class AccountListPane;
class DialogPrompts;
class ProviderScope;
class QLabel;
class QPushButton;
class QVBoxLayout;

// What both account managers are: the accounts table on the left, the form on the right under
// its title, and the actions new, delete, test and save, wired to the manager's own handlers.
// A manager reads and writes its accounts only through its container in the scope; the outside
// work goes through the injected checks, the questions through the prompts.
class AccountManagerView : public QWidget
{
    Q_OBJECT
public:
    // The buttons of the frame's action row, in order: new, delete, test, save.
    QList<QWidget *> actions() const { return m_actions.all(); }
    AccountListPane *list() const { return m_list; }
    QLabel *formTitle() const { return m_formTitle; }
    QPushButton *deleteButton() const { return m_actions.remove; }

    virtual void selectAccount(qint64 id) = 0;
    virtual void clearForm() = 0;
    virtual void save() = 0;
    virtual QCoro::Task<> deleteSelected() = 0;
    virtual QCoro::Task<> testConnection() = 0;

protected:
    struct Layout
    {
        QStringList headers;
        QString emptyText;
        int listStretch;
        int formStretch;
    };
    AccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts, const Layout &layout,
                       QWidget *parent);

    ProviderScope &m_scope;
    AccountChecks &m_checks;
    DialogPrompts &m_prompts;
    AccountListPane *m_list = nullptr;
    QLabel *m_formTitle = nullptr;
    // The column under the form's title, in a scroll area, that the manager fills with its fields.
    QVBoxLayout *m_fieldsLayout = nullptr;
    AccountFormParts::ManagerActions m_actions{};
};
