// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/scheduling_types.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// What the shell and the settings see of the scheduler of waiting campaigns: its switch and
// limit, its last check, and the failures and overdue campaigns it keeps for the shell to show.
// changed() follows new failures or overdue campaigns, and every changed setting.
class CampaignScheduler : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isEnabled() const = 0;
    virtual void setEnabled(bool enabled) = 0;
    // One of 1, 2, 4, 8, 12, 24; anything else stored reads as 2.
    virtual int maxDelayHours() const = 0;
    // Any other value changes nothing.
    virtual void setMaxDelayHours(int hours) = 0;
    virtual std::optional<QString> lastRun() const = 0;

    virtual QList<ScheduledFailure> pendingFailures() const = 0;
    virtual QList<OverdueCampaign> pendingOverdue() const = 0;
    // The kept ones, which the scheduler then forgets.
    virtual QList<ScheduledFailure> takeFailures() = 0;
    virtual QList<OverdueCampaign> takeOverdue() = 0;

Q_SIGNALS:
    void changed();
};
