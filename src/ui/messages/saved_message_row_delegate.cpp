// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messages/saved_message_row_delegate.h"

#include "core/l10n/i18n.h"
#include "ui/messages/saved_message_list_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

namespace {

using AppIcons::Glyph;

// Paints the rows of saved messages and turns mouse events on their parts into signals. partRect()
// is the shared geometry: paint() places its glyphs by it, and editorEvent() and helpEvent() test
// the same rectangles, so picture and hit area move together. The row's height follows the model's
// EditingRole through titleHeight(), which sizeHint(), paint() and partRect() all use. During a
// rename createEditor() supplies the field with its two buttons and passes their signals on; the
// delegate writes nothing to the model itself.
constexpr QMargins padding{12, 8, 8, 8};
constexpr int iconSize = 20;
// Texts begin 12 + 20 + 10 = 42 points from the row's leading edge.
constexpr int textLeft = padding.left() + iconSize + 10;
constexpr int buttonSize = 28; // a small tool button: a 16-point glyph and its padding
constexpr int titleWidth = 260;
constexpr int editorHeight = 32;

// Painting and measuring must ask for the same weight: the pencil stands at the measured end of
// the title, and bold text is wider.
QFont titleFont(const QFont &base, bool selected)
{
    QFont font = base;
    font.setWeight(selected ? QFont::Bold : QFont::DemiBold);
    return font;
}

QFont subtitleFont(const QFont &base)
{
    QFont font = base;
    font.setPixelSize(12);
    return font;
}

// Measured in bold whether or not the row is selected, so that selecting a row does not change its
// height.
int titleHeight(const QModelIndex &index, const QFont &font)
{
    return index.data(SavedMessageListModel::EditingRole).toBool() ? editorHeight : QFontMetrics(titleFont(font, true)).height();
}

// Where the text column ends: the delete button and its gap sit to its right.
int textRight(const QRect &row)
{
    // In a row from 0 to 399 this gives 399 - 8 - 28 - 10 = 353.
    return row.right() - padding.right() - buttonSize - 10;
}

// The room for the title: a short title leaves the pencil beside its end.
int titleBoxWidth(const QRect &row)
{
    // A row 400 wide has 353 - 42 = 311 points free and the title takes the limit of 260; at 300
    // wide only 253 - 42 = 211 are left.
    return std::min(titleWidth, textRight(row) - row.left() - textLeft);
}

// Created without a parent; the layout it is added to gives it one, and with it an owner.
QToolButton *smallButton(Glyph glyph, QRgb color, const QString &tooltip, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(AppIcons::icon(glyph, AppTheme::color(color), 16));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}

// The editor only reports: Return and the check button send the same signal, and neither closes
// the editor nor stores the name. Whoever listens reads the text from the field and ends the edit.
SavedMessageNameEditor::SavedMessageNameEditor(const QString &name, QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(name))
{
    setObjectName(QStringLiteral("nameEditorRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_field->setObjectName(QStringLiteral("nameEditor"));
    m_field->setPlaceholderText(I18n::tr(QStringLiteral("Nome messaggio")));
    m_field->setFixedHeight(editorHeight);
    m_field->selectAll();
    connect(m_field, &QLineEdit::returnPressed, this, &SavedMessageNameEditor::saveRequested);
    row->addWidget(m_field, 1);
    auto *save = smallButton(Glyph::check, AppColors::confirm, I18n::tr(QStringLiteral("Salva (Invio)")),
                             QStringLiteral("saveNameButton"));
    connect(save, &QToolButton::clicked, this, &SavedMessageNameEditor::saveRequested);
    row->addWidget(save);
    auto *cancel = smallButton(Glyph::close, AppColors::danger, I18n::tr(QStringLiteral("Annulla (Esc)")),
                               QStringLiteral("cancelNameButton"));
    connect(cancel, &QToolButton::clicked, this, &SavedMessageNameEditor::cancelRequested);
    row->addWidget(cancel);
    // Focus given to the editor as a whole goes on to the field, so typing works at once.
    setFocusProxy(m_field);
}

QRect SavedMessageRowDelegate::partRect(const QRect &row, Part part, const QModelIndex &index, const QFont &font,
                                        Qt::LayoutDirection direction)
{
    const int titleTop = row.top() + padding.top();
    const int titleMiddle = titleTop + titleHeight(index, font) / 2;
    // The title's width depends on weight, text and elision, so these must match what paint()
    // draws, or the pencil would drift from the title's end.
    const QFontMetrics metrics(titleFont(font, index.data(SavedMessageListModel::SelectedRole).toBool()));
    const auto shownTitleWidth = [&] {
        const QString shown = metrics.elidedText(index.data().toString(), Qt::ElideRight, titleBoxWidth(row));
        return metrics.horizontalAdvance(shown);
    };
    // Laid out left to right, then mirrored as a whole for a right-to-left screen.
    QRect ltr;
    switch (part) {
    case Part::row:
        return row;
    case Part::icon:
        ltr = QRect(row.left() + padding.left(), titleTop, iconSize, iconSize);
        break;
    case Part::title:
        ltr = QRect(row.left() + textLeft, titleTop, shownTitleWidth(), titleHeight(index, font));
        break;
    case Part::pencil:
        // A title 100 points wide in a row starting at 0 puts the pencil at 42 + 100 + 4 = 146.
        ltr = QRect(row.left() + textLeft + shownTitleWidth() + 4, titleMiddle - buttonSize / 2, buttonSize, buttonSize);
        break;
    case Part::remove:
        // QRect::right() is the last point inside, hence the + 1: in a row from 0 to 399 the
        // button covers 364 to 391 and leaves 8 points free.
        ltr = QRect(row.right() - padding.right() - buttonSize + 1, row.center().y() - buttonSize / 2, buttonSize, buttonSize);
        break;
    }
    // Mirroring inside the row turns the button's 364 to 391 into 8 to 35 on a right-to-left
    // screen.
    return QStyle::visualRect(direction, row, ltr);
}

void SavedMessageRowDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QRect row = option.rect;
    const bool selected = index.data(SavedMessageListModel::SelectedRole).toBool();
    const bool editing = index.data(SavedMessageListModel::EditingRole).toBool();
    const auto where = [&](Part part) { return partRect(row, part, index, option.font, option.direction); };
    const auto visual = [&](const QRect &ltr) { return QStyle::visualRect(option.direction, row, ltr); };
    // Font, pen, hint and direction are changed below; the painter is shared with the other rows,
    // so restore() must be reached on every path.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Texts aligned to the leading edge: the right one on a right-to-left screen.
    p->setLayoutDirection(option.direction);
    if (selected) {
        QColor tint = AppTheme::accentColor();
        // An alpha of 30 out of 255 lets about 12 percent of the accent colour through, over
        // whatever background is there.
        tint.setAlpha(30);
        p->fillRect(row, tint);
    }
    p->drawPixmap(where(Part::icon).topLeft(),
                  AppIcons::pixmap(Glyph::document, selected ? AppTheme::accentColor() : AppTheme::color(AppColors::hint), iconSize));

    const int left = row.left() + textLeft;
    const int titleTop = row.top() + padding.top();
    const int titleLine = titleHeight(index, option.font);
    // During a rename the editor covers the title's place, so neither title nor pencil is drawn,
    // while the subtitle moves down below the taller line.
    if (!editing) {
        p->setFont(titleFont(option.font, selected));
        p->setPen(selected ? AppTheme::accentColor() : option.palette.color(QPalette::WindowText));
        const int width = titleBoxWidth(row);
        p->drawText(visual(QRect(left, titleTop, width, titleLine)), Qt::AlignLeft | Qt::AlignVCenter,
                    p->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight, width));
        if (option.state.testFlag(QStyle::State_MouseOver)) {
            const QRect pencil = where(Part::pencil);
            // The 16-point glyph is centred in the 28-point button: (28 - 16) / 2 = 6.
            p->drawPixmap(pencil.left() + 6, pencil.top() + 6, AppIcons::pixmap(Glyph::pencil, AppTheme::color(AppColors::quietGlyph), 16));
        }
    }
    p->setFont(subtitleFont(option.font));
    p->setPen(AppTheme::color(AppColors::mutedText));
    p->drawText(visual(QRect(left, titleTop + titleLine + 2, textRight(row) - left, row.bottom() - titleTop - titleLine)),
                Qt::AlignLeft | Qt::AlignTop, index.data(SavedMessageListModel::SubtitleRole).toString());
    const QRect remove = where(Part::remove);
    p->drawPixmap(remove.left() + 6, remove.top() + 6, AppIcons::pixmap(Glyph::trash, AppTheme::color(AppColors::danger), 16));
    p->restore();
}

QSize SavedMessageRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Two lines, because SubtitleRole joins its two parts with a line break. With a title 18 high
    // and lines of 15 the row is 8 + 18 + 2 + 30 + 8 = 66 high, and 80 while its name is edited.
    // The view must therefore lay out its items again when EditingRole changes.
    const int subtitle = 2 * QFontMetrics(subtitleFont(option.font)).lineSpacing();
    return {std::max(option.rect.width(), 300), padding.top() + titleHeight(index, option.font) + 2 + subtitle + padding.bottom()};
}

// The signals passed on carry no index, so the receiver must know which row is being edited.
QWidget *SavedMessageRowDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new SavedMessageNameEditor(index.data().toString(), parent);
    connect(editor, &SavedMessageNameEditor::saveRequested, this, &SavedMessageRowDelegate::saveRequested);
    connect(editor, &SavedMessageNameEditor::cancelRequested, this, &SavedMessageRowDelegate::cancelRequested);
    return editor;
}

// The editor may use the whole text column, 311 points in a row 400 wide, where the title stops at
// 260. It ends before the delete button, which stays visible.
void SavedMessageRowDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const QRect row = option.rect;
    editor->setGeometry(QStyle::visualRect(option.direction, row,
                                           QRect(row.left() + textLeft, row.top() + padding.top(),
                                                 textRight(row) - row.left() - textLeft, editorHeight)));
}

// The view hands over the release that completes a click, and the double-click.
bool SavedMessageRowDelegate::editorEvent(QEvent *event, QAbstractItemModel *, const QStyleOptionViewItem &option,
                                          const QModelIndex &index)
{
    const bool click = event->type() == QEvent::MouseButtonRelease;
    // The type is tested before the cast to QMouseEvent, since other kinds of event arrive here
    // too. Returning false leaves them to the view.
    if ((!click && event->type() != QEvent::MouseButtonDblClick) || static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    // The row being renamed takes no clicks: they belong to its editor.
    if (index.data(SavedMessageListModel::EditingRole).toBool())
        return true;
    const QPoint point = static_cast<QMouseEvent *>(event)->position().toPoint();
    const bool onRemove = partRect(option.rect, Part::remove, index, option.font, option.direction).contains(point);
    const bool onPencil = partRect(option.rect, Part::pencil, index, option.font, option.direction).contains(point);
    if (!click) {
        // The first click on a button has already done its work, so a double-click there is
        // swallowed and does not open the message.
        if (!onRemove && !onPencil)
            Q_EMIT doubleClicked(index);
    } else if (onRemove) {
        Q_EMIT deleteRequested(index);
    } else if (onPencil) {
        Q_EMIT editRequested(index);
    } else {
        Q_EMIT clicked(index);
    }
    // Events on the row count as handled even when no signal was sent.
    return true;
}

bool SavedMessageRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                        const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The tip depends on the part under the pointer. The pencil gives none during a rename, as it
    // is not drawn then.
    QString tip;
    if (partRect(option.rect, Part::remove, index, option.font, option.direction).contains(event->pos()))
        tip = I18n::tr(QStringLiteral("Elimina"));
    else if (!index.data(SavedMessageListModel::EditingRole).toBool()
             && partRect(option.rect, Part::pencil, index, option.font, option.direction).contains(event->pos()))
        tip = I18n::tr(QStringLiteral("Modifica nome messaggio"));
    // Between the buttons the text is empty, and a tip left from another part has to be taken
    // down.
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view->viewport());
    return true;
}
