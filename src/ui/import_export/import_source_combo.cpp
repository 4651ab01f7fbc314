// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_source_combo.h"

#include "core/integrations/integration_catalog.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/message_tool_parts.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Fills a combo box with the catalogue's sources and draws each one in the list with a category
// badge. The constructor stores name, icon, key, category and colour in the items; the delegate
// later reads category and colour back through two private roles, so both sides must agree on
// these. Measuring and painting share the same badge font and width, which keeps the room reserved
// for a badge equal to the room it is drawn in.
Glyph glyphOf(IntegrationIcon icon)
{
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // icon without a glyph. The return after the switch covers such a value at run time.
    switch (icon) {
    case IntegrationIcon::filePresent: return Glyph::filePresent;
    case IntegrationIcon::shoppingCart: return Glyph::shoppingCart;
    case IntegrationIcon::storefront: return Glyph::storefront;
    case IntegrationIcon::shoppingBag: return Glyph::shoppingBag;
    case IntegrationIcon::apartment: return Glyph::apartment;
    case IntegrationIcon::shoppingBasket: return Glyph::shoppingBasket;
    case IntegrationIcon::language: return Glyph::globe;
    case IntegrationIcon::hub: return Glyph::hub;
    case IntegrationIcon::trendingUp: return Glyph::trendingUp;
    case IntegrationIcon::cloud: return Glyph::cloud;
    case IntegrationIcon::business: return Glyph::building;
    case IntegrationIcon::markEmailUnread: return Glyph::mailUnread;
    case IntegrationIcon::receiptLong: return Glyph::receiptLong;
    case IntegrationIcon::accountBalanceWallet: return Glyph::wallet;
    case IntegrationIcon::settingsApplications: return Glyph::settingsApps;
    }
    return Glyph::document;
}

// Qt::UserRole itself is taken: addItem keeps the source's key there. The private roles therefore
// start one above it.
constexpr int categoryRole = Qt::UserRole + 1;
constexpr int brandRole = Qt::UserRole + 2;

// A source of the drop-down list: its icon and name, and its category as a small badge in the
// source's colour at the right.
class SourceItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), 36));
        // The 24 pixels cover the gaps around the badge: paint takes 16 of them, 8 on each side,
        // and 8 are left over for the name.
        size.setWidth(size.width() + badgeWidth(option, index) + 24);
        return size;
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem plain(option);
        const int badge = badgeWidth(option, index);
        // The standard item is painted in a narrower rectangle, so a long name is cut before the
        // badge. With a right edge of 299 and a badge of 60, the name's area ends at 223 and the
        // badge covers 231 to 290.
        plain.rect.setRight(option.rect.right() - badge - 16);
        QStyledItemDelegate::paint(painter, plain, index);
        const QColor brand = index.data(brandRole).value<QColor>();
        const QRect box(option.rect.right() - badge - 8, option.rect.center().y() - 10, badge, 20);
        // Pen, brush, font and render hint are changed below; the view uses the same painter for
        // the next items, so its state is put back at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Parts::tint(brand, 38));
        painter->drawRoundedRect(box, 6, 6);
        painter->setPen(brand);
        painter->setFont(badgeFont(option));
        painter->drawText(box, Qt::AlignCenter, index.data(categoryRole).toString());
        painter->restore();
    }

private:
    static QFont badgeFont(const QStyleOptionViewItem &option)
    {
        QFont font = Parts::resized(option.font, -2);
        font.setWeight(QFont::DemiBold);
        return font;
    }

    static int badgeWidth(const QStyleOptionViewItem &option, const QModelIndex &index)
    {
        // The 16 pixels are the padding, 8 on each side of the text. The width has to be measured
        // with the badge's own font, as the item's font is larger.
        return QFontMetrics(badgeFont(option)).horizontalAdvance(index.data(categoryRole).toString()) + 16;
    }
};

}

ImportSourceCombo::ImportSourceCombo(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("sourceCombo"));
    setItemDelegate(new SourceItemDelegate(this));
    setIconSize(QSize(20, 20));
    // The theme is looked up once, and the colours then stay in the items as they were at
    // construction.
    const bool dark = AppTheme::isDark(this);
    for (const IntegrationDefinition &source : IntegrationCatalog::all()) {
        const QColor brand = source.brandColorFor(dark);
        addItem(AppIcons::icon(glyphOf(source.icon), brand, 20), I18n::tr(source.name), source.key);
        // The item just added is the last one, so `count() - 1` is its row. Rows follow the
        // catalogue's order.
        setItemData(count() - 1, I18n::tr(source.category), categoryRole);
        setItemData(count() - 1, brand, brandRole);
    }
}
