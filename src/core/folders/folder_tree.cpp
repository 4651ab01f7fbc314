// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/folders/folder_tree.h"

// Indexes one list of folders by row number, so that questions about parents and children need no
// scan of the list. The constructor records the row of each id, the child rows of each parent id
// and the rows without a parent. The walks behind the drop check, the parent choices and the
// visible row count all go through childRows. Rows stay valid because the list is not changed
// after construction.
FolderTree::FolderTree(QList<FolderModel> folders)
    : m_folders(std::move(folders))
{
    m_rowById.reserve(m_folders.size());
    for (int row = 0; row < m_folders.size(); ++row) {
        const FolderModel &folder = m_folders.at(row);
        // When an id occurs twice the later row wins here, while both rows stay in their parents'
        // child lists.
        if (folder.id)
            m_rowById.insert(*folder.id, row);
        if (folder.idPadre)
            m_children[*folder.idPadre].append(row);
        else
            m_roots.append(row);
    }
}

const QList<int> &FolderTree::childRows(std::optional<qint64> parentId) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const QList<int> none;
    if (!parentId)
        return m_roots;
    const auto it = m_children.constFind(*parentId);
    return it == m_children.cend() ? none : *it;
}

const FolderModel *FolderTree::find(qint64 folderId) const
{
    const auto it = m_rowById.constFind(folderId);
    return it == m_rowById.cend() ? nullptr : &m_folders.at(*it);
}

QSet<qint64> FolderTree::descendantIds(qint64 folderId) const
{
    QSet<qint64> found;
    QList<qint64> pending{folderId};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeLast();
        for (int row : childRows(parent)) {
            const std::optional<qint64> id = m_folders.at(row).id;
            // Skipping the start id and the ids already found ends the walk on a cycle: with 1
            // under 2 and 2 under 1, descendantIds(1) gives just 2.
            if (id && *id != folderId && !found.contains(*id)) {
                found.insert(*id);
                pending.append(*id);
            }
        }
    }
    return found;
}

bool FolderTree::canDropOnFolder(const FolderModel &dragged, qint64 target) const
{
    if (!dragged.id || target == *dragged.id || dragged.idPadre == target)
        return false;
    return !descendantIds(*dragged.id).contains(target);
}

QList<FolderModel> FolderTree::parentCandidates(std::optional<qint64> folderId) const
{
    // With no folder given the walk starts at -1, so only a folder with that id, or one below it,
    // would be left out.
    const qint64 start = folderId.value_or(-1);
    const QSet<qint64> excluded = descendantIds(start) + QSet<qint64>{start};
    QList<FolderModel> candidates;
    for (const FolderModel &folder : m_folders)
        if (folder.id && !excluded.contains(*folder.id))
            candidates.append(folder);
    return candidates;
}

int FolderTree::visibleRowsBelow(qint64 parentId, const QSet<qint64> &collapsed) const
{
    // Depth first over an explicit stack; `seen` keeps a damaged, cyclic file from looping.
    int rows = 0;
    QSet<qint64> seen{parentId};
    QList<qint64> pending{parentId};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeLast();
        // The row of a collapsed folder was counted with its parent's children; only what lies
        // below it is skipped. A collapsed parentId therefore gives 0.
        if (collapsed.contains(parent))
            continue;
        for (int row : childRows(parent)) {
            // Counted before the id is looked at, since a folder without an id still takes up a
            // row.
            ++rows;
            const std::optional<qint64> id = m_folders.at(row).id;
            if (id && !seen.contains(*id)) {
                seen.insert(*id);
                pending.append(*id);
            }
        }
    }
    return rows;
}
