// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/contacts_notifier.h"

#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"

#include <QPointer>

// Publishes the contact list as ids, a selected count and a revision; full records are fetched on
// demand. List reads share one query built from folder, search and sort, and a generation counter
// lets only the newest read publish. Short lists are read on the spot, long ones off the thread.
// Writes go through the DAO and then read the list again or, for selection changes, patch the
// shown listing. m_rowsChanged is set before either and cleared on announcement, so rowsChanged
// follows the new state.
const Provider<ContactsNotifier> contactsProvider("contactsProvider", [](ProviderScope &scope) {
    return std::make_unique<ContactsNotifier>(scope);
});

ContactsNotifier::ContactsNotifier(ProviderScope &scope)
    : m_scope(scope)
{
    // Recorded before listening starts, so the first navigation change is compared with the folder
    // the initial reload shows.
    m_followedFolderId = selectedFolderId();
    // Only a change of folder reloads; switching screens with the same folder does not.
    scope.listen<NavigationNotifier>(
        navigationProvider, this,
        [this](NavigationNotifier &navigation) {
            const FolderId folder = navigation.state().selectedFolderId;
            if (folder == m_followedFolderId)
                return;
            m_followedFolderId = folder;
            reload();
        },
        false);
    reload();
}

FolderId ContactsNotifier::selectedFolderId() const
{
    return m_scope.read(navigationProvider).state().selectedFolderId;
}

ContactListQuery ContactsNotifier::listQuery() const
{
    const FolderId folder = selectedFolderId();
    // While searching all folders the query carries no folder, whatever navigation has selected.
    return {.folderId = m_searchAllFolders ? std::nullopt : folder,
            .search = m_searchQuery,
            .sortKey = m_sortKey,
            .ascending = m_sortAscending};
}

int ContactsNotifier::selectedCount() const
{
    const ContactListing *shown = state().value();
    return shown ? shown->selectedCount : 0;
}

void ContactsNotifier::publish(ContactIdList list)
{
    // The revision grows with each listing, so two listings with equal ids and counts can still be
    // told apart.
    setState(AsyncValue<ContactListing>::data({std::move(list.ids), list.selectedCount, ++m_revision}));
    announceChangedRows();
}

void ContactsNotifier::fail(std::exception_ptr failure)
{
    setState(AsyncValue<ContactListing>::error(std::move(failure)));
    announceChangedRows();
}

void ContactsNotifier::announceChangedRows()
{
    // Listeners of the state just set may have disposed of this object, so that is checked before
    // emitting.
    if (!m_rowsChanged || isDisposed())
        return;
    // Cleared before the signal, so a slot that starts another read does not make the same change
    // be announced twice.
    m_rowsChanged = false;
    Q_EMIT rowsChanged();
}

void ContactsNotifier::publishChangedRows(const std::function<void(ContactListing &)> &edit)
{
    // The change is announced even when no listing is shown, as after a failed read; only the edit
    // is skipped then.
    m_rowsChanged = true;
    if (const ContactListing *shown = state().value()) {
        ContactListing next = *shown;
        edit(next);
        next.revision = ++m_revision;
        setState(AsyncValue<ContactListing>::data(std::move(next)));
    }
    announceChangedRows();
}

void ContactsNotifier::refreshContacts()
{
    // If a newer read overtakes this one, the flag stays set and the newer read makes the
    // announcement.
    m_rowsChanged = true;
    readList();
}

void ContactsNotifier::readList()
{
    if (isDisposed())
        return;
    // Taking a new generation makes a background read still under way stale, so its result is
    // dropped when it arrives.
    const quint64 generation = ++m_generation;
    if (!state().hasValue())
        setState(AsyncValue<ContactListing>::loading());
    // Publishing the loading state can run listeners that dispose of this object or start another
    // read, so both are checked again before querying.
    if (isDisposed() || generation != m_generation)
        return;
    try {
        ContactIdList list = ContactDao::listedIds(m_dao.db(), listQuery());
        if (generation == m_generation)
            publish(std::move(list));
    } catch (...) {
        if (generation == m_generation)
            fail(std::current_exception());
    }
}

void ContactsNotifier::reload()
{
    bool isLong = false;
    try {
        // The size of the list is asked for first: up to readAtOnceUpTo rows it is read at once,
        // above that in the background. A failure here leaves isLong false and so picks the direct
        // read.
        isLong = ContactDao::scopeSize(m_dao.db(), listQuery()) > readAtOnceUpTo;
    } catch (...) {
        // The read itself meets the failure and shows it.
    }
    if (!isLong) {
        readList();
        return;
    }
    // Nobody awaits it: the read keeps every failure in the list's state.
    QCoro::Task<> reading = readListInBackground();
    Q_UNUSED(reading);
}

QCoro::Task<> ContactsNotifier::refreshContactsInBackground()
{
    m_rowsChanged = true;
    return readListInBackground();
}

QCoro::Task<> ContactsNotifier::readListInBackground()
{
    std::shared_ptr<DbReadConnections> connections;
    try {
        // Without a database path, or once disposed, no read connections are fetched and readList
        // takes over on the calling thread; it returns at once when the object is disposed.
        if (DbHelper::instance().getDatabasePath() && !isDisposed())
            connections = DbHelper::instance().readConnections();
    } catch (...) {
        // Read on the spot, which meets the failure and shows it.
    }
    if (!connections) {
        readList();
        co_return;
    }
    const quint64 generation = ++m_generation;
    // Marks the background read whose result is awaited. It goes back to 0 only when that read
    // ends while still current, so an overtaken read does not clear the mark of a later one.
    m_readingGeneration = generation;
    if (!state().hasValue())
        setState(AsyncValue<ContactListing>::loading());
    QPointer<ContactsNotifier> self(this);
    // self must be tested first: after the wait the notifier may be gone, and the other two
    // conditions read its members.
    const auto current = [&] { return self && !isDisposed() && generation == m_generation; };
    if (!current())
        co_return;
    // The connections and the request are captured by value on this thread, so the worker uses no
    // member of the notifier, which may change or disappear meanwhile.
    std::function<ContactIdList()> query = [connections = std::move(connections), request = listQuery()] {
        return connections->read([&](DbConnection &db) { return ContactDao::listedIds(db, request); });
    };
    std::optional<ContactIdList> list;
    // The exception is kept aside so that one check after the wait covers both outcomes; the
    // failure of an outdated read is dropped like its result.
    std::exception_ptr failure;
    try {
        list = co_await awaitOffThread(std::move(query));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!current())
        co_return;
    m_readingGeneration = 0;
    if (list)
        publish(std::move(*list));
    else
        fail(failure);
}

void ContactsNotifier::setSort(const std::optional<QString> &key, bool ascending)
{
    if (key == m_sortKey && ascending == m_sortAscending)
        return;
    m_sortKey = key;
    m_sortAscending = ascending;
    reload();
}

template<typename T>
T ContactsNotifier::read(const char *operation, const std::function<T()> &work)
{
    // Value-initialised, so a failed read returns an empty result, such as an empty list.
    T result{};
    attempt(operation, [&] { result = work(); });
    return result;
}

QList<ContactModel> ContactsNotifier::contactsByIds(const QList<qint64> &ids)
{
    return read<QList<ContactModel>>("contactsByIds", [&] { return ContactDao::contactsByIds(m_dao.db(), ids); });
}

QList<ContactModel> ContactsNotifier::listedContacts(bool selectedOnly)
{
    return read<QList<ContactModel>>("listedContacts",
                                     [&] { return ContactDao::listedContacts(m_dao.db(), listQuery(), selectedOnly); });
}

std::optional<ContactModel> ContactsNotifier::contactById(qint64 id)
{
    const QList<ContactModel> found = contactsByIds({id});
    return found.isEmpty() ? std::nullopt : std::optional<ContactModel>(found.first());
}

void ContactsNotifier::setSearchQuery(const QString &text)
{
    // Text made only of spaces becomes empty, which toggleSelectionAll treats as no search.
    m_searchQuery = text.trimmed();
    reload();
}

void ContactsNotifier::setSearchAllFolders(bool all)
{
    if (all == m_searchAllFolders)
        return;
    m_searchAllFolders = all;
    reload();
}

bool ContactsNotifier::writeThenRefresh(const char *operation, const std::function<void()> &write)
{
    if (!attempt(operation, write))
        return false;
    // Reached only after a successful write; a failed one returns false and leaves the shown list
    // alone.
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
        const FolderId folder = selectedFolderId();
        // Inside the trash the deletion is permanent; anywhere else the selected contacts go to
        // the trash first.
        if (folder == DbHelper::trashFolderId)
            m_dao.deleteSelectedPermanentFromTrash();
        else
            m_dao.trashSelectedContacts(folder);
    });
}

void ContactsNotifier::moveSelectedContactsToFolder(FolderId targetFolderId, FolderId sourceFolderId)
{
    writeThenRefresh("moveSelectedContactsToFolder", [&] {
        // An absent source means the folder selected in navigation. The test is for presence, not
        // for a non-zero id.
        m_dao.moveSelectedToFolder(targetFolderId, sourceFolderId ? sourceFolderId : selectedFolderId());
    });
}

void ContactsNotifier::toggleSelection(qint64 contactId, bool selected)
{
    attempt("toggleSelection", [&] {
        // The shown count moves only when the write touched a row and the contact is in the list.
        // With 4 selected, deselecting a listed contact gives 3; if no row was touched it stays 4.
        const bool changed = m_dao.updateContactSelection(contactId, selected) > 0;
        publishChangedRows([&](ContactListing &listing) {
            if (changed && listing.ids.contains(contactId))
                listing.selectedCount += selected ? 1 : -1;
        });
    });
}

void ContactsNotifier::toggleSelectionAll(bool selected)
{
    attempt("toggleSelectionAll", [&] {
        const ContactListing *shown = state().value();
        // With a search active only the contacts it lists are changed. Otherwise the write covers
        // the selected folder, or the wider set when there is no folder or all folders are
        // searched.
        if (m_searchQuery.isEmpty() || !shown) {
            const FolderId folder = selectedFolderId();
            if (!folder || m_searchAllFolders)
                m_dao.updateSelectionAllVisibleContacts(selected);
            else
                m_dao.updateSelectionInFolder(*folder, selected);
        } else {
            m_dao.updateSelectionForContacts(shown->ids, selected);
        }
        // The count is set outright because the listed contacts now share one value: 200 listed
        // ids give 200 or 0.
        publishChangedRows([&](ContactListing &listing) { listing.selectedCount = selected ? int(listing.ids.size()) : 0; });
    });
}

int ContactsNotifier::selectByEngagement(const char *operation, QSet<QString> (ContactDao::*fetch)())
{
    int newlySelected = 0;
    attempt(operation, [&] {
        // Without a shown list there is nothing to choose from, so the result stays 0 and the
        // database is not touched.
        if (!state().hasValue())
            return;
        const QSet<QString> engaged = (m_dao.*fetch)();
        // Only listed contacts that are not selected yet are taken, so their number can simply be
        // added: with 10 selected and 3 found the count becomes 13 and the method returns 3.
        const QList<qint64> ids = ContactDao::listedUnselectedWithAddressIn(m_dao.db(), listQuery(), engaged);
        if (!ids.isEmpty())
            m_dao.updateSelectionForContacts(ids, true);
        newlySelected = int(ids.size());
        publishChangedRows([&](ContactListing &listing) { listing.selectedCount += newlySelected; });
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
        // The contact list is read again before the folders provider is invalidated, and both
        // happen only after a successful restore.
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

SplitFolderResult ContactsNotifier::splitFolderIntoSubfolders(int contactsPerPart, const std::optional<QString> &colour,
                                                              const std::optional<QString> &iconKey, qint64 folderId,
                                                              const QString &folderName)
{
    // The split does not run through attempt, so an exception from the DAO reaches the caller. The
    // lists are reloaded only when at least one folder was created.
    const SplitFolderResult result =
        m_dao.splitFolderIntoSubfolders(contactsPerPart, colour, iconKey, folderId, folderName);
    if (result.folderCount > 0) {
        refreshContacts();
        m_scope.invalidate(foldersProvider);
    }
    return result;
}

QCoro::Task<BlockListCleaningStats> ContactsNotifier::checkBlockListCleaningStats()
{
    // Without a database path the check runs at once through the notifier's own DAO. Otherwise it
    // runs off the thread on a read connection, and its function captures nothing of the notifier.
    if (!DbHelper::instance().getDatabasePath())
        co_return m_dao.checkBlockListMatchesForOtherSelectedContacts();
    std::function<BlockListCleaningStats()> check = [connections = DbHelper::instance().readConnections()] {
        return connections->read([](DbConnection &db) { return ContactDao::blockListMatchesForOtherSelected(db); });
    };
    co_return co_await awaitOffThread(std::move(check));
}

CleanBlockListResult ContactsNotifier::cleanBlockListFromOtherSelectedContacts(bool setOptIn, bool clearSelection)
{
    const CleanBlockListResult result = m_dao.cleanBlockListFromOtherSelectedContacts(setOptIn, clearSelection);
    // The list is read again whatever the result says, even when nothing was cleaned.
    refreshContacts();
    return result;
}

FolderDuplicatesStats ContactsNotifier::getDuplicatesInFolder(FolderId folderId)
{
    return m_dao.getDuplicatesInFolder(folderId);
}

QCoro::Task<int> ContactsNotifier::reloadWhenChanged(QCoro::Task<int> work)
{
    // The notifier may be destroyed while the work runs. The caller still gets the count then, but
    // the refresh is skipped, as it is when the count is zero.
    QPointer<ContactsNotifier> self(this);
    const int count = co_await std::move(work);
    if (self && count > 0)
        refreshContacts();
    co_return count;
}

QCoro::Task<int> ContactsNotifier::deleteDuplicatesInFolder(FolderId folderId)
{
    return reloadWhenChanged(m_dao.trashDuplicatesInFolder(folderId));
}

QList<ContactModel> ContactsNotifier::getContactsStartingWith20Letter(FolderId folderId)
{
    return m_dao.getContactsStartingWith20Letter(folderId);
}

QCoro::Task<int> ContactsNotifier::fixContactsStartingWith20Letter(FolderId folderId)
{
    // As with deleting duplicates, the caller awaits the count, and the list is refreshed before
    // it is delivered.
    return reloadWhenChanged(m_dao.fixContactsStartingWith20Letter(folderId));
}
