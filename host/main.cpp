// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop host: creates the application and its main window, then hands both to the
// application library. The window stays hidden until the application has restored its size,
// position and title; Quit and the window manager's close go to the application's close handler.
#include "app/app_main.h"
#include "app/main_window.h"
#include "app/sanitizer_options.h"
#include "ui/preview/mail_web_engine.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The browser engine that draws e-mails is configured before the application exists.
    MailWebEngine::prepareProcess();
    QApplication app(argc, argv);
    corvane::MainWindow window;
    const int code = corvane::runApplication(window);
    MailWebEngine::shutdown();
    return code;
}
