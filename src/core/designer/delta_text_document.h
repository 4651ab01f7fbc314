// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QTextCharFormat>
#include <QTextFormat>

class QTextBlock;
class QTextCursor;
class QTextDocument;

// The bridge between a text block's editor operations (Quill Delta) and the QTextDocument the
// inline editor works on. Every attribute the editor can show becomes its look (bold, fonts,
// pixel sizes, colours, links, alignment, lists with their indent) and the divider embed an
// object of its own. The operations a line or a run of text came from travel with it, so an
// unchanged document gives back the very values it was loaded from (a colour written "#e53935"
// stays so, an attribute the editor cannot show is kept), and only what the user changed is
// written in the editor's own form.
namespace DeltaTextDocument {

// The divider embed: one object replacement character with this object type.
inline constexpr int dividerObject = QTextFormat::UserObject + 1;
// Format properties carrying what the operations said.
inline constexpr int embedProperty = QTextFormat::UserProperty + 101;   // the insert, JSON text
inline constexpr int inlineProperty = QTextFormat::UserProperty + 102;  // text attributes, JSON text
inline constexpr int lineProperty = QTextFormat::UserProperty + 103;    // line attributes, JSON text

// The embed the divider button inserts: a custom embed holding {"divider":"hr"} as text.
OrderedJson dividerEmbed();

// Replaces the document's content. Throws DeltaFormatError (core/mail/quill_delta_html.h)
// when `ops` is not a list of inserts; the document is then left empty.
void load(QTextDocument &document, const OrderedJson &ops);
// The document as operations, adjacent runs of the same attributes joined, ending with a
// line break.
OrderedJson toDelta(const QTextDocument &document);
// The text with every embed as U+FFFC and every line ended by a line break.
QString plainText(const QTextDocument &document);

// Operations in a form where equal documents compare equal: runs of equal attributes joined,
// empty attributes and empty inserts dropped, object keys compared whatever their order.
nlohmann::json canonical(const OrderedJson &ops);
bool sameDocument(const OrderedJson &a, const OrderedJson &b);

// The look of text attributes, for the toolbar's commands and the loader alike.
QTextCharFormat charFormat(const OrderedJson &attributes);
// The attributes of a run of text: what it was loaded with, changed where its look changed.
OrderedJson inlineAttributes(const QTextCharFormat &format);
// The attributes of the line `block` ends.
OrderedJson lineAttributes(const QTextBlock &block);

// A size attribute in pixels; nothing when it does not read as one.
std::optional<int> sizePixels(const OrderedJson &size);
// Inserts the divider embed on a line of its own at the cursor, replacing its selection.
void insertDivider(QTextCursor &cursor);

}
