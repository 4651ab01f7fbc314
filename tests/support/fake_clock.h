// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/clock.h"

#include <QObject>
#include <QPointer>
#include <list>

// A clock that stands still until the test moves it. Timers fire, in order of their due time,
// only while advanceTo() passes them, each with the clock showing its due time.
class FakeClock : public QObject, public Clock
{
    Q_OBJECT
public:
    explicit FakeClock(const QDateTime &start);

    QDateTime now() const override { return m_now; }
    std::unique_ptr<ClockTimer> startTimer(std::chrono::milliseconds delay, std::function<void()> fire) override;

    // Fires every timer due up to `instant` (also timers that the fired ones start), then shows it.
    void advanceTo(const QDateTime &instant);
    void advance(std::chrono::milliseconds by) { advanceTo(m_now.addMSecs(by.count())); }

    int pendingTimers() const { return int(m_timers.size()); }
    // The earliest pending due time; invalid when nothing waits.
    QDateTime nextDue() const;

private:
    struct Entry
    {
        quint64 id;
        QDateTime due;
        std::function<void()> fire;
    };
    friend class FakeTimer;
    void cancel(quint64 id);

    QDateTime m_now;
    quint64 m_nextId = 1;
    std::list<Entry> m_timers; // in the order they were started
};
