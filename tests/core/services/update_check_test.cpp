// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/constants/app_constants.h"
#include "core/l10n/i18n.h"
#include "core/services/ai_debug_log.h"
#include "core/services/update_check_service.h"
#include "core/net/http_client.h"
#include "support/http_peer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Holds copies of what a check produced, since the peer, the service and the spy are destroyed
// when runCheck returns.
struct Exchange
{
    QList<QList<QVariant>> announcements;
    HttpPeer::Recorded request;
    qint64 elapsedMs = 0;
};

// Runs one complete check against a local peer that gives the same reply to every request, then
// gathers the signals, the request and the time taken.
Exchange runCheck(HttpPeer::Reply reply, int timeoutMs = 2000)
{
    HttpPeer peer;
    peer.setHandler([reply](const HttpPeer::Recorded &) { return reply; });
    HttpClient client;
    UpdateCheckService service(peer.url(), &client, timeoutMs);
    // The spy has to be attached before the check starts, or an announcement made during it would
    // be lost.
    QSignalSpy spy(&service, &UpdateCheckService::updateAvailable);
    QElapsedTimer elapsed;
    elapsed.start();
    // Blocks until the coroutine ends while events keep being processed, so the peer and the
    // client can both work in this thread.
    QCoro::waitFor(service.checkServer());
    Exchange exchange;
    exchange.elapsedMs = elapsed.elapsed();
    for (const auto &signal : spy)
        exchange.announcements.append(signal);
    exchange.request = peer.lastRequest();
    return exchange;
}

}

TEST(UpdateCheckService, aNewerVersionIsAnnouncedWithItsShortVersion)
{
    const Exchange exchange = runCheck({200, R"({"ok":true,"version":"5.2.0+31"})"});
    EXPECT_EQ(exchange.request.method, "GET");
    EXPECT_EQ(exchange.request.path, "/api/v5/GetVersion.php");
    EXPECT_EQ(exchange.request.header("Accept"), "application/json");
    // Fatal, because the next lines index the first announcement. Its arguments are the message,
    // where "5.2.0+31" is shortened to "5.2", and the label of the action.
    ASSERT_EQ(exchange.announcements.size(), 1);
    EXPECT_EQ(exchange.announcements[0][0].toString(), QStringLiteral("È disponibile la nuova versione 5.2 di Corvane."));
    EXPECT_EQ(exchange.announcements[0][1].toString(), QStringLiteral("Scarica"));
}

TEST(UpdateCheckService, answersThatAnnounceNothing)
{
    struct Row { const char *name; HttpPeer::Reply reply; };
    // The malformed and failing replies that carry a version use 9.0.0, so their silence comes
    // from the defect under test and not from an old version. In the "ok" row the value is the
    // string "true", which must not pass for the boolean.
    const Row rows[] = {
        {"same version", {200, R"({"ok":true,"version":"5.1.0"})"}},
        {"older version", {200, R"({"ok":true,"version":"5.0.9"})"}},
        {"ok as text is not valid", {200, R"({"ok":"true","version":"9.0.0"})"}},
        {"bad json", {200, R"({"ok":true,"version":)"}},
        {"a list", {200, R"([{"ok":true,"version":"9.0.0"}])"}},
        {"server error", {500, R"({"ok":true,"version":"9.0.0"})"}},
        {"no version", {200, R"({"ok":true})"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(runCheck(row.reply).announcements.isEmpty());
    }
}

TEST(UpdateCheckService, aSlowServerTimesOutQuietly)
{
    HttpPeer::Reply slow{200, R"({"ok":true,"version":"9.0.0"})"};
    slow.delayMs = 1500;
    const Exchange exchange = runCheck(slow, 200);
    EXPECT_TRUE(exchange.announcements.isEmpty());
    // The limit lies between the 200 ms timeout and the 1500 ms reply, so a check that waited for
    // the server would fail here even though it announced nothing.
    EXPECT_LT(exchange.elapsedMs, 1200);
}

TEST(UpdateCheckService, bodyIsDecodedByItsDeclaredCharset)
{
    // The byte E9 is "é" in ISO-8859-1 but is not valid UTF-8 before a quote. The version itself
    // is plain ASCII, so the test shows that such a byte elsewhere in the body does not stop the
    // announcement.
    HttpPeer::Reply latin1{200, std::string("{\"ok\":true,\"version\":\"6.0\",\"note\":\"caf\xe9\"}"),
                           "application/json; charset=ISO-8859-1"};
    EXPECT_EQ(runCheck(latin1).announcements.size(), 1);
}

TEST(UpdateCheckService, theSameVersionIsAnnouncedOncePerRun)
{
    // The address is never contacted: the results are passed straight to check(), which reads
    // "latest_version", whereas the server bodies above use "version".
    UpdateCheckService service(QUrl(QStringLiteral("http://127.0.0.1:1")));
    QSignalSpy spy(&service, &UpdateCheckService::updateAvailable);
    const OrderedJson result = OrderedJson::parse(R"({"latest_version":" 5.3 "})");
    service.check(result);
    service.check(result);
    service.check(OrderedJson::parse(R"({"latest_version":null})"));
    service.check(OrderedJson::parse(R"({"latest_version":"5.4"})"));
    // Of four calls, 5.3 is announced once despite its surrounding spaces, its repeat and the null
    // value stay silent, and 5.4 is announced because it differs from the last one. Hence index 1
    // holds 5.4.
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy[1][0].toString(), QStringLiteral("È disponibile la nuova versione 5.4 di Corvane."));
}

TEST(UpdateCheckService, versionComparison)
{
    struct Row { const char *remote; bool newer; };
    // The rows are relative to the running version 5.1.0 and need revising when it changes. Parts
    // compare as numbers, so 10 beats 5; a missing part counts as zero, and a build suffix or
    // fourth part is ignored. Text without a number is not newer.
    const Row rows[] = {
        {"5.1.1", true}, {"5.2", true}, {"6.x", true}, {"10.0.0", true},
        {"5.1.0+7", false}, {"5.1", false}, {"5.1.0.9", false}, {"5.0.99", false}, {"", false}, {"abc", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.remote);
        EXPECT_EQ(UpdateCheckService::isNewer(QString::fromLatin1(row.remote)), row.newer);
    }
    EXPECT_EQ(AppConstants::shortVersion(QStringLiteral("5.1.0+12")), QStringLiteral("5.1"));
    EXPECT_EQ(AppConstants::shortVersion(QStringLiteral("7")), QStringLiteral("7"));
    // With no dot there is no second part to keep, so the text is returned whole, build suffix
    // included.
    EXPECT_EQ(AppConstants::shortVersion(QStringLiteral("7+3")), QStringLiteral("7+3"));
    EXPECT_EQ(AppConstants::appVersionShort(), QStringLiteral("5.1"));
    EXPECT_EQ(AppConstants::releaseDateFormatted(), QStringLiteral("26/11/2026"));
}

TEST(AppConstants, pagesFollowTheInterfaceLanguage)
{
    // The language lives in one shared I18n instance, so loading it here affects every later test
    // in the same run.
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
    EXPECT_EQ(AppConstants::termsUrl(), AppConstants::productSiteItalian + QStringLiteral("/Contratto.php"));
    EXPECT_EQ(UpdateCheckService::downloadPageUrl(), AppConstants::productSiteItalian + QStringLiteral("/download.php"));
    EXPECT_EQ(AppConstants::producerUrl(), AppConstants::producerSiteItalian);

    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("nl_BE")));
    // The privacy page uses just the language part, "nl", while the download page below keeps the
    // region as "nl_be".
    EXPECT_EQ(AppConstants::privacyUrl(), AppConstants::productSiteInternational + QStringLiteral("/nl/privacy-policy/"));
    EXPECT_EQ(UpdateCheckService::downloadPageUrl(), AppConstants::productSiteInternational + QStringLiteral("/nl_be/download/"));
    EXPECT_EQ(AppConstants::softwareUrl(), AppConstants::productSiteInternational);
    EXPECT_TRUE(AppConstants::copyrightText().contains(QStringLiteral("2026")));
    // Puts Italian back, because the announcement tests compare Italian text. The checks above are
    // non-fatal, so this line is reached even when one fails.
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
}

TEST(AiDebugLog, secretHeadersAreCutToFourCharacters)
{
    HttpResponse response;
    response.status = 401;
    response.reasonPhrase = "Unauthorized";
    response.headers = {{"Content-Type", "application/json"}, {"X-Req", "7"}};
    response.body = R"({"status":"error"})";
    const QString block = AiDebugLog::responseBlock(
        QStringLiteral("Genera"), QStringLiteral("https://ai.example/api"),
        {{"X-Cvn-Guid", "3f2504e0-guid"}, {"X-Cvn-Key", "abcdef0123456789"}, {"Authorization", "Bear"},
         {"authorization", "12345678"}},
        response);
    const QString rule(44, QChar(0x2550));
    EXPECT_EQ(block, QStringLiteral("════════ [AI] Genera: ERRORE DAL SERVER ════════\n"
                                    "URL: POST https://ai.example/api\n"
                                    "Header inviati:\n"
                                    "    X-Cvn-Guid: 3f2504e0-guid\n"
                                    "    X-Cvn-Key: abcd…(oscurato)\n"
                                    "    Authorization: …(oscurato)\n"
                                    "    authorization: 1234…(oscurato)\n"
                                    "Stato HTTP: 401 Unauthorized\n"
                                    "Header della risposta: {Content-Type: application/json, X-Req: 7}\n"
                                    "Risposta completa:\n"
                                    "{\"status\":\"error\"}\n") + rule);
    // Without the optional second argument no extra line appears. The closing rule follows the
    // trace text directly, with no line break added between them.
    EXPECT_EQ(AiDebugLog::exceptionBlock(QStringLiteral("Testo"), std::nullopt, QStringLiteral("boom"), QStringLiteral("#0 main")),
              QStringLiteral("════════ [AI] Testo: ECCEZIONE NELL'APP ════════\nErrore: boom\n#0 main") + rule);
}

TEST(AiDebugLog, successNeedsStatus200AndASuccessMarker)
{
    struct Row { int status; const char *body; bool success; };
    // Both conditions must hold: 201 with a success body fails, and so does 200 with an error or
    // empty body. The first row has spaces around the colon, so the marker cannot be matched as
    // one fixed string.
    const Row rows[] = {
        {200, R"({"status" : "success"})", true}, {200, R"({"status":"error"})", false},
        {201, R"({"status":"success"})", false}, {200, "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.body);
        HttpResponse response;
        response.status = row.status;
        response.body = row.body;
        EXPECT_EQ(AiDebugLog::isSuccess(response), row.success);
    }
}
