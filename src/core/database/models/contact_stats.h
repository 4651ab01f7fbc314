// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <map>
#include <optional>

// The figures the contact store reports about folders and its bulk tools, as plain values that
// screens can hold without reaching the store.

// A nullable folder id: none stands for "no folder" or, where an operation says so, "every
// folder outside the trash and the block list".
using FolderId = std::optional<qint64>;

struct FolderContactStats
{
    int total = 0;
    int selected = 0;
    bool operator==(const FolderContactStats &) const = default;
};

struct BlockListCleaningStats
{
    int selectedCount = 0;
    int blockListMatches = 0;
    QStringList sampleEmails; // at most five
    bool operator==(const BlockListCleaningStats &) const = default;
};

struct CleanBlockListResult
{
    int deletedCount = 0;
    bool operator==(const CleanBlockListResult &) const = default;
};

struct FolderDuplicatesStats
{
    int duplicateEmails = 0;  // distinct addresses that occur more than once
    int duplicateRecords = 0; // surplus rows: occurrences minus one, summed over those addresses
    bool operator==(const FolderDuplicatesStats &) const = default;
};

struct SplitFolderResult
{
    int contactCount = 0;
    int folderCount = 0;
    bool operator==(const SplitFolderResult &) const = default;
};

// Per-folder counts; both the none key and 0 carry the contacts without a folder.
using FolderContactCounts = std::map<FolderId, FolderContactStats>;
