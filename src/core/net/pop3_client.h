// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/app_exception.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSslSocket>
#include <QString>
#include <chrono>
#include <optional>

// One message of a UIDL listing: its number in this session and its unique id.
struct Pop3Listing
{
    int number = 0;
    QString uid;
    bool operator==(const Pop3Listing &) const = default;
};

// A failed POP3 step. `sessionBroken`: the time ran out or the link failed, so nothing more can
// be asked on this session (a refusal with -ERR leaves it usable).
class Pop3Exception : public AppException
{
public:
    Pop3Exception(QString message, bool sessionBroken) : AppException(std::move(message)), m_broken(sessionBroken) {}
    bool sessionBroken() const { return m_broken; }

private:
    bool m_broken;
};

// A POP3 session on one socket, driven step by step from a coroutine. Every step takes its own
// time-out and throws Pop3Exception (a translated text) when the server refuses, the link breaks
// or the time runs out. Over TLS the server certificate is verified against the system's trust
// store (plus an extra CA file that only tests pass).
class Pop3Client : public QObject
{
    Q_OBJECT
public:
    using Timeout = std::chrono::milliseconds;

    explicit Pop3Client(QString extraCaFile = {});
    ~Pop3Client() override;

    // Connects (TLS from the first byte when `tls`) and reads the greeting.
    QCoro::Task<> connectToServer(QString host, quint16 port, bool tls, Timeout timeout);
    // USER and PASS within one time-out.
    QCoro::Task<> login(QString user, QString password, Timeout timeout);
    // The number of messages in the mailbox.
    QCoro::Task<int> stat(Timeout timeout);
    QCoro::Task<QList<Pop3Listing>> uidl(Timeout timeout);
    // The whole message, dot-unstuffed, with CRLF line ends.
    QCoro::Task<QByteArray> retr(int number, Timeout timeout);
    // Marks a message; the server removes it only when the session ends with QUIT.
    QCoro::Task<> dele(int number, Timeout timeout);
    QCoro::Task<> quit(Timeout timeout);
    // Drops the link at once; never throws.
    void disconnectFromServer();

    // True while the socket is open: a QUIT can still be sent.
    bool isOpen() const;

Q_SIGNALS:
    // Something happened on the socket (data, state change, error): waiting steps look again.
    void activity();

private:
    QCoro::Task<QByteArray> command(QByteArray line, bool multiline, QString step, Timeout timeout);
    // Reads the replies still owed to earlier steps (a step that ran out leaves its reply owed, and
    // it must not be taken for a later one), then this step's own.
    QCoro::Task<QByteArray> awaitReply(QString step, QDeadlineTimer deadline);
    QCoro::Task<QByteArray> readReply(bool multiline, QString step, QDeadlineTimer deadline);
    // The reply when the buffer holds a complete one, removed from the buffer; else nothing.
    std::optional<QByteArray> takeReply(bool multiline);
    [[noreturn]] void failTimeout(const QString &step) const;
    [[noreturn]] void failLink() const;
    [[noreturn]] void failRefused(const QString &step, const QByteArray &reply) const;
    void onReadyRead();

    QSslSocket m_socket;
    QByteArray m_buffer;
    qsizetype m_scanFrom = 0; // where the search for the multi-line terminator resumes
    QList<bool> m_owed;       // replies not read yet, oldest first: whether each is multi-line
    QString m_linkError;
    QString m_host;
};
