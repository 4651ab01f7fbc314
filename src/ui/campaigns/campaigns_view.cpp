// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/campaigns/campaigns_view.h"

#include "core/campaigns/campaign_control.h"
#include "core/campaigns/campaign_status.h"
#include "core/constants/send_states.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/clock.h"
#include "core/foundation/iso_dates.h"
#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/services/scheduling_types.h"
#include "ui/campaigns/campaign_cards.h"
#include "ui/campaigns/group_campaigns_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_buttons.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/sending/scheduling_dialogs.h"
#include "ui/widgets/user_action.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;

QLabel *textLabel(const QString &text = {}, bool wrap = true)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

// A figure of a side panel: the label in small bold letters, the value large in the colour.
QFrame *statCard(const QString &label, int value, QRgb color)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("statCard"));
    QColor tint = AppTheme::color(color);
    tint.setAlpha(24);
    card->setStyleSheet(QStringLiteral("#statCard { background: %1; border: 1px solid %2; border-radius: 10px; }")
                            .arg(AppTheme::css(tint), AppTheme::css(AppTheme::color(color))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(10, 8, 10, 8);
    QLabel *caption = textLabel(label, false);
    QFont small = caption->font();
    small.setBold(true);
    small.setPixelSize(11);
    caption->setFont(small);
    column->addWidget(caption);
    QLabel *number = textLabel(QString::number(value), false);
    number->setObjectName(QStringLiteral("statValue"));
    QFont large = number->font();
    large.setBold(true);
    large.setPixelSize(26);
    number->setFont(large);
    number->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(color))));
    column->addWidget(number);
    return card;
}

QWidget *statCards(const std::array<int, 4> &values, bool narrow)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const std::array<std::pair<QString, QRgb>, 4> cards{{
        {I18n::tr(QStringLiteral("Inviate")), AppColors::campaignDone},
        {I18n::tr(QStringLiteral("Letture")), AppColors::campaignOpens},
        {I18n::tr(QStringLiteral("Click (CTR)")), AppColors::campaignClicks},
        {I18n::tr(QStringLiteral("Fallite")), AppColors::danger},
    }};
    for (int i = 0; i < 4; ++i)
        grid->addWidget(statCard(cards[i].first, values[i], cards[i].second), narrow ? i / 2 : 0, narrow ? i % 2 : i);
    return box;
}

QPushButton *panelAction(const QString &name, QPushButton *button)
{
    button->setObjectName(name);
    button->setMinimumHeight(36);
    // The buttons fill the panel and centre their text: the theme's wide side padding only cut
    // the longest label ("Sciogli Gruppo (Torna a Campagne Singole)") on a 350-wide panel.
    button->setStyleSheet(QStringLiteral("padding-left: 6px; padding-right: 6px;"));
    return button;
}

// A button of the side panel, added to `column`: a click runs `action` as a user action.
QPushButton *addPanelAction(QVBoxLayout *column, const QString &name, QPushButton *button, std::function<QCoro::Task<>()> action)
{
    panelAction(name, button);
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { runUserAction(action()); });
    column->addWidget(button);
    return button;
}

QIcon glyphIcon(Glyph glyph, QRgb color)
{
    return AppIcons::icon(glyph, AppTheme::color(color), 18);
}

QIcon glyphIcon(Glyph glyph, const ThemedColor &color)
{
    return AppIcons::icon(glyph, AppTheme::color(color), 18);
}

}

CampaignsView::CampaignsView(Tools tools, QWidget *parent)
    : QWidget(parent)
    , m_tools(std::move(tools))
{
    setObjectName(QStringLiteral("campaignsView"));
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
    listColumn->addWidget(buildToolbar());
    m_listStack = new QStackedWidget;
    auto *spinnerPage = new QWidget;
    (new QVBoxLayout(spinnerPage))->addWidget(new BusySpinner, 0, Qt::AlignCenter);
    m_listStack->addWidget(spinnerPage);
    m_emptyText = textLabel(I18n::tr(QStringLiteral("Nessuna campagna creata finora.")));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_listStack->addWidget(m_emptyText);
    m_scroll = new QScrollArea;
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_listBody = new QWidget;
    m_listLayout = new QVBoxLayout(m_listBody);
    m_listLayout->setContentsMargins(0, 0, 6, 0);
    m_listLayout->setSpacing(10);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_listBody);
    m_listStack->addWidget(m_scroll);
    listColumn->addWidget(m_listStack, 1);
    row->addLayout(listColumn, 1);

    m_panelHost = new QFrame;
    m_panelHost->setObjectName(QStringLiteral("campaignSidePanel"));
    m_panelHost->setProperty("card", true);
    m_panelLayout = new QVBoxLayout(m_panelHost);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelHost->hide();
    row->addWidget(m_panelHost);

    render();
    runUserAction(loadCampaigns());
    armRefresh();
}

// One tick at a time, each arming the next. Nothing but the view holds the timer, so it goes
// with the view.
void CampaignsView::armRefresh()
{
    QPointer<CampaignsView> self(this);
    m_refreshTimer = m_tools.clock.startTimer(std::chrono::milliseconds(refreshPeriodMs), [self] {
        if (!self)
            return;
        self->onTick();
        self->armRefresh();
    });
}

CampaignsView::~CampaignsView() = default;

QWidget *CampaignsView::buildToolbar()
{
    auto *bar = new QWidget;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_title = textLabel(I18n::tr(QStringLiteral("Campagne & Statistiche")), false);
    QFont font = m_title->font();
    font.setBold(true);
    font.setPixelSize(22);
    m_title->setFont(font);
    row->addWidget(m_title);

    m_selectionChip = new QFrame;
    m_selectionChip->setObjectName(QStringLiteral("selectionChip"));
    auto *chip = new QHBoxLayout(m_selectionChip);
    chip->setContentsMargins(10, 2, 4, 2);
    m_selectionCount = textLabel({}, false);
    chip->addWidget(m_selectionCount);
    auto *clear = new QToolButton;
    clear->setObjectName(QStringLiteral("clearSelection"));
    clear->setAutoRaise(true);
    clear->setIcon(glyphIcon(Glyph::close, AppColors::quietGlyph));
    connect(clear, &QToolButton::clicked, this, [this] {
        m_selectedCampaignIds.clear();
        render();
    });
    chip->addWidget(clear);
    row->addWidget(m_selectionChip);
    m_groupButton = AppButtons::accent({}, AppIcons::icon(Glyph::folder, AppTheme::onHeaderColor(), 18));
    m_groupButton->setObjectName(QStringLiteral("groupSelectionButton"));
    connect(m_groupButton, &QPushButton::clicked, this, [this] { runUserAction(groupSelection()); });
    row->addWidget(m_groupButton);
    row->addStretch(1);
    m_syncAll = new QToolButton;
    m_syncAll->setObjectName(QStringLiteral("syncAllButton"));
    m_syncAll->setIconSize(QSize(22, 22));
    connect(m_syncAll, &QToolButton::clicked, this, [this] { runUserAction(syncAllCampaignsStats()); });
    row->addWidget(m_syncAll);
    return bar;
}

// --- Loading

void CampaignsView::onTick()
{
    // A slow load must never pile up loads: the tick is skipped while one runs.
    if (m_editingTitleKey || m_silentLoadRunning)
        return;
    runUserAction(loadCampaigns(true));
}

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
    if (!self)
        co_return;
    ++m_loadsRun;
    if (loaded)
        m_list = std::move(*loaded);
    if (!silent)
        m_isLoading = false;
    render();
    if (!silent || !loaded)
        co_return;
    if (m_selectedCampaign) {
        CampaignRow row = m_selectedCampaign->row;
        for (const CampaignRow &each : m_list.campaigns)
            if (each.id == row.id)
                row = each;
        runUserAction(loadCampaignDetails(std::move(row)));
    } else if (m_selectedGroup) {
        refreshSelectedGroupDetails();
    }
}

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

void CampaignsView::refreshSelectedGroupDetails()
{
    if (!m_selectedGroup)
        return;
    m_selectedGroup = CampaignListStore::groupDetails(m_list, m_selectedGroup->id);
    render();
}

// --- Statistics

QCoro::Task<> CampaignsView::syncCampaigns(QList<CampaignRow> campaigns)
{
    QPointer<CampaignsView> self(this);
    const std::shared_ptr<CampaignControl> control = m_tools.control;
    const QStringList ids = co_await control->trackingIds();
    for (const CampaignRow &row : campaigns) {
        const QString guid = row.guid.value_or(QString());
        if (guid.isEmpty())
            continue;
        for (const QString &trackingId : ids) {
            try {
                co_await control->syncReads(row.id, trackingId, guid);
            } catch (...) {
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
    if (m_isSyncing || m_isSyncingAll)
        co_return;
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
    QList<CampaignRow> members;
    for (const CampaignRow &row : m_list.campaigns)
        if (row.idGruppo == m_selectedGroup->id)
            members << row;
    co_await syncAndReload(SyncTarget::group, std::move(members));
}

QCoro::Task<> CampaignsView::syncAndReload(SyncTarget target, QList<CampaignRow> campaigns)
{
    QPointer<CampaignsView> self(this);
    bool CampaignsView::*const running = target == SyncTarget::all ? &CampaignsView::m_isSyncingAll : &CampaignsView::m_isSyncing;
    this->*running = true;
    render();
    const auto done = qScopeGuard([self, running] {
        if (self) {
            self->*running = false;
            self->render();
        }
    });
    // A campaign never sent has nothing to sync.
    if (target == SyncTarget::campaign && campaigns.first().guid.value_or(QString()).isEmpty())
        co_return;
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
        CampaignRow open = m_selectedCampaign->row;
        co_await loadCampaignDetails(std::move(open));
    }
    if (self)
        co_await self->loadCampaigns(true);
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
    QList<qint64> ids = m_selectedCampaignIds;
    std::shared_ptr<CampaignListSource> store = m_tools.store;
    Clock &clock = m_tools.clock;
    std::function<std::optional<qint64>(std::optional<qint64>, QString)> group =
        [store, ids, &clock](std::optional<qint64> existing, QString name) mutable -> std::optional<qint64> {
        qint64 target = 0;
        if (existing) {
            target = *existing;
        } else {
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
    if (!target || !self)
        co_return;
    m_selectedCampaignIds.clear();
    m_expandedGroupIds.insert(*target);
    co_await loadCampaigns();
}

QCoro::Task<> CampaignsView::removeCampaignFromGroup(qint64 campaignId)
{
    m_tools.store->removeFromGroup(campaignId);
    QPointer<CampaignsView> self(this);
    co_await loadCampaigns(true);
    if (self)
        self->refreshSelectedGroupDetails();
}

QCoro::Task<> CampaignsView::dissolveGroup(qint64 groupId)
{
    m_tools.store->dissolveGroup(groupId);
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
    m_editingTitleKey = key;
    m_titleField->setText(name);
    m_titleField->selectAll();
    m_titleField->setPlaceholderText(key.startsWith(QLatin1String("group_")) ? I18n::tr(QStringLiteral("Nome gruppo"))
                                                                           : I18n::tr(QStringLiteral("Nome campagna")));
    render();
    m_titleField->setFocus();
}

void CampaignsView::cancelEditingTitle()
{
    m_editingTitleKey.reset();
    m_titleField->clear();
    render();
}

QCoro::Task<> CampaignsView::saveTitle()
{
    if (!m_editingTitleKey)
        co_return;
    const QString key = *m_editingTitleKey;
    const bool isGroup = key.startsWith(QLatin1String("group_"));
    const qint64 id = key.section(u'_', -1).toLongLong();
    const QString name = m_titleField->text().trimmed();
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

// --- Actions

bool CampaignsView::isOpen(qint64 campaignId) const
{
    return m_selectedCampaign && m_selectedCampaign->row.id == campaignId;
}

bool CampaignsView::refuseStart(qint64 campaignId)
{
    const std::optional<QString> refusal = m_tools.control->startRefusal(campaignId);
    if (refusal)
        AppNotify::error(*refusal);
    return refusal.has_value();
}

QCoro::Task<> CampaignsView::setCampaignState(qint64 campaignId, QString state)
{
    QPointer<CampaignsView> self(this);
    m_tools.store->setState(campaignId, state);
    if (state == CampaignState::pausa) {
        m_tools.control->requestPause(campaignId);
    } else {
        // A resume pressed while a pause is still pending: the running loop stops at its next
        // recipient, so the press waits for that stop and starts the loop again afterwards.
        std::shared_ptr<CampaignControl> control = m_tools.control;
        Clock &clock = m_tools.clock;
        auto restart = [](std::shared_ptr<CampaignControl> control, Clock &clock, qint64 id) -> QCoro::Task<> {
            try {
                while (control->isRunning(id))
                    co_await clock.sleep(std::chrono::milliseconds(200));
                co_await control->start(id);
            } catch (...) {
                Log::dev(QStringLiteral("Starting campaign %1: %2").arg(id).arg(AppException::textOf(std::current_exception())));
            }
        };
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
    const CampaignDetails details = *m_selectedCampaign;
    if (details.row.stato.toUpper() != CampaignState::completato || details.figures.totalFailed <= 0)
        co_return;
    if (refuseStart(details.row.id))
        co_return;
    QPointer<CampaignsView> self(this);
    m_tools.store->resetFailed(details.row.id);
    co_await setCampaignState(details.row.id, CampaignState::programmato);
    if (self && self->isOpen(details.row.id)) {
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
    const qint64 id = m_selectedCampaign->row.id;
    std::optional<QDateTime> proposal = IsoDates::parse(m_selectedCampaign->row.dataProgrammata.value_or(QString()));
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
    std::function<QCoro::Task<>()> saved = [self, id]() -> QCoro::Task<> {
        if (!self)
            co_return;
        co_await self->loadCampaigns();
        if (!self || !self->isOpen(id))
            co_return;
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
    m_tools.store->deleteCampaign(row.messaggioId);
    if (isOpen(row.id))
        m_selectedCampaign.reset();
    co_await loadCampaigns();
}

// --- Drawing

void CampaignsView::resizeEvent(QResizeEvent *event)
{
    const bool wasNarrow = m_panelHost->width() == 350;
    QWidget::resizeEvent(event);
    if (wasNarrow != isNarrow())
        renderPanel();
}

void CampaignsView::keyPressEvent(QKeyEvent *event)
{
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
    placeTitleField();
}

void CampaignsView::renderToolbar()
{
    const int count = int(m_selectedCampaignIds.size());
    const QString number = QString::number(count);
    m_selectionChip->setVisible(count > 0);
    m_groupButton->setVisible(count > 0);
    m_selectionCount->setText(I18n::tr(QStringLiteral("{count} selezionate"), {{QStringLiteral("count"), number}}));
    m_groupButton->setText(I18n::tr(QStringLiteral("Raggruppa ({count})"), {{QStringLiteral("count"), number}}));
    m_groupButton->setEnabled(count >= 2);
    const bool busy = m_isSyncing || m_isSyncingAll;
    m_syncAll->setEnabled(!busy);
    m_syncAll->setToolTip(busy ? I18n::tr(QStringLiteral("Sincronizzazione statistiche in corso..."))
                               : I18n::tr(QStringLiteral("Sincronizza statistiche di tutte le campagne")));
    m_syncAll->setIcon(AppIcons::icon(m_isSyncingAll ? Glyph::hourglass : Glyph::sync,
                                      AppTheme::color(busy ? AppColors::hint : AppColors::accent), 22));
}

QFrame *CampaignsView::groupCard(qint64 groupId) const
{
    return m_groupCards.value(groupId);
}

CampaignTitle *CampaignsView::titleFor(const QString &key, const QString &name, bool large, bool isGroup)
{
    auto *title = new CampaignTitle(key, large, isGroup);
    title->setName(name);
    watchTitle(title);
    return title;
}

void CampaignsView::watchTitle(CampaignTitle *title)
{
    connect(title, &CampaignTitle::editRequested, this, &CampaignsView::startEditingTitle);
    connect(title, &CampaignTitle::saveRequested, this, [this] { runUserAction(saveTitle()); });
    connect(title, &CampaignTitle::cancelRequested, this, &CampaignsView::cancelEditingTitle);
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
    m_titles.removeAll(nullptr);
    CampaignTitle *host = nullptr;
    for (const QPointer<CampaignTitle> &title : std::as_const(m_titles))
        if (title && m_editingTitleKey == title->key())
            host = title;
    for (const QPointer<CampaignTitle> &title : std::as_const(m_titles))
        if (title && title != host)
            title->setEditing(nullptr);
    if (host) {
        host->setEditing(m_titleField);
    } else {
        m_titleField->hide();
        m_titleField->setParent(this);
    }
}

QFrame *CampaignsView::buildGroupCard(const CampaignGroupRow &group, const QList<CampaignRow> &campaigns)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("groupCard_%1").arg(group.id));
    const bool selected = m_selectedGroup && m_selectedGroup->id == group.id;
    card->setStyleSheet(QStringLiteral("#%1 { border: %2; border-radius: 12px; background: %3; }")
                            .arg(card->objectName(),
                                 selected ? QStringLiteral("2px solid %1").arg(AppTheme::css(AppTheme::color(AppColors::selectedGroup)))
                                          : QStringLiteral("1px solid %1").arg(AppTheme::css(AppTheme::borderColor(this))),
                                 AppTheme::css(AppTheme::cardBackgroundColor(this))));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    auto *header = new QPushButton;
    header->setObjectName(QStringLiteral("groupHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; background: transparent; }"));
    connect(header, &QPushButton::clicked, this, [this, id = group.id] { selectGroup(id); });
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    const bool expanded = m_expandedGroupIds.contains(group.id);
    auto *toggle = new QToolButton;
    toggle->setObjectName(QStringLiteral("groupToggle"));
    toggle->setAutoRaise(true);
    toggle->setIcon(glyphIcon(expanded ? Glyph::chevronDown : Glyph::chevronRight, AppColors::quietGlyph));
    connect(toggle, &QToolButton::clicked, this, [this, id = group.id] { toggleGroup(id); });
    row->addWidget(toggle);
    auto *folder = new QLabel;
    folder->setPixmap(AppIcons::pixmap(Glyph::folder, AppTheme::color(AppColors::selectedGroup), 20));
    row->addWidget(folder);
    row->addWidget(titleFor(QStringLiteral("group_%1").arg(group.id),
                            group.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))), false, true),
                   1);
    int sent = 0, opens = 0, clicks = 0, failed = 0;
    for (const CampaignRow &each : campaigns) {
        sent += each.inviati;
        opens += each.letture.value_or(0);
        clicks += each.click.value_or(0);
        failed += each.falliti;
    }
    auto count = [](int value) { return std::pair{QStringLiteral("count"), QString::number(value)}; };
    row->addWidget(campaignBadge(AppColors::selectedGroup, int(campaigns.size()), Glyph::folder,
                                 I18n::tr(QStringLiteral("{count} campagne nel gruppo"), {count(int(campaigns.size()))})));
    row->addWidget(campaignBadge(AppColors::campaignDone, sent, Glyph::check,
                                 I18n::tr(QStringLiteral("Totale Inviate: {count}"), {count(sent)})));
    row->addWidget(campaignBadge(AppColors::campaignOpens, opens, Glyph::eye,
                                 I18n::tr(QStringLiteral("Totale Letture: {count}"), {count(opens)})));
    row->addWidget(campaignBadge(AppColors::campaignClicks, clicks, Glyph::cursorClick,
                                 I18n::tr(QStringLiteral("Totale Click: {count}"), {count(clicks)})));
    row->addWidget(campaignBadge(failed > 0 ? AppColors::danger : AppColors::campaignIdle, failed, Glyph::close,
                                 I18n::tr(QStringLiteral("Totale Fallite: {count}"), {count(failed)})));
    auto *options = new QToolButton;
    options->setObjectName(QStringLiteral("groupOptions"));
    options->setAutoRaise(true);
    options->setToolTip(I18n::tr(QStringLiteral("Opzioni gruppo")));
    options->setIcon(glyphIcon(Glyph::more, AppColors::quietGlyph));
    options->setPopupMode(QToolButton::InstantPopup);
    options->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    auto *menu = new QMenu(options);
    QAction *dissolve = menu->addAction(I18n::tr(QStringLiteral("Separa e sciogli gruppo")));
    dissolve->setObjectName(QStringLiteral("dissolveGroup"));
    connect(dissolve, &QAction::triggered, this, [this, id = group.id] { runUserAction(dissolveGroup(id)); });
    options->setMenu(menu);
    row->addWidget(options);
    header->setMinimumHeight(44);
    column->addWidget(header);
    if (!expanded)
        return card;
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    if (campaigns.isEmpty()) {
        QLabel *none = textLabel(I18n::tr(QStringLiteral("Nessuna campagna in questo gruppo")));
        none->setStyleSheet(QStringLiteral("font-style: italic; color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
        column->addWidget(none);
    }
    for (const CampaignRow &each : campaigns) {
        auto *campaignCard = new CampaignCard(each.id, true);
        connect(campaignCard, &CampaignCard::tapped, this, &CampaignsView::tapCard);
        connect(campaignCard, &CampaignCard::removeFromGroupRequested, this,
                [this](qint64 id) { runUserAction(removeCampaignFromGroup(id)); });
        watchTitle(campaignCard->title());
        m_cards.insert(each.id, campaignCard);
        column->addWidget(campaignCard);
    }
    return card;
}

void CampaignsView::renderList()
{
    m_listStack->setCurrentIndex(m_isLoading ? 0 : m_list.campaigns.isEmpty() ? 1 : 2);
    // Groups first, by name; then the single campaigns. A campaign whose group is not listed
    // counts as single.
    QHash<qint64, QList<CampaignRow>> byGroup;
    QList<CampaignRow> singles;
    QSet<qint64> groupIds;
    for (const CampaignGroupRow &group : m_list.groups)
        groupIds.insert(group.id);
    for (const CampaignRow &row : m_list.campaigns) {
        if (row.idGruppo && groupIds.contains(*row.idGruppo))
            byGroup[*row.idGruppo] << row;
        else
            singles << row;
    }
    // What the list looks like beyond the cards' own content: laid out again only when it changed.
    QString shape;
    for (const CampaignGroupRow &group : m_list.groups) {
        shape += QStringLiteral("g%1%2%3%4[").arg(group.id)
                     .arg(m_expandedGroupIds.contains(group.id) ? QLatin1Char('+') : QLatin1Char('-'))
                     .arg(m_selectedGroup && m_selectedGroup->id == group.id ? QLatin1Char('*') : QLatin1Char(' '))
                     .arg(group.nome.value_or(QString()));
        for (const CampaignRow &row : byGroup.value(group.id))
            shape += QStringLiteral("%1:%2:%3:%4:%5,").arg(row.id).arg(row.inviati).arg(row.letture.value_or(0))
                         .arg(row.click.value_or(0)).arg(row.falliti);
        shape += QLatin1Char(']');
    }
    for (const CampaignRow &row : singles)
        shape += QStringLiteral("s%1,").arg(row.id);
    if (m_list.campaigns.isEmpty())
        shape.clear();
    if (shape != m_listShape) {
        m_listShape = shape;
        m_cards.clear();
        m_groupCards.clear();
        while (m_listLayout->count() > 1) {
            QLayoutItem *item = m_listLayout->takeAt(0);
            if (item->widget())
                item->widget()->deleteLater();
            delete item;
        }
        if (!m_list.campaigns.isEmpty()) {
            int at = 0;
            for (const CampaignGroupRow &group : m_list.groups) {
                QFrame *card = buildGroupCard(group, byGroup.value(group.id));
                m_groupCards.insert(group.id, card);
                m_listLayout->insertWidget(at++, card);
            }
            for (const CampaignRow &row : singles) {
                auto *card = new CampaignCard(row.id, false);
                connect(card, &CampaignCard::tapped, this, &CampaignsView::tapCard);
                watchTitle(card->title());
                m_cards.insert(row.id, card);
                m_listLayout->insertWidget(at++, card);
            }
        }
    }
    const bool compact = isNarrow();
    for (const CampaignRow &row : m_list.campaigns) {
        if (CampaignCard *card = m_cards.value(row.id))
            card->render(row, {m_selectedCampaignIds.contains(row.id), isOpen(row.id), compact});
    }
}

void CampaignsView::renderPanel()
{
    if (m_panel) {
        m_panel->hide();
        m_panel->deleteLater();
        m_panel = nullptr;
    }
    m_buttons = {};
    m_panelHost->setVisible(m_selectedCampaign || m_selectedGroup);
    m_panelHost->setFixedWidth(isNarrow() ? 350 : 520);
    if (m_selectedCampaign)
        m_panel = buildCampaignPanel(*m_selectedCampaign);
    else if (m_selectedGroup)
        m_panel = buildGroupPanel(*m_selectedGroup);
    if (m_panel)
        m_panelLayout->addWidget(m_panel);
}

QHBoxLayout *CampaignsView::panelHeader(std::optional<AppIcons::Glyph> glyph, const QString &text)
{
    auto *header = new QHBoxLayout;
    if (glyph) {
        auto *mark = new QLabel;
        mark->setPixmap(AppIcons::pixmap(*glyph, AppTheme::color(AppColors::selectedGroup), 20));
        header->addWidget(mark);
    }
    QLabel *heading = textLabel(text, false);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading, 1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closePanel"));
    close->setAutoRaise(true);
    close->setIcon(glyphIcon(Glyph::close, AppColors::quietGlyph));
    connect(close, &QToolButton::clicked, this, &CampaignsView::closePanel);
    header->addWidget(close);
    return header;
}

QWidget *CampaignsView::buildCampaignPanel(const CampaignDetails &details)
{
    const CampaignRow &row = details.row;
    const CampaignFigures &figures = details.figures;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(10);
    column->addLayout(panelHeader(std::nullopt, I18n::tr(QStringLiteral("Report & Gestione"))));
    QFont bold = font();
    bold.setBold(true);
    column->addWidget(titleFor(QStringLiteral("detail_%1").arg(row.id),
                               row.nomeCampagna.isEmpty() ? I18n::tr(QStringLiteral("Campagna Senza Nome")) : row.nomeCampagna,
                               true, false));
    const QString email = row.emailMittente.value_or(QString());
    if (!email.isEmpty()) {
        const QString name = row.nomeMittente.value_or(QString());
        column->addWidget(textLabel(name.isEmpty() ? email : name + QStringLiteral(" <") + email + QLatin1Char('>')));
    }
    column->addWidget(textLabel(I18n::tr(QStringLiteral("Oggetto: {subject}"), {{QStringLiteral("subject"), row.oggetto}})));
    QLabel *state = textLabel(I18n::tr(QStringLiteral("Stato: {status}"),
                                       {{QStringLiteral("status"), CampaignStatus::label(row.stato)}}));
    state->setObjectName(QStringLiteral("panelState"));
    column->addWidget(state);
    column->addWidget(statCards({figures.totalSent, figures.totalOpened, figures.totalClicked, figures.totalFailed}, isNarrow()));

    m_buttons.syncCampaign = addPanelAction(
        column, QStringLiteral("syncCampaignButton"),
        AppButtons::outlined(m_isSyncing      ? I18n::tr(QStringLiteral("Aggiornamento in corso..."))
                             : m_isSyncingAll ? I18n::tr(QStringLiteral("Sincronizzazione globale in corso..."))
                                              : I18n::tr(QStringLiteral("Aggiorna statistiche campagna")),
                             glyphIcon(Glyph::sync, AppColors::accent)),
        [this] { return syncCampaignStats(); });
    m_buttons.syncCampaign->setEnabled(!m_isSyncing && !m_isSyncingAll);

    QLabel *queue = textLabel(I18n::tr(QStringLiteral("GESTIONE CODA & MESSAGGIO")), false);
    queue->setFont(bold);
    queue->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::css(AppTheme::color(AppColors::mutedText))));
    column->addWidget(queue);
    if (row.stato == CampaignState::inAttesa) {
        std::optional<QDateTime> when = IsoDates::parse(row.dataProgrammata.value_or(QString()));
        column->addWidget(textLabel(I18n::tr(QStringLiteral("Programmata per il {date}"),
                                             {{QStringLiteral("date"),
                                               Scheduling::formatDateTime(when.value_or(m_tools.clock.now()))}})));
        m_buttons.startNow = addPanelAction(
            column, QStringLiteral("startNowButton"),
            AppButtons::confirm(I18n::tr(QStringLiteral("Avvia ora")),
                                AppIcons::icon(Glyph::play, AppTheme::onHeaderColor(), 18)),
            [this] { return startWaitingNow(); });
        m_buttons.reschedule = addPanelAction(
            column, QStringLiteral("rescheduleButton"),
            AppButtons::outlined(I18n::tr(QStringLiteral("Modifica data e ora")),
                                 glyphIcon(Glyph::calendar, AppColors::glyph)),
            [this] { return rescheduleWaiting(); });
        m_buttons.cancelSchedule = addPanelAction(
            column, QStringLiteral("cancelScheduleButton"),
            AppButtons::dangerOutlined(I18n::tr(QStringLiteral("Annulla programmazione")),
                                       glyphIcon(Glyph::cancelCircle, AppColors::danger)),
            [this] { return cancelWaiting(); });
    }
    if (row.stato == CampaignState::pausa || row.stato == CampaignState::sospeso
        || (row.stato == CampaignState::programmato && figures.totalQueued >= 1)) {
        m_buttons.resume = addPanelAction(
            column,
            QStringLiteral("resumeButton"),
            AppButtons::confirm(row.stato == CampaignState::programmato ? I18n::tr(QStringLiteral("Avvia Invio Ora"))
                                                                        : I18n::tr(QStringLiteral("Riprendi Invio")),
                                AppIcons::icon(Glyph::play, AppTheme::onHeaderColor(), 18)),
            [this] { return resumeCampaign(); });
    }
    if (row.stato == CampaignState::inCorso) {
        m_buttons.pause = addPanelAction(
            column, QStringLiteral("pauseButton"),
            AppButtons::outlined(I18n::tr(QStringLiteral("Metti in Pausa")),
                                 glyphIcon(Glyph::pause, AppColors::campaignHeld)),
            [this] { return pauseCampaign(); });
    }
    const int failed = figures.totalFailed;
    m_buttons.retry = addPanelAction(
        column,
        QStringLiteral("retryButton"),
        AppButtons::outlined(failed >= 1 ? I18n::tr(QStringLiteral("Ritenta solo Falliti ({count})"),
                                                    {{QStringLiteral("count"), QString::number(failed)}})
                                         : I18n::tr(QStringLiteral("Ritenta solo Falliti")),
                             glyphIcon(Glyph::refresh, AppColors::glyph)),
        [this] { return retryFailedContacts(); });
    m_buttons.retry->setEnabled(row.stato.toUpper() == CampaignState::completato && failed > 0);
    m_buttons.edit = addPanelAction(
        column, QStringLiteral("editButton"),
        AppButtons::outlined(I18n::tr(QStringLiteral("Modifica Campagna (In Corso)")),
                             glyphIcon(Glyph::pencil, AppColors::glyph)),
        [this] { return editCampaign(); });
    m_buttons.edit->setEnabled(row.stato.toUpper() != CampaignState::completato && m_tools.editCampaign);
    if (m_tools.showRecipientLog) {
        m_buttons.recipientLog = addPanelAction(
            column, QStringLiteral("recipientLogButton"),
            AppButtons::outlined(I18n::tr(QStringLiteral("Visualizza Dettaglio Invii")),
                                 glyphIcon(Glyph::list, AppColors::glyph)),
            [this] { return showRecipientLog(); });
    }
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    if (m_tools.exportReport) {
        for (const bool detailed : {false, true}) {
            QPushButton *pdf = panelAction(detailed ? QStringLiteral("detailedReportButton") : QStringLiteral("simpleReportButton"),
                                           AppButtons::outlined(detailed ? I18n::tr(QStringLiteral("Report dettagliato in PDF"))
                                                                         : I18n::tr(QStringLiteral("Report generico in PDF")),
                                                                glyphIcon(Glyph::document, AppColors::glyph)));
            (detailed ? m_buttons.detailedReport : m_buttons.simpleReport) = pdf;
            connect(pdf, &QPushButton::clicked, this, [this, detailed] {
                if (!m_selectedCampaign)
                    return;
                runUserAction(m_tools.exportReport(*m_selectedCampaign, detailed, this));
            });
            column->addWidget(pdf);
        }
    }
    m_buttons.deleteCampaign = addPanelAction(
        column, QStringLiteral("deleteCampaignButton"),
        AppButtons::danger(I18n::tr(QStringLiteral("Elimina Definitivamente Campagna")),
                           AppIcons::icon(Glyph::trash, AppTheme::onHeaderColor(), 18)),
        [this] { return deleteCampaign(); });
    column->addStretch(1);
    scroll->setWidget(body);
    return scroll;
}

QWidget *CampaignsView::buildGroupPanel(const GroupDetails &details)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(18, 14, 18, 18);
    column->setSpacing(10);
    column->addLayout(panelHeader(Glyph::folder, I18n::tr(QStringLiteral("Gruppo Campagne"))));
    column->addWidget(titleFor(QStringLiteral("group_detail_%1").arg(details.id),
                               details.nome.value_or(I18n::tr(QStringLiteral("Gruppo"))), true, true));
    column->addWidget(textLabel(I18n::tr(QStringLiteral("Totale invii raggruppati: {count}"),
                                         {{QStringLiteral("count"), QString::number(details.campaignsCount)}})));
    column->addWidget(statCards({details.totalSent, details.totalOpened, details.totalClicked, details.totalFailed}, isNarrow()));
    m_buttons.syncGroup = addPanelAction(
        column, QStringLiteral("syncGroupButton"),
        AppButtons::outlined(m_isSyncing ? I18n::tr(QStringLiteral("Sincronizzazione in corso..."))
                                         : I18n::tr(QStringLiteral("Aggiorna statistiche gruppo")),
                             glyphIcon(Glyph::sync, AppColors::accent)),
        [this] { return syncGroupStats(); });
    m_buttons.syncGroup->setEnabled(!m_isSyncing && !m_isSyncingAll);
    auto *divider = new QFrame;
    divider->setProperty("divider", true);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    m_buttons.dissolveGroup = addPanelAction(
        column, QStringLiteral("dissolveGroupButton"),
        AppButtons::dangerOutlined(I18n::tr(QStringLiteral("Sciogli Gruppo (Torna a Campagne Singole)"))),
        [this, id = details.id] { return dissolveGroup(id); });
    column->addStretch(1);
    return body;
}
