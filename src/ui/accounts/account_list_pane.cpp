// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accounts/account_list_pane.h"

#include "core/foundation/app_exception.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/busy_spinner.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows accounts in a table whose last column also carries a test mark. render() takes the state
// of an asynchronous read and picks one of three stacked pages: spinner, message or table.
// AccountTableModel holds the rows and answers for text, badge, tooltip and markRole, and
// MarkDelegate reads markRole to draw the icon behind the text. A click emits rowChosen without
// changing the remembered selection, which is updated by render().
constexpr int kMarkSize = 16;

// Paints the test mark right after the text of the last column.
class MarkDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The normal cell is painted first so that its background does not cover the mark.
        QStyledItemDelegate::paint(painter, option, index);
        const int mark = index.data(AccountTableModel::markRole).toInt();
        if (mark != 1 && mark != 2)
            return;
        // The option passed in does not yet carry the cell's text or icon. initStyleOption fills
        // them in from the index, and the text rectangle and width below depend on both.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget *widget = opt.widget;
        const QStyle *style = widget ? widget->style() : nullptr;
        const QRect textRect = style ? style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget) : opt.rect;
        const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text);
        // Places the mark 8 pixels after the text but keeps it inside the cell. For text starting
        // at 10 and 100 wide, a right edge of 300 gives min(118, 280) = 118; a right edge of 120
        // gives min(118, 100) = 100, so the mark overlaps the end of the text.
        const int x = std::min(textRect.left() + textWidth + 8, opt.rect.right() - kMarkSize - 4);
        const QRect markRect(x, opt.rect.center().y() - kMarkSize / 2, kMarkSize, kMarkSize);
        const QPixmap pixmap = mark == 1 ? AppIcons::pixmap(AppIcons::Glyph::checkCircle, AppTheme::color(AppColors::testPassed), kMarkSize)
                                         : AppIcons::pixmap(AppIcons::Glyph::warning, AppTheme::color(AppColors::testFailed), kMarkSize);
        painter->drawPixmap(markRect, pixmap);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The extra 12 pixels match paint(): 8 before the mark and 4 after it.
        if (index.data(AccountTableModel::markRole).toInt() != 0)
            size.rwidth() += kMarkSize + 12;
        return size.expandedTo(QSize(0, 40));
    }
};

}

AccountTableModel::AccountTableModel(QStringList headers, QObject *parent)
    : QAbstractTableModel(parent)
    , m_headers(std::move(headers))
{
}

// The reset makes an attached view drop its selection, so render() has to select the row again
// afterwards.
void AccountTableModel::setRows(QList<AccountRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Scans from the top and returns the first match, or -1 when the id is not in the list.
int AccountTableModel::rowOf(qint64 id) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

int AccountTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int AccountTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant AccountTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_headers.size())
        return {};
    const AccountRow &row = m_rows.at(index.row());
    const bool markColumn = index.column() == m_headers.size() - 1;
    switch (role) {
    case Qt::DisplayRole:
        // value() yields an empty string when a row has fewer cells than there are headers.
        return row.cells.value(index.column());
    case Qt::DecorationRole:
        return index.column() == row.badgeColumn && !row.badge.isNull() ? QVariant(row.badge) : QVariant();
    case markRole:
        return markColumn ? row.verified : 0;
    case Qt::ToolTipRole:
        if (!markColumn)
            return {};
        if (row.verified == 1)
            return I18n::tr(QStringLiteral("Test superato"));
        // A failed test without a text still gets a tooltip, so the warning mark is not left
        // unexplained.
        if (row.verified == 2)
            return row.error.isEmpty() ? I18n::tr(QStringLiteral("Errore sconosciuto"))
                                       : AppException::stripPrefix(row.error);
        return {};
    default:
        return {};
    }
}

QVariant AccountTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return {};
}

AccountListPane::AccountListPane(const QStringList &headers, QString emptyText, QWidget *parent)
    : QWidget(parent)
    , m_emptyText(std::move(emptyText))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *heading = new QLabel(I18n::tr(QStringLiteral("Account Configurati")));
    heading->setObjectName(QStringLiteral("accountListHeading"));
    heading->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    column->addWidget(heading);

    m_stack = new QStackedWidget;
    m_spinner = new BusySpinner;
    auto *spinnerPage = new QWidget;
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_message = new QLabel;
    m_message->setObjectName(QStringLiteral("accountListMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_model = new AccountTableModel(headers, this);
    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("accountTable"));
    m_table->setModel(m_model);
    // A view does not take ownership of its delegate, so the table is made its parent to free it.
    m_table->setItemDelegate(new MarkDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->setIconSize(QSize(18, 18));
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Compares with the id from the last render(), not with the table's own highlight, so clicking
    // the account already loaded emits nothing.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex &index) {
        const qint64 id = m_model->rows().value(index.row()).id;
        if (!m_selectedId || *m_selectedId != id)
            Q_EMIT rowChosen(id);
    });
    // The order of these calls fixes the page numbers render() uses: 0 spinner, 1 message, 2
    // table.
    m_stack->addWidget(spinnerPage);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_table);
    column->addWidget(m_stack, 1);
    restyle();
}

// Loading and failure are ruled out before the value is dereferenced. The selected id is stored
// ahead of the early returns, so the click handler compares with the current one whichever page is
// shown.
void AccountListPane::render(const AsyncValue<QList<AccountRow>> &rows, std::optional<qint64> selectedId)
{
    m_selectedId = selectedId;
    if (rows.isLoading()) {
        m_stack->setCurrentIndex(0);
        return;
    }
    if (rows.hasError() || rows.value()->isEmpty()) {
        m_message->setText(rows.hasError() ? I18n::tr(QStringLiteral("Errore caricamento")) : m_emptyText);
        m_stack->setCurrentIndex(1);
        return;
    }
    m_model->setRows(*rows.value());
    // Skips the last column, which stretches over the remaining width: with three columns, 0 and 1
    // are fitted.
    for (int column = 0; column + 1 < m_model->columnCount(); ++column)
        m_table->resizeColumnToContents(column);
    // Stays -1 both when nothing is selected and when the selected account is no longer in the
    // list; either way the highlight is cleared. Selecting from code does not emit clicked(), so
    // it causes no rowChosen.
    const int row = selectedId ? m_model->rowOf(*selectedId) : -1;
    if (row >= 0)
        m_table->selectRow(row);
    else
        m_table->clearSelection();
    m_stack->setCurrentIndex(2);
}

void AccountListPane::changeEvent(QEvent *event)
{
    // Theme colours are copied into the table, so they must be taken again when the palette
    // changes. restyle() sets the table's palette, not the pane's, and so does not trigger this
    // again.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void AccountListPane::restyle()
{
    QPalette palette = m_table->palette();
    // Row indices start at 0: Base paints rows 0, 2, 4 and AlternateBase rows 1, 3, 5, so the odd
    // colour falls on the first visible row.
    palette.setColor(QPalette::Base, AppTheme::tableRowOddColor(this));
    palette.setColor(QPalette::AlternateBase, AppTheme::tableRowEvenColor(this));
    m_table->setPalette(palette);
    m_table->setStyleSheet(QStringLiteral("QTableView { border: 1px solid %1; border-radius: 8px; }")
                               .arg(AppTheme::borderColor(this).name()));
}
