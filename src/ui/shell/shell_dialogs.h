// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/scheduling_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class QWidget;

// What the toolbar, the user menu and the screens' places open that the shell itself does
// not draw.
enum class ShellEntry {
    senderAccounts,
    bounceAccounts,
    subscriptions,
    importContacts,
    exportContacts,
    videoGuides,
    about,
};

// The windows the shell opens. The application's opens the real ones over the main window;
// tests record what was asked.
class ShellDialogs
{
public:
    virtual ~ShellDialogs() = default;

    // Nothing when the entry can be opened, else why not yet: its button is then disabled and
    // says so.
    virtual std::optional<QString> unavailableReason(ShellEntry entry) const = 0;
    // Opens the entry over `parent`; completes when its window closed.
    virtual QCoro::Task<> open(ShellEntry entry, QWidget *parent) = 0;

    // The scheduler's dialogs; each completes when it closed.
    virtual QCoro::Task<> showScheduledFailures(QList<ScheduledFailure> failures, QWidget *parent) = 0;
    virtual QCoro::Task<> showOverdueCampaigns(QList<OverdueCampaign> overdue, QWidget *parent) = 0;
};
