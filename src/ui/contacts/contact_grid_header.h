// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHeaderView>
#include <optional>

// The grid's header: bold labels with the sort arrow, the select-all box over the selection
// column, columns that move by dragging and resize at their right edge (the selection column
// does neither).
class ContactGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit ContactGridHeader(QWidget *parent = nullptr);

    void setAllSelected(bool all);
    bool allSelected() const { return m_allSelected; }
    void setSort(const std::optional<QString> &key, bool ascending);

Q_SIGNALS:
    void selectAllToggled(bool selected);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    QString keyAt(int logicalIndex) const;

    bool m_allSelected = false;
    std::optional<QString> m_sortKey;
    bool m_sortAscending = true;
};
