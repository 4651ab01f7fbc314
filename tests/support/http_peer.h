// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

// An HTTP server on 127.0.0.1 (port chosen by the system) that records every request and
// answers through a handler the test sets. It plays the outside service in tests.
class HttpPeer
{
public:
    struct Recorded
    {
        std::string method;
        std::string path;     // without the query
        std::string query;    // raw query text, may be empty
        std::multimap<std::string, std::string> headers; // names as received
        std::string body;   // empty for multipart requests: see parts
        struct Part
        {
            std::string name, fileName, contentType, content;
        };
        std::vector<Part> parts; // multipart/form-data fields, by name

        std::string header(const std::string &name) const; // case-insensitive, first value
    };

    struct Reply
    {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        int delayMs = 0; // hold the answer back (time-out tests)
        std::vector<std::pair<std::string, std::string>> headers = {}; // further answer headers
        // Announce the whole body but send only its first half, then drop the connection.
        bool cutShort = false;
        // Send the body in chunks without announcing its length.
        bool chunked = false;
    };

    using Handler = std::function<Reply(const Recorded &)>;

    HttpPeer();
    ~HttpPeer();

    void setHandler(Handler handler);
    int port() const { return m_port; }
    QUrl url(const QString &pathAndQuery = QString()) const;

    std::vector<Recorded> requests() const;
    Recorded lastRequest() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    Handler m_handler;
    std::vector<Recorded> m_requests;
};
