// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_tools/spam_tab_page.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/message_tool_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

using AppIcons::Glyph;
namespace Parts = MessageToolParts;

// Provides one tab of the spam dialog, which shows either a scrolling column of rows or a centred
// message when there are none. The static builders turn a check, a rule or a tip into a widget
// without a parent; the dialog collects these and passes them to fill(), which deletes the former
// rows and takes over the new ones. Page 0 of the stack holds the rows and page 1 the empty
// message, and both fill() and texts() depend on that order. The row layout keeps a stretch as its
// last item, which holds the rows at the top.
Glyph tipGlyph(OptimizationTip::Icon icon)
{
    using Icon = OptimizationTip::Icon;
    switch (icon) {
    case Icon::code:
        return Glyph::code;
    case Icon::image:
        return Glyph::image;
    case Icon::link:
        return Glyph::link;
    case Icon::error:
        return Glyph::errorCircle;
    case Icon::title:
        return Glyph::textField;
    case Icon::warning:
        return Glyph::warning;
    case Icon::altText:
        return Glyph::textSnippet;
    case Icon::aspectRatio:
        return Glyph::aspectRatio;
    case Icon::domain:
        // Leaves the switch for the globe below, where a value without a case of its own would end
        // up too.
        break;
    }
    return Glyph::globe;
}

// Equal stretches above and below keep the group in the middle at any height. The two texts take
// the full width and centre their own lines, while the icon is centred by the layout. All three
// labels become children of the panel.
QWidget *centredPanel(QLabel *icon, QLabel *title, QLabel *text)
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addStretch(1);
    for (QLabel *label : {title, text})
        label->setAlignment(Qt::AlignCenter);
    return panel;
}

}

// The index only sets the row spacing and the name of the empty text; what the tab shows is
// decided by fill().
SpamTabPage::SpamTabPage(int index, QWidget *parent)
    : QStackedWidget(parent)
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // A bar that is always there keeps the width for the rows the same, so their texts don't wrap
    // anew when the content becomes taller than the view.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto *rows = new QWidget;
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 4, 6, 4);
    m_rows->setSpacing(index == 2 ? 8 : 6);
    // This stretch must stay the last item: fill() removes rows until only it is left and inserts
    // new ones before it.
    m_rows->addStretch(1);
    // Set after the layout is in place, as QScrollArea needs it to size the widget.
    scroll->setWidget(rows);
    addWidget(scroll);

    m_emptyIcon = new QLabel;
    m_emptyTitle = Parts::text(QString(), QFont::Bold, 1);
    m_emptyText = Parts::text(QString());
    m_emptyText->setObjectName(QStringLiteral("spamEmptyText%1").arg(index));
    Parts::setTextColor(m_emptyText, AppTheme::color(AppColors::mutedText));
    addWidget(centredPanel(m_emptyIcon, m_emptyTitle, m_emptyText));
}

// Replaces the whole content. The widgets in `rows` belong to the tab afterwards and are deleted
// by the next call, so a caller must not keep or reuse them.
void SpamTabPage::fill(const QList<QWidget *> &rows, const QString &emptyText, Glyph emptyGlyph,
                       const QColor &emptyColor, const QString &emptyTitle)
{
    // Stops at the stretch: with three rows the count is 4, and three rounds bring it down to 1.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        // takeAt() hands over only the layout item, and deleting that leaves its widget alive, so
        // both are deleted.
        delete item->widget();
        delete item;
    }
    for (QWidget *row : rows)
        m_rows->insertWidget(m_rows->count() - 1, row);
    if (rows.isEmpty()) {
        m_emptyIcon->setPixmap(AppIcons::pixmap(emptyGlyph, emptyColor, 40));
        m_emptyTitle->setText(emptyTitle);
        // Hidden when empty, so a tab without a title doesn't keep a blank line between icon and
        // text.
        m_emptyTitle->setVisible(!emptyTitle.isEmpty());
        m_emptyText->setText(emptyText);
    }
    setCurrentIndex(rows.isEmpty() ? 1 : 0);
}

// Reads back what the tab shows: on the empty page the title, if used, and the message; otherwise
// one string for each row.
QStringList SpamTabPage::texts() const
{
    if (currentIndex() == 1) {
        QStringList texts;
        // Asks whether the title would show if its panel did, so the answer is also right while
        // this tab or the dialog is hidden.
        if (m_emptyTitle->isVisibleTo(widget(1)))
            texts << m_emptyTitle->text();
        return texts << m_emptyText->text();
    }
    QStringList texts;
    for (int row = 0; row < m_rows->count(); ++row) {
        // The closing stretch has no widget and is passed over here.
        if (QWidget *widget = m_rows->itemAt(row)->widget()) {
            QStringList parts;
            // Labels without text are left out, so the join puts no stray spaces into the row's
            // string.
            for (QLabel *label : widget->findChildren<QLabel *>())
                if (!label->text().isEmpty())
                    parts << label->text();
            texts << parts.join(QLatin1Char(' '));
        }
    }
    return texts;
}

QWidget *SpamTabPage::checkRow(const QualityCheck &check)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    // An empty verdict means the check is still undecided. It must be tested first, because the
    // choices below read the value. A failed check gets the advice colour and the info icon rather
    // than a warning.
    const bool pending = !check.passed.has_value();
    const QColor color = AppTheme::color(pending          ? AppColors::verdictPending
                                         : *check.passed ? AppColors::verdictGood
                                                         : AppColors::verdictAdvice);
    const Glyph glyph = pending ? Glyph::hourglass : *check.passed ? Glyph::checkCircle : Glyph::infoCircle;
    layout->addWidget(Parts::glyph(glyph, color, 20), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(Parts::text(check.title, QFont::Bold));
    QLabel *desc = Parts::text(check.desc, QFont::Normal, -0.5);
    Parts::setTextColor(desc, AppTheme::color(AppColors::mutedText));
    texts->addWidget(desc);
    layout->addLayout(texts, 1);
    return row;
}

QWidget *SpamTabPage::ruleRow(const SpamRule &rule)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    // Only scores above zero count against the message. 1.24 shows as +1.2 in the bad colour, -0.5
    // brings its own minus sign, and 0 shows as 0.0 in the good colour.
    const bool adds = rule.score > 0;
    const QColor color = AppTheme::color(adds ? AppColors::verdictBad : AppColors::verdictGood);
    QLabel *pill = Parts::text((adds ? QStringLiteral("+") : QString()) + QString::number(rule.score, 'f', 1),
                               QFont::Bold, -0.5, false);
    pill->setAlignment(Qt::AlignCenter);
    pill->setMinimumWidth(48);
    pill->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 9px; padding: 2px 8px;")
                            .arg(color.name(), Parts::tint(color, 0x22).name(QColor::HexArgb)));
    layout->addWidget(pill, 0, Qt::AlignTop);
    layout->addWidget(Parts::text(rule.description), 1);
    return row;
}

// The context is used only to look up theme colours and doesn't become the card's parent; fill()
// places the card in the tab.
QWidget *SpamTabPage::tipCard(const OptimizationTip &tip, const QWidget *context)
{
    const QColor color = QColor::fromRgba(tip.color);
    QFrame *card = Parts::box(QStringLiteral("spamTipCard"), AppTheme::cardBackgroundColor(context),
                              AppTheme::borderColor(context));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    QLabel *icon = Parts::glyph(tipGlyph(tip.icon), color, 20);
    // The fixed square gives the 20-pixel glyph a tinted tile around it, and the alignment below
    // keeps the glyph in its middle.
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(Parts::tint(color, 0x22).name(QColor::HexArgb)));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *badgeRow = new QHBoxLayout;
    // Upper case is applied only for display; renderTabs() compares the badge as it came.
    QLabel *badge = Parts::text(tip.badge.toUpper(), QFont::Bold, -1.5, false);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 1px 8px;")
                             .arg(color.name(), Parts::tint(color, 0x1F).name(QColor::HexArgb)));
    badgeRow->addWidget(badge);
    // Pushes the impact text, when there is one, to the right edge of the card, with the badge
    // staying on the left.
    badgeRow->addStretch(1);
    if (!tip.impact.isEmpty()) {
        QLabel *impact = Parts::text(tip.impact, QFont::DemiBold, -1, false);
        Parts::setTextColor(impact, color);
        badgeRow->addWidget(impact);
    }
    texts->addLayout(badgeRow);
    texts->addWidget(Parts::text(tip.title, QFont::Bold));
    QLabel *action = Parts::text(tip.action, QFont::Normal, -0.5);
    Parts::setTextColor(action, AppTheme::color(AppColors::mutedText));
    texts->addWidget(action);
    layout->addLayout(texts, 1);
    return card;
}
