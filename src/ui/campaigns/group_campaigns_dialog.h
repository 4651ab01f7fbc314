// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_launch.h"
#include "ui/widgets/custom_alert_dialog.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

// Puts the selected campaigns into a new group or into an existing one. `group` does the writes
// with the chosen group (none: a new one by the given name) and gives the target group, or none
// for a blank name, which keeps the dialog open.
class GroupCampaignsDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    using Grouping = std::function<std::optional<qint64>(std::optional<qint64>, QString)>;

    GroupCampaignsDialog(int count, QList<CampaignGroupRow> groups, Grouping group, QWidget *parent = nullptr);
    // The target group, or nothing when cancelled.
    static QCoro::Task<std::optional<qint64>> ask(int count, QList<CampaignGroupRow> groups, Grouping group,
                                                  QWidget *parent);

    void chooseGroup(int index); // 0: a new group
    void confirm();
    std::optional<qint64> target() const { return m_target; }
    QComboBox *groupChoice() const { return m_choice; }
    QLineEdit *nameField() const { return m_name; }

private:
    QList<CampaignGroupRow> m_groups;
    Grouping m_group;
    std::optional<qint64> m_existing;
    std::optional<qint64> m_target;
    QComboBox *m_choice = nullptr;
    QLabel *m_nameCaption = nullptr;
    QLineEdit *m_name = nullptr;
};
