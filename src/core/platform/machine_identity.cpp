// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/platform/machine_identity.h"

#include <QCoroProcess>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// Finds a hardware identifier for the machine and returns it as text, or nothing. On macOS
// readHardwareUuid() runs ioreg and parses its output; elsewhere it tries the machine-id files in
// order and formats the digits here, so 0123456789abcdef0123456789abcdef becomes
// 01234567-89ab-cdef-0123-456789abcdef. This function does not check its input;
// readMachineIdFile() does so before calling it.
QString formatAsUuid(const QString &hex32)
{
    return QStringList{hex32.mid(0, 8), hex32.mid(8, 4), hex32.mid(12, 4), hex32.mid(16, 4), hex32.mid(20)}
        .join(QLatin1Char('-'));
}

SystemMachineIdentity::SystemMachineIdentity(QStringList machineIdFiles)
    : m_machineIdFiles(std::move(machineIdFiles))
{
}

std::optional<QString> SystemMachineIdentity::parseIoregOutput(const QString &output)
{
    // The value needs at least one character, so an empty pair of quotes counts as no match.
    static const QRegularExpression pattern(QStringLiteral(R"re("IOPlatformUUID"\s*=\s*"([^"]+)")re"));
    const auto match = pattern.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

std::optional<QString> SystemMachineIdentity::readMachineIdFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The read is capped at 256 bytes, and trimming drops the usual final newline before the
    // strict 32-digit match.
    const QString digits = QString::fromLatin1(file.read(256)).trimmed().toLower();
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    if (!hex32.match(digits).hasMatch())
        return std::nullopt;
    return formatAsUuid(digits);
}

QCoro::Task<std::optional<QString>> SystemMachineIdentity::readHardwareUuid()
{
#ifdef Q_OS_MACOS
    QProcess process;
    process.start(QStringLiteral("/usr/sbin/ioreg"),
                  {QStringLiteral("-rd1"), QStringLiteral("-c"), QStringLiteral("IOPlatformExpertDevice")});
    // False covers a failed start as well as the time-out.
    if (!co_await qCoro(process).waitForFinished(std::chrono::seconds(5))) {
        process.kill();
        co_return std::nullopt;
    }
    co_return parseIoregOutput(QString::fromUtf8(process.readAllStandardOutput()));
#else
    for (const QString &path : m_machineIdFiles) {
        // A missing or malformed file only moves the search on to the next path.
        if (auto uuid = readMachineIdFile(path))
            co_return uuid;
    }
    co_return std::nullopt;
#endif
}
