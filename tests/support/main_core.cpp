// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/sanitizer_options.h"
#include "core/foundation/assets.h"
#include "core/services/app_services.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Runs the GoogleTest suite with a QCoreApplication, after preparing the process and the assets
// directory and with one AppServices alive throughout.
int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    Assets::setDirectory(TestEnv::assetsDir());
    QCoreApplication app(argc, argv);
    AppServices services;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
