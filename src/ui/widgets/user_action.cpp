// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/user_action.h"

#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "ui/widgets/app_notify.h"

namespace {

// The exception being handled, as the error toast and the log line.
void reportFailure()
{
    // Call this only from inside a catch block: elsewhere std::current_exception() is null.
    const QString message = AsyncError::from(std::current_exception()).message;
    Log::dev(QStringLiteral("User action failed: ") + message);
    AppNotify::error(I18n::tr(QStringLiteral("Operazione non riuscita: {error}"), {{QStringLiteral("error"), message}}));
}

// Takes the task by value, so it lives in this coroutine's frame until it finishes.
QCoro::Task<> guarded(QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (...) {
        reportFailure();
    }
}

}

void runUserAction(QCoro::Task<> action)
{
    // Dropping the returned task does not stop it: a QCoro task starts at once and runs on by
    // itself.
    guarded(std::move(action));
}

void runUserAction(const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        reportFailure();
    }
}
