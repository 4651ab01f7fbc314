// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/daos/contact_dao.h"
#include "core/providers/list_notifier.h"
#include "core/providers/provider_scope.h"

// The contacts list of the contacts screen: the selected folder's contacts (or every contact
// outside the trash and the block list), filtered by the search text. Follows the folder
// selected in the navigation state. Writes go through the contact store and reload the list.
//
// Failures: the list mutators and the selection toggles report a failed write through
// operationFailed and leave the list as it was; the engagement selections give 0; the
// list-maintenance operations throw to the caller.
class ContactsNotifier : public ListNotifier<ContactModel>
{
    Q_OBJECT
public:
    explicit ContactsNotifier(ProviderScope &scope);

    const QString &searchQuery() const { return m_searchQuery; }
    bool searchAllFolders() const { return m_searchAllFolders; }

    void refreshContacts();
    // The same reload read on a worker thread: a list of many thousand contacts (after a large
    // import) never holds the window. Without a database file it reads on the spot.
    QCoro::Task<> refreshContactsInBackground();
    // Kept trimmed; blanks only mean no search.
    void setSearchQuery(const QString &text);
    void setSearchAllFolders(bool all);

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
    BlockListCleaningStats checkBlockListCleaningStats();
    CleanBlockListResult cleanBlockListFromOtherSelectedContacts(bool setOptIn, bool clearSelection);
    FolderDuplicatesStats getDuplicatesInFolder(FolderId folderId);
    QCoro::Task<int> deleteDuplicatesInFolder(FolderId folderId);
    QList<ContactModel> getContactsStartingWith20Letter(FolderId folderId);
    QCoro::Task<int> fixContactsStartingWith20Letter(FolderId folderId);

private:
    FolderId selectedFolderId() const;
    QList<ContactModel> queryContacts();
    // Runs a swallowed-error write; reloads only when it succeeded.
    bool writeThenRefresh(const char *operation, const std::function<void()> &write);
    int selectByEngagement(const char *operation, QSet<QString> (ContactDao::*fetch)());
    // Awaits a store job that reports how many contacts it changed; reloads when any did.
    QCoro::Task<int> reloadWhenChanged(QCoro::Task<int> work);

    ProviderScope &m_scope;
    ContactDao m_dao;
    QString m_searchQuery;
    bool m_searchAllFolders = false;
    FolderId m_followedFolderId;
};

extern const Provider<ContactsNotifier> contactsProvider;
