// SPDX-License-Identifier: GPL-3.0-or-later
// The AI text assistant's call against a peer: the exact request, every kind of reply, the
// token balance, the time-out and a call cut off by its closed dialog.
#include "ai_fixture.h"
#include "core/message_tools/ai_text_assistant_service.h"

#include <QTest>

namespace {

// Runs the assistant service over real HTTP against the fixture's local peer, so what is checked
// is what went over the wire. A test first sets the reply with answer(), then run() builds a
// service and blocks until its coroutine ends. After that the test compares the outcome, the token
// balance held in auth and the requests the peer recorded. The tests for stalls and for a deleted
// owner bypass run(), because they need their own address, time-out or owner object.
class AiTextAssistantServiceTest : public AiFixture
{
protected:
    AiAssistantOutcome run(const QString &action, const QString &text, int timeoutMs = 5000)
    {
        // A local service is enough because waitFor() returns only when the coroutine has
        // finished. A new one for each call also means that nothing kept inside a service can leak
        // into the next call.
        AiTextAssistantService service(client(), timeoutMs);
        return QCoro::waitFor(service.run(action, text));
    }
};

}

TEST_F(AiTextAssistantServiceTest, postsTheActionTheUnchangedTextAndTheLanguageWithTheInstallationHeaders)
{
    // Inside the raw literal, \n is a JSON escape, so the parsed text has two leading spaces and a
    // trailing line break. The outcome is expected trimmed, whereas the text of the request
    // further down must keep its outer spaces.
    answer(200, R"({"status":"success","result_text":"  Un testo migliore.\n","tokens_remaining":12})");
    const AiAssistantOutcome outcome = run(AiActions::improve, QStringLiteral("  Ciao \"mondo\"  "));
    EXPECT_FALSE(outcome.error.has_value());
    EXPECT_EQ(outcome.resultText, QStringLiteral("Un testo migliore."));
    EXPECT_EQ(auth.getAiTokens(), 12);

    ASSERT_EQ(peer.requests().size(), 1u);
    const HttpPeer::Recorded request = peer.lastRequest();
    EXPECT_EQ(request.path, "/api/v7/ai_text_assistant.php");
    expectAiHeaders(request);
    // The body is compared as a whole string, which fixes the order of the keys and the lack of
    // blanks between them. The quotes around mondo must arrive escaped.
    EXPECT_EQ(request.body, R"({"action":"improve","text":"  Ciao \"mondo\"  ","lang":"it"})");

    // The language sent follows the one loaded in the shared I18n instance. That instance outlives
    // the test, so tests expecting "it" in the body depend on Italian being loaded again before
    // they run.
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("en")));
    run(AiActions::shorten, QStringLiteral("Testo"));
    EXPECT_EQ(peer.lastRequest().body, R"({"action":"shorten","text":"Testo","lang":"en"})");
}

TEST_F(AiTextAssistantServiceTest, variantsAreTheReplysObjectsInOrder)
{
    struct Case
    {
        const char *name;
        std::string reply;
        QList<AiVariant> variants;
        std::optional<QString> error;
    };
    // Entries that are not objects are skipped without an error, so "solo testo" leaves no gap. A
    // missing label becomes "Variante" and a missing text becomes an empty string. An absent list
    // counts as an empty one, but a "variants" value of another type turns the whole reply into an
    // error.
    const Case cases[] = {
        {"four objects, a text and a label missing",
         R"({"status":"success","variants":[{"label":"Formale","text":"A"},"solo testo",{"label":"Breve","text":"B"},)"
         R"({"label":"X","text":"C"},{"text":"D"},{"label":"Vuota"}]})",
         {{QStringLiteral("Formale"), QStringLiteral("A")},
          {QStringLiteral("Breve"), QStringLiteral("B")},
          {QStringLiteral("X"), QStringLiteral("C")},
          {QStringLiteral("Variante"), QStringLiteral("D")},
          {QStringLiteral("Vuota"), QString()}},
         std::nullopt},
        {"a list of texts", R"({"status":"success","variants":["A","B"]})", {}, std::nullopt},
        {"no list at all", R"({"status":"success"})", {}, std::nullopt},
        {"a list that is no list", R"({"status":"success","variants":"A"})", {},
         QStringLiteral("Errore durante l'elaborazione: Il server ha restituito delle varianti non valide.")},
    };
    for (const Case &c : cases) {
        answer(200, c.reply);
        const AiAssistantOutcome outcome = run(AiActions::variants, QStringLiteral("Testo"));
        EXPECT_EQ(outcome.variants, c.variants) << c.name;
        EXPECT_EQ(outcome.error, c.error) << c.name;
    }
    // The request does not depend on the reply, so looking at the last one after the loop is
    // enough to show that this action uses the same three fields.
    EXPECT_EQ(peer.lastRequest().body, R"({"action":"variants","text":"Testo","lang":"it"})");
}

TEST_F(AiTextAssistantServiceTest, aReplyThatIsNoSuccessShowsTheServicesMessageOrAFixedText)
{
    struct Case
    {
        int status;
        std::string body;
        QString error;
        qint64 tokens; // the balance afterwards (50 before)
    };
    // The rows show the order of preference: message_key with its parameters filled in, then
    // message, then a fixed text carrying the HTTP status. Parameters may be numbers or strings,
    // as {n} and {max} show. tokens_remaining is taken over even from a failed reply, so 50
    // becomes 0 or 17, and without that field the balance stays. HTML and blank bodies take a
    // different path, whose texts begin with "Errore durante l'elaborazione".
    const Case cases[] = {
        {200, R"({"status":"error","message_key":"Ti restano {n} token su {max}","message_params":{"n":3,"max":"10"}})",
         QStringLiteral("Ti restano 3 token su 10"), 50},
        {402, R"({"status":"error","message_key":"Token esauriti","message":"ignored","tokens_remaining":0})",
         QStringLiteral("Token esauriti"), 0},
        {200, R"({"status":"error","message":"Servizio in manutenzione"})", QStringLiteral("Servizio in manutenzione"), 50},
        {200, R"({"status":"error"})", QStringLiteral("Errore durante la generazione AI (HTTP 200)."), 50},
        {500, R"({"status":"error","tokens_remaining":17})", QStringLiteral("Errore durante la generazione AI (HTTP 500)."), 17},
        {500, "<html><body>Internal Server Error</body></html>",
         QStringLiteral("Errore durante l'elaborazione: Il server non ha risposto correttamente. Riprova tra qualche "
                        "istante."),
         50},
        {200, "  \n ", QStringLiteral("Errore durante l'elaborazione: Il server ha restituito una risposta vuota."), 50},
    };
    for (const Case &c : cases) {
        // The balance is set again for each case because an earlier one may have changed it.
        // Without this, the rows after the 402 reply would start from 0 instead of 50.
        auth.setAiTokens(50);
        answer(c.status, c.body);
        const AiAssistantOutcome outcome = run(AiActions::improve, QStringLiteral("Testo"));
        EXPECT_EQ(outcome.error, c.error) << c.body;
        EXPECT_TRUE(outcome.resultText.isEmpty()) << c.body;
        EXPECT_EQ(auth.getAiTokens(), c.tokens) << c.body;
    }
}

TEST_F(AiTextAssistantServiceTest, aFailedReplyIsLoggedWithTheKeyHidden)
{
    answer(503, R"({"status":"error","message":"Occupato"})");
    // The capture has to exist before the call, since the log is written to stderr while the call
    // runs.
    StderrCapture log;
    run(AiActions::improve, QStringLiteral("Testo"));
    const QString text = log.text();
    // The key is picked by its position in the header list, so a change in the order of
    // installationHeaders() would make this test look for the wrong value.
    const QByteArray key = installationHeaders().at(1).second;
    EXPECT_TRUE(text.contains(QStringLiteral("[AI] ai_text_assistant: ERRORE DAL SERVER"))) << text.toStdString();
    // Only the first four characters of the key may show, followed by the marker. The next check
    // then looks for the full key anywhere in the captured text, not just in this header line.
    EXPECT_TRUE(text.contains(QStringLiteral("X-Cvn-Key: ") + QString::fromLatin1(key.left(4)) + QStringLiteral("…(oscurato)")));
    EXPECT_FALSE(text.contains(QString::fromLatin1(key)));
    EXPECT_TRUE(text.contains(QStringLiteral("Stato HTTP: 503")));
}

TEST_F(AiTextAssistantServiceTest, anUnreachableServiceGivesOneTextAndTwoLogBlocks)
{
    const QString unreachable = QStringLiteral(
        "Errore durante l'elaborazione: Il servizio AI non è raggiungibile in questo momento. Riprova tra poco.");
    // A stall past the time-out, then a refused connection.
    answer(200, R"({"status":"success","result_text":"tardi"})", 1000);
    // The peer holds its reply for 1000 ms while the service waits only 150 ms, so the first round
    // ends by time-out. The second round uses an address that refuses the connection. Both must
    // give the user the same text.
    for (const QUrl &base : {peer.url(), refusingUrl()}) {
        StderrCapture log;
        AiTextAssistantService service(client(base), 150);
        const AiAssistantOutcome outcome = QCoro::waitFor(service.run(AiActions::improve, QStringLiteral("x")));
        EXPECT_EQ(outcome.error, unreachable) << base.toString().toStdString();
        const QString text = log.text();
        // indexOf() gives -1 when a block is missing, so the two comparisons below prove that both
        // blocks exist and that the HTTP one comes first. The shorter heading cannot match inside
        // the longer one, because a colon follows the name there instead of " (chiamata HTTP)".
        const qsizetype call = text.indexOf(QStringLiteral("[AI] ai_text_assistant (chiamata HTTP): ECCEZIONE NELL'APP"));
        const qsizetype guard = text.indexOf(QStringLiteral("[AI] ai_text_assistant: ECCEZIONE NELL'APP"));
        EXPECT_GE(call, 0) << text.toStdString();
        EXPECT_GT(guard, call) << text.toStdString();
    }
}

TEST_F(AiTextAssistantServiceTest, destroyingTheOwnerCutsTheCallOff)
{
    // The peer would answer with success after a while; the owner goes first.
    answer(200, R"({"status":"success","result_text":"troppo tardi"})", 1500);
    // The 45 s time-out is far beyond the test's own waits, so a call that ends early cannot have
    // ended by timing out.
    AiTextAssistantService service(client(), 45000);
    // A raw pointer is used because the test itself deletes the object in the middle of the call.
    auto *owner = new QObject;
    std::optional<AiAssistantOutcome> outcome;
    // The closure outlives the coroutine, which reads its captures after each suspension.
    auto taskBody = [&]() -> QCoro::Task<> {
        // A QPointer becomes null by itself when its object is destroyed, which lets the service
        // notice the loss without keeping the owner alive.
        QPointer<const QObject> guard(owner);
        outcome = co_await service.run(AiActions::improve, QStringLiteral("x"), std::move(guard));
    };
    auto task = taskBody();
    // Deleting the owner only after the peer has seen the request makes sure that a call in flight
    // is cut off, not one that never started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.requests().size() == 1; }));
    delete owner;
    // The limit of 1000 ms lies below the peer's delay of 1500 ms. An outcome within it must
    // therefore come from the deletion and not from the late success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 1000));
    EXPECT_TRUE(outcome->resultText.isEmpty());
    EXPECT_TRUE(outcome->error.has_value());
}
