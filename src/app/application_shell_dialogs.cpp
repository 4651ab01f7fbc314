// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_shell_dialogs.h"

#include "app/contact_dialogs.h"
#include "app/image_editor_action.h"
#include "app/message_tools.h"

#include "core/accounts/account_checks.h"
#include "core/constants/app_constants.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/message_tools/message_tool_services.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/providers/navigation_notifier.h"
#include "core/providers/sender_accounts_notifier.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/sending_service.h"
#include "core/providers/template_library_notifier.h"
#include "ui/accounts/bounce_account_manager_dialog.h"
#include "ui/accounts/sender_account_manager_dialog.h"
#include "ui/accounts/subscription_settings_dialog.h"
#include "ui/preview/message_preview_dialog.h"
#include "ui/preview/preview_card_geometry.h"
#include "ui/widgets/about_app_dialog.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/export_contacts_dialog.h"
#include "ui/widgets/import_wizard_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/scheduling_dialogs.h"
#include "ui/widgets/send_test_email_dialog.h"
#include "ui/widgets/template_picker_dialog.h"

#include <QMainWindow>

namespace corvane {

namespace {

// What the designer will do with a chosen message; until it exists, the message is previewed.
QCoro::Task<> preview(QString subject, QString html, QString json, QWidget *parent)
{
    MessagePreviewDialog::Inputs inputs;
    inputs.subject = subject;
    inputs.html = html;
    inputs.pageProps = PreviewCardGeometry::pagePropsOf(json);
    DialogHandle dialog(new MessagePreviewDialog(inputs, parent));
    co_await dialog->run();
}

QCoro::Task<> chooseTemplate(ProviderScope &scope, QWidget *parent)
{
    // Every awaited call is started in a statement of its own: GCC 12 destroys a temporary
    // argument of a call inside a co_await expression twice.
    QCoro::Task<std::optional<TemplateRecord>> picking = TemplatePickerDialog::ask(scope.read(templateLibraryProvider), parent);
    const std::optional<TemplateRecord> record = co_await std::move(picking);
    if (!record)
        co_return;
    QCoro::Task<> showing =
        preview(record->subject, EmailHtmlGenerator::buildHtmlFromJson(record->jsonBlocks), record->jsonBlocks, parent);
    co_await std::move(showing);
}

enum class SavedMessageUse { preview, testSend };

// The saved-message browser, then what the designer will do with the chosen message: show it,
// or send a test copy of it from its toolbar.
QCoro::Task<> useSavedMessage(ProviderScope &scope, SavedMessageUse use, QWidget *parent)
{
    QCoro::Task<std::optional<PickedMessage>> picking = pickSavedMessage(scope, parent);
    const std::optional<PickedMessage> message = co_await std::move(picking);
    if (!message)
        co_return;
    if (use == SavedMessageUse::preview) {
        QCoro::Task<> showing = preview(message->subject, message->html, message->json, parent);
        co_await std::move(showing);
        co_return;
    }
    SendTestEmailDialog::Inputs inputs{message->subject, message->html};
    QCoro::Task<bool> sending = SendTestEmailDialog::ask(std::move(inputs), scope.read(senderAccountsProvider),
                                                         scope.services().sending(), scope.services().auth(), parent);
    co_await std::move(sending);
}

// What the campaign wizard will do with the answer, short of writing the campaign.
QCoro::Task<> scheduleSend(ScheduledCampaignsService &scheduler, QWidget *parent)
{
    QCoro::Task<std::optional<ScheduleSendResult>> asking = showScheduleSendDialog(parent, scheduler.isEnabled());
    const std::optional<ScheduleSendResult> chosen = co_await std::move(asking);
    if (!chosen)
        co_return;
    if (chosen->enableScheduler)
        scheduler.setEnabled(true);
    AppNotify::show(I18n::tr(QStringLiteral("Data scelta: {date}"),
                             {{QStringLiteral("date"), ScheduledCampaignsService::formatDateTime(chosen->dateTime)}}),
                    std::nullopt, {}, false, NotifyType::info);
}


}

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

QCoro::Task<> ApplicationShellDialogs::open(ShellEntry entry, QWidget *parent)
{
    QWidget *window = parent ? parent->window() : nullptr;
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
        QCoro::Task<> importing = importContactsFromFile({m_scope.read(navigationProvider), m_scope.read(foldersProvider), m_scope.read(contactsProvider)},
                                                             DialogPrompts::standard(), window);
        co_await std::move(importing);
        co_return;
    }
    case ShellEntry::exportContacts: {
        const ExportContactsDialog::Containers exportFrom{m_scope.read(navigationProvider), m_scope.read(foldersProvider),
                                                          m_scope.read(contactsProvider)};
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
    case ShellEntry::templates:
        co_await chooseTemplate(m_scope, window);
        co_return;
    case ShellEntry::savedMessages:
        co_await useSavedMessage(m_scope, SavedMessageUse::preview, window);
        co_return;
    case ShellEntry::imageEditor:
        co_await editPictureFile(window);
        co_return;
    case ShellEntry::testSend:
        co_await useSavedMessage(m_scope, SavedMessageUse::testSend, window);
        co_return;
    case ShellEntry::scheduleSend:
        co_await scheduleSend(m_scheduler, window);
        co_return;
    case ShellEntry::checkScheduled:
        co_await m_scheduler.checkNow();
        co_return;
    case ShellEntry::newContact:
        co_await addContact(m_scope, window);
        co_return;
    case ShellEntry::editContact:
        co_await editChosenContact(m_scope, window);
        co_return;
    case ShellEntry::contactDetails:
        if (auto *mainWindow = qobject_cast<QMainWindow *>(window))
            showChosenContactDetails(m_scope, *mainWindow);
        co_return;
    case ShellEntry::verifyContacts:
        co_await verifyListedContacts(m_scope, window);
        co_return;
    case ShellEntry::aiImproveText:
        co_await assistText(AiActions::improve, m_scope, window);
        co_return;
    case ShellEntry::aiShortenText:
        co_await assistText(AiActions::shorten, m_scope, window);
        co_return;
    case ShellEntry::aiTextVariants:
        co_await assistText(AiActions::variants, m_scope, window);
        co_return;
    case ShellEntry::aiNewsletter:
        co_await generateNewsletter(m_scope, window);
        co_return;
    case ShellEntry::spamCheck:
        co_await checkSpam(m_scope, window);
        co_return;
    }
}

// The scheduler's dialogs open on the main window: nothing on screen asked for them.
QCoro::Task<> ApplicationShellDialogs::showScheduledFailures(QList<ScheduledFailure> failures, QWidget *)
{
    QCoro::Task<> showing = showScheduledFailuresDialog(std::move(failures));
    co_await std::move(showing);
}

QCoro::Task<> ApplicationShellDialogs::showOverdueCampaigns(QList<OverdueCampaign> overdue, QWidget *)
{
    QCoro::Task<> showing = showOverdueCampaignsDialog(std::move(overdue), m_scheduler);
    co_await std::move(showing);
}

}
