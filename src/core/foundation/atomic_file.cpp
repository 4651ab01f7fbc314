// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/foundation/atomic_file.h"

#include "core/foundation/app_exception.h"

#include <QSaveFile>

// Writes through a QSaveFile, which puts the new content in place only on commit, and reports each
// failed step as an AppException.
void AtomicFile::write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppException(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        // Taken first because cancelWriting replaces the error text with its own.
        const QString error = file.errorString();
        file.cancelWriting();
        throw AppException(error);
    }
    if (!file.commit())
        throw AppException(file.errorString());
}
