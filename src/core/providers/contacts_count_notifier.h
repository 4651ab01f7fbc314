// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/contact_dao.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/provider_scope.h"

class ContactsNotifier;

// Contacts and selected contacts per folder, computed again at every state the contacts
// container publishes (a reload, a selection change, also loading and error). Screens use an
// empty map while there is no value.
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
