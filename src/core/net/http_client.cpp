// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/http_client.h"

#include "core/l10n/i18n.h"
#include "core/foundation/app_exception.h"
#include "core/services/app_services.h"

#include <QCoroNetworkReply>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <memory>

// Builds requests, sends them through Qt's network manager and turns each outcome into an
// HttpResponse. send() is a coroutine: it starts the reply, arms the guards for total time, owner
// and body size, then waits for the reply to finish. Each guard works by aborting the reply, which
// also ends the wait, and the flags it sets tell afterwards why. Failures of the exchange come
// back in the response's failure field, while an HTTP error status such as 404 is an ordinary
// answer.
HttpRequest HttpRequest::get(const QUrl &url)
{
    HttpRequest request;
    request.url = url;
    return request;
}

HttpRequest HttpRequest::postJson(const QUrl &url, const OrderedJson &json)
{
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    request.body = Json::dump(json);
    return request;
}

// Compares names without regard to case, as HTTP requires, and returns the first match. An absent
// header and one with an empty value both give an empty array.
QByteArray HttpResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

OrderedJson HttpResponse::json() const
{
    return Json::parse(body);
}

// Without a manager the client creates one and deletes it in the destructor. A manager passed in
// stays the caller's and has to outlive the client, which keeps only the pointer.
HttpClient::HttpClient(QNetworkAccessManager *manager)
    : m_manager(manager ? manager : new QNetworkAccessManager)
    , m_ownsManager(manager == nullptr)
{
}

HttpClient::~HttpClient()
{
    if (m_ownsManager)
        delete m_manager;
}

HttpClient &HttpClient::shared()
{
    return AppServices::current().http();
}

QString HttpClient::safeUrl(const QUrl &url)
{
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

namespace {

struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

// One part per field, in the given order. The file name and content type are written only when
// set, so a plain text field carries nothing but its name and value.
std::unique_ptr<QHttpMultiPart> buildMultipart(const std::vector<MultipartField> &fields)
{
    auto multipart = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
    for (const MultipartField &field : fields) {
        QHttpPart part;
        QByteArray disposition = "form-data; name=\"" + field.name + '"';
        if (!field.fileName.isEmpty())
            disposition += "; filename=\"" + field.fileName.toUtf8() + '"';
        part.setRawHeader("Content-Disposition", disposition);
        if (!field.contentType.isEmpty())
            part.setRawHeader("Content-Type", field.contentType);
        part.setBody(field.value);
        multipart->append(part);
    }
    return multipart;
}

}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    QNetworkRequest netRequest(request.url);
    for (const auto &[name, value] : request.headers)
        netRequest.setRawHeader(name, value);

    // Freed on the next turn of the event loop, never at once: a time-out aborts the reply, the
    // abort finishes it, and this coroutine resumes and ends inside that abort() call.
    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    // Fields win over the body: when there are any, request.body is not sent.
    if (!request.multipart.empty()) {
        auto multipart = buildMultipart(request.multipart);
        reply.reset(m_manager->sendCustomRequest(netRequest, request.method, multipart.get()));
        // Qt reads the multipart while it uploads, so it must live as long as the reply. As the
        // reply's child it is freed along with it.
        multipart.release()->setParent(reply.get());
    } else {
        reply.reset(m_manager->sendCustomRequest(netRequest, request.method, request.body));
    }

    // setTransferTimeout only measures inactivity; this timer bounds the whole exchange.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply.get(), [&timedOut, r = reply.get()] {
        timedOut = true;
        r->abort();
    });
    timer.start(request.timeoutMs);
    // This abort sets no flag. It leaves the reply with OperationCanceledError (5), which the last
    // branch below reports as Network.
    if (request.abortWith)
        QObject::connect(request.abortWith.data(), &QObject::destroyed, reply.get(), [r = reply.get()] { r->abort(); });
    // The announced size stops the transfer before anything arrives; a server that announces
    // none is stopped as soon as it has sent too much.
    bool tooLarge = false;
    if (request.maxBodyBytes > 0) {
        // An unknown total is reported as -1 and so never exceeds the cap; then only the received
        // bytes count. With a cap of 1000, 1000 bytes pass and 1001 abort. The flag keeps a
        // further progress signal from aborting again.
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                         [&tooLarge, cap = request.maxBodyBytes, r = reply.get()](qint64 received, qint64 total) {
                             if (!tooLarge && (received > cap || total > cap)) {
                                 tooLarge = true;
                                 r->abort();
                             }
                         });
    }

    co_await reply.get();
    timer.stop();

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.body = reply->readAll();
    response.headers = reply->rawHeaderPairs();
    // The flags are tested before the reply's error, because an abort leaves an error too and
    // would pass for a network failure. In the last branch, a 404 (error 203, status set) is no
    // failure, whereas a connection closed after status 200 (error 2, below 101) is.
    if (tooLarge) {
        response.failure = HttpResponse::Failure::TooLarge;
        response.body.clear();
        response.errorText = I18n::tr(QStringLiteral("Risposta troppo grande: {url}"),
                                      {{QStringLiteral("url"), safeUrl(request.url)}});
    } else if (timedOut) {
        response.failure = HttpResponse::Failure::Timeout;
        // Divided as a floating-point number, so 1500 ms reads "1.5" and not "1".
        response.errorText = I18n::tr(QStringLiteral("Timeout della richiesta dopo {seconds} secondi: {url}"),
                                      {{QStringLiteral("seconds"), QString::number(request.timeoutMs / 1000.0)},
                                       {QStringLiteral("url"), safeUrl(request.url)}});
    } else if (reply->error() != QNetworkReply::NoError
               && (response.status == 0 || reply->error() < QNetworkReply::ProxyConnectionRefusedError)) {
        // A connection that broke after the status line (codes below the proxy ones are the
        // transport's) leaves a body cut short: that is no answer either.
        // QNetworkReply::errorString() may quote the whole URL, query included.
        response.failure = HttpResponse::Failure::Network;
        response.errorText = I18n::tr(QStringLiteral("Errore di rete ({code}): {url}"),
                                      {{QStringLiteral("code"), QString::number(int(reply->error()))},
                                       {QStringLiteral("url"), safeUrl(request.url)}});
    }
    co_return response;
}
