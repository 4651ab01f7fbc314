// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/quill_delta_html.h"

#include <QStringList>
#include <algorithm>
#include <vector>

namespace QuillDeltaHtml {

namespace {

using Piece = DeltaPiece;

// Turns Quill Delta operations into e-mail HTML in two steps. linesOf() cuts the inserts into
// lines at their line breaks, then toHtml() walks the lines and writes a bare divider, a run of
// list lines through listHtml(), or a block of neighbouring lines with the same BlockKind. Within
// a line, inlineHtml() turns each piece into escaped text with its tags and styles. A piece takes
// its attributes from its own insert, but a line takes them from the break that ends it, so the
// lines must be complete before blocks can be chosen. No state is kept between calls.
struct Line : DeltaLine
{
    // An empty line answers false, so it still becomes a blank paragraph. So does a divider with
    // text beside it, which is then drawn inside the block of that text.
    bool isDividerOnly() const
    {
        if (pieces.empty())
            return false;
        for (const Piece &piece : pieces)
            if (piece.embed.is_null() || !isDivider(piece.embed))
                return false;
        return true;
    }
};

// Both kinds of quotes are covered because the result also goes into double-quoted attributes, not
// just between tags. The reserve leaves an eighth more room for the longer entities.
QString escaped(const QString &text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#x27;"); break;
        default: out += c;
        }
    }
    return out;
}

// A null value counts as absent, as in Quill, where null removes a format. The pointer leads into
// `attributes` and is valid only as long as that object is unchanged.
const OrderedJson *attribute(const OrderedJson &attributes, const char *key)
{
    const auto it = attributes.find(key);
    if (it == attributes.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Works from the inside out: escaped text, then underline, strike, italic and bold, then the link
// or span that carries the styles. Bold underlined text thus has strong outside and u inside. An
// embed that is not a divider yields nothing.
QString inlineHtml(const Piece &piece)
{
    if (!piece.embed.is_null())
        return isDivider(piece.embed) ? QString::fromLatin1(dividerHtml) : QString();
    const OrderedJson &a = piece.attributes;
    QStringList styles;
    if (const OrderedJson *v = attribute(a, "color"); v && !valueText(*v).isEmpty())
        styles << QStringLiteral("color: ") + valueText(*v);
    if (const OrderedJson *v = attribute(a, "background"); v && !valueText(*v).isEmpty())
        styles << QStringLiteral("background-color: ") + valueText(*v);
    if (const OrderedJson *v = attribute(a, "font"); v && !valueText(*v).isEmpty())
        styles << QStringLiteral("font-family: ") + valueText(*v);
    if (const OrderedJson *v = attribute(a, "size"); v && !sizeCss(*v).isEmpty())
        styles << QStringLiteral("font-size: ") + sizeCss(*v);
    // The values come from the document, so the joined style is escaped: a quote in a font name
    // becomes an entity and cannot end the attribute.
    const QString style = styles.isEmpty() ? QString()
                                           : QStringLiteral(" style=\"") + escaped(styles.join(QStringLiteral("; "))) + QLatin1Char('"');

    QString html = escaped(piece.text);
    const auto wrap = [&html](const char *tag) {
        // Both values go into one arg() call, which fills them in a single pass. With chained
        // calls, a "%1" typed in the text would be taken for a placeholder.
        html = QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), html);
    };
    if (const OrderedJson *v = attribute(a, "underline"); v && truthy(*v))
        wrap("u");
    if (const OrderedJson *v = attribute(a, "strike"); v && truthy(*v))
        wrap("s");
    if (const OrderedJson *v = attribute(a, "italic"); v && truthy(*v))
        wrap("em");
    if (const OrderedJson *v = attribute(a, "bold"); v && truthy(*v))
        wrap("strong");
    const OrderedJson *link = attribute(a, "link");
    // A link carries the style itself and needs no span around it. An empty address falls through
    // and leaves plain styled text.
    if (link && !valueText(*link).isEmpty())
        return QStringLiteral("<a href=\"%1\" target=\"_blank\"%2>%3</a>").arg(escaped(valueText(*link)), style, html);
    if (!style.isEmpty())
        return QStringLiteral("<span%1>%2</span>").arg(style, html);
    return html;
}

QString lineContent(const Line &line)
{
    QString html;
    for (const Piece &piece : line.pieces)
        html += inlineHtml(piece);
    return html;
}

// The element a line belongs to, and the style it gives that element.
struct BlockKind
{
    QString tag;
    QString style;
    // toHtml() joins neighbouring lines while this holds. Two centred paragraphs share an element,
    // a centred one and a plain one do not.
    bool operator==(const BlockKind &) const = default;
};

// A header comes before a blockquote, and that before a code block. The header branch is taken
// even for a level outside 1 to 6, so header 7 gives a plain paragraph without a look at the other
// two.
BlockKind blockKindOf(const Line &line)
{
    const OrderedJson &a = line.attributes;
    BlockKind kind{QStringLiteral("p"), {}};
    if (const OrderedJson *header = attribute(a, "header")) {
        // Text that is not a number converts to 0, which fails the range check and leaves the
        // paragraph.
        const int level = header->is_number() ? header->get<int>() : valueText(*header).toInt();
        if (level >= 1 && level <= 6)
            kind.tag = QStringLiteral("h") + QString::number(level);
    } else if (const OrderedJson *v = attribute(a, "blockquote"); v && truthy(*v)) {
        kind.tag = QStringLiteral("blockquote");
    } else if (const OrderedJson *v = attribute(a, "code-block"); v && truthy(*v)) {
        kind.tag = QStringLiteral("pre");
    }
    QStringList styles;
    if (const OrderedJson *v = attribute(a, "align"); v && !valueText(*v).isEmpty())
        styles << QStringLiteral("text-align: ") + valueText(*v);
    // Three em for each level, so indent 2 gives 6em. In a list the same attribute means nesting
    // depth, which listHtml() handles.
    if (const OrderedJson *v = attribute(a, "indent"); v && !attribute(a, "list")) {
        const int indent = v->is_number() ? v->get<int>() : valueText(*v).toInt();
        if (indent > 0)
            styles << QStringLiteral("padding-left: %1em").arg(indent * 3);
    }
    if (const OrderedJson *v = attribute(a, "direction"); v && valueText(*v) == QLatin1String("rtl"))
        styles << QStringLiteral("direction: rtl");
    if (kind.tag == QLatin1String("blockquote"))
        styles << QStringLiteral("border-left: 4px solid #ccc") << QStringLiteral("padding-left: 16px");
    kind.style = styles.join(QStringLiteral("; "));
    return kind;
}

QString openTag(const QString &tag, const QString &style)
{
    if (style.isEmpty())
        return QLatin1Char('<') + tag + QLatin1Char('>');
    return QStringLiteral("<%1 style=\"%2\">").arg(tag, escaped(style));
}

// Anything other than "ordered" is drawn as a bulleted list.
QString listTag(const Line &line)
{
    const OrderedJson *list = attribute(line.attributes, "list");
    return list && valueText(*list) == QLatin1String("ordered") ? QStringLiteral("ol") : QStringLiteral("ul");
}

// The clamp bounds how many lists one line can make listHtml() open: its depth is this value plus
// 1, so it runs from 1 to 9.
int listIndent(const Line &line)
{
    const OrderedJson *v = attribute(line.attributes, "indent");
    if (!v)
        return 0;
    return std::clamp(v->is_number() ? v->get<int>() : valueText(*v).toInt(), 0, 8);
}

// A run of list lines: nested lists open inside the item before them.
QString listHtml(const std::vector<Line> &lines, std::size_t from, std::size_t to)
{
    QString html;
    QStringList open; // the tag of each open list, outermost first
    for (std::size_t i = from; i < to; ++i) {
        const Line &line = lines[i];
        const QString tag = listTag(line);
        const int depth = listIndent(line) + 1;
        // With indents 0, 1, 0 the second line opens a list inside the still open first item. The
        // third closes that inner item and list here, then the outer item below, and starts a new
        // item in the outer list.
        while (open.size() > depth)
            html += QStringLiteral("</li></") + open.takeLast() + QLatin1Char('>');
        if (open.size() == depth) {
            // A change between ordered and bulleted at the same depth closes the whole list. That
            // leaves `open` one short, so the loop below opens the new kind.
            if (open.last() != tag)
                html += QStringLiteral("</li></") + open.takeLast() + QLatin1Char('>');
            else
                html += QStringLiteral("</li>");
        }
        while (open.size() < depth) {
            html += QLatin1Char('<') + tag + QLatin1Char('>');
            open << tag;
        }
        QString style;
        if (const OrderedJson *v = attribute(line.attributes, "align"); v && !valueText(*v).isEmpty())
            style = QStringLiteral("text-align: ") + valueText(*v);
        // The item stays open, because a deeper line that follows must nest inside it. The next
        // line or the final loop closes it.
        html += openTag(QStringLiteral("li"), style) + lineContent(line);
    }
    while (!open.isEmpty())
        html += QStringLiteral("</li></") + open.takeLast() + QLatin1Char('>');
    return html;
}

}

QString valueText(const OrderedJson &value)
{
    if (value.is_string())
        return Json::qstr(value.get<std::string>());
    // Integers have their own branch because number(double) keeps six significant digits: 1234567
    // would come out as 1.23457e+06.
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number())
        return QString::number(value.get<double>());
    return {};
}

bool truthy(const OrderedJson &value)
{
    if (value.is_boolean())
        return value.get<bool>();
    // Text counts by being non-empty, not by its meaning, so "false" is on.
    if (value.is_string())
        return !value.get_ref<const std::string &>().empty();
    if (value.is_number())
        return value.get<double>() != 0;
    return false;
}

// Tries the shapes of an embed in turn: plain text, a "type" or "key" entry, then the first entry
// by its key and its data. For {"custom": {"type": "divider"}} the outer object has no "type", so
// the call on the inner object finds it.
bool isDivider(const OrderedJson &embed)
{
    const auto isRule = [](const QString &text) {
        return text == QLatin1String("divider") || text == QLatin1String("hr");
    };
    if (embed.is_string()) {
        const QString text = Json::qstr(embed.get<std::string>());
        return text.contains(QLatin1String("divider")) || text.contains(QLatin1String("hr"));
    }
    // Ruling out the empty object here is what lets the code below dereference begin().
    if (!embed.is_object() || embed.empty())
        return false;
    if (const auto type = embed.find("type"); type != embed.end() && type->is_string() && isRule(Json::qstr(type->get<std::string>())))
        return true;
    if (const auto key = embed.find("key"); key != embed.end() && key->is_string() && Json::qstr(key->get<std::string>()) == QLatin1String("divider"))
        return true;
    const auto first = embed.begin();
    const std::string type = first.key();
    const OrderedJson &data = first.value();
    if (isRule(QString::fromStdString(type)))
        return true;
    if (data.is_string()) {
        const QString text = Json::qstr(data.get<std::string>());
        if (type == "custom" && isRule(text))
            return true;
        return text.contains(QLatin1String("divider")) || text.contains(QLatin1String("hr"));
    }
    if (data.is_object())
        return isDivider(data);
    return false;
}

QString sizeCss(const OrderedJson &size)
{
    if (size.is_number())
        return valueText(size) + QStringLiteral("px");
    if (!size.is_string())
        return {};
    const QString text = Json::qstr(size.get<std::string>());
    if (text == QLatin1String("small"))
        return QStringLiteral("10px");
    if (text == QLatin1String("large"))
        return QStringLiteral("18px");
    if (text == QLatin1String("huge"))
        return QStringLiteral("24px");
    if (text.endsWith(QLatin1String("px")))
        return text;
    bool ok = false;
    // "14" parses and becomes "14px", while "1.5em" does not parse and stays as it is.
    text.toDouble(&ok);
    return ok ? text + QStringLiteral("px") : text;
}

// The lines of the document: each ends with a line break whose attributes are the line's.
std::vector<DeltaLine> linesOf(const OrderedJson &ops)
{
    if (!ops.is_array())
        throw DeltaFormatError("the operations are not a list");
    // The last element is the line still being filled. Starting with one keeps back() valid from
    // the first operation on.
    std::vector<DeltaLine> lines(1);
    for (const OrderedJson &op : ops) {
        if (!op.is_object() || !op.contains("insert"))
            throw DeltaFormatError("an operation without an insert");
        OrderedJson attributes = OrderedJson::object();
        if (const auto it = op.find("attributes"); it != op.end() && !it->is_null()) {
            if (!it->is_object())
                throw DeltaFormatError("attributes that are not an object");
            attributes = *it;
        }
        const OrderedJson &insert = op["insert"];
        if (!insert.is_string()) {
            // A null embed is how a piece says it is text, so a null insert could not be told
            // apart from text.
            if (insert.is_null())
                throw DeltaFormatError("an empty insert");
            lines.back().pieces.push_back(Piece{QString(), insert, attributes});
            continue;
        }
        const QString text = Json::qstr(insert.get<std::string>());
        qsizetype start = 0;
        // For "ab\ncd\n" the loop ends two lines and then runs once more with start equal to the
        // size, 6. That pass finds no break and an empty segment, and leaves.
        while (start <= text.size()) {
            const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
            const QString segment = text.mid(start, end < 0 ? -1 : end - start);
            if (!segment.isEmpty())
                lines.back().pieces.push_back(Piece{segment, nullptr, attributes});
            if (end < 0)
                break;
            // The break's attributes belong to the line before it: "Title" followed by a break
            // with header 1 makes "Title" the heading.
            lines.back().attributes = attributes;
            lines.emplace_back();
            start = end + 1;
        }
    }
    if (lines.back().pieces.empty())
        lines.pop_back(); // the document's final line break already ended the last line
    return lines;
}

QString toHtml(const OrderedJson &ops)
{
    std::vector<Line> lines;
    for (DeltaLine &line : linesOf(ops))
        lines.push_back(Line{std::move(line)});
    QString html;
    std::size_t i = 0;
    while (i < lines.size()) {
        const Line &line = lines[i];
        // Tested before the list attribute, so a divider in a list line ends the list and is drawn
        // between the blocks.
        if (line.isDividerOnly()) {
            html += lineContent(line);
            ++i;
            continue;
        }
        if (attribute(line.attributes, "list")) {
            std::size_t end = i;
            // Line `i` itself meets these conditions, so `end` moves at least one step and the
            // outer loop cannot stall.
            while (end < lines.size() && attribute(lines[end].attributes, "list") && !lines[end].isDividerOnly())
                ++end;
            html += listHtml(lines, i, end);
            i = end;
            continue;
        }
        const BlockKind kind = blockKindOf(line);
        QString content;
        std::size_t end = i;
        // `kind` comes from line `i`, so the first pass succeeds and `i` advances below.
        while (end < lines.size() && !lines[end].isDividerOnly() && !attribute(lines[end].attributes, "list")
               && blockKindOf(lines[end]) == kind) {
            if (end > i)
                content += QStringLiteral("<br/>");
            content += lineContent(lines[end]);
            ++end;
        }
        // Reached by a single blank line. The break gives the element a height, where an empty one
        // would collapse.
        if (content.isEmpty())
            content = QStringLiteral("<br/>");
        html += openTag(kind.tag, kind.style) + content + QStringLiteral("</") + kind.tag + QLatin1Char('>');
        i = end;
    }
    return html;
}

}
