// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/account_manager_view.h"

#include "ui/accounts/account_list_pane.h"

#include <QPushButton>

// Joins the list pane, the form column and the buttons into one view. Choosing a row calls
// selectAccount, and the buttons lead to clearForm, deleteSelected, testConnection and save. The
// handlers are matched by position, so their order must stay create, remove, test, save.
// Connections use the view as context and end with it.
AccountManagerView::AccountManagerView(ProviderScope &scope, AccountChecks &checks, DialogPrompts &prompts,
                                       const Layout &layout, QWidget *parent)
    : QWidget(parent)
    , m_scope(scope)
    , m_checks(checks)
    , m_prompts(prompts)
{
    m_list = new AccountListPane(layout.headers, layout.emptyText);
    connect(m_list, &AccountListPane::rowChosen, this, [this](qint64 id) { selectAccount(id); });
    const AccountFormParts::ManagerPanes panes = AccountFormParts::addPanes(this, m_list, layout.listStretch, layout.formStretch);
    m_formTitle = panes.title;
    m_fieldsLayout = panes.fields;
    m_actions = AccountFormParts::makeActions(this, {[this] { clearForm(); }, [this] { return deleteSelected(); },
                                                     [this] { return testConnection(); }, [this] { save(); }});
}
