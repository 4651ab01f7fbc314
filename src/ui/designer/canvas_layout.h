// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

#include <QList>
#include <QRectF>
#include <optional>

class BlockRenderer;

// One block placed on the canvas. Frames are in the card's coordinates.
struct CanvasItem
{
    MailBlock block;
    QRectF frame;
    int index = 0;          // position in the top-level list, or slot number
    bool nested = false;    // inside a column slot
    QString columnsId;      // the columns block holding a nested block
};

// One of the two slots of a columns block; `rect` is inside the slot's margins.
struct CanvasSlot
{
    QString columnsId;
    int slot = 0;
    QRectF rect;
    bool empty = true;      // no child, or an "empty" block: drawn as the plus box
};

// Where a new block dragged over the canvas would go.
struct CanvasDropTarget
{
    enum class Kind { none, end, before, slot };
    Kind kind = Kind::none;
    int index = -1;          // before: the top-level position
    QString columnsId;       // slot
    int slot = -1;

    bool operator==(const CanvasDropTarget &) const = default;
};

// The block tree laid out at one card width: every block's frame, parents before their
// children (so the last item containing a point is the innermost), and the column slots.
struct CanvasLayout
{
    static constexpr double emptySlotHeight = 80;
    static constexpr double emptyMessageHeight = 200;
    // Room opened above a top-level block while a new block hovers over it: the 4 px bar
    // with 4 px on each side.
    static constexpr double dropGap = 12;

    QList<CanvasItem> items;
    QList<CanvasSlot> slots;
    double height = 0;       // the card's content height
    std::optional<int> gapBefore;
    double gapTop = 0;       // where the open gap starts

    // `gapBefore`: a top-level index above which dropGap is left open.
    static CanvasLayout build(const QList<MailBlock> &blocks, double width, bool stackColumns,
                              BlockRenderer &renderer, std::optional<int> gapBefore = std::nullopt);

    // The innermost item containing `point`, or -1.
    int itemAt(const QPointF &point) const;
    int itemOf(const QString &id) const;
    // Innermost first: a block's frame, then its slot, then the card. A block in a slot takes
    // the drop into that slot (its frame covers the slot).
    CanvasDropTarget dropTargetAt(const QPointF &point) const;
    // The top-level position a block dragged to `y` lands before (0 .. count).
    int insertionIndexAt(double y) const;
    QList<int> topLevel() const;
};
