// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

// 32 hexadecimal digits in the 8-4-4-4-12 form of a UUID.
QString formatAsUuid(const QString &hex32);

// Where the machine's hardware identity comes from. Production reads the platform's own
// identifier; tests hand in a fake.
class MachineIdentitySource
{
public:
    virtual ~MachineIdentitySource() = default;
    // The hardware UUID as the platform reports it (not yet normalised), or nothing.
    virtual QCoro::Task<std::optional<QString>> readHardwareUuid() = 0;
};

// macOS: IOPlatformUUID from `ioreg -rd1 -c IOPlatformExpertDevice` (at most 5 seconds).
// Linux and others: the systemd/D-Bus machine id, written in UUID form.
class SystemMachineIdentity : public MachineIdentitySource
{
public:
    // The machine-id files to try, in order (Linux).
    explicit SystemMachineIdentity(QStringList machineIdFiles = {QStringLiteral("/etc/machine-id"),
                                                                 QStringLiteral("/var/lib/dbus/machine-id")});

    QCoro::Task<std::optional<QString>> readHardwareUuid() override;

    // The quoted IOPlatformUUID value in ioreg's output.
    static std::optional<QString> parseIoregOutput(const QString &output);
    // The 32 hexadecimal digits of a machine-id file as 8-4-4-4-12, or nothing.
    static std::optional<QString> readMachineIdFile(const QString &path);

private:
    QStringList m_machineIdFiles;
};
