// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/provider_scope.h"

#include <QTimer>
#include <algorithm>
#include <stdexcept>

// Builds provider values on first use, keeps them by provider address and tells listeners when a
// container changes. A stack of providers under construction reveals who depends on whom, so
// invalidating one also invalidates its dependants. Replaced values are destroyed later, from the
// event loop.
ProviderScope::ProviderScope(AppServices &services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

ProviderScope::~ProviderScope()
{
    // Containers are silenced before any is destroyed, so nothing emitted during teardown reaches
    // this half-cleared scope.
    for (auto &[provider, entry] : m_entries) {
        if (entry.notifier) {
            entry.notifier->dispose();
            entry.notifier->disconnect(this);
        }
    }
    m_listeners.clear();
    m_entries.clear();
    m_graveyard.clear();
}

void *ProviderScope::ensure(const ProviderBase &provider)
{
    if (auto it = m_entries.find(&provider); it != m_entries.end())
        return it->second.value.get();
    // A provider still on the stack has no entry yet; building it again would recurse without end.
    if (std::find(m_building.begin(), m_building.end(), &provider) != m_building.end())
        throw std::logic_error(std::string("provider depends on itself: ") + provider.name());

    m_building.push_back(&provider);
    ProviderBase::Built built;
    try {
        built = provider.build(*this);
    } catch (...) {
        // The stack must be unwound on failure too, or the next attempt would be taken for a
        // cycle.
        m_building.pop_back();
        throw;
    }
    m_building.pop_back();

    // A factory may have watched other providers: those entries already exist, so find the
    // entry again instead of keeping an iterator across the build.
    Entry &entry = m_entries[&provider];
    entry.value = std::move(built.value);
    entry.notifier = built.notifier;
    void *value = entry.value.get();
    if (Notifier *notifier = built.notifier) {
        const ProviderBase *key = &provider;
        // Connected only after the build, so states published inside a constructor, such as a
        // first load, reach listeners through the call below.
        connect(notifier, &Notifier::changed, this, [this, key] { notifyListeners(key); });
        connect(notifier, &Notifier::operationFailed, this, &ProviderScope::operationFailed);
        // A rebuilt container shows its first state to those who listened to the old one.
        notifyListeners(key);
    }
    return value;
}

void ProviderScope::addDependant(const ProviderBase &provider)
{
    if (m_building.empty())
        return;
    // The innermost provider being built is the one asking. The watched provider must already have
    // its entry, since at() throws without one.
    const ProviderBase *dependant = m_building.back();
    auto &dependants = m_entries.at(&provider).dependants;
    if (std::find(dependants.begin(), dependants.end(), dependant) == dependants.end())
        dependants.push_back(dependant);
}

void ProviderScope::invalidate(const ProviderBase &provider)
{
    auto it = m_entries.find(&provider);
    if (it == m_entries.end())
        return;
    // The entry leaves the map before its dependants are visited, so a dependant rebuilt on the
    // way gets a fresh value, not this one.
    Entry entry = std::move(it->second);
    m_entries.erase(it);
    if (entry.notifier) {
        entry.notifier->dispose();
        entry.notifier->disconnect(this);
    }
    buryLater(std::move(entry.value));
    for (const ProviderBase *dependant : entry.dependants)
        invalidate(*dependant);

    auto listeners = m_listeners.find(&provider);
    if (listeners != m_listeners.end()) {
        std::erase_if(listeners->second, [](const Listener &l) { return l.context.isNull(); });
        // Rebuilding a listened-to dependant may already have built this provider again, hence the
        // contains check. Without live listeners it stays unbuilt until next asked for.
        if (!listeners->second.empty() && !contains(provider))
            ensure(provider);
    }
}

void ProviderScope::notifyListeners(const ProviderBase *provider)
{
    auto it = m_listeners.find(provider);
    if (it == m_listeners.end())
        return;
    auto entry = m_entries.find(provider);
    if (entry == m_entries.end())
        return;
    void *value = entry->second.value.get();
    // A callback may add listeners or invalidate providers: walk a copy.
    const std::vector<Listener> listeners = it->second;
    for (const Listener &listener : listeners) {
        // Stop when a callback replaced the container: its rebuild has told everyone.
        auto current = m_entries.find(provider);
        if (current == m_entries.end() || current->second.value.get() != value)
            return;
        if (!listener.context.isNull())
            listener.callback(value);
    }
}

void ProviderScope::buryLater(std::shared_ptr<void> value)
{
    // Invalidation may come from a signal of the very container being replaced, so it must outlive
    // the current call. The first burial starts the timer; later ones join the same batch.
    if (m_graveyard.empty())
        QTimer::singleShot(0, this, [this] { m_graveyard.clear(); });
    m_graveyard.push_back(std::move(value));
}
