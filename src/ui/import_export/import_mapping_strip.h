// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/import_export/import_rows.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QHBoxLayout;
class QLabel;

// The heading strip above the import preview: for each column a drop-down of the fields it can
// fill ("Ignora colonna" first, the address in bold) over the column's title. Columns are as
// wide as the preview's; the preview's horizontal scrolling moves the strip along.
class ImportMappingStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int columnWidth = 160;

    explicit ImportMappingStrip(QWidget *parent = nullptr);

    // One cell per title; the cells are rebuilt only when the titles change.
    void setColumns(const QStringList &titles);
    void setMapping(const ImportColumnMap &mapping);
    // The left edge of the visible part, in pixels (the preview body's horizontal offset).
    void setOffset(int offset);

    QComboBox *comboAt(int column) const { return m_combos.value(column); }
    QString titleAt(int column) const { return m_titles.value(column); }

Q_SIGNALS:
    void columnKeyChosen(int column, std::optional<QString> key);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_row;
    QHBoxLayout *m_layout;
    QStringList m_titles;
    QList<QWidget *> m_cells;
    QList<QComboBox *> m_combos;
    int m_offset = 0;
};
