// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The user as sending sees them: the installation's identity towards the tracking server, read
// once per campaign run, and the account's e-mail address, which the test-send dialog proposes.
// AuthService is the application's; tests pass their own, an empty tracking id included.
class UserIdentity
{
public:
    virtual ~UserIdentity() = default;
    virtual QCoro::Task<QString> getTrackingId() = 0;
    virtual QCoro::Task<std::optional<QString>> getEmail() = 0;
};
