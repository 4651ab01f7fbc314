// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/services/user_identity.h"
#include "support/http_peer.h"

#include <memory>
#include <string>
#include <vector>

class DbHelper;
class HttpClient;
class SpamCheckService;

// The public spam-check service played by Debian's real engine: every POST /filter runs the
// "email" of its JSON body through `spamassassin` (local tests only, no network) and answers as
// the service does, {"success":true,"score":"4.6","rules":[{"score":"0.6","description":
// "..."}],"report":"..."}. A request of another form gets a 400.
class SpamAssassinPeer
{
public:
    struct Rule
    {
        std::string score;
        std::string name;
        std::string description;
    };
    struct Report
    {
        std::string score;
        std::vector<Rule> rules;
        std::string text;
    };

    SpamAssassinPeer();

    QUrl url() const { return m_http.url(); }
    // A spam check that asks this peer, with time for the engine to load its rules for each
    // message, and no address of the user's own.
    std::unique_ptr<SpamCheckService> checker(DbHelper &database, HttpClient &http);
    std::vector<HttpPeer::Recorded> requests() const { return m_http.requests(); }

    // Runs the engine over one raw message.
    static Report score(const std::string &rawMessage);
    // Reads the "Content analysis details" table of the engine's report.
    static Report parseReport(const std::string &output);

private:
    class NoIdentity : public UserIdentity
    {
    public:
        QCoro::Task<QString> getTrackingId() override { co_return QString(); }
        QCoro::Task<std::optional<QString>> getEmail() override { co_return std::nullopt; }
    };

    HttpPeer m_http;
    NoIdentity m_identity;
};
