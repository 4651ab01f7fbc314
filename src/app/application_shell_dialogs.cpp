// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_shell_dialogs.h"

#include "core/accounts/account_checks.h"
#include "core/constants/app_constants.h"
#include "core/integrations/integration_service.h"
#include "core/net/http_client.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/integrations_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/services/app_services.h"
#include "core/services/scheduled_campaigns_service.h"
#include "ui/accounts/bounce_account_manager_dialog.h"
#include "ui/accounts/sender_account_manager_dialog.h"
#include "ui/accounts/subscription_settings_dialog.h"
#include "ui/shell/about_app_dialog.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/import_export/export_contacts_dialog.h"
#include "ui/import_export/import_wizard_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/sending/scheduling_dialogs.h"

namespace corvane {

// Opens the window that belongs to each shell entry, and the scheduler's dialogs about failed and
// overdue campaigns. A window's task is awaited, so the caller's task completes only when that
// window is done; the video guides open a web page and complete at once. The contacts, folders and
// navigation containers are read from the scope at the moment an entry needs them. The scope and
// the scheduler must outlive this object and the tasks it has started.
ApplicationShellDialogs::ApplicationShellDialogs(ProviderScope &scope, ScheduledCampaignsService &scheduler)
    : m_scope(scope)
    , m_scheduler(scheduler)
{
}

std::optional<QString> ApplicationShellDialogs::unavailableReason(ShellEntry) const
{
    // Every entry's window exists; an entry whose window is still to come returns why here.
    return std::nullopt;
}

// The coroutine goes on using this object's members, so the object must not be destroyed before
// the returned task ends.
QCoro::Task<> ApplicationShellDialogs::open(ShellEntry entry, QWidget *parent)
{
    // Dialogs open over the top-level window that contains the parent, not over the widget that
    // asked. A null parent gives a null window.
    QWidget *window = parent ? parent->window() : nullptr;
    // There is no default branch: an entry without a case would end the coroutine without opening
    // anything, and compilers can warn about the gap.
    switch (entry) {
    case ShellEntry::senderAccounts: {
        QCoro::Task<> showing = showSenderAccountManager(m_scope, AccountChecks::production(), window);
        co_await std::move(showing);
        co_return;
    }
    case ShellEntry::bounceAccounts: {
        QCoro::Task<> showing = showBounceAccountManager(m_scope, AccountChecks::production(), window);
        co_await std::move(showing);
        co_return;
    }
    case ShellEntry::subscriptions: {
        QCoro::Task<> showing = showSubscriptionSettings(m_scope, SubscriptionForm::Feeds::production(),
                                                         m_scope.services().preferences(), window);
        co_await std::move(showing);
        co_return;
    }
    case ShellEntry::importContacts: {
        // Made for this import alone and moved into it, so it lasts only as long as the import
        // holds on to it.
        auto connections = std::make_shared<IntegrationService>(HttpClient::shared());
        QCoro::Task<> importing = importContactsFromFile({m_scope.read(navigationProvider), m_scope.read(foldersProvider),
                                                          m_scope.read(contactsProvider), &m_scope.read(integrationsProvider)},
                                                         std::move(connections), DialogPrompts::standard(), window);
        co_await std::move(importing);
        co_return;
    }
    case ShellEntry::exportContacts: {
        const ExportContactsDialog::Containers exportFrom{m_scope.read(navigationProvider), m_scope.read(foldersProvider),
                                                          m_scope.read(contactsProvider)};
        // The export source is a member, so it stays in place while the export is suspended and is
        // used again by the next one.
        QCoro::Task<> exporting = exportContacts(exportFrom, m_exportSource, DialogPrompts::standard(), window);
        co_await std::move(exporting);
        co_return;
    }
    case ShellEntry::videoGuides:
        // A failure to open the page is not reported.
        AboutAppDialog::_open(AppConstants::videoGuidesUrl());
        co_return;
    case ShellEntry::about:
        co_await AboutAppDialog::show(window);
        co_return;
    }
}

// The scheduler's dialogs open on the main window: nothing on screen asked for them.
QCoro::Task<> ApplicationShellDialogs::showScheduledFailures(QList<ScheduledFailure> failures, QWidget *)
{
    // The list came in by value and is moved on, so the dialog does not depend on the caller's
    // copy.
    QCoro::Task<> showing = showScheduledFailuresDialog(std::move(failures));
    co_await std::move(showing);
}

QCoro::Task<> ApplicationShellDialogs::showOverdueCampaigns(QList<OverdueCampaign> overdue, QWidget *)
{
    QCoro::Task<> showing = showOverdueCampaignsDialog(std::move(overdue), m_scheduler);
    co_await std::move(showing);
}

}
