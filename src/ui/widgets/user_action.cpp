// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/user_action.h"

#include "core/foundation/log.h"
#include "core/l10n/i18n.h"
#include "core/providers/async_value.h"
#include "ui/widgets/app_notify.h"

namespace {

QCoro::Task<> guarded(QCoro::Task<> action)
{
    try {
        co_await std::move(action);
    } catch (...) {
        const QString message = AsyncError::from(std::current_exception()).message;
        Log::dev(QStringLiteral("User action failed: ") + message);
        AppNotify::error(I18n::tr(QStringLiteral("Operazione non riuscita: {error}"), {{QStringLiteral("error"), message}}));
    }
}

}

void runUserAction(QCoro::Task<> action)
{
    guarded(std::move(action));
}
