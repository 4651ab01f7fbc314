// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/spam_assassin_peer.h"

#include "core/foundation/clock.h"
#include "core/message_tools/spam_check_service.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

// Answers spam-check requests over HTTP with the verdict of the real spamassassin program. The
// handler set here checks the request and passes the message text to score(), which writes it to a
// temporary file, feeds that to the engine and hands the printed report to parseReport(); the
// result goes back as JSON. score() and parseReport() use no member state, so tests can also call
// them without a peer.
SpamAssassinPeer::SpamAssassinPeer()
{
    m_http.setHandler([](const HttpPeer::Recorded &request) {
        HttpPeer::Reply reply;
        // With exceptions turned off, a body that is not JSON gives a discarded value, which is
        // not an object, so it ends in the 400 below instead of a throw.
        const auto body = nlohmann::json::parse(request.body, nullptr, false);
        if (request.method != "POST" || request.path != "/filter" || !body.is_object() || !body.contains("email")
            || !body["email"].is_string()) {
            reply.status = 400;
            reply.body = R"({"success":false,"message":"bad request"})";
            return reply;
        }
        const Report report = score(body["email"].get<std::string>());
        nlohmann::json answer = {{"success", true}, {"score", report.score}, {"rules", nlohmann::json::array()}};
        for (const Rule &rule : report.rules)
            answer["rules"].push_back({{"score", rule.score}, {"description", rule.description}});
        answer["report"] = report.text;
        reply.body = answer.dump();
        return reply;
    });
}

std::unique_ptr<SpamCheckService> SpamAssassinPeer::checker(DbHelper &database, HttpClient &http)
{
    SpamCheckOptions options;
    options.baseUrl = url();
    options.trackingBaseUrl = QStringLiteral("https://track.corvane.test");
    options.timeoutMs = 60000;
    return std::make_unique<SpamCheckService>([options] { return options; }, database, http, m_identity,
                                              Clock::system());
}

SpamAssassinPeer::Report SpamAssassinPeer::score(const std::string &rawMessage)
{
    char path[] = "/tmp/corvane-spam-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return {};
    {
        // The inner scope closes the stream, and so flushes the message, before the engine reads
        // the file.
        std::ofstream out(path, std::ios::binary);
        out << rawMessage;
    }
    close(fd);
    // -L: local rules only (no DNS lists, no network); -t: the report goes with the message.
    const std::string command = std::string("spamassassin -L -t < ") + path + " 2>/dev/null";
    std::string output;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, read);
        pclose(pipe);
    }
    std::remove(path);
    return parseReport(output);
}

SpamAssassinPeer::Report SpamAssassinPeer::parseReport(const std::string &output)
{
    Report report;
    const std::regex total(R"(Content analysis details:\s+\((-?[0-9.]+) points)");
    const std::regex row(R"(^\s*(-?[0-9]+\.[0-9]+)\s+([A-Z0-9_]+)\s+(.*\S)\s*$)");
    // Twenty or more leading blanks mark the wrapped rest of a description.
    const std::regex continuation(R"(^\s{20,}(\S.*\S|\S)\s*$)");
    std::smatch match;
    if (std::regex_search(output, match, total))
        report.score = match[1];
    std::istringstream lines(output);
    std::string line;
    bool inTable = false;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The dashed line under the column heads opens the table; rfind from position 0 looks only
        // at the start of the line.
        if (line.rfind("---- ", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable)
            continue;
        // A blank line ends the table, so whatever the engine prints after it is left out.
        if (line.find_first_not_of(' ') == std::string::npos)
            break;
        if (std::regex_match(line, match, row)) {
            // Example: " 1.2 SOME_RULE  Some text" gives "1.2", "SOME_RULE" and "Some text".
            report.rules.push_back({match[1], match[2], match[3]});
            report.text += line + "\n";
        } else if (!report.rules.empty() && std::regex_match(line, match, continuation)) {
            report.rules.back().description += " " + match[1].str();
            report.text += line + "\n";
        } else {
            break;
        }
    }
    return report;
}
