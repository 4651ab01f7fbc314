// SPDX-License-Identifier: GPL-3.0-or-later
// The spam check: the sender it proposes, the raw test message line by line, the request, the
// single retry after a pause, the reading of the reply and the failures.
#include "core/database/db_helper.h"
#include "core/l10n/app_languages.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/message_tools/spam_check_service.h"
#include "core/net/http_client.h"
#include "core/services/sending_service.h"
#include "core/services/user_identity.h"
#include "support/campaign_rows.h"
#include "support/fake_clock.h"
#include "support/http_peer.h"

#include <QTest>
#include <QTimeZone>
#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

namespace {

class Identity : public UserIdentity
{
public:
    QCoro::Task<QString> getTrackingId() override { co_return QString(); }
    // As this is a coroutine, the exception is stored in the task and rethrown where the caller
    // awaits it. The service therefore meets the failure at its co_await, as it would with a
    // lookup that fails later.
    QCoro::Task<std::optional<QString>> getEmail() override
    {
        if (fails)
            throw std::runtime_error("no account");
        co_return email;
    }
    std::optional<QString> email;
    bool fails = false;
};

// Tuesday 5 March 2024, 09:07:03.250 in Rome (UTC+1; the tests run with TZ=Europe/Rome).
const QDateTime winter(QDate(2024, 3, 5), QTime(9, 7, 3, 250));

// Services built here work with the fixture's http, identity and clock, so a test steers a check
// by changing those members. The clock in particular can be moved while a check is suspended.
class SpamCheckServiceTest : public ::testing::Test
{
protected:
    SpamCheckServiceTest()
    {
        // The expected failure texts are Italian, and the language is global state that another
        // test may have changed. The account table is emptied for the same reason: leftover rows
        // would appear among the proposed senders.
        I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
        db().execute(QStringLiteral("DELETE FROM AC01_ACCOUNT_MITTENTI"));
    }

    static DbConnection &db() { return DbHelper::instance().database(); }

    SpamCheckService service(const QUrl &base, int timeoutMs = 5000)
    {
        SpamCheckOptions options;
        options.baseUrl = base;
        options.trackingBaseUrl = QStringLiteral("https://track.corvane.test");
        options.timeoutMs = timeoutMs;
        // The closure captures the options by value because the local variable is gone by the time
        // the service asks for them.
        return SpamCheckService([options] { return options; }, DbHelper::instance(), http, identity, clock);
    }
    SpamCheckService service() { return service(peer.url()); }

    // Replies are handed out in order and the last one repeats. With {503, 200}, the first request
    // gets 503 and each later one gets 200, while a single entry answers both attempts alike. The
    // list must not be empty, because front() is called on it without a test.
    void answer(std::vector<HttpPeer::Reply> replies)
    {
        // The handler stays in the peer after this function returns and changes the queue on each
        // request. A shared pointer keeps the queue alive and keeps the state common to copies of
        // the handler.
        auto queue = std::make_shared<std::vector<HttpPeer::Reply>>(std::move(replies));
        peer.setHandler([queue](const HttpPeer::Recorded &) {
            HttpPeer::Reply reply = queue->front();
            if (queue->size() > 1)
                queue->erase(queue->begin());
            return reply;
        });
    }

    // Runs a check to its end, moving the clock over the pause before the second attempt.
    SpamCheckOutcome check(SpamCheckService &checker, int *retries = nullptr)
    {
        std::optional<SpamCheckOutcome> outcome;
        int before = 0;
        // The closure outlives the coroutine, which reads its captures after each suspension.
        auto taskBody = [&]() -> QCoro::Task<> {
            // The service calls this just before its second attempt, so the counter tells how many
            // retries took place.
            std::function<void()> counting = [&] { ++before; };
            outcome = co_await checker.check(QStringLiteral("news@corvane.test"), QStringLiteral("Novità"),
                                             QStringLiteral("<p>Ciao</p>"), std::move(counting));
        };
        auto task = taskBody();
        while (!outcome) {
            // Waiting for either event avoids a deadlock: during the pause the check cannot end
            // until the clock moves, and only this loop moves it. qWaitFor() runs the event loop,
            // so the HTTP traffic advances meanwhile. The 10 s are real time and only stop a
            // hanging test.
            if (!QTest::qWaitFor([&] { return outcome.has_value() || clock.pendingTimers() > 0; }, 10000)) {
                ADD_FAILURE() << "the check neither ended nor paused";
                break;
            }
            // A pending timer means that the first attempt has failed and the pause has begun. The
            // callback must already have run by then, and moving the clock by the full 1500 ms
            // releases the second attempt.
            if (clock.pendingTimers() > 0) {
                EXPECT_EQ(before, 1);
                clock.advance(std::chrono::milliseconds(1500));
            }
        }
        if (retries)
            *retries = before;
        // If the loop gave up, an outcome with a failure text is returned, so the caller's checks
        // fail normally instead of reading an empty optional.
        return outcome.value_or(SpamCheckOutcome{std::nullopt, QStringLiteral("never ended")});
    }

    // Takes the raw message out of the JSON body, so that two attempts can be compared by their
    // message alone.
    static std::string emailOf(const HttpPeer::Recorded &request)
    {
        return nlohmann::json::parse(request.body)["email"].get<std::string>();
    }

    HttpPeer peer;
    HttpClient http;
    Identity identity;
    // Starting at a fixed instant makes the messages predictable. A test can rebuild the expected
    // one by passing winter to buildRawEmail(), as long as no pause has moved the clock.
    FakeClock clock{winter};
};

}

TEST_F(SpamCheckServiceTest, theTestMessageIsTheTwentyTwoLinesOfItsForm)
{
    const QString html = QStringLiteral("<html><body><p>Ciao <b>Mario</b></p><p>Offerta &amp; sconti</p></body></html>");
    const QString raw = service().buildRawEmail(QStringLiteral("news@corvane.test"), QStringLiteral("  Novità: è qui  "),
                                                html, winter);
    // The same millisecond count goes into the Message-ID and the boundary. The 250 ms of winter
    // show up there, but not in the Date line, which stops at seconds.
    const QString ms = QString::number(winter.toMSecsSinceEpoch());
    // The recipient and the Message-ID take their domain from the sender. The subject is trimmed
    // and its accents stay unencoded. The first empty entry separates the headers from the body,
    // and the last one makes the message end with a line break after the closing boundary.
    const QStringList expected{
        QStringLiteral("From: <news@corvane.test>"),
        QStringLiteral("To: <destinatario@corvane.test>"),
        QStringLiteral("Date: Tue, 05 Mar 2024 09:07:03 +0100"),
        QStringLiteral("Message-ID: <") + ms + QStringLiteral("@corvane.test>"),
        QStringLiteral("Subject: Novità: è qui"),
        QStringLiteral("List-Unsubscribe: <https://track.corvane.test/un/test-token/>"),
        QStringLiteral("List-Unsubscribe-Post: List-Unsubscribe=One-Click"),
        QStringLiteral("MIME-Version: 1.0"),
        QStringLiteral("Content-Type: multipart/alternative; boundary=NS_PART_") + ms,
        QString(),
        QStringLiteral("--NS_PART_") + ms,
        QStringLiteral("Content-Type: text/plain; charset=utf-8"),
        QString(),
        EmailHtmlGenerator::htmlToPlainText(html),
        QString(),
        QStringLiteral("--NS_PART_") + ms,
        QStringLiteral("Content-Type: text/html; charset=utf-8"),
        QString(),
        html,
        QString(),
        QStringLiteral("--NS_PART_") + ms + QStringLiteral("--"),
        QString(),
    };
    EXPECT_EQ(raw, expected.join(QStringLiteral("\r\n")));
}

TEST_F(SpamCheckServiceTest, anEmptySubjectAndASenderWithoutDomainFallBack)
{
    // An empty sender is replaced as a whole, and a subject made only of blanks counts as empty.
    const QString raw = service().buildRawEmail(QString(), QStringLiteral("   "), QStringLiteral("<p>x</p>"), winter);
    EXPECT_TRUE(raw.startsWith(QStringLiteral("From: <newsletter@corvane.app>\r\nTo: <destinatario@corvane.app>\r\n")));
    EXPECT_TRUE(raw.contains(QStringLiteral("\r\nSubject: Newsletter\r\n")));
    // Without an @ there is no domain to take, so only the recipient falls back to corvane.app.
    // The sender's text still goes into the From line unchanged.
    const QString odd = service().buildRawEmail(QStringLiteral("senza-chiocciola"), QStringLiteral("x"), QString(), winter);
    EXPECT_TRUE(odd.contains(QStringLiteral("To: <destinatario@corvane.app>")));
    EXPECT_TRUE(odd.startsWith(QStringLiteral("From: <senza-chiocciola>")));
}

TEST_F(SpamCheckServiceTest, theDateHasTheFormOfRfc2822WithTheLocalOffset)
{
    // The offset follows the date: +0100 in winter and +0200 in July. Day and month names stay
    // English although the fixture loads Italian, and days below ten keep their leading zero.
    const std::pair<QDateTime, QString> cases[] = {
        {winter, QStringLiteral("Tue, 05 Mar 2024 09:07:03 +0100")},
        {QDateTime(QDate(2024, 7, 14), QTime(23, 5, 9)), QStringLiteral("Sun, 14 Jul 2024 23:05:09 +0200")},
        {QDateTime(QDate(2025, 1, 1), QTime(0, 0, 0)), QStringLiteral("Wed, 01 Jan 2025 00:00:00 +0100")},
        // An instant given in UTC is written in local time.
        {QDateTime(QDate(2024, 12, 31), QTime(23, 30), QTimeZone::utc()), QStringLiteral("Wed, 01 Jan 2025 00:30:00 +0100")},
    };
    for (const auto &[time, text] : cases)
        EXPECT_EQ(SpamCheckService::formatRfc2822Date(time), text);
}

TEST_F(SpamCheckServiceTest, theRequestPostsTheMessageAsJsonAndReadsScoreAndRules)
{
    // Scores may arrive as strings or as numbers. The entry "junk" is dropped because it is no
    // object, a null description becomes an empty one, and the unreadable score "abc" counts as
    // 0.0. Five entries thus give four rules.
    answer({{200, R"({"success":true,"score":"3.4","rules":[{"score":"1.5","description":"Subject is all capitals"},
             {"score":-0.1,"description":"DKIM valid"},"junk",{"description":null},{"score":"abc","description":"Strano"}]})"}});
    SpamCheckService checker = service();
    const SpamCheckOutcome outcome = check(checker);
    ASSERT_TRUE(outcome.result.has_value());
    EXPECT_DOUBLE_EQ(outcome.result->score, 3.4);
    const QList<SpamRule> rules{{1.5, QStringLiteral("Subject is all capitals")},
                                {-0.1, QStringLiteral("DKIM valid")},
                                {0.0, QString()},
                                {0.0, QStringLiteral("Strano")}};
    EXPECT_EQ(outcome.result->rules, rules);

    ASSERT_EQ(peer.requests().size(), 1u);
    const HttpPeer::Recorded request = peer.lastRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/filter");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.header("Accept"), "application/json");
    // The expected message can be built with winter because the first attempt succeeds, so the
    // clock has not moved.
    const std::string email = checker.buildRawEmail(QStringLiteral("news@corvane.test"), QStringLiteral("Novità"),
                                                    QStringLiteral("<p>Ciao</p>"), winter).toStdString();
    // nlohmann::json sorts its keys by default, which puts "email" before "options" in the
    // expected text too. The comparison covers every byte of the body.
    EXPECT_EQ(request.body, nlohmann::json({{"email", email}, {"options", "long"}}).dump());
    // With a start position of 0, rfind() can match only at the very beginning, so this is a
    // starts-with test.
    EXPECT_EQ(request.body.rfind(R"({"email":)", 0), 0u);
}

TEST_F(SpamCheckServiceTest, repliesWithoutScoreOrRulesGiveZeroAndNone)
{
    // None of these is an error: a missing or null score reads as 0.0, and rules of the wrong type
    // read as an empty list. A missing "success" field does not matter either, and negative scores
    // keep their sign.
    const std::pair<std::string, double> cases[] = {
        {R"({"success":true})", 0.0},
        {R"({"score":null,"rules":"none"})", 0.0},
        {R"({"score":7,"rules":{}})", 7.0},
        {R"({"score":"-1.5"})", -1.5},
    };
    for (const auto &[body, score] : cases) {
        const SpamCheckResult result = SpamCheckService::readReply(QByteArray::fromStdString(body));
        EXPECT_DOUBLE_EQ(result.score, score) << body;
        EXPECT_TRUE(result.rules.isEmpty()) << body;
    }
}

TEST_F(SpamCheckServiceTest, aFailedFirstAttemptIsTriedOnceMoreAfterThePause)
{
    const std::string scored = R"({"score":"1.0","rules":[]})";
    struct Case
    {
        const char *name;
        std::vector<HttpPeer::Reply> replies;
        bool scores;
    };
    // Error statuses and unusable bodies both lead to the second attempt. "[1,2]" is valid JSON
    // but an array, so it counts as unusable. When the second attempt fails as well, the check
    // ends with a failure text and no third request.
    const Case cases[] = {
        {"503 then 200", {{503, "busy"}, {200, scored}}, true},
        {"500 then 200", {{500, R"({"error":"x"})"}, {200, scored}}, true},
        {"a reply that is no JSON object, then 200", {{200, "[1,2]"}, {200, scored}}, true},
        {"two refusals", {{503, "busy"}, {429, "slow down"}}, false},
        {"200 then garbage", {{200, "<html>"}, {200, "<html>"}}, false},
    };
    for (const Case &c : cases) {
        answer(c.replies);
        // The peer keeps its requests across the cases, so this count is the index of the current
        // case's first request.
        const size_t before = peer.requests().size();
        SpamCheckService checker = service();
        int retries = 0;
        const SpamCheckOutcome outcome = check(checker, &retries);
        // Result and failure text exclude each other: a scored check has an empty failure, and a
        // failed one has no result.
        EXPECT_EQ(outcome.result.has_value(), c.scores) << c.name;
        EXPECT_EQ(outcome.failure.isEmpty(), c.scores) << c.name;
        EXPECT_EQ(retries, 1) << c.name;
        ASSERT_EQ(peer.requests().size(), before + 2) << c.name;
        // Each attempt builds its message anew: the second one is 1.5 s younger.
        EXPECT_NE(emailOf(peer.requests()[before]), emailOf(peer.requests()[before + 1])) << c.name;
    }
}

TEST_F(SpamCheckServiceTest, theSecondAttemptWaitsForThePause)
{
    answer({{503, "busy"}, {200, R"({"score":"0.5"})"}});
    SpamCheckService checker = service();
    std::optional<SpamCheckOutcome> outcome;
    // The closure outlives the coroutine, which reads its captures after each suspension.
    auto taskBody = [&]() -> QCoro::Task<> {
        // The retry callback is left out here, so the service also has to work without one.
        outcome = co_await checker.check(QStringLiteral("a@b.it"), QStringLiteral("S"), QStringLiteral("<p>x</p>"));
    };
    auto task = taskBody();
    // One pending timer shows that the first attempt has failed and that the pause has started.
    // Moving the clock earlier would not count towards the pause.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.pendingTimers() == 1; }));
    clock.advance(std::chrono::milliseconds(1499));
    // The fake clock does not drive the network, so this real wait gives a request sent too early
    // the chance to arrive before the count is checked.
    QTest::qWait(50);
    EXPECT_EQ(peer.requests().size(), 1u);
    // The last of the 1500 ms is what releases the second attempt, which pins the length of the
    // pause exactly.
    clock.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(peer.requests().size(), 2u);
    ASSERT_TRUE(outcome->result.has_value());
    EXPECT_DOUBLE_EQ(outcome->result->score, 0.5);
}

TEST_F(SpamCheckServiceTest, timeOutsAndRefusedConnectionsFailWithTheLastAttemptsText)
{
    // The peer holds the reply for 800 ms against a time-out of 100 ms. As the single entry
    // repeats, both attempts stall and the check fails for good.
    answer({{200, R"({"score":"1"})", "application/json", 800}});
    SpamCheckService stalled = service(peer.url(), 100);
    const SpamCheckOutcome twice = check(stalled);
    EXPECT_FALSE(twice.result.has_value());
    EXPECT_TRUE(twice.failure.startsWith(QStringLiteral("Timeout della richiesta"))) << twice.failure.toStdString();

    // The test counts on nothing listening on port 1 of the local machine, so the connection is
    // refused and the text names a network error instead of a time-out.
    SpamCheckService refused = service(QUrl(QStringLiteral("http://127.0.0.1:1")), 100);
    const SpamCheckOutcome failure = check(refused);
    EXPECT_FALSE(failure.result.has_value());
    EXPECT_TRUE(failure.failure.startsWith(QStringLiteral("Errore di rete"))) << failure.failure.toStdString();
}

TEST_F(SpamCheckServiceTest, theProposedSenderComesFromTheFirstAccountTheUserOrTheFallback)
{
    struct Case
    {
        const char *name;
        QList<QPair<QString, QString>> accounts; // name, stored sender address
        std::optional<QString> own;
        bool ownFails;
        QString sender;
    };
    // The first account by name decides. Its address is trimmed, stripped of quotes and taken out
    // of the angle brackets of a display form. If it is empty, or there is no account, the user's
    // own address is asked for. An answer that is missing, lacks an @ or ends in an exception
    // gives the fixed fallback address.
    const Case cases[] = {
        {"the first account by name, display form",
         {{QStringLiteral("Zeta"), QStringLiteral("z@zeta.it")},
          {QStringLiteral("Alfa"), QStringLiteral(" \"Mario Rossi\" <mario@alfa.it> ")}},
         std::nullopt, false, QStringLiteral("mario@alfa.it")},
        {"quotes around a bare address", {{QStringLiteral("A"), QStringLiteral("\"info@a.it\"")}}, std::nullopt, false,
         QStringLiteral("info@a.it")},
        {"an account without address takes the user's", {{QStringLiteral("A"), QString()}},
         QStringLiteral(" io@mio.it "), false, QStringLiteral("io@mio.it")},
        {"no account, the user's own", {}, QStringLiteral("io@mio.it"), false, QStringLiteral("io@mio.it")},
        {"no account, an answer without @", {}, QStringLiteral("nessuno"), false, QStringLiteral("newsletter@corvane.app")},
        {"no account, no answer", {}, std::nullopt, false, QStringLiteral("newsletter@corvane.app")},
        {"no account, the identity fails", {}, std::nullopt, true, QStringLiteral("newsletter@corvane.app")},
        {"an account address without @", {{QStringLiteral("A"), QStringLiteral("locale")}}, std::nullopt, false,
         QStringLiteral("newsletter@corvane.app")},
    };
    for (const Case &c : cases) {
        // The fixture clears the table only once per test, so each case has to remove the rows of
        // the one before.
        db().execute(QStringLiteral("DELETE FROM AC01_ACCOUNT_MITTENTI"));
        for (const auto &[name, email] : c.accounts)
            CampaignRows::addAccount(db(), {.name = name, .senderEmail = email});
        identity.email = c.own;
        identity.fails = c.ownFails;
        SpamCheckService checker = service();
        const QList<SenderAccountModel> senders = checker.loadSenders();
        ASSERT_EQ(senders.size(), c.accounts.size()) << c.name;
        // Only the first case has two accounts. Zeta is inserted before Alfa, so finding Alfa in
        // front proves sorting by name and not by insertion.
        if (senders.size() == 2) {
            EXPECT_EQ(senders.first().nomeConfigurazione, QStringLiteral("Alfa")) << c.name;
        }
        EXPECT_EQ(QCoro::waitFor(checker.initialSender(senders)), c.sender) << c.name;
    }
}

TEST_F(SpamCheckServiceTest, anUnreachableDatabaseGivesNoAccountsAndTheFallbackSender)
{
    // A helper whose path function returns nothing stands for a database that cannot be opened.
    // loadSenders() must then give an empty list and not throw, and since the identity has no
    // address either, the fallback is left.
    DbHelper nowhere([]() -> std::optional<QString> { return std::nullopt; });
    SpamCheckService checker([] { return SpamCheckOptions{}; }, nowhere, http, identity, clock);
    const QList<SenderAccountModel> senders = checker.loadSenders();
    EXPECT_TRUE(senders.isEmpty());
    EXPECT_EQ(QCoro::waitFor(checker.initialSender(senders)), QStringLiteral("newsletter@corvane.app"));
}

TEST_F(SpamCheckServiceTest, onlyABrevoAccountRefusesInlinePictures)
{
    // A picture embedded as a data: URI is refused only together with a Brevo account, whose name
    // also matches in lower case. A linked picture passes with Brevo, and the embedded one passes
    // with SMTP.
    const QString inlined = QStringLiteral("<img src=\"data:image/png;base64,AAAA\">");
    EXPECT_EQ(SpamCheckService::inlineImagesRefusal(QStringLiteral("brevo"), inlined),
              SendingService::inlineImagesBlockedMessage());
    EXPECT_FALSE(SpamCheckService::inlineImagesRefusal(QStringLiteral("BREVO"), QStringLiteral("<img src=\"https://a/b.png\">")));
    EXPECT_FALSE(SpamCheckService::inlineImagesRefusal(QStringLiteral("SMTP"), inlined));
}
