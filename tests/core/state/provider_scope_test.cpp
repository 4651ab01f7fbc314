// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/state/async_value.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "core/foundation/app_exception.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// A minimal container with a number as its state, used to watch what the scope does with it. It
// starts at 0, and its failure is handed to reportFailure() instead of being thrown, so that it
// travels through the scope.
class CounterNotifier : public StateNotifier<int>
{
public:
    void increment() { setState(state() + 1); }
    void fail() { reportFailure("fail", std::make_exception_ptr(AppException(QStringLiteral("disco pieno")))); }
};

// Counts how often the factory below runs. It is a global because the providers are shared by all
// tests, so the fixture sets it back to 0 before each of them.
int g_counterBuilds = 0;
const Provider<CounterNotifier> counterProvider("counter", [](ProviderScope &) {
    ++g_counterBuilds;
    return std::make_unique<CounterNotifier>();
});

// Doubles the counter; rebuilt whenever the counter provider is invalidated.
class DoubleNotifier : public StateNotifier<int>
{
public:
    // The first value is computed here, since the signal reports later changes alone. A counter
    // already at 1 gives 2 at once.
    explicit DoubleNotifier(CounterNotifier &counter)
        : StateNotifier(counter.state() * 2)
    {
        // Passing this as the context ends the connection when this object is destroyed, so the
        // lambda cannot run on a dead container.
        connect(&counter, &Notifier::changed, this, [this, &counter] { setState(counter.state() * 2); });
    }
};
const Provider<DoubleNotifier> doubleProvider("double", [](ProviderScope &scope) {
    // watch() and not read(): it records the dependency, so invalidating the counter also disposes
    // this container, which holds a reference to the old counter.
    return std::make_unique<DoubleNotifier>(scope.watch(counterProvider));
});

struct Loop;
extern const Provider<Loop> loopProvider;
struct Loop
{
};
// The factory asks for the very container it is building. The scope has to notice this, or the
// reads would nest without end.
const Provider<Loop> loopProvider("loop", [](ProviderScope &scope) {
    scope.read(loopProvider);
    return std::make_unique<Loop>();
});

class ProviderScopeTest : public ::testing::Test
{
protected:
    void SetUp() override { g_counterBuilds = 0; }
    ProviderScope scope;
};

}

TEST(AsyncValue, holdsExactlyOneOfLoadingDataAndError)
{
    const auto loading = AsyncValue<QList<int>>::loading();
    EXPECT_TRUE(loading.isLoading());
    EXPECT_EQ(loading.value(), nullptr);

    // An empty list is still data: value() is a valid pointer to it, which keeps "nothing found"
    // apart from "not loaded".
    const auto empty = AsyncValue<QList<int>>::data({});
    ASSERT_TRUE(empty.hasValue());
    EXPECT_FALSE(empty.isLoading());
    EXPECT_TRUE(empty.value()->isEmpty());

    const auto failed = AsyncValue<QList<int>>::error(std::make_exception_ptr(AppException(QStringLiteral("rotto"))));
    EXPECT_TRUE(failed.hasError());
    EXPECT_FALSE(failed.isLoading());
    EXPECT_EQ(failed.value(), nullptr);
    // The error keeps a message to display and the original exception, which can be rethrown with
    // its own type. For a standard exception the message is the text of what().
    EXPECT_EQ(failed.error()->message, QStringLiteral("rotto"));
    EXPECT_THROW(std::rethrow_exception(failed.error()->exception), AppException);
    EXPECT_EQ(failed.valueOr({7}), QList<int>{7});

    const auto plain = AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("disk I/O error")));
    EXPECT_EQ(plain.error()->message, QStringLiteral("disk I/O error"));
}

TEST_F(ProviderScopeTest, buildsOnFirstReadAndKeepsTheContainer)
{
    EXPECT_FALSE(scope.contains(counterProvider));
    CounterNotifier &first = scope.read(counterProvider);
    first.increment();
    EXPECT_EQ(&scope.read(counterProvider), &first);
    EXPECT_EQ(scope.read(counterProvider).state(), 1);
    EXPECT_EQ(g_counterBuilds, 1);
}

TEST_F(ProviderScopeTest, invalidatedContainerIsReplacedAndNeverPublishesAgain)
{
    CounterNotifier &old = scope.read(counterProvider);
    old.increment();
    scope.invalidate(counterProvider);
    // The old object can still be used after the invalidation, but it is cut off: increment()
    // leaves its state at 1 and sends no signal.
    EXPECT_TRUE(old.isDisposed());

    QSignalSpy oldChanged(&old, &Notifier::changed);
    old.increment();
    EXPECT_EQ(oldChanged.count(), 0);
    EXPECT_EQ(old.state(), 1);

    CounterNotifier &fresh = scope.read(counterProvider);
    EXPECT_NE(&fresh, &old);
    EXPECT_EQ(fresh.state(), 0);
    // Two builds in all: the first read and the read after the invalidation.
    EXPECT_EQ(g_counterBuilds, 2);
}

TEST_F(ProviderScopeTest, invalidatingAWatchedProviderRebuildsItsDependants)
{
    scope.read(counterProvider).increment();
    DoubleNotifier &firstDouble = scope.read(doubleProvider);
    EXPECT_EQ(firstDouble.state(), 2);
    scope.read(counterProvider).increment();
    EXPECT_EQ(firstDouble.state(), 4);

    scope.invalidate(counterProvider);
    EXPECT_TRUE(firstDouble.isDisposed());
    // Nobody listens to the provider, so it is dropped and not rebuilt until the next read. The
    // new value is 0 because the new counter starts at 0.
    EXPECT_FALSE(scope.contains(doubleProvider));
    EXPECT_EQ(scope.read(doubleProvider).state(), 0);
}

TEST_F(ProviderScopeTest, listenersFollowTheContainerAcrossInvalidation)
{
    QList<int> seen;
    {
        // The subscription lasts as long as this object, and the inner block ends it before the
        // last part of the test.
        QObject context;
        scope.listen<CounterNotifier>(counterProvider, &context, [&](CounterNotifier &n) { seen << n.state(); });
        scope.read(counterProvider).increment();
        scope.read(counterProvider).increment();
        // A listened provider is rebuilt at once and its listeners see the fresh state.
        scope.invalidate(counterProvider);
        EXPECT_TRUE(scope.contains(counterProvider));
        scope.read(counterProvider).increment();
    }
    // The first 0 is the call made when the listener is added, 1 and 2 are the increments, the
    // second 0 is the rebuilt counter, and the last 1 is its increment.
    EXPECT_EQ(seen, (QList<int>{0, 1, 2, 0, 1}));

    // The context is gone: no more calls, and invalidation no longer rebuilds.
    scope.read(counterProvider).increment();
    scope.invalidate(counterProvider);
    EXPECT_FALSE(scope.contains(counterProvider));
    EXPECT_EQ(seen.size(), 5);
}

TEST_F(ProviderScopeTest, selfDependencyIsRefused)
{
    EXPECT_THROW(scope.read(loopProvider), std::logic_error);
    // The failed build leaves no half-made container behind.
    EXPECT_FALSE(scope.contains(loopProvider));
}

TEST_F(ProviderScopeTest, failuresOfContainersReachTheScope)
{
    QSignalSpy failed(&scope, &ProviderScope::operationFailed);
    scope.read(counterProvider).fail();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.at(0).at(0).toString().contains(QStringLiteral("disco pieno")));
}

TEST_F(ProviderScopeTest, navigationKeepsTheFolderOnlyOnTheContactsScreen)
{
    NavigationNotifier &nav = scope.read(navigationProvider);
    EXPECT_EQ(nav.state(), (NavigationState{AppView::contacts, std::nullopt}));

    nav.navigateTo(AppView::campaigns);
    // Choosing a folder also switches to the contacts screen, here from the campaigns. Going to
    // another screen later drops the folder again.
    nav.selectFolder(12);
    EXPECT_EQ(nav.state(), (NavigationState{AppView::contacts, 12}));
    nav.navigateTo(AppView::contacts);
    EXPECT_EQ(nav.state().selectedFolderId, 12);
    nav.navigateTo(AppView::messageBuilder);
    EXPECT_EQ(nav.state(), (NavigationState{AppView::messageBuilder, std::nullopt}));

    nav.selectFolder(3);
    nav.selectFolder(std::nullopt);
    EXPECT_EQ(nav.state().selectedFolderId, std::nullopt);

    nav.selectFolder(5);
    scope.invalidate(navigationProvider);
    EXPECT_EQ(scope.read(navigationProvider).state(), NavigationState{});
}
