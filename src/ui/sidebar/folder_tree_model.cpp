// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_tree_model.h"

#include "core/l10n/i18n.h"

#include <QColor>
#include <QMimeData>
#include <map>

namespace {
// These ids are negative, and childCount relies on that to treat the rows as leaves. The
// subscriptions id comes from FolderTree and is excepted there.
constexpr qint64 trashId = -1;
constexpr qint64 blockListId = -3;
constexpr qint64 removalsId = -4;

// With a 64-bit quintptr, -1 is stored as the largest unsigned value and fromInternal turns it
// back into -1, so system ids survive the trip through an index.
quintptr toInternal(qint64 id) { return quintptr(id); }
qint64 fromInternal(quintptr id) { return qint64(id); }
}

FolderTreeModel::FolderTreeModel(Section section, QObject *parent)
    : QAbstractItemModel(parent)
    , m_section(section)
{
}

const QList<qint64> &FolderTreeModel::systemFolderIds()
{
    // The position here is the row number: trash 0, subscriptions 1, removals 2, block list 3.
    // childId and rebuildPositions both read this list, which keeps rows and parents in step.
    static const QList<qint64> ids{trashId, FolderTree::subscriptionsFolderId, removalsId, blockListId};
    return ids;
}

QString FolderTreeModel::systemFolderLabel(qint64 folderId)
{
    switch (folderId) {
    case trashId: return I18n::tr(QStringLiteral("Cestino"));
    case FolderTree::subscriptionsFolderId: return I18n::tr(QStringLiteral("Nuove Iscrizioni"));
    case removalsId: return I18n::tr(QStringLiteral("Nuove Rimozioni"));
    case blockListId: return I18n::tr(QStringLiteral("Block List"));
    default: return {};
    }
}

void FolderTreeModel::setFolders(const QList<FolderModel> &folders)
{
    // Tree and positions change inside one reset, because a view may ask for parents as soon as
    // endResetModel runs and parent() needs both to match. Counts and the selected id are kept
    // across the reset.
    beginResetModel();
    m_tree = FolderTree(folders);
    rebuildPositions();
    endResetModel();
}

void FolderTreeModel::rebuildPositions()
{
    m_rowInParent.clear();
    if (m_section == Section::systemFolders)
        for (int row = 0; row < systemFolderIds().size(); ++row)
            m_rowInParent.insert(systemFolderIds().at(row), row);
    // Positions under every parent; only those reachable from this section's roots are used.
    const QList<FolderModel> &list = m_tree.folders();
    // Keyed by the optional parent, none being the top level. A parent met for the first time
    // starts at 0.
    std::map<std::optional<qint64>, int> next;
    for (const FolderModel &folder : list) {
        if (!folder.id)
            continue;
        // Rows follow list order under a parent: 5 (top level), 7 (under 5) and 9 (top level) get
        // 0, 0 and 1. They have to agree with the order of childRows, since index() goes by that
        // and parent() by this map.
        int &position = next[folder.idPadre];
        m_rowInParent.insert(*folder.id, position++);
    }
}

void FolderTreeModel::setCounts(const FolderContactCounts &counts)
{
    m_counts = counts;
    // dataChanged covers siblings under one parent, so the walk sends a signal per group and then
    // descends into its rows. A std::function lets the lambda call itself; a node without rows
    // ends the branch.
    const std::function<void(const QModelIndex &)> touch = [&](const QModelIndex &parent) {
        const int rows = rowCount(parent);
        if (rows == 0)
            return;
        Q_EMIT dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {TotalRole, SelectedCountRole});
        for (int row = 0; row < rows; ++row)
            touch(index(row, 0, parent));
    };
    touch({});
}

void FolderTreeModel::setSelectedFolderId(std::optional<qint64> folderId)
{
    if (m_selected == folderId)
        return;
    // The new value is in place before the signals go out, since a view answers them by reading
    // IsSelectedRole, which data() compares with m_selected.
    const std::optional<qint64> previous = std::exchange(m_selected, folderId);
    for (const std::optional<qint64> &id : {previous, folderId}) {
        if (!id)
            continue;
        // A folder without a row in this section gives an invalid index and no signal, yet its id
        // is still remembered as the selection.
        const QModelIndex at = indexOfFolder(*id);
        if (at.isValid())
            Q_EMIT dataChanged(at, at, {IsSelectedRole});
    }
}

std::optional<qint64> FolderTreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return std::nullopt;
    return fromInternal(index.internalId());
}

int FolderTreeModel::childCount(std::optional<qint64> node) const
{
    if (m_section == Section::systemFolders) {
        if (!node)
            return int(systemFolderIds().size());
        // Trash, removals and block list stop here; subscriptions and ordinary folders go on to
        // the tree lookup.
        if (*node < 0 && *node != FolderTree::subscriptionsFolderId)
            return 0;
    }
    return int(m_tree.childRows(node).size());
}

qint64 FolderTreeModel::childId(std::optional<qint64> node, int row) const
{
    if (m_section == Section::systemFolders && !node)
        return systemFolderIds().at(row);
    // childRows gives positions in folders(), not ids, hence the two lookups. The row must be in
    // range; index() checks that before calling.
    return *m_tree.folders().at(m_tree.childRows(node).at(row)).id;
}

QModelIndex FolderTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= childCount(nodeOf(parent)))
        return {};
    return createIndex(row, 0, toInternal(childId(nodeOf(parent), row)));
}

QModelIndex FolderTreeModel::parent(const QModelIndex &child) const
{
    const std::optional<qint64> node = nodeOf(child);
    if (!node)
        return {};
    // A system row has no FolderModel, so like a folder without idPadre it sits at the top and has
    // no parent index.
    const FolderModel *folder = m_tree.find(*node);
    if (!folder || !folder->idPadre)
        return {};
    const qint64 parentId = *folder->idPadre;
    // The parent may be the subscriptions row, whose position 1 was entered by rebuildPositions
    // along with the other system ids.
    return createIndex(m_rowInParent.value(parentId), 0, toInternal(parentId));
}

QModelIndex FolderTreeModel::indexOfFolder(qint64 folderId) const
{
    // Walk up to this section's roots; a folder hanging elsewhere has no row here.
    QSet<qint64> seen{folderId};
    std::optional<qint64> up = folderId;
    while (true) {
        const FolderModel *folder = m_tree.find(*up);
        // The walk has left the folder list: that is a valid root for a system id in the system
        // pane, otherwise the folder or one of its ancestors is unknown.
        if (!folder) {
            const bool systemRoot = m_section == Section::systemFolders && systemFolderIds().contains(*up);
            if (!systemRoot)
                return {};
            break;
        }
        if (!folder->idPadre) {
            if (m_section != Section::userFolders)
                return {};
            break;
        }
        up = *folder->idPadre;
        // Parent links that form a loop, such as 4 under 6 and 6 under 4, would keep the walk
        // going forever; meeting an id again ends it without an index.
        if (seen.contains(*up))
            return {};
        seen.insert(*up);
    }
    return createIndex(m_rowInParent.value(folderId), 0, toInternal(folderId));
}

const FolderModel *FolderTreeModel::folderAt(const QModelIndex &index) const
{
    // Null for an invalid index and for system rows, which callers use as the test for an ordinary
    // folder. The pointer belongs to the current snapshot, so do not hold it across setFolders.
    const std::optional<qint64> node = nodeOf(index);
    return node ? m_tree.find(*node) : nullptr;
}

int FolderTreeModel::rowCount(const QModelIndex &parent) const
{
    // Children hang on column 0. The invalid root index has column -1 and passes.
    if (parent.column() > 0)
        return 0;
    return childCount(nodeOf(parent));
}

int FolderTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant FolderTreeModel::data(const QModelIndex &index, int role) const
{
    const std::optional<qint64> node = nodeOf(index);
    if (!node)
        return {};
    const FolderModel *folder = m_tree.find(*node);
    // Looked up on demand for the two count roles; a folder without an entry gets default stats.
    const auto stats = [&] {
        const auto it = m_counts.find(*node);
        return it == m_counts.end() ? FolderContactStats{} : it->second;
    };
    switch (role) {
    case Qt::DisplayRole:
        return folder ? folder->nome : systemFolderLabel(*node);
    case FolderIdRole:
        return *node;
    case IconKeyRole:
        return folder ? folder->icona : QString();
    case ColorRole: {
        const std::optional<QRgb> rgb = folder ? folder->displayColor() : std::nullopt;
        return rgb ? QColor::fromRgba(*rgb) : QColor();
    }
    case TotalRole:
        return stats().total;
    case SelectedCountRole:
        return stats().selected;
    case IsSelectedRole:
        return m_selected == *node;
    case IsSystemRole:
        return folder == nullptr;
    default:
        return {};
    }
}

Qt::ItemFlags FolderTreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return m_section == Section::userFolders ? Qt::ItemIsDropEnabled : Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (folderAt(index))
        flags |= Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    return flags;
}

QStringList FolderTreeModel::mimeTypes() const
{
    return {QString::fromLatin1(mimeType)};
}

QMimeData *FolderTreeModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.size() != 1 || !folderAt(indexes.first()))
        return nullptr;
    auto *data = new QMimeData;
    // The id travels as decimal text, so folder 42 becomes "42", which draggedFolder parses back.
    data->setData(QString::fromLatin1(mimeType), QByteArray::number(*folderAt(indexes.first())->id));
    return data;
}

std::optional<FolderModel> FolderTreeModel::draggedFolder(const QMimeData *data) const
{
    if (!data || !data->hasFormat(QString::fromLatin1(mimeType)))
        return std::nullopt;
    bool ok = false;
    const qint64 id = data->data(QString::fromLatin1(mimeType)).toLongLong(&ok);
    // The id is looked up in the current snapshot, so a folder that has gone from the list since
    // the drag began yields nothing.
    const FolderModel *folder = ok ? m_tree.find(id) : nullptr;
    return folder ? std::optional<FolderModel>(*folder) : std::nullopt;
}

bool FolderTreeModel::acceptsMove(const FolderModel &dragged, std::optional<qint64> parentId) const
{
    if (!parentId)
        return m_section == Section::userFolders && FolderTree::canDropOnRoot(dragged);
    // System rows take no drop; their sub-folders are ordinary folders.
    if (!m_tree.find(*parentId))
        return false;
    return m_tree.canDropOnFolder(dragged, *parentId);
}

std::optional<FolderTreeModel::DropTarget> FolderTreeModel::resolveDrop(const FolderModel &dragged,
                                                                        const QModelIndex &at) const
{
    if (!dragged.id || !at.isValid())
        return std::nullopt;
    // The whole chain is collected before any target is tried. Over a grandchild of the dragged
    // folder, an inner tile could otherwise accept before the walk reached the dragged folder
    // itself.
    QList<qint64> enclosing;
    for (QModelIndex up = at; up.isValid(); up = up.parent()) {
        const qint64 id = fromInternal(up.internalId());
        // Let go over its own tile, a folder stays where it is.
        if (id == *dragged.id)
            return std::nullopt;
        enclosing << id;
    }
    // Innermost first: over folder 3 inside folder 2 the list is 3, 2, and if 3 refuses while 2
    // accepts, the target is 2.
    for (qint64 id : enclosing)
        if (acceptsMove(dragged, id))
            return DropTarget{id};
    // A DropTarget without a parent means the top level, which differs from returning nothing, the
    // refusal.
    if (acceptsMove(dragged, std::nullopt))
        return DropTarget{std::nullopt};
    return std::nullopt;
}

bool FolderTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                      const QModelIndex &parent) const
{
    if (action != Qt::MoveAction)
        return false;
    const std::optional<FolderModel> dragged = draggedFolder(data);
    return dragged && resolveDrop(*dragged, parent).has_value();
}

bool FolderTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                   const QModelIndex &parent)
{
    // This check makes the dereferences below valid: the data holds a known folder with an id, and
    // a target exists. Row and column play no part; the parent index alone decides.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    Q_EMIT moveRequested(*draggedFolder(data)->id, resolveDrop(*draggedFolder(data), parent)->parentId);
    // False: the view must not remove the source row; the reloaded list moves it.
    return false;
}
