// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/log.h"

#include <cstdio>

namespace Log {

// Sends each line to standard error as UTF-8, flushed at once, and shortens secrets: one to four
// characters leave just an ellipsis.
void dev(const QString &line)
{
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

QString redact(const QString &secret)
{
    if (secret.size() <= 4)
        return secret.isEmpty() ? QString() : QStringLiteral("…");
    return secret.left(4) + QStringLiteral("…");
}

}
