// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <exception>

// QCoro 0.8's waitFor never returns when the awaited task throws after it has suspended (its
// helper coroutine drops the exception and never quits the loop). Tests await such tasks here:
// the error comes back as a value, null on success.
inline std::exception_ptr taskError(QCoro::Task<> task)
{
    struct Outcome
    {
        std::exception_ptr error;
    };
    auto guarded = [](QCoro::Task<> inner) -> QCoro::Task<Outcome> {
        Outcome outcome;
        try {
            co_await inner;
        } catch (...) {
            outcome.error = std::current_exception();
        }
        co_return outcome;
    };
    return QCoro::waitFor(guarded(std::move(task))).error;
}

// The message of the AppException a task ended with; empty when it succeeded.
template<typename Exception>
QString taskErrorMessage(QCoro::Task<> task)
{
    try {
        if (const auto error = taskError(std::move(task)))
            std::rethrow_exception(error);
    } catch (const Exception &error) {
        return error.message();
    }
    return {};
}
