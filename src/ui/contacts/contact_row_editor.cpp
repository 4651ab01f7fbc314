// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_row_editor.h"

#include "core/contacts/contact_grid_columns.h"
#include "ui/contacts/contact_form_fields.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/contacts/contact_grid_view.h"
#include "ui/theme/app_theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace Columns = ContactGridColumns;
using Kind = ContactGridColumns::Kind;

namespace {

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

struct ContactRowEditor::RowEdit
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

ContactRowEditor::ContactRowEditor(ContactGridView &view, ContactGridModel &model)
    : m_view(view)
    , m_model(model)
    , m_pickerGrace(new QTimer(this))
{
    m_pickerGrace->setSingleShot(true);
    m_pickerGrace->setInterval(ContactGridView::pickerGraceMs);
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
}

ContactRowEditor::~ContactRowEditor() = default;

std::optional<qint64> ContactRowEditor::editedId() const
{
    return m_edit ? std::optional<qint64>(m_edit->contactId) : std::nullopt;
}

bool ContactRowEditor::startEdit(qint64 contactId, const QString &key)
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
    qApp->installEventFilter(&m_view);
    // One sheet for all the row's editors, in the theme shown now.
    const QString sheet = editorSheet(m_view.viewport());
    if (m_view.viewport()->styleSheet() != sheet)
        m_view.viewport()->setStyleSheet(sheet);
    openRowEditors();
    return true;
}

void ContactRowEditor::openRowEditors()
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
        m_view.openPersistentEditor(cell);
        QWidget *editor = m_view.indexWidget(cell);
        if (!editor)
            continue;
        m_editors.insert(key, editor);
        m_editorCells.append(QPersistentModelIndex(cell));
        fillEditor(key, editor);
    }
    if (!m_edit->focusKey.isEmpty())
        focusEditor(m_edit->focusKey, m_edit->selectFocused);
}

void ContactRowEditor::fillEditor(const QString &key, QWidget *editor)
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

void ContactRowEditor::focusEditor(const QString &key, bool selectAll)
{
    QWidget *editor = m_editors.value(key);
    if (!editor)
        return;
    const int column = m_model.columnOf(key);
    const int row = m_model.rowOf(m_edit->contactId);
    if (row >= 0 && column >= 0) {
        const QModelIndex cell = m_model.index(row, column);
        m_view.setCurrentIndex(cell);
        m_view.scrollTo(cell);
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

void ContactRowEditor::closeRowEditors()
{
    const QList<QPersistentModelIndex> cells = std::exchange(m_editorCells, {});
    for (QWidget *editor : std::as_const(m_editors))
        editor->disconnect(this);
    m_editors.clear();
    for (const QPersistentModelIndex &cell : cells) {
        if (cell.isValid())
            m_view.closePersistentEditor(cell);
    }
}

void ContactRowEditor::endEdit()
{
    if (!m_edit)
        return;
    const bool focusInside = isRowEditor(QApplication::focusWidget());
    m_edit.reset();
    qApp->removeEventFilter(&m_view);
    closeRowEditors();
    if (focusInside)
        m_view.setFocus(Qt::OtherFocusReason);
}

bool ContactRowEditor::saveEdit(bool keepEditing)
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
        Q_EMIT saved(updated);
    return stored;
}

void ContactRowEditor::markEmail(const std::optional<QString> &problem)
{
    QWidget *editor = m_editors.value(Columns::emailKey);
    if (!editor || editor->property("invalid").toBool() == problem.has_value())
        return;
    editor->setProperty("invalid", problem.has_value());
    editor->setToolTip(problem.value_or(QString()));
    editor->style()->unpolish(editor);
    editor->style()->polish(editor);
}

void ContactRowEditor::reformatDate(const QString &key)
{
    auto *date = qobject_cast<ContactDateField *>(m_editors.value(key));
    if (date && m_edit && date->text() != Columns::value(m_edit->stored, key))
        date->reformat();
}

void ContactRowEditor::tabFrom(const QString &key)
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

bool ContactRowEditor::holdsPressesOutside() const
{
    if (m_pickerGrace->isActive())
        return true;
    for (QWidget *editor : m_editors) {
        if (auto *date = qobject_cast<ContactDateField *>(editor); date && date->isPicking())
            return true;
    }
    return false;
}

bool ContactRowEditor::isRowEditor(QWidget *widget) const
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

void ContactRowEditor::pressedDuringEdit(QWidget *target, const QPointF &globalPosition)
{
    if (isRowEditor(target))
        return;
    // A press that an editor let through reaches its parents too, at the same place.
    const QPoint at = globalPosition.toPoint();
    const QRect shown(m_view.viewport()->mapToGlobal(QPoint(0, 0)), m_view.viewport()->size());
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

std::optional<bool> ContactRowEditor::filter(QObject *watched, QEvent *event)
{
    if (!m_edit || !watched->isWidgetType())
        return std::nullopt;
    auto *widget = static_cast<QWidget *>(watched);
    // The view also filters its editors (and its scroll area's parts): its own handling goes on.
    if (event->type() == QEvent::MouseButtonPress) {
        pressedDuringEdit(widget, static_cast<QMouseEvent *>(event)->globalPosition());
        return std::nullopt;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::FocusIn)
        return std::nullopt;
    const QString key = m_editors.key(widget);
    if (key.isEmpty())
        return std::nullopt;
    if (event->type() == QEvent::FocusIn) {
        m_edit->focusKey = key;
        m_edit->selectFocused = false;
        return std::nullopt;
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
