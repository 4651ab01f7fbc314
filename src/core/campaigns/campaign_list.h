// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_launch.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class DbConnection;
class DbHelper;

// One campaign as the campaigns screen lists it, with its recipients counted. Its message's body
// is not part of it: the list is read every 3 seconds, the body only when a dialog shows it.
struct CampaignRow
{
    qint64 id = 0;
    std::optional<QString> guid;
    QString nomeCampagna;
    std::optional<qint64> idGruppo;
    std::optional<QString> nomeGruppo;
    std::optional<QString> dataProgrammata;
    QString stato;
    std::optional<QString> dataInizio;
    std::optional<QString> dataFine;
    QString oggetto;
    qint64 messaggioId = 0;
    std::optional<qint64> idMittente;
    std::optional<QString> emailMittente;
    std::optional<QString> nomeMittente;
    int inviati = 0;
    std::optional<int> letture; // none without recipient rows
    std::optional<int> click;
    int falliti = 0;
    int totali = 0;
    bool operator==(const CampaignRow &) const = default;
};

// The figures of one campaign's side panel.
struct CampaignFigures
{
    int totalSent = 0;
    int totalFailed = 0;
    int totalQueued = 0;
    int totalOpened = 0;
    int totalClicked = 0;
    bool operator==(const CampaignFigures &) const = default;
};

struct CampaignDetails
{
    CampaignRow row;
    CampaignFigures figures;
};

// The figures of one group's side panel, summed from the listed rows.
struct GroupDetails
{
    qint64 id = 0;
    std::optional<QString> nome;
    int campaignsCount = 0;
    int totalSent = 0;
    int totalOpened = 0;
    int totalClicked = 0;
    int totalFailed = 0;
    bool operator==(const GroupDetails &) const = default;
};

// A saved message offered by the edit dialog.
struct SavedMessageChoice
{
    qint64 id = 0;
    QString nome;
    std::optional<QString> oggetto;
    std::optional<QString> dataModifica;
};

// A sender account offered by the edit dialog.
struct SenderChoice
{
    qint64 id = 0;
    QString nomeConfigurazione;
    QString emailMittente;
    bool verified = false;
};

// What an edit of a campaign in progress writes.
struct CampaignEdit
{
    qint64 campaignId = 0;
    qint64 messageId = 0;
    QString name;
    QString subject;
    QString html;
    std::optional<qint64> senderId; // none: the campaign keeps its account
};

// A saved message's stored content, as the edit dialog takes it over the campaign's own.
struct CampaignMessageChoice
{
    QString html;
    std::optional<QString> json;
    std::optional<QString> subject;
};

// What the edit dialog of a campaign in progress reads and writes; calls answer at once and throw
// on a database error.
class CampaignEditSource
{
public:
    virtual ~CampaignEditSource() = default;
    // The HTML body of a campaign's own message; empty when it has none or is gone.
    virtual QString messageHtml(qint64 messageId) = 0;
    // Newest change first.
    virtual QList<SavedMessageChoice> savedMessages() = 0;
    // None when the saved message is gone.
    virtual std::optional<CampaignMessageChoice> savedMessage(qint64 messageId) = 0;
    // Verified accounts by name, and the account `keep` even when it is not verified.
    virtual QList<SenderChoice> senderAccounts(std::optional<qint64> keep) = 0;
    // The message first, then the campaign; two statements, so a failed second one leaves the first.
    virtual void saveEdit(const CampaignEdit &edit) = 0;
};

// Everything one load of the screen reads.
struct CampaignList
{
    QList<CampaignGroupRow> groups;
    QList<CampaignRow> campaigns;
};

// What the campaigns screen reads and writes. The list is read off the event loop; every other
// call answers at once. All of them throw on a database error.
class CampaignListSource
{
public:
    virtual ~CampaignListSource() = default;

    // Everything one load of the screen reads, on a connection of its own.
    virtual QCoro::Task<CampaignList> loadInBackground() = 0;
    virtual CampaignFigures figures(qint64 campaignId) = 0;

    virtual void renameCampaign(qint64 campaignId, const QString &name) = 0;
    virtual void renameGroup(qint64 groupId, const QString &name) = 0;
    // A new group named `name`, created now; its id.
    virtual qint64 createGroup(const QString &name, const QString &now) = 0;
    // One statement per campaign, in order.
    virtual void moveToGroup(const QList<qint64> &campaignIds, qint64 groupId) = 0;
    virtual void removeFromGroup(qint64 campaignId) = 0;
    // The campaigns leave the group, then the group row goes.
    virtual void dissolveGroup(qint64 groupId) = 0;

    virtual void setState(qint64 campaignId, const QString &state) = 0;
    // FALLITO recipients of the campaign wait to be sent again; how many.
    virtual int resetFailed(qint64 campaignId) = 0;
    // The campaign's own message: the campaign, its recipients and their statistics follow by the
    // schema's cascades.
    virtual void deleteCampaign(qint64 messageId) = 0;
};

// The campaign and group rows as the campaigns screen reads and changes them. Reads can run on a
// connection of their own (the list every 3 seconds, off the event loop); every write is one
// statement on the helper's connection unless said otherwise.
class CampaignListStore : public CampaignListSource, public CampaignEditSource
{
public:
    explicit CampaignListStore(DbHelper &database) : m_database(database) {}

    // Groups by name (bytes), campaigns by scheduled date, latest first, undated last.
    static CampaignList load(DbConnection &db);
    static CampaignFigures figures(DbConnection &db, qint64 campaignId);
    // Sums over the group's listed campaigns; "Gruppo" stands in for a group no longer listed.
    static GroupDetails groupDetails(const CampaignList &list, qint64 groupId);

    std::optional<QString> databasePath() const;
    CampaignList load();
    // Throws "Database non disponibile" while no database is open.
    QCoro::Task<CampaignList> loadInBackground() override;
    CampaignFigures figures(qint64 campaignId) override;

    void renameCampaign(qint64 campaignId, const QString &name) override;
    void renameGroup(qint64 groupId, const QString &name) override;
    qint64 createGroup(const QString &name, const QString &now) override;
    void moveToGroup(const QList<qint64> &campaignIds, qint64 groupId) override;
    void removeFromGroup(qint64 campaignId) override;
    void dissolveGroup(qint64 groupId) override;

    void setState(qint64 campaignId, const QString &state) override;
    int resetFailed(qint64 campaignId) override;
    void deleteCampaign(qint64 messageId) override;

    // --- The edit dialog
    QString messageHtml(qint64 messageId) override;
    QList<SavedMessageChoice> savedMessages() override;
    std::optional<CampaignMessageChoice> savedMessage(qint64 messageId) override;
    QList<SenderChoice> senderAccounts(std::optional<qint64> keep) override;
    void saveEdit(const CampaignEdit &edit) override;

private:
    DbHelper &m_database;
};
