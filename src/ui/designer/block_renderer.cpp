// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/block_renderer.h"

#include "core/document/text_block_placeholder.h"
#include "core/l10n/i18n.h"
#include "ui/designer/canvas_pictures.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>

using namespace BlockStyle;

namespace {

// Measures and draws mail blocks on the designer canvas. Measuring and painting read a block
// through the same helpers, so the height reserved for a picture, a button or laid-out text agrees
// with what is drawn later. Painting goes from the frame's background to the content inside its
// insets and ends with the borders, which lie outside the rounded clip. Laid-out documents and
// border plans are kept by block id, renewed when the compared values differ and dropped by
// retain. While a live document is set, its block takes its height from that document and its text
// is not painted.
constexpr double lineHeight = 1.4;
// Stands in for each side a block leaves unset while its picture is not ready. In a column 200
// wide, 300 by 150 shrinks to 200 by 100; a full-width block uses only the height.
constexpr QSizeF placeholderPicture{300, 150};

// Sizes are in pixels, so text does not vary with the screen's DPI. Qt refuses a pixel size of
// zero or less, hence the floor: 0.3 rounds to 0 and becomes 1.
QFont canvasFont(const QString &family, double pixelSize)
{
    QFont font(family);
    font.setPixelSize(std::max(1, qRound(pixelSize)));
    return font;
}

// Only these exact lower-case words count. Anything else, a missing value included, gives the
// caller's fallback: left for text, centre for pictures and buttons.
Qt::Alignment horizontal(const QString &align, Qt::Alignment otherwise)
{
    if (align == QLatin1String("left"))
        return Qt::AlignLeft;
    if (align == QLatin1String("right"))
        return Qt::AlignRight;
    if (align == QLatin1String("center"))
        return Qt::AlignHCenter;
    return otherwise;
}

// Keeps the content's top edge and moves the box sideways only. A box 100 wide in content that
// starts at 20 and is 300 wide lands at x 120 when centred and 220 when right-aligned.
QRectF placed(const QSizeF &size, const QRectF &content, Qt::Alignment align)
{
    double x = content.left();
    if (align & Qt::AlignHCenter)
        x = content.left() + (content.width() - size.width()) / 2;
    else if (align & Qt::AlignRight)
        x = content.right() - size.width();
    return QRectF(QPointF(x, content.top()), size);
}

QPainterPath rounded(const QRectF &rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}

// Draws with the box's top left corner at the origin, so the caller must translate the painter to
// the frame first.
void CustomBorderPainter::paint(QPainter &painter, const QSizeF &size)
{
    const BorderPlan &borderPlan = plan(size);
    if (borderPlan.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (borderPlan.rounded) {
        const auto &stroke = *borderPlan.rounded;
        painter.setPen(QPen(QColor::fromRgba(stroke.color), stroke.width));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(stroke.rect, stroke.radius, stroke.radius);
    }
    for (const BorderPlan::Stroke &stroke : borderPlan.strokes) {
        // Flat caps end a stroke exactly at its end points. Qt's default square cap would lengthen
        // it by half its width at both ends, 5 px for a stroke 10 wide.
        painter.setPen(QPen(QColor::fromRgba(stroke.color), stroke.width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(stroke.line);
    }
    // Dots are brush only: a pen left over from the strokes would draw an outline and make them
    // larger. drawEllipse takes radii, hence the halved diameter.
    painter.setPen(Qt::NoPen);
    for (const BorderPlan::Dot &dot : borderPlan.dots) {
        painter.setBrush(QColor::fromRgba(dot.color));
        painter.drawEllipse(dot.centre, dot.diameter / 2, dot.diameter / 2);
    }
    painter.restore();
}

// Only the size is compared here; changed borders arrive as a whole new painter from
// borderPainter. The initial size of -1 by -1 matches no real box, so the first call builds the
// plan. The reference shows new contents after a call with another size.
const BorderPlan &CustomBorderPainter::plan(const QSizeF &size)
{
    if (size != m_planSize) {
        m_plan = BorderPlan::of(m_borders, size);
        m_planSize = size;
    }
    return m_plan;
}

TextLook TextLook::of(const MailBlock &block)
{
    TextLook look;
    look.font = canvasFont(QStringLiteral("Arial"), number(block, "fontSize", 14));
    // The e-mail hands the colour text to the reader's CSS: a colour CSS cannot read leaves
    // the e-mail's own text colour.
    const QColor color = QColor::fromString(text(block, "color").trimmed());
    look.color = color.isValid() ? color : QColor::fromRgba(BlockDefaults::text);
    const QString align = text(block, "align");
    // Justify is tested here because horizontal does not know it and would turn it into left.
    look.align = align == QLatin1String("justify") ? Qt::AlignJustify : horizontal(align, Qt::AlignLeft);
    return look;
}

// The option is read, changed and put back so that its other settings, such as wrapping, survive.
void TextLook::applyTo(QTextDocument &document) const
{
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(align);
    document.setDefaultTextOption(option);
}

ButtonLook ButtonLook::of(const MailBlock &block)
{
    ButtonLook look;
    look.label = text(block, "label", I18n::tr(QStringLiteral("Clicca")));
    look.font = canvasFont(text(block, "fontFamily", QStringLiteral("Arial")), number(block, "fontSize", 14));
    look.font.setWeight(flag(block, "isBold", true) ? QFont::Bold : QFont::Normal);
    look.font.setItalic(flag(block, "isItalic", false));
    look.font.setUnderline(flag(block, "isUnderline", false));
    look.background = color(block, "bgColor", BlockDefaults::buttonBackground);
    look.textColor = color(block, "textColor", BlockDefaults::buttonText);
    // -1 marks a missing btnPadding. The value for one direction wins, then btnPadding, then 12 or
    // 24: with btnPadding 10 and btnPaddingV 4 the button gets 4 vertically and 10 horizontally.
    const double padding = block.property("btnPadding") ? number(block, "btnPadding", 0) : -1;
    look.paddingV = number(block, "btnPaddingV", padding >= 0 ? padding : 12);
    look.paddingH = number(block, "btnPaddingH", padding >= 0 ? padding : 24);
    look.radius = number(block, "borderRadius", 5);
    return look;
}

// Keeps a reference, so the pictures must outlive the renderer.
BlockRenderer::BlockRenderer(CanvasPictures &pictures)
    : m_pictures(pictures)
{
}

BlockRenderer::~BlockRenderer() = default;

QMarginsF BlockRenderer::contentInsets(const MailBlock &block)
{
    if (block.type() == BlockType::empty)
        return {};
    const Borders borders = Borders::of(block);
    // QMarginsF takes left, top, right, bottom, while the sides array runs top, right, bottom,
    // left; that is why the indices read 3, 0, 1, 2. A left padding of 10 with a 2 px border gives
    // 12.
    return QMarginsF(number(block, "paddingLeft", 0) + borders.sides[3].width,
                     number(block, "paddingTop", 0) + borders.sides[0].width,
                     number(block, "paddingRight", 0) + borders.sides[1].width,
                     number(block, "paddingBottom", 0) + borders.sides[2].width);
}

// Works in two steps: new HTML or a new look rebuilds the document, while a new width only lays
// the same document out again. The returned reference points into the hash, so use it before a
// call for another block inserts an entry.
BlockRenderer::TextEntry &BlockRenderer::textEntry(const MailBlock &block, double width)
{
    const OrderedJson *content = block.property("content");
    const std::string html = content && content->is_string() ? content->get<std::string>() : std::string();
    const TextLook look = TextLook::of(block);
    // The lookup creates a missing entry, and its null document forces the first build.
    TextEntry &entry = m_texts[block.id()];
    if (!entry.document || entry.content != html || !(entry.look == look)) {
        entry.document = std::make_shared<QTextDocument>();
        // Qt's default margin of 4 px would push the text in from the content box and add to its
        // height.
        entry.document->setDocumentMargin(0);
        // The look and the style sheet must be set before setHtml: the style sheet is applied
        // while HTML is imported and does not touch text already there.
        look.applyTo(*entry.document);
        entry.document->setDefaultStyleSheet(QStringLiteral("p { margin: 0; padding: 0; }"));
        entry.document->setHtml(QString::fromStdString(html));
        QTextCursor all(entry.document.get());
        all.select(QTextCursor::Document);
        QTextBlockFormat spacing;
        // Proportional height is a percentage, so 1.4 is passed as 140. Merging sets only this
        // property and leaves each paragraph's own alignment and margins alone.
        spacing.setLineHeight(lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        all.mergeBlockFormat(spacing);
        entry.content = html;
        entry.look = look;
        // Matches no real width, so the layout step below runs for the new document.
        entry.width = -1;
    }
    if (entry.width != width) {
        // A negative text width would switch wrapping off, so the width is held at 1 or more. The
        // entry remembers the width asked for, not the raised one, so the same request does not
        // lay out twice.
        entry.document->setTextWidth(std::max(width, 1.0));
        entry.width = width;
    }
    return entry;
}

// The cache owns the document. Changed content or retain can destroy it, so do not hold the
// pointer across such calls.
const QTextDocument *BlockRenderer::textDocument(const MailBlock &block, double width)
{
    return textEntry(block, width).document.get();
}

// Starts from the block's own sides or the picture's, fills in a missing side by proportion, then
// fits the box to the column. An 800 by 400 picture with only width 200 set becomes 200 by 100;
// with no sides set, in a column 600 wide, it becomes 600 by 300.
QSizeF BlockRenderer::pictureBox(const MailBlock &block, double width)
{
    const OrderedJson *url = block.property("url");
    const std::string address = url && url->is_string() ? url->get<std::string>() : std::string();
    const bool ready = !address.empty() && m_pictures.state(block.id(), address) == CanvasPictures::State::ready;
    const QSize natural = ready ? m_pictures.image(block.id()).size() : QSize();
    // Full width ignores the block's own width and height: a 1200 by 600 picture in a column 600
    // wide is 300 high.
    if (flag(block, "fullWidth", false)) {
        const double height = ready && natural.width() > 0 ? width * natural.height() / natural.width()
                                                           : placeholderPicture.height();
        return {width, height};
    }
    const bool hasWidth = block.property("width") != nullptr;
    const bool hasHeight = block.property("height") != nullptr;
    QSizeF box(hasWidth ? number(block, "width", 0) : (ready ? natural.width() : placeholderPicture.width()),
               hasHeight ? number(block, "height", 0) : (ready ? natural.height() : placeholderPicture.height()));
    // Only a missing side is derived. When both are set they stand as they are, and boxFit decides
    // how the picture fills the box.
    if (ready && !hasHeight && hasWidth && natural.width() > 0)
        box.setHeight(box.width() * natural.height() / natural.width());
    if (ready && hasHeight && !hasWidth && natural.height() > 0)
        box.setWidth(box.height() * natural.width() / natural.height());
    if (box.width() > width && box.width() > 0) // the e-mail shrinks a picture to its column
        box = QSizeF(width, box.height() * width / box.width());
    // Turns negative sides into zero, since the block's numbers are not checked before this.
    return box.expandedTo({0, 0});
}

// Returns the given width unchanged and works out only the height. Types without a branch, such as
// columns, get height 0.
QSizeF BlockRenderer::contentSize(const MailBlock &block, double width)
{
    const QString &type = block.type();
    if (type == BlockType::text) {
        // Comes before the placeholder test, so a block being edited follows the editor's document
        // even while its own content still counts as a placeholder.
        if (m_live && block.id() == m_liveId)
            return {width, m_live->size().height()};
        if (TextBlockPlaceholder::isTextBlockPlaceholder(block)) {
            const QFontMetricsF metrics(canvasFont(QStringLiteral("Arial"), number(block, "fontSize", 14)));
            // The rectangle is 1e6 high so that only the width limits the wrapping.
            const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap,
                                                       I18n::tr(QStringLiteral("Digita qui il tuo testo...")));
            // Turns the wrapped height back into a line count to apply the line height of real
            // text: bounds of 32 with a font height of 16 give 2 lines, so 2 * 16 * 1.4 = 44.8.
            const int lines = std::max(1, qRound(bounds.height() / metrics.height()));
            return {width, lines * metrics.height() * lineHeight};
        }
        return {width, textEntry(block, width).document->size().height()};
    }
    if (type == BlockType::image)
        return {width, pictureBox(block, width).height()};
    if (type == BlockType::button) {
        const ButtonLook look = ButtonLook::of(block);
        const QFontMetricsF metrics(look.font);
        // The label stays on one line, so the height does not depend on the width. paintButton
        // uses the same sum and the two must change together.
        return {width, metrics.height() + 2 * look.paddingV};
    }
    if (type == BlockType::spacer)
        return {width, std::max(0.0, number(block, "height", 20))};
    return {width, 0};
}

void BlockRenderer::paint(QPainter &painter, const MailBlock &block, const QRectF &frame)
{
    if (block.type() == BlockType::empty)
        return;
    const Borders borders = Borders::of(block);
    const QRgb background = color(block, "backgroundColor", 0);
    painter.save();
    // The clip covers background and content and ends with the restore, so the borders are not cut
    // by it. Intersecting keeps a clip the caller has already set.
    if (borders.radius > 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(rounded(frame, borders.radius), Qt::IntersectClip);
    }
    if (qAlpha(background) > 0)
        painter.fillRect(frame, QColor::fromRgba(background));
    // The background has filled the whole frame, padding and border area included; only the
    // content moves in by the insets.
    paintContent(painter, block, frame.marginsRemoved(contentInsets(block)));
    painter.restore();
    paintBorders(painter, block, frame);
}

void BlockRenderer::paintBorders(QPainter &painter, const MailBlock &block, const QRectF &frame)
{
    CustomBorderPainter &border = borderPainter(block);
    painter.save();
    painter.translate(frame.topLeft());
    border.paint(painter, frame.size());
    painter.restore();
}

// Builds a painter from the block's current borders just to compare. If they are equal the cached
// one stays, with its finished plan; otherwise the new one replaces it, and its unset plan size
// forces a fresh plan.
CustomBorderPainter &BlockRenderer::borderPainter(const MailBlock &block)
{
    CustomBorderPainter next(Borders::of(block));
    auto it = m_borders.find(block.id());
    if (it == m_borders.end())
        it = m_borders.insert(block.id(), next);
    else if (next.shouldRepaint(*it))
        *it = std::move(next);
    return *it;
}

// Other types draw no content of their own. The children of a columns block are separate items in
// the canvas layout.
void BlockRenderer::paintContent(QPainter &painter, const MailBlock &block, const QRectF &content)
{
    if (block.type() == BlockType::text)
        paintText(painter, block, content);
    else if (block.type() == BlockType::image)
        paintImage(painter, block, content);
    else if (block.type() == BlockType::button)
        paintButton(painter, block, content);
}

// The document is not owned: pass null before it is destroyed, or measuring would read a dead
// pointer.
void BlockRenderer::setLiveText(const QString &id, const QTextDocument *document)
{
    m_liveId = document ? id : QString();
    m_live = document;
}

void BlockRenderer::paintText(QPainter &painter, const MailBlock &block, const QRectF &content)
{
    if (m_live && block.id() == m_liveId)
        return;
    if (TextBlockPlaceholder::isTextBlockPlaceholder(block)) {
        const TextLook look = TextLook::of(block);
        painter.setFont(look.font);
        painter.setPen(QColor::fromRgba(AppColors::hint));
        painter.drawText(content, int(look.align | Qt::AlignTop | Qt::TextWordWrap),
                         I18n::tr(QStringLiteral("Digita qui il tuo testo...")));
        return;
    }
    const TextEntry &entry = textEntry(block, content.width());
    painter.save();
    painter.translate(content.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    // The document does not hold the look's colour, so it is supplied at each draw and shows
    // wherever the HTML sets none.
    context.palette.setColor(QPalette::Text, entry.look.color);
    // In the document's own coordinates, after the translation, so it starts at 0, 0.
    context.clip = QRectF(QPointF(0, 0), content.size());
    entry.document->documentLayout()->draw(&painter, context);
    painter.restore();
}

void BlockRenderer::paintImage(QPainter &painter, const MailBlock &block, const QRectF &content)
{
    const QSizeF box = pictureBox(block, content.width());
    const QRectF target = placed(box, content, horizontal(text(block, "align"), Qt::AlignHCenter));
    const OrderedJson *url = block.property("url");
    const std::string address = url && url->is_string() ? url->get<std::string>() : std::string();
    if (address.empty() || m_pictures.state(block.id(), address) != CanvasPictures::State::ready) {
        painter.fillRect(target, QColor::fromRgba(AppColors::picturePlaceholder));
        // The mark is at most 50 px and never larger than the box: a box 30 by 100 gets 30. A box
        // with no area gets none.
        const int glyph = int(std::min({50.0, target.width(), target.height()}));
        if (glyph > 0) {
            const QPixmap mark = AppIcons::pixmap(AppIcons::Glyph::brokenImage,
                                                  QColor::fromRgba(AppColors::picturePlaceholderGlyph), glyph,
                                                  painter.device()->devicePixelRatioF());
            painter.drawPixmap(QRectF(target.center() - QPointF(glyph / 2.0, glyph / 2.0), QSizeF(glyph, glyph)),
                               mark, mark.rect());
        }
        return;
    }
    const QString fit = text(block, "boxFit", QStringLiteral("cover"));
    const QSize size = target.size().toSize();
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    if (fit == QLatin1String("fill")) {
        painter.drawPixmap(target.topLeft(), m_pictures.scaled(block.id(), size, Qt::IgnoreAspectRatio));
    } else {
        // Any word but fill and contain acts as cover. For a 200 by 100 picture in a 100 by 100
        // box, contain shows it at 100 by 50, while cover keeps 200 by 100 and the clip cuts 50
        // off each side.
        const auto mode = fit == QLatin1String("contain") ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding;
        const QPixmap picture = m_pictures.scaled(block.id(), size, mode);
        // A pixmap for a dense screen has more pixels than it covers, so centring needs its size
        // in logical units.
        const QSizeF shown = picture.deviceIndependentSize();
        painter.drawPixmap(QPointF(target.center().x() - shown.width() / 2, target.center().y() - shown.height() / 2),
                           picture);
    }
    painter.restore();
}

void BlockRenderer::paintButton(QPainter &painter, const MailBlock &block, const QRectF &content)
{
    const ButtonLook look = ButtonLook::of(block);
    const QFontMetricsF metrics(look.font);
    // A label 60 wide with padding 24 wants 108. In a column 100 wide the button stops at 100,
    // which leaves 52 for the text, and the label is elided.
    const double width = std::min(content.width(), metrics.horizontalAdvance(look.label) + 2 * look.paddingH);
    const QRectF button = placed(QSizeF(width, metrics.height() + 2 * look.paddingV), content,
                                 horizontal(text(block, "align"), Qt::AlignHCenter));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // A raised button: a soft shadow under it.
    painter.setBrush(QColor::fromRgba(AppColors::softShadow));
    // Drawn first and 1.5 px lower, so an opaque button covers all but its bottom edge.
    painter.drawRoundedRect(button.translated(0, 1.5), look.radius, look.radius);
    painter.setBrush(QColor::fromRgba(look.background));
    painter.drawRoundedRect(button, look.radius, look.radius);
    painter.setFont(look.font);
    painter.setPen(QColor::fromRgba(look.textColor));
    const QRectF textBox = button.adjusted(look.paddingH, look.paddingV, -look.paddingH, -look.paddingV);
    painter.drawText(textBox, Qt::AlignCenter, metrics.elidedText(look.label, Qt::ElideRight, textBox.width()));
    painter.restore();
}

void BlockRenderer::retain(const QSet<QString> &ids)
{
    // erase already returns the next entry, so the loop header must not advance as well.
    for (auto it = m_texts.begin(); it != m_texts.end();)
        it = ids.contains(it.key()) ? std::next(it) : m_texts.erase(it);
    for (auto it = m_borders.begin(); it != m_borders.end();)
        it = ids.contains(it.key()) ? std::next(it) : m_borders.erase(it);
}
