// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// A certificate authority made for this test process, and a server certificate it signed for
// 127.0.0.1 and localhost. Clients trust the CA file on top of the system store.
class TestCa
{
public:
    // Made on first use (about 0.4 s), kept for the whole process.
    static const TestCa &shared();

    QString caFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    QString certFile() const { return m_dir.filePath(QStringLiteral("server.pem")); }
    QString keyFile() const { return m_dir.filePath(QStringLiteral("server.key")); }

private:
    TestCa();
    QTemporaryDir m_dir;
};
