// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/preferences_service.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"
#include "core/services/sending_service.h"
#include "core/services/user_identity.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"
#include "support/http_peer.h"

#include <QTest>
#include <gtest/gtest.h>

inline const QString kUserGuid = QStringLiteral("3f2b8c1e-9a4d-4e7b-8f61-2c5d7e9a0b13");

class FixedIdentity : public UserIdentity
{
public:
    QCoro::Task<QString> getTrackingId() override { co_return id; }
    QCoro::Task<std::optional<QString>> getEmail() override { co_return email; }
    QString id = kUserGuid;
    std::optional<QString> email;
};

// A sending service over a test database, a fake clock that starts at 5 March 2025 09:00 local
// time, a fixed tracking identity and a tracking server played by an HTTP peer. Messages go out
// through the real SMTP client to whatever peer the test's account names.
class SendLoopTest : public ::testing::Test
{
protected:
    SendLoopTest()
        : clock(QDateTime(QDate(2025, 3, 5), QTime(9, 0)))
    {
        PreferencesService::instance().clear();
        SendingOptions options;
        options.tracking = {tracking.url().toString(), QStringLiteral("w"), QStringLiteral("n"), QStringLiteral("t")};
        options.smtpConnectTimeoutMs = 3000;
        options.smtpTimeoutMs = 15000;
        service = std::make_unique<SendingService>(
            options, http, std::make_unique<CurlSmtpClient>(),
            SendLoopContext{database.helper(), PreferencesService::instance(), identity, clock});
    }
    // A test that fails while its loop still sends (a wait that ran out on a slow machine) pauses
    // the loop and lets it end here: left running, it would resume inside the next test with its
    // service gone.
    ~SendLoopTest() override
    {
        for (const qint64 campaignId : started)
            service->pauseCampaign(campaignId);
        for (const qint64 campaignId : started) {
            while (service->isCampaignRunning(campaignId) && waitUntilSleepingOrEnded(campaignId)) {
                if (clock.pendingTimers() > 0)
                    clock.advanceTo(clock.nextDue());
            }
        }
        PreferencesService::instance().clear();
    }

    DbConnection &db() { return database.db(); }
    QString base() const { return tracking.url().toString(); }

    void start(qint64 campaignId, std::optional<qint64> accountId = std::nullopt)
    {
        started.append(campaignId);
        QCoro::waitFor(service->startCampaign(campaignId, accountId));
    }

    // Waits until the loop either ended or sleeps on the clock.
    bool waitUntilSleepingOrEnded(qint64 campaignId)
    {
        return QTest::qWaitFor(
            [&] { return !service->isCampaignRunning(campaignId) || clock.pendingTimers() > 0; }, 60000);
    }

    // Lets the loop run to its end, moving the clock to the end of every wait it starts.
    void driveToEnd(qint64 campaignId)
    {
        while (service->isCampaignRunning(campaignId)) {
            ASSERT_TRUE(waitUntilSleepingOrEnded(campaignId));
            if (clock.pendingTimers() > 0)
                clock.advanceTo(clock.nextDue());
        }
    }

    void runToEnd(qint64 campaignId, std::optional<qint64> accountId = std::nullopt)
    {
        start(campaignId, accountId);
        driveToEnd(campaignId);
    }

    CampaignRows::TestDatabase database;
    HttpPeer tracking;
    FakeClock clock;
    FixedIdentity identity;
    HttpClient http;
    std::unique_ptr<SendingService> service;
    QList<qint64> started;
};
