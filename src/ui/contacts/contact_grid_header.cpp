// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_grid_header.h"

#include "core/contacts/contact_grid_columns.h"
#include "ui/contacts/check_box_painter.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace Columns = ContactGridColumns;

namespace {

constexpr int cellPadding = ContactGridView::cellPadding;

}

ContactGridHeader::ContactGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("contactGridHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    // Lets a column be dragged narrower than the minimum the style would impose.
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(false);
}

// Columns can be moved, so they are recognised by the model's key and not by position. Without a
// model the key is empty.
QString ContactGridHeader::keyAt(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, ContactGridModel::keyRole).toString() : QString();
}

// Only mirrors the selection for painting. A click on the box emits selectAllToggled and leaves
// m_allSelected alone, so the tick changes once this is called with the new state.
void ContactGridHeader::setAllSelected(bool all)
{
    if (all == m_allSelected)
        return;
    m_allSelected = all;
    viewport()->update();
}

void ContactGridHeader::setSort(const std::optional<QString> &key, bool ascending)
{
    // With no key no section matches in paintSection(), so no arrow is drawn.
    m_sortKey = key;
    m_sortAscending = ascending;
    viewport()->update();
}

QSize ContactGridHeader::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), ContactGridView::headerHeight);
}

void ContactGridHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    const QString key = keyAt(logicalIndex);
    painter->save();
    painter->fillRect(rect, AppTheme::subHeaderColor(this));
    painter->setPen(AppTheme::borderColor(this));
    painter->drawLine(rect.bottomLeft(), rect.bottomRight());
    if (key == Columns::selectKey) {
        CheckBoxPainter::draw(painter, CheckBoxPainter::boxIn(rect, cellPadding), m_allSelected ? Qt::Checked : Qt::Unchecked, this);
        painter->restore();
        return;
    }
    // The 10 pixels kept free on the right leave room for the resize handle, which starts 5 pixels
    // from the edge.
    QRect text = rect.adjusted(cellPadding, 0, -10, 0);
    if (m_sortKey == key) {
        const int size = 14;
        const QPixmap arrow = AppIcons::pixmap(m_sortAscending ? AppIcons::Glyph::arrowUpward : AppIcons::Glyph::arrowDownward,
                                               AppTheme::accentColor(), size, devicePixelRatioF());
        QFont bold = font();
        bold.setBold(true);
        const int labelWidth = QFontMetrics(bold).horizontalAdvance(model()->headerData(logicalIndex, Qt::Horizontal).toString());
        // The arrow follows the label, but stops at the right edge when the label is too long.
        // With text from 110 to 240, a label 60 wide puts it at 174; one 150 wide would give 264,
        // so it is held at 226 and the text ends at 222. The label is measured in bold because it
        // is painted in bold.
        const int arrowLeft = std::min(text.left() + labelWidth + 4, text.right() - size);
        painter->drawPixmap(arrowLeft, rect.center().y() - size / 2, arrow);
        text.setRight(arrowLeft - 4);
    }
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(AppTheme::color(AppColors::strongText, this));
    const QString label = model()->headerData(logicalIndex, Qt::Horizontal).toString();
    // The width is already reduced by the arrow, so a long label is cut with an ellipsis before
    // reaching it.
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(bold).elidedText(label, Qt::ElideRight, text.width()));
    // The resize handle: a thin bar at the right edge.
    QColor bar = AppTheme::color(AppColors::hint);
    bar.setAlphaF(0.5);
    painter->fillRect(QRectF(rect.right() - 5, rect.center().y() - 6, 1.5, 12), bar);
    painter->restore();
}

void ContactGridHeader::mousePressEvent(QMouseEvent *event)
{
    const int logical = logicalIndexAt(event->position().toPoint());
    // A press on the checkbox column never reaches QHeaderView, so it starts no sort click, move
    // or resize there; buttons other than the left one do nothing. A press outside the sections
    // gives -1 and goes to the base class.
    if (logical >= 0 && keyAt(logical) == Columns::selectKey) {
        if (event->button() == Qt::LeftButton)
            Q_EMIT selectAllToggled(!m_allSelected);
        return;
    }
    QHeaderView::mousePressEvent(event);
}
