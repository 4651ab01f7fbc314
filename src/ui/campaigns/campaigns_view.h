// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_list.h"
#include "ui/campaigns/campaign_card_list.h"
#include "ui/campaigns/campaign_side_panel.h"
#include "ui/campaigns/campaigns_toolbar.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class CampaignControl;
class CampaignTitle;
class Clock;
class ClockTimer;
class DialogPrompts;
class QLineEdit;

// The campaigns screen: every campaign, grouped ones inside their groups, read again every 3
// seconds off the event loop (the send loop reports progress only through the database), with a
// side panel for the selected campaign (figures and the actions on its queue) or group.
class CampaignsView : public QWidget
{
    Q_OBJECT
public:
    struct Tools
    {
        // Shared, so work still running when the screen goes keeps what it reads and drives.
        std::shared_ptr<CampaignListSource> store;
        std::shared_ptr<CampaignControl> control;
        DialogPrompts &prompts;
        Clock &clock;
        // A moment strictly ahead, proposed first; nothing when cancelled.
        std::function<QCoro::Task<std::optional<QDateTime>>(std::optional<QDateTime>, QWidget *)> pickDateTime;
        // The edit dialog of a campaign in progress; runs `saved` after a save.
        std::function<QCoro::Task<>(CampaignDetails, std::function<QCoro::Task<>()>, QWidget *)> editCampaign = {};
        // The recipient log; none until it exists (its button is then hidden).
        std::function<QCoro::Task<>(qint64, QString, QWidget *)> showRecipientLog = {};
        // The two PDF reports (false: simple, true: detailed); none hides their buttons.
        std::function<QCoro::Task<>(CampaignDetails, bool, QWidget *)> exportReport = {};
    };

    static constexpr int refreshPeriodMs = 3000;
    static constexpr int narrowWidth = 1300;

    CampaignsView(Tools tools, QWidget *parent = nullptr);
    ~CampaignsView() override;

    // --- Loads
    QCoro::Task<> loadCampaigns(bool silent = false);
    QCoro::Task<> loadCampaignDetails(CampaignRow row);
    void refreshSelectedGroupDetails();
    QCoro::Task<> syncAllCampaignsStats();
    QCoro::Task<> syncCampaignStats();
    QCoro::Task<> syncGroupStats();

    // --- Gestures
    void tapCard(qint64 campaignId, bool toggle);
    void selectGroup(qint64 groupId);
    void toggleGroup(qint64 groupId);
    void closePanel();
    QCoro::Task<> groupSelection();
    QCoro::Task<> removeCampaignFromGroup(qint64 campaignId);
    QCoro::Task<> dissolveGroup(qint64 groupId);
    void startEditingTitle(const QString &key);
    QCoro::Task<> saveTitle();
    void cancelEditingTitle();

    // --- Actions of the campaign panel
    QCoro::Task<> pauseCampaign();
    QCoro::Task<> resumeCampaign();
    QCoro::Task<> retryFailedContacts();
    QCoro::Task<> startWaitingNow();
    QCoro::Task<> rescheduleWaiting();
    QCoro::Task<> cancelWaiting();
    QCoro::Task<> editCampaign();
    QCoro::Task<> showRecipientLog();
    QCoro::Task<> deleteCampaign();

    // --- State, for tests and the shell
    const CampaignList &list() const { return m_list; }
    bool isLoading() const { return m_isLoading; }
    bool isSyncing() const { return m_isSyncing; }
    bool isSyncingAll() const { return m_isSyncingAll; }
    const std::optional<CampaignDetails> &selectedCampaign() const { return m_selectedCampaign; }
    const std::optional<GroupDetails> &selectedGroup() const { return m_selectedGroup; }
    const QList<qint64> &selectedCampaignIds() const { return m_selectedCampaignIds; }
    bool isExpanded(qint64 groupId) const { return m_expandedGroupIds.contains(groupId); }
    const std::optional<QString> &editingTitleKey() const { return m_editingTitleKey; }
    int loadsRun() const { return m_loadsRun; }
    bool isNarrow() const { return window()->width() < narrowWidth; }

    // --- Views, for tests
    QLineEdit *titleField() const { return m_titleField; }
    CampaignCard *card(qint64 campaignId) const { return m_cardList->card(campaignId); }
    QFrame *groupCard(qint64 groupId) const { return m_cardList->groupCard(groupId); }
    QLabel *emptyText() const { return m_cardList->emptyText(); }
    QPushButton *groupButton() const { return m_toolbar->groupButton(); }
    QToolButton *syncAllButton() const { return m_toolbar->syncAllButton(); }
    QWidget *panel() const { return m_sidePanel; }
    // The buttons of the side panel on show; those it does not offer are null.
    using PanelButtons = CampaignPanelButtons;
    const PanelButtons &panelButtons() const { return m_sidePanel->buttons(); }
    QList<CampaignTitle *> titles() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectParts();
    void render();
    void renderToolbar();
    void renderList();
    void renderPanel();
    void watchTitle(CampaignTitle *title);
    void placeTitleField();
    void armRefresh();
    void onTick();
    QCoro::Task<> syncCampaigns(QList<CampaignRow> campaigns);
    // What one sync covers: every campaign, the open one, or the members of the open group.
    enum class SyncTarget { all, campaign, group };
    // Syncs `campaigns` with the matching busy flag raised (the sync-all flag for `all`), then
    // loads the list again and what the details panel shows.
    QCoro::Task<> syncAndReload(SyncTarget target, QList<CampaignRow> campaigns);
    QCoro::Task<> setCampaignState(qint64 campaignId, QString state);
    bool refuseStart(qint64 campaignId);
    bool isOpen(qint64 campaignId) const;

    Tools m_tools;
    CampaignList m_list;
    QList<qint64> m_selectedCampaignIds;
    QSet<qint64> m_expandedGroupIds;
    std::optional<CampaignDetails> m_selectedCampaign;
    std::optional<GroupDetails> m_selectedGroup;
    bool m_isLoading = true;
    bool m_silentLoadRunning = false;
    bool m_isSyncing = false;
    bool m_isSyncingAll = false;
    int m_loadsRun = 0;
    std::optional<QString> m_editingTitleKey;
    std::unique_ptr<ClockTimer> m_refreshTimer;

    CampaignsToolbar *m_toolbar = nullptr;
    CampaignCardList *m_cardList = nullptr;
    CampaignSidePanel *m_sidePanel = nullptr;
    QLineEdit *m_titleField = nullptr;
    QList<QPointer<CampaignTitle>> m_titles;
};
