// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/preferences_service.h"
#include "core/l10n/app_languages.h"
#include "core/l10n/i18n.h"
#include "core/message_tools/ai_service_client.h"
#include "core/net/http_client.h"
#include "core/platform/machine_identity.h"
#include "core/services/auth_service.h"
#include "core/services/machine_id_service.h"
#include "support/http_peer.h"

#include <QCoroTask>
#include <QTemporaryFile>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

// A machine with a fixed hardware UUID, so the installation headers are known.
class FixedMachine : public MachineIdentitySource
{
public:
    QCoro::Task<std::optional<QString>> readHardwareUuid() override
    {
        co_return QStringLiteral("3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    }
};

// Catches what the process writes to standard error (the developer log) while it lives.
class StderrCapture
{
public:
    StderrCapture()
    {
        m_file.open();
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { restore(); }

    QString text()
    {
        restore();
        m_file.seek(0);
        return QString::fromUtf8(m_file.readAll());
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// The AI service played by an HTTP peer, the identity of a fixed machine and Italian texts.
class AiFixture : public ::testing::Test
{
protected:
    AiFixture()
    {
        PreferencesService::instance().reset();
        I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
        auth.setAiTokens(50);
    }
    ~AiFixture() override { I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it"))); }

    AiServiceClient client(const QUrl &base)
    {
        return AiServiceClient([base] { return base; }, http, auth);
    }
    AiServiceClient client() { return client(peer.url()); }

    HttpHeaders installationHeaders() { return QCoro::waitFor(auth.getAiAuthHeaders()); }

    void answer(int status, std::string body, int delayMs = 0)
    {
        peer.setHandler([=](const HttpPeer::Recorded &) {
            HttpPeer::Reply reply;
            reply.status = status;
            reply.body = body;
            reply.delayMs = delayMs;
            return reply;
        });
    }

    // The request carried the installation headers after the JSON content type.
    void expectAiHeaders(const HttpPeer::Recorded &request)
    {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        for (const auto &[name, value] : installationHeaders())
            EXPECT_EQ(request.header(name.toStdString()), value.toStdString()) << name.constData();
    }

    // Nothing listens there: the connection is refused at once.
    static QUrl refusingUrl() { return QUrl(QStringLiteral("http://127.0.0.1:1")); }

    HttpPeer peer;
    HttpClient http;
    MachineIdService machine{std::make_unique<FixedMachine>(), PreferencesService::instance()};
    AuthService auth{machine, PreferencesService::instance()};
};
