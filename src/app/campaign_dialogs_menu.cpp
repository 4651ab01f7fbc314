// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/campaign_dialogs_menu.h"

#include "core/l10n/i18n.h"
#include "core/services/scheduled_campaigns_service.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/scheduling_dialogs.h"
#include "ui/widgets/user_action.h"

#include <QMainWindow>
#include <QMenuBar>

namespace corvane {

namespace {

// What the wizard will do with the answer, short of writing the campaign.
QCoro::Task<> scheduleSend(QWidget *window)
{
    ScheduledCampaignsService &scheduler = ScheduledCampaignsService::instance();
    const auto chosen = co_await showScheduleSendDialog(window, scheduler.isEnabled());
    // An empty answer means that no date was chosen: the scheduler keeps its state and no notice
    // appears.
    if (!chosen)
        co_return;
    // The scheduler is only ever switched on here; without the flag its state stays as it was.
    if (chosen->enableScheduler)
        scheduler.setEnabled(true);
    // The date is passed apart from the text, so a translation can put {date} where its grammar
    // needs it.
    AppNotify::show(I18n::tr(QStringLiteral("Data scelta: {date}"),
                             {{QStringLiteral("date"), ScheduledCampaignsService::formatDateTime(chosen->dateTime)}}),
                    std::nullopt, {}, false, NotifyType::info);
}

}

// Adds two entries, each running a coroutine through runUserAction. The window can be captured by
// reference because it is also the context of the connection: once it is destroyed, the entry no
// longer calls the lambda.
void installCampaignDialogsMenu(QMainWindow &window)
{
    QMenu *menu = window.menuBar()->addMenu(I18n::tr(QStringLiteral("Campagne")));
    menu->setObjectName(QStringLiteral("campaignDialogsMenu"));
    QAction *schedule = menu->addAction(I18n::tr(QStringLiteral("Programma Invio")));
    schedule->setObjectName(QStringLiteral("scheduleSendAction"));
    QObject::connect(schedule, &QAction::triggered, &window, [&window] { runUserAction(scheduleSend(&window)); });
    QAction *check = menu->addAction(I18n::tr(QStringLiteral("Controlla campagne programmate")));
    check->setObjectName(QStringLiteral("checkScheduledAction"));
    QObject::connect(check, &QAction::triggered, &window,
                     [] { runUserAction(ScheduledCampaignsService::instance().checkNow()); });
}

}
