// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/assets.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    TestEnv::prepareProcess();
    Assets::setDirectory(TestEnv::assetsDir());
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
