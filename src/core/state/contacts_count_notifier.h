// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/contact_dao.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

class ContactsNotifier;

// Contacts and selected contacts per folder, computed again whenever the contacts container
// reports changed rows (a write, a selection, a reload asked for from outside), whatever the
// reload gave; a change of folder, search or sort leaves them. Screens use an empty map while
// there is no value.
class ContactsCountNotifier : public StateNotifier<AsyncValue<FolderContactCounts>>
{
    Q_OBJECT
public:
    explicit ContactsCountNotifier(ContactsNotifier &contacts);

    FolderContactCounts countsOrEmpty() const { return state().valueOr({}); }

private:
    void compute();
};

extern const Provider<ContactsCountNotifier> contactsCountProvider;
