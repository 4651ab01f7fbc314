// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app_main.h"

// The placeholder window opens with its title and the event loop ends when it is closed.
TEST(MainWindow, opensTitledAndQuitsWhenClosed)
{
    QString seenTitle;
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<QMainWindow *>(w); window && window->isVisible()) {
                seenTitle = window->windowTitle();
                window->close();
            }
        }
    });
    EXPECT_EQ(corvane::runMainWindow(), 0);
    EXPECT_EQ(seenTitle, QStringLiteral("Corvane"));
}
