// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/contact_dao.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <QCoroTask>

// What the contacts screen lists: the contacts' ids in the grid's order and how many of them are
// selected. The revision changes at every publish: the rows behind the same ids may have
// changed (an edit, a selection), so a reader drops the rows it read before.
struct ContactListing
{
    QList<qint64> ids;
    int selectedCount = 0;
    quint64 revision = 0;
};

// The contacts list of the contacts screen: the selected folder's contacts (or every contact
// outside the trash and the block list), filtered by the search text, in the order of the
// grid's sort column. Follows the folder selected in the navigation state. Holds the ids only;
// the rows are read by id as they are shown. Writes go through the contact store and reload
// the list.
//
// Failures: the list mutators and the selection toggles report a failed write through
// operationFailed and leave the list as it was; the readers of rows report and give none; the
// engagement selections give 0; the list-maintenance operations throw to the caller.
class ContactsNotifier : public StateNotifier<AsyncValue<ContactListing>>
{
    Q_OBJECT
public:
    explicit ContactsNotifier(ProviderScope &scope);

    const QString &searchQuery() const { return m_searchQuery; }
    bool searchAllFolders() const { return m_searchAllFolders; }
    // What the list holds now, as the store is asked for it.
    ContactListQuery listQuery() const;
    // 0 while no list is held.
    int selectedCount() const;

    // Reloads the list after its rows changed in the store. While a list is shown it stays on
    // screen during the query. Only the latest reload publishes (a newer one, in the foreground
    // or not, drops an older one's result); a failure becomes the error state. Either way
    // rowsChanged follows.
    void refreshContacts();
    // The same reload read on a worker thread through a kept read connection, so a long list
    // (a large folder, all contacts, after an import) never holds the window. Without a
    // database file it reads on the spot.
    QCoro::Task<> refreshContactsInBackground();
    // Whether the latest reload is still being read on a worker.
    bool isReading() const { return m_readingGeneration == m_generation; }
    // A change of folder, search or sort reads lists longer than this on a worker: shorter ones
    // are read at once, so the screen never shows the previous list for a moment.
    static constexpr int readAtOnceUpTo = 5000;
    // Kept trimmed; blanks only mean no search.
    void setSearchQuery(const QString &text);
    void setSearchAllFolders(bool all);
    // The grid's sort column (a grid key; none keeps the list's own order).
    void setSort(const std::optional<QString> &key, bool ascending);

    // The rows of the listed contacts: some by id, in the order given (ids with no row left
    // out); all of them or the selected ones in the list's order; one by id.
    QList<ContactModel> contactsByIds(const QList<qint64> &ids);
    QList<ContactModel> listedContacts(bool selectedOnly = false);
    std::optional<ContactModel> contactById(qint64 id);

    // Each gives whether the contact was stored (a failure is also reported through
    // operationFailed), so a form can stay open with what the user typed.
    bool addContact(const ContactModel &contact);
    bool updateContact(const ContactModel &contact);
    void deleteContact(qint64 contactId);
    // Deletes for good in the trash; elsewhere moves the selected contacts to the trash.
    void deleteSelectedContacts();
    // Without a source, the folder selected in the navigation state.
    void moveSelectedContactsToFolder(FolderId targetFolderId, FolderId sourceFolderId = std::nullopt);
    void toggleSelection(qint64 contactId, bool selected);
    void toggleSelectionAll(bool selected);
    // Selects the listed contacts who clicked (or opened or clicked) in any campaign; returns how
    // many were not selected before.
    int selectClickedContacts();
    int selectInteractedContacts();
    void restoreContacts(const QList<qint64> &contactIds);
    void restoreAllFromTrash();
    void emptyTrash();
    void trashContactsByIds(const QList<qint64> &contactIds);
    void moveContactsByIdsToBlockList(const QList<qint64> &contactIds);
    void updateContactsEmails(const QMap<qint64, QString> &emailsById);

    SplitFolderResult splitFolderIntoSubfolders(int contactsPerPart, const std::optional<QString> &colour,
                                                const std::optional<QString> &iconKey, qint64 folderId,
                                                const QString &folderName);
    // Read on a worker thread through a kept read connection, so a long list never holds the
    // window (on the spot without a database file). What the read throws reaches the caller.
    QCoro::Task<BlockListCleaningStats> checkBlockListCleaningStats();
    CleanBlockListResult cleanBlockListFromOtherSelectedContacts(bool setOptIn, bool clearSelection);
    FolderDuplicatesStats getDuplicatesInFolder(FolderId folderId);
    QCoro::Task<int> deleteDuplicatesInFolder(FolderId folderId);
    QList<ContactModel> getContactsStartingWith20Letter(FolderId folderId);
    QCoro::Task<int> fixContactsStartingWith20Letter(FolderId folderId);

Q_SIGNALS:
    // Rows in the store changed (a write through this container, a selection, a reload asked
    // for from outside): emitted once the list that follows is published or has failed, and
    // not after a change of folder, search or sort alone.
    void rowsChanged();

private:
    FolderId selectedFolderId() const;
    // After a change of what is listed: at once or on a worker, by the length of the list.
    void reload();
    // The list read at once or on a worker; the public refreshes add the news of changed rows.
    void readList();
    QCoro::Task<> readListInBackground();
    void publish(ContactIdList list);
    void fail(std::exception_ptr failure);
    // Emits rowsChanged when rows changed since the last emission.
    void announceChangedRows();
    // The shown list with some of its rows changed in the store (not its ids).
    void publishChangedRows(const std::function<void(ContactListing &)> &edit);
    // A read that reports its failure and gives nothing.
    template<typename T>
    T read(const char *operation, const std::function<T()> &work);
    // Runs a swallowed-error write; reloads only when it succeeded.
    bool writeThenRefresh(const char *operation, const std::function<void()> &write);
    int selectByEngagement(const char *operation, QSet<QString> (ContactDao::*fetch)());
    // Awaits a store job that reports how many contacts it changed; reloads when any did.
    QCoro::Task<int> reloadWhenChanged(QCoro::Task<int> work);

    ProviderScope &m_scope;
    ContactDao m_dao;
    QString m_searchQuery;
    bool m_searchAllFolders = false;
    std::optional<QString> m_sortKey;
    bool m_sortAscending = true;
    FolderId m_followedFolderId;
    quint64 m_generation = 0;
    // The generation whose list a worker reads; none (0) when no read is on.
    quint64 m_readingGeneration = 0;
    quint64 m_revision = 0;
    // Rows changed since the last rowsChanged.
    bool m_rowsChanged = false;
};

extern const Provider<ContactsNotifier> contactsProvider;
