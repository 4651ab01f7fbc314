// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/messages/template_grid_view.h"

#include "core/l10n/i18n.h"
#include "ui/messages/template_list_model.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>

namespace {

// Lays out column 0 of a model as a grid of equal cells and turns pointer gestures on them into
// signals. updateGeometries derives the column count and cell size from the viewport's width;
// visualRect and indexAt convert between rows and pixels with those numbers, and painting,
// scrolling and hit testing build on them. The delegate draws the buttons at the rectangles the
// view itself tests, so a button answers where it is seen. Moves and presses store the hovered
// cell first, because the zoom button exists only there. Painting also reports the rows on screen.
constexpr qreal radius = 12;
constexpr int textLeft = 12;    // cell border and the strip's margin
// In a cell 222 wide the text covers x 12 to 165 and the "more" button starts at 172, so a long
// name cannot run under the button.
constexpr int textInset = 68;   // what the strip's margins and the "more" button take from the width
constexpr QSize moreSize{44, 30};
constexpr int zoomSize = 30;

QFont nameFont(const QFont &base)
{
    QFont font = base;
    font.setPointSize(13);
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont categoryFont(const QFont &base)
{
    QFont font = base;
    font.setPointSize(11);
    return font;
}

// The footer strip under the picture, inside the cell's 2-point margin.
QRect footerOf(const QRect &cell)
{
    // QRect::bottom() is the last line inside the rectangle, hence the extra 1: in a cell of
    // height 336 at y 0 the bottom is 335 and the strip covers 282 to 333, leaving two lines free.
    return QRect(cell.left() + 2, cell.bottom() - 1 - TemplateGridView::footerHeight, cell.width() - 4,
                 TemplateGridView::footerHeight);
}

// The two text lines of the footer, centred in the strip.
std::pair<QRect, QRect> textLinesOf(const QRect &cell, const QFont &base)
{
    // The delegate draws the text in these rectangles and viewportEvent tests them for tooltips.
    // Both must pass the same base font, or the tooltip zones drift off the text.
    const QRect footer = footerOf(cell);
    const int nameHeight = QFontMetrics(nameFont(base)).height();
    const int categoryHeight = QFontMetrics(categoryFont(base)).height();
    const int top = footer.top() + (footer.height() - nameHeight - categoryHeight) / 2;
    const int width = std::max(40, cell.width() - textInset);
    return {QRect(cell.left() + textLeft, top, width, nameHeight),
            QRect(cell.left() + textLeft, top + nameHeight, width, categoryHeight)};
}

}

TemplateGridView::TemplateGridView(QWidget *parent)
    : QAbstractItemView(parent)
{
    setObjectName(QStringLiteral("templateGrid"));
    setItemDelegate(new TemplateCellDelegate(this));
    // The mark of the chosen cell comes from the model's SelectedRole, not from the view's
    // selection model.
    setSelectionMode(NoSelection);
    setEditTriggers(NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Per-pixel scrolling lets verticalOffset() use the scroll bar's value directly as a distance
    // in pixels.
    setVerticalScrollMode(ScrollPerPixel);
    // Without tracking, move events come only while a button is held, and hovering would light no
    // cell.
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    // The grid stands on the dialog's card, not on a field of its own.
    setStyleSheet(QStringLiteral("TemplateGridView { background: transparent; border: none; }"));
    viewport()->setAutoFillBackground(false);
}

QRect TemplateGridView::visualRect(const QModelIndex &index) const
{
    // An invalid index gives a null rectangle. setHovered and scrollTo rely on that: it adds
    // nothing to a union and asks for no scrolling.
    if (!index.isValid())
        return {};
    const int row = index.row();
    return QRect((row % m_columns) * (m_cell.width() + cellGap),
                 (row / m_columns) * (m_cell.height() + cellGap) - verticalOffset(), m_cell.width(), m_cell.height());
}

QRect TemplateGridView::partRect(const QModelIndex &index, Part part) const
{
    const QRect cell = visualRect(index);
    switch (part) {
    case Part::none:
        return {};
    case Part::cell:
        return cell;
    case Part::more: {
        const QRect footer = footerOf(cell);
        return QRect(QPoint(footer.right() - 4 - moreSize.width() + 1, footer.top() + (footer.height() - moreSize.height()) / 2),
                     moreSize);
    }
    case Part::zoom:
        // The + 1 makes up for QRect's inclusive right edge: in a cell whose right is 221 the
        // button covers 182 to 211, which keeps 10 from the edge.
        return QRect(cell.right() - 10 - zoomSize + 1, cell.top() + 10, zoomSize, zoomSize);
    }
    return {};
}

void TemplateGridView::scrollTo(const QModelIndex &index, ScrollHint)
{
    // The hint is ignored: the grid moves just far enough to show the cell. With a bottom of 700
    // in a viewport 600 high it scrolls by 101, which puts the cell's last line at 599. A cell
    // that sticks out at the top is aligned there first.
    const QRect rect = visualRect(index);
    if (rect.top() < 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.top());
    else if (rect.bottom() > viewport()->height())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + rect.bottom() - viewport()->height() + 1);
}

QModelIndex TemplateGridView::indexAt(const QPoint &point) const
{
    // Negative points are refused here because integer division rounds toward zero and would count
    // them as the first column or line.
    if (!model() || point.x() < 0 || point.y() < 0)
        return {};
    const int y = point.y() + verticalOffset();
    const int line = y / (m_cell.height() + cellGap);
    const int column = point.x() / (m_cell.width() + cellGap);
    // A point in a gap belongs to no cell. With cells 222 wide the pitch is 238, so x 230 leaves a
    // remainder of 230, which is past the cell. The space to the right of the last column is
    // refused too.
    if (column >= m_columns || y % (m_cell.height() + cellGap) >= m_cell.height()
        || point.x() % (m_cell.width() + cellGap) >= m_cell.width())
        return {};
    const int row = line * m_columns + column;
    // The last line may be only partly filled, so a place without a row gives an invalid index.
    return row < model()->rowCount(rootIndex()) ? model()->index(row, 0, rootIndex()) : QModelIndex();
}

QModelIndex TemplateGridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers)
{
    if (!model())
        return {};
    const int rows = model()->rowCount(rootIndex());
    // Without a current index the movement starts from row 0, so a first step to the right lands
    // on row 1.
    int row = currentIndex().isValid() ? currentIndex().row() : 0;
    switch (cursorAction) {
    case MoveLeft:
    case MovePrevious:
        --row;
        break;
    case MoveRight:
    case MoveNext:
        ++row;
        break;
    case MoveUp:
        row -= m_columns;
        break;
    case MoveDown:
        row += m_columns;
        break;
    case MoveHome:
        row = 0;
        break;
    case MoveEnd:
        row = rows - 1;
        break;
    // The page keys leave the row as it is.
    case MovePageUp:
    case MovePageDown:
        break;
    }
    // A step outside the list keeps the current index: there is no wrapping, and moving down from
    // the last line does not jump to the last cell.
    return row >= 0 && row < rows ? model()->index(row, 0, rootIndex()) : currentIndex();
}

int TemplateGridView::verticalOffset() const
{
    return verticalScrollBar()->value();
}

void TemplateGridView::setSelection(const QRect &rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    QItemSelection selection;
    for (int row = 0; row < model()->rowCount(rootIndex()); ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        // Both rectangles are in viewport coordinates. A cell that the rectangle merely touches is
        // taken whole, and rows scrolled out of view are tested as well.
        if (visualRect(index).intersects(rect))
            selection.select(index, index);
    }
    selectionModel()->select(selection, command);
}

QRegion TemplateGridView::visualRegionForSelection(const QItemSelection &selection) const
{
    QRegion region;
    for (const QModelIndex &index : selection.indexes())
        region += visualRect(index);
    return region;
}

// The columns follow the width the grid really gets: it narrows when the scroll bar shows.
void TemplateGridView::updateGeometries()
{
    const int space = std::max(200, viewport()->width());
    // Rounds up to the fewest columns whose cells need not exceed 230. A space of 722 gives 983 /
    // 246 = 3 columns of exactly 230; at 723 it is 984 / 246 = 4 columns, and the cells shrink to
    // 168.
    m_columns = std::max(1, (space + cellGap + maxCellWidth + cellGap - 1) / (maxCellWidth + cellGap));
    const int width = std::min(maxCellWidth, (space - cellGap * (m_columns - 1)) / m_columns);
    m_cell = QSize(width, int(width / cellAspect));
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    // Rounds up so that a partly filled last line counts: 10 rows in 3 columns make 4 lines. The
    // gap after the last line is then taken off the height.
    const int lines = (rows + m_columns - 1) / m_columns;
    const int height = lines > 0 ? lines * (m_cell.height() + cellGap) - cellGap : 0;
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(m_cell.height() / 4);
    QAbstractItemView::updateGeometries();
}

void TemplateGridView::paintEvent(QPaintEvent *event)
{
    if (!model())
        return;
    QPainter painter(viewport());
    const int rows = model()->rowCount(rootIndex());
    const int pitch = m_cell.height() + cellGap;
    // Starts at the first cell of a whole line. With a pitch of 352, an offset of 400, a viewport
    // 600 high and 3 columns, rows 3 to 8 are considered. reportVisibleRows uses the same formula,
    // so the two must change together.
    const int firstRow = verticalOffset() / pitch * m_columns;
    const int lastRow = std::min(rows - 1, ((verticalOffset() + viewport()->height()) / pitch + 1) * m_columns - 1);
    for (int row = firstRow; row <= lastRow; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        QStyleOptionViewItem option;
        // Fills in the widget, font and palette. The delegate needs the widget to find this view
        // and its button rectangles.
        initViewItemOption(&option);
        option.rect = visualRect(index);
        if (!option.rect.intersects(event->rect()))
            continue;
        option.state.setFlag(QStyle::State_MouseOver, index == m_hovered);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
    // Scrolling, resizing and a new list all lead to a repaint, so this one call covers them;
    // unchanged ranges are filtered out there.
    reportVisibleRows();
}

void TemplateGridView::reportVisibleRows()
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    const int pitch = m_cell.height() + cellGap;
    const std::pair<int, int> range{verticalOffset() / pitch * m_columns,
                                    std::min(rows - 1, ((verticalOffset() + viewport()->height()) / pitch + 1) * m_columns - 1)};
    if (rows == 0 || range == m_reported)
        return;
    // Stored before the signal, so that a repaint caused by a receiver finds the range already
    // reported.
    m_reported = range;
    Q_EMIT visibleRowsChanged(range.first, range.second);
}

std::pair<QModelIndex, TemplateGridView::Part> TemplateGridView::hit(const QPoint &point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid())
        return {index, Part::none};
    // This button answers without hover, because the delegate draws it on each cell.
    if (partRect(index, Part::more).contains(point))
        return {index, Part::more};
    // The zoom button is there only while the pointer is over its cell.
    if (index == m_hovered && partRect(index, Part::zoom).contains(point))
        return {index, Part::zoom};
    return {index, Part::cell};
}

void TemplateGridView::setHovered(const QModelIndex &index, Part part)
{
    if (index == m_hovered && part == m_hoveredPart)
        return;
    // The old rectangle must be taken before m_hovered is overwritten, or the cell just left would
    // keep its highlight and zoom button on screen.
    const QRect before = m_hovered.isValid() ? visualRect(m_hovered) : QRect();
    m_hovered = index;
    m_hoveredPart = part;
    viewport()->update(before.united(visualRect(index)).adjusted(-2, -2, 2, 2));
    viewport()->setCursor(index.isValid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TemplateGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Enter first, so that the zoom button of the cell just entered counts.
    setHovered(index, Part::cell);
    setHovered(index, hit(event->position().toPoint()).second);
}

// The signals go out on the press, and the base class is not called, so its own selection and drag
// handling stays out. A double click therefore emits cellClicked first and cellDoubleClicked after
// it.
void TemplateGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press is over its cell even when no move came first (a touch, a window just raised).
    setHovered(indexAt(event->position().toPoint()), Part::cell);
    const auto [index, part] = hit(event->position().toPoint());
    switch (part) {
    case Part::none:
        break;
    case Part::cell:
        Q_EMIT cellClicked(index);
        break;
    case Part::more:
        Q_EMIT menuRequested(index, viewport()->mapToGlobal(partRect(index, Part::more).bottomLeft()));
        break;
    case Part::zoom:
        Q_EMIT previewRequested(index);
        break;
    }
}

void TemplateGridView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void TemplateGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const auto [index, part] = hit(event->position().toPoint());
    // A quick second press on a button is dropped: it neither repeats the button's action nor
    // counts as a double click on the cell.
    if (event->button() == Qt::LeftButton && part == Part::cell)
        Q_EMIT cellDoubleClicked(index);
}

void TemplateGridView::leaveEvent(QEvent *event)
{
    setHovered({}, Part::none);
    QAbstractItemView::leaveEvent(event);
}

bool TemplateGridView::viewportEvent(QEvent *event)
{
    // Tooltips are answered here in full and do not reach the delegate. The text's tip appears
    // whether or not the text was shortened, and a place without a tip hides the one still
    // showing.
    if (event->type() != QEvent::ToolTip)
        return QAbstractItemView::viewportEvent(event);
    // The names and categories end with an ellipsis when long: their whole text is the tooltip.
    const auto *help = static_cast<QHelpEvent *>(event);
    const auto [index, part] = hit(help->pos());
    QString tip;
    if (part == Part::zoom) {
        tip = I18n::tr(QStringLiteral("Anteprima"));
    } else if (part == Part::cell) {
        const auto [name, category] = textLinesOf(visualRect(index), font());
        if (name.contains(help->pos()))
            tip = index.data(Qt::DisplayRole).toString();
        else if (category.contains(help->pos()))
            tip = index.data(TemplateListModel::CategoryRole).toString();
    }
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
}

void TemplateGridView::setModel(QAbstractItemModel *model)
{
    QAbstractItemView::setModel(model);
    // Any change of the rows moves the cells: lay them out again, and the rows on screen are
    // news even when their numbers stay the same.
    const auto relayout = [this] { listChanged(); };
    // Data changes are left out on purpose of layout: they move no cell, and the base class
    // repaints the cells concerned.
    connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, relayout);
    connect(model, &QAbstractItemModel::layoutChanged, this, relayout);
    connect(model, &QAbstractItemModel::modelReset, this, relayout);
}

void TemplateGridView::listChanged()
{
    // No real range starts at -1, so the next paint reports its rows even if the numbers are the
    // same as before.
    m_reported = {-1, -1};
    // The cell under the pointer may now hold another record, so hover starts afresh with the next
    // move or press.
    m_hovered = QModelIndex();
    m_hoveredPart = Part::none;
    // The base class calls updateGeometries from here and then repaints the viewport.
    doItemsLayout();
}

void TemplateCellDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *view = qobject_cast<const TemplateGridView *>(option.widget);
    const QWidget *context = option.widget;
    const QRect cell = option.rect;
    const bool hovered = option.state.testFlag(QStyle::State_MouseOver);
    const bool selected = index.data(TemplateListModel::SelectedRole).toBool();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    p->setRenderHint(QPainter::SmoothPixmapTransform);

    // The inset of 1 leaves room for the selected outline: a pen 2 wide reaches 1 beyond the path
    // and so stays inside the cell.
    const QRectF box = QRectF(cell).adjusted(1, 1, -1, -1);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    p->fillPath(clip, AppTheme::cardBackgroundColor(context));
    // This inner save confines the clip to the picture and the dividing line; the outline drawn
    // later would otherwise lose its outer half.
    p->save();
    p->setClipPath(clip);
    const QRectF picture(box.left(), box.top(), box.width(), box.height() - TemplateGridView::footerHeight);
    const QImage thumbnail = index.data(TemplateListModel::ThumbnailRole).value<QImage>();
    if (!thumbnail.isNull()) {
        // Scaled to the cell's width, top edge kept, the rest cut off.
        const qreal scale = picture.width() / thumbnail.width();
        // For a picture area of 220 by 282 and a thumbnail of 440 by 2000 the scale is 0.5, so the
        // top 564 lines are taken and fill the 282. A shorter thumbnail is not stretched: the card
        // colour shows below it.
        const QRectF source(0, 0, thumbnail.width(), std::min<qreal>(thumbnail.height(), picture.height() / scale));
        p->drawImage(QRectF(picture.topLeft(), QSizeF(picture.width(), source.height() * scale)), thumbnail, source);
    } else {
        p->fillRect(picture, AppTheme::subHeaderColor(context));
    }
    p->setPen(QPen(AppTheme::borderColor(context), 1));
    p->drawLine(QPointF(box.left(), picture.bottom()), QPointF(box.right(), picture.bottom()));
    p->restore();

    const auto [nameLine, categoryLine] = textLinesOf(cell, option.font);
    // The font must be set before the text is shortened, because p->fontMetrics() measures with
    // the painter's current font.
    p->setFont(nameFont(option.font));
    p->setPen(option.palette.color(QPalette::WindowText));
    p->drawText(nameLine, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameLine.width()));
    p->setFont(categoryFont(option.font));
    p->setPen(AppTheme::color(AppColors::hint));
    p->drawText(categoryLine, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(index.data(TemplateListModel::CategoryRole).toString(), Qt::ElideRight,
                                            categoryLine.width()));

    // The buttons need the view's rectangles, so under another kind of widget the cell is drawn
    // without them.
    if (view) {
        const QRect more = view->partRect(index, TemplateGridView::Part::more);
        // hoveredPart() speaks for the whole view, so the cell's own hover state is needed too, or
        // each cell would tint its button.
        if (hovered && view->hoveredPart() == TemplateGridView::Part::more) {
            QColor tint = AppTheme::accentColor();
            tint.setAlphaF(AppTheme::isDark(context) ? 0.16f : 0.08f);
            p->setPen(Qt::NoPen);
            p->setBrush(tint);
            p->drawRoundedRect(QRectF(more), 8, 8);
        }
        p->drawPixmap(more.left() + 6, more.top() + (more.height() - 18) / 2,
                      AppIcons::pixmap(AppIcons::Glyph::more, AppTheme::color(AppColors::quietGlyph), 18));
        // The same condition as in hit(), so the zoom button answers only where it is drawn.
        if (hovered) {
            const QRect zoom = view->partRect(index, TemplateGridView::Part::zoom);
            p->setPen(Qt::NoPen);
            p->setBrush(AppTheme::color(AppColors::scrim));
            p->drawEllipse(QRectF(zoom));
            p->drawPixmap(zoom.left() + (zoom.width() - 16) / 2, zoom.top() + (zoom.height() - 16) / 2,
                          AppIcons::pixmap(AppIcons::Glyph::zoom, AppTheme::onHeaderColor(), 16));
        }
    }

    QColor outline = AppTheme::borderColor(context);
    qreal width = 1;
    // Selection wins over hover: a selected cell keeps its full accent outline under the pointer.
    if (selected) {
        outline = AppTheme::accentColor();
        width = 2;
    } else if (hovered) {
        outline = AppTheme::accentColor();
        outline.setAlpha(128);
    }
    p->setPen(QPen(outline, width));
    p->setBrush(Qt::NoBrush);
    p->drawRoundedRect(box, radius, radius);
    p->restore();
}

QSize TemplateCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    const auto *view = qobject_cast<const TemplateGridView *>(option.widget);
    // Without the grid the widest cell is assumed, 230 by 348. The grid itself does not ask for
    // this hint when it lays out its cells.
    return view ? view->cellSize() : QSize(TemplateGridView::maxCellWidth, int(TemplateGridView::maxCellWidth / TemplateGridView::cellAspect));
}
