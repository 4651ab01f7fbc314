// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "core/l10n/i18n.h"
#include "ui/widgets/language_selector.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>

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

// The language drop-down of the window switches every text at once.
TEST(MainWindow, languageDropDownSwitchesTheTextsAtOnce)
{
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
    QString before, after;
    QTimer::singleShot(0, [&] {
        QMainWindow *window = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *candidate = qobject_cast<QMainWindow *>(w); candidate && candidate->isVisible())
                window = candidate;
        }
        ASSERT_NE(window, nullptr);
        auto *selector = window->findChild<LanguageSelector *>(QStringLiteral("languageSelector"));
        ASSERT_NE(selector, nullptr);
        before = qobject_cast<QLabel *>(window->centralWidget())->text();
        QTimer::singleShot(50, [selector] {
            QListWidget *list = selector->languageList();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        });
        QTest::mouseClick(selector, Qt::LeftButton);
        after = qobject_cast<QLabel *>(window->centralWidget())->text();
        window->close();
    });
    EXPECT_EQ(corvane::runMainWindow(), 0);
    EXPECT_EQ(before, QStringLiteral("Benvenuto in Corvane"));
    EXPECT_EQ(after, QStringLiteral("Welcome to Corvane"));
    I18n::instance().load(*AppLanguages::byCode(QStringLiteral("it")));
}
