// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_cell_delegate.h"

#include "core/contacts/contact_grid_columns.h"
#include "ui/contacts/check_box_painter.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace Columns = ContactGridColumns;
using Kind = ContactGridColumns::Kind;

namespace {

// Draws the grid's cells and makes the editors for a row in edit. Both jobs start from the column
// key that the model returns for an index: the key gives a kind, and the kind picks the drawing
// branch or the editor class. Everything painted is read from the model's roles at that moment, so
// the delegate keeps no cell state of its own. Editors get a geometry slightly inside their cell,
// and the flag editor counts on that inset to place its box. Only a click in a selection cell
// writes to the model from here.
constexpr int cellPadding = ContactGridView::cellPadding;
constexpr int flagGlyphSize = 24;

// A flag of the row in edit: a box drawn like the selection boxes. The focus stays where it
// was when it is ticked.
class FlagBox : public QAbstractButton
{
public:
    explicit FlagBox(QWidget *parent)
        : QAbstractButton(parent)
    {
        // Being checkable is what makes a click flip isChecked(), the state the painting below
        // reads.
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Opaque, as the other editors are: the cell's glyph under it does not show.
        painter.fillRect(rect(), QApplication::palette().color(QPalette::Base));
        // Undoes the inset of updateEditorGeometry, so the box is placed from the full cell as in
        // paint(). A cell of 100 by 32 gives an editor of 98 by 28, and this rectangle is 100 by
        // 32 again, starting at (-1, -2). Change both places together, or the box shifts when
        // editing starts.
        const QRect cell = rect().adjusted(-1, -2, 1, 2);
        CheckBoxPainter::draw(&painter, CheckBoxPainter::boxIn(cell, cellPadding), isChecked() ? Qt::Checked : Qt::Unchecked, this);
    }
};

}

// Both references are kept and handed to each date editor created later, so the clock and the
// pickers must outlive the delegate.
ContactCellDelegate::ContactCellDelegate(Clock &clock, DateTimePickers &pickers, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_clock(clock)
    , m_pickers(pickers)
{
}

// The background and the row line come first, since the later drawing lies on top of them. Font,
// pen, render hint and clip changes all stay between save() and restore(), so no cell passes its
// settings to the next one.
void ContactCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const QString key = index.data(ContactGridModel::keyRole).toString();
    const Kind kind = Columns::kind(key);
    painter->save();
    // A highlight replaces the stripe. Without it the row number's parity picks the colour,
    // starting with the even one at row 0.
    QColor background = index.data(ContactGridModel::highlightedRole).toBool()
                            ? AppTheme::color(AppColors::highlightedRow, widget)
                            : (index.row() % 2 == 0 ? AppTheme::tableRowEvenColor(widget) : AppTheme::tableRowOddColor(widget));
    painter->fillRect(option.rect, background);
    QColor line = AppTheme::borderColor(widget);
    line.setAlphaF(0.6);
    // bottom() is the last pixel row inside the cell, so the line fills the lower half of that
    // row. For a cell with top 0 and height 32, it runs from 31.5 to 32.
    painter->fillRect(QRectF(option.rect.left(), option.rect.bottom() + 0.5, option.rect.width(), 0.5), line);

    const QRect content = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const QColor textColor = AppTheme::color(AppColors::strongText, widget);
    switch (kind) {
    case Kind::selection:
        // Anything but a full check, a partial state included, is drawn as an empty box.
        CheckBoxPainter::draw(painter, CheckBoxPainter::boxIn(option.rect, cellPadding),
                              index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked, widget);
        break;
    case Kind::flag: {
        const bool on = index.data(ContactGridModel::flagRole).toBool();
        const bool isOptIn = key == QLatin1String("optIn");
        // An unset "optIn" stands out with its own glyph in the danger colour, while other unset
        // flags get a quiet outline in the hint colour.
        const AppIcons::Glyph glyph = on ? AppIcons::Glyph::checkCircle
                                         : (isOptIn ? AppIcons::Glyph::cancelCircle : AppIcons::Glyph::cancelOutline);
        const QColor color = on ? AppTheme::color(AppColors::confirm)
                                : (isOptIn ? AppTheme::color(AppColors::danger) : AppTheme::color(AppColors::hint));
        // The glyph shrinks in low rows to keep a margin: a height of 30 leaves it at 24, a height
        // of 20 brings it down to 16.
        const int size = std::min(flagGlyphSize, option.rect.height() - 4);
        painter->drawPixmap(content.left(), option.rect.center().y() - size / 2,
                            AppIcons::pixmap(glyph, color, size, widget ? widget->devicePixelRatioF() : 2.0));
        break;
    }
    case Kind::tag: {
        QFont small = option.font;
        small.setPixelSize(10);
        const QString text = index.data().toString();
        const QFontMetrics metrics(small);
        // The badge is as wide as its text plus 12, but never wider than the content. Text of 40
        // pixels gives a badge of 52, and the text may then use 48 before it is elided.
        const QRect badge(content.left(), option.rect.center().y() - 9, std::min(metrics.horizontalAdvance(text) + 12, content.width()), 18);
        QColor fill = AppTheme::accentColor();
        fill.setAlphaF(0.15);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, 4, 4);
        painter->setFont(small);
        painter->setPen(AppTheme::accentColor());
        painter->drawText(badge, Qt::AlignCenter, metrics.elidedText(text, Qt::ElideRight, badge.width() - 4));
        break;
    }
    default: {
        QString text = index.data().toString();
        // A right-to-left screen would otherwise turn neutral runs such as "+39 055 123" around.
        const bool leftToRightOnMirroredScreen = option.direction == Qt::RightToLeft && !text.isRightToLeft();
        if (leftToRightOnMirroredScreen)
            text.prepend(QChar(0x200E));
        QFont font = option.font;
        QColor color = textColor;
        QRect area = content;
        const bool invalid = index.data(ContactGridModel::invalidEmailRole).toBool();
        if (invalid) {
            font.setUnderline(true);
            color = AppTheme::color(AppColors::danger);
            const int size = 14;
            const QFontMetrics metrics(font);
            // Room for the warning glyph and its gap is taken off before the text is measured.
            // With a content width of 100 the text gets at most 82, followed by 4 of gap and 14 of
            // glyph. A column narrower than 18 makes this negative, hence the clamps to zero
            // below.
            const int textWidth = std::min(metrics.horizontalAdvance(text), area.width() - size - 4);
            painter->drawPixmap(area.left() + std::max(0, textWidth) + 4, option.rect.center().y() - size / 2,
                                AppIcons::pixmap(AppIcons::Glyph::warning, color, size, widget ? widget->devicePixelRatioF() : 2.0));
            area.setWidth(std::max(0, textWidth));
        }
        painter->setFont(font);
        painter->setPen(color);
        // The address and the translated texts end with an ellipsis; stored texts are clipped.
        const bool elided = key == Columns::emailKey || key == Columns::genderKey || key == Columns::countryKey;
        const Qt::TextElideMode elide = elided ? Qt::ElideRight : Qt::ElideNone;
        // Stored texts are drawn without an ellipsis, so this clip is what keeps a long one out of
        // the neighbouring cell.
        painter->setClipRect(option.rect);
        QString shown = elide == Qt::ElideNone ? text : QFontMetrics(font).elidedText(text, elide, area.width());
        // The ellipsis is neutral: closed by a left-to-right mark it stays at the address's cut end
        // instead of jumping to its start on a right-to-left screen.
        if (leftToRightOnMirroredScreen && shown != text)
            shown.append(QChar(0x200E));
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shown);
        break;
    }
    }
    painter->restore();
}

// Selection, tag and other unlisted kinds return null, which tells the view that the cell has no
// editor.
QWidget *ContactCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QString key = index.data(ContactGridModel::keyRole).toString();
    QWidget *editor = nullptr;
    switch (Columns::kind(key)) {
    case Kind::gender: {
        auto *box = new QComboBox(parent);
        // The translated label is what the user sees; the raw value travels as the item's data, so
        // reading it back does not depend on the language.
        for (const QString &value : {QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("ND")})
            box->addItem(Columns::genderLabel(value), value);
        editor = box;
        break;
    }
    case Kind::text:
        editor = new QLineEdit(parent);
        break;
    case Kind::date: {
        auto *date = new ContactDateField(m_clock, m_pickers, parent);
        // The column's header names it; a hint would not fit the cell.
        date->setPlaceholderText(QString());
        editor = date;
        break;
    }
    case Kind::flag:
        editor = new FlagBox(parent);
        break;
    default:
        return nullptr;
    }
    // The name comes from the column key, for example "optInEditor" for "optIn".
    editor->setObjectName(key + QStringLiteral("Editor"));
    return editor;
}

// The view fills the editors from the row in edit, and reads them back when it saves.
void ContactCellDelegate::setEditorData(QWidget *, const QModelIndex &) const {}

// Empty on purpose: the base class would copy the editor's value into the model whenever the view
// commits an editor.
void ContactCellDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

void ContactCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(1, 2, -1, -2));
}

// The base class would accept only clicks on the check indicator itself, so selection cells are
// handled here. The toggle waits for the release of the left button; releases of other buttons are
// consumed without a change.
bool ContactCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (Columns::kind(index.data(ContactGridModel::keyRole).toString()) != Kind::selection)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
    // Presses and double clicks in the box's cell do nothing more.
    return event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick;
}

// The item views' own handling (Tab and Escape end an editor, leaving it writes it) does not
// apply: the view handles the row's keys and decides when the row is written.
bool ContactCellDelegate::eventFilter(QObject *, QEvent *)
{
    return false;
}
