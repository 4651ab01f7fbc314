// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QStyledItemDelegate>

// The template picker's grid: as many columns as the width holds, cells at most 230 wide and
// 16 apart, each cell 0.66 times as wide as it is tall, filling the width. It shows a model of
// TemplateListModel's roles and reports the gestures on its cells.
class TemplateGridView : public QAbstractItemView
{
    Q_OBJECT
public:
    static constexpr int maxCellWidth = 230;
    static constexpr int cellGap = 16;
    static constexpr double cellAspect = 0.66; // width / height
    static constexpr int footerHeight = 52;

    // The parts of a cell that answer the pointer.
    enum class Part { none, cell, more, zoom };

    explicit TemplateGridView(QWidget *parent = nullptr);

    int columns() const { return m_columns; }
    QSize cellSize() const { return m_cell; }
    // Where a part of a cell is, in viewport coordinates.
    QRect partRect(const QModelIndex &index, Part part) const;
    QModelIndex hoveredIndex() const { return m_hovered; }
    Part hoveredPart() const { return m_hoveredPart; }

    void setModel(QAbstractItemModel *model) override;
    QRect visualRect(const QModelIndex &index) const override;
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint &point) const override;

Q_SIGNALS:
    void cellClicked(const QModelIndex &index);
    void cellDoubleClicked(const QModelIndex &index);
    void previewRequested(const QModelIndex &index);
    // The "more" button of a cell; `anchor` is the global point the menu drops from.
    void menuRequested(const QModelIndex &index, const QPoint &anchor);
    // The rows on screen changed (scrolling, resizing, a new list): their pictures are wanted.
    void visibleRowsChanged(int first, int last);

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex &) const override { return false; }
    void setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    std::pair<QModelIndex, Part> hit(const QPoint &point) const;
    void setHovered(const QModelIndex &index, Part part);
    void reportVisibleRows();
    void listChanged();

    int m_columns = 1;
    QSize m_cell{maxCellWidth, int(maxCellWidth / cellAspect)};
    QPersistentModelIndex m_hovered;
    Part m_hoveredPart = Part::none;
    std::pair<int, int> m_reported{-1, -1};
};

// Draws one template cell: the picture scaled to the cell's width above a strip with the
// name, the category and the "more" button; the outline shows selection and hover, and a
// hovered cell shows its zoom button.
class TemplateCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
