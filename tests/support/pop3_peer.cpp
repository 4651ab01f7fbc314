// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/pop3_peer.h"

#include "support/test_ca.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Runs a dovecot server out of a temporary directory. The constructor picks two ports and the
// accounts to run under, fills in the configuration template, writes the password file and empty
// mailboxes, then starts the process and waits until it greets on the plain port. From then on the
// test and the server share the directory: setMessages() writes maildir files for the server to
// read, while messageIds() and log() read back what it left. Failures during setup are thrown as
// runtime_error.
int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("no free port for the POP3 peer");
    return probe.serverPort();
}

QString nameOfUser(uid_t uid)
{
    const passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

QString nameOfGroup(gid_t gid)
{
    const group *entry = getgrgid(gid);
    return entry ? QString::fromLocal8Bit(entry->gr_name) : QString();
}

// A short write counts as a failure too, so a full disk shows up here and not as a puzzling server
// error.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// The greeting, not just an open port: dovecot accepts before its login process is ready, and
// on a busy machine that process takes its time.
bool greets(int port, const QDeadlineTimer &deadline)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(200))
        return false;
    QByteArray line;
    // The greeting may come in pieces, so reading goes on until a line end. The wait is what
    // remains of the caller's deadline, but at least 1 ms; a closed connection or a timeout ends
    // the loop, and the check below then decides.
    while (!line.contains('\n') && socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
        line += socket.readAll();
    return line.startsWith("+OK");
}

}

Pop3Peer::Pop3Peer(const QList<User> &users)
{
    // As root, dovecot's login processes refuse to run as root and mail may not belong to uid 0:
    // the package's own unprivileged users take over. Otherwise everything runs as the caller.
    QString internalUser = nameOfUser(getuid());
    QString internalGroup = nameOfGroup(getgid());
    QString loginUser = internalUser;
    m_uid = getuid();
    m_gid = getgid();
    if (geteuid() == 0) {
        const passwd *dovecot = getpwnam("dovecot");
        if (!dovecot || !getpwnam("dovenull"))
            throw std::runtime_error("the dovecot and dovenull users are missing (dovecot-core)");
        internalUser = QStringLiteral("dovecot");
        internalGroup = nameOfGroup(dovecot->pw_gid);
        loginUser = QStringLiteral("dovenull");
        m_uid = dovecot->pw_uid;
        m_gid = dovecot->pw_gid;
    }
    // QTemporaryDir creates its directory for the owner alone. Server processes under another user
    // must be able to enter it to reach the configuration and the mail.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther);
    m_plainPort = freePort();
    m_tlsPort = freePort();
    // The first probe has already closed its port, so the system may hand out the same number
    // again.
    while (m_tlsPort == m_plainPort)
        m_tlsPort = freePort();

    QFile templateFile(QStringLiteral(CORVANE_SOURCE_DIR "/tests/peers/dovecot.conf.in"));
    if (!templateFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("dovecot.conf.in is missing");
    QString config = QString::fromUtf8(templateFile.readAll());
    const QString certDir = QFileInfo(TestCa::shared().certFile()).absolutePath();
    // The same directory, ids and ports go into the configuration that the rest of this class
    // uses, so a placeholder renamed in the template must be renamed here as well.
    config.replace(QStringLiteral("@DIR@"), m_dir.path())
        .replace(QStringLiteral("@IUSER@"), internalUser)
        .replace(QStringLiteral("@IGROUP@"), internalGroup)
        .replace(QStringLiteral("@LUSER@"), loginUser)
        .replace(QStringLiteral("@UID@"), QString::number(m_uid))
        .replace(QStringLiteral("@GID@"), QString::number(m_gid))
        .replace(QStringLiteral("@PORT@"), QString::number(m_plainPort))
        .replace(QStringLiteral("@SPORT@"), QString::number(m_tlsPort))
        .replace(QStringLiteral("@CERTS@"), certDir);
    writeFile(m_dir.filePath(QStringLiteral("dovecot.conf")), config.toUtf8());

    // One line per user: name "anna" with password "pw" gives "anna:{PLAIN}pw". The prefix tells
    // dovecot that the password is stored unhashed.
    QByteArray passwd;
    for (const User &user : users) {
        passwd += user.name.toUtf8() + ":{PLAIN}" + user.password.toUtf8() + '\n';
        // Creates the user's empty maildir before the server starts.
        setMessages(user.name, {});
    }
    writeFile(m_dir.filePath(QStringLiteral("users")), passwd);
    QDir(m_dir.path()).mkpath(QStringLiteral("home"));
    handOver(m_dir.filePath(QStringLiteral("home")));

    // Merges standard error into the output, so that the exception below can quote what dovecot
    // printed.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // With -F dovecot stays in the foreground, so m_process is the server itself; without it the
    // started process would detach and kill() would miss it.
    m_process.start(QStringLiteral("/usr/sbin/dovecot"),
                    {QStringLiteral("-F"), QStringLiteral("-c"), m_dir.filePath(QStringLiteral("dovecot.conf"))});
    const QDeadlineTimer deadline(30000);
    while (!greets(m_plainPort, deadline)) {
        if (m_process.state() == QProcess::NotRunning || deadline.hasExpired())
            throw std::runtime_error("the POP3 peer did not start: " + m_process.readAll().toStdString() + "\n"
                                     + log().toStdString());
    }
}

Pop3Peer::~Pop3Peer()
{
    // SIGTERM makes dovecot linger about a second; nothing of it needs a clean stop.
    m_process.kill();
    // Gives the process up to two seconds to be gone before the temporary directory is removed
    // with the other members.
    m_process.waitForFinished(2000);
}

QString Pop3Peer::mailDir(const QString &user) const
{
    return m_dir.filePath(QStringLiteral("mail/") + user);
}

// Changes the owner of the path first, as the iterator yields its contents but not the path
// itself. Hidden entries are included, since a mail server keeps files with a leading dot.
void Pop3Peer::handOver(const QString &path) const
{
    if (chown(path.toLocal8Bit().constData(), m_uid, m_gid) != 0)
        throw std::runtime_error("chown failed: " + path.toStdString());
    QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (chown(it.next().toLocal8Bit().constData(), m_uid, m_gid) != 0)
            throw std::runtime_error("chown failed: " + it.filePath().toStdString());
    }
}

// The old maildir goes away with its flags and index files, and the messages land in "new", where
// a maildir holds mail no client has seen. An empty list leaves an empty mailbox.
void Pop3Peer::setMessages(const QString &user, const QList<QPair<QString, QByteArray>> &messages)
{
    QDir(mailDir(user)).removeRecursively();
    QDir root(mailDir(user));
    for (const char *sub : {"new", "cur", "tmp"})
        root.mkpath(QString::fromLatin1(sub));
    for (const auto &[uid, bytes] : messages)
        writeFile(root.filePath(QStringLiteral("new/") + uid), bytes);
    // The directories and files just made belong to the caller, so the tree is handed over again
    // after each change.
    handOver(m_dir.filePath(QStringLiteral("mail")));
}

// Looks in both directories because the server moves a message from "new" to "cur" once it has
// seen it. There the name gains flags: "m1:2,S" is reported as "m1".
QStringList Pop3Peer::messageIds(const QString &user) const
{
    QStringList ids;
    for (const char *sub : {"new", "cur"}) {
        for (const QString &name : QDir(mailDir(user) + QLatin1Char('/') + QLatin1String(sub)).entryList(QDir::Files))
            ids << name.section(QLatin1Char(':'), 0, 0); // maildir flags follow the colon
    }
    ids.sort();
    return ids;
}

// Read afresh at each call, and null as long as the file can't be opened, which lets the
// constructor call it for a failed start.
QString Pop3Peer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("dovecot.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
