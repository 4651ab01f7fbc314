// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/contacts/dns_verification_service.h"
#include "core/net/http_client.h"
#include "support/http_peer.h"

#include <QElapsedTimer>
#include <QUrlQuery>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace {

// Status 0 is DNS's "no error", and type 15 is the number of an MX record, so this answer says
// that the name receives mail.
const std::string mxAnswer = R"({"Status":0,"Answer":[{"name":"x","type":15,"data":"10 mx.x."}]})";
// Status 0 without an Answer array means that the name exists but has no record of the type asked
// for, which is a different verdict from NXDOMAIN.
const std::string noAnswer = R"({"Status":0})";
const std::string nxDomain = R"({"Status":3})";

// What each service answers: by name and type, one service or both. Names not listed get
// NXDOMAIN. `late-mx.it` has its MX record only from the second question on.
class FakeDns
{
public:
    // These three switches are read outside m_mutex. The tests change them between lookups, not
    // while one is running.
    bool primaryDown = false;
    bool secondaryDown = false;
    int primaryDelayMs = 0;

    // Both services live on one peer and are told apart by path: "/dns-query" is the primary,
    // anything else the secondary. A service that is down returns 503 before zone() runs, so such
    // a request does not raise the count in m_asked.
    HttpPeer::Reply answer(const HttpPeer::Recorded &request)
    {
        const bool primary = request.path == "/dns-query";
        if ((primary && primaryDown) || (!primary && secondaryDown))
            return {503, "unavailable"};
        // The name arrives percent-encoded and is decoded in full here; otherwise "b%C3%BCcher.de"
        // would not equal the "bücher.de" listed in zone().
        const QUrlQuery query(QString::fromStdString(request.query));
        const std::string name = query.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded).toStdString();
        const std::string type = query.queryItemValue(QStringLiteral("type")).toStdString();
        HttpPeer::Reply reply{200, zone(name, type)};
        if (primary)
            reply.delayMs = primaryDelayMs;
        return reply;
    }

private:
    // The answer depends on name and type, not on which service was asked. A name that no branch
    // lists falls through to NXDOMAIN, which is how "gone.it" gets its answer.
    std::string zone(const std::string &name, const std::string &type)
    {
        const std::lock_guard lock(m_mutex);
        // A new key starts at 0, so the first question yields 1. The count is shared by both
        // services: an answered question to either one moves "late-mx.it" on to its MX record.
        const int asked = ++m_asked[name + "/" + type];
        if (type == "MX") {
            if (name == "good.it" || name == "bücher.de")
                return mxAnswer;
            if (name == "nomx.it")
                return noAnswer;
            // The test expects this domain to be valid and checked, so one empty answer must not
            // settle the verdict: the service has to ask for the MX a second time.
            if (name == "late-mx.it")
                return asked == 1 ? noAnswer : mxAnswer;
            if (name == "servfail.it")
                return R"({"Status":2})";
            if (name == "nostatus.it")
                return R"({"Answer":[]})";
            if (name == "notjson.it")
                return "<html>";
            return nxDomain;
        }
        // The MX question for "web-only.it" itself gets NXDOMAIN, while its "www" name exists.
        // That keeps the domain from being declared nonexistent, and it ends up valid but
        // unchecked.
        if (name == "www.web-only.it")
            return noAnswer;
        // This reply is JSON without a Status. It must not count as proof that the "www" name
        // exists, so "nowww.it" is still reported as nonexistent.
        if (name == "www.nowww.it")
            return R"({})";
        return nxDomain;
    }

    std::mutex m_mutex;
    // Questions seen so far, keyed as "name/type", for example "late-mx.it/MX". Guarded by
    // m_mutex.
    std::map<std::string, int> m_asked;
};

class DnsVerificationTest : public ::testing::Test
{
protected:
    DnsVerificationTest()
    {
        peer.setHandler([this](const HttpPeer::Recorded &request) { return dns.answer(request); });
    }

    // Primary and secondary get the same base URL; the service's own paths separate them in the
    // peer's log. The system lookup is replaced by a coroutine that notes the domain and finishes
    // at once, so no test depends on the machine's resolver.
    DnsVerificationService service(int timeoutMs = 2000)
    {
        DnsVerificationService::Options options;
        options.primary = peer.url();
        options.secondary = peer.url();
        options.requestTimeoutMs = timeoutMs;
        options.systemLookup = [this](QString domain, int) -> QCoro::Task<> {
            systemLookups.append(domain);
            co_return;
        };
        return DnsVerificationService(client, options);
    }

    // Blocks until the coroutine has finished. The fixture's cache is passed each time, so
    // verdicts carry over between calls and between services within one test.
    DomainValidationResult validate(DnsVerificationService &service, const QString &domain)
    {
        return QCoro::waitFor(service.validateDomain(domain, cache));
    }

    // Copies the recorded requests for one path, in the order in which the peer lists them.
    std::vector<HttpPeer::Recorded> asked(const std::string &path) const
    {
        std::vector<HttpPeer::Recorded> kept;
        for (const auto &request : peer.requests()) {
            if (request.path == path)
                kept.push_back(request);
        }
        return kept;
    }

    static ContactModel contact(qint64 id, const QString &email)
    {
        ContactModel c;
        c.id = id;
        c.email = email;
        return c;
    }

    HttpPeer peer;
    FakeDns dns;
    HttpClient client;
    DnsVerificationService::Cache cache;
    QStringList systemLookups;
};

}

TEST_F(DnsVerificationTest, verdictsOfTheAnswers)
{
    auto dnsService = service();
    // A null reason means that none is expected. The last flag says whether the lookup must have
    // fallen back to the system resolver.
    struct Row { const char *domain; bool valid; const char *reason; bool checked; bool systemLookup; };
    const Row rows[] = {
        {"good.it", true, nullptr, true, false},
        {" GOOD.IT ", true, nullptr, true, false},
        {"late-mx.it", true, nullptr, true, false},
        {"nomx.it", false, "Nessun record MX (il dominio esiste ma non riceve posta)", true, false},
        {"gone.it", false, "Dominio inesistente o scaduto (DNS non trovato)", true, false},
        {"nowww.it", false, "Dominio inesistente o scaduto (DNS non trovato)", true, false},
        {"web-only.it", true, nullptr, false, true},
        {"servfail.it", true, nullptr, false, true},
        {"nostatus.it", true, nullptr, false, true},
        {"bücher.de", true, nullptr, true, false},
        {"notjson.it", true, nullptr, false, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.domain);
        // The list grows with each fallback, so without this reset one row's lookup would make the
        // next rows look as if they had fallen back too.
        systemLookups.clear();
        const DomainValidationResult verdict = validate(dnsService, QString::fromUtf8(row.domain));
        EXPECT_EQ(verdict.valid, row.valid);
        EXPECT_EQ(verdict.reason.value_or(QString()).toStdString(), row.reason ? row.reason : "");
        EXPECT_EQ(verdict.checked, row.checked);
        EXPECT_EQ(!systemLookups.isEmpty(), row.systemLookup);
    }
    // Case and spaces share one cache entry; every verdict above was kept.
    EXPECT_EQ(cache.size(), 10);
    // Taken by value because asked() returns a temporary vector; a reference from front() would
    // dangle after this statement.
    const auto first = asked("/dns-query").front();
    EXPECT_EQ(first.header("Accept"), "application/dns-json");
    EXPECT_EQ(first.query, "name=good.it&type=MX");
    // A name is sent as a URI component.
    bool encoded = false;
    for (const auto &request : asked("/dns-query"))
        encoded = encoded || request.query == "name=b%C3%BCcher.de&type=MX";
    EXPECT_TRUE(encoded);
    // Only the answer that was not JSON sent the question on to the second service.
    for (const auto &request : asked("/resolve"))
        EXPECT_EQ(request.query.rfind("name=notjson.it&", 0), 0u) << request.query;
    // Without this check the loop above would also pass if the second service had not been asked
    // at all.
    EXPECT_FALSE(asked("/resolve").empty());
}

TEST_F(DnsVerificationTest, aDomainWithoutADotIsRefusedWithoutAQuestion)
{
    auto dnsService = service();
    // The last two inputs are empty or become so once trimmed; like "localhost" they contain no
    // dot.
    for (const char *domain : {"localhost", "", "  "}) {
        const DomainValidationResult verdict = validate(dnsService, QString::fromUtf8(domain));
        EXPECT_FALSE(verdict.valid);
        EXPECT_EQ(verdict.reason, QStringLiteral("Dominio non valido"));
    }
    // A refusal of this kind is not cached, unlike the verdicts of the first test.
    EXPECT_TRUE(cache.isEmpty());
    EXPECT_TRUE(peer.requests().empty());
}

TEST_F(DnsVerificationTest, theSecondServiceAnswersWhenTheFirstFailsOrIsSlow)
{
    dns.primaryDown = true;
    auto dnsService = service();
    EXPECT_FALSE(validate(dnsService, QStringLiteral("gone.it")).valid);
    const auto fallback = asked("/resolve");
    // Stops the test here if nothing was recorded, since front() on an empty vector is undefined.
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(fallback.front().header("Accept"), "");
    EXPECT_EQ(fallback.front().query, "name=gone.it&type=MX");

    dns.primaryDown = false;
    dns.primaryDelayMs = 1500;
    // The cache is still the one that holds "gone.it", so this second part asks about another
    // domain; a cached verdict would not exercise the timeout.
    auto impatient = service(200);
    QElapsedTimer elapsed;
    elapsed.start();
    const DomainValidationResult verdict = validate(impatient, QStringLiteral("nomx.it"));
    EXPECT_EQ(verdict.reason, QStringLiteral("Nessun record MX (il dominio esiste ma non riceve posta)"));
    EXPECT_TRUE(verdict.checked);
    // The primary would need 1500 ms to reply. Finishing in under 1400 ms shows that its answer
    // was not waited for, while leaving room for several 200 ms timeouts.
    EXPECT_LT(elapsed.elapsed(), 1400);
}

TEST_F(DnsVerificationTest, withBothServicesDownDomainsCountAsValidButUnchecked)
{
    dns.primaryDown = true;
    dns.secondaryDown = true;
    auto dnsService = service();
    const DomainValidationResult verdict = validate(dnsService, QStringLiteral("gone.it"));
    // The zone would call this name nonexistent, but nobody could be asked. An outage must not
    // mark contacts as invalid, so the domain passes with checked set to false.
    EXPECT_TRUE(verdict.valid);
    EXPECT_FALSE(verdict.checked);
    EXPECT_EQ(systemLookups, QStringList{QStringLiteral("gone.it")});
}

TEST_F(DnsVerificationTest, contactsAreCheckedInBatchesWithProgressAndReasons)
{
    auto dnsService = service();
    QList<ContactModel> contacts;
    // 28 good contacts plus the three below make 31, which is two full batches of 15 and a last
    // batch of one.
    for (int i = 0; i < 28; ++i)
        contacts.append(contact(i + 1, QStringLiteral("user%1@good.it").arg(i)));
    contacts.append(contact(29, QStringLiteral("two@at@good.it")));
    contacts.append(contact(30, QStringLiteral("ends@")));
    contacts.append(contact(31, QStringLiteral("mario@gone.it")));
    QList<int> progress;
    QStringList reasons;
    const DnsVerificationOutcome outcome = QCoro::waitFor(dnsService.verifyContacts(
        contacts, [&](const ContactModel &c, const QString &reason) { reasons.append(c.email + QStringLiteral(": ") + reason); },
        [&](int count) { progress.append(count); }, [] { return false; }));
    // Progress is cumulative and reported once per batch, including the short last one: 15, 30,
    // 31.
    EXPECT_EQ(progress, (QList<int>{15, 30, 31}));
    EXPECT_EQ(reasons, (QStringList{QStringLiteral("two@at@good.it: Formato email non valido"),
                                    QStringLiteral("ends@: Dominio mancante"),
                                    QStringLiteral("mario@gone.it: Dominio inesistente o scaduto (DNS non trovato)")}));
    ASSERT_EQ(outcome.invalid.size(), 3);
    EXPECT_EQ(outcome.invalid[2].id, 31);
    EXPECT_EQ(outcome.uncheckedDomains, 0);
    // The first batch asked for good.it side by side; the later batches found it in the cache.
    int goodQuestions = 0;
    // The 15 contacts of the first batch may each ask before any answer is cached, so up to 15
    // questions are fine. The other 13 good contacts must add none.
    for (const auto &request : asked("/dns-query"))
        goodQuestions += request.query == "name=good.it&type=MX";
    EXPECT_GE(goodQuestions, 1);
    EXPECT_LE(goodQuestions, 15);
}

TEST_F(DnsVerificationTest, aStopEndsTheRunAfterTheCurrentBatchAndUncheckedDomainsAreCounted)
{
    dns.primaryDown = true;
    dns.secondaryDown = true;
    auto dnsService = service();
    QList<ContactModel> contacts;
    // The 40 contacts share 20 domains, but the first 15 have 15 different ones, domain0 to
    // domain14. That is why one batch gives 15 unchecked domains.
    for (int i = 0; i < 40; ++i)
        contacts.append(contact(i + 1, QStringLiteral("user@domain%1.it").arg(i % 20)));
    QList<int> progress;
    bool stop = false;
    const DnsVerificationOutcome outcome = QCoro::waitFor(dnsService.verifyContacts(
        contacts, [](const ContactModel &, const QString &) {}, [&](int count) {
            // The stop is requested from inside the progress callback, so the first batch is
            // already complete and the run has to end before a second one reports.
            progress.append(count);
            stop = true;
        },
        [&] { return stop; }));
    EXPECT_EQ(progress, QList<int>{15});
    EXPECT_TRUE(outcome.invalid.isEmpty());
    EXPECT_EQ(outcome.uncheckedDomains, 15);

    progress.clear();
    const DnsVerificationOutcome none = QCoro::waitFor(dnsService.verifyContacts(
        {}, [](const ContactModel &, const QString &) {}, [&](int count) { progress.append(count); }, [] { return false; }));
    // An empty list ends without a progress call, not with a report of 0.
    EXPECT_TRUE(progress.isEmpty());
    EXPECT_TRUE(none.invalid.isEmpty());
}
