// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/net/pop3_client.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSslConfiguration>

namespace {

// Speaks POP3 over one socket as a chain of coroutines. The socket's signals only fill m_buffer or
// m_linkError and then emit activity(), which wakes readReply() to look for a complete reply.
// command() sends a line and notes in m_owed which kind of reply is due, and awaitReply() reads
// the due replies in order, so a late one is not taken for the answer to a newer command.
// connectToServer() comes first, then login(), the mailbox commands and quit(). Errors are thrown
// as Pop3Exception.
bool isOk(const QByteArray &reply)
{
    return reply.startsWith("+OK");
}

QString firstLine(const QByteArray &reply)
{
    const qsizetype end = reply.indexOf("\r\n");
    return QString::fromUtf8(end < 0 ? reply : reply.left(end)).trimmed();
}

// Removes the status line and undoes the dot-stuffing of a multi-line reply whose terminator
// has already been cut off.
QByteArray multilineBody(const QByteArray &reply)
{
    const qsizetype start = reply.indexOf("\r\n");
    // A reply without a line end has no body. The dot of a stuffed line is dropped below: "..x"
    // becomes ".x".
    if (start < 0)
        return {};
    QByteArray body;
    body.reserve(reply.size() - start);
    qsizetype pos = start + 2;
    while (pos < reply.size()) {
        // The last line may lack its line end; it then runs to the end of the reply and is given
        // one like the others.
        qsizetype end = reply.indexOf("\r\n", pos);
        if (end < 0)
            end = reply.size();
        const qsizetype from = reply.at(pos) == '.' ? pos + 1 : pos;
        body.append(reply.constData() + from, end - from);
        body.append("\r\n");
        pos = end + 2;
    }
    return body;
}

QByteArray checkedArgument(const QString &value)
{
    // A line break would let the value end our command and start another one.
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        throw Pop3Exception(I18n::tr(QStringLiteral("Nome utente o password contengono caratteri non validi.")),
                            false);
    return value.toUtf8();
}

}

Pop3Client::Pop3Client(QString extraCaFile)
{
    // sslConfiguration() returns a copy, so the changed one has to be set back, and before
    // connecting, since the handshake uses what is set by then.
    if (!extraCaFile.isEmpty()) {
        QSslConfiguration config = m_socket.sslConfiguration();
        config.addCaCertificates(extraCaFile);
        m_socket.setSslConfiguration(config);
    }
    connect(&m_socket, &QSslSocket::readyRead, this, &Pop3Client::onReadyRead);
    connect(&m_socket, &QSslSocket::encrypted, this, &Pop3Client::activity);
    connect(&m_socket, &QSslSocket::connected, this, &Pop3Client::activity);
    // Keeps an earlier reason. A failed handshake reports its certificate errors first; the socket
    // error and disconnection that follow must not replace them with something vaguer.
    connect(&m_socket, &QSslSocket::disconnected, this, [this] {
        if (m_linkError.isEmpty())
            m_linkError = I18n::tr(QStringLiteral("il server ha chiuso la connessione"));
        Q_EMIT activity();
    });
    connect(&m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        QStringList texts;
        for (const QSslError &error : errors)
            texts << error.errorString();
        m_linkError = texts.join(QStringLiteral("; "));
        Q_EMIT activity();
    });
    connect(&m_socket, &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_linkError.isEmpty())
            m_linkError = m_socket.errorString();
        Q_EMIT activity();
    });
}

Pop3Client::~Pop3Client()
{
    disconnectFromServer();
}

// A recorded link error closes the connection for our purposes, even while the socket still counts
// as connected.
bool Pop3Client::isOpen() const
{
    return m_socket.state() == QAbstractSocket::ConnectedState && m_linkError.isEmpty();
}

void Pop3Client::disconnectFromServer()
{
    m_socket.abort();
}

void Pop3Client::onReadyRead()
{
    m_buffer += m_socket.readAll();
    Q_EMIT activity();
}

// Time-outs and link errors pass true as the exception's second argument; refusals and invalid
// values or replies pass false.
void Pop3Client::failTimeout(const QString &step) const
{
    throw Pop3Exception(I18n::tr(QStringLiteral("Tempo scaduto in attesa del server POP3 ({step})"),
                                {{QStringLiteral("step"), step}}),
                        true);
}

void Pop3Client::failLink() const
{
    throw Pop3Exception(I18n::tr(QStringLiteral("Connessione al server POP3 {host} non riuscita: {error}"),
                                 {{QStringLiteral("host"), m_host}, {QStringLiteral("error"), m_linkError}}),
                        true);
}

void Pop3Client::failRefused(const QString &step, const QByteArray &reply) const
{
    throw Pop3Exception(I18n::tr(QStringLiteral("Il server POP3 ha rifiutato {command}: {reply}"),
                                 {{QStringLiteral("command"), step}, {QStringLiteral("reply"), firstLine(reply)}}),
                        false);
}

// Takes one complete reply off the front of the buffer, or returns nothing and leaves the buffer
// as it is. Bytes after the reply stay for the next call.
std::optional<QByteArray> Pop3Client::takeReply(bool multiline)
{
    const qsizetype lineEnd = m_buffer.indexOf("\r\n");
    if (lineEnd < 0)
        return std::nullopt;
    qsizetype length = lineEnd + 2;
    // Only a positive status line is followed by a body.
    if (multiline && isOk(m_buffer)) {
        // The terminator is a line holding a single dot; the search starts at the status
        // line's own CRLF so that an empty body ("+OK\r\n.\r\n") is found too.
        const qsizetype end = m_buffer.indexOf("\r\n.\r\n", qMax(lineEnd, m_scanFrom));
        if (end < 0) {
            // The terminator has five bytes, so at most four of them can be here already. The next
            // search starts that far back instead of at the beginning: with 1000 bytes buffered,
            // at 996.
            m_scanFrom = qMax(lineEnd, m_buffer.size() - 4);
            return std::nullopt;
        }
        length = end + 5;
        // Keeps the line end before the dot, so the last line stays complete, and removes the dot
        // line as well. For "+OK\r\n.\r\n", end is 3: the reply is the first 5 bytes and all 8
        // leave the buffer.
        QByteArray reply = m_buffer.left(end + 2);
        m_buffer.remove(0, length);
        m_scanFrom = 0;
        return reply;
    }
    QByteArray reply = m_buffer.left(length);
    m_buffer.remove(0, length);
    m_scanFrom = 0;
    return reply;
}

// Looks in the buffer before it looks at the link, so a reply that arrived just before the server
// hung up is still delivered. The parameters are taken by value because they must survive each
// suspension.
QCoro::Task<QByteArray> Pop3Client::readReply(bool multiline, QString step, QDeadlineTimer deadline)
{
    for (;;) {
        if (std::optional<QByteArray> reply = takeReply(multiline))
            co_return *reply;
        if (!m_linkError.isEmpty() || m_socket.state() == QAbstractSocket::UnconnectedState)
            failLink();
        if (deadline.hasExpired())
            failTimeout(step);
        co_await qCoro(this, &Pop3Client::activity, std::chrono::milliseconds(deadline.remainingTime()));
        // The wake-up is queued, and one socket event can send several (a failed handshake: TLS
        // error, socket error, disconnection). The first resumed this step; the others would
        // resume it again after it has ended, from the event loop.
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    }
}

// Reads and drops the replies owed to earlier commands, then returns the newest. If STAT timed out
// and DELE follows, two replies are owed: the late one to STAT is discarded and the second answers
// DELE.
QCoro::Task<QByteArray> Pop3Client::awaitReply(QString step, QDeadlineTimer deadline)
{
    // Only a completely read reply leaves the list, so a time-out keeps the count right.
    while (m_owed.size() > 1) {
        co_await readReply(m_owed.first(), step, deadline);
        m_owed.removeFirst();
    }
    const QByteArray reply = co_await readReply(m_owed.first(), step, deadline);
    m_owed.removeFirst();
    co_return reply;
}

// The deadline starts before the write and also covers any older replies still due. A refused
// command has already had its reply taken off the list, so the connection stays in step and can be
// used again.
QCoro::Task<QByteArray> Pop3Client::command(QByteArray line, bool multiline, QString step, Timeout timeout)
{
    const QDeadlineTimer deadline(timeout);
    if (!isOpen())
        failLink();
    m_socket.write(line + "\r\n");
    m_owed.append(multiline);
    const QByteArray reply = co_await awaitReply(step, deadline);
    if (!isOk(reply))
        failRefused(step, reply);
    co_return reply;
}

QCoro::Task<> Pop3Client::connectToServer(QString host, quint16 port, bool tls, Timeout timeout)
{
    const QDeadlineTimer deadline(timeout);
    const QString step = I18n::tr(QStringLiteral("connessione"));
    m_host = host;
    // Clears what an earlier connection left behind. The list starts with one single-line reply
    // because the server speaks first: its greeting is due without any command.
    m_linkError.clear();
    m_buffer.clear();
    m_owed = {false};
    if (tls)
        m_socket.connectToHostEncrypted(host, port);
    else
        m_socket.connectToHost(host, port);
    // Over TLS the greeting arrives only after the handshake, so waiting for it covers both.
    const QByteArray greeting = co_await awaitReply(step, deadline);
    if (!isOk(greeting))
        failRefused(step, greeting);
}

QCoro::Task<> Pop3Client::login(QString user, QString password, Timeout timeout)
{
    // Both values are checked before anything is sent, so a bad password does not leave a lone
    // USER on the connection.
    const QByteArray userArg = checkedArgument(user);
    const QByteArray passwordArg = checkedArgument(password);
    // One deadline for both commands: of 10 seconds, if USER takes 4, PASS has 6 left. The lower
    // bound of 0 keeps the remainder from turning negative.
    const QDeadlineTimer deadline(timeout);
    co_await command("USER " + userArg, false, QStringLiteral("USER"),
                     Timeout(qMax<qint64>(0, deadline.remainingTime())));
    co_await command("PASS " + passwordArg, false, QStringLiteral("PASS"),
                     Timeout(qMax<qint64>(0, deadline.remainingTime())));
}

QCoro::Task<int> Pop3Client::stat(Timeout timeout)
{
    const QByteArray reply = co_await command("STAT", false, QStringLiteral("STAT"), timeout);
    // "+OK 3 1200" splits into three fields, and the second, 3, is the number of messages. A
    // missing, non-numeric or negative count is thrown as an invalid reply.
    const QList<QByteArray> fields = reply.trimmed().split(' ');
    bool ok = false;
    const int count = fields.size() >= 2 ? fields.at(1).toInt(&ok) : 0;
    if (!ok || count < 0)
        throw Pop3Exception(I18n::tr(QStringLiteral("Risposta POP3 non valida a {command}: {reply}"),
                                     {{QStringLiteral("command"), QStringLiteral("STAT")},
                                      {QStringLiteral("reply"), firstLine(reply)}}),
                            false);
    co_return count;
}

QCoro::Task<QList<Pop3Listing>> Pop3Client::uidl(Timeout timeout)
{
    const QByteArray body = multilineBody(co_await command("UIDL", true, QStringLiteral("UIDL"), timeout));
    QList<Pop3Listing> listings;
    // The trimming removes the "\r" left by the split. "1 abc" gives number 1 with id "abc"; the
    // empty piece at the end and lines without a positive number are skipped.
    for (const QByteArray &line : body.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const int number = fields.at(0).toInt(&ok);
        if (ok && number > 0)
            listings.append({number, QString::fromUtf8(fields.at(1))});
    }
    co_return listings;
}

QCoro::Task<QByteArray> Pop3Client::retr(int number, Timeout timeout)
{
    co_return multilineBody(
        co_await command("RETR " + QByteArray::number(number), true, QStringLiteral("RETR"), timeout));
}

// The server only marks the message; by the protocol it is removed when the session ends with
// QUIT.
QCoro::Task<> Pop3Client::dele(int number, Timeout timeout)
{
    co_await command("DELE " + QByteArray::number(number), false, QStringLiteral("DELE"), timeout);
}

// Waits for the server's answer before closing, since this is the step in which marked messages
// are deleted. If it is refused or times out, the exception leaves the socket as it is.
QCoro::Task<> Pop3Client::quit(Timeout timeout)
{
    co_await command("QUIT", false, QStringLiteral("QUIT"), timeout);
    m_socket.disconnectFromHost();
}
