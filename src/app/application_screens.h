// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/contacts/contact_history.h"
#include "ui/shell/shell_screens.h"

class AppServices;
class DialogPrompts;
class ScheduledCampaignsService;

namespace corvane {

// The contacts and campaigns screens over the application's services: what they read and write
// besides the containers, the campaign wizard and the dialogs they open.
class ApplicationScreens : public ShellScreens
{
public:
    ApplicationScreens(AppServices &services, ScheduledCampaignsService &scheduler, DialogPrompts &prompts);

    QWidget *contacts(ProviderScope &scope, QWidget *parent) override;
    QWidget *campaigns(ProviderScope &scope, QWidget *parent) override;

private:
    AppServices &m_services;
    ScheduledCampaignsService &m_scheduler;
    DialogPrompts &m_prompts;
    ContactHistoryStore m_history;
};

}
