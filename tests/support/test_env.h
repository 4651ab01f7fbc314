// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace TestEnv {

// Points HOME at a fresh temporary folder for the whole test process, so that no test
// touches the developer's own application folder.
void prepareProcess();

// The source tree's assets folder and the tests' fixtures folder.
QString assetsDir();
QString fixturePath(const QString &name);

}
