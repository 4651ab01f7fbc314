// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QObject>

class ScheduledCampaignsService;

namespace corvane {

// The main window's side of the campaign scheduler: it starts the scheduler when the shell opens
// and stops it when the shell goes, and on every change shows what the scheduler reports - the
// campaigns that could not start first, then the overdue ones - one dialog at a time, until
// nothing is left.
class SchedulerDialogsListener : public QObject
{
    Q_OBJECT
public:
    SchedulerDialogsListener(ScheduledCampaignsService &scheduler, QObject *shell);
    ~SchedulerDialogsListener() override;

    bool isShowing() const { return m_showing; }

private:
    QCoro::Task<> showReports();

    ScheduledCampaignsService &m_scheduler;
    bool m_showing = false;
};

}
