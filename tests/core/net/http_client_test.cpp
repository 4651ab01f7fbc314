// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/http_client.h"
#include "support/http_peer.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Checks HttpClient through whole requests: a test scripts an HttpPeer, sends one request with
// run(), then compares the HttpResponse and, for uploads, what the peer recorded. QCoro::waitFor
// turns an event loop while it waits, so client, peer and timers can all progress during that
// call. For the abort test StallingManager replaces the network with a StalledReply, which leaves
// the client's own timeout as the way out. Where a URL carries a query, the tests also check that
// its secrets stay out of errorText.
HttpResponse run(HttpClient &client, HttpRequest request)
{
    return QCoro::waitFor(client.send(std::move(request)));
}

// A reply that never answers. Its abort() finishes it the way the network stack's replies do:
// it emits finished() and then goes on with its own state, so whoever frees it from a slot of
// that signal pulls it away under the abort.
class StalledReply : public QNetworkReply
{
public:
    // The flag is held by pointer because abort() writes it after the reply may have been
    // destroyed, so it must live outside the reply. The parent makes the manager the owner, which
    // lets the test look for the reply among the manager's children.
    StalledReply(const QNetworkRequest &request, bool *freedInsideAbort, QObject *parent)
        : QNetworkReply(parent)
        , m_freedInsideAbort(freedInsideAbort)
    {
        setRequest(request);
        setUrl(request.url());
        setOpenMode(QIODevice::ReadOnly);
    }

    void abort() override
    {
        // QPointer becomes null when its object is destroyed, and this one sits on the stack, so
        // it can be tested after the signals without touching a member.
        const QPointer<StalledReply> self(this);
        // Read before the signals: after them `this` may be gone.
        bool *const freedInsideAbort = m_freedInsideAbort;
        // Error and finished state are set before the signals, so a slot that asks error() or
        // isFinished() already sees the final values.
        setError(OperationCanceledError, QStringLiteral("Operation canceled"));
        setFinished(true);
        Q_EMIT errorOccurred(OperationCanceledError);
        Q_EMIT finished();
        // A slot that deletes the reply directly leaves self null here. With deleteLater() the
        // object is still alive at this point, because the deletion waits for the event loop, and
        // close() can run.
        if (!self) {
            *freedInsideAbort = true;
            return;
        }
        close();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

private:
    bool *m_freedInsideAbort;
};

class StallingManager : public QNetworkAccessManager
{
public:
    bool freedInsideAbort = false;

protected:
    // QNetworkAccessManager routes get(), post() and the other verbs through this virtual, so the
    // client runs its normal code and still gets a reply that stalls.
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        return new StalledReply(request, &freedInsideAbort, this);
    }
};

}

TEST(HttpClient, postsJsonAndReadsTheAnswer)
{
    HttpPeer peer;
    peer.setHandler([](const HttpPeer::Recorded &) {
        return HttpPeer::Reply{201, R"({"ok":true,"version":"2.1.0"})"};
    });
    HttpClient client;
    HttpRequest request = HttpRequest::postJson(peer.url("/api/send"), Json::parse(R"({"to":"a@b.it","n":1})"));
    request.headers.append(qMakePair(QByteArray("X-Api-Key"), QByteArray("secret")));

    const HttpResponse response = run(client, request);

    EXPECT_TRUE(response.isSuccess());
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.json()["version"], "2.1.0");
    const auto recorded = peer.lastRequest();
    EXPECT_EQ(recorded.method, "POST");
    EXPECT_EQ(recorded.path, "/api/send");
    EXPECT_EQ(recorded.header("Content-Type"), "application/json");
    EXPECT_EQ(recorded.header("X-Api-Key"), "secret");
    // The body is compared as text, so the JSON must go out compact and in the order it was
    // written: a serialiser that sorts keys would put "n" before "to" and fail here.
    EXPECT_EQ(recorded.body, R"({"to":"a@b.it","n":1})");
}

TEST(HttpClient, errorStatusIsAReceivedAnswerNotAFailure)
{
    HttpPeer peer;
    peer.setHandler([](const HttpPeer::Recorded &) { return HttpPeer::Reply{422, R"({"error":"bad"})"}; });
    HttpClient client;
    const HttpResponse response = run(client, HttpRequest::get(peer.url("/x")));
    // A 422 is a complete answer: received() is true and the body is kept, while isSuccess() is
    // false. Callers need both to tell a refusal from a broken connection.
    EXPECT_TRUE(response.received());
    EXPECT_FALSE(response.isSuccess());
    EXPECT_EQ(response.status, 422);
    EXPECT_EQ(response.body, QByteArray(R"({"error":"bad"})"));
}

TEST(HttpClient, totalTimeoutAbortsASlowAnswerWithoutLeakingTheQuery)
{
    HttpPeer peer;
    peer.setHandler([](const HttpPeer::Recorded &) {
        HttpPeer::Reply reply;
        reply.delayMs = 1500;
        return reply;
    });
    HttpClient client;
    HttpRequest request = HttpRequest::get(peer.url("/slow?api_key=TOPSECRET&x=1"));
    request.timeoutMs = 300;

    QElapsedTimer elapsed;
    elapsed.start();
    const HttpResponse response = run(client, request);

    // The client gives up at 300 ms and the peer answers at 1500 ms. The bound of 1200 leaves 900
    // ms for a slow machine and still fails if the client waited for the answer.
    EXPECT_LT(elapsed.elapsed(), 1200);
    EXPECT_EQ(response.failure, HttpResponse::Failure::Timeout);
    // The path stays in the message so the failing call can be recognised; the query is dropped
    // whole, parameter names as well as values.
    EXPECT_TRUE(response.errorText.contains(QStringLiteral("/slow")));
    EXPECT_FALSE(response.errorText.contains(QStringLiteral("TOPSECRET")));
    EXPECT_FALSE(response.errorText.contains(QStringLiteral("api_key")));
}

TEST(HttpClient, aTimedOutReplyOutlivesItsOwnAbort)
{
    // Declared before the client so that it is destroyed after it. The host in the URL is not
    // contacted, since createRequest() opens no connection.
    StallingManager manager;
    HttpClient client(&manager);
    HttpRequest request = HttpRequest::get(QUrl(QStringLiteral("http://stalled.example/feed")));
    request.timeoutMs = 20;

    const HttpResponse response = run(client, request);

    EXPECT_EQ(response.failure, HttpResponse::Failure::Timeout);
    EXPECT_FALSE(manager.freedInsideAbort) << "the reply was freed while its abort() was still running";
    // No event loop runs once run() has returned, so a pending deleteLater() has to be delivered
    // by hand. If the child is still there afterwards, the client leaked the reply.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(manager.findChild<QNetworkReply *>(), nullptr) << "the reply is freed once the abort returned";
}

TEST(HttpClient, refusedConnectionIsANetworkFailureWithoutTheQuery)
{
    // A port that was free a moment ago: nothing listens there.
    QTcpServer probe;
    // Listening without a port number lets the system pick one. A failed listen would give port 0,
    // so the test stops here instead of going on with it.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();

    HttpClient client;
    const HttpResponse response = run(
        client, HttpRequest::get(QUrl(QStringLiteral("http://127.0.0.1:%1/a?token=XYZ").arg(port))));
    EXPECT_EQ(response.failure, HttpResponse::Failure::Network);
    EXPECT_FALSE(response.errorText.contains(QStringLiteral("XYZ")));
    EXPECT_TRUE(response.errorText.contains(QStringLiteral("127.0.0.1")));
}

TEST(HttpClient, multipartFieldsAndFilesReachTheServer)
{
    // No handler is set, so the success expected below rests on the peer's default answer.
    HttpPeer peer;
    HttpClient client;
    HttpRequest request;
    request.method = "POST";
    request.url = peer.url("/upload");
    // The first part has no file name and no type and travels as a plain form field; the second
    // has both and travels as a file.
    request.multipart = {{"from", "a@b.it", {}, {}},
                         {"inline", "PNGDATA", QStringLiteral("logo.png"), "image/png"}};
    const HttpResponse response = run(client, request);
    EXPECT_TRUE(response.isSuccess());
    const auto recorded = peer.lastRequest();
    EXPECT_NE(recorded.header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
    ASSERT_EQ(recorded.parts.size(), 2u);
    EXPECT_EQ(recorded.parts[0].name, "from");
    EXPECT_EQ(recorded.parts[0].content, "a@b.it");
    EXPECT_EQ(recorded.parts[1].name, "inline");
    EXPECT_EQ(recorded.parts[1].fileName, "logo.png");
    EXPECT_EQ(recorded.parts[1].contentType, "image/png");
    EXPECT_EQ(recorded.parts[1].content, "PNGDATA");
}

TEST(HttpClient, anAnswerOverItsSizeCapIsAbandonedWhetherItsLengthIsAnnouncedOrNot)
{
    constexpr qint64 cap = 64 * 1024;
    struct Case
    {
        const char *name;
        qint64 size;
        bool chunked;
        HttpResponse::Failure failure;
    };
    // The cap is inclusive: 65536 bytes pass and 65537 are refused. A chunked answer carries no
    // Content-Length, so there the client can notice the excess only by counting what arrives.
    const Case cases[] = {
        {"announced, exactly the cap", cap, false, HttpResponse::Failure::None},
        {"announced, one byte over", cap + 1, false, HttpResponse::Failure::TooLarge},
        {"not announced, exactly the cap", cap, true, HttpResponse::Failure::None},
        {"not announced, far over", 20 * cap, true, HttpResponse::Failure::TooLarge},
    };
    HttpPeer peer;
    HttpClient client;
    for (const Case &row : cases) {
        // The handler refers to the row instead of copying it. That holds because run() returns
        // before the loop moves on, and the next pass installs a new handler before sending.
        peer.setHandler([&row](const HttpPeer::Recorded &) {
            HttpPeer::Reply reply{200, std::string(size_t(row.size), 'x'), "image/png"};
            reply.chunked = row.chunked;
            return reply;
        });
        HttpRequest request = HttpRequest::get(peer.url("/picture.png?sig=SECRET"));
        request.maxBodyBytes = cap;

        const HttpResponse response = run(client, request);

        EXPECT_EQ(response.failure, row.failure) << row.name;
        if (row.failure == HttpResponse::Failure::None) {
            EXPECT_EQ(response.body.size(), row.size) << row.name;
        } else {
            EXPECT_TRUE(response.body.isEmpty()) << row.name << ": nothing of a refused answer is kept";
            EXPECT_TRUE(response.errorText.contains(QStringLiteral("/picture.png"))) << row.name;
            EXPECT_FALSE(response.errorText.contains(QStringLiteral("SECRET"))) << row.name;
        }
    }
}
