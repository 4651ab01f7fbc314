// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/message_tools/message_tool_services.h"
#include "core/state/provider_scope.h"
#include "core/services/test_email_sender.h"
#include "core/services/user_identity.h"
#include "support/open_dialog.h"
#include "ui/designer/canvas_pictures.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/designer_services.h"
#include "ui/message_tools/ai_generate_newsletter_dialog.h"
#include "ui/sending/send_test_email_dialog.h"
#include "ui/message_tools/spam_score_dialog.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Services answered from memory; each records that it was asked.
class MemoryDesignerServices : public DesignerServices,
                               TestEmailSender,
                               UserIdentity,
                               AiNewsletterGenerator,
                               AiTextAssistant,
                               SpamChecker,
                               PictureSource
{
public:
    // One object plays every role, so a test finds all the records in one place. The role
    // interfaces are inherited privately: code outside the class cannot convert to them and has to
    // come through these accessors, as the dialogs' code does.
    TestEmailSender &testSender() override { return *this; }
    UserIdentity &identity() override { return *this; }
    AiNewsletterGenerator &newsletterGenerator() override { return *this; }
    AiTextAssistant &textAssistant() override { return *this; }
    SpamChecker &spamChecker() override { return *this; }
    PictureSource &pictures() override { return *this; }

    // An empty optional means that there is no reason to refuse.
    std::optional<QString> inlineImagesRefusal(const QString &, const QString &) const override { return std::nullopt; }
    QCoro::Task<> sendTestEmail(QString, QString, SenderAccountModel, QString) override { co_return; }

    QCoro::Task<QString> getTrackingId() override { co_return QString(); }
    QCoro::Task<std::optional<QString>> getEmail() override
    {
        ++emailsAsked;
        co_return QStringLiteral("utente@esempio.it");
    }

    AiNewsletterChoices savedChoices() const override
    {
        // The values stand in the order tone, address, prompt. The tone is taken from the
        // generator's own list, so it is one the dialog can offer; the other two are what the test
        // looks for in the dialog's fields.
        return {AiNewsletterGenerator::tones().first(), QStringLiteral("https://esempio.it/novita"),
                QStringLiteral("Saldi di primavera")};
    }
    // Saved values are dropped, so savedChoices gives the same answer however often a dialog
    // stores something.
    void saveTone(const QString &) override {}
    void saveUrl(const QString &) override {}
    void savePrompt(const QString &) override {}
    QCoro::Task<AiNewsletterOutcome> generate(QString, QString, QString, QPointer<const QObject>) override
    {
        co_return AiNewsletterOutcome{};
    }

    QCoro::Task<AiAssistantOutcome> run(QString, QString, QPointer<const QObject>) override { co_return AiAssistantOutcome{}; }

    QList<SenderAccountModel> loadSenders() override
    {
        ++sendersLoaded;
        // The list is empty although initialSender below names an address, so the sender the spam
        // dialog shows can only come from that second answer.
        return {};
    }
    QCoro::Task<QString> initialSender(QList<SenderAccountModel>) override { co_return QStringLiteral("mittente@esempio.it"); }
    std::optional<QString> refusalFor(const QString &, const QString &) const override { return std::nullopt; }
    QCoro::Task<SpamCheckOutcome> check(QString, QString, QString, std::function<void()>) override
    {
        co_return SpamCheckOutcome{};
    }

    QCoro::Task<QByteArray> fetch(QUrl url) override
    {
        fetched.append(url.toString());
        // The bytes are plain text and no real picture, enough to show that they are handed on
        // unchanged.
        co_return QByteArrayLiteral("byte della foto");
    }

    // Each test gets its own fixture and so its own services, which means that the records start
    // from zero every time.
    int emailsAsked = 0;
    int sendersLoaded = 0;
    QStringList fetched;
};

class StandardDesignerDialogsTest : public ::testing::Test
{
protected:
    StandardDesignerDialogsTest()
    {
        // The window is the parent of the dialogs opened below, so it is given a size and shown
        // before any of them.
        window.resize(1000, 700);
        window.show();
    }

    // The order of these members matters: the dialogs are built from the scope and the services,
    // so both must be declared before them. Destruction runs the other way round.
    ProviderScope scope;
    MemoryDesignerServices services;
    StandardDesignerDialogs dialogs{scope, services};
    QWidget window;
};

TEST_F(StandardDesignerDialogsTest, aPictureAddressIsFetchedThroughTheGivenSource)
{
    // waitFor runs the event loop until the coroutine has ended and then gives its result.
    const QByteArray bytes = QCoro::waitFor(dialogs.fetchPicture(QStringLiteral("https://esempio.it/foto.png")));
    EXPECT_EQ(bytes, QByteArrayLiteral("byte della foto"));
    EXPECT_EQ(services.fetched, QStringList{QStringLiteral("https://esempio.it/foto.png")});
}

// The dialogs that need more than the containers open over the services they are given.
TEST_F(StandardDesignerDialogsTest, theGeneratorTheSpamCheckAndTheTestSendOpenOverTheGivenServices)
{
    // The task is kept and not awaited yet. It ends only when the dialog closes, so waiting for it
    // here would block the test before it could reach the dialog.
    QCoro::Task<std::optional<GeneratedNewsletter>> generating = dialogs.generate(&window);
    auto *generator = waitForOpenDialog<AiGenerateNewsletterDialog>();
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->urlField()->text(), QStringLiteral("https://esempio.it/novita"));
    EXPECT_EQ(generator->promptField()->toPlainText(), QStringLiteral("Saldi di primavera"));
    generator->reject();
    // Dismissing the dialog ends the task without a newsletter. The task is moved because a
    // coroutine task cannot be copied.
    EXPECT_FALSE(QCoro::waitFor(std::move(generating)).has_value());

    QCoro::Task<> checking = dialogs.checkSpam(QStringLiteral("Oggetto"), QStringLiteral("<p>corpo</p>"), &window);
    auto *spam = waitForOpenDialog<SpamScoreDialog>();
    ASSERT_NE(spam, nullptr);
    // The address comes from a coroutine and may arrive after the dialog has opened, so the test
    // polls for it instead of reading it once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return spam->senderEmail() == QStringLiteral("mittente@esempio.it"); }));
    EXPECT_EQ(services.sendersLoaded, 1);
    spam->reject();
    // The task is finished before the next dialog is opened, so no two of them are under way
    // together.
    QCoro::waitFor(std::move(checking));

    QCoro::Task<> sending = dialogs.sendTest(QStringLiteral("Oggetto"), QStringLiteral("<p>corpo</p>"), &window);
    auto *test = waitForOpenDialog<SendTestEmailDialog>();
    ASSERT_NE(test, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return test->recipientField()->text() == QStringLiteral("utente@esempio.it"); }));
    EXPECT_EQ(services.emailsAsked, 1);
    test->reject();
    // Waiting here also keeps the coroutine from outliving the services and the window, which go
    // with the fixture.
    QCoro::waitFor(std::move(sending));
}

}
