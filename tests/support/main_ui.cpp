// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sanitizer_options.h"
#include "core/foundation/assets.h"
#include "core/services/app_services.h"
#include "support/test_env.h"
#include "ui/preview/mail_web_engine.h"

#include <QApplication>
#include <gtest/gtest.h>

// Runs the GoogleTest suite with a QApplication, which reads its platform from the environment as
// it is built, so that and the other process settings come first.
int main(int argc, char **argv)
{
    // gtest_discover_tests runs the binary without a display: offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnv::prepareProcess();
    Assets::setDirectory(TestEnv::assetsDir());
    MailWebEngine::prepareProcess(true);
    QApplication app(argc, argv);
    AppServices services;
    ::testing::InitGoogleTest(&argc, argv);
    // The result is kept so that the web engine shuts down while the services and the application
    // still exist.
    const int code = RUN_ALL_TESTS();
    MailWebEngine::shutdown();
    return code;
}
