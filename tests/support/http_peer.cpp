// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/http_peer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

// Answers local HTTP calls: one callback, registered for five methods, turns a request into a
// Recorded, stores it, asks the handler for a Reply and sends that whole, chunked or cut short.
// The callback runs on the server's threads while the test calls in from its own, so a mutex
// guards the handler and the recorded list. The constructor returns once the server runs, and the
// destructor stops it before joining the thread.
std::string HttpPeer::Recorded::header(const std::string &name) const
{
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    for (const auto &[key, value] : headers) {
        if (lower(key) == lower(name))
            return value;
    }
    return {};
}

HttpPeer::HttpPeer()
    : m_server(std::make_unique<httplib::Server>())
{
    // Until the test sets a handler, requests get the default Reply: status 200 with an empty
    // JSON-typed body.
    m_handler = [](const Recorded &) { return Reply{}; };
    auto handle = [this](const httplib::Request &req, httplib::Response &res) {
        Recorded recorded;
        recorded.method = req.method;
        recorded.path = req.path;
        const auto queryStart = req.target.find('?');
        if (queryStart != std::string::npos)
            recorded.query = req.target.substr(queryStart + 1);
        for (const auto &[key, value] : req.headers)
            recorded.headers.emplace(key, value);
        recorded.body = req.body;
        for (const auto &[name, file] : req.files)
            recorded.parts.push_back({file.name, file.filename, file.content_type, file.content});
        Handler handler;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(recorded);
            // The handler is copied under the lock and called after its release. A slow handler
            // then doesn't block the test's calls, and a handler may itself call requests() or
            // setHandler() without deadlock on this non-recursive mutex.
            handler = m_handler;
        }
        const Reply reply = handler(recorded);
        if (reply.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        res.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            res.set_header(name, value);
        if (reply.cutShort) {
            // The full size is announced here, but the provider stops after half. For a 10-byte
            // body the first call, at offset 0, writes 5 bytes; the next, at offset 5, returns
            // false and ends the connection.
            res.set_content_provider(reply.body.size(), reply.contentType,
                                     [body = reply.body](size_t offset, size_t, httplib::DataSink &sink) {
                                         if (offset > 0)
                                             return false; // the connection goes with half the body
                                         sink.write(body.data(), body.size() / 2);
                                         return true;
                                     });
            return;
        }
        if (reply.chunked) {
            res.set_chunked_content_provider(reply.contentType, [body = reply.body](size_t offset, httplib::DataSink &sink) {
                // The provider is called with a growing offset until done(). A body of 40000 bytes
                // goes out as 16384, 16384 and 7232; an empty one writes nothing and is done at
                // the first call.
                const size_t chunk = std::min<size_t>(16 * 1024, body.size() - offset);
                if (chunk > 0)
                    sink.write(body.data() + offset, chunk);
                if (offset + chunk >= body.size())
                    sink.done();
                return true;
            });
            return;
        }
        res.set_content(reply.body, reply.contentType.c_str());
    };
    const std::string any = R"(.*)";
    m_server->Get(any, handle);
    m_server->Post(any, handle);
    m_server->Put(any, handle);
    m_server->Delete(any, handle);
    m_server->Patch(any, handle);
    // Binding happens before the thread starts, so the port is known to url() and port() without
    // any locking.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is ignored until the server runs: a peer destroyed at once would never join.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpPeer::~HttpPeer()
{
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

void HttpPeer::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

QUrl HttpPeer::url(const QString &pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(pathAndQuery));
}

std::vector<HttpPeer::Recorded> HttpPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

HttpPeer::Recorded HttpPeer::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.empty() ? Recorded{} : m_requests.back();
}
