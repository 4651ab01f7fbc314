// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/scheduling_types.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <optional>

class Clock;
class DateTimePickers;
class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The user's side of the campaign scheduler: choosing when a campaign goes, deciding about
// overdue campaigns, hearing about campaigns that could not start, and the question before the
// window closes while campaigns wait.

// The answer of the schedule-send dialog.
struct ScheduleSendResult
{
    QDateTime dateTime;           // local time, seconds zero
    bool enableScheduler = false; // the user asked to switch the scheduler on
};

// Where the scheduling dialogs read the time and pick days and hours. Tests pass a fake clock and
// pickers that answer for the user.
struct SchedulingTools
{
    Clock &clock;
    DateTimePickers &pickers;

    static SchedulingTools standard();
};

// The date and time of a new scheduled campaign. `schedulerEnabled` is the scheduler's switch:
// when it is off, a warning offers to switch it on.
class ScheduleSendDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    ScheduleSendDialog(bool schedulerEnabled, SchedulingTools tools, QWidget *parent = nullptr);

    // Two hours after the start of the current hour: at 14:37, 16:00.
    static QDateTime proposal(const QDateTime &now);

    QDateTime chosen() const { return m_chosen; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<ScheduleSendResult> result() const { return m_result; }

    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();
    // "Programma": closes with the result when the chosen moment is still ahead.
    void schedule();

    QPushButton *dateButton() const { return m_dateButton; }
    QPushButton *timeButton() const { return m_timeButton; }
    QLabel *errorLabel() const { return m_errorLabel; }
    // Null while the scheduler is on.
    QFrame *warningBox() const { return m_warningBox; }
    QCheckBox *enableBox() const { return m_enableBox; }
    QPushButton *scheduleButton() const { return m_scheduleButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setChosen(const QDateTime &chosen);

    bool m_schedulerEnabled;
    SchedulingTools m_tools;
    QDateTime m_chosen;
    std::optional<QString> m_error;
    std::optional<ScheduleSendResult> m_result;

    QPushButton *m_dateButton = nullptr;
    QPushButton *m_timeButton = nullptr;
    QLabel *m_errorLabel = nullptr;
    QFrame *m_warningBox = nullptr;
    QCheckBox *m_enableBox = nullptr;
    QPushButton *m_scheduleButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

// One card per overdue campaign with "Invia ora", "Riprogramma" and "Annulla"; a handled card
// goes, and the dialog closes itself after the last one.
class OverdueCampaignsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    enum class Action { sendNow, reschedule, cancel };

    OverdueCampaignsDialog(QList<OverdueCampaign> campaigns, OverdueCampaignActions &actions, SchedulingTools tools,
                           QWidget *parent = nullptr);

    QList<OverdueCampaign> remaining() const { return m_campaigns; }
    QCoro::Task<> handle(qint64 campaignId, Action action);
    // The button of a campaign's card; null once the card is gone.
    QPushButton *button(qint64 campaignId, Action action) const;

private:
    struct Card
    {
        QFrame *frame = nullptr;
        QHash<Action, QPushButton *> buttons;
    };
    QFrame *makeCard(const OverdueCampaign &campaign);
    void setCardBusy(qint64 campaignId, bool busy);
    void removeCard(qint64 campaignId);

    QList<OverdueCampaign> m_campaigns;
    OverdueCampaignActions &m_actions;
    SchedulingTools m_tools;
    QHash<qint64, Card> m_cards;
};

// The scheduled campaigns that could not start, each with its reason.
class ScheduledFailuresDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    explicit ScheduledFailuresDialog(const QList<ScheduledFailure> &failures, QWidget *parent = nullptr);
    QStringList messages() const;

private:
    QList<QLabel *> m_messages;
};

// The five entry points. The overdue, failure and close dialogs open on the main window (the
// toasts' host) since nothing on screen asked for them; without a main window they do nothing.

// Nothing when the user cancelled. The caller switches the scheduler on when asked to, then
// writes the campaign.
QCoro::Task<std::optional<ScheduleSendResult>> showScheduleSendDialog(QWidget *context, bool schedulerEnabled,
                                                                      SchedulingTools tools = SchedulingTools::standard());
// A moment strictly ahead, or nothing (cancelled, the calling view gone, or a moment past).
QCoro::Task<std::optional<QDateTime>> pickScheduleDateTime(QWidget *context, std::optional<QDateTime> proposal,
                                                           SchedulingTools tools = SchedulingTools::standard());
QCoro::Task<> showOverdueCampaignsDialog(QList<OverdueCampaign> campaigns, OverdueCampaignActions &actions,
                                         SchedulingTools tools = SchedulingTools::standard());
QCoro::Task<> showScheduledFailuresDialog(QList<ScheduledFailure> failures);
// True when the user closes the application all the same.
QCoro::Task<bool> confirmCloseWithScheduledCampaigns(int waiting);
