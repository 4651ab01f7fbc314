// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_canvas.h"

#include "core/l10n/i18n.h"
#include "core/state/builder_notifier.h"
#include "ui/designer/block_renderer.h"
#include "ui/designer/designer_view_state.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSet>
#include <QToolTip>
#include <QVariantAnimation>

namespace {

// Draws the message inside its card and turns mouse input into signals; the document is never
// edited here, and only the hover flags in the view state are written. Blocks are laid out in card
// coordinates at the width the card is heading for, while painting and hit testing shift them by
// the corner of the card as drawn now. A changed look is reached by mixing a start and a target
// look step by step, without a new layout. Positions come from the cached layout alone, so a
// change of document, view or drop target shows correctly only after relayout().
constexpr double stripButton = 22;
// Space between the strip's edge and its buttons: three buttons make a strip 3 * 22 + 2 * 2 = 70
// wide and 26 high.
constexpr double stripPadding = 2;

QColor withAlpha(QRgb rgb, double opacity)
{
    QColor colour = QColor::fromRgba(rgb);
    colour.setAlphaF(colour.alphaF() * opacity);
    return colour;
}

// `editing` matters to the edit button alone, which turns into a close button while its block is
// being edited.
AppIcons::Glyph glyphOf(DesignerCanvas::Action action, bool editing)
{
    switch (action) {
    case DesignerCanvas::Action::edit:
        return editing ? AppIcons::Glyph::close : AppIcons::Glyph::pencil;
    case DesignerCanvas::Action::remove:
        return AppIcons::Glyph::trash;
    case DesignerCanvas::Action::split:
        return AppIcons::Glyph::columns;
    case DesignerCanvas::Action::drag:
        return AppIcons::Glyph::dragHandle;
    }
    // Reached only with a value outside the enum. As the switch has no default, a compiler can
    // warn when a new action is not handled.
    return AppIcons::Glyph::more;
}

}

DesignerCanvas::DesignerCanvas(BuilderNotifier &builder, DesignerViewState &view, BlockRenderer &renderer,
                               QWidget *parent)
    : QWidget(parent)
    , m_builder(builder)
    , m_view(view)
    , m_renderer(renderer)
    , m_cardMotion(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("designerCanvas"));
    // Without tracking, move events arrive only while a button is held, and the hover outlines
    // would not follow a free pointer.
    setMouseTracking(true);
    // Tells Qt not to clear the background before painting, so the page fill at the start of
    // paintEvent() has to stay: without it old pixels would remain around the card.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_cardMotion->setDuration(cardMotionMs);
    // The animated value is a share from 0 to 1 rather than a width, so one animation moves width,
    // colours, radius and shadow in step.
    m_cardMotion->setStartValue(0.0);
    m_cardMotion->setEndValue(1.0);
    connect(m_cardMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &share) {
        // Kept from before the step to see whether the geometry changed. A step that changes only
        // colours, radius or shadow needs a repaint, but no new canvas size or selected frame.
        const double width = m_shown.width;
        m_shown = CardLook::between(m_from, m_to, share.toDouble());
        // The blocks were laid out once at the width the card is heading to: a frame of the
        // motion only moves the card's edges over them.
        if (m_shown.width != width)
            placeCard();
        else
            update();
    });
}

// Mixes each field linearly, colours channel by channel. From width 600 to 400, t = 0.25 gives 600
// + (400 - 600) * 0.25 = 550.
DesignerCanvas::CardLook DesignerCanvas::CardLook::between(const CardLook &from, const CardLook &to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    const auto mixColour = [&mix](QRgb a, QRgb b) {
        return qRgba(qRound(mix(qRed(a), qRed(b))), qRound(mix(qGreen(a), qGreen(b))), qRound(mix(qBlue(a), qBlue(b))),
                     qRound(mix(qAlpha(a), qAlpha(b))));
    };
    // The end of the motion is the target itself, not a computed value, so rounding cannot leave
    // the drawn width a trace below the target and keep the clip in paintEvent() switched on.
    if (t >= 1)
        return to;
    return CardLook{mix(from.width, to.width),
                    mixColour(from.background, to.background),
                    mixColour(from.border, to.border),
                    mixColour(from.shadow, to.shadow),
                    mix(from.radius, to.radius),
                    mix(from.shadowDepth, to.shadowDepth)};
}

DesignerCanvas::CardLook DesignerCanvas::chosenLook() const
{
    const DesignerPageProps &page = m_view.page;
    // A negative radius counts as 0. The width is derived from the area's width, so a resize alone
    // can change the look.
    return CardLook{m_view.canvasWidth(m_areaWidth), page.containerBgColor, page.containerBorderColor,
                    page.containerShadowColor, std::max(0.0, page.containerBorderRadius), page.containerShadowDepth};
}

void DesignerCanvas::setAreaWidth(int width)
{
    if (width == m_areaWidth)
        return;
    // Has to be stored before the layout, because chosenLook() reads it to work out the card's
    // width.
    m_areaWidth = width;
    // A resized window (the full width follows it) takes the new card at once.
    relayoutCard(false);
}

void DesignerCanvas::relayout()
{
    // A width or look the user chose moves there; a canvas not on screen takes it at once.
    relayoutCard(isVisible());
}

// Sets a new target for the card if its look changed, then lays the blocks out in either case,
// since the document may have changed while the look did not.
void DesignerCanvas::relayoutCard(bool move)
{
    const CardLook chosen = chosenLook();
    // Compared with the target, not with what is drawn: during a motion the two differ, and a
    // comparison with m_shown would restart the motion at each relayout.
    if (chosen != m_to) {
        m_cardMotion->stop();
        // A motion interrupted halfway goes on from what is on screen: stopped at 550 on the way
        // from 600 to 400, the card starts the next motion at 550 instead of jumping. Both ends
        // must be set before start(), as the animation's steps read them.
        m_from = m_shown;
        m_to = chosen;
        if (move)
            m_cardMotion->start();
        else
            m_shown = chosen;
    }
    layoutCard();
}

void DesignerCanvas::layoutCard()
{
    const QList<MailBlock> &blocks = m_builder.state().blocks;
    std::optional<int> gap;
    // Only a drop before a block opens a gap between the blocks. Drops into a slot or at the end
    // are marked by an outline and move nothing.
    if (m_dropTarget.kind == CanvasDropTarget::Kind::before)
        gap = m_dropTarget.index;
    m_layout = CanvasLayout::build(blocks, m_to.width, m_view.isMobilePreview, m_renderer, gap);
    placeCard();
}

void DesignerCanvas::placeCard()
{
    const double padding = std::max(0.0, m_view.page.pagePadding);
    // Rounded up so that a fractional size does not cut off the last pixel. With padding 20, a
    // card of 600 by 400 needs 600 + 40 = 640 by 400 + 40 + 120 = 560.
    setMinimumSize(int(std::ceil(m_shown.width + 2 * padding)),
                   int(std::ceil(2 * padding + m_layout.height + freeSpaceBelow)));
    // An empty rectangle stands for no selection and for a selected block that is not in the
    // layout, so losing the frame is reported as a change too.
    const QRectF selected = m_view.selectedBlockId ? blockRect(*m_view.selectedBlockId) : QRectF();
    if (selected != m_selectedFrame) {
        // Stored before the signal, so a receiver that causes another relayout does not set off
        // the same signal again.
        m_selectedFrame = selected;
        Q_EMIT selectedFrameChanged();
    }
    update();
}

// Centres the card at its drawn width, but keeps it at least the padding away from the left edge.
// In a canvas 1000 wide, a card of 600 starts at 200; in one 610 wide with padding 20 it starts at
// 20, not at 5.
QRectF DesignerCanvas::cardRect() const
{
    const double padding = std::max(0.0, m_view.page.pagePadding);
    const double x = std::max(padding, (width() - m_shown.width) / 2);
    return QRectF(x, padding, m_shown.width, m_layout.height);
}

QRectF DesignerCanvas::blockRect(const QString &id) const
{
    const int item = m_layout.itemOf(id);
    // The card's corner is added at each call rather than stored with the frames, because it moves
    // with the canvas width and with a running motion.
    return item < 0 ? QRectF() : m_layout.items[item].frame.translated(cardRect().topLeft());
}

QSize DesignerCanvas::sizeHint() const
{
    // Repeats what placeCard() set, so the canvas size is worked out in one place.
    return minimumSize();
}

// Chooses the buttons that suit the block, then sets them in a row at the top right of its frame.
// Painting, hit testing and tooltips all take the positions from here and so cannot drift apart.
QList<std::pair<DesignerCanvas::Action, QRectF>> DesignerCanvas::actionButtons(const QString &id) const
{
    const int at = m_layout.itemOf(id);
    if (at < 0)
        return {};
    const CanvasItem &item = m_layout.items[at];
    QList<Action> actions{Action::edit, Action::remove};
    // A columns block is not offered the split.
    if (item.block.type() != BlockType::columns)
        actions.append(Action::split);
    // Reordering works with the positions of top-level blocks, so a block inside a column gets no
    // drag handle.
    if (!item.nested)
        actions.append(Action::drag);
    const QRectF frame = item.frame.translated(cardRect().topLeft());
    QList<std::pair<Action, QRectF>> out;
    // The row ends stripPadding before the right edge. With the edge at 600 and four buttons it
    // starts at 600 - 2 - 88 = 510 and ends at 598. A frame narrower than the row lets it stick
    // out to the left.
    double x = frame.right() - stripPadding - actions.size() * stripButton;
    for (const Action action : actions) {
        out.append({action, QRectF(x, frame.top() + stripPadding, stripButton, stripButton)});
        x += stripButton;
    }
    return out;
}

QRectF DesignerCanvas::actionStripRect(const QString &id) const
{
    const auto buttons = actionButtons(id);
    if (buttons.isEmpty())
        return {};
    // The buttons stand side by side without gaps, so the first and last together span the whole
    // row.
    return buttons.front().second.united(buttons.back().second).adjusted(-stripPadding, -stripPadding, stripPadding,
                                                                          stripPadding);
}

bool DesignerCanvas::showsStrip(const CanvasItem &item) const
{
    // Used for painting and for hit testing alike, so a strip that is not drawn takes no clicks.
    // During a reorder drag all strips are hidden.
    return !m_reorder && (m_view.selectedBlockId == item.block.id() || m_view.isHighlighted(item.block.id()));
}

std::optional<std::pair<QString, DesignerCanvas::Action>> DesignerCanvas::actionAt(const QPointF &point) const
{
    // Runs backwards because later items are painted over earlier ones: where two strips overlap,
    // the click goes to the one on top.
    for (int i = int(m_layout.items.size()) - 1; i >= 0; --i) {
        const CanvasItem &item = m_layout.items[i];
        if (!showsStrip(item))
            continue;
        for (const auto &[action, rect] : actionButtons(item.block.id()))
            if (rect.contains(point))
                return std::make_pair(item.block.id(), action);
    }
    return std::nullopt;
}

void DesignerCanvas::newBlockDragMoved(std::optional<QPointF> point)
{
    // The default target means nowhere. It stays that way when the pointer left or the point lies
    // outside the canvas.
    CanvasDropTarget target;
    const QRectF area = rect();
    if (point && area.contains(*point))
        target = m_layout.dropTargetAt(toCard(*point));
    m_newBlockOver = target.kind != CanvasDropTarget::Kind::none;
    // A drag reports many points over the same place; only a new target is worth another layout.
    if (target == m_dropTarget)
        return;
    m_dropTarget = target;
    relayout();
}

// Runs the final point through newBlockDragMoved() first, so the answer fits the place of release
// and not the last move.
CanvasDropTarget DesignerCanvas::newBlockDropped(std::optional<QPointF> point)
{
    newBlockDragMoved(point);
    // Copied before the reset, which clears the highlight; the relayout then closes the gap that
    // was held open for the block.
    const CanvasDropTarget target = m_dropTarget;
    m_dropTarget = {};
    m_newBlockOver = false;
    relayout();
    return target;
}

// Paints from back to front: page, card, blocks, slots and outlines, then strips, drop bar and
// reorder drag. Each layer covers the ones before it, so moving a step changes what stays visible.
void DesignerCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Only what the scroll area shows is drawn: the canvas is as tall as the whole message.
    const QRectF dirty = event->rect();
    const QRgb pageColour = m_view.page.pageBackgroundColor;
    // Without a page colour of its own, the e-mail's surroundings take the theme's.
    painter.fillRect(rect(), qAlpha(pageColour) > 0 ? QColor::fromRgba(pageColour) : AppTheme::subHeaderColor(this));
    const QRectF card = cardRect();
    paintCard(painter, card);

    painter.save();
    if (m_shown.radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(card, m_shown.radius, m_shown.radius);
        // The rounded path bounds the sides as well, so a card still widening needs no second clip
        // here.
        painter.setClipPath(clip);
    } else if (m_shown.width < m_to.width) {
        painter.setClipRect(card); // the card still widening over blocks laid out wider
    }
    if (m_layout.items.isEmpty())
        paintEmptyMessage(painter, card);
    for (const CanvasItem &item : std::as_const(m_layout.items)) {
        const QRectF frame = item.frame.translated(card.topLeft());
        if (!frame.intersects(dirty))
            continue;
        // The block keeps its place, faded, while its copy follows the pointer. The reorder index
        // names a top-level block, so nested items are left out of the comparison.
        const bool dragged = m_reorder && !item.nested && item.index == m_reorder->index;
        if (dragged)
            painter.setOpacity(0.3);
        m_renderer.paint(painter, item.block, frame);
        if (dragged)
            painter.setOpacity(1);
    }
    for (const CanvasSlot &slot : std::as_const(m_layout.slots))
        paintSlot(painter, slot, card.topLeft());
    for (const CanvasItem &item : std::as_const(m_layout.items))
        if (item.frame.translated(card.topLeft()).intersects(dirty))
            paintOutline(painter, item, item.frame.translated(card.topLeft()));
    // Ends the clip to the card: strips and the dragged copy may reach beyond its edge.
    painter.restore();

    for (const CanvasItem &item : std::as_const(m_layout.items))
        if (showsStrip(item))
            paintActionStrip(painter, item);

    const QColor accent = AppTheme::color(AppColors::designerAccent, this);
    if (m_dropTarget.kind == CanvasDropTarget::Kind::before) {
        // The bar is 4 high and lies 4 below the top of the gap. Its glow reaches 2 further up and
        // down and is painted first, so the solid bar stays on top.
        const QRectF bar(card.left(), card.top() + m_layout.gapTop + 4, card.width(), 4);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor glow = accent;
        glow.setAlphaF(0.25);
        painter.setBrush(glow);
        painter.drawRoundedRect(bar.adjusted(0, -2, 0, 2), 3, 3);
        painter.setBrush(accent);
        painter.drawRoundedRect(bar, 2, 2);
    }
    if (m_reorder)
        paintReorder(painter);
}

void DesignerCanvas::paintCard(QPainter &painter, const QRectF &card)
{
    const CardLook &look = m_shown;
    const double radius = look.radius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (look.shadowDepth > 0 && !DesignerPageProps::isTransparent(look.shadow)) {
        // A blur approximated by rings of falling strength, the whole at 18 % of the colour.
        const double depth = look.shadowDepth;
        // The shadow lies below the card by 0.4 of its depth, 4 for a depth of 10.
        const QRectF shadow = card.translated(0, 0.4 * depth);
        const int rings = 8;
        painter.setPen(Qt::NoPen);
        // From the widest ring to the narrowest, so the layers add up towards the card. With depth
        // 10 the spread falls from 10 * 8 / 8 / 2 = 5 to 0.625.
        for (int ring = rings; ring >= 1; --ring) {
            const double spread = depth * ring / rings / 2;
            // Each ring has 0.18 / 8 * 1.6 = 0.036 of the shadow colour's own opacity; the darker
            // middle comes from the overlap.
            painter.setBrush(withAlpha(look.shadow, 0.18 / rings * 1.6));
            painter.drawRoundedRect(shadow.adjusted(-spread, -spread, spread, spread), radius + spread, radius + spread);
        }
    }
    if (!DesignerPageProps::isTransparent(look.background)) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(look.background));
        painter.drawRoundedRect(card, radius, radius);
    }
    // A drop at the end opens no gap, so the card's border shows it, even where the page has no
    // border colour.
    const bool dropOnCard = m_dropTarget.kind == CanvasDropTarget::Kind::end;
    if (dropOnCard || !DesignerPageProps::isTransparent(look.border)) {
        const double width = dropOnCard ? 2 : 1;
        painter.setPen(QPen(dropOnCard ? AppTheme::accentColor() : QColor::fromRgba(look.border), width));
        painter.setBrush(Qt::NoBrush);
        // Moved in by half the pen's width so that the whole line lies inside the card: a pen of 2
        // moves each side by 1.
        painter.drawRoundedRect(card.adjusted(width / 2, width / 2, -width / 2, -width / 2), radius, radius);
    }
    painter.restore();
}

void DesignerCanvas::paintEmptyMessage(QPainter &painter, const QRectF &card)
{
    // Pen and font are not put back here; the caller's restore() does that.
    painter.setPen(QColor::fromRgba(AppColors::hint));
    painter.setFont(font());
    const QString text = m_newBlockOver ? I18n::tr(QStringLiteral("Rilascia qui per inserire il blocco"))
                                        : I18n::tr(QStringLiteral("Trascina o clicca un blocco per iniziare a comporre."));
    painter.drawText(card.adjusted(16, 0, -16, 0), Qt::AlignCenter | Qt::TextWordWrap, text);
}

void DesignerCanvas::paintSlot(QPainter &painter, const CanvasSlot &slot, const QPointF &origin)
{
    const QRectF box = slot.rect.translated(origin);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (slot.empty) {
        painter.setPen(QPen(withAlpha(AppColors::designerOutline, 0.4), 1));
        painter.setBrush(AppTheme::color(AppColors::emptySlotFill, this));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QPixmap plus = AppIcons::pixmap(AppIcons::Glyph::plus, QColor::fromRgba(AppColors::designerOutline), 24,
                                              devicePixelRatioF());
        // The pixmap's full pixel area is fitted into 24 by 24 logical units, so the plus keeps
        // its size at any pixel ratio.
        painter.drawPixmap(QRectF(box.center() - QPointF(12, 12), QSizeF(24, 24)), plus, plus.rect());
    }
    // The slot number alone would not tell two columns blocks apart, so the block's id must match
    // as well. Filled slots are marked just like empty ones.
    if (m_dropTarget.kind == CanvasDropTarget::Kind::slot && m_dropTarget.columnsId == slot.columnsId
        && m_dropTarget.slot == slot.slot) {
        painter.setPen(QPen(AppTheme::color(AppColors::designerAccent, this), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 8, 8);
    }
    painter.restore();
}

void DesignerCanvas::paintOutline(QPainter &painter, const CanvasItem &item, const QRectF &frame)
{
    // Stays invalid if no case below applies, and then nothing is drawn. Selection comes before
    // hover, and hover before the general block borders.
    QColor colour;
    if (m_view.selectedBlockId == item.block.id())
        colour = AppTheme::color(AppColors::designerAccent, this);
    else if (m_view.isHighlighted(item.block.id()))
        colour = withAlpha(AppColors::designerOutline, 0.5);
    else if (m_view.showBlockBorders && item.block.type() != BlockType::columns)
        colour = withAlpha(AppColors::designerOutline, 0.2);
    // The inset below takes 1 off the height, which would turn a frame without height inside out.
    if (!colour.isValid() || frame.height() <= 0)
        return;
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(frame.adjusted(0.5, 0.5, -0.5, -0.5));
}

void DesignerCanvas::paintActionStrip(QPainter &painter, const CanvasItem &item)
{
    const auto buttons = actionButtons(item.block.id());
    if (buttons.isEmpty())
        return;
    const bool selected = m_view.selectedBlockId == item.block.id();
    const QRectF strip = actionStripRect(item.block.id());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Rounded only at the bottom-left: the strip sits in the block's top-right corner.
    const double r = 6;
    shape.moveTo(strip.topLeft());
    shape.lineTo(strip.topRight());
    shape.lineTo(strip.bottomRight());
    shape.lineTo(strip.left() + r, strip.bottom());
    // The missing corner serves as the control point of the curve, which ends 6 above it on the
    // left edge.
    shape.quadTo(strip.bottomLeft(), QPointF(strip.left(), strip.bottom() - r));
    shape.closeSubpath();
    painter.fillPath(shape, selected ? AppTheme::color(AppColors::designerAccent, this)
                                     : withAlpha(AppColors::designerOutline, 0.9));
    const bool editing = m_view.editingBlockId == item.block.id();
    for (const auto &[action, rect] : buttons) {
        const QPixmap glyph = AppIcons::pixmap(glyphOf(action, editing), AppTheme::onHeaderColor(), 16,
                                               devicePixelRatioF());
        painter.drawPixmap(QRectF(rect.center() - QPointF(8, 8), QSizeF(16, 16)), glyph, glyph.rect());
    }
    painter.restore();
}

void DesignerCanvas::paintReorder(QPainter &painter)
{
    const QList<int> top = m_layout.topLevel();
    // The layout may have lost blocks since the drag began; an index past the end draws nothing
    // instead of reading outside the list.
    if (m_reorder->index >= top.size())
        return;
    const QRectF card = cardRect();
    // Where the block would land: a bar between the blocks.
    double y = m_layout.height;
    // With no block at the insertion index, as after the last one, y keeps the full height and the
    // bar lies below all blocks.
    for (const int at : top)
        if (m_layout.items[at].index == m_reorder->insertion) {
            y = m_layout.items[at].frame.top();
            break;
        }
    const QColor accent = AppTheme::color(AppColors::designerAccent, this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawRoundedRect(QRectF(card.left(), card.top() + y - 2, card.width(), 4), 2, 2);
    // The block itself follows the pointer.
    const CanvasItem &item = m_layout.items[top[m_reorder->index]];
    // Taking off the grab offset keeps the grabbed spot under the pointer: pointer (300, 200) with
    // offset (40, 10) puts the corner at (260, 190).
    const QRectF ghost(m_reorder->pointer - m_reorder->grabOffset, item.frame.size());
    painter.save();
    painter.setOpacity(0.85);
    painter.fillRect(ghost, qAlpha(m_view.page.containerBgColor) ? QColor::fromRgba(m_view.page.containerBgColor)
                                                                 : palette().color(QPalette::Base));
    // Moves the origin so that the parts can be painted with their unchanged layout frames.
    painter.translate(ghost.topLeft() - item.frame.topLeft());
    // Takes along whatever lies inside the dragged frame, so a columns block moves together with
    // its nested blocks.
    for (const CanvasItem &part : std::as_const(m_layout.items))
        if (item.frame.contains(part.frame))
            m_renderer.paint(painter, part.block, part.frame);
    painter.restore();
    painter.setPen(QPen(accent, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ghost.adjusted(0.5, 0.5, -0.5, -0.5));
}

void DesignerCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const QPointF point = event->position();
    m_pressPoint = point;
    // Cleared first: a press on a strip button must not leave an older press behind that the
    // release would report as a tap.
    m_pressedOn.reset();
    if (const auto action = actionAt(point)) {
        const auto &[id, which] = *action;
        if (which == Action::drag) {
            const int at = m_layout.itemOf(id);
            const QRectF frame = blockRect(id);
            // The insertion starts at the block's own index, so a release without a move requests
            // nothing.
            m_reorder = Reorder{m_layout.items[at].index, point - frame.topLeft(), point, m_layout.items[at].index};
            update();
        } else {
            // A receiver may change the document and with it the layout, so no item of the layout
            // is used after this signal.
            Q_EMIT actionTriggered(id, which);
        }
        return;
    }
    const int item = m_layout.itemAt(toCard(point));
    // An empty string means a press on the background, an unset value no press at all; the release
    // tells the two apart.
    m_pressedOn = item >= 0 ? m_layout.items[item].block.id() : QString();
}

void DesignerCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    if (m_reorder) {
        moveReorder(point);
        // Sent after the drag's own state is up to date, so a receiver may scroll and call
        // moveReorder() again. Hover stays untouched during the drag.
        Q_EMIT reorderDragged(point);
        return;
    }
    updateHover(point);
}

void DesignerCanvas::moveReorder(const QPointF &point)
{
    // Can be called from outside without knowing whether a drag is still running.
    if (!m_reorder)
        return;
    m_reorder->pointer = point;
    // Only the height counts, so a pointer beside the card still finds a place.
    m_reorder->insertion = m_layout.insertionIndexAt(toCard(point).y());
    update();
}

void DesignerCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseReleaseEvent(event);
    if (m_reorder) {
        // Copied and cleared before the signal, so receivers find no drag in progress. The
        // insertion counts places with the block still in the list: for index 2, both 2 and 3
        // leave the order as it is.
        const Reorder reorder = *m_reorder;
        m_reorder.reset();
        update();
        // Dropped onto its own place (before itself or before the next block): nothing moves.
        if (reorder.insertion != reorder.index && reorder.insertion != reorder.index + 1)
            Q_EMIT reorderRequested(reorder.index, reorder.insertion);
        return;
    }
    // No press is recorded when it began on a strip button.
    if (!m_pressedOn)
        return;
    const QString id = *m_pressedOn;
    m_pressedOn.reset();
    // A pointer that travelled further was no tap: 5 across and 4 down make 9, which is above 8.
    if ((event->position() - m_pressPoint).manhattanLength() > 8)
        return;
    if (id.isEmpty())
        Q_EMIT backgroundTapped();
    else
        Q_EMIT blockTapped(id);
}

void DesignerCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Qt sends this event in place of the second press, so m_pressedOn stays unset and the
    // following release reports no second tap. A double click on a strip button is not one on the
    // block.
    if (event->button() != Qt::LeftButton || actionAt(event->position()))
        return;
    const int item = m_layout.itemAt(toCard(event->position()));
    if (item >= 0)
        Q_EMIT blockDoubleTapped(m_layout.items[item].block.id());
}

void DesignerCanvas::updateHover(const QPointF &point)
{
    const QPointF inCard = toCard(point);
    // Several blocks can lie under the pointer, such as a nested block and the columns block
    // around it; all of them light up.
    QSet<QString> under;
    for (const CanvasItem &item : std::as_const(m_layout.items))
        if (item.frame.contains(inCard))
            under.insert(item.block.id());
    bool changed = false;
    for (auto it = m_view.highlightedBlocks.begin(); it != m_view.highlightedBlocks.end(); ++it) {
        // The selected block's flag is left alone, here and below, because its outline and strip
        // show anyway.
        if (it.value() && !under.contains(it.key()) && m_view.selectedBlockId != it.key()) {
            // Cleared in place rather than erased, which keeps the iterator valid.
            it.value() = false;
            changed = true;
        }
    }
    for (const QString &id : std::as_const(under)) {
        if (m_view.selectedBlockId != id && !m_view.isHighlighted(id)) {
            m_view.highlightedBlocks[id] = true;
            changed = true;
        }
    }
    if (changed)
        update();
}

void DesignerCanvas::leaveEvent(QEvent *event)
{
    // A point far outside lies over no block, so the normal path clears the highlights.
    updateHover(QPointF(-1e6, -1e6));
    QWidget::leaveEvent(event);
}

void DesignerCanvas::changeEvent(QEvent *event)
{
    // Colours are looked up while painting, so a new theme needs a repaint but no new layout.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
    QWidget::changeEvent(event);
}

bool DesignerCanvas::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Only the edit button has a tooltip; anywhere else a tip still showing is hidden.
        if (const auto action = actionAt(help->pos()); action && action->second == Action::edit) {
            const bool editing = m_view.editingBlockId == action->first;
            QToolTip::showText(help->globalPos(), editing ? I18n::tr(QStringLiteral("Chiudi pannelli"))
                                                          : I18n::tr(QStringLiteral("Modifica proprietà")),
                               this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}
