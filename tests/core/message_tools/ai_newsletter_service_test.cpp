// SPDX-License-Identifier: GPL-3.0-or-later
// The AI newsletter generator's call against a peer and the reading of its reply into message
// blocks that the e-mail generator renders.
#include "ai_fixture.h"
#include "core/mail/email_html_generator.h"
#include "core/mail/html_to_quill_delta.h"
#include "core/message_tools/ai_newsletter_service.h"
#include "support/fake_clock.h"

namespace {

// Tests the newsletter generator along two paths: complete calls travel to an HTTP peer, which
// shows the request, the failures and the timeouts, while reply JSON handed straight to the
// reading step needs no network. The clock starts at this fixed instant, so block ids built from
// its milliseconds can be predicted. The base fixture resets the preferences, loads Italian and
// sets 50 tokens before each test, and the expected texts and balances depend on that.
const QDateTime start = QDateTime::fromMSecsSinceEpoch(1700000000000);

class AiNewsletterServiceTest : public AiFixture
{
protected:
    AiNewsletterService service(int timeoutMs = 5000)
    {
        return AiNewsletterService(client(), PreferencesService::instance(), clock, timeoutMs);
    }
    AiNewsletterOutcome generate(const QString &prompt, const QString &url,
                                 const QString &tone = QStringLiteral("Professionale e persuasivo"))
    {
        // The coroutine runs on this object, so the object has to outlive it. waitFor returns only
        // once the task has finished, and the generator is destroyed after that.
        AiNewsletterService generator = service();
        return QCoro::waitFor(generator.generate(prompt, url, tone));
    }
    AiNewsletterResult resultOf(const std::string &reply, const QString &tone = QStringLiteral("Professionale e persuasivo"))
    {
        // Reads the reply without calling the service, so neither an HTTP status nor the token
        // balance plays a part.
        return service().resultOf(OrderedJson::parse(reply), tone);
    }

    FakeClock clock{start};
};

// Returns a copy, so that [] can be used on a block that is const: on a non-const object a missing
// key is added to the copy as null and the block stays as it was.
OrderedJson props(const MailBlock &block)
{
    return block.properties();
}

}

TEST_F(AiNewsletterServiceTest, theBodyCarriesPromptToneLanguageAndTheAddressOnlyWhenGiven)
{
    // This text goes out in place of an empty prompt when only an address is given, as in the
    // second case below.
    const std::string defaultPrompt = "Crea una newsletter promozionale completa e accattivante prendendo spunto dai "
                                      "contenuti, prodotti e stile della pagina web indicata.";
    struct Case
    {
        QString prompt, url, tone;
        std::string body;
    };
    // Bodies are compared as text, so the keys must come in the order prompt, tone, lang, url, and
    // "url" is absent when the address is empty. The second row needs the x delimiter because its
    // tone ends in a parenthesis followed by a quote, which would close a plain raw string too
    // early.
    const Case cases[] = {
        {QStringLiteral("Lancio del corso"), QStringLiteral("https://esempio.it/corso"),
         QStringLiteral("Elegante ed esclusivo"),
         R"({"prompt":"Lancio del corso","tone":"Elegante ed esclusivo","lang":"it","url":"https://esempio.it/corso"})"},
        {QString(), QStringLiteral("https://esempio.it/p"), QStringLiteral("Urgente (Offerta a tempo)"),
         R"({"prompt":")" + defaultPrompt + R"x(","tone":"Urgente (Offerta a tempo)","lang":"it","url":"https://esempio.it/p"})x"},
        {QStringLiteral("Solo testo"), QString(), QStringLiteral("Professionale e persuasivo"),
         R"({"prompt":"Solo testo","tone":"Professionale e persuasivo","lang":"it"})"},
    };
    answer(200, R"({"status":"success","data":{"subject":"Ciao","blocks":[]}})");
    for (const Case &c : cases) {
        const AiNewsletterOutcome outcome = generate(c.prompt, c.url, c.tone);
        // An assertion that stops the test, since the next line dereferences the optional.
        ASSERT_TRUE(outcome.result.has_value());
        EXPECT_EQ(outcome.result->tone, c.tone);
        const HttpPeer::Recorded request = peer.lastRequest();
        EXPECT_EQ(request.path, "/api/v7/ai_generate_newsletter.php");
        expectAiHeaders(request);
        EXPECT_EQ(request.body, c.body);
    }
}

TEST_F(AiNewsletterServiceTest, blocksAreBuiltAsTheDesignerExpectsThemAndRenderThroughTheGenerator)
{
    // Eleven elements go in, at positions 0 to 10, and seven come out: 0 and 5 to 10. Position 1
    // is no object, and the pictures at 2, 3 and 4 have no complete web address: a bare word, a
    // relative path and an empty string.
    const AiNewsletterResult result = resultOf(R"({"status":"success","data":{"subject":"Novità","blocks":[
        {"type":"text","content":"<p>Ciao <b>Mario</b></p>","properties":{"delta":"[]"}},
        "not a block",
        {"type":"image","url":"URL_ESATTO"},
        {"type":"image","properties":{"url":"/img/a.png"}},
        {"type":"image","url":""},
        {"type":"image","url":"https://img.esempio.it/a.png","width":400,"alt":"Prodotto"},
        {"type":"image","properties":{"url":"https://img.esempio.it/b.png","width":null,"align":"left"}},
        {"type":"button","text":"Iscriviti","backgroundColor":"#FF0000","url":"https://esempio.it"},
        {"id":"keep-me","type":"text","content":"<p>x</p>","properties":{"delta":[{"insert":"Già pronto\n"}]}},
        {"type":"video","url":"https://v.esempio.it","properties":{"url":null,"height":120},"children":[{"type":"text"}]},
        {"content":"<p>Senza tipo</p>","properties":{"delta":"[{\"insert\":\"\\n\"}]"}}
    ]}})");
    ASSERT_EQ(result.blocks.size(), 7);
    const QString ms = QString::number(start.toMSecsSinceEpoch());
    // The number is the element's position in the reply and not in the result, so the picture at
    // result index 1 has the id ai_1700000000000_5.
    auto idAt = [&](int i) { return QStringLiteral("ai_%1_%2").arg(ms).arg(i); };

    const MailBlock &text = result.blocks[0];
    EXPECT_EQ(text.id(), idAt(0));
    EXPECT_EQ(text.type(), QStringLiteral("text"));
    // The reply's delta "[]" holds no operations, so it gives way to one made from the content.
    // The expected value comes from the same converter: this checks that the conversion took
    // place, not its details.
    EXPECT_EQ(props(text)["delta"], Json::str(HtmlToQuillDelta::htmlToDeltaJson(QStringLiteral("<p>Ciao <b>Mario</b></p>"))));
    EXPECT_EQ(props(text)["content"], "<p>Ciao <b>Mario</b></p>");

    // Dropped elements still count: the first kept picture is element 5.
    const MailBlock &image = result.blocks[1];
    EXPECT_EQ(image.id(), idAt(5));
    // The reply has the integer 400. The type needs its own check because get<double>() would turn
    // an integer into 400.0 as well.
    EXPECT_TRUE(props(image)["width"].is_number_float());
    EXPECT_EQ(props(image)["width"].get<double>(), 400.0);
    EXPECT_EQ(props(image)["align"], "center");
    EXPECT_EQ(props(image)["alt"], "Prodotto");
    // A width present as null stays; an align given stays.
    EXPECT_TRUE(props(result.blocks[2])["width"].is_null());
    EXPECT_EQ(props(result.blocks[2])["align"], "left");

    const MailBlock &button = result.blocks[3];
    EXPECT_EQ(button.id(), idAt(7));
    // Comparing the dump fixes the key order and the number types as well as the values. The
    // reply's text and backgroundColor stay beside their copies label and bgColor, and the font
    // and padding defaults are written as floating point, hence 14.0 and not 14.
    EXPECT_EQ(Json::dump(button.properties()),
              R"({"text":"Iscriviti","url":"https://esempio.it","backgroundColor":"#FF0000","label":"Iscriviti",)"
              R"("bgColor":"#FF0000","fontFamily":"Arial","fontSize":14.0,"isBold":true,"isItalic":false,)"
              R"("isUnderline":false,"btnPaddingV":12.0,"btnPaddingH":24.0})");

    // An id in the reply wins over a generated one. The delta with real text is also kept as a
    // list, although it disagrees with the content "<p>x</p>".
    EXPECT_EQ(result.blocks[4].id(), QStringLiteral("keep-me"));
    EXPECT_EQ(Json::dump(props(result.blocks[4])["delta"]), R"([{"insert":"Già pronto\n"}])");

    // An unknown kind keeps its properties, with the top-level ones lifted over nulls; children go.
    const MailBlock &video = result.blocks[5];
    EXPECT_EQ(video.type(), QStringLiteral("video"));
    EXPECT_EQ(Json::dump(video.properties()), R"({"url":"https://v.esempio.it","height":120})");
    EXPECT_FALSE(video.hasChildren());

    // Without a type the element is read as text. Its delta holds nothing but a line break, which
    // counts as empty, so it is rebuilt from the content.
    EXPECT_EQ(result.blocks[6].type(), QStringLiteral("text"));
    EXPECT_EQ(props(result.blocks[6])["delta"], Json::str(HtmlToQuillDelta::htmlToDeltaJson(QStringLiteral("<p>Senza tipo</p>"))));

    const QString html = EmailHtmlGenerator::buildEmailHtml(result.blocks);
    EXPECT_TRUE(html.contains(QStringLiteral("Mario")));
    EXPECT_TRUE(html.contains(QStringLiteral("https://img.esempio.it/a.png")));
    EXPECT_TRUE(html.contains(QStringLiteral("Iscriviti")));
    EXPECT_TRUE(html.contains(QStringLiteral("<p>x</p>"))); // the generator draws "content"; "delta" is the editor's
}

TEST_F(AiNewsletterServiceTest, theToneDecidesPicturesAndTheCardContainer)
{
    // The picture is at position 0 and the text at 1, so the text's id ends in _1 whether or not
    // the tone drops the picture.
    const std::string reply = R"({"status":"success","data":{"blocks":[{"type":"image","url":"https://a.it/x.png"},
                                 {"type":"text","content":"<p>Testo</p>"}]}})";
    for (const QString &tone : AiNewsletterService::tones()) {
        const AiNewsletterResult result = resultOf(reply, tone);
        const bool promotional = tone == QStringLiteral("Promozionale e accattivante");
        EXPECT_EQ(result.blocks.size(), promotional ? 1 : 2) << tone.toStdString();
        EXPECT_EQ(result.blocks.last().id(), QStringLiteral("ai_%1_1").arg(start.toMSecsSinceEpoch()));
        // Just one tone, the informal one, goes without the container; it still keeps the picture.
        EXPECT_EQ(result.hasContainer, tone != QStringLiteral("Informale e amichevole")) << tone.toStdString();
        EXPECT_EQ(result.tone, tone);
    }
}

TEST_F(AiNewsletterServiceTest, theSubjectIsCleanedAndCutAtAWord)
{
    // Quotes and spaces go from both ends, while those inside stay. Longer subjects are cut to 48
    // characters, then back to the last space, and trailing punctuation is removed. The third row
    // is cut inside "eventi", falls back to "offerte," and loses the comma. In the fourth, 47
    // letters and the hyphen fill the 48 characters; there is no space to fall back to, and the
    // hyphen is dropped. In the sixth the last space follows the two dashes, which go as well.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("«Saldi di primavera»"), QStringLiteral("Saldi di primavera")},
        {QStringLiteral(" \"“Doppie” virgolette\" "), QStringLiteral("Doppie” virgolette")},
        {QStringLiteral("Scopri le novità della settimana: offerte, eventi e consigli"),
         QStringLiteral("Scopri le novità della settimana: offerte")},
        {QString(47, QLatin1Char('a')) + QStringLiteral("-") + QString(22, QLatin1Char('b')), QString(47, QLatin1Char('a'))},
        // The only space lies before position 20: all 48 characters stay.
        {QStringLiteral("Breve ") + QString(60, QLatin1Char('x')), QStringLiteral("Breve ") + QString(42, QLatin1Char('x'))},
        {QStringLiteral("Offerta valida fino a domenica per tutti i —– clienti e altro"),
         QStringLiteral("Offerta valida fino a domenica per tutti i")},
        {QString(), QString()},
    };
    for (const auto &[subject, cleaned] : cases)
        EXPECT_EQ(AiNewsletterService::cleanSubject(subject), cleaned) << subject.toStdString();
}

TEST_F(AiNewsletterServiceTest, theDataObjectMayBeAListAndAnythingElseGivesTheDefaultSubject)
{
    // When data is a list, its first entry supplies both the subject and the blocks, and the
    // second is ignored.
    AiNewsletterResult fromList = resultOf(R"({"status":"success","data":[{"subject":"Primo","blocks":[{"type":"text"}]},
                                              {"subject":"Secondo","blocks":[]}]})");
    EXPECT_EQ(fromList.subject, QStringLiteral("Primo"));
    EXPECT_EQ(fromList.blocks.size(), 1);

    // Text in place of the object, no data at all, and null fields are still successful replies:
    // they give the default subject and no blocks, not an error.
    for (const std::string reply : {R"({"status":"success","data":"testo"})", R"({"status":"success"})",
                                    R"({"status":"success","data":{"subject":null,"blocks":null}})"}) {
        const AiNewsletterResult result = resultOf(reply);
        EXPECT_EQ(result.subject, QStringLiteral("Nuova Newsletter")) << reply;
        EXPECT_TRUE(result.blocks.isEmpty()) << reply;
    }
    // An empty subject that is present stays empty; the default stands in only for a missing or
    // null one.
    EXPECT_EQ(resultOf(R"({"status":"success","data":{"subject":""}})").subject, QString());
}

TEST_F(AiNewsletterServiceTest, failuresAndRepliesThatAreNoSuccessGiveTheirTexts)
{
    struct Case
    {
        int status;
        std::string body;
        QString error;
        // The balance expected after the call. It moves from 50 only in rows whose reply carries
        // tokens_remaining.
        qint64 tokens;
    };
    // The status field decides as well as the HTTP code: the second row fails with 200. A
    // message_key has its {n} filled from message_params, and a reply with no message gets a
    // general text with the code. In the last row blocks is an object, which is an error where
    // null was not, yet the balance of 8 from that reply is still taken over.
    const Case cases[] = {
        {402, R"({"status":"error","message_key":"Servono {n} token","message_params":{"n":4},"tokens_remaining":1})",
         QStringLiteral("Servono 4 token"), 1},
        {200, R"({"status":"error","message":"Pagina non raggiungibile"})", QStringLiteral("Pagina non raggiungibile"), 50},
        {503, R"({"status":"error"})", QStringLiteral("Errore durante la generazione della newsletter (HTTP 503)."), 50},
        {500, "Internal error", QStringLiteral("Risposta non valida dal server (HTTP 500):\nInternal error"), 50},
        {200, " ", QStringLiteral("Il server ha restituito una risposta vuota (HTTP 200)."), 50},
        {200, R"({"status":"success","data":{"blocks":{"type":"text"}},"tokens_remaining":8})",
         QStringLiteral("Errore di connessione al server: Il server ha restituito dei blocchi non validi."), 8},
    };
    for (const Case &c : cases) {
        // The rows share one balance, and the first leaves it at 1, so it goes back to 50 before
        // each call.
        auth.setAiTokens(50);
        answer(c.status, c.body);
        const AiNewsletterOutcome outcome = generate(QStringLiteral("Prompt"), QString());
        EXPECT_FALSE(outcome.result.has_value()) << c.body;
        EXPECT_EQ(outcome.error, c.error) << c.body;
        EXPECT_EQ(auth.getAiTokens(), c.tokens) << c.body;
    }
}

TEST_F(AiNewsletterServiceTest, aStallOrARefusedConnectionIsAConnectionError)
{
    // The peer waits 1000 ms while the generator below allows 150 ms, so the first pass runs into
    // the timeout. The second address refuses the connection, and both must end in the same kind
    // of error.
    answer(200, R"({"status":"success","data":{}})", 1000);
    for (const QUrl &base : {peer.url(), refusingUrl()}) {
        // A new capture for each pass, so that the log of the first failure cannot satisfy the
        // check of the second. It must exist before the call, and text() ends the capture, so it
        // is read last. If an assertion leaves the test early, the destructor puts standard error
        // back.
        StderrCapture log;
        AiNewsletterService generator(client(base), PreferencesService::instance(), clock, 150);
        const AiNewsletterOutcome outcome =
            QCoro::waitFor(generator.generate(QStringLiteral("Prompt"), QString(), AiNewsletterService::tones().first()));
        ASSERT_TRUE(outcome.error.has_value());
        EXPECT_TRUE(outcome.error->startsWith(QStringLiteral("Errore di connessione al server: "))) << outcome.error->toStdString();
        EXPECT_TRUE(log.text().contains(QStringLiteral("[AI] ai_generate_newsletter: ECCEZIONE NELL'APP")));
    }
}

TEST_F(AiNewsletterServiceTest, theChoicesAreKeptInTheSettings)
{
    AiNewsletterService generator = service();
    // Nothing has been saved since the fixture's reset, so this is the default tone.
    EXPECT_EQ(generator.savedChoices().tone, QStringLiteral("Professionale e persuasivo"));
    generator.saveTone(QStringLiteral("Informale e amichevole"));
    generator.saveUrl(QStringLiteral("  https://esempio.it  "));
    generator.savePrompt(QStringLiteral(" Un prompt \n"));
    const AiNewsletterChoices saved = generator.savedChoices();
    EXPECT_EQ(saved.tone, QStringLiteral("Informale e amichevole"));
    EXPECT_EQ(saved.url, QStringLiteral("https://esempio.it"));
    EXPECT_EQ(saved.prompt, QStringLiteral("Un prompt"));
    // Reads the setting directly to show that the stored value is itself trimmed, not just the one
    // savedChoices returns. It also pins the key, whose change would lose addresses already saved.
    EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("ai_newsletter_url")), QStringLiteral("https://esempio.it"));

    // A tone that is not among the choices leads back to the default, not to the informal tone
    // saved before it.
    generator.saveTone(QStringLiteral("Sarcastico"));
    EXPECT_EQ(generator.savedChoices().tone, QStringLiteral("Professionale e persuasivo"));
}
