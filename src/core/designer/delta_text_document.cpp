// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/delta_text_document.h"

#include "core/mail/quill_delta_html.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace DeltaTextDocument {

namespace {

// Converts Quill delta operations to a QTextDocument for editing and back without rewriting what
// the user did not touch. load() gives text and lines their visible formatting and also stores
// their original attributes as JSON in custom format properties. toDelta() reads both: where the
// format still shows what the stored value shows, the stored value is kept, otherwise it is
// replaced or erased. Attributes with no visible form therefore survive the round trip.
// canonical() and sameDocument() compare deltas whatever way their text is split into operations.
constexpr int linkLookProperty = QTextFormat::UserProperty + 104;
// Doubles as a marker: charFormat() paints links with it, and the "color" look below recognises it
// so as not to report it as the text's own colour.
const QColor linkColor(0x25, 0x63, 0xEB);
// Stands in the text for an embed, one character each; toDelta() finds embeds by their object type
// and strips this character from ordinary text.
constexpr QChar objectChar(0xFFFC);

using Shown = std::optional<QString>;

// A missing, unreadable or non-object property counts as no attributes, so newly typed text with a
// plain format starts from an empty object.
OrderedJson storedAttributes(const QTextFormat &format, int property)
{
    const QString text = format.property(property).toString();
    if (text.isEmpty())
        return OrderedJson::object();
    std::optional<OrderedJson> parsed = Json::tryParse(text.toUtf8());
    return parsed && parsed->is_object() ? *parsed : OrderedJson::object();
}

using QuillDeltaHtml::truthy;
using QuillDeltaHtml::valueText;

// Used for drawing in charFormat() and for comparing in colorShown(), so a colour that cannot be
// read is treated as not shown in both.
std::optional<QColor> colorOf(const OrderedJson &value)
{
    if (!value.is_string())
        return std::nullopt;
    const QColor color = QColor::fromString(Json::qstr(value.get<std::string>()).trimmed());
    if (!color.isValid())
        return std::nullopt;
    return color;
}

// The common form for comparing colours: "red" and "#f00" both become "#FF0000". Alpha is masked
// off.
QString hex(const QColor &color)
{
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// One attribute: how a stored value shows, what the format shows, and the value the format
// is written back as when it shows something else.
struct AttributeLook
{
    const char *key;
    // shownBy and shownIn must give the same text for the same look. If they differed in form,
    // untouched attributes would seem edited and be rewritten by reconcile().
    std::function<Shown(const OrderedJson &)> shownBy;
    std::function<Shown(const QTextFormat &)> shownIn;
    std::function<OrderedJson(const QString &)> written;
};

// A false flag shows the same as a missing one, so a stored "bold": false is left in place while
// the text is not bold.
Shown flagShown(const OrderedJson &value)
{
    return truthy(value) ? Shown(QStringLiteral("1")) : std::nullopt;
}

OrderedJson writtenTrue(const QString &) { return true; }
OrderedJson writtenText(const QString &shown) { return Json::str(shown); }

Shown colorShown(const OrderedJson &value)
{
    const auto color = colorOf(value);
    return color ? Shown(hex(*color)) : std::nullopt;
}

Shown nonEmptyText(const OrderedJson &value)
{
    const QString text = value.is_string() ? Json::qstr(value.get<std::string>()) : QString();
    return text.isEmpty() ? std::nullopt : Shown(text);
}

// These entries mirror charFormat(). An attribute listed here but not applied there would look
// removed by the user, and reconcile() would erase it.
const std::vector<AttributeLook> &inlineLooks()
{
    static const std::vector<AttributeLook> looks{
        {"bold", flagShown,
         [](const QTextFormat &f) { return f.toCharFormat().fontWeight() >= QFont::Bold ? Shown(QStringLiteral("1")) : std::nullopt; },
         writtenTrue},
        {"italic", flagShown,
         [](const QTextFormat &f) { return f.toCharFormat().fontItalic() ? Shown(QStringLiteral("1")) : std::nullopt; },
         writtenTrue},
        {"underline", flagShown,
         [](const QTextFormat &f) { return f.toCharFormat().fontUnderline() ? Shown(QStringLiteral("1")) : std::nullopt; },
         writtenTrue},
        {"strike", flagShown,
         [](const QTextFormat &f) { return f.toCharFormat().fontStrikeOut() ? Shown(QStringLiteral("1")) : std::nullopt; },
         writtenTrue},
        {"color", colorShown,
         [](const QTextFormat &f) -> Shown {
             // Without this test, text with no colour of its own would report the default brush's
             // colour and gain a "color" attribute.
             if (!f.hasProperty(QTextFormat::ForegroundBrush))
                 return std::nullopt;
             const QColor color = f.foreground().color();
             if (f.boolProperty(linkLookProperty) && color == linkColor)
                 return std::nullopt; // the look of a link, not a colour of the text's own
             return hex(color);
         },
         writtenText},
        {"background", colorShown,
         [](const QTextFormat &f) -> Shown {
             // A brush with no style paints nothing, so it counts as no background even though the
             // property is set.
             if (!f.hasProperty(QTextFormat::BackgroundBrush) || f.background().style() == Qt::NoBrush)
                 return std::nullopt;
             return hex(f.background().color());
         },
         writtenText},
        {"font", nonEmptyText,
         [](const QTextFormat &f) -> Shown {
             const QStringList families = f.toCharFormat().fontFamilies().toStringList();
             return families.isEmpty() || families.first().isEmpty() ? std::nullopt : Shown(families.first());
         },
         writtenText},
        {"size",
         [](const OrderedJson &value) -> Shown {
             // Both sides compare whole pixels as text: a stored size that comes to 17.6px shows
             // "18", equals a FontPixelSize of 18 and stays as written. A changed size is written
             // as a number.
             const auto px = sizePixels(value);
             return px ? Shown(QString::number(*px)) : std::nullopt;
         },
         [](const QTextFormat &f) -> Shown {
             if (!f.hasProperty(QTextFormat::FontPixelSize))
                 return std::nullopt;
             return QString::number(f.intProperty(QTextFormat::FontPixelSize));
         },
         [](const QString &shown) -> OrderedJson { return shown.toDouble(); }},
        {"link", nonEmptyText,
         [](const QTextFormat &f) -> Shown {
             const QTextCharFormat c = f.toCharFormat();
             return c.isAnchor() && !c.anchorHref().isEmpty() ? Shown(c.anchorHref()) : std::nullopt;
         },
         writtenText},
    };
    return looks;
}

// Left and unset alignment give an empty text, the same as a line with no "align".
QString alignmentShown(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("right");
    if (alignment & Qt::AlignJustify)
        return QStringLiteral("justify");
    return {};
}

// Any non-empty text other than "ordered" counts as a bullet, matching the two kinds of list that
// load() creates.
Shown listShown(const OrderedJson &value)
{
    const QString text = valueText(value);
    if (text.isEmpty())
        return std::nullopt;
    return text == QLatin1String("ordered") ? QStringLiteral("ordered") : QStringLiteral("bullet");
}

// Accepts a number or a text holding one, limited to 0 to 8: 12 gives 8, and unreadable text gives
// 0.
int indentOf(const OrderedJson &attributes)
{
    const auto it = attributes.find("indent");
    if (it == attributes.end())
        return 0;
    if (it->is_number())
        return std::clamp(it->get<int>(), 0, 8);
    return std::clamp(valueText(*it).toInt(), 0, 8);
}

// The attributes of the stored `stored`, brought in line with what `format` shows.
OrderedJson reconcile(OrderedJson stored, const std::vector<AttributeLook> &looks, const QTextFormat &format)
{
    for (const AttributeLook &look : looks) {
        const auto it = stored.find(look.key);
        // A null value counts as absent, as it does in charFormat().
        const Shown before = it == stored.end() || it->is_null() ? std::nullopt : look.shownBy(*it);
        const Shown now = look.shownIn(format);
        // With "color": "red" stored and FF0000 on screen, both sides are "#FF0000" and "red" is
        // kept; if the user picks blue, "#0000FF" replaces it. Keys without a look are never
        // touched.
        if (before == now)
            continue; // unchanged: the stored value stays as it was written
        if (now)
            stored[look.key] = look.written(*now);
        else
            stored.erase(look.key);
    }
    return stored;
}

QTextBlockFormat lineFormat(const OrderedJson &attributes)
{
    QTextBlockFormat format;
    format.setLineHeight(140, QTextBlockFormat::ProportionalHeight);
    format.setTopMargin(0);
    format.setBottomMargin(0);
    const QString align = attributes.contains("align") ? valueText(attributes["align"]) : QString();
    if (align == QLatin1String("center"))
        format.setAlignment(Qt::AlignHCenter);
    else if (align == QLatin1String("right"))
        format.setAlignment(Qt::AlignRight);
    else if (align == QLatin1String("justify"))
        format.setAlignment(Qt::AlignJustify);
    // A list line gets its depth from the list's format, set in load(), so an indent here as well
    // would shift it twice.
    if (!attributes.contains("list"))
        format.setIndent(indentOf(attributes));
    // Keeps the whole set, including what this function does not show, for lineAttributes() to
    // start from.
    if (!attributes.empty())
        format.setProperty(lineProperty, QString::fromUtf8(Json::dump(attributes)));
    return format;
}

// Joins text to the previous operation when both are texts with equal attributes, so fragments
// that Qt split for its own reasons become one insert: "a" followed by a plain "\n" becomes "a\n".
// Embeds are never joined.
void appendOp(OrderedJson &ops, OrderedJson insert, OrderedJson attributes)
{
    if (insert.is_string() && insert.get_ref<const std::string &>().empty())
        return;
    if (insert.is_string() && !ops.empty()) {
        OrderedJson &last = ops.back();
        const OrderedJson lastAttributes = last.contains("attributes") ? last["attributes"] : OrderedJson::object();
        // Converting to nlohmann::json sorts the keys, so the order in which attributes were
        // written does not keep two runs apart.
        if (last["insert"].is_string() && nlohmann::json(lastAttributes) == nlohmann::json(attributes)) {
            last["insert"] = last["insert"].get<std::string>() + insert.get<std::string>();
            return;
        }
    }
    OrderedJson op = OrderedJson::object();
    op["insert"] = std::move(insert);
    if (!attributes.empty())
        op["attributes"] = std::move(attributes);
    ops.push_back(std::move(op));
}

// Every embed gets the divider's object type, whatever it holds; the JSON in embedProperty is what
// lets toDelta() give back the original one.
QTextCharFormat embedFormat(const OrderedJson &embed)
{
    QTextCharFormat format;
    format.setObjectType(dividerObject);
    format.setProperty(embedProperty, QString::fromUtf8(Json::dump(embed)));
    return format;
}

}

// The value of "custom" is a text that itself contains JSON, not a nested object.
OrderedJson dividerEmbed()
{
    return {{"custom", "{\"divider\":\"hr\"}"}};
}

// Gives a size only when its CSS is in px, above 0 and at most 400, rounded to the nearest pixel.
// Other sizes are not shown, but stay in the stored attributes.
std::optional<int> sizePixels(const OrderedJson &size)
{
    const QString css = QuillDeltaHtml::sizeCss(size);
    if (!css.endsWith(QLatin1String("px")))
        return std::nullopt;
    bool ok = false;
    const double px = css.chopped(2).toDouble(&ok);
    if (!ok || px <= 0 || px > 400)
        return std::nullopt;
    return int(std::lround(px));
}

QTextCharFormat charFormat(const OrderedJson &attributes)
{
    QTextCharFormat format;
    const auto value = [&attributes](const char *key) -> const OrderedJson * {
        const auto it = attributes.find(key);
        return it == attributes.end() || it->is_null() ? nullptr : &*it;
    };
    if (const auto *v = value("bold"); v && truthy(*v))
        format.setFontWeight(QFont::Bold);
    if (const auto *v = value("italic"); v && truthy(*v))
        format.setFontItalic(true);
    if (const auto *v = value("underline"); v && truthy(*v))
        format.setFontUnderline(true);
    if (const auto *v = value("strike"); v && truthy(*v))
        format.setFontStrikeOut(true);
    if (const auto *v = value("background"))
        if (const auto color = colorOf(*v))
            format.setBackground(*color);
    if (const auto *v = value("font"); v && v->is_string() && !v->get_ref<const std::string &>().empty())
        format.setFontFamilies({Json::qstr(v->get<std::string>())});
    if (const auto *v = value("size"))
        if (const auto px = sizePixels(*v))
            format.setProperty(QTextFormat::FontPixelSize, *px);
    // Must come before "color": a link first gets the link blue, and a colour of its own then
    // replaces it. linkLookProperty stays set either way, and the "color" look ignores the
    // foreground only while it is still that blue.
    if (const auto *v = value("link"); v && v->is_string() && !v->get_ref<const std::string &>().empty()) {
        format.setAnchor(true);
        format.setAnchorHref(Json::qstr(v->get<std::string>()));
        format.setForeground(linkColor);
        format.setProperty(linkLookProperty, true);
    }
    if (const auto *v = value("color"))
        if (const auto color = colorOf(*v))
            format.setForeground(*color);
    // Stored in full, with unknown keys and unreadable values, because inlineAttributes() can keep
    // only what it finds here.
    if (!attributes.empty())
        format.setProperty(inlineProperty, QString::fromUtf8(Json::dump(attributes)));
    return format;
}

OrderedJson inlineAttributes(const QTextCharFormat &format)
{
    return reconcile(storedAttributes(format, inlineProperty), inlineLooks(), format);
}

OrderedJson lineAttributes(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    // "left" shows the same as no alignment, so a stored "left" survives on a left-aligned line,
    // while "center" changed to left is erased.
    static const std::vector<AttributeLook> looks{
        {"align", [](const OrderedJson &v) -> Shown {
             const QString text = valueText(v);
             return text.isEmpty() || text == QLatin1String("left") ? std::nullopt : Shown(text);
         },
         [](const QTextFormat &f) -> Shown {
             const QString shown = alignmentShown(f.toBlockFormat().alignment());
             return shown.isEmpty() ? std::nullopt : Shown(shown);
         },
         writtenText},
    };
    OrderedJson attributes = reconcile(storedAttributes(block.blockFormat(), lineProperty), looks, block.blockFormat());

    // Lists and their indent are not properties of the line's own format.
    const Shown listBefore = attributes.contains("list") ? listShown(attributes["list"]) : std::nullopt;
    Shown listNow;
    int indentNow = block.blockFormat().indent();
    if (list) {
        // Decimal, alphabetic and Roman styles all count as ordered; the remaining styles count as
        // bullets.
        const QTextListFormat::Style style = list->format().style();
        listNow = style == QTextListFormat::ListDecimal || style == QTextListFormat::ListLowerAlpha
                          || style == QTextListFormat::ListUpperAlpha || style == QTextListFormat::ListLowerRoman
                          || style == QTextListFormat::ListUpperRoman
                      ? QStringLiteral("ordered")
                      : QStringLiteral("bullet");
        // Undoes the + 1 that load() adds: depth 2 is a list indent of 3 and comes back as 2.
        indentNow = std::max(0, list->format().indent() - 1);
    }
    // Kinds are compared, not raw values, so a stored value that merely shows as a bullet is
    // rewritten only when the line leaves the list or becomes ordered.
    if (listBefore != listNow) {
        if (listNow)
            attributes["list"] = Json::str(*listNow);
        else
            attributes.erase("list");
    }
    // indentOf() limits the stored value before comparing, so a stored 12 shown at depth 8 is left
    // as it is.
    if (indentOf(attributes) != indentNow) {
        if (indentNow > 0)
            attributes["indent"] = indentNow;
        else
            attributes.erase("indent");
    }
    return attributes;
}

void load(QTextDocument &document, const OrderedJson &ops)
{
    document.clear();
    const std::vector<QuillDeltaHtml::DeltaLine> lines = QuillDeltaHtml::linesOf(ops);
    QTextCursor cursor(&document);
    // Groups the whole load into one edit; it must be closed on every way out, which is why the
    // loop below catches and rethrows.
    cursor.beginEditBlock();
    // The lists of the run of list lines being loaded, by kind and depth.
    std::map<std::pair<QString, int>, QTextList *> lists;
    // A cleared document already has one empty block. The first line takes it over; inserting a
    // block for it would leave a blank line at the top.
    bool first = true;
    const auto addLine = [&](const QuillDeltaHtml::DeltaLine &line) {
        const QTextBlockFormat format = lineFormat(line.attributes);
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format, QTextCharFormat());
        first = false;
        for (const QuillDeltaHtml::DeltaPiece &piece : line.pieces) {
            if (!piece.embed.is_null())
                cursor.insertText(QString(objectChar), embedFormat(piece.embed));
            else
                cursor.insertText(piece.text, charFormat(piece.attributes));
        }
        const Shown list = line.attributes.contains("list") ? listShown(line.attributes["list"]) : std::nullopt;
        // A line outside any list ends the run, so an ordered list after it starts again at 1.
        if (!list) {
            lists.clear();
            return;
        }
        const int indent = indentOf(line.attributes);
        const auto key = std::make_pair(*list, indent);
        // Joining the list of the same kind and depth keeps the numbering going across nested
        // lines: an ordered item, a bullet at depth 1 and another ordered item at depth 0 are
        // numbered 1 and 2.
        if (const auto it = lists.find(key); it != lists.end()) {
            it->second->add(cursor.block());
            return;
        }
        QTextListFormat listFormat;
        // Bullets cycle through disc, circle and square by depth, so depth 4 is a circle again.
        // The shape is only for display, as toDelta() writes them all as "bullet".
        listFormat.setStyle(*list == QLatin1String("ordered") ? QTextListFormat::ListDecimal
                                                              : (indent % 3 == 0   ? QTextListFormat::ListDisc
                                                                 : indent % 3 == 1 ? QTextListFormat::ListCircle
                                                                                   : QTextListFormat::ListSquare));
        // Qt list indents start at 1 for the outermost level, delta depths at 0.
        listFormat.setIndent(indent + 1);
        lists[key] = cursor.createList(listFormat);
    };
    try {
        for (const QuillDeltaHtml::DeltaLine &line : lines)
            addLine(line);
    } catch (...) {
        // Closes the edit before clearing, so a failure leaves an empty document that can still be
        // used, not half a message.
        cursor.endEditBlock();
        document.clear();
        throw;
    }
    cursor.endEditBlock();
}

OrderedJson toDelta(const QTextDocument &document)
{
    OrderedJson ops = OrderedJson::array();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            // Must be tested before the ordinary text path, which would strip the object character
            // and lose the embed.
            if (format.objectType() == dividerObject) {
                std::optional<OrderedJson> embed = Json::tryParse(format.stringProperty(embedProperty).toUtf8());
                // Neighbouring embeds with the same format share one fragment, so one operation is
                // written for each character. If the stored JSON cannot be read, a plain divider
                // is written.
                for (qsizetype i = 0; i < text.size(); ++i)
                    appendOp(ops, embed && !embed->is_null() ? *embed : dividerEmbed(), OrderedJson::object());
                continue;
            }
            // A soft line break inside a block is U+2028 in Qt; it becomes a newline in the
            // insert.
            text.replace(QChar::LineSeparator, QLatin1Char('\n')).replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
            // Object characters that do not belong to an embed have no delta form; text left empty
            // by this is dropped by appendOp().
            text.remove(objectChar);
            appendOp(ops, Json::str(text), inlineAttributes(format));
        }
        // In a delta the newline carries the attributes of the line it ends, so it is written
        // after the line's text. The last block gets one too, and an empty document gives a single
        // "\n".
        appendOp(ops, "\n", lineAttributes(block));
    }
    return ops;
}

// One newline per block and one-for-one replacements keep an index in this text equal to the
// cursor position in the document. Embeds stay in it as one object character.
QString plainText(const QTextDocument &document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        text += block.text() + QLatin1Char('\n');
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

// Brings equal documents to one form: keys sorted, empty inserts and empty attributes dropped,
// neighbouring texts with equal attributes joined. For example "a" followed by "b\n" with an empty
// attributes object becomes the single insert "ab\n".
nlohmann::json canonical(const OrderedJson &ops)
{
    nlohmann::json out = nlohmann::json::array();
    if (!ops.is_array())
        return nlohmann::json(ops);
    for (const OrderedJson &op : ops) {
        if (!op.is_object() || !op.contains("insert"))
            return nlohmann::json(ops); // not a document: compared as it stands
        nlohmann::json attributes = op.contains("attributes") && op["attributes"].is_object() ? nlohmann::json(op["attributes"]) : nlohmann::json::object();
        const nlohmann::json insert = op["insert"];
        if (insert.is_string() && insert.get_ref<const std::string &>().empty())
            continue;
        // A missing "attributes" is read as an empty object, because entries are stored without
        // the key when there are none.
        if (insert.is_string() && !out.empty() && out.back()["insert"].is_string()
            && out.back().value("attributes", nlohmann::json::object()) == attributes) {
            out.back()["insert"] = out.back()["insert"].get<std::string>() + insert.get<std::string>();
            continue;
        }
        nlohmann::json entry = {{"insert", insert}};
        if (!attributes.empty())
            entry["attributes"] = attributes;
        out.push_back(std::move(entry));
    }
    return out;
}

// Attribute values are compared as data, not by look: "red" and "#FF0000" differ, while the
// numbers 18 and 18.0 are equal.
bool sameDocument(const OrderedJson &a, const OrderedJson &b)
{
    return canonical(a) == canonical(b);
}

void insertDivider(QTextCursor &cursor)
{
    // Makes the whole insertion, including the removal of the selection, a single undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // In the middle of a line the text is split and the divider gets a new plain block. At the
    // start of a line the current block is used, and it leaves its list first so that the divider
    // has no bullet or number.
    if (!cursor.atBlockStart())
        cursor.insertBlock(lineFormat(OrderedJson::object()), QTextCharFormat());
    else if (cursor.block().textList())
        cursor.block().textList()->remove(cursor.block());
    cursor.insertText(QString(objectChar), embedFormat(dividerEmbed()));
    // Text that followed the cursor moves into this plain block, where the cursor ends up, so
    // typing goes on below the divider.
    cursor.insertBlock(lineFormat(OrderedJson::object()), QTextCharFormat());
    cursor.endEditBlock();
}

}
