// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/http_client.h"

#include <functional>

// Posts the one request of a provider transport: a total time-out, failures of the HTTP client
// raised as they are, and a refused request raised with the transport's own text.
class ProviderClient
{
public:
    enum class Accepts { AnySuccess, Only200 };
    using Rejection = std::function<QString(const HttpResponse &)>;

    ProviderClient(HttpClient &http, int timeoutMs);

    // Returns the accepted reply; throws AppException otherwise.
    QCoro::Task<HttpResponse> post(HttpRequest request, Rejection rejection,
                                   Accepts accepts = Accepts::AnySuccess) const;

private:
    HttpClient *m_http;
    int m_timeoutMs;
};
