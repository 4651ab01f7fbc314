// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/database/db_helper.h"
#include "core/services/campaign_starter.h"

#include <QList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <optional>

// Campaign rows written straight into a database, as the campaign wizard writes them at launch:
// a sender account, the frozen message, the campaign and one recipient copy per address.
namespace CampaignRows {

// Records the starts it is asked for instead of sending.
class RecordingStarter : public CampaignStarter
{
public:
    QCoro::Task<> startCampaign(qint64 campaignId, std::optional<qint64> senderAccountId) override
    {
        starts.append({campaignId, senderAccountId});
        co_return;
    }
    QList<std::pair<qint64, std::optional<qint64>>> starts;
};

// A fresh database file without the sample folders and contacts a new file is seeded with.
class TestDatabase
{
public:
    TestDatabase();
    DbHelper &helper() { return *m_helper; }
    DbConnection &db() { return m_helper->database(); }
    QString path() const { return m_path; }

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DbHelper> m_helper;
};

struct Account
{
    QString kind = QStringLiteral("SMTP");
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    int delayMs = 0;
    int hourlyLimit = 0;
    int verified = 1;
    QString name = QStringLiteral("Newsletter");
    QString senderEmail = QStringLiteral("news@corvane.test");
};
qint64 addAccount(DbConnection &db, const Account &account);

qint64 addMessage(DbConnection &db, const QString &subject, const QString &html);

struct Campaign
{
    qint64 messageId = 0;
    std::optional<qint64> accountId = {};
    QString name = QStringLiteral("Campagna di prova");
    QString state = QStringLiteral("PROGRAMMATO");
    std::optional<QString> guid = QStringLiteral("5b7c1e0a-3d2f-4a6b-9c8d-7e6f5a4b3c2d");
    std::optional<QString> scheduledFor = {};
    bool trackOpens = false;
    bool trackClicks = false;
    bool consentOnly = false;
};
qint64 addCampaign(DbConnection &db, const Campaign &campaign);

struct Recipient
{
    QString email;
    QString nome = {};
    QString localita = {};
    int trackingConsent = 0;
    std::optional<QString> guid = {}; // none: a fresh GUID
    bool nullGuid = false;             // store NULL instead of any GUID
};
// The new IN02_ID values, in order.
QList<qint64> addRecipients(DbConnection &db, qint64 campaignId, const QList<Recipient> &recipients);
// n recipients user<i>@example.test, each with a fresh GUID.
QList<qint64> addNumberedRecipients(DbConnection &db, qint64 campaignId, int n);

// A contact in a folder (the block list is -3, the new removals -4).
void addContact(DbConnection &db, const QString &email, qint64 folder);

// One recipient row as the loop left it.
struct Outcome
{
    qint64 id = 0;
    QString email;
    QString state;
    QVariant detail;
    QVariant sentAt;
};
QList<Outcome> outcomes(DbConnection &db, qint64 campaignId);
QString campaignState(DbConnection &db, qint64 campaignId);
QVariant campaignValue(DbConnection &db, qint64 campaignId, const QString &column);

}
