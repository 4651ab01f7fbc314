// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QString>

// Turns an HTML fragment into rich-text editor operations (Quill Delta inserts): text with
// inline attributes, line breaks carrying the block attributes of the line they end, and the
// divider embed. Only the tags and inline styles our own texts use are understood; anything
// else contributes its text. Any input gives a result: the HTML parser accepts every text.
class HtmlToQuillDelta
{
public:
    // The operations, always ending with a line break.
    static OrderedJson htmlToDelta(const QString &html);
    // The same operations as compact JSON text, the form stored in a text block's "delta".
    static QString htmlToDeltaJson(const QString &html);
};
