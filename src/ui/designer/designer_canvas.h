// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/designer/canvas_layout.h"

#include <QRgb>
#include <QWidget>
#include <memory>
#include <optional>

class BlockRenderer;
class BuilderNotifier;
class DesignerViewState;
class QVariantAnimation;

// The message drawn as the e-mail will look, inside its card: blocks, column slots, the
// selection, hover outlines and action strips, drop highlights and the reorder drag. Painted
// natively, so it follows the pointer at full frame rate. It reads the document and the view
// state and only reports gestures; the designer screen turns them into edits.
class DesignerCanvas : public QWidget
{
    Q_OBJECT
public:
    // The buttons of a block's action strip, left to right.
    enum class Action { edit, remove, split, drag };

    static constexpr double freeSpaceBelow = 120;
    static constexpr int cardMotionMs = 200;

    // The card's width and look as drawn.
    struct CardLook
    {
        double width = 600;
        QRgb background = 0;
        QRgb border = 0;
        QRgb shadow = 0;
        double radius = 0;
        double shadowDepth = 0;

        bool operator==(const CardLook &) const = default;
        // The look a share `t` (0..1) of the way from `from` to `to`.
        static CardLook between(const CardLook &from, const CardLook &to, double t);
    };

    DesignerCanvas(BuilderNotifier &builder, DesignerViewState &view, BlockRenderer &renderer,
                   QWidget *parent = nullptr);

    // The area's width that the card is measured against (the scroll area's viewport).
    void setAreaWidth(int width);
    // Lays the document out again (after any change of the document, the view or a picture).
    // A new card width or look chosen by the user is reached over `cardMotionMs`.
    void relayout();
    const CardLook &cardLook() const { return m_shown; }

    const CanvasLayout &layout() const { return m_layout; }
    QRectF cardRect() const;
    // A block's frame in the canvas' own coordinates; empty when it is not shown.
    QRectF blockRect(const QString &id) const;
    // The strip's buttons over a block's frame, in the canvas' coordinates.
    QList<std::pair<Action, QRectF>> actionButtons(const QString &id) const;
    // The strip around them; empty when the block is not shown.
    QRectF actionStripRect(const QString &id) const;

    // A new block dragged from the elements panel, at a point of the canvas (nothing: it left).
    void newBlockDragMoved(std::optional<QPointF> point);
    // Ends the drag; where the block goes (kind none when it was not over the canvas).
    CanvasDropTarget newBlockDropped(std::optional<QPointF> point);
    const CanvasDropTarget &dropTarget() const { return m_dropTarget; }
    bool isReordering() const { return m_reorder.has_value(); }
    // The reorder drag's pointer is now at `point` (the canvas scrolled under a still pointer).
    void moveReorder(const QPointF &point);

    QSize sizeHint() const override;

Q_SIGNALS:
    void blockTapped(const QString &id);
    void blockDoubleTapped(const QString &id);
    void backgroundTapped();
    void actionTriggered(const QString &id, DesignerCanvas::Action action);
    void reorderRequested(int oldIndex, int newIndex);
    // The pointer moved during a reorder drag (canvas coordinates).
    void reorderDragged(const QPointF &point);
    // The frame of the selected block moved or changed size (canvas coordinates).
    void selectedFrameChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Reorder
    {
        int index = 0;
        QPointF grabOffset;  // pointer minus the frame's top-left
        QPointF pointer;
        int insertion = 0;
    };

    QPointF toCard(const QPointF &point) const { return point - cardRect().topLeft(); }
    CardLook chosenLook() const;
    void relayoutCard(bool move);
    // Lays the blocks out at the card's coming width, then places the card.
    void layoutCard();
    // The card at its width as drawn now: the canvas' size, the selected frame, a repaint.
    void placeCard();
    std::optional<std::pair<QString, Action>> actionAt(const QPointF &point) const;
    void updateHover(const QPointF &point);
    void paintCard(QPainter &painter, const QRectF &card);
    void paintEmptyMessage(QPainter &painter, const QRectF &card);
    void paintSlot(QPainter &painter, const CanvasSlot &slot, const QPointF &origin);
    void paintOutline(QPainter &painter, const CanvasItem &item, const QRectF &frame);
    void paintActionStrip(QPainter &painter, const CanvasItem &item);
    void paintReorder(QPainter &painter);
    bool showsStrip(const CanvasItem &item) const;

    BuilderNotifier &m_builder;
    DesignerViewState &m_view;
    BlockRenderer &m_renderer;
    CanvasLayout m_layout;
    int m_areaWidth = 600;
    CardLook m_shown;           // as drawn now
    CardLook m_from;            // where the running motion started
    CardLook m_to;              // what the view state asks for; the blocks are laid out at its width
    QVariantAnimation *m_cardMotion;
    QRectF m_selectedFrame;
    CanvasDropTarget m_dropTarget;
    bool m_newBlockOver = false;
    std::optional<Reorder> m_reorder;
    std::optional<QString> m_pressedOn;   // a block pressed and not yet released
    QPointF m_pressPoint;
};
