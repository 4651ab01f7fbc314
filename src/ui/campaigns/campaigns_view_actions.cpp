// SPDX-License-Identifier: GPL-3.0-or-later
// CampaignsView's work behind its buttons: the syncs of the statistics, and what the side panel
// does to the open campaign (its queue, its edit and log, its removal).
#include "ui/campaigns/campaigns_view.h"

#include "core/campaigns/campaign_control.h"
#include "core/constants/send_states.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/services/scheduling_types.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_prompts.h"

#include <QScopeGuard>

namespace {

using AppIcons::Glyph;

}

// --- Statistics

QCoro::Task<> CampaignsView::syncCampaigns(QList<CampaignRow> campaigns)
{
    // The view can be destroyed while any of the awaits below is suspended. The guarded pointer
    // shows that, and the local shared_ptr keeps the control alive until this coroutine has
    // finished with it.
    QPointer<CampaignsView> self(this);
    const std::shared_ptr<CampaignControl> control = m_tools.control;
    const QStringList ids = co_await control->trackingIds();
    // Each campaign with a guid is read once per tracking id: three campaigns, one without a guid,
    // and two ids make 2 x 2 = 4 calls, one after the other.
    for (const CampaignRow &row : campaigns) {
        const QString guid = row.guid.value_or(QString());
        if (guid.isEmpty())
            continue;
        for (const QString &trackingId : ids) {
            try {
                co_await control->syncReads(row.id, trackingId, guid);
            } catch (...) {
                // A failed read costs only its own pair of campaign and id; the loop goes on with
                // the next. A failure of trackingIds() is not caught here and reaches
                // syncAndReload, whose guard still lowers the busy flag.
                Log::dev(QStringLiteral("Syncing the reads of campaign %1: %2")
                             .arg(row.id)
                             .arg(AppException::textOf(std::current_exception())));
            }
            if (!self)
                co_return;
        }
    }
}

QCoro::Task<> CampaignsView::syncAllCampaignsStats()
{
    // One sync at a time, whatever its target. The check holds because a QCoro task starts running
    // at once, so syncAndReload raises its flag before it first suspends and a second press finds
    // it set.
    if (m_isSyncing || m_isSyncingAll)
        co_return;
    // Works on a copy, since a reload may replace m_list while the sync is suspended.
    QList<CampaignRow> all = m_list.campaigns;
    co_await syncAndReload(SyncTarget::all, std::move(all));
}

QCoro::Task<> CampaignsView::syncCampaignStats()
{
    if (m_isSyncing || m_isSyncingAll || !m_selectedCampaign)
        co_return;
    QList<CampaignRow> one{m_selectedCampaign->row};
    co_await syncAndReload(SyncTarget::campaign, std::move(one));
}

QCoro::Task<> CampaignsView::syncGroupStats()
{
    if (m_isSyncing || m_isSyncingAll || !m_selectedGroup)
        co_return;
    // Members come from the list as last loaded. With none found, nothing is synced but the
    // reloads still take place.
    QList<CampaignRow> members;
    for (const CampaignRow &row : m_list.campaigns)
        if (row.idGruppo == m_selectedGroup->id)
            members << row;
    co_await syncAndReload(SyncTarget::group, std::move(members));
}

QCoro::Task<> CampaignsView::syncAndReload(SyncTarget target, QList<CampaignRow> campaigns)
{
    QPointer<CampaignsView> self(this);
    // A pointer to the chosen flag, so that raising it here and lowering it in the guard cannot
    // touch different ones.
    bool CampaignsView::*const running = target == SyncTarget::all ? &CampaignsView::m_isSyncingAll : &CampaignsView::m_isSyncing;
    this->*running = true;
    render();
    // Runs on every way out, early returns and exceptions included, and after the reloads, so the
    // buttons stay busy until the new figures are in. It goes through the guarded pointer because
    // the view may be gone by then.
    const auto done = qScopeGuard([self, running] {
        if (self) {
            self->*running = false;
            self->render();
        }
    });
    // A campaign never sent has nothing to sync.
    if (target == SyncTarget::campaign && campaigns.first().guid.value_or(QString()).isEmpty())
        co_return;
    // Taken before the list is moved away on the next line. Calling first() needs a non-empty
    // list, which syncCampaignStats ensures by passing exactly one row.
    const CampaignRow first = target == SyncTarget::campaign ? campaigns.first() : CampaignRow();
    co_await syncCampaigns(std::move(campaigns));
    if (!self)
        co_return;
    if (target == SyncTarget::group) {
        co_await loadCampaigns(true);
        if (self)
            self->refreshSelectedGroupDetails();
        co_return;
    }
    // The details panel shows the figures just read: the synced campaign, or whichever is open.
    if (target == SyncTarget::campaign) {
        co_await loadCampaignDetails(first);
    } else if (m_selectedCampaign) {
        // A copy, because the selection may change while the details load. When every campaign was
        // synced and none is open, only the list is read again.
        CampaignRow open = m_selectedCampaign->row;
        co_await loadCampaignDetails(std::move(open));
    }
    if (self)
        co_await self->loadCampaigns(true);
}

// --- Actions

bool CampaignsView::isOpen(qint64 campaignId) const
{
    // Asked again after an await, when the user may have closed the panel or opened another
    // campaign.
    return m_selectedCampaign && m_selectedCampaign->row.id == campaignId;
}

bool CampaignsView::refuseStart(qint64 campaignId)
{
    // A refusal is shown to the user here, so callers that get true just return.
    const std::optional<QString> refusal = m_tools.control->startRefusal(campaignId);
    if (refusal)
        AppNotify::error(*refusal);
    return refusal.has_value();
}

QCoro::Task<> CampaignsView::setCampaignState(qint64 campaignId, QString state)
{
    QPointer<CampaignsView> self(this);
    // The state is stored before the loop is paused or started, and before the reload below reads
    // the list again.
    m_tools.store->setState(campaignId, state);
    if (state == CampaignState::pausa) {
        m_tools.control->requestPause(campaignId);
    } else {
        // A resume pressed while a pause is still pending: the running loop stops at its next
        // recipient, so the press waits for that stop and starts the loop again afterwards.
        std::shared_ptr<CampaignControl> control = m_tools.control;
        Clock &clock = m_tools.clock;
        // The lambda captures nothing: a coroutine copies its parameters into its own frame, while
        // captures would go with the lambda when this function ends. The clock is passed by
        // reference and must outlive the wait.
        auto restart = [](std::shared_ptr<CampaignControl> control, Clock &clock, qint64 id) -> QCoro::Task<> {
            try {
                // Looks every 200 ms: a loop that stops 450 ms after the press is seen as stopped
                // at the fourth look, at about 600 ms, and started then.
                while (control->isRunning(id))
                    co_await clock.sleep(std::chrono::milliseconds(200));
                co_await control->start(id);
            } catch (...) {
                // Nobody awaits this task, so an exception has to be reported here or it would go
                // unnoticed.
                Log::dev(QStringLiteral("Starting campaign %1: %2").arg(id).arg(AppException::textOf(std::current_exception())));
            }
        };
        // The restart is deliberately not awaited; a QCoro task runs on after its handle is
        // dropped. The screen can thus reload at once while the old loop winds down.
        if (control->isRunning(campaignId))
            restart(control, clock, campaignId);
        else
            co_await control->start(campaignId);
    }
    if (!self)
        co_return;
    co_await loadCampaigns();
    if (self && self->isOpen(campaignId))
        self->m_selectedCampaign->row.stato = state;
    if (self)
        self->render();
}

QCoro::Task<> CampaignsView::pauseCampaign()
{
    if (m_selectedCampaign)
        co_await setCampaignState(m_selectedCampaign->row.id, CampaignState::pausa);
}

QCoro::Task<> CampaignsView::resumeCampaign()
{
    if (!m_selectedCampaign || refuseStart(m_selectedCampaign->row.id))
        co_return;
    co_await setCampaignState(m_selectedCampaign->row.id, CampaignState::programmato);
}

QCoro::Task<> CampaignsView::retryFailedContacts()
{
    if (!m_selectedCampaign)
        co_return;
    // A copy, so the steps after each await still concern the campaign that was pressed, even if
    // another one is opened meanwhile.
    const CampaignDetails details = *m_selectedCampaign;
    if (details.row.stato.toUpper() != CampaignState::completato || details.figures.totalFailed <= 0)
        co_return;
    // Checked before resetFailed, so a refused retry leaves the failed contacts as they were.
    if (refuseStart(details.row.id))
        co_return;
    QPointer<CampaignsView> self(this);
    m_tools.store->resetFailed(details.row.id);
    co_await setCampaignState(details.row.id, CampaignState::programmato);
    if (self && self->isOpen(details.row.id)) {
        // Read from the selection rather than from `details`, because setCampaignState has since
        // put the new state into it.
        CampaignRow row = self->m_selectedCampaign->row;
        co_await self->loadCampaignDetails(std::move(row));
    }
}

QCoro::Task<> CampaignsView::startWaitingNow()
{
    if (!m_selectedCampaign)
        co_return;
    QPointer<CampaignsView> self(this);
    co_await m_tools.control->startWaitingNow(m_selectedCampaign->row.id);
    if (self)
        co_await self->loadCampaigns(true);
}

QCoro::Task<> CampaignsView::rescheduleWaiting()
{
    if (!m_selectedCampaign)
        co_return;
    QPointer<CampaignsView> self(this);
    // Fixed before the dialog opens, so the chosen moment goes to this campaign whatever is
    // selected when it closes.
    const qint64 id = m_selectedCampaign->row.id;
    std::optional<QDateTime> proposal = IsoDates::parse(m_selectedCampaign->row.dataProgrammata.value_or(QString()));
    // A copy of the callable lives in this coroutine's frame, so it survives the view, and m_tools
    // with it, being destroyed while the dialog is open.
    auto pick = m_tools.pickDateTime;
    QWidget *context = this;
    const std::optional<QDateTime> chosen = co_await pick(std::move(proposal), context);
    if (!chosen || !self)
        co_return;
    m_tools.control->reschedule(id, *chosen);
    AppNotify::success(I18n::tr(QStringLiteral("Campagna programmata per il {date}."),
                                {{QStringLiteral("date"), Scheduling::formatDateTime(*chosen)}}));
    co_await loadCampaigns(true);
}

QCoro::Task<> CampaignsView::cancelWaiting()
{
    if (!m_selectedCampaign)
        co_return;
    QPointer<CampaignsView> self(this);
    const qint64 id = m_selectedCampaign->row.id;
    ConfirmDialog::Inputs question;
    question.glyph = Glyph::cancelCircle;
    question.title = I18n::tr(QStringLiteral("Annulla programmazione"));
    question.text = I18n::tr(QStringLiteral("Vuoi annullare la programmazione di questa campagna? La campagna non verrà inviata."));
    question.confirmLabel = I18n::tr(QStringLiteral("Annulla programmazione"));
    question.cancelLabel = I18n::tr(QStringLiteral("Indietro"));
    question.headerColor = AppTheme::isDark() ? AppTheme::color(AppColors::dialogHeader) : AppTheme::color(AppColors::accent);
    QWidget *context = this;
    const bool yes = co_await m_tools.prompts.confirm(std::move(question), context);
    if (!yes || !self)
        co_return;
    m_tools.control->cancelWaiting(id);
    co_await loadCampaigns(true);
}

QCoro::Task<> CampaignsView::editCampaign()
{
    if (!m_selectedCampaign || m_selectedCampaign->row.stato == CampaignState::completato || !m_tools.editCampaign)
        co_return;
    QPointer<CampaignsView> self(this);
    const qint64 id = m_selectedCampaign->row.id;
    // Holds the id and a guarded pointer rather than `this`, as the dialog may outlive the view.
    // The captures live in the function object, so whoever calls it must keep it until the
    // returned task ends.
    std::function<QCoro::Task<>()> saved = [self, id]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->loadCampaigns();
        if (!self || !self->isOpen(id))
            co_return;
        // Starts from the row already open and takes the freshly loaded one when the list has it,
        // so the details are read with the saved values.
        CampaignRow row = self->m_selectedCampaign->row;
        for (const CampaignRow &each : self->m_list.campaigns)
            if (each.id == id)
                row = each;
        co_await self->loadCampaignDetails(std::move(row));
    };
    auto edit = m_tools.editCampaign;
    CampaignDetails details = *m_selectedCampaign;
    QWidget *context = this;
    co_await edit(std::move(details), std::move(saved), context);
}

QCoro::Task<> CampaignsView::showRecipientLog()
{
    if (!m_selectedCampaign || !m_tools.showRecipientLog)
        co_return;
    auto show = m_tools.showRecipientLog;
    const qint64 id = m_selectedCampaign->row.id;
    QString name = m_selectedCampaign->row.nomeCampagna.isEmpty() ? I18n::tr(QStringLiteral("Campagna Senza Nome"))
                                                                  : m_selectedCampaign->row.nomeCampagna;
    QWidget *context = this;
    co_await show(id, std::move(name), context);
}

QCoro::Task<> CampaignsView::deleteCampaign()
{
    if (!m_selectedCampaign)
        co_return;
    QPointer<CampaignsView> self(this);
    const CampaignRow row = m_selectedCampaign->row;
    ConfirmDialog::Inputs question;
    question.title = I18n::tr(QStringLiteral("Elimina Campagna"));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler eliminare la campagna \"{name}\"?\nQuesta operazione "
                                            "eliminerà anche tutte le statistiche associate e non può essere annullata."),
                             {{QStringLiteral("name"), row.nomeCampagna.isEmpty() ? I18n::tr(QStringLiteral("Senza Nome"))
                                                                                  : row.nomeCampagna}});
    question.confirmLabel = I18n::tr(QStringLiteral("Elimina Definitivamente"));
    // A click outside answers no.
    question.closesOnOutsideClick = true;
    QWidget *context = this;
    const bool yes = co_await m_tools.prompts.confirm(std::move(question), context);
    if (!yes || !self)
        co_return;
    // A loop still sending this campaign is asked to stop; it also ends by itself before its next
    // recipient once it finds the campaign gone.
    m_tools.control->requestPause(row.id);
    // The store deletes by messaggioId, while the control and the selection go by row.id; the two
    // are not interchangeable.
    m_tools.store->deleteCampaign(row.messaggioId);
    // Another campaign may have been opened during the question, and its panel must stay. The
    // reset comes before the reload, so the removed campaign is no longer selected when the list
    // is read.
    if (isOpen(row.id))
        m_selectedCampaign.reset();
    co_await loadCampaigns();
}
