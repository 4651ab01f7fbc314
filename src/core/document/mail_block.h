// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

// A message document that cannot be read or rendered: a block without a text id or type,
// a property of the wrong kind. The text is for the developer log.
class MailDocumentError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// One block of a message. A value that never changes once made: copies share the same data,
// and every edit builds new blocks around the unchanged ones.
class MailBlock
{
public:
    MailBlock();
    MailBlock(QString id, QString type, OrderedJson properties = OrderedJson::object(),
              QList<MailBlock> children = {});

    const QString &id() const { return d->id; }
    const QString &type() const { return d->type; }
    // Always an object; keys keep their order and numbers their kind (14 vs 14.0).
    const OrderedJson &properties() const { return d->properties; }
    const QList<MailBlock> &children() const { return d->children; }
    bool hasChildren() const { return !d->children.isEmpty(); }

    // The property's value, or nothing when it is missing or null.
    const OrderedJson *property(const char *key) const;

    // How deep blocks may nest, top-level blocks being at depth 1: a block inside at most 15
    // levels of columns. Columns that deep are far narrower than a pixel; only a damaged or
    // hostile document nests further, and it is refused whole before anything is built.
    static constexpr int maxDepth = 16;
    // Throws MailDocumentError when a block of `blocks` lies deeper than maxDepth.
    static void checkDepth(const QList<MailBlock> &blocks);

    // Throws MailDocumentError on a map that is not a block, or one nesting deeper than maxDepth.
    static MailBlock fromMap(const OrderedJson &map);
    // {"id", "type", "properties", "children"} in that order.
    OrderedJson toMap() const;
    MailBlock copyWith(std::optional<OrderedJson> properties,
                       std::optional<QList<MailBlock>> children = std::nullopt) const;

    // Whether both are the very same block (not a look-alike).
    bool isSameInstance(const MailBlock &other) const { return d == other.d; }
    // Deep equality, number kinds included.
    bool operator==(const MailBlock &other) const;

    // A new block of `type` as the designer makes it: the kind's default properties (real
    // numbers), two empty slots "<id>_left" / "<id>_right" for a columns block, nothing for
    // an unknown kind.
    static MailBlock createDefault(const QString &id, const QString &type);

private:
    static MailBlock fromCheckedMap(const OrderedJson &map);

    struct Data {
        QString id;
        QString type;
        OrderedJson properties;
        QList<MailBlock> children;
    };
    std::shared_ptr<const Data> d;
};

// Block kinds the designer and the generator know.
namespace BlockType {
inline const QString text = QStringLiteral("text");
inline const QString image = QStringLiteral("image");
inline const QString button = QStringLiteral("button");
inline const QString spacer = QStringLiteral("spacer");
inline const QString divider = QStringLiteral("divider");
inline const QString columns = QStringLiteral("columns");
inline const QString empty = QStringLiteral("empty");
}
