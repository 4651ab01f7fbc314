// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QAbstractTableModel>

// The first data rows of an import as a table: as many columns as the longest row, a missing
// cell shown empty. The column headings are drawn by the mapping strip, not by the table.
class ImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int maxRows = 10;

    using QAbstractTableModel::QAbstractTableModel;

    // The rows after the heading row when `skipHeading`, else from the first.
    void setRows(const ImportRows &rows, bool skipHeading);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    ImportRows m_rows;
    int m_columns = 0;
};
