// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// The result of an account's connection test, as the account models' copyWith takes it: an
// unset id or descErrore keeps the current value.
struct ConnectionTestChanges
{
    std::optional<qint64> id = {};
    std::optional<int> verificato = {};
    std::optional<QString> descErrore = {};
};
