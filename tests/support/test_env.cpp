// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/test_env.h"

#include <QDir>

namespace TestEnv {

void prepareProcess()
{
    // Being static, the folder outlasts the tests and is removed at process exit; call this before
    // any code reads HOME.
    static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/corvane-test-home-XXXXXX"));
    qputenv("HOME", home.path().toUtf8());
}

QString assetsDir()
{
    return QStringLiteral(CORVANE_SOURCE_DIR "/assets");
}

QString fixturePath(const QString &name)
{
    return QStringLiteral(CORVANE_FIXTURES_DIR "/") + name;
}

}
