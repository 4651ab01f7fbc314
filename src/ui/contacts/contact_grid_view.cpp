// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_grid_view.h"

#include "core/contacts/contact_date_text.h"
#include "core/contacts/contact_grid_columns.h"
#include "core/foundation/clock.h"
#include "ui/models/contact_grid_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace Columns = ContactGridColumns;
using Kind = ContactGridColumns::Kind;

namespace {

constexpr int cellPadding = 8;
constexpr int flagGlyphSize = 24;
const char *const dateEditorProperty = "contactDateEditor";

constexpr int checkBoxSize = 16;

// The select-all box and the row boxes, drawn here: the style's own box vanishes on the dark
// rows of the dark themes.
QRect checkBoxRect(const QRect &cell)
{
    return QRect(cell.left() + cellPadding, cell.center().y() - checkBoxSize / 2 + 1, checkBoxSize, checkBoxSize);
}

void drawCheckBox(QPainter *painter, const QRect &rect, bool checked, const QWidget *widget)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect).adjusted(0.75, 0.75, -0.75, -0.75);
    if (checked) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppTheme::accentColor());
        painter->drawRoundedRect(box, 3, 3);
        painter->drawPixmap(rect.adjusted(1, 1, -1, -1),
                            AppIcons::pixmap(AppIcons::Glyph::check, AppTheme::onHeaderColor(), checkBoxSize - 2,
                                             widget ? widget->devicePixelRatioF() : 2.0));
    } else {
        painter->setPen(QPen(AppTheme::color(AppColors::hint), 1.5));
        painter->setBrush(AppTheme::color(AppColors::checkBoxFill, widget));
        painter->drawRoundedRect(box, 3, 3);
    }
    painter->restore();
}

}

// --- Header

ContactGridHeader::ContactGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setObjectName(QStringLiteral("contactGridHeader"));
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setMinimumSectionSize(1);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setStretchLastSection(false);
}

QString ContactGridHeader::keyAt(int logicalIndex) const
{
    return model() ? model()->headerData(logicalIndex, Qt::Horizontal, ContactGridModel::keyRole).toString() : QString();
}

void ContactGridHeader::setAllSelected(bool all)
{
    if (all == m_allSelected)
        return;
    m_allSelected = all;
    viewport()->update();
}

void ContactGridHeader::setSort(const std::optional<QString> &key, bool ascending)
{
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
        drawCheckBox(painter, checkBoxRect(rect), m_allSelected, this);
        painter->restore();
        return;
    }
    QRect text = rect.adjusted(cellPadding, 0, -10, 0);
    if (m_sortKey == key) {
        const int size = 14;
        const QPixmap arrow = AppIcons::pixmap(m_sortAscending ? AppIcons::Glyph::arrowUpward : AppIcons::Glyph::arrowDownward,
                                               AppTheme::accentColor(), size, devicePixelRatioF());
        QFont bold = font();
        bold.setBold(true);
        const int labelWidth = QFontMetrics(bold).horizontalAdvance(model()->headerData(logicalIndex, Qt::Horizontal).toString());
        const int arrowLeft = std::min(text.left() + labelWidth + 4, text.right() - size);
        painter->drawPixmap(arrowLeft, rect.center().y() - size / 2, arrow);
        text.setRight(arrowLeft - 4);
    }
    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(AppTheme::color(AppColors::strongText, this));
    const QString label = model()->headerData(logicalIndex, Qt::Horizontal).toString();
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
    if (logical >= 0 && keyAt(logical) == Columns::selectKey) {
        if (event->button() == Qt::LeftButton)
            Q_EMIT selectAllToggled(!m_allSelected);
        return;
    }
    QHeaderView::mousePressEvent(event);
}

// --- Cells

ContactCellDelegate::ContactCellDelegate(Clock &clock, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_clock(clock)
{
}

void ContactCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *widget = option.widget;
    const QString key = index.data(ContactGridModel::keyRole).toString();
    const Kind kind = Columns::kind(key);
    painter->save();
    QColor background = index.data(ContactGridModel::highlightedRole).toBool()
                            ? AppTheme::color(AppColors::highlightedRow, widget)
                            : (index.row() % 2 == 0 ? AppTheme::tableRowEvenColor(widget) : AppTheme::tableRowOddColor(widget));
    painter->fillRect(option.rect, background);
    QColor line = AppTheme::borderColor(widget);
    line.setAlphaF(0.6);
    painter->fillRect(QRectF(option.rect.left(), option.rect.bottom() + 0.5, option.rect.width(), 0.5), line);

    const QRect content = option.rect.adjusted(cellPadding, 0, -cellPadding, 0);
    const QColor textColor = AppTheme::color(AppColors::strongText, widget);
    switch (kind) {
    case Kind::selection:
        drawCheckBox(painter, checkBoxRect(option.rect), index.data(Qt::CheckStateRole).toInt() == Qt::Checked, widget);
        break;
    case Kind::flag: {
        const bool on = index.data(ContactGridModel::flagRole).toBool();
        const bool isOptIn = key == QLatin1String("optIn");
        const AppIcons::Glyph glyph = on ? AppIcons::Glyph::checkCircle
                                         : (isOptIn ? AppIcons::Glyph::cancelCircle : AppIcons::Glyph::cancelOutline);
        const QColor color = on ? AppTheme::color(AppColors::confirm)
                                : (isOptIn ? AppTheme::color(AppColors::danger) : AppTheme::color(AppColors::hint));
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

QWidget *ContactCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const QString key = index.data(ContactGridModel::keyRole).toString();
    switch (Columns::kind(key)) {
    case Kind::gender: {
        auto *box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("genderEditor"));
        for (const QString &value : {QStringLiteral("M"), QStringLiteral("F"), QStringLiteral("ND")})
            box->addItem(Columns::genderLabel(value), value);
        return box;
    }
    case Kind::text:
    case Kind::date: {
        auto *line = new QLineEdit(parent);
        line->setObjectName(key + QStringLiteral("Editor"));
        line->setProperty(dateEditorProperty, Columns::kind(key) == Kind::date);
        return line;
    }
    default:
        return nullptr;
    }
}

void ContactCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString value = index.data(Qt::EditRole).toString();
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int at = box->findData(value);
        box->setCurrentIndex(at >= 0 ? at : box->findData(QStringLiteral("ND")));
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(value);
        line->selectAll();
    }
}

void ContactCellDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, box->currentData(), Qt::EditRole);
        return;
    }
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line)
        return;
    QString text = line->text();
    // A date as typed ("1503", "d") becomes dd/MM/yyyy, its missing parts from the stored date.
    if (line->property(dateEditorProperty).toBool() && !text.trimmed().isEmpty())
        text = ContactDateText::parseAndFormat(text.trimmed(), m_clock.now().date(), index.data(Qt::EditRole).toString());
    model->setData(index, text, Qt::EditRole);
}

void ContactCellDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &) const
{
    editor->setGeometry(option.rect.adjusted(1, 2, -1, -2));
}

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

bool ContactCellDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        // No key throws an edit away: the cell is written when it is left.
        if (keyEvent->key() == Qt::Key_Escape)
            return true;
        auto *line = qobject_cast<QLineEdit *>(object);
        if (line && line->property(dateEditorProperty).toBool()) {
            const QDate today = m_clock.now().date();
            const QString text = line->text();
            std::optional<QString> changed;
            const QString typed = keyEvent->text();
            if (typed.compare(QLatin1String("d"), Qt::CaseInsensitive) == 0)
                changed = ContactDateText::format(today);
            else if (typed == QLatin1String("+") || keyEvent->key() == Qt::Key_Plus)
                changed = ContactDateText::adjust(text, 1, 0, today);
            else if (typed == QLatin1String("-") || keyEvent->key() == Qt::Key_Minus)
                changed = ContactDateText::adjust(text, -1, 0, today);
            else if (keyEvent->key() == Qt::Key_Up)
                changed = ContactDateText::adjust(text, 0, 1, today);
            else if (keyEvent->key() == Qt::Key_Down)
                changed = ContactDateText::adjust(text, 0, -1, today);
            if (changed) {
                line->setText(*changed);
                return true;
            }
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// --- View

ContactGridView::ContactGridView(ContactGridModel &model, Clock &clock, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_header(new ContactGridHeader(this))
    , m_resizeSettled(new QTimer(this))
{
    setObjectName(QStringLiteral("contactGrid"));
    setHorizontalHeader(m_header);
    setModel(&model);
    setItemDelegate(new ContactCellDelegate(clock, this));
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    setShowGrid(false);
    setWordWrap(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    setTabKeyNavigation(false);
    m_header->setFixedHeight(headerHeight);

    m_resizeSettled->setSingleShot(true);
    m_resizeSettled->setInterval(400);
    connect(m_resizeSettled, &QTimer::timeout, this, &ContactGridView::columnResizeFinished);

    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        const QString key = m_model.keyAt(logical);
        if (!key.isEmpty() && key != Columns::selectKey)
            Q_EMIT sortRequested(key);
    });
    connect(m_header, &QHeaderView::sectionMoved, this, [this](int logical, int oldVisual, int newVisual) {
        if (m_applying)
            return;
        // Sections stand in model order between moves, so the target is the key that stood at
        // the drop place. The header is put back; the layout decides and the columns follow it.
        const QString key = m_model.keyAt(logical);
        const QString target = m_model.keyAt(newVisual);
        m_applying = true;
        m_header->moveSection(newVisual, oldVisual);
        m_applying = false;
        Q_EMIT columnMoved(key, target);
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (m_applying)
            return;
        const QString key = m_model.keyAt(logical);
        const int kept = int(std::clamp<double>(size, ContactGridLayout::minDragWidth, ContactGridLayout::maxDragWidth));
        if (kept != size) {
            m_applying = true;
            m_header->resizeSection(logical, kept);
            m_applying = false;
        }
        Q_EMIT columnResized(key, kept);
        m_resizeSettled->start();
    });
}

void ContactGridView::applyLayout(const ContactGridLayout &layout)
{
    m_applying = true;
    m_model.setColumns(layout.shownColumns());
    for (int column = 0; column < m_model.columnCount(); ++column) {
        const QString key = m_model.keyAt(column);
        m_header->resizeSection(column, int(std::lround(layout.width(key))));
        m_header->setSectionResizeMode(column, key == Columns::selectKey ? QHeaderView::Fixed : QHeaderView::Interactive);
    }
    m_header->setSort(layout.sortColumn, layout.sortAscending);
    m_tabOrder = layout.tabOrder();
    m_applying = false;
}

bool ContactGridView::editCell(qint64 contactId, const QString &key)
{
    const int row = m_model.rowOf(contactId);
    const int column = m_model.columnOf(key);
    if (row < 0 || column < 0)
        return false;
    const QModelIndex index = m_model.index(row, column);
    setCurrentIndex(index);
    scrollTo(index);
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

bool ContactGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    if (!index.isValid())
        return QTableView::edit(index, trigger, event);
    const QString key = m_model.keyAt(index.column());
    // A double click on a flag changes it: there is no editor to open.
    if (Columns::kind(key) == Kind::flag && trigger == QAbstractItemView::DoubleClicked) {
        m_model.setData(index, !index.data(ContactGridModel::flagRole).toBool(), Qt::EditRole);
        return false;
    }
    const QVariant id = index.data(ContactGridModel::idRole);
    const bool started = QTableView::edit(index, trigger, event);
    if (started) {
        m_editedId = id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong());
        m_editedKey = key;
    }
    return started;
}

void ContactGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The view's own hints would move to the next cell of any kind (or the next row).
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    if (hint != QAbstractItemDelegate::EditNextItem && hint != QAbstractItemDelegate::EditPreviousItem)
        return;
    if (!m_editedId)
        return;
    // Shift-Tab goes on like Tab; after the last column the edit ends.
    const qsizetype at = m_tabOrder.indexOf(m_editedKey);
    if (at < 0 || at + 1 >= m_tabOrder.size())
        return;
    const qint64 id = *m_editedId;
    const QString next = m_tabOrder.at(at + 1);
    // The write may have reloaded the list and moved the row: find it again, after the
    // editor has gone.
    QTimer::singleShot(0, this, [this, id, next] { editCell(id, next); });
}

void ContactGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (index.isValid())
        Q_EMIT rowPressed(index.row());
}
