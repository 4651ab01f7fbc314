// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/application_screens.h"

#include "core/campaigns/campaign_control.h"
#include "core/campaigns/campaign_launch.h"
#include "core/campaigns/campaign_list.h"
#include "core/campaigns/campaign_recipient_store.h"
#include "core/contacts/contact_verification.h"
#include "core/foundation/clock.h"
#include "core/l10n/i18n.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/provider_scope.h"
#include "core/state/saved_messages_notifier.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/reports/analytics_and_pdf_service.h"
#include "core/services/app_services.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/sending_service.h"
#include "ui/campaigns/campaign_report_export.h"
#include "ui/campaigns/campaigns_view.h"
#include "ui/campaigns/create_campaign_dialog.h"
#include "ui/campaigns/edit_campaign_dialog.h"
#include "ui/campaigns/recipient_log_dialog.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contacts_view.h"
#include "ui/widgets/date_time_pickers.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/messages/open_message_dialog.h"
#include "ui/sending/scheduling_dialogs.h"

namespace corvane {

namespace {

// Builds the contacts and campaigns screens and gives each a Tools object, whose callbacks open
// the wizard, the dialogs and the exports when the screen asks for them. The campaign wizard's own
// tools are put together here each time the wizard opens. The coroutines below hold the stores
// they work on, since a dialog can last longer than the callback that opened it. The scope, the
// services, the scheduler and the prompts are only referred to, so they must outlive the screens
// and their running tasks.
CreateCampaignDialog::Tools wizardTools(ProviderScope &scope, ScheduledCampaignsService &scheduler)
{
    AppServices &services = scope.services();
    SavedMessagesNotifier &messages = scope.read(savedMessagesProvider);
    // The values are matched to the fields of Tools by position, so their order must follow its
    // declaration.
    return {std::make_shared<CampaignLauncher>(services.database(), SendingService::instance()),
            scope.read(senderAccountsProvider),
            [&messages](std::optional<qint64> preselected, QWidget *parent) {
                OpenMessageDialog::Inputs inputs{I18n::tr(QStringLiteral("Scegli Messaggio da Inviare")),
                                                 I18n::tr(QStringLiteral("Seleziona Messaggio")), preselected, true};
                return OpenMessageDialog::ask(std::move(inputs), messages, parent);
            },
            [&scheduler](QWidget *parent) { return showScheduleSendDialog(parent, scheduler.isEnabled()); },
            [&scheduler] { scheduler.setEnabled(true); },
            [] { return Clock::system().now(); }};
}

// The recipient log and the report exports over the stored campaigns; the task keeps the store
// and the writer alive while its dialog is open.
QCoro::Task<> openRecipientLog(std::shared_ptr<CampaignRecipientStore> recipients, RecipientLogDialog::Inputs inputs,
                               ProviderScope &scope, DialogPrompts &prompts, QWidget *context)
{
    // By-value parameters live in the coroutine's frame, which is why *recipients stays valid
    // across the await. The scope and the prompts are plain references, and their owners must keep
    // them alive until the dialog closes.
    const RecipientLogDialog::Services services{*recipients, scope.read(foldersProvider), scope.read(contactsProvider), prompts};
    QCoro::Task<> showing = RecipientLogDialog::show(std::move(inputs), services, context);
    co_await std::move(showing);
}

// Takes both pointers by value: references to the callback's captures could dangle once the
// campaigns view is destroyed and its callbacks with it.
QCoro::Task<> writeReport(std::shared_ptr<CampaignRecipientStore> recipients, std::shared_ptr<AnalyticsAndPdfService> reports,
                          CampaignReportKind kind, qint64 campaignId, DialogPrompts &prompts, QWidget *context)
{
    QCoro::Task<> exporting = exportCampaignPdfReport(kind, campaignId, *recipients, *reports, prompts, context);
    co_await std::move(exporting);
}

}

// The contact history store is made once here, and each contacts screen is given this same one.
ApplicationScreens::ApplicationScreens(AppServices &services, ScheduledCampaignsService &scheduler, DialogPrompts &prompts)
    : m_services(services)
    , m_scheduler(scheduler)
    , m_prompts(prompts)
    , m_history(services.database())
{
}

QWidget *ApplicationScreens::contacts(ProviderScope &scope, QWidget *parent)
{
    // These local references let the callbacks capture the services and the scheduler themselves
    // instead of this object.
    AppServices &services = m_services;
    ScheduledCampaignsService &scheduler = m_scheduler;
    ContactsView::Tools tools{m_prompts, services.preferences(), Clock::system(), DateTimePickers::standard(),
                              CountryPicker::standard(), m_history};
    // Each run gets a new ContactVerification, returned as a raw pointer with no owner set here.
    // The DNS options are read from the preferences at that moment, so a changed setting counts
    // from the next run on.
    tools.verification = [&scope, &services](QList<ContactModel> contacts) {
        return new ContactVerification(std::move(contacts),
                                       {scope.read(contactsProvider), services.disposableDomains(), services.http(),
                                        DnsVerificationService::Options::fromPreferences(services.preferences()),
                                        Clock::system()});
    };
    // This lambda is itself a coroutine, and its captures belong to the closure, not to the
    // coroutine's frame. They are used only before the co_await; code added after it must not rely
    // on them, as the closure may be gone by then.
    tools.openCampaignWizard = [&scope, &scheduler](CampaignHandOff handOff, QWidget *parent) -> QCoro::Task<> {
        // Only the contact list is moved out of handOff here, so folderName is still intact for
        // the call below.
        CampaignAudience audience{std::move(handOff.selectedContacts), handOff.folderId};
        CreateCampaignDialog::Tools wizard = wizardTools(scope, scheduler);
        QCoro::Task<bool> asking = CreateCampaignDialog::ask(std::move(audience), std::move(handOff.folderName),
                                                             std::move(wizard), parent);
        // The wizard's bool answer is dropped, because the callback returns a task without a
        // value.
        co_await std::move(asking);
    };
    return new ContactsView(scope, std::move(tools), parent);
}

QWidget *ApplicationScreens::campaigns(ProviderScope &scope, QWidget *parent)
{
    AppServices &services = m_services;
    DialogPrompts &prompts = m_prompts;
    // Made for each view and shared with its callbacks, so the store lasts as long as the view's
    // tools or an edit dialog's tools still hold it.
    auto store = std::make_shared<CampaignListStore>(services.database());
    auto control = std::make_shared<ServiceCampaignControl>(services.database(), SendingService::instance(), m_scheduler,
                                                            services.statSync(), services.auth());
    CampaignsView::Tools tools{store, control, prompts, Clock::system(),
                               [](std::optional<QDateTime> proposal, QWidget *context) {
                                   return pickScheduleDateTime(context, proposal);
                               }};
    tools.editCampaign = [store](CampaignDetails details, std::function<QCoro::Task<>()> saved, QWidget *context) {
        EditCampaignDialog::Tools edit{store};
        return EditCampaignDialog::ask(std::move(details), std::move(saved), std::move(edit), context);
    };
    // One recipient store and one report writer serve all the logs and exports of this view. The
    // callbacks keep copies of the pointers and pass further copies to each task they start.
    auto recipients = std::make_shared<CampaignRecipientStore>(services.database());
    auto reports = std::make_shared<AnalyticsAndPdfService>(services.pdfFonts());
    tools.showRecipientLog = [&scope, &prompts, recipients](qint64 campaignId, QString name, QWidget *context) {
        RecipientLogDialog::Inputs inputs{campaignId, std::move(name)};
        return openRecipientLog(recipients, std::move(inputs), scope, prompts, context);
    };
    // Only the row's id goes on to the export. For a campaign with id 12 and detailed false, the
    // simple report of campaign 12 is written.
    tools.exportReport = [&prompts, recipients, reports](CampaignDetails details, bool detailed, QWidget *context) {
        return writeReport(recipients, reports, detailed ? CampaignReportKind::detailed : CampaignReportKind::simple,
                           details.row.id, prompts, context);
    };
    return new CampaignsView(std::move(tools), parent);
}

}
