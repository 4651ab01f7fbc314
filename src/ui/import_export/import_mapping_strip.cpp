// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/import_export/import_mapping_strip.h"

#include "core/l10n/i18n.h"
#include "ui/widgets/eliding_combo_box.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Lets the user assign a target field to each preview column. setColumns() builds one cell per
// title inside m_row, setMapping() selects the entries without emitting, and a user's pick leaves
// as columnKeyChosen. The mapping is not stored here, so setMapping() has to follow a rebuild,
// which starts the combos at their first entry. setOffset() slides m_row under the strip, which
// clips it.
QComboBox *fieldCombo(QWidget *parent)
{
    auto *combo = new ElidingComboBox(parent);
    combo->addItem(I18n::tr(QStringLiteral("Ignora colonna")), QString());
    for (const ImportTargetField &target : ImportRowKeys::targets()) {
        combo->addItem(I18n::tr(target.label), target.key);
        if (target.key == ImportRowKeys::email) {
            QFont bold = combo->font();
            bold.setBold(true);
            combo->setItemData(combo->count() - 1, bold, Qt::FontRole);
        }
    }
    return combo;
}

}

ImportMappingStrip::ImportMappingStrip(QWidget *parent)
    : QWidget(parent)
    , m_row(new QWidget(this))
    , m_layout(new QHBoxLayout(m_row))
{
    setObjectName(QStringLiteral("importMappingStrip"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Holds the row at the full width of its cells, however narrow the strip is.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ImportMappingStrip::setColumns(const QStringList &titles)
{
    if (titles == m_titles)
        return;
    m_titles = titles;
    // Each cell owns its combo and title, so deleting the cells is enough; both lists must then
    // drop their pointers.
    qDeleteAll(m_cells);
    m_cells.clear();
    m_combos.clear();
    for (int column = 0; column < titles.size(); ++column) {
        auto *cell = new QWidget(m_row);
        cell->setObjectName(QStringLiteral("mappingCell"));
        cell->setFixedWidth(columnWidth);
        auto *stack = new QVBoxLayout(cell);
        stack->setContentsMargins(6, 6, 6, 6);
        stack->setSpacing(4);
        QComboBox *combo = fieldCombo(cell);
        combo->setObjectName(QStringLiteral("mappingCombo%1").arg(column));
        auto *title = new QLabel(cell);
        title->setObjectName(QStringLiteral("mappingTitle"));
        title->setTextFormat(Qt::PlainText);
        // The 12 is the cell's left and right margin of 6 each, leaving 148 of 160 pixels for the
        // title.
        title->setText(title->fontMetrics().elidedText(titles.at(column), Qt::ElideRight, columnWidth - 12));
        title->setToolTip(titles.at(column));
        stack->addWidget(combo);
        stack->addWidget(title);
        m_layout->addWidget(cell);
        // Shown now, not on the next turn of the loop: the row's size below counts only the
        // cells that are shown.
        cell->show();
        m_cells.append(cell);
        m_combos.append(combo);
        connect(combo, &QComboBox::activated, this, [this, combo, column](int index) {
            const QString key = combo->itemData(index).toString();
            // The empty key belongs to the ignore entry and is sent as no value.
            Q_EMIT columnKeyChosen(column, key.isEmpty() ? std::nullopt : std::optional<QString>(key));
        });
    }
    m_row->adjustSize();
    setFixedHeight(m_row->sizeHint().height());
    setOffset(m_offset);
}

void ImportMappingStrip::setMapping(const ImportColumnMap &mapping)
{
    for (int column = 0; column < m_combos.size(); ++column) {
        QComboBox *combo = m_combos.at(column);
        const QSignalBlocker quiet(combo);
        // A key without an entry gives -1, raised to 0, the ignore entry.
        combo->setCurrentIndex(std::max(0, combo->findData(mapping.value(column))));
    }
}

void ImportMappingStrip::setOffset(int offset)
{
    m_offset = offset;
    // Example: offset 200 puts the row at -200, so column 1, from 160 to 320, is the first one
    // visible, with 40 pixels cut off.
    m_row->move(-offset, 0);
}

void ImportMappingStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_row->resize(m_row->sizeHint().width(), height());
}
