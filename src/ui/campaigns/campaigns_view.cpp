// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaigns_view.h"

#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/campaigns/group_campaigns_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/user_action.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QVBoxLayout>

// Runs the campaigns screen: it holds the loaded list, the picks, the open campaign or group and
// the title being edited, and passes them to the toolbar, the card list and the side panel. Their
// signals come back to methods here, which change the store or this state and then call render().
// A timer reloads the list quietly in the background. Loads and dialogs suspend their coroutine,
// and the view may be destroyed meanwhile, so code after such a wait checks a QPointer before
// touching a member.
CampaignsView::CampaignsView(Tools tools, QWidget *parent)
    : QWidget(parent)
    , m_tools(std::move(tools))
{
    setObjectName(QStringLiteral("campaignsView"));
    // One field serves every title. It waits here as a hidden child of the view, and
    // placeTitleField() lends it to the title being edited.
    m_titleField = new QLineEdit(this);
    m_titleField->setObjectName(QStringLiteral("titleField"));
    m_titleField->hide();
    connect(m_titleField, &QLineEdit::returnPressed, this, [this] { runUserAction(saveTitle()); });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *listColumn = new QVBoxLayout;
    listColumn->setContentsMargins(20, 16, 20, 16);
    listColumn->setSpacing(12);
    m_toolbar = new CampaignsToolbar;
    listColumn->addWidget(m_toolbar);
    m_cardList = new CampaignCardList;
    listColumn->addWidget(m_cardList, 1);
    row->addLayout(listColumn, 1);

    m_sidePanel = new CampaignSidePanel(m_tools.clock, {bool(m_tools.editCampaign), bool(m_tools.showRecipientLog),
                                                        bool(m_tools.exportReport)});
    row->addWidget(m_sidePanel);
    // Comes before the first render, so that titles the list announces while drawing reach
    // watchTitle().
    connectParts();

    render();
    runUserAction(loadCampaigns());
    armRefresh();
}

void CampaignsView::connectParts()
{
    connect(m_toolbar, &CampaignsToolbar::clearSelectionRequested, this, [this] {
        m_selectedCampaignIds.clear();
        render();
    });
    connect(m_toolbar, &CampaignsToolbar::groupSelectionRequested, this, [this] { runUserAction(groupSelection()); });
    connect(m_toolbar, &CampaignsToolbar::syncAllRequested, this, [this] { runUserAction(syncAllCampaignsStats()); });

    connect(m_cardList, &CampaignCardList::campaignTapped, this, &CampaignsView::tapCard);
    connect(m_cardList, &CampaignCardList::removeFromGroupRequested, this,
            [this](qint64 id) { runUserAction(removeCampaignFromGroup(id)); });
    connect(m_cardList, &CampaignCardList::groupSelected, this, &CampaignsView::selectGroup);
    connect(m_cardList, &CampaignCardList::groupToggled, this, &CampaignsView::toggleGroup);
    connect(m_cardList, &CampaignCardList::dissolveGroupRequested, this, [this](qint64 id) { runUserAction(dissolveGroup(id)); });
    connect(m_cardList, &CampaignCardList::titleAdded, this, &CampaignsView::watchTitle);

    connect(m_sidePanel, &CampaignSidePanel::closeRequested, this, &CampaignsView::closePanel);
    // Pairs each panel request that carries no argument with the coroutine that answers it. The
    // loop copies both pointers into the lambda, so the table may go out of scope. Requests with
    // an argument are connected one by one below.
    const std::pair<void (CampaignSidePanel::*)(), QCoro::Task<> (CampaignsView::*)()> actions[] = {
        {&CampaignSidePanel::syncCampaignRequested, &CampaignsView::syncCampaignStats},
        {&CampaignSidePanel::startNowRequested, &CampaignsView::startWaitingNow},
        {&CampaignSidePanel::rescheduleRequested, &CampaignsView::rescheduleWaiting},
        {&CampaignSidePanel::cancelScheduleRequested, &CampaignsView::cancelWaiting},
        {&CampaignSidePanel::resumeRequested, &CampaignsView::resumeCampaign},
        {&CampaignSidePanel::pauseRequested, &CampaignsView::pauseCampaign},
        {&CampaignSidePanel::retryRequested, &CampaignsView::retryFailedContacts},
        {&CampaignSidePanel::editRequested, &CampaignsView::editCampaign},
        {&CampaignSidePanel::recipientLogRequested, &CampaignsView::showRecipientLog},
        {&CampaignSidePanel::deleteRequested, &CampaignsView::deleteCampaign},
        {&CampaignSidePanel::syncGroupRequested, &CampaignsView::syncGroupStats},
    };
    for (const auto &[request, action] : actions)
        connect(m_sidePanel, request, this, [this, action] { runUserAction((this->*action)()); });
    connect(m_sidePanel, &CampaignSidePanel::reportRequested, this, [this](bool detailed) {
        // A report is about one campaign, so the request is dropped when none is open.
        if (!m_selectedCampaign)
            return;
        runUserAction(m_tools.exportReport(*m_selectedCampaign, detailed, this));
    });
    connect(m_sidePanel, &CampaignSidePanel::dissolveGroupRequested, this,
            [this](qint64 id) { runUserAction(dissolveGroup(id)); });
}

// One tick at a time, each arming the next. Nothing but the view holds the timer, so it goes
// with the view.
void CampaignsView::armRefresh()
{
    QPointer<CampaignsView> self(this);
    // The next tick is armed as soon as onTick() has started its load, not when the load ends.
    // That is why onTick() has to check for a load still running.
    m_refreshTimer = m_tools.clock.startTimer(std::chrono::milliseconds(refreshPeriodMs), [self] {
        if (!self)
            return;
        self->onTick();
        self->armRefresh();
    });
}

CampaignsView::~CampaignsView() = default;

// --- Loading

void CampaignsView::onTick()
{
    // A slow load must never pile up loads: the tick is skipped while one runs.
    if (m_editingTitleKey || m_silentLoadRunning)
        return;
    runUserAction(loadCampaigns(true));
}

// A loud load shows the loading state and stops after drawing the list. A silent one leaves that
// state alone, gives way to a title being edited, and after a successful read also refreshes
// whatever the side panel shows.
QCoro::Task<> CampaignsView::loadCampaigns(bool silent)
{
    if (silent && m_editingTitleKey)
        co_return;
    QPointer<CampaignsView> self(this);
    if (silent)
        m_silentLoadRunning = true;
    else {
        m_isLoading = true;
        render();
    }
    // Runs on every way out, early returns and exceptions included. A flag left standing would
    // make onTick() skip all later refreshes.
    const auto done = qScopeGuard([self, silent] {
        if (self && silent)
            self->m_silentLoadRunning = false;
    });
    std::optional<CampaignList> loaded;
    try {
        // Held here: the read goes on when the screen is gone meanwhile.
        const std::shared_ptr<CampaignListSource> store = m_tools.store;
        QCoro::Task<CampaignList> reading = store->loadInBackground();
        loaded = co_await std::move(reading);
    } catch (...) {
        Log::dev(QStringLiteral("Loading the campaigns: ") + AppException::textOf(std::current_exception()));
    }
    // Past the wait `this` may be gone, so nothing of the view is touched before this check.
    if (!self)
        co_return;
    // Counts finished loads, failed ones too.
    ++m_loadsRun;
    // A failed read keeps the previous list on screen; the loading state below still ends.
    if (loaded)
        m_list = std::move(*loaded);
    if (!silent)
        m_isLoading = false;
    render();
    if (!silent || !loaded)
        co_return;
    if (m_selectedCampaign) {
        // A copy, because loadCampaignDetails() replaces m_selectedCampaign. The loop swaps in the
        // freshly read row, so that the panel's status and the list agree.
        CampaignRow row = m_selectedCampaign->row;
        for (const CampaignRow &each : m_list.campaigns)
            if (each.id == row.id)
                row = each;
        runUserAction(loadCampaignDetails(std::move(row)));
    } else if (m_selectedGroup) {
        refreshSelectedGroupDetails();
    }
}

// Reads the figures first and changes the selection afterwards, so a failed read leaves the panel
// as it was. Opening a campaign closes the open group, as the panel shows one or the other. There
// is no wait inside, so it has finished by the time the call returns.
QCoro::Task<> CampaignsView::loadCampaignDetails(CampaignRow row)
{
    CampaignFigures figures;
    try {
        figures = m_tools.store->figures(row.id);
    } catch (const std::exception &error) {
        Log::dev(QStringLiteral("Reading a campaign's figures: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    m_selectedCampaign = CampaignDetails{std::move(row), figures};
    m_selectedGroup.reset();
    render();
}

// Works the details out from the list already in memory, without reading the store, so they are as
// fresh as the last load.
void CampaignsView::refreshSelectedGroupDetails()
{
    if (!m_selectedGroup)
        return;
    m_selectedGroup = CampaignListStore::groupDetails(m_list, m_selectedGroup->id);
    render();
}

// --- Selection and groups

void CampaignsView::tapCard(qint64 campaignId, bool toggle)
{
    if (toggle) {
        if (!m_selectedCampaignIds.removeOne(campaignId))
            m_selectedCampaignIds << campaignId;
        m_selectedCampaign.reset();
        m_selectedGroup.reset();
        render();
        return;
    }
    m_selectedCampaignIds.clear();
    // A campaign's title can appear twice, under keys such as "list_12" and "detail_12". Tapping
    // card 12 keeps an edit of either one going and cancels an edit of any other title.
    const QString own = QStringLiteral("_%1").arg(campaignId);
    if (m_editingTitleKey && *m_editingTitleKey != QStringLiteral("list") + own
        && *m_editingTitleKey != QStringLiteral("detail") + own)
        cancelEditingTitle();
    for (const CampaignRow &row : m_list.campaigns)
        if (row.id == campaignId)
            runUserAction(loadCampaignDetails(row));
}

void CampaignsView::selectGroup(qint64 groupId)
{
    // Just the id is set; refreshSelectedGroupDetails() needs a selected group to start from and
    // fills in the rest.
    GroupDetails chosen;
    chosen.id = groupId;
    m_selectedGroup = chosen;
    m_selectedCampaign.reset();
    m_selectedCampaignIds.clear();
    refreshSelectedGroupDetails();
}

void CampaignsView::toggleGroup(qint64 groupId)
{
    if (!m_expandedGroupIds.remove(groupId))
        m_expandedGroupIds.insert(groupId);
    render();
}

void CampaignsView::closePanel()
{
    m_selectedCampaign.reset();
    m_selectedGroup.reset();
    render();
}

QCoro::Task<> CampaignsView::groupSelection()
{
    if (m_selectedCampaignIds.isEmpty())
        co_return;
    QPointer<CampaignsView> self(this);
    // The ids and the store are copied into the callback, so it does not depend on the view while
    // the dialog is open. The clock is held by reference and has to outlive the dialog.
    QList<qint64> ids = m_selectedCampaignIds;
    std::shared_ptr<CampaignListSource> store = m_tools.store;
    Clock &clock = m_tools.clock;
    std::function<std::optional<qint64>(std::optional<qint64>, QString)> group =
        [store, ids, &clock](std::optional<qint64> existing, QString name) mutable -> std::optional<qint64> {
        qint64 target = 0;
        if (existing) {
            target = *existing;
        } else {
            // A name of blanks counts as empty and gives no id, before anything is created.
            // Otherwise the new group's id becomes the target of the move, just as an existing id
            // would.
            name = name.trimmed();
            if (name.isEmpty())
                return std::nullopt;
            target = store->createGroup(name, IsoDates::toIso(clock.now()));
        }
        store->moveToGroup(ids, target);
        return target;
    };
    QList<CampaignGroupRow> groups = m_list.groups;
    const std::optional<qint64> target = co_await GroupCampaignsDialog::ask(int(ids.size()), std::move(groups),
                                                                          std::move(group), this);
    // Without a target the picks stay, so the user can try again.
    if (!target || !self)
        co_return;
    m_selectedCampaignIds.clear();
    // The target group is opened in the list, so the moved campaigns are in view after the reload.
    m_expandedGroupIds.insert(*target);
    co_await loadCampaigns();
}

QCoro::Task<> CampaignsView::removeCampaignFromGroup(qint64 campaignId)
{
    // The store comes first: if it throws, no reload is started. The silent reload keeps the list
    // on screen without the loading state.
    m_tools.store->removeFromGroup(campaignId);
    QPointer<CampaignsView> self(this);
    co_await loadCampaigns(true);
    if (self)
        self->refreshSelectedGroupDetails();
}

QCoro::Task<> CampaignsView::dissolveGroup(qint64 groupId)
{
    m_tools.store->dissolveGroup(groupId);
    // The panel and the expanded set must not keep the id of a group that is gone. The render
    // shows this at once, before the reload brings the new list.
    if (m_selectedGroup && m_selectedGroup->id == groupId)
        m_selectedGroup.reset();
    m_expandedGroupIds.remove(groupId);
    render();
    co_await loadCampaigns();
}

// --- Titles

void CampaignsView::startEditingTitle(const QString &key)
{
    QString name;
    if (key.startsWith(QLatin1String("group_"))) {
        // The id is what follows the last underscore, so "group_7" gives 7 and "detail_12" gives
        // 12. Keys that do not start with "group_" belong to campaigns.
        const qint64 id = key.section(u'_', -1).toLongLong();
        for (const CampaignGroupRow &group : m_list.groups)
            if (group.id == id)
                name = group.nome.value_or(QString());
    } else {
        const qint64 id = key.section(u'_', -1).toLongLong();
        for (const CampaignRow &row : m_list.campaigns)
            if (row.id == id)
                name = row.nomeCampagna;
    }
    // Set before render(), which looks for the title with this key and puts the field into it. The
    // focus comes last, once the field has its place.
    m_editingTitleKey = key;
    m_titleField->setText(name);
    m_titleField->selectAll();
    m_titleField->setPlaceholderText(key.startsWith(QLatin1String("group_")) ? I18n::tr(QStringLiteral("Nome gruppo"))
                                                                           : I18n::tr(QStringLiteral("Nome campagna")));
    render();
    m_titleField->setFocus();
}

// Ends an edit without writing to the store; saveTitle() also uses it to close the field after a
// save. With the key cleared, render() takes the field back to the view.
void CampaignsView::cancelEditingTitle()
{
    m_editingTitleKey.reset();
    m_titleField->clear();
    render();
}

QCoro::Task<> CampaignsView::saveTitle()
{
    // Enter in the field and a title's save request both lead here; whichever comes after the edit
    // has closed finds no key and does nothing.
    if (!m_editingTitleKey)
        co_return;
    const QString key = *m_editingTitleKey;
    const bool isGroup = key.startsWith(QLatin1String("group_"));
    const qint64 id = key.section(u'_', -1).toLongLong();
    const QString name = m_titleField->text().trimmed();
    // The edit stays open after the warning, so the user can type another name.
    if (name.isEmpty()) {
        AppNotify::warning(isGroup ? I18n::tr(QStringLiteral("Il nome del gruppo non può essere vuoto"))
                                   : I18n::tr(QStringLiteral("Il nome della campagna non può essere vuoto")));
        co_return;
    }
    try {
        if (isGroup)
            m_tools.store->renameGroup(id, name);
        else
            m_tools.store->renameCampaign(id, name);
    } catch (const std::exception &error) {
        Log::dev((isGroup ? QStringLiteral("Errore durante il salvataggio del nome gruppo: ")
                          : QStringLiteral("Errore durante il salvataggio del nome campagna: "))
                 + QString::fromUtf8(error.what()));
        cancelEditingTitle();
        co_return;
    }
    // The new name is also written into the list and the open details in memory, so the screen
    // shows it without a reload.
    if (isGroup) {
        for (CampaignGroupRow &group : m_list.groups)
            if (group.id == id)
                group.nome = name;
        if (m_selectedGroup && m_selectedGroup->id == id)
            m_selectedGroup->nome = name;
    } else {
        for (CampaignRow &row : m_list.campaigns)
            if (row.id == id)
                row.nomeCampagna = name;
        if (m_selectedCampaign && m_selectedCampaign->row.id == id)
            m_selectedCampaign->row.nomeCampagna = name;
    }
    cancelEditingTitle();
}

// --- Drawing

void CampaignsView::resizeEvent(QResizeEvent *event)
{
    // The panel's width tells how it was last drawn, 350 standing for narrow. It is redrawn when
    // that answer changes, not at every step of a resize.
    const bool wasNarrow = m_sidePanel->width() == 350;
    QWidget::resizeEvent(event);
    if (wasNarrow != isNarrow())
        renderPanel();
}

void CampaignsView::keyPressEvent(QKeyEvent *event)
{
    // Escape is taken while a title is being edited; at other times it goes on to the base class
    // like other keys.
    if (event->key() == Qt::Key_Escape && m_editingTitleKey) {
        cancelEditingTitle();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CampaignsView::render()
{
    renderToolbar();
    renderList();
    renderPanel();
    // Has to come last: drawing the list and the panel can create new titles, and one of them may
    // be the one to hold the field.
    placeTitleField();
}

void CampaignsView::renderToolbar()
{
    m_toolbar->render(int(m_selectedCampaignIds.size()), m_isSyncing, m_isSyncingAll);
}

void CampaignsView::renderList()
{
    CampaignCardList::Marks marks;
    marks.loading = m_isLoading;
    marks.expandedGroupIds = m_expandedGroupIds;
    if (m_selectedGroup)
        marks.openGroupId = m_selectedGroup->id;
    if (m_selectedCampaign)
        marks.openCampaignId = m_selectedCampaign->row.id;
    marks.selectedCampaignIds = m_selectedCampaignIds;
    marks.compact = isNarrow();
    m_cardList->render(m_list, marks);
}

void CampaignsView::renderPanel()
{
    m_sidePanel->render(m_selectedCampaign, m_selectedGroup, {isNarrow(), m_isSyncing, m_isSyncingAll});
    if (CampaignTitle *title = m_sidePanel->title())
        watchTitle(title);
}

void CampaignsView::watchTitle(CampaignTitle *title)
{
    connect(title, &CampaignTitle::editRequested, this, &CampaignsView::startEditingTitle);
    connect(title, &CampaignTitle::saveRequested, this, [this] { runUserAction(saveTitle()); });
    connect(title, &CampaignTitle::cancelRequested, this, &CampaignsView::cancelEditingTitle);
    // Kept as a QPointer, which turns null when the title is deleted, so titles need not sign off.
    m_titles << title;
}

QList<CampaignTitle *> CampaignsView::titles() const
{
    QList<CampaignTitle *> alive;
    for (const QPointer<CampaignTitle> &title : m_titles)
        if (title)
            alive << title;
    return alive;
}

void CampaignsView::placeTitleField()
{
    // Drops the titles deleted since the last call, so the list does not grow with every redraw.
    m_titles.removeAll(nullptr);
    CampaignTitle *host = nullptr;
    for (const QPointer<CampaignTitle> &title : std::as_const(m_titles))
        if (title && m_editingTitleKey == title->key())
            host = title;
    // The other titles let go of the field before the host receives it, since there is just one to
    // pass around.
    for (const QPointer<CampaignTitle> &title : std::as_const(m_titles))
        if (title && title != host)
            title->setEditing(nullptr);
    if (host) {
        host->setEditing(m_titleField);
    } else {
        // With no host the field returns to the view, so it is not destroyed together with a
        // title. This also happens when the edited title is not on screen; the key and the typed
        // text are kept, and a later render can place the field again.
        m_titleField->hide();
        m_titleField->setParent(this);
    }
}
