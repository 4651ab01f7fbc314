// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <exception>
#include <functional>

// A state container: holds one immutable state and emits changed() whenever it publishes a new
// one. Once disposed (its provider was invalidated) it never publishes again, so work that
// finishes late cannot overwrite the state of its successor.
class Notifier : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool isDisposed() const { return m_disposed; }
    void dispose() { m_disposed = true; }

Q_SIGNALS:
    // No arguments: readers call state().
    void changed();
    // A write failed that the operation itself does not report to its caller; the message is
    // meant for the user (the application shows it as an error toast).
    void operationFailed(const QString &message);

protected:
    // Logs the failure of `operation` and emits operationFailed with a translated text.
    void reportFailure(const char *operation, std::exception_ptr error);
    // Runs `write`; on an exception reports it (reportFailure) and returns false.
    bool attempt(const char *operation, const std::function<void()> &write);

private:
    bool m_disposed = false;
};

template<typename S>
class StateNotifier : public Notifier
{
public:
    using State = S;
    explicit StateNotifier(S initial = S(), QObject *parent = nullptr)
        : Notifier(parent)
        , m_state(std::move(initial))
    {
    }

    const S &state() const { return m_state; }

protected:
    // Publishes `next` unless the container is disposed.
    void setState(S next)
    {
        if (isDisposed())
            return;
        m_state = std::move(next);
        Q_EMIT changed();
    }

private:
    S m_state;
};
