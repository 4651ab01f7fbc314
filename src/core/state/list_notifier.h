// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/off_thread.h"
#include "core/state/async_value.h"
#include "core/state/notifier.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

// A container that publishes one list loaded from the database.
template<typename T>
class ListNotifier : public StateNotifier<AsyncValue<QList<T>>>
{
public:
    using Value = AsyncValue<QList<T>>;

protected:
    // Reloads the list. While a list is shown it stays on screen during the query (no loading
    // state) unless `alwaysLoading`. Only the latest refresh publishes: one that a newer refresh
    // overtook (say, from a listener of the loading state) drops its result, so the list always
    // reflects the latest inputs. Never throws: a failure becomes the error state.
    void refreshWith(const std::function<QList<T>()> &query, bool alwaysLoading = false)
    {
        if (this->isDisposed())
            return;
        const quint64 generation = ++m_generation;
        if (alwaysLoading || !this->state().hasValue())
            this->setState(Value::loading());
        auto current = [&] { return !this->isDisposed() && generation == m_generation; };
        if (!current())
            return;
        try {
            QList<T> list = query();
            if (current())
                this->setState(Value::data(std::move(list)));
        } catch (...) {
            if (current())
                this->setState(Value::error(std::current_exception()));
        }
    }

    // The same reload with `query` run on a worker thread, for lists long enough to hold the
    // window: the query touches no application state and reads through a connection of its own.
    // The shown list stays until the new one is published; a newer refresh wins as above.
    QCoro::Task<> refreshOffThread(std::function<QList<T>()> query)
    {
        if (this->isDisposed())
            co_return;
        const quint64 generation = ++m_generation;
        if (!this->state().hasValue())
            this->setState(Value::loading());
        QPointer<QObject> self(this);
        auto current = [&] { return self && !this->isDisposed() && generation == m_generation; };
        if (!current())
            co_return;
        std::optional<Value> outcome;
        try {
            outcome = Value::data(co_await awaitOffThread(std::move(query)));
        } catch (...) {
            outcome = Value::error(std::current_exception());
        }
        if (current())
            this->setState(std::move(*outcome));
    }

    // Publishes an edited copy of the shown list without reloading; nothing when no list is held.
    void editList(const std::function<void(QList<T> &)> &edit)
    {
        const QList<T> *shown = this->state().value();
        if (!shown)
            return;
        QList<T> copy = *shown;
        edit(copy);
        this->setState(Value::data(std::move(copy)));
    }

private:
    quint64 m_generation = 0;
};
