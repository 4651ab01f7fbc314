// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/mail_document.h"

// Converts a message between its block list and its stored JSON. Writing wraps the toMap result of
// each block in a versioned object. Reading takes that object or a bare array, sends both through
// blocksFromJson, and leaves the checking of each block to MailBlock::fromMap.
OrderedJson MailDocument::defaultPageProps()
{
    OrderedJson props = OrderedJson::object();
    props["pageBackgroundColor"] = 0x00000000;
    // The decimal point makes this a real number in the JSON; a plain 20 would be stored as an
    // integer.
    props["pagePadding"] = 20.0;
    props["containerBgColor"] = 0xFFFEFEFE;
    props["containerTextColor"] = 0xFF1E1E1E;
    props["containerBorderColor"] = 0xFFE7E7E7;
    props["containerBorderRadius"] = 12.0;
    props["containerShadowColor"] = 0xFFB5B5B5;
    props["containerShadowDepth"] = 10.0;
    props["canvasWidthMode"] = 0;
    return props;
}

OrderedJson MailDocument::blocksToJson(const QList<MailBlock> &blocks)
{
    OrderedJson array = OrderedJson::array();
    for (const MailBlock &block : blocks)
        array.push_back(block.toMap());
    return array;
}

QByteArray MailDocument::toJson(const QList<MailBlock> &blocks, const OrderedJson &pageProps)
{
    OrderedJson document = OrderedJson::object();
    document["v"] = currentVersion;
    document["pageProps"] = pageProps;
    document["blocks"] = blocksToJson(blocks);
    return Json::dump(document);
}

QList<MailBlock> MailDocument::blocksFromJson(const OrderedJson &array)
{
    if (!array.is_array())
        throw MailDocumentError("\"blocks\" is not an array");
    QList<MailBlock> blocks;
    blocks.reserve(qsizetype(array.size()));
    for (const OrderedJson &item : array)
        blocks.append(MailBlock::fromMap(item));
    return blocks;
}

MailDocument MailDocument::fromJson(const OrderedJson &json)
{
    MailDocument document;
    if (json.is_array()) {
        document.blocks = blocksFromJson(json);
    } else if (json.is_object()) {
        // A value of another kind is skipped without an error: pageProps stays null, and
        // defaultPageProps is not applied here.
        if (const auto it = json.find("pageProps"); it != json.end() && it->is_object())
            document.pageProps = *it;
        // Only a missing key gives an empty list; "blocks": null is found, reaches blocksFromJson
        // and throws.
        if (const auto it = json.find("blocks"); it != json.end())
            document.blocks = blocksFromJson(*it);
    }
    return document;
}
