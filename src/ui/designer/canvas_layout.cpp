// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/canvas_layout.h"

#include "core/designer/block_style.h"
#include "ui/designer/block_renderer.h"

namespace {

// Turns a list of blocks into flat lists of items and slots with their rectangles, and answers
// where a point or a drop falls. build stacks the top-level blocks; place and slotHeight call each
// other through placeColumns to lay out nested ones. A block is appended before its children, an
// order the hit test relies on. Frames start with height 0 and get their real height once the
// content is laid out.
struct Builder
{
    CanvasLayout &layout;
    BlockRenderer &renderer;
    bool stackColumns;

    // Lays `block` out at (x, y) with `width`; returns its height.
    double place(const MailBlock &block, double x, double y, double width, int index, bool nested,
                 const QString &columnsId)
    {
        // An index rather than a reference: placing children appends to the same list and may move
        // its storage.
        const int at = int(layout.items.size());
        layout.items.append({block, QRectF(x, y, width, 0), index, nested, columnsId});
        const QMarginsF insets = BlockRenderer::contentInsets(block);
        const double innerWidth = std::max(0.0, width - insets.left() - insets.right());
        double contentHeight = 0;
        if (block.type() == BlockType::columns)
            contentHeight = placeColumns(block, x + insets.left(), y + insets.top(), innerWidth);
        else
            contentHeight = renderer.contentSize(block, innerWidth).height();
        const double height = contentHeight + insets.top() + insets.bottom();
        layout.items[at].frame.setHeight(height);
        return height;
    }

    // The slot's rectangle leaves the margins out, but the returned height counts both: content 50
    // high with marginV 8 gives a rectangle of 50 and returns 66.
    double slotHeight(const MailBlock &columns, int slot, double width, double marginV, double marginH,
                      double x, double y)
    {
        const QList<MailBlock> &children = columns.children();
        // A slot with no child in the list counts as empty, just like one that holds an empty
        // block.
        const bool empty = slot >= children.size() || children[slot].type() == BlockType::empty;
        const QRectF inner(x + marginH, y + marginV, std::max(0.0, width - 2 * marginH), 0);
        const int slotAt = int(layout.slots.size());
        layout.slots.append({columns.id(), slot, inner, empty});
        const double contentHeight = empty ? CanvasLayout::emptySlotHeight
                                           : place(children[slot], inner.x(), inner.y(), inner.width(), slot, true,
                                                   columns.id());
        layout.slots[slotAt].rect.setHeight(contentHeight);
        return contentHeight + 2 * marginV;
    }

    double placeColumns(const MailBlock &block, double x, double y, double width)
    {
        const double gap = std::max(0.0, BlockStyle::number(block, "colGap", 16));
        const double marginH = BlockStyle::number(block, "colMarginH", 8);
        const double marginV = BlockStyle::number(block, "colMarginV", 8);
        if (stackColumns) {
            const double first = slotHeight(block, 0, width, marginV, marginH, x, y);
            const double second = slotHeight(block, 1, width, marginV, marginH, x, y + first + gap);
            return first + gap + second;
        }
        // At width 600 with gap 16 each slot gets 292, and a marginH of 8 leaves 276 for the
        // child.
        const double slotWidth = std::max(0.0, (width - gap) / 2);
        // The list sizes before and after each slot mark the range it appended, nested content
        // included, so that range can be shifted later.
        const int leftSlots = int(layout.slots.size());
        const int leftItems = int(layout.items.size());
        const double left = slotHeight(block, 0, slotWidth, marginV, marginH, x, y);
        const int rightSlots = int(layout.slots.size());
        const int rightItems = int(layout.items.size());
        const double right = slotHeight(block, 1, slotWidth, marginV, marginH, x + slotWidth + gap, y);
        const int endSlots = int(layout.slots.size());
        const int endItems = int(layout.items.size());
        const double row = std::max(left, right);
        // A shorter slot moves down within the row by the block's vertical alignment.
        const QString align = BlockStyle::text(block, "vAlign", QStringLiteral("top"));
        const double factor = align == QLatin1String("center") ? 0.5 : align == QLatin1String("bottom") ? 1 : 0;
        // Everything laid out for one slot (its nested blocks and slots too) moves together.
        const auto shift = [&](int slotsFrom, int slotsTo, int itemsFrom, int itemsTo, double height) {
            // In a row 100 high, a slot 60 high moves down 20 when centred and 40 at the bottom.
            // The tallest slot moves by 0.
            const double dy = (row - height) * factor;
            for (int i = slotsFrom; i < slotsTo; ++i)
                layout.slots[i].rect.translate(0, dy);
            for (int i = itemsFrom; i < itemsTo; ++i)
                layout.items[i].frame.translate(0, dy);
        };
        if (factor > 0) {
            shift(leftSlots, rightSlots, leftItems, rightItems, left);
            shift(rightSlots, endSlots, rightItems, endItems, right);
        }
        return row;
    }
};

}

CanvasLayout CanvasLayout::build(const QList<MailBlock> &blocks, double width, bool stackColumns,
                                 BlockRenderer &renderer, std::optional<int> gapBefore)
{
    CanvasLayout layout;
    Builder builder{layout, renderer, stackColumns};
    double y = 0;
    layout.gapBefore = gapBefore;
    for (int i = 0; i < blocks.size(); ++i) {
        // An unset gapBefore equals no index, so no gap opens.
        if (gapBefore == i) {
            layout.gapTop = y;
            y += dropGap;
        }
        y += builder.place(blocks[i], 0, y, width, i, false, {});
    }
    // An index at or past the end opens the gap after the last block, which the loop cannot reach.
    if (gapBefore && *gapBefore >= blocks.size()) {
        layout.gapTop = y;
        y += dropGap;
    }
    // With no blocks the height is that of the message, even if a gap was added.
    layout.height = blocks.isEmpty() ? emptyMessageHeight : y;
    return layout;
}

// Searches backwards because children follow their parent in the list, so the innermost block
// under the point is found first.
int CanvasLayout::itemAt(const QPointF &point) const
{
    for (int i = int(items.size()) - 1; i >= 0; --i)
        if (items[i].frame.contains(point))
            return i;
    return -1;
}

// Returns a position in items, which counts nested blocks too, not the block's index among its
// siblings.
int CanvasLayout::itemOf(const QString &id) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items[i].block.id() == id)
            return i;
    return -1;
}

// Tries the open gap, then the block under the point, then the slots. Points that hit nothing mean
// the end of the list, and so does a gap after the last block.
CanvasDropTarget CanvasLayout::dropTargetAt(const QPointF &point) const
{
    CanvasDropTarget target;
    // The open gap belongs to the block below it, which has moved down to make room.
    if (gapBefore && point.y() >= gapTop && point.y() < gapTop + dropGap && *gapBefore < topLevel().size())
        return {CanvasDropTarget::Kind::before, *gapBefore, {}, -1};
    const int item = itemAt(point);
    if (item >= 0) {
        const CanvasItem &hit = items[item];
        if (hit.nested) {
            // A point on a nested block names the slot that holds it, so a filled slot is reported
            // as a target too.
            target.kind = CanvasDropTarget::Kind::slot;
            target.columnsId = hit.columnsId;
            target.slot = hit.index;
            // A block nested deeper still names its own slot's columns block.
        } else {
            target.kind = CanvasDropTarget::Kind::before;
            target.index = hit.index;
        }
        // An empty slot inside the hit block is closer than the block itself.
        for (const CanvasSlot &slot : slots)
            if (slot.empty && slot.rect.contains(point))
                return {CanvasDropTarget::Kind::slot, -1, slot.columnsId, slot.slot};
        return target;
    }
    for (const CanvasSlot &slot : slots)
        if (slot.rect.contains(point))
            return {CanvasDropTarget::Kind::slot, -1, slot.columnsId, slot.slot};
    target.kind = CanvasDropTarget::Kind::end;
    return target;
}

// Gives the place after the last top-level block whose middle lies above y. With blocks at 0 to
// 100 and 100 to 200, y 120 is past 50 but not 150, so the result is 1. Nested items are skipped
// because their index is a slot number.
int CanvasLayout::insertionIndexAt(double y) const
{
    int index = 0;
    for (const CanvasItem &item : items) {
        if (item.nested)
            continue;
        if (y > item.frame.center().y())
            index = item.index + 1;
    }
    return index;
}

// The values are positions in items; the place in the result is the block's top-level order.
QList<int> CanvasLayout::topLevel() const
{
    QList<int> out;
    for (int i = 0; i < items.size(); ++i)
        if (!items[i].nested)
            out.append(i);
    return out;
}
