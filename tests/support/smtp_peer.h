// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real SMTP server (tests/peers/smtp_peer.py, aiosmtpd) on 127.0.0.1 for one test. It keeps
// the exact bytes of every message it accepts.
class SmtpPeer
{
public:
    enum class Tls { None, StartTls, Implicit };

    struct Options
    {
        Tls tls = Tls::None;
        QString user = {}; // login required when set
        QString password = {};
        QStringList rejectRecipients = {}; // answered with 550
    };

    struct Received
    {
        QByteArray bytes;
        QJsonObject envelope; // mail_from, rcpt_tos, tls, login
    };

    explicit SmtpPeer(const Options &options);
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer &) = delete;
    SmtpPeer &operator=(const SmtpPeer &) = delete;

    int port() const { return m_port; }
    QList<Received> messages() const;
    // One line per EHLO/HELO ("EHLO name") and per login attempt ("AUTH PLAIN user ok").
    QStringList events() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
