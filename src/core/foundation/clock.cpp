// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/clock.h"

#include <QCoroSignal>
#include <QTimer>

namespace {

class SystemTimer : public ClockTimer
{
public:
    SystemTimer(std::chrono::milliseconds delay, std::function<void()> fire)
    {
        // A coarse timer may fire up to 5% early: an hourly window would reopen minutes early.
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, std::move(fire));
        m_timer.start(delay);
    }

private:
    QTimer m_timer;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<SystemTimer>(delay, std::move(fire));
    }
};

// What a sleeping coroutine waits on: the timer's callback emits it.
class Wake : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void fired();
};

}

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

QCoro::Task<> Clock::sleep(std::chrono::milliseconds delay)
{
    if (delay.count() <= 0)
        co_return;
    Wake wake;
    const auto timer = startTimer(delay, [&wake] { Q_EMIT wake.fired(); });
    co_await qCoro(&wake, &Wake::fired);
}

QCoro::Task<> Clock::sleepUntil(const QDateTime &instant)
{
    co_await sleep(std::chrono::milliseconds(now().msecsTo(instant)));
}

#include "clock.moc"
