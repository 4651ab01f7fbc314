// SPDX-License-Identifier: GPL-3.0-or-later
// The AI newsletter generator's dialog over a scripted generator: the saved choices, the
// writes on every change, the empty request refused, the busy state, the result and errors.
#include "ui/message_tools/ai_generate_newsletter_dialog.h"

#include <QComboBox>
#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Plays the service from memory: the save methods change `saved` and count themselves in `writes`,
// while generate() logs each request and answers with `outcome`. Setting `hold` keeps a request
// open until the test clears it.
class ScriptedGenerator : public AiNewsletterGenerator
{
public:
    AiNewsletterChoices savedChoices() const override { return saved; }
    // The comma operator joins both steps into one statement. The tone is kept as given, while the
    // address and the prompt below are trimmed. A call counts as a write even if the value is
    // unchanged.
    void saveTone(const QString &tone) override { saved.tone = tone, ++writes; }
    void saveUrl(const QString &url) override { saved.url = url.trimmed(), ++writes; }
    void savePrompt(const QString &prompt) override { saved.prompt = prompt.trimmed(), ++writes; }
    QCoro::Task<AiNewsletterOutcome> generate(QString prompt, QString url, QString tone,
                                              QPointer<const QObject> abortWith) override
    {
        // Logged before any wait, so a test can take calls.size() == 1 as the sign that a request
        // is under way. The fields go in as tone, address, prompt, not in the order of the
        // parameters.
        calls.append({tone, url, prompt});
        // A QPointer turns null once its object is destroyed, which lets a test see that the
        // dialog let go of the request.
        owner = abortWith;
        ++running;
        // Suspending on a short timer hands control back to the event loop. A plain loop would
        // block the thread, and the test could never clear `hold`.
        while (hold) {
            QTimer tick;
            tick.start(5);
            co_await tick;
        }
        // Nothing suspends between this line and the return, so whoever sees zero knows that
        // `outcome` has been read too.
        --running;
        // A copy: the task moves from whatever lvalue it is given, and the tests read the outcome after.
        co_return AiNewsletterOutcome(outcome);
    }

    AiNewsletterChoices saved{AiNewsletterGenerator::tones().first(), {}, {}};
    int writes = 0;
    QList<AiNewsletterChoices> calls;
    QPointer<const QObject> owner;
    AiNewsletterOutcome outcome;
    bool hold = false;
    int running = 0; // calls still held: they read this object when they go on
};

// Each test gets its own window and generator. Dialogs are locals of the test body, so they go
// before the window that is their parent.
class AiGenerateNewsletterDialogTest : public ::testing::Test
{
protected:
    AiGenerateNewsletterDialogTest()
    {
        window.resize(1000, 700);
        window.show();
    }
    // Runs before the members are destroyed, so a suspended generate() cannot wake up on a dead
    // generator. It does not clear `hold`: a test that sets it must clear it, or this wait times
    // out and fails.
    ~AiGenerateNewsletterDialogTest() override { EXPECT_TRUE(QTest::qWaitFor([&] { return generator.running == 0; })); }

    std::unique_ptr<AiGenerateNewsletterDialog> open()
    {
        auto dialog = std::make_unique<AiGenerateNewsletterDialog>(generator, &window);
        dialog->show();
        return dialog;
    }

    // Also returns normally when the dialog refuses to send, since it is then not busy at the
    // first check. Tests must look at `calls` to know whether a request went out.
    void generate(AiGenerateNewsletterDialog &dialog)
    {
        QTest::mouseClick(dialog.generateButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isBusy(); }));
    }

    QWidget window;
    ScriptedGenerator generator;
};

}

TEST_F(AiGenerateNewsletterDialogTest, theSavedChoicesFillTheDialogAndEveryChangeIsWritten)
{
    generator.saved = {QStringLiteral("Elegante ed esclusivo"), QStringLiteral("https://esempio.it"),
                       QStringLiteral("Saldi estivi")};
    auto dialog = open();
    EXPECT_EQ(dialog->toneBox()->currentData().toString(), QStringLiteral("Elegante ed esclusivo"));
    EXPECT_EQ(dialog->urlField()->text(), QStringLiteral("https://esempio.it"));
    EXPECT_EQ(dialog->promptField()->toPlainText(), QStringLiteral("Saldi estivi"));
    // Filling the fields from the saved choices must not be written back as if the user had
    // changed them.
    EXPECT_EQ(generator.writes, 0);

    // Setting the index from code does not emit activated(), which Qt keeps for a choice by the
    // user, so the test emits it itself.
    dialog->toneBox()->setCurrentIndex(2);
    Q_EMIT dialog->toneBox()->activated(2);
    EXPECT_EQ(generator.saved.tone, QStringLiteral("Informale e amichevole"));
    dialog->urlField()->clear();
    // The keys arrive one at a time, and the value left after the last one has lost its outer
    // spaces.
    QTest::keyClicks(dialog->urlField(), QStringLiteral(" https://altro.it "));
    EXPECT_EQ(generator.saved.url, QStringLiteral("https://altro.it"));
    dialog->promptField()->setPlainText(QStringLiteral("Nuovo corso "));
    EXPECT_EQ(generator.saved.prompt, QStringLiteral("Nuovo corso"));
}

TEST_F(AiGenerateNewsletterDialogTest, withNeitherDescriptionNorAddressNothingIsSent)
{
    auto dialog = open();
    // Three spaces rather than an empty field, so the check must look at the trimmed text.
    dialog->promptField()->setPlainText(QStringLiteral("   "));
    // Read after the edit above, which may itself write; only the refused click is measured.
    const int writes = generator.writes;
    generate(*dialog);
    EXPECT_TRUE(generator.calls.isEmpty());
    EXPECT_EQ(generator.writes, writes);
    EXPECT_EQ(dialog->errorText(),
              QStringLiteral("Inserisci una descrizione o l'URL di una pagina web da cui prendere spunto."));
    EXPECT_TRUE(dialog->errorLabel()->isVisibleTo(dialog.get()));
}

TEST_F(AiGenerateNewsletterDialogTest, aFailureStaysInTheDialogAndASuccessClosesWithTheResult)
{
    // Holds a line break and tags on purpose: the label must show them literally, hence the plain
    // text format checked below.
    generator.outcome.error = QStringLiteral("Risposta non valida dal server (HTTP 500):\n<html>Errore</html>");
    auto dialog = open();
    QTest::keyClicks(dialog->urlField(), QStringLiteral("https://esempio.it/p"));
    generate(*dialog);
    ASSERT_EQ(generator.calls.size(), 1);
    // An address alone is enough to send; the prompt goes out empty.
    EXPECT_EQ(generator.calls[0].prompt, QString());
    EXPECT_EQ(generator.calls[0].url, QStringLiteral("https://esempio.it/p"));
    EXPECT_EQ(generator.calls[0].tone, QStringLiteral("Professionale e persuasivo"));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->errorLabel()->text(), *generator.outcome.error);
    EXPECT_EQ(dialog->errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->urlField()->text(), QStringLiteral("https://esempio.it/p"));

    // Replaces the whole outcome, so the earlier error is cleared by the nullopt. The same dialog
    // is then asked again.
    generator.outcome = {AiNewsletterResult{QStringLiteral("Novità"), {MailBlock(QStringLiteral("a"), QStringLiteral("text"))},
                                            QStringLiteral("Professionale e persuasivo"), true},
                         std::nullopt};
    generate(*dialog);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result()->subject, QStringLiteral("Novità"));
    EXPECT_EQ(dialog->result()->blocks.size(), 1);
}

TEST_F(AiGenerateNewsletterDialogTest, whileGeneratingEverythingIsDisabledAndClosingCutsTheRequestOff)
{
    generator.hold = true;
    auto dialog = open();
    dialog->promptField()->setPlainText(QStringLiteral("Promuovi il corso"));
    // Clicked directly because the generate() helper waits for the busy state to end, which cannot
    // happen while the call is held.
    QTest::mouseClick(dialog->generateButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return generator.calls.size() == 1; }));
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_EQ(dialog->generateButton()->text(), QStringLiteral("Generazione in corso..."));
    for (QWidget *control : std::initializer_list<QWidget *>{dialog->generateButton(), dialog->cancelButton(),
                                                              dialog->toneBox(), dialog->urlField(), dialog->promptField()})
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    // The cancel button is disabled too, so the dialog is closed through reject(). The owner must
    // be null right after it, with no turn of the event loop in between.
    dialog->reject();
    EXPECT_TRUE(generator.owner.isNull());
    // A success, not an error: if the late answer still reached the closed dialog, result() would
    // hold a value.
    generator.outcome = {AiNewsletterResult{}, std::nullopt};
    generator.hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return generator.running == 0; }));
    // Lets any continuation already queued run before the result is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(dialog->result().has_value());
}
