// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_clock.h"

// Keeps a time that moves forward when the test says so: startTimer() stores a due time and
// callback in a list, and advanceTo() runs what has come due. The handle returned to the caller
// carries the entry's id and a guarded pointer, so destroying it cancels the entry, and a handle
// that outlives the clock does nothing.
class FakeTimer : public ClockTimer
{
public:
    FakeTimer(FakeClock *clock, quint64 id) : m_clock(clock), m_id(id) {}
    ~FakeTimer() override
    {
        if (m_clock)
            m_clock->cancel(m_id);
    }

private:
    QPointer<FakeClock> m_clock;
    quint64 m_id;
};

FakeClock::FakeClock(const QDateTime &start)
    : m_now(start.toLocalTime())
{
}

std::unique_ptr<ClockTimer> FakeClock::startTimer(std::chrono::milliseconds delay, std::function<void()> fire)
{
    const quint64 id = m_nextId++;
    m_timers.push_back({id, m_now.addMSecs(std::max<qint64>(delay.count(), 0)), std::move(fire)});
    return std::make_unique<FakeTimer>(this, id);
}

void FakeClock::cancel(quint64 id)
{
    m_timers.remove_if([id](const Entry &entry) { return entry.id == id; });
}

QDateTime FakeClock::nextDue() const
{
    QDateTime earliest;
    for (const Entry &entry : m_timers) {
        if (!earliest.isValid() || entry.due < earliest)
            earliest = entry.due;
    }
    return earliest;
}

void FakeClock::advanceTo(const QDateTime &instant)
{
    // The search starts afresh after each callback, since a callback may start or cancel timers.
    // With timers due at 10 and 20 ms, advancing to 15 fires the first at 10 and leaves the clock
    // at 15.
    for (;;) {
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
            // The strict comparison lets the timer started first win when two are due together.
            if (it->due <= instant && (next == m_timers.end() || it->due < next->due))
                next = it;
        }
        if (next == m_timers.end())
            break;
        if (next->due > m_now)
            m_now = next->due;
        // Out of the list before it runs: the callback may destroy its own handle.
        std::function<void()> fire = std::move(next->fire);
        m_timers.erase(next);
        fire();
    }
    if (instant > m_now)
        m_now = instant.toLocalTime();
}
