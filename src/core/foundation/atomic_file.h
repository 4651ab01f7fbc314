// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace AtomicFile {

// Writes the whole file through a temporary file beside it and a rename, so a failed write
// never leaves a half file under `path` and an existing file is replaced only by a complete
// one. Throws AppException with the file system's error text.
void write(const QString &path, const QByteArray &bytes);

}
