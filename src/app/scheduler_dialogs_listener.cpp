// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/scheduler_dialogs_listener.h"

#include "core/services/scheduled_campaigns_service.h"
#include "ui/widgets/scheduling_dialogs.h"
#include "ui/widgets/user_action.h"

#include <QPointer>
#include <QScopeGuard>

namespace corvane {

// Ties the campaign scheduler's running time to the shell's and turns its change signals into a
// chain of dialogs. A change launches showReports, but a single run is active at a time: m_showing
// turns later calls away, and the running loop picks up what they announced by asking for pending
// reports after each pair of dialogs.
SchedulerDialogsListener::SchedulerDialogsListener(ScheduledCampaignsService &scheduler, QObject *shell)
    : QObject(shell)
    , m_scheduler(scheduler)
{
    // Connected before start(), so that a change signalled while starting is not missed.
    connect(&m_scheduler, &ScheduledCampaignsService::changed, this, [this] { runUserAction(showReports()); });
    m_scheduler.start();
}

SchedulerDialogsListener::~SchedulerDialogsListener()
{
    m_scheduler.stop();
}

QCoro::Task<> SchedulerDialogsListener::showReports()
{
    if (m_showing)
        co_return;
    m_showing = true;
    // The listener can be destroyed while a dialog is awaited, so after a co_await its members are
    // touched only once this pointer was checked.
    QPointer<SchedulerDialogsListener> self(this);
    auto done = qScopeGuard([self] {
        if (self)
            self->m_showing = false;
    });
    ScheduledCampaignsService &scheduler = m_scheduler;
    do {
        co_await showScheduledFailuresDialog(scheduler.takeFailures());
        if (!self)
            co_return;
        co_await showOverdueCampaignsDialog(scheduler.takeOverdue(), scheduler);
        if (!self)
            co_return;
    } while (!scheduler.pendingFailures().isEmpty() || !scheduler.pendingOverdue().isEmpty());
}

}
