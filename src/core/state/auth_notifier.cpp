// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/auth_notifier.h"

#include "core/database/db_helper.h"
#include "core/state/async_value.h"
#include "core/state/bounce_accounts_notifier.h"
#include "core/state/contacts_count_notifier.h"
#include "core/state/contacts_notifier.h"
#include "core/state/folders_notifier.h"
#include "core/state/integrations_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/sender_accounts_notifier.h"
#include "core/foundation/preferences_service.h"
#include "core/services/sending_service.h"
#include "core/services/window_lifecycle_service.h"
#include "core/foundation/log.h"

#include <QCoroTimer>
#include <QPointer>
#include <chrono>

// Runs start-up as a coroutine that the constructor launches and nobody awaits. Control first goes
// back to the event loop; then the database and settings are reopened, interrupted campaigns are
// suspended and the data providers are invalidated, in that order, so the lists are rebuilt
// against the reopened database. The two helpers log their own failures, so a failed one does not
// stop the later steps, while a failed reopen skips straight to clearing the loading state.
const Provider<AuthNotifier> authProvider("authProvider", [](ProviderScope &scope) {
    return std::make_unique<AuthNotifier>(scope, scope.services());
});

AuthNotifier::AuthNotifier(ProviderScope &scope, AppServices &services)
    : m_scope(scope)
    , m_services(services)
{
    init();
}

QCoro::Task<> AuthNotifier::init()
{
    // The notifier may be destroyed while the coroutine is suspended. The guarded pointer is then
    // null, and the check after the wait ends the coroutine before it touches a member.
    QPointer<AuthNotifier> self(this);
    // Let the loading state reach the screen before the database work starts.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;
    try {
        // Both resets come before database() is called, so the database is opened with settings
        // read afresh.
        m_services.database().reset();
        m_services.preferences().reset();
        m_services.database().database();
        suspendInterruptedCampaigns();
        invalidateAllUserData();
        m_services.windowLifecycle().updateWindowTitle();
    } catch (...) {
        Log::dev(QStringLiteral("Start-up bootstrap: %1").arg(AsyncError::from(std::current_exception()).message));
    }
    // Reached after success and failure alike; without it isLoading would stay true.
    setState(state().copyWith());
}

void AuthNotifier::suspendInterruptedCampaigns()
{
    try {
        // A count of zero is not logged.
        if (const int suspended = m_services.sending().suspendInterruptedCampaigns())
            Log::dev(QStringLiteral("Start-up bootstrap: %1 campaign(s) left sending by an earlier run suspended").arg(suspended));
    } catch (...) {
        Log::dev(QStringLiteral("Start-up bootstrap, suspending interrupted campaigns: %1")
                     .arg(AsyncError::from(std::current_exception()).message));
    }
}

void AuthNotifier::invalidateAllUserData()
{
    try {
        for (const ProviderBase *provider :
             std::initializer_list<const ProviderBase *>{&foldersProvider, &contactsProvider, &contactsCountProvider,
                                                         &navigationProvider, &senderAccountsProvider,
                                                         &bounceAccountsProvider, &integrationsProvider})
            m_scope.invalidate(*provider);
    } catch (...) {
        Log::dev(QStringLiteral("Start-up bootstrap, reloading the lists: %1")
                     .arg(AsyncError::from(std::current_exception()).message));
    }
}
