// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sidebar/folder_tree_view.h"

#include "ui/sidebar/folder_look.h"
#include "ui/sidebar/folder_row_delegate.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/screen_colors.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The card that follows the pointer during a drag: the folder's glyph in its colour and its
// name in semi-bold on a raised, rounded card with an accent border.
QPixmap dragCard(const QModelIndex &index, const QWidget *context)
{
    QFont font = context->font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    const QString name = QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight, 220);
    const int shadow = 6;
    // Left padding, glyph, gap, text and right padding: a name 100 pixels wide gives a card of 160
    // x 36. The pixmap adds 6 pixels of shadow on all sides, so 172 x 48, times the device pixel
    // ratio.
    const QSize card(16 + 20 + 8 + QFontMetrics(font).horizontalAdvance(name) + 16, 36);
    const qreal ratio = context->devicePixelRatioF();
    QPixmap pixmap((card + QSize(2 * shadow, 2 * shadow)) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The rings run from the outermost inwards and overlap, so a translucent ring colour builds up
    // towards the card. The extra 2 shifts the shadow down.
    for (int i = shadow; i > 0; --i) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(shadow - i, shadow - i + 2, card.width() + 2 * i, card.height() + 2 * i), 10 + i, 10 + i);
        p.fillPath(ring, QColor::fromRgba(AppColors::dragShadowRing));
    }
    const QRectF body(shadow, shadow, card.width(), card.height());
    QPainterPath path;
    // Inset by half the 1.5 pixel pen, so that the border stays inside the card.
    path.addRoundedRect(body.adjusted(0.75, 0.75, -0.75, -0.75), 10, 10);
    p.fillPath(path, AppTheme::dropdownBackgroundColor(context));
    p.setPen(QPen(AppTheme::accentColor(), 1.5));
    p.drawPath(path);
    const QColor tint = index.data(FolderTreeModel::ColorRole).value<QColor>();
    p.drawPixmap(QRect(int(body.left()) + 16, int(body.center().y()) - 10, 20, 20),
                 AppIcons::pixmap(FolderLook::glyphFor(index.data(FolderTreeModel::IconKeyRole).toString()),
                                  tint.isValid() ? tint : QColor(AppColors::draggedFolder), 20, ratio));
    p.setFont(font);
    p.setPen(AppTheme::color(AppColors::strongText, context));
    // The text starts after padding, glyph and gap: 16 + 20 + 8 = 44.
    p.drawText(body.adjusted(44, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, name);
    return pixmap;
}

}

FolderTreeView::FolderTreeView(FolderTreeModel *model, QWidget *parent)
    : QTreeView(parent)
    , m_model(model)
{
    setModel(model);
    setHeaderHidden(true);
    setIndentation(12);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    // The view keeps no selection of its own; the selected folder is told by the model's
    // IsSelectedRole.
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setDragEnabled(false); // drags start here, on the sidebar's own card
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, move events would arrive only while a button is held, and the repaint in
    // mouseMoveEvent would not follow a hovering pointer.
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new FolderRowDelegate(this));
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; }"));

    // A click on a folder with children waits here for the double-click interval, so that a double
    // click can still call it off. The pending id is cleared before the signal goes out.
    m_singleClick.setSingleShot(true);
    m_singleClick.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleClick, &QTimer::timeout, this, [this] {
        if (const std::optional<qint64> id = std::exchange(m_pendingClick, std::nullopt))
            Q_EMIT folderActivated(*id);
    });
}

QRect FolderTreeView::pencilRect(const QRect &row)
{
    // QRect::right() is the last pixel inside, hence the + 1: for a row over x 0 to 199 the pencil
    // covers 166 to 187 and leaves 12 pixels free.
    return {row.right() - 12 - 22 + 1, row.center().y() - 11, 22, 22};
}

void FolderTreeView::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    if (!m_model->hasChildren(index))
        return;
    const QColor tint = AppTheme::color(AppColors::hint);
    const AppIcons::Glyph glyph = isExpanded(index) ? AppIcons::Glyph::chevronDown : AppIcons::Glyph::chevronRight;
    // Ends flush with the right edge of the branch area, next to the row's content. The base class
    // is not called, so no branch lines appear.
    const QRect arrow(rect.right() - 13, rect.center().y() - 7, 14, 14);
    painter->drawPixmap(arrow, AppIcons::pixmap(glyph, tint, 14, devicePixelRatioF()));
}

bool FolderTreeView::overPencil(const QModelIndex &index, const QPoint &pos) const
{
    // System rows have no folder behind them and so no pencil to hit.
    return index.isValid() && m_model->folderAt(index) && pencilRect(visualRect(index)).contains(pos);
}

void FolderTreeView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    m_pressed = index;
    m_pressPos = event->position().toPoint();
    m_swallowRelease = false;
    if (event->button() == Qt::LeftButton && overPencil(index, m_pressPos)) {
        // Forgetting the pressed row keeps a following move from starting a drag, and the
        // swallowed release keeps the press from also activating the folder. Both are set before
        // the signal, whose receiver may run for a while.
        m_pressed = QModelIndex();
        m_swallowRelease = true;
        Q_EMIT editRequested(index.data(FolderTreeModel::FolderIdRole).toLongLong());
        return;
    }
    QTreeView::mousePressEvent(event);
}

void FolderTreeView::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes: 6 across and 4 down count as 10. System rows fail the
    // folder test and cannot be dragged.
    if ((event->buttons() & Qt::LeftButton) && m_pressed.isValid() && m_model->folderAt(m_pressed)
        && (event->position().toPoint() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex dragged = m_pressed;
        // Cleared before the drag blocks in exec, so that further moves cannot start a second one
        // from the same press.
        m_pressed = QModelIndex();
        startFolderDrag(dragged);
        return;
    }
    QTreeView::mouseMoveEvent(event);
    viewport()->update();
}

void FolderTreeView::mouseReleaseEvent(QMouseEvent *event)
{
    // Consumes the one release that belongs to a pencil press or a double click; the exchange
    // re-arms normal handling for the next.
    if (std::exchange(m_swallowRelease, false))
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    // A click needs press and release on the same row. It is worked out before the base handler
    // gets the event, so it reflects the rows as they were at the release.
    const bool click = event->button() == Qt::LeftButton && index.isValid() && m_pressed == index;
    QTreeView::mouseReleaseEvent(event);
    if (!click)
        return;
    const qint64 id = index.data(FolderTreeModel::FolderIdRole).toLongLong();
    // A folder with children may be about to get a double click, so its activation waits for the
    // timer; one without children has nothing to expand and is activated at once.
    if (m_model->hasChildren(index)) {
        m_pendingClick = id;
        m_singleClick.start();
    } else {
        Q_EMIT folderActivated(id);
    }
}

void FolderTreeView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && m_model->hasChildren(index)) {
        // The double click toggles (the view's own double-click expansion); the first click's
        // selection is called off, and the second release selects nothing either.
        m_singleClick.stop();
        m_pendingClick.reset();
        // Qt sends press, release, double click, release; this flag catches that last release.
        m_swallowRelease = true;
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void FolderTreeView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Covers both the empty area and the system rows: neither opens a menu.
    if (!m_model->folderAt(index))
        return;
    Q_EMIT contextMenuRequested(index.data(FolderTreeModel::FolderIdRole).toLongLong(), event->globalPos());
}

void FolderTreeView::startFolderDrag(const QModelIndex &index)
{
    QMimeData *data = m_model->mimeData({index});
    if (!data)
        return;
    auto *drag = new QDrag(this);
    // The drag takes ownership of the data.
    drag->setMimeData(data);
    const QPixmap card = dragCard(index, this);
    drag->setPixmap(card);
    // The hot spot is in logical pixels while the pixmap height is in device pixels: at ratio 2
    // the height is 96, and 96 / 2 / 2 = 24 is the card's middle.
    drag->setHotSpot(QPoint(24, int(card.height() / card.devicePixelRatio() / 2)));
    // Set and repainted before exec, which blocks until the drop or the cancel, and cleared
    // however the drag ends. The index is not used afterwards, as a reload during the drag could
    // make it stale.
    m_draggedId = index.data(FolderTreeModel::FolderIdRole).toLongLong();
    viewport()->update();
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    m_draggedId.reset();
    viewport()->update();
}

std::optional<FolderTreeModel::DropTarget> FolderTreeView::targetAt(const QMimeData *data, const QPoint &pos) const
{
    const std::optional<FolderModel> dragged = m_model->draggedFolder(data);
    const QModelIndex at = indexAt(pos);
    // The empty area below the rows takes no drop, not even for the top level.
    if (!dragged || !at.isValid())
        return std::nullopt;
    return m_model->resolveDrop(*dragged, at);
}

void FolderTreeView::setDropTarget(std::optional<FolderTreeModel::DropTarget> target)
{
    // Move events come in quick succession, so a repaint is asked for only when the target
    // changes. No target and a target without a parent compare as different: the second one draws
    // the root frame.
    if (m_dropTarget == target)
        return;
    m_dropTarget = target;
    viewport()->update();
}

void FolderTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    // Entering is accepted for a folder of this model wherever the pointer is, because Qt sends
    // move events only after an accepted enter. Whether a given row takes it is decided in
    // dragMoveEvent.
    if (m_model->draggedFolder(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    const std::optional<FolderTreeModel::DropTarget> target = targetAt(event->mimeData(), event->position().toPoint());
    setDropTarget(target);
    if (target) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FolderTreeView::dragLeaveEvent(QDragLeaveEvent *event)
{
    setDropTarget(std::nullopt);
    QTreeView::dragLeaveEvent(event);
}

void FolderTreeView::dropEvent(QDropEvent *event)
{
    // A drop is not followed by a leave event, so the highlight has to be cleared here too.
    setDropTarget(std::nullopt);
    const QModelIndex at = indexAt(event->position().toPoint());
    // Row and column -1 are Qt's way of saying "on the item itself".
    if (m_model->canDropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, at)) {
        // The result is false even when the move was requested, so acceptance rests on the check
        // above.
        m_model->dropMimeData(event->mimeData(), Qt::MoveAction, -1, -1, at);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void FolderTreeView::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // This frame is for the top level alone; a target with a parent folder is not drawn here.
    if (!m_dropTarget || m_dropTarget->parentId)
        return;
    // The root list takes the drop: a frame and a light tint over all of its tiles.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const int roots = m_model->rowCount();
    if (roots == 0)
        return;
    QModelIndex last = m_model->index(roots - 1, 0);
    // Descends to the last row on show: if the last root is open with two children and the second
    // is closed, that second child ends the frame.
    while (isExpanded(last) && m_model->rowCount(last) > 0)
        last = m_model->index(m_model->rowCount(last) - 1, 0, last);
    QRect rows = visualRect(m_model->index(0, 0)) | visualRect(last);
    // A nested last row starts further right and the rows' rectangles leave out the arrow area;
    // the frame takes in both.
    rows.setLeft(0);
    QColor tint = AppTheme::accentColor();
    tint.setAlphaF(0.06);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rows).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    p.fillPath(frame, tint);
    p.setPen(QPen(AppTheme::accentColor(), 1.5));
    p.drawPath(frame);
}
