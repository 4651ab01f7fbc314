// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

// Entry point of the application library: creates the application object, opens the main
// window and runs the event loop. Returns the process exit code.
int appMain(int argc, char *argv[]);

// Opens the main window and runs the event loop of an existing application object.
int runMainWindow();

}
