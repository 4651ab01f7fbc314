// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_list.h"
#include "ui/theme/app_icons.h"

#include <QFrame>
#include <QPointer>
#include <optional>

class CampaignTitle;
class Clock;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The buttons of the side panel on show; those it does not offer are null.
struct CampaignPanelButtons
{
    QPointer<QPushButton> syncCampaign, startNow, reschedule, cancelSchedule, resume, pause, retry, edit, recipientLog,
        simpleReport, detailedReport, deleteCampaign, syncGroup, dissolveGroup;
};

// The side panel of the campaigns screen: the open campaign's sender, subject, state, figures and
// the actions on its queue, or the open group's totals with its sync and dissolving; hidden when
// neither is open. Its buttons only ask: the screen does the work.
class CampaignSidePanel : public QFrame
{
    Q_OBJECT
public:
    // The screen's optional tools: without one its button is disabled (edit) or missing.
    struct Offers
    {
        bool edit = false;
        bool recipientLog = false;
        bool reports = false;
    };
    struct Look
    {
        bool narrow = false;
        bool syncing = false;    // a sync of the open campaign or group runs
        bool syncingAll = false; // the sync of every campaign runs
    };

    CampaignSidePanel(Clock &clock, Offers offers, QWidget *parent = nullptr);

    // Draws the panel anew: the campaign when there is one, else the group.
    void render(const std::optional<CampaignDetails> &campaign, const std::optional<GroupDetails> &group, const Look &look);
    const CampaignPanelButtons &buttons() const { return m_buttons; }
    // The renamable title the last render made; none while the panel is hidden.
    CampaignTitle *title() const { return m_title; }

Q_SIGNALS:
    void closeRequested();
    void syncCampaignRequested();
    void startNowRequested();
    void rescheduleRequested();
    void cancelScheduleRequested();
    void resumeRequested();
    void pauseRequested();
    void retryRequested();
    void editRequested();
    void recipientLogRequested();
    void reportRequested(bool detailed);
    void deleteRequested();
    void syncGroupRequested();
    void dissolveGroupRequested(qint64 groupId);

private:
    QWidget *buildCampaignPanel(const CampaignDetails &details, const Look &look);
    QWidget *buildGroupPanel(const GroupDetails &details, const Look &look);
    QHBoxLayout *panelHeader(std::optional<AppIcons::Glyph> glyph, const QString &text);
    CampaignTitle *makeTitle(const QString &key, const QString &name, bool isGroup);

    Clock &m_clock;
    Offers m_offers;
    QVBoxLayout *m_layout;
    QWidget *m_panel = nullptr;
    CampaignTitle *m_title = nullptr;
    CampaignPanelButtons m_buttons;
};
