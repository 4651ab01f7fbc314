// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/campaign_reports_action.h"

#include "core/campaigns/campaign_recipient_store.h"
#include "core/providers/contacts_notifier.h"
#include "core/providers/folders_notifier.h"
#include "core/services/app_services.h"
#include "ui/campaigns/campaign_reports_dialog.h"
#include "ui/widgets/dialog_prompts.h"

namespace corvane {

// Shows the campaign reports dialog over a recipient store made for this one call. The store is a
// local in the coroutine's frame, so it lasts until the await ends; the scope and the parent must
// stay alive just as long.
QCoro::Task<> openCampaignReports(ProviderScope &scope, QWidget *parent)
{
    CampaignRecipientStore store(scope.services().database());
    QCoro::Task<> showing = CampaignReportsDialog::show({store, scope.read(foldersProvider), scope.read(contactsProvider),
                                                         scope.services().pdfFonts(), DialogPrompts::standard()},
                                                        parent);
    co_await std::move(showing);
}

}
