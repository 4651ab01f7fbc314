// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/foundation/app_path_service.h"
#include "core/foundation/preferences_service.h"
#include "core/services/window_lifecycle_service.h"

#include <QCoroFuture>
#include <QFile>
#include <QPromise>
#include <gtest/gtest.h>

namespace {

// Drives WindowLifecycleService with a recording window and a settable list of displays, checking
// where it puts the window at start-up and what it does when asked to close. The fakes just store
// what they are given: a test fills their public fields, calls init() or onWindowClose(), and
// reads the fields back. Preferences and database are process-wide singletons, so the fixture
// clears the settings before each test and closes the database after it. A test that skips init()
// has no close handler installed and must set the prevent-close flag itself if it wants closing to
// proceed.
class FakeWindow : public WindowManager
{
public:
    // Kept so that a test can fire it as the window system would. An empty function clears it,
    // which is how a test sees that the service has detached itself.
    void setCloseHandler(std::function<void()> h) override { handler = std::move(h); }
    void setPreventClose(bool p) override { preventClose = p; }
    bool isPreventClose() const override { return preventClose; }
    void setMinimumSize(QSize s) override { minimum = s; }
    void setTitle(const QString &t) override { title = t; }
    void setSize(QSize s) override { bounds_.setSize(s); }
    // Leaves bounds_ untouched, so centring shows only in the flag and never as a changed
    // rectangle.
    void center() override { centered = true; }
    void setBounds(const QRect &b) override { bounds_ = b; }
    // Does not resize bounds_ either: a row that expects both a full-frame rectangle and the
    // maximised flag needs the service to set each of them.
    void maximize() override { maximized = true; }
    bool isMaximized() const override { return maximized; }
    QRect bounds() const override { return bounds_; }
    void show() override { shown = true; }
    void focus() override { focused = true; }
    void destroy() override { destroyed = true; }
    // Records the code instead of ending the test process. The optional keeps "not called" apart
    // from a call with code 0.
    void exitProcess(int code) override { exitCode = code; }

    std::function<void()> handler;
    bool preventClose = false;
    QSize minimum;
    QString title;
    QRect bounds_;
    bool centered = false, maximized = false, shown = false, focused = false, destroyed = false;
    std::optional<int> exitCode;
};

class FakeScreens : public ScreenSource
{
public:
    QList<DisplayInfo> displays() const override { return list; }
    QList<DisplayInfo> list;
};

// A 1440 x 900 laptop with a 25-point menu bar, and a 2560 x 1440 monitor on its right.
const DisplayInfo laptop{{1440, 900}, QPoint(0, 25), QSize(1440, 875)};
// Its left edge, x = 1440, is the first column past the laptop's 0 to 1439. The right-edge rows in
// the placement table depend on the two displays touching there.
const DisplayInfo monitor{{2560, 1440}, QPoint(1440, 0), QSize(2560, 1440)};

// The service member comes last because it is given the addresses of window and screens; members
// are destroyed in reverse order, so both outlive it.
class WindowLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The file goes before the reset, so that the next read after the reset cannot pick up
        // bounds left by an earlier test.
        QFile::remove(AppPathService::getUserSettingsFile());
        PreferencesService::instance().reset();
    }
    void TearDown() override { DbHelper::instance().close(); }

    void saveBounds(QRectF r)
    {
        auto &prefs = PreferencesService::instance();
        prefs.setDouble(QStringLiteral("window_x"), r.x());
        prefs.setDouble(QStringLiteral("window_y"), r.y());
        prefs.setDouble(QStringLiteral("window_width"), r.width());
        prefs.setDouble(QStringLiteral("window_height"), r.height());
    }
    // An empty result means that the key was never stored, which the tests use to prove that a
    // close saved nothing.
    std::optional<double> saved(const char *key) { return PreferencesService::instance().getDouble(QString::fromUtf8(key)); }

    FakeWindow window;
    FakeScreens screens;
    WindowLifecycleService service{PreferencesService::instance(), DbHelper::instance(), &window, &screens};
};

// One row of the placement table. An empty saved value stands for a first start, with no bounds in
// the preferences.
struct PlacementCase
{
    const char *name;
    std::optional<QRectF> saved;
    QList<DisplayInfo> displays;
    std::optional<QRect> bounds; // none: default size, centred
    bool maximized;
};

}

TEST_F(WindowLifecycleTest, placesTheWindowFromTheSavedBounds)
{
    // The saved top-left corner decides which display the window belongs to. When no display holds
    // it, a size that fits is centred in the visible frame: 1000 x 675 on the laptop gives x =
    // (1440 - 1000) / 2 = 220 and y = 25 + (875 - 675) / 2 = 125. A size that does not fit, such
    // as a height of 900 against 875, takes the whole visible frame and is maximised. A corner at
    // y = 10 lies under the menu bar and counts as off the display.
    const PlacementCase cases[] = {
        {"firstStart", std::nullopt, {laptop}, std::nullopt, false},
        {"firstStartOnADisplaySmallerThanTheDefault", std::nullopt,
         {DisplayInfo{{1366, 768}, QPoint(0, 28), QSize(1366, 740)}}, QRect(0, 28, 1366, 740), true},
        {"noDisplayReported", QRectF(10, 40, 1000, 700), {}, std::nullopt, false},
        {"savedOnFirstDisplay", QRectF(100, 60, 1000, 720), {laptop, monitor}, QRect(100, 60, 1000, 720), false},
        {"savedOnSecondDisplay", QRectF(1600, 100, 1800, 1000), {laptop, monitor}, QRect(1600, 100, 1800, 1000), false},
        {"displayGoneSizeFits", QRectF(1600, 100, 1000, 675), {laptop},
         QRect((1440 - 1000) / 2, 25 + (875 - 675) / 2, 1000, 675), false},
        {"displayGoneTooLarge", QRectF(1600, 100, 1800, 1000), {laptop}, QRect(0, 25, 1440, 875), true},
        {"savedWidthTooLarge", QRectF(0, 30, 3000, 800), {laptop}, QRect(0, 25, 1440, 875), true},
        {"savedHeightTooLarge", QRectF(0, 30, 1200, 900), {laptop}, QRect(0, 25, 1440, 875), true},
        {"cornerOnRightEdgeBelongsToTheNextDisplay", QRectF(1440, 100, 1000, 700), {laptop, monitor},
         QRect(1440, 100, 1000, 700), false},
        {"cornerOnRightEdgeOfTheOnlyDisplay", QRectF(1440, 100, 1000, 675), {laptop},
         QRect(220, 125, 1000, 675), false},
        {"cornerOnBottomEdgeOfTheOnlyDisplay", QRectF(10, 900, 1000, 675), {laptop},
         QRect(220, 125, 1000, 675), false},
        {"cornerAboveTheVisibleFrame", QRectF(100, 10, 1000, 675), {laptop}, QRect(220, 125, 1000, 675), false},
        {"visibleFrameNotReported", QRectF(5, 5, 1000, 700), {DisplayInfo{{1280, 1024}, std::nullopt, std::nullopt}},
         QRect(5, 5, 1000, 700), false},
    };
    for (const PlacementCase &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one test, so the preferences are cleared by hand for each; otherwise the
        // bounds of one row would still be stored for a following row that expects a first start.
        SetUp();
        FakeWindow w;
        screens.list = c.displays;
        if (c.saved)
            saveBounds(*c.saved);
        // A service per row, bound to the row's own window, keeps flags such as maximized and
        // centered from carrying over. The fixture's service and window stay idle in this test.
        WindowLifecycleService s(PreferencesService::instance(), DbHelper::instance(), &w, &screens);
        s.init();

        if (c.bounds) {
            EXPECT_EQ(w.bounds_, *c.bounds);
            // Explicit bounds and centring exclude each other: centring after setBounds() would
            // move the window away from its saved place.
            EXPECT_FALSE(w.centered);
        } else {
            EXPECT_EQ(w.bounds_.size(), WindowLifecycleService::defaultSize);
            EXPECT_TRUE(w.centered);
        }
        EXPECT_EQ(w.maximized, c.maximized);
        EXPECT_EQ(w.minimum, QSize(950, 700));
        EXPECT_TRUE(w.preventClose);
        EXPECT_TRUE(w.shown && w.focused);
        EXPECT_EQ(w.title, WindowLifecycleService::windowTitle());
    }
}

// The text "left" cannot be read as a number, so reading the bounds fails part-way through init().
// What was set before that point must hold, and the window must still be shown, or the user would
// have a running program with nothing on screen.
TEST_F(WindowLifecycleTest, aHandEditedBoundStopsTheSetUpButTheWindowStillShows)
{
    QFile file(AppPathService::getUserSettingsFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"window_x":"left","window_y":10,"window_width":1000,"window_height":700})");
    // Closing flushes the text to disk before the preferences are reset and read the file again.
    file.close();
    PreferencesService::instance().reset();
    screens.list = {laptop};

    service.init();
    EXPECT_TRUE(window.preventClose);
    EXPECT_EQ(window.minimum, QSize(950, 700));
    EXPECT_FALSE(window.title.isEmpty());
    // A null rectangle has zero width and height, so neither a saved nor a default size was
    // applied.
    EXPECT_TRUE(window.bounds_.isNull());
    EXPECT_TRUE(window.shown);
}

TEST_F(WindowLifecycleTest, closingSavesTheBoundsClosesTheDatabaseAndExits)
{
    screens.list = {laptop};
    service.init();
    // Calling an empty std::function throws, so the test stops here if init() installed no
    // handler.
    ASSERT_TRUE(window.handler);
    window.bounds_ = QRect(120, 80, 1100, 760);
    // Opens the connection, so that finding it closed later is the work of the close and not the
    // starting condition.
    DbHelper::instance().database();
    ASSERT_TRUE(DbHelper::instance().isOpen());

    // The checks follow without running the event loop: with no confirmation set, the whole close
    // has to be finished when the handler returns.
    window.handler();

    EXPECT_EQ(saved("window_x"), 120);
    EXPECT_EQ(saved("window_y"), 80);
    EXPECT_EQ(saved("window_width"), 1100);
    EXPECT_EQ(saved("window_height"), 760);
    EXPECT_FALSE(DbHelper::instance().isOpen());
    EXPECT_TRUE(window.destroyed);
    EXPECT_FALSE(window.handler);
    EXPECT_EQ(window.exitCode, 0);

    // The bounds reached the file: a fresh read finds them.
    PreferencesService::instance().reset();
    EXPECT_EQ(saved("window_width"), 1100);
}

TEST_F(WindowLifecycleTest, closingAMaximisedWindowKeepsTheSavedBounds)
{
    saveBounds(QRectF(10, 40, 1000, 700));
    screens.list = {laptop};
    service.init();
    window.maximized = true;
    // These are the bounds of the maximised window. Storing them would lose the normal size that
    // the next start should restore, so the earlier 10 and 1000 must survive while the exit still
    // happens.
    window.bounds_ = QRect(0, 25, 1440, 875);

    QCoro::waitFor(service.onWindowClose());
    EXPECT_EQ(saved("window_x"), 10);
    EXPECT_EQ(saved("window_width"), 1000);
    EXPECT_EQ(window.exitCode, 0);
}

TEST_F(WindowLifecycleTest, withoutPreventCloseTheHandlerDoesNothing)
{
    window.preventClose = false;
    QCoro::waitFor(service.onWindowClose());
    EXPECT_FALSE(window.exitCode.has_value());
    EXPECT_FALSE(saved("window_x").has_value());
}

TEST_F(WindowLifecycleTest, stayingWhileCampaignsWaitKeepsEverythingAndIgnoresASecondRequest)
{
    screens.list = {laptop};
    service.init();
    window.bounds_ = QRect(120, 80, 1100, 760);
    DbHelper::instance().database();

    int asked = 0;
    int askedWith = 0;
    // Shared between the test and the confirmation lambda, because a QPromise can be moved but not
    // copied. It lets the test hold the question open for as long as it likes.
    auto answer = std::make_shared<QPromise<bool>>();
    answer->start();
    // The first function gives the number of waiting campaigns, the second asks the user. The 2
    // returned by the one must arrive as the argument of the other.
    service.setCloseConfirmation([] { return 2; }, [&, answer](int waiting) -> QCoro::Task<bool> {
        ++asked;
        askedWith = waiting;
        co_return co_await answer->future();
    });

    // A QCoro task starts running at once and stops at its first real wait, here the unanswered
    // promise. The task is kept so that it can be waited for after the answer is given.
    QCoro::Task<> first = service.onWindowClose();
    EXPECT_TRUE(service.isConfirmingClose());
    // This wait ends although the first request is still open: the second one returns without
    // asking, so asked stays at 1.
    QCoro::waitFor(service.onWindowClose());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedWith, 2);

    answer->addResult(false);
    answer->finish();
    QCoro::waitFor(first);
    EXPECT_FALSE(service.isConfirmingClose());
    EXPECT_FALSE(saved("window_x").has_value());
    EXPECT_TRUE(DbHelper::instance().isOpen());
    EXPECT_FALSE(window.destroyed);
    EXPECT_FALSE(window.exitCode.has_value());

    // Asked again, the user closes all the same.
    service.setCloseConfirmation([] { return 2; }, [](int) -> QCoro::Task<bool> { co_return true; });
    // This also proves that the refusal cleared the confirming flag; had it stayed set, the
    // request would be ignored like the second one above.
    QCoro::waitFor(service.onWindowClose());
    EXPECT_EQ(saved("window_x"), 120);
    EXPECT_FALSE(DbHelper::instance().isOpen());
    EXPECT_EQ(window.exitCode, 0);
}

TEST_F(WindowLifecycleTest, aFailingConfirmationEndsTheProcessAtOnce)
{
    // Set by hand because init() is not called; without it onWindowClose() would return before
    // asking.
    window.preventClose = true;
    service.setCloseConfirmation([] { return 1; }, [](int) -> QCoro::Task<bool> {
        throw std::runtime_error("dialog broke");
        // Never reached, but the co_return makes the lambda a coroutine. The exception is then
        // stored in the task and thrown where the task is awaited, not from the call itself.
        co_return false;
    });
    QCoro::waitFor(service.onWindowClose());
    EXPECT_FALSE(service.isConfirmingClose());
    EXPECT_FALSE(saved("window_x").has_value());
    EXPECT_EQ(window.exitCode, 0);
}
