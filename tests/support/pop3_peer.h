// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A real POP3 server (dovecot, tests/peers/dovecot.conf.in) on 127.0.0.1 for one test, with a
// plain port and a TLS port whose certificate the shared test CA signed. Each user's mailbox is a
// maildir the test fills; a message's file name is its unique id.
class Pop3Peer
{
public:
    struct User
    {
        QString name;
        QString password;
    };

    explicit Pop3Peer(const QList<User> &users);
    ~Pop3Peer();
    Pop3Peer(const Pop3Peer &) = delete;
    Pop3Peer &operator=(const Pop3Peer &) = delete;

    int plainPort() const { return m_plainPort; }
    int tlsPort() const { return m_tlsPort; }

    // Replaces the user's mailbox with these messages: (unique id, bytes). Call it while no
    // session is open.
    void setMessages(const QString &user, const QList<QPair<QString, QByteArray>> &messages);
    // The unique ids the mailbox still holds, sorted.
    QStringList messageIds(const QString &user) const;
    // The server's log: logins, logouts ("Logged out" only after QUIT) and errors.
    QString log() const;

private:
    QString mailDir(const QString &user) const;
    void handOver(const QString &path) const;

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_plainPort = 0;
    int m_tlsPort = 0;
    uint m_uid = 0;
    uint m_gid = 0;
};
