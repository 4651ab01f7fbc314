// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QCoroTask>
#include <vector>

class QNetworkAccessManager;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct MultipartField
{
    QByteArray name;
    QByteArray value;
    QString fileName;         // set for file parts
    QByteArray contentType;   // optional
};

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    std::vector<MultipartField> multipart; // when not empty, sent as multipart/form-data
    int timeoutMs = 30000;                 // for the whole exchange, not only inactivity
    qint64 maxBodyBytes = 0;               // a larger answer is abandoned (TooLarge); 0: no limit
    // When set, destroying this object aborts the request (a closed dialog cuts off its call);
    // the answer is then a network failure.
    QPointer<const QObject> abortWith;

    static HttpRequest get(const QUrl &url);
    static HttpRequest postJson(const QUrl &url, const OrderedJson &json);
};

struct HttpResponse
{
    enum class Failure { None, Timeout, Network, TooLarge };

    int status = 0;
    QByteArray reasonPhrase;
    QByteArray body;
    HttpHeaders headers;
    Failure failure = Failure::None;
    // For failures: a description that names the address without its query string.
    QString errorText;

    bool received() const { return failure == Failure::None; }
    bool isSuccess() const { return received() && status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const;
    // Throws AppException when the body is not JSON.
    OrderedJson json() const;
};

// A small HTTP client: one awaited request at a time per call, a total time-out, and error
// texts that never carry a URL's query (some services put credentials there).
class HttpClient
{
public:
    explicit HttpClient(QNetworkAccessManager *manager = nullptr);
    ~HttpClient();
    HttpClient(const HttpClient &) = delete;
    HttpClient &operator=(const HttpClient &) = delete;

    // The process's client (AppServices); new code takes a client as a constructor argument.
    static HttpClient &shared();

    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Scheme, host, port and path only.
    static QString safeUrl(const QUrl &url);

private:
    QNetworkAccessManager *m_manager;
    bool m_ownsManager;
};
