// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/machine_id_service.h"

#include "core/foundation/setting_keys.h"
#include "core/foundation/preferences_service.h"
#include "core/foundation/log.h"
#include "core/services/app_services.h"

#include <QCoroSignal>
#include <QCryptographicHash>
#include <QRegularExpression>

// Both prefixes are part of every installation's identity: never change them.
const QString MachineIdService::guidPrefix = QStringLiteral("corvane-installation-1:");
const QString MachineIdService::defaultKeyPrefix = QStringLiteral("corvane-install-key-1:");

MachineIdService &MachineIdService::instance()
{
    return AppServices::current().machineId();
}

// Takes ownership of the source but only refers to the preferences, which must outlive this
// object.
MachineIdService::MachineIdService(std::unique_ptr<MachineIdentitySource> source, const PreferencesService &preferences)
    : m_source(std::move(source))
    , m_preferences(preferences)
{
}

QCoro::Task<std::optional<QString>> MachineIdService::readMachineUuid()
{
    // Must come before the m_attempted check: that flag is set when the read begins, so a caller
    // arriving during the read would otherwise get the still empty m_uuid.
    if (m_reading)
        co_await qCoro(this, &MachineIdService::readFinished);
    // co_return moves from an lvalue: hand out copies so the remembered value stays.
    if (m_attempted)
        co_return std::optional<QString>(m_uuid);
    // Set before the read, so a failed or malformed result is remembered too and not retried.
    m_attempted = true;
    m_reading = true;
    try {
        m_uuid = normalize(co_await m_source->readHardwareUuid());
    } catch (const std::exception &e) {
        Log::dev(QStringLiteral("MachineIdService: hardware identity unreadable: %1").arg(QString::fromUtf8(e.what())));
        m_uuid.reset();
    }
    // Cleared before the signal, so code resumed by it that asks again gets the result instead of
    // waiting for a signal that has already passed.
    m_reading = false;
    Q_EMIT readFinished();
    co_return std::optional<QString>(m_uuid);
}

// For example, " {ABCDEF01-2345-6789-ABCD-EF0123456789} " becomes
// "abcdef01-2345-6789-abcd-ef0123456789".
std::optional<QString> MachineIdService::normalize(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    QString value = text->trimmed();
    value.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    value = value.toLower();
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));
    if (!pattern.match(value).hasMatch())
        return std::nullopt;
    return value;
}

QString MachineIdService::deriveGuid(const QString &uuid)
{
    QByteArray bytes = QCryptographicHash::hash((guidPrefix + uuid).toUtf8(), QCryptographicHash::Sha256).left(16);
    // Forces the version digit to 5 and, in the next line, the top two variant bits to 10, keeping
    // the other hash bits: A7 becomes 57, and F3 becomes B3.
    bytes[6] = char((quint8(bytes[6]) & 0x0F) | 0x50);
    bytes[8] = char((quint8(bytes[8]) & 0x3F) | 0x80);
    return formatAsUuid(QString::fromLatin1(bytes.toHex()));
}

// A missing, empty or wrongly typed setting falls back to the built-in prefix.
QString MachineIdService::keyPrefix() const
{
    try {
        const auto stored = m_preferences.getString(SettingKeys::installationKeyPrefix);
        if (stored && !stored->isEmpty())
            return *stored;
    } catch (const std::exception &) {
        // A hand-edited value of another type: keep the built-in prefix.
    }
    return defaultKeyPrefix;
}

// The hash is sensitive to case and braces, so pass the normalised uuid to get the same key each
// time.
QString MachineIdService::deriveKey(const QString &uuid) const
{
    return QString::fromLatin1(
        QCryptographicHash::hash((keyPrefix() + uuid).toUtf8(), QCryptographicHash::Sha256).toHex());
}
