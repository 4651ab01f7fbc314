// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/app_services.h"

#include "core/contacts/disposable_domains_service.h"
#include "core/database/db_helper.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/clock.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/clock.h"
#include "core/l10n/i18n.h"
#include "core/message_tools/ai_newsletter_service.h"
#include "core/message_tools/ai_text_assistant_service.h"
#include "core/message_tools/spam_check_service.h"
#include "core/net/http_client.h"
#include "core/net/smtp_client.h"
#include "core/platform/machine_identity.h"
#include "core/reports/pdf_font_service.h"
#include "core/services/auth_service.h"
#include "core/services/machine_id_service.h"
#include "core/services/scheduled_campaigns_service.h"
#include "core/services/sending_service.h"
#include "core/services/stat_sync_service.h"
#include "core/services/template_service.h"
#include "core/services/update_check_service.h"
#include "core/services/window_lifecycle_service.h"

#include <QtGlobal>

namespace {

// Owns the process's shared services and wires them together. The constructor makes most of them
// in dependency order, and only then publishes the set through this pointer, which current()
// reads. The sending and scheduled-campaign services are made on first request instead. The
// destructor takes the services down explicitly and clears the pointer last.
AppServices *g_current = nullptr;

}

AppServices::AppServices()
{
    // Two sets would compete for the one pointer; a new set can be made once the earlier one is
    // destroyed.
    if (g_current)
        qFatal("AppServices: a second set of services was made while one is alive");
    // The order of these lines is binding: each service is handed references to ones made above
    // it, and dereferencing a pointer not yet filled would be undefined.
    m_preferences = std::make_unique<PreferencesService>();
    m_i18n = std::make_unique<I18n>(*m_preferences);
    m_http = std::make_unique<HttpClient>();
    m_database = std::make_unique<DbHelper>([]() -> std::optional<QString> { return AppPathService::getDatabasePath(); });
    m_machineId = std::make_unique<MachineIdService>(std::make_unique<SystemMachineIdentity>(), *m_preferences);
    m_auth = std::make_unique<AuthService>(*m_machineId, *m_preferences);
    m_updateCheck = std::make_unique<UpdateCheckService>(QUrl(UpdateCheckService::defaultProductSite()), m_http.get());
    m_windowLifecycle = std::make_unique<WindowLifecycleService>(*m_preferences, *m_database);
    m_templates = std::make_unique<TemplateService>(*m_database);
    m_statSync = std::make_unique<StatSyncService>(*m_database, *m_http);
    m_disposableDomains = std::make_unique<DisposableDomainsService>(*m_database, *m_preferences);
    // Each AI service gets a client of its own over the shared HTTP and sign-in services. The base
    // address is passed as a function, not as a value read at this point.
    m_aiTextAssistant = std::make_unique<AiTextAssistantService>(
        AiServiceClient(&AiServiceClient::baseUrlFromPreferences, *m_http, *m_auth));
    m_aiNewsletter = std::make_unique<AiNewsletterService>(
        AiServiceClient(&AiServiceClient::baseUrlFromPreferences, *m_http, *m_auth), *m_preferences, Clock::system());
    m_spamCheck = std::make_unique<SpamCheckService>(&SpamCheckOptions::fromPreferences, *m_database, *m_http, *m_auth,
                                                     Clock::system());
    m_pdfFonts = std::make_unique<PdfFontService>(*m_http, *m_i18n, PdfFontService::Options::production());
    // Set last, so a service's constructor must not call current(): it would stop the process.
    g_current = this;
}

AppServices::~AppServices()
{
    // Users go before what they use, and the set stays reachable while they go.
    m_scheduledCampaigns.reset();
    // After the scheduled campaigns, which were built on this service. For either of them, reset()
    // does nothing if it was never requested.
    m_sending.reset();
    m_pdfFonts.reset();
    m_disposableDomains.reset();
    m_spamCheck.reset();
    m_aiNewsletter.reset();
    m_aiTextAssistant.reset();
    m_statSync.reset();
    m_templates.reset();
    m_windowLifecycle.reset();
    m_updateCheck.reset();
    // Goes after the AI, spam-check and sending services that were given it, and before the
    // machine identity and preferences it was given itself.
    m_auth.reset();
    m_machineId.reset();
    m_database.reset();
    m_http.reset();
    m_i18n.reset();
    m_preferences.reset();
    // Until here current() still answers, but the accessors of services already reset no longer
    // have an object behind them. A destructor may therefore reach only services further down the
    // list.
    g_current = nullptr;
}

SendingService &AppServices::sending()
{
    // The sending settings are read once, on the first call, so they must be loaded by then; later
    // calls return the same service without reading them again.
    if (!m_sending)
        m_sending = std::make_unique<SendingService>(SendingOptions::fromPreferences(), *m_http,
                                                     std::make_unique<CurlSmtpClient>(),
                                                     SendLoopContext{*m_database, *m_preferences, *m_auth, Clock::system()});
    return *m_sending;
}

ScheduledCampaignsService &AppServices::scheduledCampaigns()
{
    // Calling sending() here also makes the sending service if nobody has asked for it yet, so the
    // same need for loaded settings applies.
    if (!m_scheduledCampaigns)
        m_scheduledCampaigns =
            std::make_unique<ScheduledCampaignsService>(*m_database, *m_preferences, sending(), Clock::system());
    return *m_scheduledCampaigns;
}

AppServices &AppServices::current()
{
    if (!g_current)
        qFatal("AppServices: no services alive; the program's main must make them before anything uses them");
    return *g_current;
}
