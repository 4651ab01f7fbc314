// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_row_delegate.h"

#include "ui/models/folder_tree_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

QSize FolderRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), rowHeight};
}

void FolderRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *context = option.widget;
    const bool selected = index.data(FolderTreeModel::IsSelectedRole).toBool();
    const QRect row = option.rect.adjusted(0, 0, 0, -1);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (selected) {
        QPainterPath background;
        background.addRoundedRect(row, 6, 6);
        painter->fillPath(background, AppTheme::sidebarSelectedColor(context));
    }

    // Until each icon key has its own glyph, every folder shows the open folder in its colour.
    QColor iconColor = index.data(FolderTreeModel::ColorRole).value<QColor>();
    if (!iconColor.isValid())
        iconColor = AppTheme::color(AppColors::folderDefaultIcon);
    const AppIcons::Glyph glyph = index.data(FolderTreeModel::IsSystemRole).toBool() ? AppIcons::Glyph::trash
                                                                                    : AppIcons::Glyph::folderOpen;
    const QRect iconRect(row.left() + 4, row.center().y() - 10, 20, 20);
    painter->drawPixmap(iconRect, AppIcons::pixmap(glyph, iconColor, 20, painter->device()->devicePixelRatioF()));

    QFont font = option.font;
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::DemiBold : QFont::Normal);
    const QFontMetrics metrics(font);
    const int total = index.data(FolderTreeModel::TotalRole).toInt();
    const int chosen = index.data(FolderTreeModel::SelectedCountRole).toInt();
    const QString totalText = QStringLiteral("(%1) ").arg(total);
    const QString chosenText = QStringLiteral("[%1]").arg(chosen);
    const int countsWidth = metrics.horizontalAdvance(totalText + chosenText);
    const int right = row.right() - 4;
    painter->setFont(font);
    painter->setPen(AppTheme::color(AppColors::folderTotalCount));
    painter->drawText(QRect(right - countsWidth, row.top(), countsWidth, row.height()), Qt::AlignVCenter | Qt::AlignLeft, totalText);
    painter->setPen(AppTheme::color(AppColors::folderSelectedCount));
    painter->drawText(QRect(right - metrics.horizontalAdvance(chosenText), row.top(), metrics.horizontalAdvance(chosenText), row.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, chosenText);

    QFont labelFont = font;
    labelFont.setPixelSize(13);
    painter->setFont(labelFont);
    painter->setPen(selected ? AppTheme::color(AppColors::strongText, context) : AppTheme::color(AppColors::mutedText));
    const QRect labelRect(iconRect.right() + 10, row.top(), right - countsWidth - 8 - (iconRect.right() + 10), row.height());
    painter->drawText(labelRect, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(labelFont).elidedText(index.data().toString(), Qt::ElideRight, labelRect.width()));
    painter->restore();
}
