// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/providers/contacts_notifier.h"

#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"

#include <QPointer>

// Holds the contact list for the selected folder, or for all folders, narrowed by the search text,
// and carries out the user's changes to it. Most changes go to the database through m_dao and then
// reload the list, while selection changes write to the database and edit the loaded list in
// place. The notifier follows the navigation state and reloads when the selected folder changes.
// Operations that can create folders also invalidate the folders provider.
const Provider<ContactsNotifier> contactsProvider("contactsProvider", [](ProviderScope &scope) {
    return std::make_unique<ContactsNotifier>(scope);
});

ContactsNotifier::ContactsNotifier(ProviderScope &scope)
    : m_scope(scope)
{
    // Recorded before listening, so that the callback has a folder to compare with and ignores
    // navigation changes that keep it.
    m_followedFolderId = selectedFolderId();
    // Only a change of folder reloads; switching screens with the same folder does not.
    scope.listen<NavigationNotifier>(
        navigationProvider, this,
        [this](NavigationNotifier &navigation) {
            const FolderId folder = navigation.state().selectedFolderId;
            if (folder == m_followedFolderId)
                return;
            m_followedFolderId = folder;
            refreshContacts();
        },
        false);
    refreshContacts();
}

FolderId ContactsNotifier::selectedFolderId() const
{
    return m_scope.read(navigationProvider).state().selectedFolderId;
}

void ContactsNotifier::refreshContacts()
{
    refreshWith([this] { return queryContacts(); });
}

// Runs the same query as queryContacts() off the thread, so the two must choose contacts alike.
// Without a database path it falls back to the ordinary refresh.
QCoro::Task<> ContactsNotifier::refreshContactsInBackground()
{
    const std::optional<QString> path = DbHelper::instance().getDatabasePath();
    if (!path) {
        refreshContacts();
        co_return;
    }
    // The query owns copies of the path, folder and search settings and opens its own connection,
    // so it touches neither this object nor m_dao while it runs elsewhere.
    std::function<QList<ContactModel>()> query = [path = *path, folder = selectedFolderId(), all = m_searchAllFolders,
                                                   search = m_searchQuery] {
        DbConnection db(path);
        return !folder || all ? ContactDao::allContacts(db, search) : ContactDao::contactsByFolder(db, *folder, search);
    };
    co_await refreshOffThread(std::move(query));
}

// With no folder selected the list spans all folders, whatever m_searchAllFolders says.
QList<ContactModel> ContactsNotifier::queryContacts()
{
    const FolderId folder = selectedFolderId();
    return !folder || m_searchAllFolders ? m_dao.getAllContacts(m_searchQuery)
                                         : m_dao.getContactsByFolder(*folder, m_searchQuery);
}

void ContactsNotifier::setSearchQuery(const QString &text)
{
    // A search of only spaces becomes empty, which toggleSelectionAll() takes as no search.
    m_searchQuery = text.trimmed();
    refreshContacts();
}

void ContactsNotifier::setSearchAllFolders(bool all)
{
    if (all == m_searchAllFolders)
        return;
    m_searchAllFolders = all;
    refreshContacts();
}

// A failed write returns false and leaves the list as it was, with no reload.
bool ContactsNotifier::writeThenRefresh(const char *operation, const std::function<void()> &write)
{
    if (!attempt(operation, write))
        return false;
    refreshContacts();
    return true;
}

bool ContactsNotifier::addContact(const ContactModel &contact)
{
    return writeThenRefresh("addContact", [&] { m_dao.insertContact(contact); });
}

bool ContactsNotifier::updateContact(const ContactModel &contact)
{
    return writeThenRefresh("updateContact", [&] { m_dao.updateContact(contact); });
}

void ContactsNotifier::deleteContact(qint64 contactId)
{
    writeThenRefresh("deleteContact", [&] { m_dao.trashOrDeleteContact(contactId); });
}

void ContactsNotifier::deleteSelectedContacts()
{
    writeThenRefresh("deleteSelectedContacts", [&] {
        // Deleting from the trash is final; from anywhere else the selected contacts move to the
        // trash. With no folder selected, the empty folder is passed on to the DAO.
        const FolderId folder = selectedFolderId();
        if (folder == DbHelper::trashFolderId)
            m_dao.deleteSelectedPermanentFromTrash();
        else
            m_dao.trashSelectedContacts(folder);
    });
}

void ContactsNotifier::moveSelectedContactsToFolder(FolderId targetFolderId, FolderId sourceFolderId)
{
    writeThenRefresh("moveSelectedContactsToFolder", [&] {
        // Without a source folder, the folder selected now is used.
        m_dao.moveSelectedToFolder(targetFolderId, sourceFolderId ? sourceFolderId : selectedFolderId());
    });
}

void ContactsNotifier::toggleSelection(qint64 contactId, bool selected)
{
    attempt("toggleSelection", [&] {
        // The database comes first: if this throws, the loaded list is not edited and still shows
        // the old selection. No reload is needed, as only one flag changes.
        m_dao.updateContactSelection(contactId, selected);
        editList([&](QList<ContactModel> &list) {
            for (ContactModel &contact : list) {
                if (contact.id == contactId)
                    contact = contact.copyWith({.selezionato = selected});
            }
        });
    });
}

void ContactsNotifier::toggleSelectionAll(bool selected)
{
    attempt("toggleSelectionAll", [&] {
        const QList<ContactModel> *shown = state().value();
        // Without a search, or with no list loaded, the update covers the folder or all visible
        // contacts directly in the database.
        if (m_searchQuery.isEmpty() || !shown) {
            const FolderId folder = selectedFolderId();
            if (!folder || m_searchAllFolders)
                m_dao.updateSelectionAllVisibleContacts(selected);
            else
                m_dao.updateSelectionInFolder(*folder, selected);
        } else {
            // With a search active only the contacts shown may change. If 3 of a folder's 50
            // contacts match, just those 3 ids are written and the other 47 keep their selection.
            QList<qint64> ids;
            for (const ContactModel &contact : *shown) {
                if (contact.id)
                    ids.append(*contact.id);
            }
            m_dao.updateSelectionForContacts(ids, selected);
        }
        editList([&](QList<ContactModel> &list) {
            for (ContactModel &contact : list)
                contact = contact.copyWith({.selezionato = selected});
        });
    });
}

// Selects the shown contacts whose email key is in the set that `fetch` returns, and gives the
// number newly selected. If 5 shown contacts match and 2 were already selected, 3 ids are written
// and 3 is returned.
int ContactsNotifier::selectByEngagement(const char *operation, QSet<QString> (ContactDao::*fetch)())
{
    int newlySelected = 0;
    attempt(operation, [&] {
        const QSet<QString> engaged = (m_dao.*fetch)();
        const QList<ContactModel> *shown = state().value();
        // With no list loaded there is nothing to select, and the result stays 0.
        if (!shown)
            return;
        QList<qint64> ids;
        for (const ContactModel &contact : *shown) {
            if (contact.id && !contact.selezionato && engaged.contains(ContactDao::emailKey(contact.email)))
                ids.append(*contact.id);
        }
        if (!ids.isEmpty())
            m_dao.updateSelectionForContacts(ids, true);
        editList([&](QList<ContactModel> &list) {
            for (ContactModel &contact : list) {
                if (engaged.contains(ContactDao::emailKey(contact.email)))
                    contact = contact.copyWith({.selezionato = true});
            }
        });
        // Set last, so a write that throws earlier still reports 0.
        newlySelected = int(ids.size());
    });
    return newlySelected;
}

int ContactsNotifier::selectClickedContacts()
{
    return selectByEngagement("selectClickedContacts", &ContactDao::getClickedContactEmails);
}

int ContactsNotifier::selectInteractedContacts()
{
    return selectByEngagement("selectInteractedContacts", &ContactDao::getInteractedContactEmails);
}

void ContactsNotifier::restoreContacts(const QList<qint64> &contactIds)
{
    // A restore can create the recovery folder.
    if (attempt("restoreContacts", [&] { m_dao.restoreContactsByIds(contactIds); })) {
        // The contact list reloads first, then the folders are marked stale; after a failed
        // restore neither happens.
        refreshContacts();
        m_scope.invalidate(foldersProvider);
    }
}

void ContactsNotifier::restoreAllFromTrash()
{
    if (attempt("restoreAllFromTrash", [&] { m_dao.restoreAllTrash(); })) {
        refreshContacts();
        m_scope.invalidate(foldersProvider);
    }
}

void ContactsNotifier::emptyTrash()
{
    writeThenRefresh("emptyTrash", [&] { m_dao.emptyTrash(); });
}

void ContactsNotifier::trashContactsByIds(const QList<qint64> &contactIds)
{
    writeThenRefresh("trashContactsByIds", [&] { m_dao.trashContactsByIds(contactIds); });
}

void ContactsNotifier::moveContactsByIdsToBlockList(const QList<qint64> &contactIds)
{
    writeThenRefresh("moveContactsByIdsToBlockList",
                     [&] { m_dao.moveContactsToFolderByIds(contactIds, DbHelper::blockListFolderId); });
}

void ContactsNotifier::updateContactsEmails(const QMap<qint64, QString> &emailsById)
{
    writeThenRefresh("updateContactsEmails", [&] { m_dao.updateContactsEmails(emailsById); });
}

// Not wrapped in attempt(), so an exception from the DAO reaches the caller. The contacts and
// folders are refreshed only if at least one folder resulted.
SplitFolderResult ContactsNotifier::splitFolderIntoSubfolders(int contactsPerPart, const std::optional<QString> &colour,
                                                              const std::optional<QString> &iconKey, qint64 folderId,
                                                              const QString &folderName)
{
    const SplitFolderResult result =
        m_dao.splitFolderIntoSubfolders(contactsPerPart, colour, iconKey, folderId, folderName);
    if (result.folderCount > 0) {
        refreshContacts();
        m_scope.invalidate(foldersProvider);
    }
    return result;
}

BlockListCleaningStats ContactsNotifier::checkBlockListCleaningStats()
{
    return m_dao.checkBlockListMatchesForOtherSelectedContacts();
}

CleanBlockListResult ContactsNotifier::cleanBlockListFromOtherSelectedContacts(bool setOptIn, bool clearSelection)
{
    const CleanBlockListResult result = m_dao.cleanBlockListFromOtherSelectedContacts(setOptIn, clearSelection);
    // Reloads whatever the result says, unlike the split above.
    refreshContacts();
    return result;
}

FolderDuplicatesStats ContactsNotifier::getDuplicatesInFolder(FolderId folderId)
{
    return m_dao.getDuplicatesInFolder(folderId);
}

// Awaits `work` and reloads only if it reports at least one change. The count is returned either
// way.
QCoro::Task<int> ContactsNotifier::reloadWhenChanged(QCoro::Task<int> work)
{
    // This object can be destroyed while the work is awaited; the guarded pointer then turns null
    // and the reload is skipped.
    QPointer<ContactsNotifier> self(this);
    const int count = co_await std::move(work);
    if (self && count > 0)
        refreshContacts();
    co_return count;
}

QCoro::Task<int> ContactsNotifier::deleteDuplicatesInFolder(FolderId folderId)
{
    // Not a coroutine itself: it hands the DAO's task to reloadWhenChanged() and returns that
    // task, which the caller awaits for the count.
    return reloadWhenChanged(m_dao.trashDuplicatesInFolder(folderId));
}

QList<ContactModel> ContactsNotifier::getContactsStartingWith20Letter(FolderId folderId)
{
    return m_dao.getContactsStartingWith20Letter(folderId);
}

QCoro::Task<int> ContactsNotifier::fixContactsStartingWith20Letter(FolderId folderId)
{
    // A count of 0 means nothing was fixed, so the list stays as it is.
    return reloadWhenChanged(m_dao.fixContactsStartingWith20Letter(folderId));
}
