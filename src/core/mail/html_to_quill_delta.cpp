// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/html_to_quill_delta.h"

#include "core/mail/html_nesting.h"

#include <gumbo.h>

#include <memory>
#include <vector>

namespace {

// Turns an HTML fragment into a list of Quill Delta operations by walking the Gumbo parse tree.
// Markup is flattened and parsed first; then a walker with its own stack visits nodes in document
// order, appending text with the inline attributes inherited from its ancestors. Leaving a block
// element appends the line break that carries the block's attributes, because Delta formats a line
// through its end. The stack, the open-list count and the item positions describe the same state,
// so they change together, on entering and leaving a node.
const GumboVector *childrenOf(const GumboNode *node)
{
    switch (node->type) {
    case GUMBO_NODE_DOCUMENT:
        return &node->v.document.children;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        return &node->v.element.children;
    default:
        return nullptr;
    }
}

bool isElement(const GumboNode *node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

// Text, comment and document nodes give the unknown tag, so callers can compare tags without
// checking the node type first.
GumboTag tagOf(const GumboNode *node)
{
    return isElement(node) ? node->v.element.tag : GUMBO_TAG_UNKNOWN;
}

// Reads the element part of the node's union, so the node must be an element or template. A
// missing attribute gives a null string, which callers treat like an empty one.
QString attributeOf(const GumboNode *node, const char *name)
{
    const GumboAttribute *attribute = gumbo_get_attribute(&node->v.element.attributes, name);
    return attribute ? QString::fromUtf8(attribute->value) : QString();
}

// An embed such as the divider holds an object under "insert" instead of a string.
bool insertsText(const OrderedJson &op)
{
    return op["insert"].is_string();
}

// Matches only an operation that is exactly one line break; "abc\n" does not count.
bool isBareLineBreak(const OrderedJson &op)
{
    return insertsText(op) && op["insert"].get_ref<const std::string &>() == "\n";
}

// An element on the walk: what it hands to its children and how it ends its line.
struct Frame
{
    const GumboNode *node = nullptr;
    // A copy per element, so formatting added by one element reaches its descendants but not its
    // siblings.
    OrderedJson inherited = OrderedJson::object();
    OrderedJson lineAttributes = OrderedJson::object();
    enum class End { None, Line, ListItem, DivLine } end = End::None;
    // Set once a list has started inside this item, whose own text line is then already ended.
    bool nestedListSeen = false;
    // Index of the next child to visit, which lets the walk resume here after a child's subtree is
    // done.
    unsigned next = 0;
};

// Walks the tree with an explicit stack, so deeply nested markup cannot exhaust the call stack.
class DeltaWalker
{
public:
    OrderedJson ops = OrderedJson::array();

    void walk(const GumboNode *root)
    {
        Frame top;
        top.node = root;
        push(std::move(top));
        while (!m_stack.empty()) {
            // Fetched anew on each turn, because a push may reallocate the stack and leave the
            // reference dangling.
            Frame &frame = m_stack.back();
            const GumboVector *children = childrenOf(frame.node);
            if (!children || frame.next >= children->length) {
                // Moved out before the pop, since its line attributes are still needed to end the
                // line after the frame is gone.
                Frame done = std::move(m_stack.back());
                m_stack.pop_back();
                forget(done);
                leave(done);
                continue;
            }
            const auto *child = static_cast<const GumboNode *>(children->data[frame.next++]);
            // The attributes passed here live inside the stack, so a visit has to copy them into
            // its new frame before pushing it.
            visit(child, frame.inherited);
        }
    }

private:
    std::vector<Frame> m_stack;
    // What nested lists ask of the stack, kept as it changes so that no element walks the
    // stack: the lists open around the current element, and where the list items are.
    int m_openLists = 0;
    // Indices rather than pointers, as growing the stack moves the frames.
    std::vector<std::size_t> m_itemFrames;

    static bool isList(const GumboNode *node)
    {
        const GumboTag tag = tagOf(node);
        return tag == GUMBO_TAG_UL || tag == GUMBO_TAG_OL;
    }

    void push(Frame frame)
    {
        if (isList(frame.node))
            ++m_openLists;
        // Taken before the frame is added, so the current size is the index it will get.
        if (frame.end == Frame::End::ListItem)
            m_itemFrames.push_back(m_stack.size());
        m_stack.push_back(std::move(frame));
    }

    void forget(const Frame &frame)
    {
        if (isList(frame.node))
            --m_openLists;
        if (frame.end == Frame::End::ListItem)
            m_itemFrames.pop_back();
    }

    // True when the last operation is text whose line is still open: "abc" gives true, while
    // "abc\n", an embed or an empty list gives false.
    bool pendingText() const
    {
        if (ops.empty() || !insertsText(ops.back()))
            return false;
        const std::string &text = ops.back()["insert"].get_ref<const std::string &>();
        return !text.empty() && text.back() != '\n';
    }

    // Adds a separate operation each time and never merges with the previous one, so a line break
    // stays apart from the text it ends and can carry its own attributes.
    void append(const std::string &text, const OrderedJson &attributes)
    {
        OrderedJson op = OrderedJson::object();
        op["insert"] = text;
        if (!attributes.empty())
            op["attributes"] = attributes;
        ops.push_back(std::move(op));
    }

    void addBlockTerminator(const OrderedJson &blockAttributes)
    {
        OrderedJson attributes = OrderedJson::object();
        for (const auto &[key, value] : blockAttributes.items()) {
            if (!value.is_null())
                attributes[key] = value;
        }
        // A plain break already at the end takes the block's attributes instead of getting a
        // second break after it: "<h1>Hi<br></h1>" gives "Hi" and one "\n" with header 1.
        if (!ops.empty() && !attributes.empty() && isBareLineBreak(ops.back())
            && !ops.back().contains("attributes")) {
            ops.back()["attributes"] = std::move(attributes);
            return;
        }
        // Without attributes, a break that is already there is enough, so "<p><br></p>" gives one
        // line rather than two.
        if (attributes.empty()) {
            if (!ops.empty() && isBareLineBreak(ops.back()))
                return;
        }
        append("\n", attributes);
    }

    void visit(const GumboNode *node, const OrderedJson &inherited)
    {
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_WHITESPACE:
        case GUMBO_NODE_CDATA: {
            const char *data = node->v.text.text;
            // Text goes in unchanged, blanks included; empty text adds no operation.
            if (data && *data)
                append(data, inherited);
            return;
        }
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE:
            enter(node, inherited);
            return;
        default: {
            // Comments and the like carry no children in this parser; walk them all the same.
            Frame frame;
            frame.node = node;
            frame.inherited = inherited;
            push(std::move(frame));
            return;
        }
        }
    }

    // Inline properties go into the attributes, replacing what was inherited. Alignment comes back
    // separately because it belongs to the line, not the text.
    static void applyStyle(const QString &style, OrderedJson &attributes, QString &align)
    {
        const QStringList declarations = style.split(QLatin1Char(';'));
        for (const QString &declaration : declarations) {
            const QStringList parts = declaration.split(QLatin1Char(':'));
            // A value that itself contains a colon splits into more than two parts and is skipped.
            if (parts.size() != 2)
                continue;
            const QString name = parts[0].trimmed().toLower();
            const QString value = parts[1].trimmed();
            if (value.isEmpty())
                continue;
            if (name == QLatin1String("color")) {
                attributes["color"] = Json::str(value);
            } else if (name == QLatin1String("background-color")) {
                attributes["background"] = Json::str(value);
            } else if (name == QLatin1String("font-family")) {
                // Only the first family of the list is kept, without quotes: "'Open Sans', Arial"
                // becomes "Open Sans".
                QString family = value.section(QLatin1Char(','), 0, 0);
                family.remove(QLatin1Char('"')).remove(QLatin1Char('\''));
                family = family.trimmed();
                if (!family.isEmpty())
                    attributes["font"] = Json::str(family);
            } else if (name == QLatin1String("font-size")) {
                // Takes the first run of digits and drops the unit, so "14px" gives "14".
                QString digits;
                for (const QChar c : value) {
                    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                        digits.append(c);
                    else if (!digits.isEmpty())
                        break;
                }
                if (!digits.isEmpty())
                    attributes["size"] = Json::str(digits);
            } else if (name == QLatin1String("text-align")) {
                align = value.toLower();
            }
        }
    }

    // Looks at direct children only. A div holding blocks leaves the line endings to them, so
    // "<div><p>a</p></div>" ends one line, not two.
    static bool hasBlockChild(const GumboNode *element)
    {
        const GumboVector &children = element->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
            switch (tagOf(static_cast<const GumboNode *>(children.data[i]))) {
            case GUMBO_TAG_P: case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
            case GUMBO_TAG_DIV: case GUMBO_TAG_UL: case GUMBO_TAG_OL: case GUMBO_TAG_TABLE:
            case GUMBO_TAG_LI:
                return true;
            default:
                break;
            }
        }
        return false;
    }

    // A list nested in an item: the item's own text ends its line before the nested items
    // start, so the two never run together on one line.
    void closeEnclosingItemLine()
    {
        // A list outside any item has no line to end.
        if (m_itemFrames.empty())
            return;
        Frame &item = m_stack[m_itemFrames.back()];
        if (pendingText())
            addBlockTerminator(item.lineAttributes);
        // Set even when no text was pending, so that leaving the item does not add an empty bullet
        // after the nested ones.
        item.nestedListSeen = true;
    }

    // Works in order: the tag's inline formatting, then the style attribute, which may add to it,
    // then the block behaviour. Cases that return early push no frame, so their children are not
    // walked and nothing happens on leaving.
    void enter(const GumboNode *element, const OrderedJson &inherited)
    {
        const GumboTag tag = element->v.element.tag;
        Frame frame;
        frame.node = element;
        frame.inherited = inherited;
        OrderedJson &attributes = frame.inherited;
        switch (tag) {
        case GUMBO_TAG_STRONG: case GUMBO_TAG_B:
            attributes["bold"] = true;
            break;
        case GUMBO_TAG_EM: case GUMBO_TAG_I:
            attributes["italic"] = true;
            break;
        case GUMBO_TAG_U:
            attributes["underline"] = true;
            break;
        case GUMBO_TAG_S: case GUMBO_TAG_STRIKE: case GUMBO_TAG_DEL:
            attributes["strike"] = true;
            break;
        case GUMBO_TAG_A: {
            const QString href = attributeOf(element, "href");
            if (!href.isEmpty())
                attributes["link"] = Json::str(href);
            break;
        }
        default:
            break;
        }
        QString align;
        const QString style = attributeOf(element, "style");
        if (!style.isEmpty())
            applyStyle(style, attributes, align);

        switch (tag) {
        case GUMBO_TAG_BR:
            // The break gets no inherited attributes, which leaves it free to take those of the
            // block that ends next.
            append("\n", OrderedJson::object());
            return;
        case GUMBO_TAG_HR: {
            OrderedJson divider = OrderedJson::object();
            divider["insert"] = {{"divider", "hr"}};
            ops.push_back(std::move(divider));
            append("\n", OrderedJson::object());
            return;
        }
        case GUMBO_TAG_H1: case GUMBO_TAG_H2: case GUMBO_TAG_H3:
            frame.end = Frame::End::Line;
            frame.lineAttributes["header"] = tag == GUMBO_TAG_H1 ? 1 : tag == GUMBO_TAG_H2 ? 2 : 3;
            if (!align.isEmpty())
                frame.lineAttributes["align"] = Json::str(align);
            break;
        case GUMBO_TAG_P:
            frame.end = Frame::End::Line;
            if (!align.isEmpty())
                frame.lineAttributes["align"] = Json::str(align);
            break;
        case GUMBO_TAG_DIV:
            frame.end = Frame::End::DivLine;
            if (!align.isEmpty())
                frame.lineAttributes["align"] = Json::str(align);
            break;
        case GUMBO_TAG_LI: {
            frame.end = Frame::End::ListItem;
            const GumboNode *parent = element->parent;
            frame.lineAttributes["list"] = tagOf(parent) == GUMBO_TAG_OL ? "ordered" : "bullet";
            // The count includes the list holding this item, so a top-level item gives 1 - 1 = 0
            // and no indent, and an item one list deeper gives 1. An item outside any list gives
            // -1, also without indent.
            const int indent = m_openLists - 1;
            if (indent > 0)
                frame.lineAttributes["indent"] = indent;
            break;
        }
        case GUMBO_TAG_UL: case GUMBO_TAG_OL:
            // Runs before the new list is pushed, so the nested items follow the finished line of
            // the outer item.
            closeEnclosingItemLine();
            break;
        default:
            break;
        }
        push(std::move(frame));
    }

    void leave(const Frame &frame)
    {
        switch (frame.end) {
        case Frame::End::None:
            return;
        case Frame::End::Line:
            addBlockTerminator(frame.lineAttributes);
            return;
        case Frame::End::DivLine:
            if (!hasBlockChild(frame.node))
                addBlockTerminator(frame.lineAttributes);
            return;
        case Frame::End::ListItem:
            // In "<li>One<ul><li>Two</li></ul></li>" the line of "One" ended when the inner list
            // began, so the outer item adds nothing here. Text after the inner list is still
            // pending and does get its own ending.
            if (frame.nestedListSeen && !pendingText())
                return;
            addBlockTerminator(frame.lineAttributes);
            return;
        }
    }
};

struct GumboOutputDeleter
{
    // Gumbo frees the tree with the deallocator from the options, so the deleter keeps a copy of
    // those used for parsing.
    GumboOptions options;
    void operator()(GumboOutput *output) const { gumbo_destroy_output(&options, output); }
};

}

OrderedJson HtmlToQuillDelta::htmlToDelta(const QString &html)
{
    // An empty document in Delta is still one line break.
    if (html.isEmpty())
        return OrderedJson::array({{{"insert", "\n"}}});

    // The parser's time grows with the square of the nesting depth; ours nests a few levels.
    const QByteArray utf8 = HtmlNesting::flatten(html, 100).toUtf8();
    GumboOptions options = kGumboDefaultOptions;
    // Parsed as the content of a body, the way a text block's HTML sits in the e-mail; this
    // keeps leading blanks that a whole-document parse would drop.
    options.fragment_context = GUMBO_TAG_BODY;
    // Parse errors are not used here, so none are recorded.
    options.max_errors = 0;
    // The tree holds pointers into the UTF-8 buffer, which is declared earlier and therefore
    // outlives it.
    std::unique_ptr<GumboOutput, GumboOutputDeleter> output(
        gumbo_parse_with_options(&options, utf8.constData(), size_t(utf8.size())),
        GumboOutputDeleter{options});

    DeltaWalker walker;
    if (output && output->root)
        walker.walk(output->root);

    OrderedJson &ops = walker.ops;
    const bool endsWithLineBreak = !ops.empty() && insertsText(ops.back())
        && !ops.back()["insert"].get_ref<const std::string &>().empty()
        && ops.back()["insert"].get_ref<const std::string &>().back() == '\n';
    // Text outside any block, such as plain "Hello", has not had its line ended yet. A divider
    // needs no check because its own break follows it at once.
    if (ops.empty() || (insertsText(ops.back()) && !endsWithLineBreak))
        ops.push_back({{"insert", "\n"}});
    // The name refers to a member of the walker, so without the explicit move the whole list would
    // be copied.
    return std::move(ops);
}

QString HtmlToQuillDelta::htmlToDeltaJson(const QString &html)
{
    return QString::fromUtf8(Json::dump(htmlToDelta(html)));
}
