// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>
#include <utility>
#include <variant>

// The failure an asynchronous value carries: the exception itself and its text for display.
struct AsyncError
{
    std::exception_ptr exception;
    QString message;

    // The message of an AppException, the what() of any other exception, else a fixed text.
    static AsyncError from(std::exception_ptr exception);
};

// A value that is loading, holds data, or failed. Only the data state holds a value: an error
// drops whatever was shown before.
template<typename T>
class AsyncValue
{
public:
    AsyncValue() = default; // loading

    static AsyncValue loading() { return AsyncValue(); }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.m_state.template emplace<1>(std::move(value));
        return v;
    }
    static AsyncValue error(AsyncError error)
    {
        AsyncValue v;
        v.m_state.template emplace<2>(std::move(error));
        return v;
    }
    static AsyncValue error(std::exception_ptr exception) { return error(AsyncError::from(exception)); }

    bool isLoading() const { return m_state.index() == 0; }
    bool hasValue() const { return m_state.index() == 1; }
    bool hasError() const { return m_state.index() == 2; }

    // Null unless the state holds data.
    const T *value() const { return std::get_if<1>(&m_state); }
    // The held value, or `fallback` in the loading and error states.
    T valueOr(T fallback) const { return hasValue() ? std::get<1>(m_state) : std::move(fallback); }
    const AsyncError *error() const { return std::get_if<2>(&m_state); }

private:
    std::variant<std::monostate, T, AsyncError> m_state;
};
