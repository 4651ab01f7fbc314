// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class AiNewsletterService;
class AiTextAssistantService;
class AuthService;
class DbHelper;
class DisposableDomainsService;
class HttpClient;
class I18n;
class MachineIdService;
class PdfFontService;
class PreferencesService;
class ScheduledCampaignsService;
class SendingService;
class SpamCheckService;
class StatSyncService;
class TemplateService;
class UpdateCheckService;
class WindowLifecycleService;

// The process's shared services, made once and in dependency order by the start-up sequence
// (and by every test and benchmark main), then handed to whatever needs them through its
// constructor. The services' instance() accessors only forward here, for callers that have no
// constructor to take a service through; new code takes what it needs as a constructor argument.
class AppServices
{
public:
    AppServices();
    ~AppServices();
    AppServices(const AppServices &) = delete;
    AppServices &operator=(const AppServices &) = delete;

    // The set alive in this process. Asking while none is alive is a programming error (a main
    // that did not make one): the process stops with a message that says so.
    static AppServices &current();

    PreferencesService &preferences() const { return *m_preferences; }
    I18n &i18n() const { return *m_i18n; }
    HttpClient &http() const { return *m_http; }
    DbHelper &database() const { return *m_database; }
    MachineIdService &machineId() const { return *m_machineId; }
    AuthService &auth() const { return *m_auth; }
    UpdateCheckService &updateCheck() const { return *m_updateCheck; }
    WindowLifecycleService &windowLifecycle() const { return *m_windowLifecycle; }
    TemplateService &templates() const { return *m_templates; }
    StatSyncService &statSync() const { return *m_statSync; }
    DisposableDomainsService &disposableDomains() const { return *m_disposableDomains; }
    PdfFontService &pdfFonts() const { return *m_pdfFonts; }
    // Made on first use, still by the set and gone with it: the transports take the sending
    // settings, which the start-up sequence loads after the set is made.
    SendingService &sending();
    ScheduledCampaignsService &scheduledCampaigns();
    AiTextAssistantService &aiTextAssistant() const { return *m_aiTextAssistant; }
    AiNewsletterService &aiNewsletter() const { return *m_aiNewsletter; }
    SpamCheckService &spamCheck() const { return *m_spamCheck; }

private:
    // In construction order.
    std::unique_ptr<PreferencesService> m_preferences;
    std::unique_ptr<I18n> m_i18n;
    std::unique_ptr<HttpClient> m_http;
    std::unique_ptr<DbHelper> m_database;
    std::unique_ptr<MachineIdService> m_machineId;
    std::unique_ptr<AuthService> m_auth;
    std::unique_ptr<UpdateCheckService> m_updateCheck;
    std::unique_ptr<WindowLifecycleService> m_windowLifecycle;
    std::unique_ptr<TemplateService> m_templates;
    std::unique_ptr<StatSyncService> m_statSync;
    std::unique_ptr<DisposableDomainsService> m_disposableDomains;
    std::unique_ptr<PdfFontService> m_pdfFonts;
    std::unique_ptr<SendingService> m_sending;
    std::unique_ptr<ScheduledCampaignsService> m_scheduledCampaigns;
    std::unique_ptr<AiTextAssistantService> m_aiTextAssistant;
    std::unique_ptr<AiNewsletterService> m_aiNewsletter;
    std::unique_ptr<SpamCheckService> m_spamCheck;
};
