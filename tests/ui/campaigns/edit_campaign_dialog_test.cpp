// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/app_exception.h"
#include "ui/campaigns/edit_campaign_dialog.h"
#include "ui/widgets/app_notify.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QWidget>
#include <QLabel>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// The dialog's reads and writes, answered from memory; a read can be made to fail.
class MemoryEditSource : public CampaignEditSource
{
public:
    QString messageHtml(qint64 messageId) override
    {
        bodiesRead << messageId;
        if (bodyFails)
            throw AppException(QStringLiteral("disco non leggibile"));
        return QStringLiteral("<p>corpo della campagna</p>");
    }
    QList<SavedMessageChoice> savedMessages() override { return {{7, QStringLiteral("Saldi"), {}, {}}}; }
    std::optional<CampaignMessageChoice> savedMessage(qint64) override
    {
        if (savedFails)
            throw AppException(QStringLiteral("disco non leggibile"));
        if (savedGone)
            return std::nullopt;
        return CampaignMessageChoice{QStringLiteral("<p>salvato</p>"), std::nullopt, QStringLiteral("Oggetto salvato")};
    }
    QList<SenderChoice> senderAccounts(std::optional<qint64>) override { return {}; }
    void saveEdit(const CampaignEdit &edit) override { saved << edit; }

    bool bodyFails = false;
    bool savedFails = false;
    bool savedGone = false;
    QList<qint64> bodiesRead;
    QList<CampaignEdit> saved;
};

CampaignDetails campaignInProgress()
{
    CampaignDetails details;
    details.row.id = 3;
    details.row.messaggioId = 11;
    details.row.nomeCampagna = QStringLiteral("Primavera");
    details.row.oggetto = QStringLiteral("Oggetto attuale");
    return details;
}

class EditCampaignDialogTest : public ::testing::Test
{
protected:
    EditCampaignDialogTest() { AppNotify::setHost(&window); }
    ~EditCampaignDialogTest() override { AppNotify::setHost(nullptr); }

    std::unique_ptr<EditCampaignDialog> open()
    {
        return std::make_unique<EditCampaignDialog>(campaignInProgress(), nullptr, EditCampaignDialog::Tools{source});
    }

    // The newest toast, if any.
    static std::optional<NotifyItem> lastToast()
    {
        const QList<NotifyItem> items = AppNotify::items();
        return items.isEmpty() ? std::nullopt : std::optional<NotifyItem>(items.last());
    }

    QWidget window;
    std::shared_ptr<MemoryEditSource> source = std::make_shared<MemoryEditSource>();
};

// The list the screen reloads carries no message bodies: the dialog reads its campaign's own when
// it opens, and without it there is no dialog (a save would write an empty body over it).
TEST_F(EditCampaignDialogTest, theCampaignsBodyIsReadWhenTheDialogOpensAndWithoutItNoDialogOpens)
{
    auto dialog = open();
    EXPECT_EQ(source->bodiesRead, QList<qint64>{11});
    EXPECT_EQ(dialog->currentHtml(), QStringLiteral("<p>corpo della campagna</p>"));

    source->bodyFails = true;
    EXPECT_THROW(open(), AppException);
}

// The label that holds the list's heading is the dialog's own and goes with it.
TEST_F(EditCampaignDialogTest, theListHeadingGoesWithTheDialog)
{
    auto dialog = open();
    QPointer<QLabel> heading = dialog->listHeading();
    ASSERT_FALSE(heading.isNull());
    EXPECT_FALSE(heading->isVisible());
    dialog.reset();
    EXPECT_TRUE(heading.isNull());
    delete heading.data(); // before the fix it outlived the dialog
}

// A saved message that cannot be taken leaves the campaign's message chosen, so the save writes
// the body it had; one that can is what the save writes.
TEST_F(EditCampaignDialogTest, aSavedMessageThatCannotBeTakenKeepsTheBodyTheSaveWrites)
{
    struct Case
    {
        const char *name;
        std::function<void(MemoryEditSource &)> arrange;
        std::optional<qint64> chosen;
        QString body;
        QString subject;
    };
    const Case cases[] = {
        {"read", [](MemoryEditSource &) {}, 7, QStringLiteral("<p>salvato</p>"), QStringLiteral("Oggetto salvato")},
        {"failed read", [](MemoryEditSource &s) { s.savedFails = true; }, std::nullopt,
         QStringLiteral("<p>corpo della campagna</p>"), QStringLiteral("Oggetto attuale")},
        {"deleted meanwhile", [](MemoryEditSource &s) { s.savedGone = true; }, std::nullopt,
         QStringLiteral("<p>corpo della campagna</p>"), QStringLiteral("Oggetto attuale")},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        source = std::make_shared<MemoryEditSource>();
        each.arrange(*source);
        auto dialog = open();
        const int toastBefore = lastToast() ? lastToast()->id : 0;
        dialog->selectSavedMessage(7);
        EXPECT_EQ(dialog->selectedMessageId(), each.chosen);
        const std::optional<NotifyItem> toast = lastToast();
        EXPECT_EQ(toast && toast->id != toastBefore && toast->type == NotifyType::error, !each.chosen);
        QCoro::waitFor(dialog->saveChanges());
        ASSERT_EQ(source->saved.size(), 1);
        EXPECT_EQ(source->saved.first().html, each.body);
        EXPECT_EQ(source->saved.first().subject, each.subject);
        EXPECT_EQ(source->saved.first().messageId, 11);
    }
}

}
