// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Developer log: plain lines on standard error. No levels, no file.
namespace Log {

void dev(const QString &line);

// A secret shortened for a log line: its first four characters and an ellipsis.
QString redact(const QString &secret);

}
