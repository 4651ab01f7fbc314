// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/language_selector.h"

#include "core/l10n/i18n.h"
#include "core/state/locale_notifier.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/flag_images.h"

#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QWidgetAction>

namespace {

constexpr int rowHeight = 38;
constexpr int menuMinWidth = 220;
constexpr int menuMaxHeight = 520;
// Holds a bool saying whether the row is the current language. It sits one past Qt::UserRole,
// which carries the language code; render() writes it and the delegate reads it.
constexpr int currentRole = Qt::UserRole + 1;

// Paints the blue check mark at the end of the current language's row: the right end, or the
// left one in a right-to-left layout, where the flag sits at the right.
class LanguageRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The standard row goes first, so that its background doesn't cover the check mark.
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(currentRole).toBool())
            return;
        // The rectangle is worked out for a left-to-right row and visualRect() mirrors it when
        // needed. In a row from x 0 to 219 the mark starts at 193, or at 13 once mirrored.
        const QRect trailing = QStyle::visualRect(option.direction, option.rect,
                                                  QRect(option.rect.right() - 26, option.rect.center().y() - 7, 14, 14));
        const QRectF box(trailing);
        // The view uses the same painter for the other rows, so the pen and render hint must not
        // leak out of this one.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(AppTheme::accentColor(), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->drawPolyline(QPolygonF({box.topLeft() + QPointF(1, 7.5), box.topLeft() + QPointF(5, 11.5),
                                         box.topLeft() + QPointF(13, 2.5)}));
        painter->restore();
    }
};

}

// Builds the closed button and its menu once. The rows are created here and never rebuilt;
// render() later changes only their font and the current-language flag, so the list of languages
// is taken as fixed for the selector's lifetime.
LanguageSelector::LanguageSelector(LocaleNotifier &locale, QWidget *parent)
    : QToolButton(parent)
    , m_locale(locale)
    , m_list(new QListWidget)
{
    setObjectName(QStringLiteral("languageSelector"));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // A click on any part of the button opens the menu, as there is no default action to trigger.
    setPopupMode(QToolButton::InstantPopup);
    setIconSize(QSize(22, 15));
    QFont labelFont = font();
    labelFont.setPointSize(13);
    labelFont.setWeight(QFont::DemiBold);
    setFont(labelFont);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("languageMenu"));
    m_list->setObjectName(QStringLiteral("languageList"));
    m_list->setIconSize(QSize(22, 15));
    m_list->setItemDelegate(new LanguageRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumWidth(menuMinWidth);
    // Tall enough for all rows up to the cap: 10 languages take 380, while 14 would need 532 and
    // are held to 520, with the rest reached by scrolling.
    m_list->setFixedHeight(qMin(menuMaxHeight, rowHeight * int(AppLanguages::all().size())));
    for (const AppLanguage &language : AppLanguages::all()) {
        // Passing the list as parent also appends the item, so the rows keep the order of
        // AppLanguages::all().
        auto *item = new QListWidgetItem(QIcon(FlagImages::flag(language.flagCountryCode)), language.nativeName, m_list);
        item->setData(Qt::UserRole, language.code);
        item->setSizeHint(QSize(menuMinWidth, rowHeight));
    }
    auto *action = new QWidgetAction(menu);
    // The action takes ownership of the list, which was created without a parent. The action
    // belongs to the menu and the menu to this button, so m_list stays valid as long as they do.
    action->setDefaultWidget(m_list);
    menu->addAction(action);
    setMenu(menu);

    connect(m_list, &QListWidget::itemClicked, this, &LanguageSelector::choose);
    connect(&m_locale, &Notifier::changed, this, &LanguageSelector::render);
    // The connection covers later changes only, so the first state is drawn by hand.
    render();
}

// Brings the button and all rows in line with the notifier's state. The tooltip is translated
// again on each run because the change being handled may be one of language.
void LanguageSelector::render()
{
    const AppLanguage &current = m_locale.state();
    setIcon(QIcon(FlagImages::flag(current.flagCountryCode)));
    setText(current.shortLabel);
    setToolTip(I18n::tr(QStringLiteral("Lingua")));
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem *item = m_list->item(row);
        const bool isCurrent = item->data(Qt::UserRole).toString() == current.code;
        QFont itemFont = m_list->font();
        itemFont.setWeight(isCurrent ? QFont::Bold : QFont::Medium);
        item->setFont(itemFont);
        // Changing the item's data makes the view repaint the row, and the delegate then draws or
        // drops the check mark.
        item->setData(currentRole, isCurrent);
    }
}

void LanguageSelector::choose(QListWidgetItem *item)
{
    // The click goes to the embedded list and doesn't trigger the menu's action, so the menu has
    // to be closed explicitly.
    menu()->hide();
    const auto language = AppLanguages::byCode(item->data(Qt::UserRole).toString());
    // An unknown code yields no language and is ignored, like the current one. For a real change
    // the button isn't touched here; it is redrawn through the notifier's changed signal.
    if (!language || language->code == m_locale.state().code)
        return;
    m_locale.setLanguage(*language);
}
