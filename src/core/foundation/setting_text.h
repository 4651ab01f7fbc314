// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A text setting that replaces a built-in default: the stored value when it is a non-empty
// text, otherwise the fallback (also for a hand-edited value of another JSON type).
QString settingText(const char *key, const QString &fallback);
