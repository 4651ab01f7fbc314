// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/contacts_count_notifier.h"

#include "core/state/contacts_notifier.h"

// Publishes contact counts per folder, read from the database at construction and again on each
// rowsChanged signal of the contacts container. A query that fails replaces the counts with an
// error state, so no exception leaves the slot.
const Provider<ContactsCountNotifier> contactsCountProvider("contactsCountProvider", [](ProviderScope &scope) {
    return std::make_unique<ContactsCountNotifier>(scope.watch(contactsProvider));
});

ContactsCountNotifier::ContactsCountNotifier(ContactsNotifier &contacts)
{
    connect(&contacts, &ContactsNotifier::rowsChanged, this, &ContactsCountNotifier::compute);
    compute();
}

void ContactsCountNotifier::compute()
{
    try {
        setState(AsyncValue<FolderContactCounts>::data(ContactDao().getContactsCountByFolder()));
    } catch (...) {
        setState(AsyncValue<FolderContactCounts>::error(std::current_exception()));
    }
}
