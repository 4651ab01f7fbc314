// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/background_activity.h"

#include <utility>

// Counts live holds and pauses and calls the switch only when the outcome, at least one hold and
// no pause, changes.
BackgroundActivity::BackgroundActivity(Switch apply)
    : m_apply(std::move(apply))
{
}

void BackgroundActivity::update()
{
    const bool run = m_holds > 0 && m_pauses == 0;
    if (run == m_running)
        return;
    // Recorded before the switch is called, so a nested update() from inside it compares against
    // the new state.
    m_running = run;
    m_apply(run);
}

BackgroundActivity::Hold::Hold(BackgroundActivity *owner, bool pause)
    : m_owner(owner)
    , m_pause(pause)
{
    ++(pause ? m_owner->m_pauses : m_owner->m_holds);
    m_owner->update();
}

BackgroundActivity::Hold::Hold(Hold &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_pause(other.m_pause)
{
}

BackgroundActivity::Hold &BackgroundActivity::Hold::operator=(Hold &&other) noexcept
{
    if (this != &other) {
        // The claim already held is given back first; overwriting the pointer would leave its
        // count raised for good.
        release();
        m_owner = std::exchange(other.m_owner, nullptr);
        m_pause = other.m_pause;
    }
    return *this;
}

BackgroundActivity::Hold::~Hold()
{
    release();
}

void BackgroundActivity::Hold::release()
{
    if (!m_owner)
        return;
    // Clearing the pointer first makes a second release, or the destructor after a move, do
    // nothing.
    BackgroundActivity *owner = std::exchange(m_owner, nullptr);
    --(m_pause ? owner->m_pauses : owner->m_holds);
    owner->update();
}
