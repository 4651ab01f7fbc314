// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

// The campaigns screen's top row: its title, the chip counting the campaigns picked for a group
// (with a button that drops them), the button that groups them and the sync of all statistics.
class CampaignsToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit CampaignsToolbar(QWidget *parent = nullptr);

    void render(int count, bool syncing, bool syncingAll);
    QPushButton *groupButton() const { return m_groupButton; }
    QToolButton *syncAllButton() const { return m_syncAll; }

Q_SIGNALS:
    void clearSelectionRequested();
    void groupSelectionRequested();
    void syncAllRequested();

private:
    QWidget *m_selectionChip;
    QLabel *m_selectionCount;
    QPushButton *m_groupButton;
    QToolButton *m_syncAll;
};
