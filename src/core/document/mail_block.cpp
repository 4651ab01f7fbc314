// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/mail_block.h"

#include "core/l10n/i18n.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Builds, reads, writes and compares the tree of blocks that makes up a message. A block keeps its
// id, type, properties and children in one constant shared record, so a change means building
// another block, as copyWith does. Stored data enters through fromMap, which measures the nesting
// of the whole tree before fromCheckedMap converts it recursively, and toMap is the way back.
// Malformed input ends in a MailDocumentError, and no partly read block is returned.
QString requiredText(const OrderedJson &map, const char *key)
{
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        throw MailDocumentError(std::string("block without a text \"") + key + "\"");
    return Json::qstr(it->get<std::string>());
}

void setPaddings(OrderedJson &props, double value)
{
    for (const char *key : {"paddingTop", "paddingRight", "paddingBottom", "paddingLeft"})
        props[key] = value;
}

[[noreturn]] void tooDeep()
{
    throw MailDocumentError("blocks nest deeper than " + std::to_string(MailBlock::maxDepth) + " levels");
}

// The nesting of a stored block, measured without recursion: the map may come from any file.
void checkMapDepth(const OrderedJson &map)
{
    std::vector<std::pair<const OrderedJson *, int>> pending{{&map, 1}};
    while (!pending.empty()) {
        // Copied out rather than bound by reference, since pop_back destroys the entry. The
        // pointer stays good because the map is not modified during the walk.
        const auto [block, depth] = pending.back();
        pending.pop_back();
        // The outermost block has depth 1, so a tree of exactly maxDepth levels passes.
        if (depth > MailBlock::maxDepth)
            tooDeep();
        // Entries of the wrong kind are only passed over here; fromCheckedMap rejects them with a
        // message of its own.
        if (!block->is_object())
            continue;
        const auto children = block->find("children");
        if (children == block->end() || !children->is_array())
            continue;
        for (const OrderedJson &child : *children)
            pending.emplace_back(&child, depth + 1);
    }
}

// A type without a branch here, the empty one included, starts with an empty object. Numbers are
// written as doubles on purpose: equality compares the dumped text, where 14.0 and 14 differ.
OrderedJson defaultProperties(const QString &type)
{
    OrderedJson props = OrderedJson::object();
    if (type == BlockType::text) {
        props["content"] = "";
        props["delta"] = "";
        props["isPlaceholder"] = true;
        props["fontSize"] = 14.0;
        props["color"] = "#333333";
        props["borderRadius"] = 0.0;
        setPaddings(props, 10.0);
    } else if (type == BlockType::image) {
        props["url"] = "https://placehold.co/600x300.png";
        props["width"] = 300.0;
        props["height"] = 150.0;
        setPaddings(props, 0.0);
    } else if (type == BlockType::button) {
        // Translated once, when the block is created, and then stored as ordinary content. A later
        // change of language does not touch it.
        props["label"] = Json::str(I18n::tr(QStringLiteral("Clicca Qui")));
        props["url"] = "https://www.example.com";
        props["bgColor"] = "#3B82F6";
        props["textColor"] = "#FFFFFF";
        props["fontFamily"] = "Arial";
        props["fontSize"] = 14.0;
        props["isBold"] = true;
        props["isItalic"] = false;
        props["isUnderline"] = false;
        props["borderRadius"] = 5.0;
        props["btnPaddingV"] = 12.0;
        props["btnPaddingH"] = 24.0;
        setPaddings(props, 10.0);
    } else if (type == BlockType::spacer) {
        props["height"] = 20.0;
        setPaddings(props, 0.0);
    } else if (type == BlockType::divider) {
        setPaddings(props, 0.0);
    } else if (type == BlockType::columns) {
        props["colGap"] = 16.0;
        props["colMarginH"] = 8.0;
        props["colMarginV"] = 8.0;
        props["vAlign"] = "top";
    }
    return props;
}

}

MailBlock::MailBlock()
    : MailBlock(QString(), BlockType::empty)
{
}

MailBlock::MailBlock(QString id, QString type, OrderedJson properties, QList<MailBlock> children)
{
    // Null and an empty object dump differently, so without this step two blocks lacking
    // properties could compare unequal.
    if (properties.is_null())
        properties = OrderedJson::object();
    d = std::make_shared<const Data>(
        Data{std::move(id), std::move(type), std::move(properties), std::move(children)});
}

const OrderedJson *MailBlock::property(const char *key) const
{
    const auto it = d->properties.find(key);
    // A stored null counts as missing, so callers have one case to handle. The pointer leads into
    // the shared record and must not outlive the last block holding it.
    if (it == d->properties.end() || it->is_null())
        return nullptr;
    return &*it;
}

void MailBlock::checkDepth(const QList<MailBlock> &blocks)
{
    std::vector<std::pair<const MailBlock *, int>> pending;
    // Top-level blocks start at 1, as the root does in checkMapDepth, so both checks apply the
    // same limit.
    for (const MailBlock &block : blocks)
        pending.emplace_back(&block, 1);
    while (!pending.empty()) {
        const auto [block, depth] = pending.back();
        pending.pop_back();
        if (depth > maxDepth)
            tooDeep();
        for (const MailBlock &child : block->children())
            pending.emplace_back(&child, depth + 1);
    }
}

MailBlock MailBlock::fromMap(const OrderedJson &map)
{
    // This must come first: the conversion recurses once per level, and a deeply nested file could
    // exhaust the stack.
    checkMapDepth(map);
    return fromCheckedMap(map);
}

MailBlock MailBlock::fromCheckedMap(const OrderedJson &map)
{
    if (!map.is_object())
        throw MailDocumentError("a block is not an object");
    QString id = requiredText(map, "id");
    QString type = requiredText(map, "type");

    OrderedJson properties = OrderedJson::object();
    // Missing and null both mean no properties, and the children below are read the same way. Only
    // id and type are required.
    if (const auto it = map.find("properties"); it != map.end() && !it->is_null()) {
        if (!it->is_object())
            throw MailDocumentError("block properties are not an object");
        properties = *it;
    }

    QList<MailBlock> children;
    if (const auto it = map.find("children"); it != map.end() && !it->is_null()) {
        if (!it->is_array())
            throw MailDocumentError("block children are not an array");
        children.reserve(qsizetype(it->size()));
        // Calls itself rather than fromMap, because the check has already covered the whole tree
        // and would otherwise walk every subtree again at each level.
        for (const OrderedJson &child : *it)
            children.append(fromCheckedMap(child));
    }
    return MailBlock(std::move(id), std::move(type), std::move(properties), std::move(children));
}

OrderedJson MailBlock::toMap() const
{
    // Written even when empty, so each stored block has the same four keys.
    OrderedJson children = OrderedJson::array();
    for (const MailBlock &child : d->children)
        children.push_back(child.toMap());
    OrderedJson map = OrderedJson::object();
    map["id"] = Json::str(d->id);
    map["type"] = Json::str(d->type);
    map["properties"] = d->properties;
    map["children"] = std::move(children);
    return map;
}

MailBlock MailBlock::copyWith(std::optional<OrderedJson> properties,
                              std::optional<QList<MailBlock>> children) const
{
    // An absent argument keeps the current value, while an empty list given for the children
    // removes them all. The arguments were taken by value, so moving out of them does not affect
    // the caller.
    return MailBlock(d->id, d->type, properties ? std::move(*properties) : d->properties,
                     children ? std::move(*children) : d->children);
}

bool MailBlock::operator==(const MailBlock &other) const
{
    // Blocks sharing a record are equal without dumping anything. The comparison of children comes
    // back here, so unchanged subtrees are settled just as quickly.
    if (d == other.d)
        return true;
    // nlohmann compares 14 and 14.0 as equal numbers; the document keeps them apart.
    return d->id == other.d->id && d->type == other.d->type
        && Json::dump(d->properties) == Json::dump(other.d->properties)
        && d->children == other.d->children;
}

MailBlock MailBlock::createDefault(const QString &id, const QString &type)
{
    QList<MailBlock> children;
    if (type == BlockType::columns) {
        // Columns start with two empty cells whose ids derive from the parent's: "b1" gives
        // "b1_left" and "b1_right". They are as unique as the id passed in. Other types start
        // without children.
        children = {MailBlock(id + QStringLiteral("_left"), BlockType::empty),
                    MailBlock(id + QStringLiteral("_right"), BlockType::empty)};
    }
    return MailBlock(id, type, defaultProperties(type), std::move(children));
}
