// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroFuture>
#include <QCoroTask>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <type_traits>
#include <utility>

// Runs `work` on the thread pool and awaits it; what it throws is rethrown to the awaiting
// coroutine (QtConcurrent itself would only pass on QException types). The work must touch no
// application state: it takes values in and hands a value back. Pass a named lambda
// (std::move(work)): GCC 12 destroys temporaries of a co_await expression twice.
template<typename F, typename R = std::invoke_result_t<F>>
QCoro::Task<R> awaitOffThread(F work)
{
    struct Outcome
    {
        std::conditional_t<std::is_void_v<R>, bool, R> value{};
        std::exception_ptr error;
    };
    // Named, not temporaries of the co_await expression: GCC 12 destroys those twice.
    auto job = [work = std::move(work)]() mutable {
        Outcome result;
        try {
            if constexpr (std::is_void_v<R>)
                work();
            else
                result.value = work();
        } catch (...) {
            result.error = std::current_exception();
        }
        return result;
    };
    QFuture<Outcome> future = QtConcurrent::run(std::move(job));
    Outcome outcome = co_await future;
    if (outcome.error)
        std::rethrow_exception(outcome.error);
    if constexpr (!std::is_void_v<R>)
        co_return std::move(outcome.value);
}
