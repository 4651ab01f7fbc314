// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/app_exception.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

// One SMTP server as a transport reaches it.
struct SmtpServer
{
    enum class Security {
        StartTlsIfOffered, // plain connection upgraded when the server offers STARTTLS
        ImplicitTls,       // TLS from the first byte
        StartTlsRequired,  // abort before logging in unless STARTTLS succeeded
    };

    QString host;
    int port = 587;
    Security security = Security::StartTlsRequired;
    // Logging in happens only when both are set.
    std::optional<QString> username;
    std::optional<QString> password;
    // Certificates trusted on top of the system store (tests hand in their own CA); the
    // server's certificate is always verified.
    QString extraCaFile;
    int connectTimeoutMs = 30000;
    int timeoutMs = 180000; // the whole session
};

struct SmtpEnvelope
{
    QString from;
    QString to;
    QByteArray message; // the whole message, CRLF line ends
};

// A failed session. The message is the client's own text (with the server's reply when there
// was one); networkError says whether the server could not be reached or the link broke.
class SmtpException : public AppException
{
public:
    SmtpException(QString message, bool networkError, int curlCode);
    bool isNetworkError() const { return m_networkError; }
    int curlCode() const { return m_curlCode; }

private:
    bool m_networkError;
    int m_curlCode;
};

// Delivers one message over one SMTP session.
class SmtpClient
{
public:
    virtual ~SmtpClient() = default;
    // Throws SmtpException.
    virtual QCoro::Task<> send(SmtpServer server, SmtpEnvelope envelope) = 0;
};

// libcurl on a worker thread, awaited on the event loop.
class CurlSmtpClient : public SmtpClient
{
public:
    CurlSmtpClient();
    QCoro::Task<> send(SmtpServer server, SmtpEnvelope envelope) override;
};
