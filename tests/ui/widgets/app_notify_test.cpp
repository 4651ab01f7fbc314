// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "ui/widgets/app_notify.h"

namespace {

// A shown main window registered as the toasts' host; no toast outlives a test.
class AppNotifyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(1000, 700);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        AppNotify::setHost(&window);
    }
    void TearDown() override { AppNotify::setHost(nullptr); }

    static QList<int> ids()
    {
        QList<int> result;
        for (const NotifyItem &item : AppNotify::items())
            result.append(item.id);
        return result;
    }
    static QList<NotifyCard *> cards()
    {
        auto *host = qobject_cast<NotifyHost *>(AppNotify::overlay());
        return host ? host->cards() : QList<NotifyCard *>();
    }
    static NotifyCard *card(int id)
    {
        for (NotifyCard *c : cards())
            if (c->toastId() == id)
                return c;
        return nullptr;
    }
    static bool waitUntilGone(int id, int ms = 1500)
    {
        return QTest::qWaitFor([id] { return !ids().contains(id); }, ms);
    }
    // A real click through the window system, which honours modality (unlike a direct send).
    static void clickThroughWindow(QWidget *target)
    {
        QWidget *top = target->window();
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, target->mapTo(top, target->rect().center()));
    }

    QMainWindow window;
};

}

// Without a host window a toast is dropped and uses no id.
TEST_F(AppNotifyTest, toastWithoutHostIsDroppedWithoutUsingAnId)
{
    AppNotify::success(QStringLiteral("first"));
    const int first = ids().constLast();
    AppNotify::setHost(nullptr);
    AppNotify::error(QStringLiteral("lost"));
    EXPECT_TRUE(AppNotify::items().isEmpty());
    EXPECT_EQ(AppNotify::overlay(), nullptr);
    AppNotify::setHost(&window);
    AppNotify::warning(QStringLiteral("next"));
    EXPECT_EQ(ids(), QList<int>{first + 1});
}

// A sixth toast drops the oldest at once; the five newest stay in order, newest at the bottom.
TEST_F(AppNotifyTest, sixthToastDropsTheOldestAndKeepsOrder)
{
    for (int i = 0; i < 6; ++i)
        AppNotify::success(QStringLiteral("toast %1").arg(i));
    const QList<int> shown = ids();
    ASSERT_EQ(shown.size(), 5);
    EXPECT_EQ(AppNotify::items().constFirst().message, QStringLiteral("toast 1"));
    EXPECT_EQ(AppNotify::items().constLast().message, QStringLiteral("toast 5"));
    for (int i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], shown[i - 1] + 1);

    const QList<NotifyCard *> stack = cards();
    ASSERT_EQ(stack.size(), 5);
    for (int i = 0; i < stack.size(); ++i) {
        EXPECT_EQ(stack[i]->toastId(), shown[i]);
        if (i > 0) {
            EXPECT_GT(stack[i]->y(), stack[i - 1]->y()) << "newer cards sit lower";
        }
    }
    // The column hugs the bottom-right corner of the window.
    QWidget *host = AppNotify::overlay();
    const QRect windowRect(window.mapToGlobal(QPoint(0, 0)), window.size());
    EXPECT_EQ(host->geometry().right(), windowRect.right());
    EXPECT_NEAR(host->geometry().bottom(), windowRect.bottom() - 16 + 12, 1);
}

// Hovering stops the countdown; leaving starts a fresh five seconds.
TEST_F(AppNotifyTest, hoverPausesTheCountdownAndLeavingRestartsIt)
{
    AppNotify::error(QStringLiteral("Errore"));
    NotifyCard *c = card(ids().constLast());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isCountingDown());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(c, &enter);
    EXPECT_FALSE(c->isCountingDown());
    QTest::qWait(300);
    EXPECT_FALSE(c->isCountingDown());
    EXPECT_EQ(AppNotify::items().size(), 1);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(c, &leave);
    EXPECT_TRUE(c->isCountingDown());
    auto *timer = c->findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_GT(timer->remainingTime(), 4800);
}

// An unhovered success toast closes itself after five seconds, then leaves no overlay.
TEST_F(AppNotifyTest, successToastClosesAfterFiveSecondsAndTheOverlayGoes)
{
    QElapsedTimer clock;
    clock.start();
    AppNotify::success(QStringLiteral("Salvato"));
    const int id = ids().constLast();
    QTest::qWait(4700);
    EXPECT_TRUE(ids().contains(id)) << "still on screen before five seconds";
    ASSERT_TRUE(waitUntilGone(id, 2000));
    EXPECT_GE(clock.elapsed(), 5000 + 220 - 10) << "five seconds, then the closing animation";
    EXPECT_TRUE(QTest::qWaitFor([] { return AppNotify::overlay() == nullptr; }, 500));

    AppNotify::warning(QStringLiteral("again"));
    EXPECT_NE(AppNotify::overlay(), nullptr);
}

// The info toast does not count down; its action runs the callback once and closes it.
TEST_F(AppNotifyTest, infoToastStaysUntilItsActionIsPressed)
{
    int runs = 0;
    AppNotify::info(QStringLiteral("Nuova versione"), QStringLiteral("Scarica"), [&runs] { ++runs; });
    const int id = ids().constLast();
    NotifyCard *c = card(id);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->isCountingDown());
    EXPECT_FALSE(AppNotify::items().constLast().duration.has_value());

    auto *action = c->findChild<QPushButton *>(QStringLiteral("notifyAction"));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Scarica"));
    QTest::mouseClick(action, Qt::LeftButton);
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(waitUntilGone(id));
}

// Two quick presses of the close button close the toast once: its neighbour stays.
TEST_F(AppNotifyTest, closeButtonPressedTwiceClosesOnce)
{
    AppNotify::info(QStringLiteral("first"), QStringLiteral("Ok"), {});
    AppNotify::info(QStringLiteral("second"), QStringLiteral("Ok"), {});
    const QList<int> before = ids();
    auto *close = card(before[0])->findChild<QToolButton *>(QStringLiteral("notifyClose"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitUntilGone(before[0]));
    QTest::qWait(300);
    EXPECT_EQ(ids(), QList<int>{before[1]});
}

// Toasts stay usable while a modal dialog is open, whether they came before or after it.
TEST_F(AppNotifyTest, toastsStayClickableAboveAModalDialog)
{
    int runs = 0;
    AppNotify::info(QStringLiteral("before"), QStringLiteral("Apri"), [&runs] { ++runs; });
    QDialog dialog(&window);
    dialog.resize(300, 200);
    dialog.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    AppNotify::info(QStringLiteral("after"), QStringLiteral("Apri"), [&runs] { runs += 10; });
    QTest::qWait(50);

    for (NotifyCard *c : cards()) {
        auto *action = c->findChild<QPushButton *>(QStringLiteral("notifyAction"));
        clickThroughWindow(action);
    }
    EXPECT_EQ(runs, 11);

    // Closing the dialog hands the toasts back to the main window instead of taking them down.
    AppNotify::warning(QStringLiteral("still here"));
    dialog.close();
    QTest::qWait(50);
    ASSERT_NE(AppNotify::overlay(), nullptr);
    EXPECT_EQ(AppNotify::overlay()->parentWidget(), &window);
    EXPECT_TRUE(AppNotify::overlay()->isVisible());
}

// A message is shown as plain text, markup and all.
TEST_F(AppNotifyTest, messageIsShownAsPlainText)
{
    AppNotify::error(QStringLiteral("<b>Server</b> error & <a href='x'>link</a>"));
    auto *label = card(ids().constLast())->findChild<QLabel *>(QStringLiteral("notifyMessage"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), QStringLiteral("<b>Server</b> error & <a href='x'>link</a>"));
}
