// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

// Names the contact field (an import-row key) that a column heading most likely holds, for
// headings in about thirty languages. The lookup tables are built once, on first use.
class ImportColumnMatcher
{
public:
    ImportColumnMatcher() = delete;

    // A whole heading known for a field, else the first field one of whose heading fragments
    // the heading contains; nothing when neither holds.
    static std::optional<QString> match(const QString &header);
    // Lower case, separators and marks dropped, accented Latin and Greek letters folded to
    // their plain letter (ß to ss); every other character kept as it is.
    static QString normalize(const QString &text);
};
