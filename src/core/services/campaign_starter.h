// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <optional>

// Starts a campaign's send loop without waiting for it. SendingService is the application's;
// the scheduler's tests pass their own.
class CampaignStarter
{
public:
    virtual ~CampaignStarter() = default;
    virtual QCoro::Task<> startCampaign(qint64 campaignId, std::optional<qint64> senderAccountId) = 0;
};
