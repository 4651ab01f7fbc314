// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

class MainWindow;

// Runs the application in `window`, which the host created hidden: the start-up sequence, then
// the event loop. Returns the process exit code.
int runApplication(MainWindow &window);

}
