// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QList>
#include <QWidget>
#include <optional>

class BackgroundServicesManager;
class BusySpinner;
class QComboBox;
class QFrame;
class QLabel;
class QToolButton;
class CampaignScheduler;
class ToggleSwitch;
struct BackgroundServiceItem;

// The settings' second tab: one card per background service (switch, state, last and next
// run, period, run now) and one for the campaign scheduler (switch, last check, maximum delay).
// Everything is read again from the manager and the scheduler at each of their notifications.
class ServicesSettingsTab : public QWidget
{
    Q_OBJECT
public:
    ServicesSettingsTab(BackgroundServicesManager &manager, CampaignScheduler &scheduler,
                        QWidget *parent = nullptr);

    struct ServiceCard
    {
        QString id;
        QFrame *frame = nullptr;
        ToggleSwitch *enabled = nullptr;
        QLabel *icon = nullptr;
        QLabel *title = nullptr;
        QLabel *badge = nullptr;
        BusySpinner *spinner = nullptr;
        QLabel *runs = nullptr;
        QComboBox *interval = nullptr;
        QToolButton *runNow = nullptr;
    };
    const QList<ServiceCard> &serviceCards() const { return m_cards; }
    ToggleSwitch *schedulerSwitch() const { return m_schedulerSwitch; }
    QLabel *schedulerBadge() const { return m_schedulerBadge; }
    QLabel *schedulerLastRun() const { return m_schedulerLastRun; }
    QComboBox *maxDelay() const { return m_maxDelay; }

    // The interval choices of a service, in minutes.
    static QList<int> intervalChoices(const QString &serviceId);
    // The choice nearest to `minutes`; a tie goes to the smaller.
    static int nearestChoice(const QList<int> &choices, int minutes);
    static QString lastRunText(const std::optional<QString> &stored);
    static QString nextRunText(const QDateTime &slot, const QDateTime &now);

private:
    ServiceCard buildServiceCard(const BackgroundServiceItem &item, QWidget *parent);
    QFrame *buildSchedulerCard(QWidget *parent);
    void render();

    BackgroundServicesManager &m_manager;
    CampaignScheduler &m_scheduler;
    QList<ServiceCard> m_cards;
    QFrame *m_schedulerCard = nullptr;
    ToggleSwitch *m_schedulerSwitch = nullptr;
    QLabel *m_schedulerIcon = nullptr;
    QLabel *m_schedulerBadge = nullptr;
    QLabel *m_schedulerLastRun = nullptr;
    QComboBox *m_maxDelay = nullptr;
};
