// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <functional>

// Runs a coroutine that a user's gesture started and that nobody awaits (a slot cannot). Whatever
// it throws becomes an error toast and a log line: it neither escapes into the event loop nor
// vanishes with the task. Screens start every asynchronous action this way.
void runUserAction(QCoro::Task<> action);
// The same for a gesture's synchronous work (a database read a chip starts, say).
void runUserAction(const std::function<void()> &action);
