// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/smtp_peer.h"

#include "support/test_ca.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

// Starts a Python SMTP server as a child process and reads back the files it leaves in a temporary
// directory. The constructor turns the options into arguments and returns once the script has
// reported its port, so port() is usable from the start. messages() and events() read the files
// anew at each call, so a test can ask repeatedly while the peer runs.
SmtpPeer::SmtpPeer(const Options &options)
{
    QStringList args{QStringLiteral(CORVANE_SOURCE_DIR "/tests/peers/smtp_peer.py"), QStringLiteral("--out"),
                     m_dir.path()};
    if (options.tls != Tls::None) {
        const TestCa &ca = TestCa::shared();
        args << QStringLiteral("--tls")
             << (options.tls == Tls::StartTls ? QStringLiteral("starttls") : QStringLiteral("implicit"))
             << QStringLiteral("--cert") << ca.certFile() << QStringLiteral("--key") << ca.keyFile();
    }
    if (!options.user.isEmpty())
        args << QStringLiteral("--user") << options.user << QStringLiteral("--password") << options.password;
    for (const QString &address : options.rejectRecipients)
        args << QStringLiteral("--reject") << address;

    // Debian's interpreter: another python3 earlier on PATH may not see python3-aiosmtpd.
    // Expected failures (refused logins, unknown CA) make aiosmtpd print tracebacks: keep them aside.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("stderr.log")));
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    QByteArray line;
    // The line may come in pieces; each wait lasts up to 10 seconds, and a timeout or an early
    // exit leaves it incomplete for the check below.
    while (!line.contains('\n') && m_process.waitForReadyRead(10000))
        line += m_process.readAllStandardOutput();
    if (!line.startsWith("READY "))
        throw std::runtime_error("the SMTP peer did not start: " + line.toStdString());
    // Skips the six characters of "READY ", so "READY 2525" gives 2525.
    m_port = line.mid(6).trimmed().toInt();
}

SmtpPeer::~SmtpPeer()
{
    // Asks politely first and kills after three seconds, so a hung script can't block the test
    // run.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QList<SmtpPeer::Received> SmtpPeer::messages() const
{
    QList<Received> result;
    // Files are numbered from 1 without gaps, so the first missing number ends the list: with 1
    // and 2 present, the result has two entries in that order.
    for (int n = 1;; ++n) {
        QFile eml(m_dir.filePath(QStringLiteral("%1.eml").arg(n)));
        QFile meta(m_dir.filePath(QStringLiteral("%1.json").arg(n)));
        if (!eml.open(QIODevice::ReadOnly) || !meta.open(QIODevice::ReadOnly))
            break;
        result.append({eml.readAll(), QJsonDocument::fromJson(meta.readAll()).object()});
    }
    return result;
}

QStringList SmtpPeer::events() const
{
    QFile file(m_dir.filePath(QStringLiteral("events.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
