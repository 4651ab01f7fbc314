// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_row_delegate.h"

#include "ui/sidebar/folder_tree_model.h"
#include "ui/sidebar/folder_look.h"
#include "ui/sidebar/folder_tree_view.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using AppIcons::Glyph;

// Paints one row of the folder tree from the model's roles, with the drag and drop state read from
// the view that owns the row. Painting goes from back to front: selection background, drop
// highlight, icon, counts, name and last the hover pencil, which covers what lies under it. The
// counts are measured before the name is drawn, because their width decides how much room the name
// gets. The row height is fixed, and the pixel offsets in the painting rely on it.
struct RowIcon
{
    Glyph glyph;
    QColor color;
};

RowIcon iconOf(const QModelIndex &index)
{
    // System rows take glyph and colour from their id and ignore the icon and colour roles; a
    // system id without a case of its own gets the block glyph.
    if (index.data(FolderTreeModel::IsSystemRole).toBool()) {
        switch (index.data(FolderTreeModel::FolderIdRole).toLongLong()) {
        case -1: return {Glyph::trash, QColor(AppColors::trashRow)};
        case -2: return {Glyph::personAdd, QColor(AppColors::subscriptionsRow)};
        case -4: return {Glyph::personRemove, QColor(AppColors::removalsRow)};
        default: return {Glyph::block, QColor(AppColors::blockListRow)};
        }
    }
    // A role without a colour converts to an invalid QColor, which selects the default below.
    const QColor own = index.data(FolderTreeModel::ColorRole).value<QColor>();
    return {FolderLook::glyphFor(index.data(FolderTreeModel::IconKeyRole).toString()),
            own.isValid() ? own : QColor(AppColors::folderDefaultIcon)};
}

}

QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
}

void FolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *context = option.widget;
    // Null when the delegate paints for another kind of widget; the row is then drawn without drag
    // and drop states.
    const auto *view = qobject_cast<const FolderTreeView *>(context);
    const qint64 id = index.data(FolderTreeModel::FolderIdRole).toLongLong();
    const bool selected = index.data(FolderTreeModel::IsSelectedRole).toBool();
    const bool folder = !index.data(FolderTreeModel::IsSystemRole).toBool();
    // 1 px of space under every 30 px row.
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    // Opacity, font, pen and render hint all change below; without the matching restore they would
    // leak into the next row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so the whole dragged row fades and not just its icon or text.
    if (view && view->draggedFolderId() == id)
        painter->setOpacity(0.35);

    QPainterPath background;
    // The 1 px inset at the sides leaves room for the outer half of the 2 px drop outline.
    background.addRoundedRect(QRectF(row).adjusted(1, 0.5, -1, -0.5), 6, 6);
    if (selected)
        painter->fillPath(background, AppTheme::sidebarSelectedColor(context));
    if (view && view->activeDropTarget() && view->activeDropTarget()->parentId == id) {
        // At 12 % the tint lets the selected background show through when the drop target is also
        // the selected row.
        QColor tint = AppTheme::accentColor();
        tint.setAlphaF(0.12);
        painter->fillPath(background, tint);
        painter->setPen(QPen(AppTheme::accentColor(), 2));
        painter->drawPath(background);
    }

    // 12 px insets at the sides; icon, 10 px, label, 8 px, counts.
    const RowIcon icon = iconOf(index);
    // The row is 29 px high here, so its centre is top + 14 and the icon covers top + 5 to top +
    // 24.
    const QRect iconRect(row.left() + 12, row.center().y() - 10 + 1, 20, 20);
    painter->drawPixmap(iconRect, AppIcons::pixmap(icon.glyph, icon.color, 20, painter->device()->devicePixelRatioF()));

    QFont font = option.font;
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    // Taken after the weight is set: the demi-bold digits of a selected row can be wider than the
    // normal ones.
    const QFontMetrics metrics(font);
    // The trailing space is part of the measured width and makes the gap between the two counts.
    const QString totalText = QStringLiteral("(%1) ").arg(index.data(FolderTreeModel::TotalRole).toInt());
    const QString chosenText = QStringLiteral("[%1]").arg(index.data(FolderTreeModel::SelectedCountRole).toInt());
    const int totalWidth = metrics.horizontalAdvance(totalText);
    const int chosenWidth = metrics.horizontalAdvance(chosenText);
    const int right = row.right() - 12;
    const QRect textBand(row.left(), row.top() + 1, row.width(), row.height());
    painter->setFont(font);
    painter->setPen(AppTheme::color(AppColors::folderTotalCount));
    painter->drawText(QRect(right - chosenWidth - totalWidth, textBand.top(), totalWidth, textBand.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, totalText);
    painter->setPen(AppTheme::color(AppColors::folderSelectedCount));
    painter->drawText(QRect(right - chosenWidth, textBand.top(), chosenWidth, textBand.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, chosenText);

    QFont labelFont = font;
    labelFont.setPixelSize(13);
    painter->setFont(labelFont);
    painter->setPen(selected ? AppTheme::color(AppColors::strongText, context) : AppTheme::color(AppColors::mutedText));
    const int labelLeft = iconRect.right() + 1 + 10;
    // In a row 200 px wide from x = 0, right is 187 and labelLeft is 42; with counts of 30 and 20
    // px the name gets 187 - 20 - 30 - 8 - 42 = 87 px.
    const QRect labelRect(labelLeft, textBand.top(), right - chosenWidth - totalWidth - 8 - labelLeft, textBand.height());
    painter->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(labelFont).elidedText(index.data().toString(), Qt::ElideRight, labelRect.width()));

    // The pencil over a hovered folder row, on a disc of the row's own background.
    if (folder && (option.state & QStyle::State_MouseOver) && !(view && view->draggedFolderId())) {
        // Built from the full option.rect, not from the row shortened by 1 px.
        const QRect pencil = FolderTreeView::pencilRect(option.rect);
        QPainterPath disc;
        disc.addEllipse(QRectF(pencil));
        painter->fillPath(disc, selected ? AppTheme::sidebarSelectedColor(context) : AppTheme::sidebarBackgroundColor(context));
        painter->drawPixmap(pencil.adjusted(3, 3, -3, -3),
                            AppIcons::pixmap(Glyph::pencil, AppTheme::color(AppColors::quietGlyph), 16,
                                             painter->device()->devicePixelRatioF()));
    }
    painter->restore();
}
