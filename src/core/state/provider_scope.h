// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/state/notifier.h"
#include "core/services/app_services.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

class ProviderScope;

// A globally declared entry of a provider scope. The scope builds its value at the first read
// and keeps it until the provider is invalidated. Providers are compared by address.
class ProviderBase
{
public:
    explicit ProviderBase(const char *name)
        : m_name(name)
    {
    }
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    const char *name() const { return m_name; }

    struct Built
    {
        std::shared_ptr<void> value;
        Notifier *notifier = nullptr; // set when the value is a state container
    };
    virtual Built build(ProviderScope &scope) const = 0;

private:
    const char *m_name;
};

template<typename T>
class Provider : public ProviderBase
{
public:
    using Factory = std::function<std::unique_ptr<T>(ProviderScope &)>;
    Provider(const char *name, Factory factory)
        : ProviderBase(name)
        , m_factory(std::move(factory))
    {
    }

    Built build(ProviderScope &scope) const override
    {
        std::shared_ptr<T> value(m_factory(scope).release());
        Notifier *notifier = nullptr;
        if constexpr (std::is_base_of_v<Notifier, T>)
            notifier = value.get();
        return {std::move(value), notifier};
    }

private:
    Factory m_factory;
};

// The state-container scope: owns the values of every provider read through it.
// - read() builds a provider's value on first use and returns it.
// - watch(), called from inside a provider's factory, also records that the provider being built
//   depends on the watched one: invalidating the watched provider invalidates the dependant.
// - listen() calls back on every published state of a container and keeps doing so across
//   invalidations: a listened provider is rebuilt at once, and its listeners see the new one.
// - invalidate() disposes of the value; the next read builds a fresh one.
// Factories take the shared services they hand to their values from services().
class ProviderScope : public QObject
{
    Q_OBJECT
public:
    explicit ProviderScope(AppServices &services = AppServices::current(), QObject *parent = nullptr);
    ~ProviderScope() override;

    AppServices &services() const { return m_services; }

    template<typename T>
    T &read(const Provider<T> &provider)
    {
        return *static_cast<T *>(ensure(provider));
    }

    template<typename T>
    T &watch(const Provider<T> &provider)
    {
        T &value = read(provider);
        addDependant(provider);
        return value;
    }

    // `onChange` runs now (unless `fireNow` is false), at every changed() of the container and
    // whenever the provider is rebuilt. It stops when `context` is destroyed.
    template<typename T>
    void listen(const Provider<T> &provider, QObject *context, std::function<void(T &)> onChange,
                bool fireNow = true)
    {
        static_assert(std::is_base_of_v<Notifier, T>, "only state containers can be listened to");
        T &value = read(provider);
        m_listeners[&provider].push_back(
            {QPointer<QObject>(context), [onChange](void *v) { onChange(*static_cast<T *>(v)); }});
        if (fireNow)
            onChange(value);
    }

    void invalidate(const ProviderBase &provider);
    bool contains(const ProviderBase &provider) const { return m_entries.count(&provider) > 0; }

Q_SIGNALS:
    // Forwarded from every container of this scope (Notifier::operationFailed).
    void operationFailed(const QString &message);

private:
    struct Entry
    {
        std::shared_ptr<void> value;
        Notifier *notifier = nullptr;
        std::vector<const ProviderBase *> dependants;
    };
    struct Listener
    {
        QPointer<QObject> context;
        std::function<void(void *)> callback;
    };

    void *ensure(const ProviderBase &provider);
    void addDependant(const ProviderBase &provider);
    void notifyListeners(const ProviderBase *provider);
    void buryLater(std::shared_ptr<void> value);

    AppServices &m_services;
    std::unordered_map<const ProviderBase *, Entry> m_entries;
    std::unordered_map<const ProviderBase *, std::vector<Listener>> m_listeners;
    std::vector<const ProviderBase *> m_building;
    // Values of invalidated providers, freed on the next turn of the event loop: the code that
    // invalidated them may still be running inside one of them.
    std::vector<std::shared_ptr<void>> m_graveyard;
};
