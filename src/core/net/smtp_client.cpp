// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/smtp_client.h"

#include <QCoroFuture>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <curl/curl.h>
#include <cstring>
#include <mutex>

// Delivers one message by running a blocking libcurl session on a worker thread and resuming the
// caller's coroutine with the result. send() starts perform() through startSession(); perform()
// builds the URL, sets the options and runs the transfer, during which libcurl calls readMessage()
// for the message bytes and watchServer() for the server's replies. Both callbacks share one
// Session on perform()'s stack. Failures travel back as an Outcome value, and send() turns them
// into SmtpException, with isNetworkFailure() telling a broken link from a refusal by the server.
SmtpException::SmtpException(QString message, bool networkError, int curlCode)
    : AppException(std::move(message))
    , m_networkError(networkError)
    , m_curlCode(curlCode)
{
}

namespace {

// serverCode stays 0 when no reply came, which isNetworkFailure() counts as below 400.
struct Outcome
{
    CURLcode code = CURLE_OK;
    long serverCode = 0;
    QString text;
};

// Reached by the callbacks through a void pointer. They run inside curl_easy_perform() on the same
// thread, so no lock is needed.
struct Session
{
    QByteArray message;
    qsizetype sent = 0;
    QByteArray lastReply; // the server's last reply line, for error texts
};

// Copies the next piece and advances `sent`, which never passes the message size. With 100000
// bytes and a 65536-byte buffer, two calls return 65536 and 34464; a further one would return 0,
// libcurl's sign for the end of the data.
size_t readMessage(char *buffer, size_t size, size_t count, void *userData)
{
    auto *session = static_cast<Session *>(userData);
    const qsizetype left = session->message.size() - session->sent;
    const qsizetype chunk = qMin<qsizetype>(left, qsizetype(size * count));
    std::memcpy(buffer, session->message.constData() + session->sent, size_t(chunk));
    session->sent += chunk;
    return size_t(chunk);
}

// Keeps only what the server said. Our own lines (AUTH with the credentials) are never kept.
int watchServer(CURL *, curl_infotype type, char *data, size_t size, void *userData)
{
    if (type == CURLINFO_HEADER_IN) {
        // `data` has no terminating zero, so the length must come from `size`. Each reply line
        // overwrites the one before.
        QByteArray line(data, qsizetype(size));
        auto *session = static_cast<Session *>(userData);
        session->lastReply = line.trimmed();
    }
    return 0;
}

// A send error with server code 550 gives false, the same error with code 0 gives true. The
// default branch recognises time-outs reported under other codes by their text.
bool isNetworkFailure(const Outcome &outcome)
{
    switch (outcome.code) {
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        // libcurl also reports a refused MAIL or RCPT as a send error: that is the server's answer.
        return outcome.serverCode < 400;
    default:
        return outcome.text.contains(QLatin1String("timed out"), Qt::CaseInsensitive);
    }
}

QByteArray buildUrl(const SmtpServer &server)
{
    QUrl url;
    // Both STARTTLS modes begin as plain smtp; perform() asks for the upgrade through
    // CURLOPT_USE_SSL.
    url.setScheme(server.security == SmtpServer::Security::ImplicitTls ? QStringLiteral("smtps")
                                                                       : QStringLiteral("smtp"));
    url.setHost(server.host, QUrl::StrictMode);
    url.setPort(server.port);
    // An empty result makes perform() stop before it creates a libcurl handle.
    return url.isValid() && !url.host().isEmpty() ? url.toEncoded() : QByteArray();
}

QByteArray angleAddress(const QString &address)
{
    return '<' + address.toUtf8() + '>';
}

Outcome perform(const SmtpServer &server, const SmtpEnvelope &envelope)
{
    Outcome outcome;
    const QByteArray url = buildUrl(server);
    if (url.isEmpty()) {
        outcome.code = CURLE_URL_MALFORMAT;
        outcome.text = QStringLiteral("Invalid SMTP server address: %1").arg(server.host);
        return outcome;
    }

    CURL *curl = curl_easy_init();
    if (!curl) {
        outcome.code = CURLE_FAILED_INIT;
        outcome.text = QString::fromUtf8(curl_easy_strerror(CURLE_FAILED_INIT));
        return outcome;
    }
    // libcurl keeps bare pointers to the session, the error buffer and the recipient list, so all
    // three must outlive the transfer.
    Session session{envelope.message, 0, {}};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray from = angleAddress(envelope.from);
    const QByteArray to = angleAddress(envelope.to);
    curl_slist *recipients = curl_slist_append(nullptr, to.constData());
    const QByteArray caFile = server.extraCaFile.toLocal8Bit();
    const QByteArray username = server.username.value_or(QString()).toUtf8();
    const QByteArray password = server.password.value_or(QString()).toUtf8();

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals for its time-outs, which do not suit a worker thread.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(server.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(server.timeoutMs));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // CAINFO replaces only the bundle file; the system certificate folder stays trusted.
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    switch (server.security) {
    case SmtpServer::Security::StartTlsIfOffered:
        // TRY carries on unencrypted when the server offers no STARTTLS; ALL below fails the
        // session instead.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
        break;
    case SmtpServer::Security::ImplicitTls:
        break;
    case SmtpServer::Security::StartTlsRequired:
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        break;
    }
    if (server.username && server.password) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, username.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN;AUTH=PLAIN");
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(envelope.message.size()));
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &session);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watchServer);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &session);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L); // feeds watchServer; nothing is printed

    outcome.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &outcome.serverCode);
    if (outcome.code != CURLE_OK) {
        // libcurl may leave the buffer empty; the generic text for the code then stands in. The
        // last reply is added only when the server refused, as with a 550.
        outcome.text = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(outcome.code));
        if (outcome.serverCode >= 400 && !session.lastReply.isEmpty())
            outcome.text += QStringLiteral(" (") + QString::fromUtf8(session.lastReply) + QLatin1Char(')');
    }
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    return outcome;
}

// The lambda copies both arguments, because the worker may still run when the caller's references
// are gone.
QFuture<Outcome> startSession(const SmtpServer &server, const SmtpEnvelope &envelope)
{
    return QtConcurrent::run([server, envelope] { return perform(server, envelope); });
}

}

CurlSmtpClient::CurlSmtpClient()
{
    // libcurl's global set-up is not thread-safe: do it once, here on the calling thread.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QCoro::Task<> CurlSmtpClient::send(SmtpServer server, SmtpEnvelope envelope)
{
    // Started outside the co_await expression: GCC 12 destroys a lambda temporary that lives
    // across the suspension twice.
    QFuture<Outcome> future = startSession(server, envelope);
    const Outcome outcome = co_await future;
    if (outcome.code != CURLE_OK)
        throw SmtpException(outcome.text, isNetworkFailure(outcome), int(outcome.code));
}
