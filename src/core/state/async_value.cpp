// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/async_value.h"

#include "core/foundation/app_exception.h"

// Turns a captured exception into an AsyncError by rethrowing it, so that the handlers can tell
// its type; a null pointer gives an empty message.
AsyncError AsyncError::from(std::exception_ptr exception)
{
    AsyncError error{exception, {}};
    try {
        if (exception)
            std::rethrow_exception(exception);
    } catch (const AppException &e) {
        error.message = e.message();
    } catch (const std::exception &e) {
        error.message = QString::fromUtf8(e.what());
    } catch (...) {
        error.message = QStringLiteral("unknown error");
    }
    return error;
}
