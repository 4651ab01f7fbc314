// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_preview_model.h"

// Feeds the preview table from a copied slice of the rows, replaced as a whole between model reset
// calls.
void ImportPreviewModel::setRows(const ImportRows &rows, bool skipHeading)
{
    beginResetModel();
    // Counted on the full input before the cut, so a long row beyond the kept ten still widens the
    // table.
    m_columns = ImportCells::columnCount(rows);
    m_rows = rows.mid(skipHeading ? 1 : 0, maxRows);
    endResetModel();
}

int ImportPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant ImportPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    const ImportRow &row = m_rows.at(index.row());
    return index.column() < row.size() ? row.at(index.column()) : QString();
}
