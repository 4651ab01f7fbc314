// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/database/models/contact_model.h"
#include "core/database/models/contact_stats.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>

// What the contacts screen lists: a folder's contacts (none: every contact outside the trash and
// the block list; 0: those without a folder), narrowed to the contacts whose first name, surname,
// address or company holds `search` in any case (compared lower-cased by Unicode's rules; empty
// keeps them all), in the order of a grid column. The sort key is looked up among the grid's
// columns and only the store's own column names reach the SQL; a key naming no sortable column
// (the tag, an unknown stored key) keeps the list's order: by surname then first name in a
// folder, by id in all contacts.
struct ContactListQuery
{
    std::optional<qint64> folderId;
    QString search;
    std::optional<QString> sortKey;
    bool ascending = true;
    bool operator==(const ContactListQuery &) const = default;
};

// The ids a listing holds in its order, and how many of them are selected.
struct ContactIdList
{
    QList<qint64> ids;
    int selectedCount = 0;
};

// The one place where contacts (CO01_CONTATTI) are read and changed. Every bulk change is one
// set-based statement, or a few of them, with every value bound. The connection is fetched
// from the DbHelper anew for each operation.
class ContactDao
{
public:
    // Rows per statement for long id lists; rows per transaction of the address repair.
    static constexpr int idChunkSize = DbConnection::maxIdsPerStatement;
    static constexpr int repairBatchSize = 500;

    explicit ContactDao(DbHelper &helper = DbHelper::instance()) : m_helper(helper) {}

    // Folds case exactly as SQLite's LOWER does (ASCII letters only). A value that C++ binds
    // for comparison with LOWER(column) must be folded this way, or non-ASCII addresses never
    // match.
    static QString sqlLower(const QString &text);
    // The form in which the engagement sets hold addresses: trimmed and lower-cased by Unicode
    // rules (which also covers what LOWER folded in SQL). Callers comparing contacts with those
    // sets fold the contact's address with this same function.
    static QString emailKey(const QString &email);

    // --- Lists and counts
    // Ordered by surname then first name; folder 0 means the contacts with no folder.
    QList<ContactModel> getContactsByFolder(qint64 folderId, const QString &search = {});
    // Every contact outside the trash and the block list, in id order.
    QList<ContactModel> getAllContacts(const QString &search = {});
    // The screen's listing read through a given connection (a worker thread's own): its ids
    // only, in one pass; its contacts in order (all of them, or the selected ones only).
    // Ties under the sort keep the list's order, in both directions.
    static ContactIdList listedIds(DbConnection &db, const ContactListQuery &query);
    static QList<ContactModel> listedContacts(DbConnection &db, const ContactListQuery &query, bool selectedOnly = false);
    // The listed contacts not selected yet whose address, in emailKey form, is in `keys`.
    static QList<qint64> listedUnselectedWithAddressIn(DbConnection &db, const ContactListQuery &query,
                                                       const QSet<QString> &keys);
    // How many contacts the listing's folder (or all) holds before the search narrows it.
    static int scopeSize(DbConnection &db, const ContactListQuery &query);
    // The contacts with these ids in the order given; ids with no row are left out.
    static QList<ContactModel> contactsByIds(DbConnection &db, const QList<qint64> &ids);
    FolderContactCounts getContactsCountByFolder();

    // --- Single contacts
    qint64 insertContact(const ContactModel &contact);
    // Writes every column but the GUID, which never changes after the insert.
    int updateContact(const ContactModel &contact);
    // 1 when the mark changed, 0 when it already was so or there is no such contact.
    int updateContactSelection(qint64 contactId, bool selected);
    // Deletes a contact already in the trash, trashes any other; 0 for an unknown id.
    int trashOrDeleteContact(qint64 contactId);

    // --- Selection in bulk
    int updateSelectionAllVisibleContacts(bool selected);
    int updateSelectionInFolder(qint64 folderId, bool selected);
    // The whole list changes or nothing does (one transaction, however long the list).
    int updateSelectionForContacts(const QList<qint64> &contactIds, bool selected);

    // --- Trash, restore and delete
    // None: every folder but the trash (the block list included); 0: the no-folder rows.
    int trashSelectedContacts(FolderId folderId);
    int deleteSelectedPermanentFromTrash();
    // Chunks of idChunkSize ids, one statement each, not one transaction: a failing chunk
    // leaves the earlier ones applied.
    void trashContactsByIds(const QList<qint64> &contactIds);
    // Back to the previous folder when it is still valid, otherwise into the recovery folder
    // (created when first needed). All or nothing.
    int restoreContactsByIds(const QList<qint64> &contactIds);
    int restoreAllTrash();
    int emptyTrash();

    // --- Moves
    // Target 0 or none: no folder; -1: trash move; -3: block-list move (opt-in off); else a
    // plain move. Source none: every selected contact outside trash and block list.
    int moveSelectedToFolder(FolderId targetFolderId, FolderId sourceFolderId);
    // A plain move in chunks of idChunkSize, even to the block list (opt-in untouched).
    void moveContactsToFolderByIds(const QList<qint64> &contactIds, qint64 folderId);

    // --- Block-list cleaning (against the other selected contacts with an address)
    BlockListCleaningStats checkBlockListMatchesForOtherSelectedContacts();
    // The same check through a given connection (a worker's read connection).
    static BlockListCleaningStats blockListMatchesForOtherSelected(DbConnection &db);
    CleanBlockListResult cleanBlockListFromOtherSelectedContacts(bool setOptIn, bool deselect);

    // --- Recipients who clicked, or who opened or clicked, in any campaign (emailKey form)
    QSet<QString> getClickedContactEmails();
    QSet<QString> getInteractedContactEmails();

    // --- Bulk edits and bounces
    // One transaction; addresses are stored exactly as passed.
    void updateContactsEmails(const QMap<qint64, QString> &emailsById);
    void handleBounceContact(bool addToBlockList, bool deleteContact, const QString &bouncedEmail);

    // --- Folder maintenance
    // Divides the folder's own contacts into numbered sub-folders, in one transaction.
    // Throws std::invalid_argument when contactsPerPart is below 1.
    SplitFolderResult splitFolderIntoSubfolders(int contactsPerPart, const std::optional<QString> &colour,
                                                const std::optional<QString> &iconKey, qint64 folderId,
                                                const QString &folderName);
    // Scope none: every contact outside trash and block list; otherwise exactly that folder.
    FolderDuplicatesStats getDuplicatesInFolder(FolderId folderId);
    // Keeps the lowest id of each duplicated address; the rest go to the trash, or are deleted
    // when the scope is the trash. Works in chunks and lets the event loop run between them;
    // a failing chunk leaves the earlier ones applied. The DAO object may go away while the
    // task runs: the task holds only the DbHelper.
    QCoro::Task<int> trashDuplicatesInFolder(FolderId folderId);
    // Addresses that begin, once trimmed, with "20" and a letter (a leftover "%20").
    QList<ContactModel> getContactsStartingWith20Letter(FolderId folderId);
    // Drops that "20", repairBatchSize contacts per transaction, yielding between batches.
    QCoro::Task<int> fixContactsStartingWith20Letter(FolderId folderId);

    // The connection the operations above use (the interface thread's).
    DbConnection &db() { return m_helper.database(); }

private:
    int restoreWhere(DbConnection &db, const DbStatementText &condition);
    static qint64 ensureRestoredFolder(DbConnection &db);

    DbHelper &m_helper;
};
