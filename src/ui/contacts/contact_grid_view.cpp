// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_grid_view.h"

#include "core/contacts/contact_grid_columns.h"
#include "core/foundation/clock.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/contacts/check_box_painter.h"

#include <QAbstractButton>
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

// A flag of the row in edit: a box drawn like the selection boxes. The focus stays where it
// was when it is ticked.
class FlagBox : public QAbstractButton
{
public:
    explicit FlagBox(QWidget *parent)
        : QAbstractButton(parent)
    {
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
        const QRect cell = rect().adjusted(-1, -2, 1, 2);
        CheckBoxPainter::draw(&painter, CheckBoxPainter::boxIn(cell, cellPadding), isChecked() ? Qt::Checked : Qt::Unchecked, this);
    }
};

// The row's editors: compact opaque fields outlined in the theme's colours, the address framed
// red while it is refused.
QString editorSheet(const QWidget *view)
{
    return QStringLiteral("QLineEdit, QComboBox { font-size: 12px; padding: 0 6px; border: 1px solid %1; border-radius: 4px;"
                          " background: %4; }"
                          "QLineEdit:focus, QComboBox:focus, QComboBox:on { border: 1px solid %2; padding: 0 6px; }"
                          "QComboBox, QComboBox:focus, QComboBox:on { padding: 0 12px 0 4px; }"
                          "QComboBox::drop-down { width: 12px; }"
                          "QComboBox::down-arrow { width: 8px; height: 8px; }"
                          "QLineEdit[invalid=\"true\"] { border: 1px solid %3; }")
        .arg(AppTheme::css(AppTheme::borderColor(view)), AppTheme::css(AppTheme::accentColor()),
             AppTheme::css(AppTheme::color(AppColors::danger)), AppTheme::css(QApplication::palette().color(QPalette::Base)));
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
        CheckBoxPainter::draw(painter, CheckBoxPainter::boxIn(rect, cellPadding), m_allSelected ? Qt::Checked : Qt::Unchecked, this);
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

ContactCellDelegate::ContactCellDelegate(Clock &clock, DateTimePickers &pickers, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_clock(clock)
    , m_pickers(pickers)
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
        CheckBoxPainter::draw(painter, CheckBoxPainter::boxIn(option.rect, cellPadding),
                              index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? Qt::Checked : Qt::Unchecked, widget);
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
    QWidget *editor = nullptr;
    switch (Columns::kind(key)) {
    case Kind::gender: {
        auto *box = new QComboBox(parent);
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
    editor->setObjectName(key + QStringLiteral("Editor"));
    return editor;
}

// The view fills the editors from the row in edit, and reads them back when it saves.
void ContactCellDelegate::setEditorData(QWidget *, const QModelIndex &) const {}

void ContactCellDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const {}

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

// The item views' own handling (Tab and Escape end an editor, leaving it writes it) does not
// apply: the view handles the row's keys and decides when the row is written.
bool ContactCellDelegate::eventFilter(QObject *, QEvent *)
{
    return false;
}

// --- View

struct ContactGridView::RowEdit
{
    qint64 contactId = 0;
    // The contact as stored when the edit started or was last saved.
    ContactModel stored;
    // What the editors hold: the text and date columns and the gender by key, the flags.
    QHash<QString, QString> texts;
    QHash<QString, bool> flags;
    // The column whose editor has (or is to take) the focus, and whether its text is selected
    // when it takes it.
    QString focusKey;
    bool selectFocused = false;
};

ContactGridView::ContactGridView(ContactGridModel &model, Clock &clock, DateTimePickers &pickers, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_header(new ContactGridHeader(this))
    , m_resizeSettled(new QTimer(this))
    , m_pickerGrace(new QTimer(this))
{
    setObjectName(QStringLiteral("contactGrid"));
    setHorizontalHeader(m_header);
    setModel(&model);
    setItemDelegate(new ContactCellDelegate(clock, pickers, this));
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
    m_pickerGrace->setSingleShot(true);
    m_pickerGrace->setInterval(pickerGraceMs);
    // A reload that moved rows (or new columns) takes the editors down with the old rows: the
    // row in edit gets them again where it stands now, with the values they held.
    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        for (QWidget *editor : std::as_const(m_editors))
            editor->disconnect(this);
        m_editors.clear();
        m_editorCells.clear();
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_edit)
            openRowEditors();
    });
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

ContactGridView::~ContactGridView()
{
    if (m_edit)
        qApp->removeEventFilter(this);
}

std::optional<qint64> ContactGridView::editedId() const
{
    return m_edit ? std::optional<qint64>(m_edit->contactId) : std::nullopt;
}

bool ContactGridView::startEdit(qint64 contactId, const QString &key)
{
    if (m_edit && m_edit->contactId == contactId)
        return true;
    // One row at a time: the row in edit is saved first, and stays in edit when its values are
    // refused.
    if (m_edit)
        saveEdit(false);
    if (m_edit)
        return false;
    const int row = m_model.rowOf(contactId);
    if (row < 0)
        return false;
    auto edit = std::make_unique<RowEdit>();
    edit->contactId = contactId;
    edit->stored = m_model.contactAt(row);
    for (const QString &column : Columns::defaultOrder()) {
        const Kind kind = Columns::kind(column);
        if (kind == Kind::flag)
            edit->flags.insert(column, Columns::flag(edit->stored, column));
        else if (kind == Kind::text || kind == Kind::date || kind == Kind::gender)
            edit->texts.insert(column, Columns::value(edit->stored, column));
    }
    // The flags, the gender and the tag start the edit with no field focused.
    if (Columns::isTabStop(key)) {
        edit->focusKey = key;
        edit->selectFocused = true;
    }
    m_edit = std::move(edit);
    qApp->installEventFilter(this);
    // One sheet for all the row's editors, in the theme shown now.
    const QString sheet = editorSheet(viewport());
    if (viewport()->styleSheet() != sheet)
        viewport()->setStyleSheet(sheet);
    openRowEditors();
    return true;
}

void ContactGridView::openRowEditors()
{
    closeRowEditors();
    if (!m_edit)
        return;
    const int row = m_model.rowOf(m_edit->contactId);
    // The row left the list (a search no longer finds it, say): the edit ends with it.
    if (row < 0) {
        endEdit();
        return;
    }
    for (int column = 0; column < m_model.columnCount(); ++column) {
        const QString key = m_model.keyAt(column);
        const Kind kind = Columns::kind(key);
        if (kind != Kind::text && kind != Kind::date && kind != Kind::gender && kind != Kind::flag)
            continue;
        const QModelIndex cell = m_model.index(row, column);
        openPersistentEditor(cell);
        QWidget *editor = indexWidget(cell);
        if (!editor)
            continue;
        m_editors.insert(key, editor);
        m_editorCells.append(QPersistentModelIndex(cell));
        fillEditor(key, editor);
    }
    if (!m_edit->focusKey.isEmpty())
        focusEditor(m_edit->focusKey, m_edit->selectFocused);
}

void ContactGridView::fillEditor(const QString &key, QWidget *editor)
{
    const qint64 id = m_edit->contactId;
    // Every change goes to the row's values at once: they outlive the editors.
    auto keep = [this, id, key](const QString &text) {
        if (m_edit && m_edit->contactId == id)
            m_edit->texts.insert(key, text);
    };
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int at = box->findData(m_edit->texts.value(key));
        box->setCurrentIndex(at >= 0 ? at : box->findData(QStringLiteral("ND")));
        connect(box, &QComboBox::currentIndexChanged, this, [box, keep] { keep(box->currentData().toString()); });
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setText(m_edit->texts.value(key));
        line->setCursorPosition(0);
        connect(line, &QLineEdit::textChanged, this, [this, key, keep](const QString &text) {
            keep(text);
            if (key == Columns::emailKey)
                markEmail(std::nullopt);
        });
        if (auto *date = qobject_cast<ContactDateField *>(line)) {
            date->setReference(Columns::value(m_edit->stored, key));
            connect(date, &ContactDateField::pickerClosed, m_pickerGrace, qOverload<>(&QTimer::start));
        }
    } else if (auto *flag = qobject_cast<QAbstractButton *>(editor)) {
        flag->setChecked(m_edit->flags.value(key));
        connect(flag, &QAbstractButton::toggled, this, [this, id, key](bool on) {
            if (m_edit && m_edit->contactId == id)
                m_edit->flags.insert(key, on);
        });
    }
}

void ContactGridView::focusEditor(const QString &key, bool selectAll)
{
    QWidget *editor = m_editors.value(key);
    if (!editor)
        return;
    const int column = m_model.columnOf(key);
    const int row = m_model.rowOf(m_edit->contactId);
    if (row >= 0 && column >= 0) {
        const QModelIndex cell = m_model.index(row, column);
        setCurrentIndex(cell);
        scrollTo(cell);
    }
    editor->setFocus(Qt::OtherFocusReason);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        if (selectAll)
            line->selectAll();
        else
            line->end(false);
    }
    m_edit->focusKey = key;
    m_edit->selectFocused = false;
}

void ContactGridView::closeRowEditors()
{
    const QList<QPersistentModelIndex> cells = std::exchange(m_editorCells, {});
    for (QWidget *editor : std::as_const(m_editors))
        editor->disconnect(this);
    m_editors.clear();
    for (const QPersistentModelIndex &cell : cells) {
        if (cell.isValid())
            closePersistentEditor(cell);
    }
}

void ContactGridView::endEdit()
{
    if (!m_edit)
        return;
    const bool focusInside = isRowEditor(QApplication::focusWidget());
    m_edit.reset();
    qApp->removeEventFilter(this);
    closeRowEditors();
    if (focusInside)
        setFocus(Qt::OtherFocusReason);
}

bool ContactGridView::saveEdit(bool keepEditing)
{
    if (!m_edit)
        return false;
    const QString email = m_edit->texts.value(Columns::emailKey).trimmed();
    // A stored address that is no address (an import's, say) does not hold up the other fields.
    std::optional<QString> problem = emailProblem(email);
    if (problem && !email.isEmpty() && email == m_edit->stored.email.trimmed())
        problem.reset();
    if (problem) {
        markEmail(problem);
        return false;
    }
    const qint64 id = m_edit->contactId;
    const int row = m_model.rowOf(id);
    // The fields no editor shows (folder, selection, ...) as the list holds them now.
    const ContactModel current = row >= 0 ? m_model.contactAt(row) : m_edit->stored;
    ContactModel updated = current;
    for (auto it = m_edit->texts.cbegin(); it != m_edit->texts.cend(); ++it) {
        const bool gender = it.key() == Columns::genderKey;
        const QString text = gender && it.value().trimmed().isEmpty() ? QStringLiteral("ND") : it.value();
        updated = Columns::withText(updated, it.key(), text);
    }
    for (auto it = m_edit->flags.cbegin(); it != m_edit->flags.cend(); ++it)
        updated = Columns::withFlag(updated, it.key(), it.value());
    // Ending first, the editors are not made again by the reload the write starts. A write the
    // store refused ends the edit all the same; the grid shows the stored values.
    if (!keepEditing)
        endEdit();
    if (updated == current)
        return true;
    // The write reloads the list, which may move the row (its editors follow) or drop it.
    const bool stored = m_model.storeContact(updated);
    if (stored && m_edit && m_edit->contactId == id)
        m_edit->stored = updated;
    if (stored)
        Q_EMIT rowSaved(updated);
    return stored;
}

void ContactGridView::markEmail(const std::optional<QString> &problem)
{
    QWidget *editor = m_editors.value(Columns::emailKey);
    if (!editor || editor->property("invalid").toBool() == problem.has_value())
        return;
    editor->setProperty("invalid", problem.has_value());
    editor->setToolTip(problem.value_or(QString()));
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
}

void ContactGridView::reformatDate(const QString &key)
{
    auto *date = qobject_cast<ContactDateField *>(m_editors.value(key));
    if (date && m_edit && date->text() != Columns::value(m_edit->stored, key))
        date->reformat();
}

void ContactGridView::tabFrom(const QString &key)
{
    reformatDate(key);
    const qint64 id = m_edit->contactId;
    // Refused values stay in their editors: Tab goes on all the same.
    saveEdit(true);
    if (!m_edit || m_edit->contactId != id)
        return;
    const qsizetype at = m_tabOrder.indexOf(key);
    if (at < 0 || at + 1 >= m_tabOrder.size()) {
        saveEdit(false);
        return;
    }
    focusEditor(m_tabOrder.at(at + 1), true);
}

bool ContactGridView::holdsPressesOutside() const
{
    if (m_pickerGrace->isActive())
        return true;
    for (QWidget *editor : m_editors) {
        if (auto *date = qobject_cast<ContactDateField *>(editor); date && date->isPicking())
            return true;
    }
    return false;
}

bool ContactGridView::isRowEditor(QWidget *widget) const
{
    // Up through windows too: the gender's list opens in a window of its own.
    for (QWidget *at = widget; at; at = at->parentWidget()) {
        for (QWidget *editor : m_editors) {
            if (at == editor)
                return true;
        }
    }
    return false;
}

void ContactGridView::pressedDuringEdit(QWidget *target, const QPointF &globalPosition)
{
    if (isRowEditor(target))
        return;
    // A press that an editor let through reaches its parents too, at the same place.
    const QPoint at = globalPosition.toPoint();
    const QRect shown(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    for (QWidget *editor : std::as_const(m_editors)) {
        if (editor->isVisible() && QRect(editor->mapToGlobal(QPoint(0, 0)), editor->size()).intersected(shown).contains(at))
            return;
    }
    if (holdsPressesOutside())
        return;
    for (auto it = m_editors.cbegin(); it != m_editors.cend(); ++it)
        reformatDate(it.key());
    saveEdit(false);
}

bool ContactGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_edit || !watched->isWidgetType())
        return QTableView::eventFilter(watched, event);
    auto *widget = static_cast<QWidget *>(watched);
    // The view also filters its editors (and its scroll area's parts): its own handling goes on.
    if (event->type() == QEvent::MouseButtonPress) {
        pressedDuringEdit(widget, static_cast<QMouseEvent *>(event)->globalPosition());
        return QTableView::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn)
        return QTableView::eventFilter(watched, event);
    const QString key = m_editors.key(widget);
    if (key.isEmpty())
        return QTableView::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn) {
        m_edit->focusKey = key;
        m_edit->selectFocused = false;
        return QTableView::eventFilter(watched, event);
    }
    auto *keyEvent = static_cast<QKeyEvent *>(event);
    switch (keyEvent->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        tabFrom(key);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!qobject_cast<QLineEdit *>(widget))
            return false;
        reformatDate(key);
        saveEdit(false);
        return true;
    case Qt::Key_Escape:
        // No key cancels an edit: Escape is kept from the item view, which would close the editor.
        return true;
    default:
        return false;
    }
}

bool ContactGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // The selection boxes take their clicks through the delegate here.
    if (!index.isValid() || m_model.keyAt(index.column()) == Columns::selectKey)
        return QTableView::edit(index, trigger, event);
    // Every edit is of a whole row, started by a double click on any other cell: the view's own
    // editor of one cell never opens.
    const QVariant id = index.data(ContactGridModel::idRole);
    if (trigger == QAbstractItemView::DoubleClicked && !id.isNull())
        startEdit(id.toLongLong(), m_model.keyAt(index.column()));
    return false;
}

void ContactGridView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    QTableView::mousePressEvent(event);
    if (index.isValid())
        Q_EMIT rowPressed(index.row());
}
