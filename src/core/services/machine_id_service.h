// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/platform/machine_identity.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class PreferencesService;

// The machine's hardware UUID, read once per process, and the two stable values derived
// from it: the installation GUID and the installation key.
class MachineIdService : public QObject
{
    Q_OBJECT
public:
    // The process's service (AppServices).
    static MachineIdService &instance();
    // The key prefix is read from `preferences` at every derivation.
    MachineIdService(std::unique_ptr<MachineIdentitySource> source, const PreferencesService &preferences);

    // The normalised hardware UUID. Read at most once; later callers (also those arriving
    // while the first read is under way) get the remembered result.
    QCoro::Task<std::optional<QString>> readMachineUuid();

    // Trimmed, braces removed, lower case; nothing unless it has the 8-4-4-4-12 form.
    static std::optional<QString> normalize(const std::optional<QString> &text);
    // A version-5-style UUID from SHA-256 over the GUID prefix and the uuid.
    static QString deriveGuid(const QString &uuid);
    // 64 hexadecimal digits: SHA-256 over the key prefix and the uuid. The prefix is the
    // setting installation_key_prefix, by default the built-in value.
    QString deriveKey(const QString &uuid) const;
    QString keyPrefix() const;

    static const QString guidPrefix;
    static const QString defaultKeyPrefix;

Q_SIGNALS:
    void readFinished();

private:
    std::unique_ptr<MachineIdentitySource> m_source;
    const PreferencesService &m_preferences;
    std::optional<QString> m_uuid;
    bool m_attempted = false;
    bool m_reading = false;
};
