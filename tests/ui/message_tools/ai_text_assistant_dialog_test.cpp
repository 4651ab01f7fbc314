// SPDX-License-Identifier: GPL-3.0-or-later
// The AI text assistant dialog over a scripted assistant: the first action runs at once, each
// action's result is kept, edits and retries, the variants' cards, applying, errors and a
// request cut off by closing.
#include "support/open_dialog.h"
#include "ui/message_tools/ai_text_assistant_dialog.h"
#include "ui/widgets/app_notify.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QCoroTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers each run with the next scripted outcome; a held run waits until the test releases it.
class ScriptedAssistant : public AiTextAssistant
{
public:
    // One request as it arrived. `owner` turns null when the object that asked is destroyed.
    struct Call
    {
        QString action, text;
        QPointer<const QObject> owner;
    };

    QCoro::Task<AiAssistantOutcome> run(QString action, QString text, QPointer<const QObject> abortWith) override
    {
        // Logged before any wait, so tests can watch `calls` to see a held request start.
        calls.append({action, text, abortWith});
        // The answer is taken at the start and kept in the coroutine, so scripting more outcomes
        // later does not alter a held call. With none left, the answer is an empty outcome.
        const AiAssistantOutcome outcome = outcomes.isEmpty() ? AiAssistantOutcome{} : outcomes.takeFirst();
        // `hold` is read once on entry; clearing it later does not free a waiting call, only
        // `released` does. Each held run resets `released`, so an earlier release does not carry
        // over.
        if (hold) {
            released = false;
            ++running;
            while (!released) {
                QTimer tick;
                tick.start(5);
                co_await tick;
            }
            // The last use of this object's members: `outcome` is a local, so the assistant may go
            // once the count is zero.
            --running;
        }
        co_return outcome;
    }

    // The outcome's fields are error, text, variants in that order; each of these helpers fills
    // just one of them.
    static AiAssistantOutcome text(const QString &result) { return {std::nullopt, result, {}}; }
    static AiAssistantOutcome variants(QList<AiVariant> list) { return {std::nullopt, {}, std::move(list)}; }
    static AiAssistantOutcome failure(const QString &error) { return {error, {}, {}}; }

    QList<Call> calls;
    QList<AiAssistantOutcome> outcomes;
    bool hold = false;
    bool released = true;
    int running = 0; // calls still held: they read this object when they go on
};

const QString original = QStringLiteral("Scopri la nostra collezione primaverile con sconti fino al 30 per cento.");

// Provides a shown window that is also the host for notifications, so that a test can read the
// warnings a dialog raises.
class AiTextAssistantDialogTest : public ::testing::Test
{
protected:
    AiTextAssistantDialogTest()
    {
        window.resize(1000, 700);
        window.show();
        AppNotify::setHost(&window);
    }
    ~AiTextAssistantDialogTest() override
    {
        // Frees a call that a test left held, then waits for it to finish while the assistant
        // still exists.
        assistant.released = true;
        EXPECT_TRUE(QTest::qWaitFor([&] { return assistant.running == 0; }));
        // The window is still alive here; the host is reset so that AppNotify does not keep a
        // pointer to it after the fixture ends.
        AppNotify::setHost(nullptr);
    }

    // Opening already triggers the request for `action`, so this returns with the first answer
    // shown. It must not be used with `hold` set, as the dialog would stay busy.
    std::unique_ptr<AiTextAssistantDialog> open(const QString &action)
    {
        // A test may open several dialogs on one assistant, so the wait looks for a call beyond
        // those already logged. Not being busy is no proof alone: it could also be true before the
        // request starts.
        const qsizetype before = assistant.calls.size();
        auto dialog = std::make_unique<AiTextAssistantDialog>(AiTextAssistantDialog::Inputs{original, action, true},
                                                              assistant, &window);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return assistant.calls.size() > before && !dialog->isBusy(); }));
        return dialog;
    }

    static void tap(QWidget *widget) { QTest::mouseClick(widget, Qt::LeftButton); }

    QWidget window;
    ScriptedAssistant assistant;
};

// The first three titles differ from the fixed card names, which shows whose name a card uses.
const QList<AiVariant> four{{QStringLiteral("Formale"), QStringLiteral("Prima")},
                            {QStringLiteral("Breve"), QStringLiteral("Seconda")},
                            {QStringLiteral("Calda"), QStringLiteral("Terza")},
                            {QStringLiteral("Variante"), QStringLiteral("Quarta")}};

}

TEST_F(AiTextAssistantDialogTest, eachActionAsksOnceAndSwitchingBackShowsWhatItGot)
{
    // Exactly two answers are scripted, one for each action. A third request would get an empty
    // outcome and show up in the call count.
    assistant.outcomes = {ScriptedAssistant::variants(four), ScriptedAssistant::text(QStringLiteral("Migliorato"))};
    auto dialog = open(AiActions::variants);
    ASSERT_EQ(assistant.calls.size(), 1);
    EXPECT_EQ(assistant.calls[0].action, AiActions::variants);
    EXPECT_EQ(assistant.calls[0].text, original);
    ASSERT_EQ(dialog->variantCards().size(), 4);
    EXPECT_EQ(dialog->applyButton()->text(), QStringLiteral("Usa questa variante"));

    tap(dialog->tabButton(AiActions::improve));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(assistant.calls.size(), 2);
    EXPECT_EQ(dialog->proposal(), QStringLiteral("Migliorato"));
    EXPECT_EQ(dialog->applyButton()->text(), QStringLiteral("Sostituisci nel blocco"));

    // Called while the improve action is current. Back on the variants, the first card is the
    // chosen one, not index 2.
    dialog->selectVariant(2);
    tap(dialog->tabButton(AiActions::variants));
    // No wait is needed after the tap: the kept result is shown at once, without a new request.
    EXPECT_EQ(assistant.calls.size(), 2);
    EXPECT_EQ(dialog->currentAction(), AiActions::variants);
    EXPECT_EQ(dialog->selectedVariant(), 0);
    EXPECT_EQ(dialog->variants(), four);
}

TEST_F(AiTextAssistantDialogTest, theTabRestoresTheServicesTextAndRetryAsksAgain)
{
    assistant.outcomes = {ScriptedAssistant::text(QStringLiteral("Versione uno")),
                          ScriptedAssistant::text(QStringLiteral("Versione due"))};
    auto dialog = open(AiActions::improve);
    dialog->proposalEdit()->setPlainText(QStringLiteral("Versione uno, ritoccata"));
    // Tapping the tab that is already current drops the user's edit and puts back the kept answer,
    // again without asking.
    tap(dialog->tabButton(AiActions::improve));
    EXPECT_EQ(dialog->proposal(), QStringLiteral("Versione uno"));
    EXPECT_EQ(assistant.calls.size(), 1);

    tap(dialog->retryButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(assistant.calls.size(), 2);
    EXPECT_EQ(assistant.calls[1].action, AiActions::improve);
    // Retry, unlike the tab, replaces the kept answer with a new one.
    EXPECT_EQ(dialog->proposal(), QStringLiteral("Versione due"));
}

TEST_F(AiTextAssistantDialogTest, theLengthBadgeFollowsTheEditedProposal)
{
    struct Case
    {
        qsizetype original, proposal;
        std::optional<QString> text;
        bool shorter;
    };
    // The percentage is relative to the original: 120 to 90 is -30/120, so -25%. Halves round away
    // from zero, as 1/8 = 12.5% gives 13% in both directions. A length of zero on either side
    // gives no badge, which also avoids dividing by an original of zero.
    const Case cases[] = {
        {120, 90, QStringLiteral("-25% (30 car. in meno)"), true},
        {100, 133, QStringLiteral("+33% (33 car.)"), false},
        {8, 9, QStringLiteral("+13% (1 car.)"), false},
        {8, 7, QStringLiteral("-13% (1 car. in meno)"), true},
        {50, 50, QStringLiteral("Stessa lunghezza"), false},
        {50, 0, std::nullopt, false},
        {0, 5, std::nullopt, false},
    };
    for (const Case &c : cases) {
        const auto badge = AiTextAssistantDialog::lengthBadge(c.original, c.proposal);
        // Stops the test on a mismatch, so the expected text is only dereferenced when there is
        // one. The lengths in the message tell which case failed.
        ASSERT_EQ(badge.has_value(), c.text.has_value()) << c.original << " " << c.proposal;
        if (badge) {
            EXPECT_EQ(badge->text, *c.text);
            EXPECT_EQ(badge->shorter, c.shorter);
        }
    }

    // The answer equals the original, so the badge starts at the same length and the edits below
    // move it.
    assistant.outcomes = {ScriptedAssistant::text(original)};
    auto dialog = open(AiActions::shorten);
    EXPECT_EQ(dialog->badgeLabel()->text(), QStringLiteral("Stessa lunghezza"));
    dialog->proposalEdit()->setPlainText(original.left(original.size() / 2));
    EXPECT_TRUE(dialog->badgeLabel()->text().endsWith(QStringLiteral("car. in meno)")));
    // An empty proposal has length zero, the case without a badge, so the label is hidden.
    dialog->proposalEdit()->clear();
    EXPECT_FALSE(dialog->badgeLabel()->isVisibleTo(dialog.get()));
}

TEST_F(AiTextAssistantDialogTest, variantCardsCarryTheFixedStyleNamesThenTheirOwn)
{
    // Positions 0 to 2 have fixed names whatever the variant's title: index 0 is titled "Formale"
    // but shows "Persuasiva & Dinamica". From index 3 on the title itself is shown.
    const std::pair<int, QString> cases[] = {{0, QStringLiteral("Persuasiva & Dinamica")},
                                             {1, QStringLiteral("Coinvolgente & Informale")},
                                             {2, QStringLiteral("Elegante & Istituzionale")},
                                             {3, QStringLiteral("Variante")}};
    for (const auto &[index, label] : cases)
        EXPECT_EQ(AiTextAssistantDialog::variantCardLabel(index, four[index]), label);
    // Index 3 cannot tell a title from a fixed word, since its title is "Variante"; a different
    // title at index 4 can.
    EXPECT_EQ(AiTextAssistantDialog::variantCardLabel(4, {QStringLiteral("Propria"), {}}), QStringLiteral("Propria"));
}

TEST_F(AiTextAssistantDialogTest, applyingClosesWithTheChosenTextOrWarns)
{
    // A proposal of spaces cannot be applied.
    assistant.outcomes = {ScriptedAssistant::text(QStringLiteral("Testo nuovo"))};
    auto dialog = open(AiActions::improve);
    dialog->proposalEdit()->setPlainText(QStringLiteral("   "));
    tap(dialog->applyButton());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(AppNotify::items().constLast().message, QStringLiteral("Nessun testo generato da applicare."));
    // The outer spaces and the line break are removed when the text is applied.
    dialog->proposalEdit()->setPlainText(QStringLiteral("  Testo finale \n"));
    tap(dialog->applyButton());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->chosenText(), QStringLiteral("Testo finale"));

    // A list of variants that were no objects is empty: nothing to use.
    assistant.outcomes = {ScriptedAssistant::variants({})};
    auto empty = open(AiActions::variants);
    tap(empty->applyButton());
    EXPECT_TRUE(empty->isVisible());
    EXPECT_FALSE(empty->chosenText().has_value());

    // A double tap on a card chooses it and uses it.
    assistant.outcomes = {ScriptedAssistant::variants(four)};
    auto cards = open(AiActions::variants);
    // Index 1 is the second card. The result is its text, "Seconda", not its title "Breve".
    QTest::mouseDClick(cards->variantCards().at(1), Qt::LeftButton);
    EXPECT_FALSE(cards->isVisible());
    EXPECT_EQ(cards->chosenText(), QStringLiteral("Seconda"));
}

TEST_F(AiTextAssistantDialogTest, anErrorHidesTheResultUntilTheNextRun)
{
    // The third answer must stay unused: if the tab tap at the end asked again, the proposal would
    // read "Di nuovo".
    assistant.outcomes = {ScriptedAssistant::text(QStringLiteral("Buono")),
                          ScriptedAssistant::failure(QStringLiteral("Token esauriti <b>ora</b>")),
                          ScriptedAssistant::text(QStringLiteral("Di nuovo"))};
    auto dialog = open(AiActions::improve);
    tap(dialog->retryButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isBusy(); }));
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Token esauriti <b>ora</b>"));
    EXPECT_EQ(dialog->errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog->errorLabel()->isVisibleTo(dialog.get()));
    // The earlier text is still kept, but it cannot be applied while the error is shown.
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    // The cached result survives the error and comes back with a tab tap.
    tap(dialog->tabButton(AiActions::improve));
    EXPECT_FALSE(dialog->errorText().has_value());
    EXPECT_EQ(dialog->proposal(), QStringLiteral("Buono"));
    EXPECT_TRUE(dialog->applyButton()->isEnabled());
    EXPECT_EQ(assistant.calls.size(), 2);
}

TEST_F(AiTextAssistantDialogTest, whileARequestRunsTabsAndRetryDoNothingAndClosingCutsItOff)
{
    assistant.hold = true;
    assistant.outcomes = {ScriptedAssistant::text(QStringLiteral("Tardi"))};
    // Built by hand because open() waits for the dialog to stop being busy, which a held call
    // prevents.
    auto *dialog = new AiTextAssistantDialog({original, AiActions::improve, false}, assistant, &window);
    // The outer optional says whether the dialog has finished, the inner one whether it gave a
    // text. A cancelled dialog therefore ends as a set value holding nullopt.
    std::optional<std::optional<QString>> result;
    // The closure outlives the coroutine, which reads its captures after each suspension.
    auto askingBody = [&]() -> QCoro::Task<> {
        DialogHandle handle(dialog);
        const int code = co_await handle->run();
        // The text is read while the handle is still in scope.
        result = code == QDialog::Accepted ? handle->chosenText() : std::nullopt;
    };
    auto asking = askingBody();
    ASSERT_TRUE(QTest::qWaitFor([&] { return assistant.calls.size() == 1; }));
    EXPECT_TRUE(dialog->isBusy());
    EXPECT_FALSE(dialog->retryButton()->isEnabled());
    EXPECT_FALSE(dialog->applyButton()->isEnabled());
    // Both taps must be ignored while the first request runs, so the call count stays at one.
    tap(dialog->tabButton(AiActions::shorten));
    tap(dialog->retryButton());
    EXPECT_EQ(assistant.calls.size(), 1);
    EXPECT_TRUE(dialog->cancelButton()->isEnabled());

    // The call is still held here. The fixture's destructor releases it later, so its answer
    // arrives after the dialog has gone.
    tap(dialog->cancelButton());
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }));
    EXPECT_FALSE(result->has_value());
    // The request's owner is gone: the service cut the call off.
    EXPECT_TRUE(assistant.calls[0].owner.isNull());
}
