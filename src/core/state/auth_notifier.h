// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/notifier.h"
#include "core/state/provider_scope.h"

#include <QCoroTask>

struct AuthState
{
    bool isLoading = true;

    // The state once the start-up bootstrap is over.
    AuthState copyWith() const { return AuthState{false}; }
    bool operator==(const AuthState &) const = default;
};

// The start-up state. Created loading; its constructor starts the bootstrap, which reopens
// the database from freshly read settings, suspends campaigns an earlier run left sending,
// rebuilds every data container, updates the window
// title and then clears isLoading. The bootstrap never fails: whatever goes wrong is logged
// and the application goes on to its main shell.
class AuthNotifier : public StateNotifier<AuthState>
{
    Q_OBJECT
public:
    // Reopens `services`' database and settings, and rebuilds the data containers of `scope`.
    AuthNotifier(ProviderScope &scope, AppServices &services);

private:
    QCoro::Task<> init();
    // No loop runs yet in a new process: campaigns left IN_CORSO by the last one become SOSPESO.
    void suspendInterruptedCampaigns();
    void invalidateAllUserData();

    ProviderScope &m_scope;
    AppServices &m_services;
};

extern const Provider<AuthNotifier> authProvider;
