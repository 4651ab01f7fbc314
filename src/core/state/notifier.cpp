// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/notifier.h"

#include "core/l10n/i18n.h"
#include "core/state/async_value.h"
#include "core/foundation/log.h"

// Turns exceptions from container operations into a log entry and a message for the user. attempt
// catches whatever the write throws and hands it on while the exception is still current. A
// disposed container still logs but emits nothing.
void Notifier::reportFailure(const char *operation, std::exception_ptr error)
{
    const QString message = AsyncError::from(error).message;
    Log::dev(QStringLiteral("%1 failed: %2").arg(QString::fromUtf8(operation), message));
    if (!isDisposed())
        Q_EMIT operationFailed(I18n::tr(QStringLiteral("Operazione non riuscita: {error}"),
                                        {{QStringLiteral("error"), message}}));
}

bool Notifier::attempt(const char *operation, const std::function<void()> &write)
{
    try {
        write();
        return true;
    } catch (...) {
        reportFailure(operation, std::current_exception());
        return false;
    }
}
