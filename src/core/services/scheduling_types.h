// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>

// Why a scheduled campaign could not be started.
enum class ScheduledFailureReason {
    senderInvalid, // no sender account, a missing one, or one whose connection test did not pass
    inlineImages,  // the account's kind cannot carry the pictures written into the message
};

// A scheduled campaign that was not started; the scheduler set it SOSPESO.
struct ScheduledFailure
{
    QString campaignName;
    ScheduledFailureReason reason = ScheduledFailureReason::senderInvalid;

    // The translated text shown to the user.
    QString message() const;
    bool operator==(const ScheduledFailure &) const = default;
};

// A waiting campaign whose time passed more than the maximum delay ago: the user decides.
struct OverdueCampaign
{
    qint64 campaignId = 0;
    QString campaignName;
    QDateTime scheduledFor; // local time
    bool operator==(const OverdueCampaign &) const = default;
};

// What the overdue dialog does with one campaign. The scheduler is the application's.
class OverdueCampaignActions
{
public:
    virtual ~OverdueCampaignActions() = default;
    // False when the campaign is gone or could not be started (the failure is then reported
    // through the scheduler's failure list). Database errors are thrown.
    virtual QCoro::Task<bool> startNow(qint64 campaignId) = 0;
    virtual void cancel(qint64 campaignId) = 0;
    virtual void reschedule(qint64 campaignId, const QDateTime &when) = 0;
};

namespace Scheduling {

// "dd/MM/yyyy HH:mm", the year written in full without leading zeros.
QString formatDateTime(const QDateTime &dateTime);

}
