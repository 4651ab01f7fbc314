// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTimer>
#include <QTest>
#include <gtest/gtest.h>

using corvane::MainWindow;

TEST(MainWindow, staysHiddenUntilShown)
{
    MainWindow window;
    EXPECT_FALSE(window.isVisible());
    // The size is already set at construction, before the window is first shown.
    EXPECT_EQ(window.size(), QSize(1280, 800));
}

TEST(MainWindow, closeRequestsGoToTheHandlerWhilePreventCloseIsOn)
{
    MainWindow window;
    int requests = 0;
    window.setCloseHandler([&] { ++requests; });
    window.setPreventClose(true);
    window.show();

    // close() returns false when the close event is refused, and the window stays on screen.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(requests, 1, 2000);
    // The short extra wait would reveal a second call for the same request.
    QTest::qWait(50);
    EXPECT_EQ(requests, 1);

    // Ctrl+Q is a close request as well.
    window.activateWindow();
    // The shortcut is sent only once the window is active, since shortcuts depend on the active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(requests, 2, 2000);
    EXPECT_TRUE(window.isVisible());

    window.setPreventClose(false);
    EXPECT_TRUE(window.close());
    // With the guard off the window closes without asking the handler, so the count stays at 2.
    EXPECT_EQ(requests, 2);
}

TEST(MainWindow, quitBeforeTheWindowWasShownEndsAtOnce)
{
    MainWindow window;
    int requests = 0;
    window.setCloseHandler([&] { ++requests; });
    window.setPreventClose(true);
    // A zero timer fires only once the event loop runs, so the request arrives inside exec().
    QTimer::singleShot(0, &window, &MainWindow::requestQuit);
    // Safety net: a hanging loop would otherwise block the suite.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    // The code tells the two endings apart: 0 is the requested quit, 1 the safety net.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(requests, 0);
}

TEST(MainWindow, exitProcessEndsTheEventLoopWithTheCode)
{
    MainWindow window;
    QTimer::singleShot(0, [&] { window.exitProcess(0); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QApplication::exec(), 0);
}
