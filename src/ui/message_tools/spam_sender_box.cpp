// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/spam_sender_box.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/message_tool_parts.h"

#include <QPainter>
#include <QStyleOption>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

namespace Parts = MessageToolParts;

// A sender account in the list: its name in bold, then its address in smaller grey text.
class SenderDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The style draws the row's background and selection from an option without text, then
    // paintLabel() writes name and address on top.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // Copied before the text is cleared below; if the text stayed in the option, the style
        // would draw the name a second time under ours.
        const QString name = item.text;
        // The role in which render() stores the address; Qt::UserRole itself holds the account id.
        const QString email = index.data(Qt::UserRole + 1).toString();
        item.text.clear();
        item.widget->style()->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        paintLabel(painter, item.rect.adjusted(10, 0, -8, 0), item.font, item.palette.color(
                       item.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text),
                   name, email);
    }

    // Static so that SpamSenderBox::paintEvent() can draw the closed box with the same code and no
    // delegate object. The font is taken by value because it is changed here.
    static void paintLabel(QPainter *painter, const QRect &rect, QFont font, const QColor &color, const QString &name,
                           const QString &email)
    {
        // Paired with restore() at the end, so font and pen don't carry over to whatever is
        // painted next.
        painter->save();
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->setPen(color);
        const QFontMetrics bold(font);
        const QString shownName = bold.elidedText(name, Qt::ElideRight, rect.width());
        painter->drawText(rect, Qt::AlignVCenter | Qt::AlignLeft, shownName);
        const int used = bold.horizontalAdvance(shownName);
        // The address is drawn only if more than 12 pixels remain after the name. In a width of
        // 200, a name of 120 leaves a field of 74 that starts 6 pixels after it; a name of 190
        // leaves the address out.
        if (!email.isEmpty() && used + 12 < rect.width()) {
            QFont small = Parts::resized(font, -1.5);
            small.setWeight(QFont::Normal);
            painter->setFont(small);
            painter->setPen(AppTheme::color(AppColors::hint));
            const QRect rest = rect.adjusted(used + 6, 0, 0, 0);
            painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                              QFontMetrics(small).elidedText(QStringLiteral("(") + email + QLatin1Char(')'),
                                                             Qt::ElideRight, rest.width()));
        }
        painter->restore();
    }
};

}

SpamSenderBox::SpamSenderBox(QWidget *parent)
    : QComboBox(parent)
{
    setObjectName(QStringLiteral("spamSenderBox"));
    // Parented to the box, so the delegate lives as long as the box does.
    setItemDelegate(new SenderDelegate(this));
    setMinimumHeight(34);
    // Together with the minimum of 12 characters this keeps a long account name from widening the
    // box and squeezing the row it stands in.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(12);
}

// Called on each render of the dialog, so the items are kept while the count matches and only the
// selection is set again.
void SpamSenderBox::render(const QList<SenderAccountModel> &senders, std::optional<qint64> selectedId)
{
    if (count() != senders.size()) {
        clear();
        for (const SenderAccountModel &account : senders) {
            // An account without an id is stored as 0. The same conversion is used for the lookup
            // below, so stored and searched values have the same type.
            addItem(account.nomeConfigurazione, qlonglong(account.id.value_or(0)));
            setItemData(count() - 1, account.emailMittente.trimmed(), Qt::UserRole + 1);
        }
    }
    // If the id isn't found, findData() gives -1, which clears the selection; paintEvent() then
    // draws a box without a label.
    setCurrentIndex(findData(qlonglong(selectedId.value_or(0))));
}

// The closed drop-down shows the chosen account the same way as the list does.
void SpamSenderBox::paintEvent(QPaintEvent *)
{
    // The box without the style's own label, which this one replaces.
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // Without a selection there is no name or address to draw, so only the frame and the arrow
    // appear.
    if (currentIndex() < 0)
        return;
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    SenderDelegate::paintLabel(&painter, field.adjusted(4, 0, 0, 0), font(),
                               palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text),
                               currentText(), currentData(Qt::UserRole + 1).toString());
}
