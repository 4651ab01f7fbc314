// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <chrono>
#include <qcoro/qcorotimer.h>

// Lets the event loop run once between two chunks of a long operation, so the window redraws
// and its buttons answer.
inline QCoro::Task<> yieldToEventLoop()
{
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}
