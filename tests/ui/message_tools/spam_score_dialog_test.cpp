// SPDX-License-Identifier: GPL-3.0-or-later
// The spam-score dialog over a scripted checker: the sender row, the cards of each state, the
// tabs' titles and texts, the inline-picture refusal; and one check through the real engine.
#include "core/database/db_helper.h"
#include "core/message_tools/spam_check_service.h"
#include "core/net/http_client.h"
#include "core/services/sending_service.h"
#include "support/spam_assassin_peer.h"
#include "ui/message_tools/spam_score_dialog.h"

#include <QApplication>
#include <QComboBox>
#include <QCoroTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Fills the four fields these tests rely on; the rest of the model keeps its defaults. The kind
// matters only for the refusal of inline pictures, so the other tests leave it at SMTP.
SenderAccountModel account(qint64 id, const QString &name, const QString &email, const QString &kind = QStringLiteral("SMTP"))
{
    SenderAccountModel model;
    model.id = id;
    model.nomeConfigurazione = name;
    model.emailMittente = email;
    model.tipoConnessione = kind;
    return model;
}

// Stands in for the engine: a test sets the accounts, the outcome and the two switches, and the
// checker records which sender each check was started with. It answers on the test's own thread
// through the event loop.
class ScriptedChecker : public SpamChecker
{
public:
    QList<SenderAccountModel> loadSenders() override { return senders; }
    QCoro::Task<QString> initialSender(QList<SenderAccountModel> list) override
    {
        // Starting on the first account makes the sender predictable; an empty list yields the
        // fallback address that the first test expects.
        co_return list.isEmpty() ? QStringLiteral("newsletter@corvane.app") : list.first().emailMittente;
    }
    std::optional<QString> refusalFor(const QString &kind, const QString &html) const override
    {
        // The refusal is not scripted: the decision comes from the rule in SendingService, so the
        // Brevo test exercises it with its own account kind and HTML.
        if (SendingService::isBlockedForInlineImages(kind, html))
            return SendingService::inlineImagesBlockedMessage();
        return std::nullopt;
    }
    // The arguments are taken by value, so the coroutine frame owns them and they stay valid
    // across the waits below, even when the dialog that passed them has been destroyed.
    QCoro::Task<SpamCheckOutcome> check(QString sender, QString, QString, std::function<void()> beforeRetry) override
    {
        // Recorded before any wait, so the size of checkedFrom counts the checks started,
        // including one that is still held.
        checkedFrom.append(sender);
        if (retry)
            beforeRetry();
        // Raised once per check and lowered after the loop, so a nonzero count means that a
        // suspended coroutine will still read this object.
        ++running;
        // Each round suspends for 5 ms and hands control back to the event loop, which lets the
        // test look at the busy dialog and clear the flag; a plain loop here would freeze both.
        while (hold) {
            QTimer tick;
            tick.start(5);
            co_await tick;
        }
        // No suspension lies between this and the copy of the outcome, so nobody who sees the
        // count at zero can destroy the checker before that last read.
        --running;
        co_return SpamCheckOutcome(outcome); // a copy: the task would move from the member
    }

    QList<SenderAccountModel> senders;
    QStringList checkedFrom;
    // Read when a check ends, not when it starts, so a test may fill it in while the check is
    // held.
    SpamCheckOutcome outcome;
    // While true, a started check does not finish. A test that sets it must clear it again before
    // it ends.
    bool hold = false;
    // Makes the check call beforeRetry once before its first wait, as for a second attempt.
    bool retry = false;
    int running = 0; // checks still held: they read this object when they go on
};

// The visible dialog other than `except` (the refusal opened over the spam dialog).
CustomAlertDialog *otherDialog(const QWidget *except)
{
    // Stays null when no such dialog shows up before the wait times out, so callers assert on the
    // pointer before using it.
    CustomAlertDialog *found = nullptr;
    (void)QTest::qWaitFor([&] {
        // The list of top-level windows is read anew on each poll, because the refusal may open
        // only after events have run. If several dialogs match, the last one in the list wins.
        for (QWidget *window : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<CustomAlertDialog *>(window); dialog && dialog != except && dialog->isVisible())
                found = dialog;
        return found != nullptr;
    });
    return found;
}

// Has enough text, no pictures and no shouting: with the default subject and a sender on its own
// domain it draws no tips, so a tip that appears later comes from what the test changed.
const QString cleanHtml = QStringLiteral("<p>Un messaggio con abbastanza testo da leggere con calma.</p>");

// Gives each test a visible parent window and a fresh checker. Dialogs are locals of the test
// body, so they are gone before the fixture's destructor waits for held checks and before the
// window is destroyed.
class SpamScoreDialogTest : public ::testing::Test
{
protected:
    SpamScoreDialogTest()
    {
        window.resize(1000, 760);
        window.show();
    }
    // Runs before the members are destroyed: a check that is still suspended would otherwise wake
    // up and read a checker that no longer exists. If a test leaves hold set, this wait runs out
    // and fails the test.
    ~SpamScoreDialogTest() override { EXPECT_TRUE(QTest::qWaitFor([&] { return checker.running == 0; })); }

    // The dialog has the window as its Qt parent but is owned by the returned pointer; releasing
    // it first takes it off the parent's list, so it is not deleted twice.
    std::unique_ptr<SpamScoreDialog> open(const QString &html = cleanHtml, const QString &subject = QStringLiteral("Le novità"))
    {
        auto dialog = std::make_unique<SpamScoreDialog>(SpamScoreDialog::Inputs{subject, html}, checker, &window);
        dialog->show();
        return dialog;
    }

    // Clicks and waits for the answer, so the checker must not be on hold; the tests that watch
    // the busy state click the button themselves.
    void analyze(SpamScoreDialog &dialog)
    {
        QTest::mouseClick(dialog.analyzeButton(), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isLoading(); }));
    }

    QWidget window;
    ScriptedChecker checker;
};

}

TEST_F(SpamScoreDialogTest, beforeTheFirstCheckTheDialogInvitesToAnalyse)
{
    auto dialog = open();
    // The card indexes used by these tests are 0 before a check, 1 while one runs, 2 with a score
    // and 3 after a failure.
    EXPECT_EQ(dialog->resultCardIndex(), 0);
    EXPECT_EQ(dialog->tabButton(0)->text(), QStringLiteral("Controlli (0)"));
    EXPECT_EQ(dialog->tabButton(1)->text(), QStringLiteral("Note Motore"));
    EXPECT_EQ(dialog->tabButton(2)->text(), QStringLiteral("Suggerimenti"));
    EXPECT_EQ(dialog->tabTexts(0).constLast(),
              QStringLiteral("Nessun controllo eseguito al momento.\nPremi il pulsante \"Analizza\" in alto a destra per "
                             "verificare il messaggio e il mittente."));
    EXPECT_EQ(dialog->tabTexts(1).constLast(),
              QStringLiteral("Premi \"Analizza\" per interrogare il motore SpamAssassin e visualizzare le note."));
    EXPECT_EQ(dialog->tabTexts(2).constLast(),
              QStringLiteral("Nessun suggerimento disponibile al momento.\nPremi il pulsante \"Analizza\" in alto a "
                             "destra per esaminare il messaggio."));
    // Without accounts the sender is plain text: the fallback address.
    EXPECT_FALSE(dialog->senderBox()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->senderEmail(), QStringLiteral("newsletter@corvane.app"));
    EXPECT_EQ(dialog->senderText()->text(), QStringLiteral("newsletter@corvane.app"));
}

TEST_F(SpamScoreDialogTest, choosingAnAccountChangesTheSenderAndTheLocalJudgementAtOnce)
{
    // One address on its own domain, one at a free mail provider and one account with no address:
    // the three cases that the sender row has to tell apart.
    checker.senders = {account(1, QStringLiteral("Aziendale"), QStringLiteral("news@azienda.it")),
                       account(2, QStringLiteral("Gratuito"), QStringLiteral("io@gmail.com")),
                       account(3, QStringLiteral("Senza indirizzo"), QString())};
    checker.outcome.result = SpamCheckResult{0.5, {}};
    auto dialog = open();
    EXPECT_TRUE(dialog->senderBox()->isVisibleTo(dialog.get()));
    EXPECT_EQ(dialog->senderBox()->currentIndex(), 0);
    analyze(*dialog);
    EXPECT_EQ(dialog->tabButton(0)->text(), QStringLiteral("Controlli (9)"));
    EXPECT_EQ(dialog->tabButton(2)->text(), QStringLiteral("Suggerimenti"));

    // The switch to the free provider is judged without the engine: the count on the first tab
    // falls from 9 to 8 and one tip appears, while checkedFrom still holds the single earlier
    // check.
    dialog->chooseSender(2);
    EXPECT_EQ(dialog->senderEmail(), QStringLiteral("io@gmail.com"));
    EXPECT_EQ(dialog->tabButton(0)->text(), QStringLiteral("Controlli (8)"));
    EXPECT_EQ(dialog->tabButton(2)->text(), QStringLiteral("Suggerimenti (1)"));
    EXPECT_EQ(checker.checkedFrom.size(), 1);

    // An account without an address keeps the previous sender.
    dialog->chooseSender(3);
    // The selection does move to the third account; only the address behind it stays, and the next
    // check is sent with that address.
    EXPECT_EQ(dialog->selectedSenderId(), 3);
    EXPECT_EQ(dialog->senderEmail(), QStringLiteral("io@gmail.com"));
    analyze(*dialog);
    EXPECT_EQ(checker.checkedFrom.constLast(), QStringLiteral("io@gmail.com"));
}

TEST_F(SpamScoreDialogTest, whileCheckingTheCardIsBusyAndTheChecksWaitForTheEngine)
{
    // Both switches are set before the click, because the check reads retry, and hold for the
    // first time, while the click is still being handled.
    checker.hold = true;
    checker.retry = true;
    checker.senders = {account(1, QStringLiteral("A"), QStringLiteral("news@azienda.it"))};
    auto dialog = open();
    QTest::mouseClick(dialog->analyzeButton(), Qt::LeftButton);
    // By the time the click returns, the check has run up to its first wait and has already called
    // beforeRetry, so the busy state and the retry message can be read without waiting.
    ASSERT_TRUE(dialog->isLoading());
    EXPECT_EQ(dialog->resultCardIndex(), 1);
    EXPECT_EQ(dialog->loadingMessage(), QStringLiteral("Coda server occupata, secondo tentativo in corso..."));
    EXPECT_EQ(dialog->analyzeButton()->text(), QStringLiteral("Verifica..."));
    EXPECT_FALSE(dialog->analyzeButton()->isEnabled());
    EXPECT_FALSE(dialog->senderBox()->isEnabled());
    const QList<QualityCheck> checks = dialog->qualityChecks();
    ASSERT_EQ(checks.size(), 9);
    // Index 8 is the engine's own check. An empty optional means undecided, which is distinct from
    // false.
    EXPECT_FALSE(checks[8].passed.has_value());
    EXPECT_EQ(checks[8].desc, QStringLiteral("Verifica in corso con il motore SpamAssassin..."));
    EXPECT_EQ(dialog->tabTexts(1).constLast(), QStringLiteral("Analisi delle regole SpamAssassin in corso..."));
    // The tips that need no engine are ready at once, even while the check is held.
    EXPECT_EQ(dialog->tabTexts(2).first(), QStringLiteral("Nessuna criticità rilevata!"));

    // The result is put in place before the hold is lifted, since the waiting check picks it up on
    // its way out.
    checker.outcome.result = SpamCheckResult{5.0, {{2.5, QStringLiteral("BODY: HTML: images with 0-400 bytes of words")},
                                                   {-0.1, QStringLiteral("DKIM valid")}}};
    checker.hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(dialog->resultCardIndex(), 2);
    EXPECT_EQ(dialog->tabButton(1)->text(), QStringLiteral("Note Motore (2)"));
    // Each rule becomes one row with its signed points first: 2.5 reads "+2.5" and -0.1 reads
    // "-0.1".
    EXPECT_EQ(dialog->tabTexts(1),
              (QStringList{QStringLiteral("+2.5 BODY: HTML: images with 0-400 bytes of words"), QStringLiteral("-0.1 DKIM valid")}));
    // Comparing the optional with false also demands that it has a value, so a check left
    // undecided would fail here. A score of 5.0 does not pass.
    EXPECT_EQ(dialog->qualityChecks()[8].passed, false);
}

TEST_F(SpamScoreDialogTest, aFailedCheckShowsTheFailureCardAndRetryRunsAgain)
{
    auto dialog = open();
    // A failure is an outcome without a result but with an error text.
    checker.outcome = {std::nullopt, QStringLiteral("HTTP 503")};
    analyze(*dialog);
    EXPECT_EQ(dialog->resultCardIndex(), 3);
    EXPECT_TRUE(dialog->hasError());
    EXPECT_EQ(dialog->qualityChecks()[8].desc, QStringLiteral("Verifica del motore esterno al momento non disponibile"));
    EXPECT_EQ(dialog->tabTexts(1).constLast(),
              QStringLiteral("Le note dettagliate di SpamAssassin non sono disponibili perché il server esterno è "
                             "occupato.\nPremi \"Riprova\" nel riquadro in alto per rieseguire la verifica."));

    checker.outcome = {SpamCheckResult{1.2, {}}, QString()};
    // Retry is a button of its own, so the helper that clicks Analizza cannot be used; the second
    // entry in checkedFrom proves that it started a real check.
    QTest::mouseClick(dialog->retryButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isLoading(); }));
    EXPECT_EQ(checker.checkedFrom.size(), 2);
    EXPECT_EQ(dialog->resultCardIndex(), 2);
    EXPECT_EQ(dialog->tabTexts(1).constLast(), QStringLiteral("Nessuna regola o avviso particolare rilevato dal motore."));
}

TEST_F(SpamScoreDialogTest, aBrevoAccountWithInlinePicturesIsRefusedWithoutARequest)
{
    checker.senders = {account(1, QStringLiteral("SMTP"), QStringLiteral("a@azienda.it")),
                       account(2, QStringLiteral("Brevo"), QStringLiteral("b@azienda.it"), QStringLiteral("BREVO"))};
    // The data: address is what makes the picture inline. The SMTP account may send it, so the
    // first analysis goes through.
    const QString inlined = cleanHtml + QStringLiteral("<img src=\"data:image/png;base64,AAAA\" alt=\"x\">");
    auto dialog = open(inlined);
    checker.outcome.result = SpamCheckResult{0.1, {}};
    analyze(*dialog);
    ASSERT_EQ(dialog->resultCardIndex(), 2);

    dialog->chooseSender(2);
    auto *refusal = otherDialog(dialog.get());
    ASSERT_NE(refusal, nullptr);
    refusal->accept();
    // The first refusal must be gone before the next click, or otherDialog could return it again
    // in place of the new one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refusal->isVisible(); }));
    QTest::mouseClick(dialog->analyzeButton(), Qt::LeftButton);
    refusal = otherDialog(dialog.get());
    ASSERT_NE(refusal, nullptr);
    refusal->accept();
    EXPECT_EQ(checker.checkedFrom.size(), 1);
    // The earlier result stays on screen.
    EXPECT_EQ(dialog->resultCardIndex(), 2);
    EXPECT_EQ(dialog->score(), 0.1);
}

TEST_F(SpamScoreDialogTest, aCheckThatOutlivesTheDialogLeavesNoTrace)
{
    checker.hold = true;
    auto dialog = open();
    QTest::mouseClick(dialog->analyzeButton(), Qt::LeftButton);
    ASSERT_TRUE(dialog->isLoading());
    // Destroys the dialog while its check is suspended; the coroutine goes on by itself and ends
    // after the dialog is gone.
    dialog.reset();
    checker.hold = false;
    ASSERT_TRUE(QTest::qWaitFor([&] { return checker.running == 0; }));
    // Gives anything the finished check left in the event queue a chance to run, so a late call
    // into the destroyed dialog would surface inside this test.
    QCoreApplication::processEvents();
    EXPECT_EQ(checker.checkedFrom.size(), 1);
}

TEST_F(SpamScoreDialogTest, theRealEngineScoresASpammyMessageAndTheDialogListsItsRules)
{
    // This database instance is shared by the process, so accounts left in it by another test
    // could otherwise become the sender.
    DbHelper::instance().database().execute(QStringLiteral("DELETE FROM AC01_ACCOUNT_MITTENTI"));
    SpamAssassinPeer engine;
    HttpClient http;
    // Declared after the engine and the client and before the dialog, so it is destroyed after the
    // dialog that uses it and before the two objects it was made from.
    const auto service = engine.checker(DbHelper::instance(), http);
    const QString spammy = QStringLiteral(
        "<html><body><p>CLICK HERE!!! Buy cheap viagra now, 100% FREE, guaranteed, risk free!!!</p>"
        "<img src=\"http://x.example/a.gif\"><img src=\"http://x.example/b.gif\"><img src=\"http://x.example/c.gif\">"
        "</body></html>");
    SpamScoreDialog dialog({QStringLiteral("FREE VIAGRA NOW!!!"), spammy}, *service, &window);
    dialog.show();
    QTest::mouseClick(dialog.analyzeButton(), Qt::LeftButton);
    // A real engine answers here, hence the 90 seconds in place of the default wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog.isLoading(); }, 90000));
    ASSERT_EQ(dialog.resultCardIndex(), 2);
    // The dereference relies on the assertion above: card 2 means that there is a score.
    EXPECT_GT(*dialog.score(), 2.0);
    ASSERT_FALSE(dialog.rules().isEmpty());
    const QStringList rows = dialog.tabTexts(1);
    EXPECT_EQ(rows.size(), dialog.rules().size());
    EXPECT_TRUE(rows.join(QLatin1Char('|')).contains(QStringLiteral("Subject is all capitals"))) << rows.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.tabButton(1)->text(), QStringLiteral("Note Motore (%1)").arg(dialog.rules().size()));
    // Local tips join the engine's: the capitals, the shouting and the pictures without alt.
    const QString tips = dialog.tabTexts(2).join(QLatin1Char('|'));
    EXPECT_TRUE(tips.contains(QStringLiteral("Evita di scrivere l'oggetto tutto in MAIUSCOLO")));
    EXPECT_TRUE(tips.contains(QStringLiteral("Compila il testo alternativo (attributo ALT) su 3 immagini")));
}
