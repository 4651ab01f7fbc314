// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/stored_export_contacts.h"
#include "ui/shell/shell_dialogs.h"

// Declares the shell's dialogs as the application provides them, opened over the provider scope
// and the campaign scheduler. Both are held by reference and must outlive the object.
class ProviderScope;
class ScheduledCampaignsService;

namespace corvane {

// The application's windows behind the toolbar, the user menu and the screens' places.
class ApplicationShellDialogs : public ShellDialogs
{
public:
    ApplicationShellDialogs(ProviderScope &scope, ScheduledCampaignsService &scheduler);

    std::optional<QString> unavailableReason(ShellEntry entry) const override;
    QCoro::Task<> open(ShellEntry entry, QWidget *parent) override;
    QCoro::Task<> showScheduledFailures(QList<ScheduledFailure> failures, QWidget *parent) override;
    QCoro::Task<> showOverdueCampaigns(QList<OverdueCampaign> overdue, QWidget *parent) override;

private:
    ProviderScope &m_scope;
    ScheduledCampaignsService &m_scheduler;
    // Owned here rather than made for each export, so it must live until a running export has
    // ended.
    StoredExportContacts m_exportSource;
};

}
