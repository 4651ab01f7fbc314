// SPDX-License-Identifier: GPL-3.0-or-later
// The main shell: its screens and the navigation rules, the sidebar's width, the timed work it
// holds, and the scheduler's dialogs one at a time.
#include "shell_fixture.h"
#include "core/foundation/iso_dates.h"
#include "core/state/folders_notifier.h"
#include "core/state/navigation_notifier.h"
#include "core/state/provider_scope.h"
#include "support/campaign_rows.h"
#include "ui/shell/main_shell.h"
#include "ui/shell/resizer_handle.h"
#include "ui/sidebar/folder_tree_model.h"
#include "ui/sidebar/folder_tree_view.h"
#include "ui/sidebar/sidebar_widget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Runs the main shell over the fixture's services and checks how navigation, stored preferences,
// timed work and the scheduler's dialogs act on one another. The tests change the navigation state
// or send mouse events, then read the shell's screens, sidebar and width. Whatever the shell does
// from the event loop is awaited with qWaitFor, while effects expected at once are checked without
// a wait. The preferences singleton is shared by the process, so it is cleared before and after
// each test.
class MainShellTest : public ::testing::Test
{
protected:
    // Members are built before this body runs, so the clearing comes after StartedScope has waited
    // for the start-up and also drops anything stored by then.
    MainShellTest() { PreferencesService::instance().clear(); }
    ~MainShellTest() override { PreferencesService::instance().clear(); }

    NavigationNotifier &navigation() { return scope.read(navigationProvider); }
    std::optional<qint64> selected() { return navigation().state().selectedFolderId; }
    // While no folders are loaded valueOr() gives an empty list, on which first() must not be
    // called: use this only when a folder exists.
    qint64 firstFolder() { return *scope.read(foldersProvider).state().valueOr({}).first().id; }

    ShellFixture fixture;
    // Declared after the fixture, so it is built when the services exist and destroyed before
    // them.
    StartedScope scope;
};

}

TEST_F(MainShellTest, opensOnTheContactsScreenAndSelectsTheFirstFolder)
{
    MainShell shell(scope, fixture.context);
    EXPECT_EQ(shell.screens()->currentIndex(), MainShell::screenIndex(AppView::contacts));
    ASSERT_FALSE(scope.read(foldersProvider).state().valueOr({}).isEmpty()) << "the sample folders";
    // After the first frame.
    EXPECT_EQ(selected(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == std::optional<qint64>(firstFolder()); }));
    EXPECT_EQ(shell.screens()->count(), 3);
}

TEST_F(MainShellTest, navigationKeepsOrDropsTheFolderAsTheScreensRequire)
{
    MainShell shell(scope, fixture.context);
    // The automatic first selection has to be over before the test makes its own, or it could
    // arrive later and overwrite one of them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected().has_value(); }));
    const qint64 first = firstFolder();
    const qint64 other = first + 1000; // any id will do: the rules do not look the folder up
    // Kept to compare by address further down: the same widget must come back after the screen was
    // hidden.
    QWidget *designer = shell.screens()->widget(MainShell::screenIndex(AppView::messageBuilder));

    navigation().navigateTo(AppView::campaigns);
    // Selecting a folder from another screen also brings the contacts screen back, so view and
    // folder change together.
    navigation().selectFolder(other);
    EXPECT_EQ(navigation().state(), (NavigationState{AppView::contacts, other}));
    EXPECT_EQ(shell.screens()->currentIndex(), MainShell::screenIndex(AppView::contacts));

    navigation().navigateTo(AppView::contacts);
    EXPECT_EQ(selected(), other) << "the contacts screen keeps its folder";

    navigation().navigateTo(AppView::campaigns);
    EXPECT_EQ(navigation().state(), (NavigationState{AppView::campaigns, std::nullopt}));
    EXPECT_EQ(shell.screens()->currentIndex(), MainShell::screenIndex(AppView::campaigns));
    // Back on the contacts screen the first folder is selected, not the one left behind.
    navigation().navigateTo(AppView::contacts);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == std::optional<qint64>(first); }));

    navigation().navigateTo(AppView::messageBuilder);
    EXPECT_EQ(shell.screens()->currentWidget(), designer);
    navigation().navigateTo(AppView::contacts);
    navigation().navigateTo(AppView::messageBuilder);
    EXPECT_EQ(shell.screens()->currentWidget(), designer) << "the hidden screens stay alive";

    // A deleted folder: the selection is dropped, and the first folder takes its place.
    navigation().selectFolder(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return selected() == std::optional<qint64>(first); }));
}

TEST_F(MainShellTest, withNoFoldersNothingIsSelectedUntilTheFirstOneIsMade)
{
    DbConnection &db = DbHelper::instance().database();
    // The rows go before the shell is made, so it has nothing to select. Only ids above 0 are
    // deleted.
    db.execute(QStringLiteral("DELETE FROM CA01_CARTELLE WHERE CA01_ID > 0"));
    MainShell shell(scope, fixture.context);
    navigation().selectFolder(std::nullopt);
    // That nothing happens can only be checked after giving the event loop some time to do it.
    QTest::qWait(20);
    EXPECT_EQ(selected(), std::nullopt);
    scope.read(foldersProvider).addFolder(QStringLiteral("Clienti"));
    // No wait here: the new folder must already be selected when addFolder() returns.
    EXPECT_EQ(selected(), std::optional<qint64>(firstFolder()));
}

TEST_F(MainShellTest, theSidebarWidthIsLoadedClampedAndDraggedWithinItsLimits)
{
    auto &prefs = PreferencesService::instance();
    // Widths are clamped to 200..450, and a missing one becomes 260: 120 loads as 200, 1000 as
    // 450, and 300 stays as it is.
    const struct
    {
        const char *name;
        std::optional<double> stored;
        double loaded;
    } rows[] = {
        {"missing", std::nullopt, 260}, {"too narrow", 120, 200}, {"too wide", 1000, 450}, {"in range", 300, 300},
    };
    for (const auto &row : rows) {
        prefs.clear();
        if (row.stored)
            prefs.setDouble(QStringLiteral("sidebar_width"), *row.stored);
        MainShell shell(scope, fixture.context);
        EXPECT_EQ(shell.sidebarWidth(), row.loaded) << row.name;
        // Clamping affects only the width in use: with 120 stored the shell is 200 wide, and the
        // preference still reads 120.
        EXPECT_EQ(prefs.getDouble(QStringLiteral("sidebar_width")), row.stored) << row.name << ": nothing written back";
    }
    prefs.setString(QStringLiteral("sidebar_width"), QStringLiteral("largo"));
    EXPECT_EQ(MainShell(scope, fixture.context).sidebarWidth(), 260) << "not a number";

    prefs.setDouble(QStringLiteral("sidebar_width"), 400);
    MainShell shell(scope, fixture.context);
    shell.resize(1280, 800);
    shell.show();
    ResizerHandle *handle = shell.resizer();
    // The handle is 6 pixels wide and centred on the sidebar's edge: 400 - 3 = 397.
    EXPECT_EQ(handle->geometry(), QRect(397, 0, 6, 800));
    EXPECT_EQ(shell.sidebar()->width(), 400);
    // A drag of 100 pixels to the right, in two moves; each move is stored at once.
    const QPointF start = handle->mapToGlobal(QPointF(3, 300));
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(3, 300));
    // Moves are given in global coordinates because the handle travels with the edge it drags. The
    // local position is worked out again for each event, from where the handle is by then.
    const auto moveTo = [handle](const QPointF &global) {
        QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(handle, &move);
    };
    moveTo(start + QPointF(30, 0));
    EXPECT_EQ(prefs.getDouble(QStringLiteral("sidebar_width")), 430);
    // Offsets count from the press, not from the previous move: 400 + 100 = 500, which is cut to
    // 450.
    moveTo(start + QPointF(100, 0));
    EXPECT_EQ(shell.sidebarWidth(), 450);
    EXPECT_EQ(prefs.getDouble(QStringLiteral("sidebar_width")), 450);
    EXPECT_EQ(shell.sidebar()->width(), 450);
    EXPECT_EQ(handle->x(), 447);
    QTest::mouseRelease(handle, Qt::LeftButton);

    // 450 - 300 = 150, which is raised to the lower limit of 200.
    shell.dragSidebar(-300);
    EXPECT_EQ(shell.sidebarWidth(), 200);
    EXPECT_EQ(prefs.getDouble(QStringLiteral("sidebar_width")), 200);
}

TEST_F(MainShellTest, theShellHoldsTheTimedWorkWhileItLives)
{
    {
        MainShell shell(scope, fixture.context);
        // The fixture's callback appends an entry each time the timed work is switched, so a
        // single true means it was started once.
        EXPECT_EQ(fixture.switched, QList<bool>{true});
        EXPECT_TRUE(fixture.manager.isStarted());
        EXPECT_TRUE(fixture.scheduler.isRunning());
        // A new shell made before the old one goes (a change of language) keeps everything running.
        auto next = std::make_unique<MainShell>(scope, fixture.context);
        // A second holder does not switch the work on again. At the end of the block next is
        // destroyed before shell, and the two departures together add a single false.
        EXPECT_EQ(fixture.switched, QList<bool>{true});
    }
    // (the second shell went with the block too)
    EXPECT_EQ(fixture.switched, (QList<bool>{true, false}));
    EXPECT_FALSE(fixture.manager.isStarted());
    EXPECT_FALSE(fixture.scheduler.isRunning());
}

TEST_F(MainShellTest, theSchedulersDialogsShowOneAtATimeFailuresFirst)
{
    using namespace CampaignRows;
    // Read afresh each time: the shell's first turn of the event loop runs the start-up, which
    // opens the database again.
    const auto db = []() -> DbConnection & { return DbHelper::instance().database(); };
    // Rows already in the table would change the counts that the recorded dialogs report.
    db().execute(QStringLiteral("DELETE FROM IN01_INVII"));
    const qint64 unverified = addAccount(db(), {.verified = 0});
    const qint64 verified = addAccount(db(), {});
    // Times come from the fake clock that the scheduler also uses, so what is due or late does not
    // depend on the real time.
    const QString now = IsoDates::toIso(fixture.clock.now());
    const QString longAgo = IsoDates::toIso(fixture.clock.now().addSecs(-5 * 3600));
    const auto waiting = [&](const QString &name, const QString &when, qint64 account) {
        addCampaign(db(), {.messageId = addMessage(db(), QStringLiteral("Oggetto"), QStringLiteral("<p>x</p>")),
                         .accountId = account,
                         .name = name,
                         .state = QStringLiteral("IN_ATTESA"),
                         .scheduledFor = when});
    };
    // The two campaigns due now use the unverified account and end as failures. The one five hours
    // late uses the verified account and is reported as overdue.
    waiting(QStringLiteral("Prima"), now, unverified);
    waiting(QStringLiteral("Seconda"), now, unverified);
    waiting(QStringLiteral("Scaduta"), longAgo, verified);
    MainShell shell(scope, fixture.context);
    RecordingShellDialogs &dialogs = fixture.dialogs;

    // The recorded dialog stays open until closeDialog(), yet this wait returns: a check does not
    // wait for the user to close what it reports.
    QCoro::waitFor(fixture.scheduler.checkNow());
    // The overdue campaign is held back while the failures are on screen.
    EXPECT_EQ(dialogs.shown, QStringList{QStringLiteral("failures:2")});
    EXPECT_TRUE(shell.isSchedulerDialogOpen());
    dialogs.closeDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown == (QStringList{QStringLiteral("failures:2"), QStringLiteral("overdue:1")}); }));

    // A failure that comes while the overdue campaigns are shown waits for them to close.
    waiting(QStringLiteral("Terza"), IsoDates::toIso(fixture.clock.now()), unverified);
    QCoro::waitFor(fixture.scheduler.checkNow());
    // Still two entries: the new failure is queued, not shown over the open dialog.
    EXPECT_EQ(dialogs.shown.size(), 2);
    dialogs.closeDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.shown.size() == 3; }));
    // Only the new failure is counted; the two already shown do not come back.
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("failures:1"));
    dialogs.closeDialog();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shell.isSchedulerDialogOpen(); }));
    EXPECT_TRUE(fixture.scheduler.pendingFailures().isEmpty());
    EXPECT_TRUE(fixture.scheduler.pendingOverdue().isEmpty());
    // The database is shared by the process, so the campaigns are not left to later tests.
    db().execute(QStringLiteral("DELETE FROM IN01_INVII"));
}

TEST_F(MainShellTest, theSidebarTakesTheShellsWidthAndSelectsWhatIsClicked)
{
    PreferencesService::instance().setDouble(QStringLiteral("sidebar_width"), 300);
    // Starting on the campaigns screen makes the switch to contacts, caused by the click, visible.
    navigation().navigateTo(AppView::campaigns);
    MainShell shell(scope, fixture.context);
    shell.resize(1280, 800);
    shell.show();
    // The row's rectangle is needed for the click, so the window must be on screen and laid out
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shell));
    EXPECT_EQ(shell.sidebar()->width(), 300);
    // The trash, in the system pane: the contacts screen shows it.
    FolderTreeView *pane = shell.sidebar()->systemTree();
    QModelIndex trash;
    // The trash is found by its folder id, so the test does not depend on the order of the rows.
    for (int row = 0; row < pane->model()->rowCount(); ++row) {
        const QModelIndex index = pane->model()->index(row, 0);
        if (index.data(FolderTreeModel::FolderIdRole).toLongLong() == DbHelper::trashFolderId)
            trash = index;
    }
    ASSERT_TRUE(trash.isValid());
    QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, pane->visualRect(trash).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigation().state() == NavigationState{AppView::contacts, DbHelper::trashFolderId}; }));
    EXPECT_EQ(shell.screens()->currentIndex(), MainShell::screenIndex(AppView::contacts));
}
