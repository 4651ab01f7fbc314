// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/campaigns/campaign_recipient_store.h"
#include "support/campaign_rows.h"

#include <QVariantMap>
#include <gtest/gtest.h>

// A campaign whose recipients stand in every state, with reads, clicks and stored opens and
// clicks, written as the send loop and the tracking sync leave them.
class RecipientLogFixture : public ::testing::Test
{
protected:
    RecipientLogFixture()
    {
        const qint64 message = CampaignRows::addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>"));
        CampaignRows::Campaign campaign;
        campaign.messageId = message;
        campaign.name = QStringLiteral("Saldi di primavera");
        campaign.state = QStringLiteral("COMPLETATO");
        campaignId = CampaignRows::addCampaign(db(), campaign);
    }

    DbConnection &db() { return database.db(); }

    // One recipient with these IN02 columns set (the rest as the wizard leaves them).
    qint64 addRecipient(const QString &email, const QVariantMap &columns = {})
    {
        const qint64 id = CampaignRows::addRecipients(db(), campaignId, {{email}}).first();
        if (!columns.isEmpty())
            db().update(QStringLiteral("IN02_CONTATTI_INVIO"), columns, QStringLiteral("IN02_ID = ?"), {id});
        return id;
    }

    void addOpen(qint64 recipient, const QString &at)
    {
        db().execute(QStringLiteral("INSERT INTO ST01_APERTURE (ST01_ID_CONTATTO_INVIO_IN02, ST01_DATA_APERTURA) VALUES (?, ?)"),
                     {recipient, at});
    }

    void addClick(qint64 recipient, const QString &url, const QString &at)
    {
        db().execute(QStringLiteral("INSERT INTO ST02_CLICK (ST02_ID_CONTATTO_INVIO_IN02, ST02_URL_CLICCATO, ST02_DATA_CLICK)"
                                    " VALUES (?, ?, ?)"),
                     {recipient, url, at});
    }

    CampaignRows::TestDatabase database;
    CampaignRecipientStore store{database.helper()};
    qint64 campaignId = 0;
};
