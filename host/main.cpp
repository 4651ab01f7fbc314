// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop host: a thin executable that hands control to the application library.
#include "app/app_main.h"

int main(int argc, char *argv[])
{
    return corvane::appMain(argc, argv);
}
