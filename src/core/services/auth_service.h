// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/net/http_client.h"
#include "core/services/user_identity.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>

class MachineIdService;
class PreferencesService;

// The installation's identity (towards the tracking server and the AI service) and the
// user's AI token balance. The identity is derived from the hardware UUID, so reinstalling
// on the same machine gives the same values; without one it is random and kept in the settings.
class AuthService : public UserIdentity
{
public:
    // The process's service (AppServices).
    static AuthService &instance();
    AuthService(MachineIdService &machine, PreferencesService &preferences);

    QCoro::Task<QString> getInstallationGuid();
    QCoro::Task<QString> getInstallationKey();
    QCoro::Task<QString> getTrackingId() override;
    // One entry: the installation GUID.
    QCoro::Task<QStringList> getTrackingIds();
    // No account e-mail is known: always nothing.
    QCoro::Task<std::optional<QString>> getEmail() override;

    qint64 getAiTokens() const;
    // Negative counts are stored as 0.
    void setAiTokens(qint64 count);
    // Takes tokens_remaining from an AI reply when it is a number; anything else changes nothing.
    void updateAiTokensFromResponse(const QByteArray &reply);
    // X-Cvn-Guid and X-Cvn-Key, sent with every AI request.
    QCoro::Task<HttpHeaders> getAiAuthHeaders();

private:
    QString stored(const QString &key) const;

    MachineIdService &m_machine;
    PreferencesService &m_preferences;
};
