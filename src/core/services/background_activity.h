// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

// The timed work of the running application, the background services and the campaign
// scheduler, switched as one. It runs while a main shell holds it and no database swap pauses
// it. A change of language builds the new shell before the old one goes, so the holds overlap
// and the timers never stop on the way.
class BackgroundActivity
{
public:
    // Called with true to start everything, false to stop it.
    using Switch = std::function<void(bool on)>;

    explicit BackgroundActivity(Switch apply);
    BackgroundActivity(const BackgroundActivity &) = delete;
    BackgroundActivity &operator=(const BackgroundActivity &) = delete;

    // Keeps the activity running (a hold) or still (a pause) for as long as it lives.
    class Hold
    {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept;
        Hold &operator=(Hold &&other) noexcept;
        ~Hold();

    private:
        friend class BackgroundActivity;
        Hold(BackgroundActivity *owner, bool pause);
        void release();

        BackgroundActivity *m_owner = nullptr;
        bool m_pause = false;
    };

    [[nodiscard]] Hold hold() { return Hold(this, false); }
    [[nodiscard]] Hold pause() { return Hold(this, true); }
    bool isRunning() const { return m_running; }

private:
    void update();

    Switch m_apply;
    int m_holds = 0;
    int m_pauses = 0;
    bool m_running = false;
};
