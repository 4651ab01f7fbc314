// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/auth_service.h"

#include "core/foundation/setting_keys.h"
#include "core/services/machine_id_service.h"
#include "core/foundation/preferences_service.h"
#include "core/services/app_services.h"

#include <QUuid>
#include <cmath>
#include <cstdint>

namespace {

// Supplies the installation's identity and keeps the AI token balance in the preferences. Both
// identity getters first ask the machine service for the hardware UUID and derive their value from
// it; without a UUID they use a saved random value, creating and saving one on the first call. The
// tracking ids and the AI request headers are built on these getters, so they follow the same
// path.
QString randomUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}

}

AuthService &AuthService::instance()
{
    return AppServices::current().auth();
}

AuthService::AuthService(MachineIdService &machine, PreferencesService &preferences)
    : m_machine(machine)
    , m_preferences(preferences)
{
}

// A missing value and one of another type both come back as an empty string, so callers only have
// to test isEmpty().
QString AuthService::stored(const QString &key) const
{
    try {
        return m_preferences.getString(key).value_or(QString());
    } catch (const std::exception &) {
        return {}; // a hand-edited value of another type: computed again below
    }
}

QCoro::Task<QString> AuthService::getInstallationGuid()
{
    const std::optional<QString> uuid = co_await m_machine.readMachineUuid();
    const QString saved = stored(SettingKeys::installationGuid);
    if (uuid) {
        const QString derived = MachineIdService::deriveGuid(*uuid);
        // The derived GUID wins over a saved one and is written only when it differs. The saved
        // copy keeps the identity unchanged if a later call cannot read the UUID.
        if (saved != derived)
            m_preferences.setString(SettingKeys::installationGuid, derived);
        co_return derived;
    }
    if (!saved.isEmpty())
        co_return saved;
    const QString fresh = randomUuid();
    m_preferences.setString(SettingKeys::installationGuid, fresh);
    co_return fresh;
}

QCoro::Task<QString> AuthService::getInstallationKey()
{
    const std::optional<QString> uuid = co_await m_machine.readMachineUuid();
    // The derived key is returned without being saved; the stored key serves only when no UUID can
    // be read.
    if (uuid)
        co_return m_machine.deriveKey(*uuid);
    if (const QString saved = stored(SettingKeys::installationKey); !saved.isEmpty())
        co_return saved;
    // Two UUIDs of 36 characters, less four hyphens each, make 64 hexadecimal digits.
    QString fresh = randomUuid() + randomUuid();
    fresh.remove(QLatin1Char('-'));
    m_preferences.setString(SettingKeys::installationKey, fresh);
    co_return fresh;
}

QCoro::Task<QString> AuthService::getTrackingId()
{
    co_return co_await getInstallationGuid();
}

QCoro::Task<QStringList> AuthService::getTrackingIds()
{
    const QString guid = co_await getInstallationGuid();
    co_return QStringList{guid};
}

QCoro::Task<std::optional<QString>> AuthService::getEmail()
{
    co_return std::nullopt;
}

qint64 AuthService::getAiTokens() const
{
    return m_preferences.getInt(SettingKeys::aiTokens).value_or(0);
}

void AuthService::setAiTokens(qint64 count)
{
    m_preferences.setInt(SettingKeys::aiTokens, std::max<qint64>(count, 0));
}

void AuthService::updateAiTokensFromResponse(const QByteArray &reply)
{
    const auto json = Json::tryParse(reply);
    if (!json || !json->is_object())
        return;
    const auto it = json->find("tokens_remaining");
    if (it == json->end() || !it->is_number())
        return;
    // An unsigned value above INT64_MAX would turn negative as a qint64 and be stored as 0, so it
    // takes the floating-point path below and ends up clamped to INT64_MAX.
    if (it->is_number_integer() && !(it->is_number_unsigned() && it->get<quint64>() > quint64(INT64_MAX))) {
        setAiTokens(it->get<qint64>());
        return;
    }
    // Real numbers are truncated; values beyond the integer range are clamped.
    const double remaining = std::trunc(it->get<double>());
    // The limit lies just under 2^63 (about 9.223e18), so the cast never gets a double too large
    // for qint64. A reply of 12.7 stores 12, and -3.5 stores 0.
    setAiTokens(remaining >= 9.2e18 ? INT64_MAX : qint64(std::max(remaining, 0.0)));
}

QCoro::Task<HttpHeaders> AuthService::getAiAuthHeaders()
{
    const QString guid = co_await getInstallationGuid();
    const QString key = co_await getInstallationKey();
    co_return HttpHeaders{{QByteArrayLiteral("X-Cvn-Guid"), guid.toUtf8()},
                          {QByteArrayLiteral("X-Cvn-Key"), key.toUtf8()}};
}
