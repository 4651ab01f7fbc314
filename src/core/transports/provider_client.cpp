// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/transports/provider_client.h"

#include "core/foundation/app_exception.h"

ProviderClient::ProviderClient(HttpClient &http, int timeoutMs)
    : m_http(&http)
    , m_timeoutMs(timeoutMs)
{
}

QCoro::Task<HttpResponse> ProviderClient::post(HttpRequest request, Rejection rejection, Accepts accepts) const
{
    request.method = "POST";
    // The providers' interfaces have no time-out of their own: a stalled connection must not
    // hold a campaign for ever.
    request.timeoutMs = m_timeoutMs;
    const HttpResponse response = co_await m_http->send(std::move(request));
    if (!response.received())
        throw AppException(response.errorText);
    const bool accepted = accepts == Accepts::Only200 ? response.status == 200 : response.isSuccess();
    if (!accepted)
        throw AppException(rejection(response));
    co_return response;
}
