// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/contacts/contact_grid_view.h"

#include "core/contacts/contact_grid_columns.h"
#include "ui/contacts/contact_cell_delegate.h"
#include "ui/contacts/contact_grid_model.h"
#include "ui/contacts/contact_row_editor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace Columns = ContactGridColumns;

ContactGridView::ContactGridView(ContactGridModel &model, Clock &clock, DateTimePickers &pickers, QWidget *parent)
    : QTableView(parent)
    , m_model(model)
    , m_header(new ContactGridHeader(this))
    , m_resizeSettled(new QTimer(this))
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
    // After the view took the model: the row editor hears of a reload once the view did.
    m_rowEditor = std::make_unique<ContactRowEditor>(*this, m_model);
    connect(m_rowEditor.get(), &ContactRowEditor::saved, this, &ContactGridView::rowSaved);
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
    m_rowEditor->setTabOrder(layout.tabOrder());
    m_applying = false;
}

ContactGridView::~ContactGridView()
{
    if (m_rowEditor->editedId())
        qApp->removeEventFilter(this);
}

void ContactGridView::setTabOrder(const QStringList &keys)
{
    m_rowEditor->setTabOrder(keys);
}

bool ContactGridView::startEdit(qint64 contactId, const QString &key)
{
    return m_rowEditor->startEdit(contactId, key);
}

bool ContactGridView::saveEdit(bool keepEditing)
{
    return m_rowEditor->saveEdit(keepEditing);
}

std::optional<qint64> ContactGridView::editedId() const
{
    return m_rowEditor->editedId();
}

bool ContactGridView::holdsPressesOutside() const
{
    return m_rowEditor->holdsPressesOutside();
}

QWidget *ContactGridView::rowEditor(const QString &key) const
{
    return m_rowEditor->editor(key);
}

// While a row is in edit the view filters the application's events; it also filters its
// editors (and its scroll area's parts), and its own handling goes on for what the row editor
// leaves. The row editor is made once the view has its model: there is none before.
bool ContactGridView::eventFilter(QObject *watched, QEvent *event)
{
    const std::optional<bool> taken = m_rowEditor ? m_rowEditor->filter(watched, event) : std::nullopt;
    return taken ? *taken : QTableView::eventFilter(watched, event);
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
