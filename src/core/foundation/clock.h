// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <chrono>
#include <functional>
#include <memory>

// A pending wake-up of a Clock. Destroying it before it fires cancels it.
class ClockTimer
{
public:
    virtual ~ClockTimer() = default;
};

// The time of day and waiting for it, behind one interface: pacing and scheduling read the time
// and wait only through a Clock, so tests run an hour of sending over a fake one at once.
class Clock
{
public:
    virtual ~Clock() = default;

    // The present instant, as local time.
    virtual QDateTime now() const = 0;
    // Calls `fire` once, on the event loop, when `delay` has passed.
    virtual std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire) = 0;

    // Completes once `delay` has passed; at once for a delay of zero or less.
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
    // Completes once the clock has reached `instant`; at once when it already has.
    QCoro::Task<> sleepUntil(const QDateTime &instant);

    // The machine's clock with precise timers.
    static Clock &system();
};
