// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_recipient_store.h"
#include "core/database/db_helper.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/provider_scope.h"
#include "support/campaign_rows.h"
#include "ui/widgets/answering_prompts.h"

#include <QVariantMap>
#include <gtest/gtest.h>

// A campaign in the application's own database (the folder and contact containers read it),
// without the sample folders, and the containers and answering prompts the dialogs take.
class RecipientLogUiTest : public ::testing::Test
{
protected:
    // The database is shared by all tests in the program, so the constructor empties what an
    // earlier test may have left before adding its own message and campaign. Folders with an id of
    // 0 or below are kept.
    RecipientLogUiTest()
    {
        for (const char *table : {"DELETE FROM CO01_CONTATTI", "DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0", "DELETE FROM IN01_INVII",
                                  "DELETE FROM ME01_MESSAGGI_INVIATI"})
            db().execute(QString::fromUtf8(table));
        const qint64 message = CampaignRows::addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>"));
        CampaignRows::Campaign campaign;
        campaign.messageId = message;
        campaign.name = QStringLiteral("Saldi");
        campaign.state = QStringLiteral("COMPLETATO");
        campaignId = CampaignRows::addCampaign(db(), campaign);
        // The folders were deleted with plain SQL, which the folder container does not notice, so
        // it has to read them again.
        scope.read(foldersProvider).refreshFolders();
    }

    static DbConnection &db() { return DbHelper::instance().database(); }

    // Inserts the recipient the usual way, then overwrites the given columns on that row alone.
    // Without columns the row stays as inserted.
    qint64 addRecipient(const QString &email, const QVariantMap &columns = {})
    {
        const qint64 id = CampaignRows::addRecipients(db(), campaignId, {{email}}).first();
        if (!columns.isEmpty())
            db().update(QStringLiteral("IN02_CONTATTI_INVIO"), columns, QStringLiteral("IN02_ID = ?"), {id});
        return id;
    }

    qint64 addFolder(const QString &name)
    {
        const qint64 id = db().insert(QStringLiteral("CA01_CARTELLE"), {{QStringLiteral("CA01_NOME"), name}});
        // Without this the container would not list the new folder for a dialog opened next.
        scope.read(foldersProvider).refreshFolders();
        return id;
    }

    ProviderScope scope;
    CampaignRecipientStore store{DbHelper::instance()};
    AnsweringPrompts prompts;
    qint64 campaignId = 0;
};
