// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/models/contact_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <array>
#include <optional>

class CampaignStarter;
class DbConnection;
class DbHelper;

// Which contacts a new campaign goes to.
enum class CampaignRecipientsMode { wholeFolder, selectedInFolder, selectedInDatabase };

// What the contacts screen hands to the wizard: its folder and the contacts selected in its list.
struct CampaignAudience
{
    QList<ContactModel> selectedContacts;
    std::optional<qint64> folderId; // null, -2 or a user folder; below 1 counts as no folder

    bool hasFolder() const { return folderId && *folderId >= 1; }
};

struct RecipientCount
{
    int valid = 0;
    int excluded = 0;
    bool operator==(const RecipientCount &) const = default;
};

// The valid and excluded contacts of each of the three choices.
struct RecipientCounts
{
    std::array<RecipientCount, 3> byMode{};
    const RecipientCount &of(CampaignRecipientsMode mode) const { return byMode[std::size_t(mode)]; }
};

// The recipient rules of a launch: who the candidates of a choice are and which of them receive.
// The launch and the counts apply them in SQL over the contacts table; the rule below is the same
// one for the wizard's own list of selected contacts.
namespace CampaignRecipients {

// The addresses of the block-list and new-removals folders, trimmed and lower-cased.
QSet<QString> blockedAddresses(DbConnection &db);
// Not in the trash, block list or new removals, opt-in on (a NULL opt-in reads as on, as
// everywhere else a contact is read) and an address outside the blocked ones.
bool isValid(const ContactModel &contact, const QSet<QString> &blocked);
RecipientCounts count(DbConnection &db, const CampaignAudience &audience);

}

// Everything the wizard has gathered when the user launches.
struct CampaignLaunchRequest
{
    QString name;    // trimmed
    QString subject; // trimmed
    QString html;
    qint64 senderId = 0;
    std::optional<qint64> groupId;      // an existing group
    std::optional<QString> newGroupName; // a group to create (trimmed, not empty); wins over groupId
    bool trackReads = true;
    bool trackClicks = true;
    bool trackingOnlyWithConsent = false;
    CampaignRecipientsMode mode = CampaignRecipientsMode::wholeFolder;
    CampaignAudience audience;
    std::optional<QDateTime> scheduledAt; // none: at once
    QDateTime now;
};

struct CampaignLaunchResult
{
    std::optional<qint64> campaignId; // none: no valid recipient, nothing written
    int recipients = 0;
};

// One row of GC01_GRUPPI_CAMPAGNE.
struct CampaignGroupRow
{
    qint64 id = 0;
    std::optional<QString> nome;
    QString dataCreazione;
    bool operator==(const CampaignGroupRow &) const = default;
};

// What the campaign wizard reads and writes; the application's is CampaignLauncher.
class CampaignLaunchSource
{
public:
    virtual ~CampaignLaunchSource() = default;

    // The counts of the three choices, read off the event loop.
    virtual QCoro::Task<RecipientCounts> countRecipients(CampaignAudience audience) = 0;
    // Groups by name, as SQLite orders bytes. Throws on a database error.
    virtual QList<CampaignGroupRow> campaignGroups() = 0;
    // Why the sender account refuses this HTML (a Brevo account and inline pictures); none when
    // it does not, or when that cannot be read (the send loop decides then).
    virtual std::optional<QString> inlineImagesRefusal(std::optional<qint64> senderId, const QString &html) = 0;
    // Freezes the campaign, then starts an immediate one. Throws when a write fails (nothing
    // stays written then).
    virtual QCoro::Task<CampaignLaunchResult> launch(CampaignLaunchRequest request) = 0;
};

// Writes a new campaign and starts it. The message copy, the new group, the campaign row and the
// frozen recipients go in one transaction on a connection of its own, off the event loop: a
// launch that fails at any write leaves nothing behind, and a large folder never holds the window.
class CampaignLauncher : public CampaignLaunchSource
{
public:
    CampaignLauncher(DbHelper &database, CampaignStarter &sending);

    QCoro::Task<RecipientCounts> countRecipients(CampaignAudience audience) override;
    QList<CampaignGroupRow> campaignGroups() override;
    // Whether the sender account refuses this HTML (a Brevo account and inline pictures). A
    // missing account or a failed read count as not refused: the send loop decides then.
    bool isBlockedForInlineImages(std::optional<qint64> senderId, const QString &html);
    std::optional<QString> inlineImagesRefusal(std::optional<qint64> senderId, const QString &html) override;
    QCoro::Task<CampaignLaunchResult> launch(CampaignLaunchRequest request) override;

    // The writes of a launch, in one transaction on `db`.
    static CampaignLaunchResult freeze(DbConnection &db, const CampaignLaunchRequest &request);

private:
    QString databasePath() const;

    DbHelper &m_database;
    CampaignStarter &m_sending;
};
