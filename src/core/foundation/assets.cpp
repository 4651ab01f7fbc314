// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/assets.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// Turns names of shipped files into paths. The override lives in this one static string, which
// setDirectory writes and directory checks first; setting an empty path restores the normal
// lookup.
QString &overridden()
{
    static QString path;
    return path;
}

}

namespace Assets {

QString directory()
{
    if (!overridden().isEmpty())
        return overridden();
    const QString exeDir = QCoreApplication::applicationDirPath();
#ifdef Q_OS_MACOS
    const QString bundled = QDir::cleanPath(exeDir + QStringLiteral("/../Resources/assets"));
    // Without this folder, as when run outside a bundle, the lookup falls through to the one
    // beside the executable.
    if (QDir(bundled).exists())
        return bundled;
#endif
    return exeDir + QStringLiteral("/assets");
}

void setDirectory(const QString &path)
{
    overridden() = path;
}

QString path(const QString &relative)
{
    return directory() + QLatin1Char('/') + relative;
}

}
