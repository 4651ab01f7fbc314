// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_ca.h"

#include <QFile>
#include <QProcess>
#include <stdexcept>

namespace {

// Builds a throwaway certificate authority by running the openssl command line tool in a temporary
// folder. shared() constructs the one TestCa on first use, and its constructor calls this helper
// for each step. A call blocks until the tool ends, and throws with the tool's merged output on
// failure, so a failed step stops the chain.
void openssl(const QString &dir, const QStringList &args)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAll().toStdString());
}

}

const TestCa &TestCa::shared()
{
    static TestCa ca;
    return ca;
}

TestCa::TestCa()
{
    const QString dir = m_dir.path();
    QFile ext(m_dir.filePath(QStringLiteral("server.ext")));
    ext.open(QIODevice::WriteOnly);
    ext.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n"
              "extendedKeyUsage=serverAuth\n"
              "basicConstraints=CA:FALSE\n");
    ext.close();
    openssl(dir, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test Mail CA",
                  "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                  "-keyout", "ca.key", "-out", "ca.pem"});
    openssl(dir, {"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
                  "-out", "server.csr"});
    // Signs the request from the step before with the CA made first, so the three calls must keep
    // this order.
    openssl(dir, {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                  "-days", "2", "-extfile", "server.ext", "-out", "server.pem"});
}
