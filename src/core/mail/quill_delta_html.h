// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/foundation/json.h"

#include <QString>
#include <stdexcept>
#include <vector>

// Editor operations that are not a document: not an array, an operation without an insert,
// attributes that are not an object.
class DeltaFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Turns rich-text editor operations (Quill Delta inserts) into the HTML of an e-mail: inline
// styles rather than classes, paragraphs and lists as elements, links opening a new window,
// sizes in pixels and the divider as the e-mail's own rule. Consecutive lines of the same
// kind and look share one element, separated by line breaks.
namespace QuillDeltaHtml {

// The rule every divider embed becomes.
inline constexpr const char *dividerHtml = R"(<hr style="border: none; border-top: 1px solid #E2E8F0; margin: 16px 0;" />)";

// One run of a line: text, or an embed (the insert of an operation that is not text).
struct DeltaPiece
{
    QString text;
    OrderedJson embed;
    OrderedJson attributes = OrderedJson::object();
};

// One line of a document: its runs and the attributes of the line break that ends it.
struct DeltaLine
{
    std::vector<DeltaPiece> pieces;
    OrderedJson attributes = OrderedJson::object();
};

// The document's lines. Throws DeltaFormatError when `ops` is not a list of inserts.
std::vector<DeltaLine> linesOf(const OrderedJson &ops);

// Throws DeltaFormatError when `ops` is not a list of inserts.
QString toHtml(const OrderedJson &ops);

// The CSS value of a size attribute: "small", "large", "huge" as 10, 18, 24 px; a value in
// px as it is; another number with "px" after it; anything else as it is.
QString sizeCss(const OrderedJson &size);
// An attribute's value as text: texts as they are, numbers in their shortest form, anything
// else empty.
QString valueText(const OrderedJson &value);
// Whether a flag attribute is on: true, a non-empty text or a number other than 0.
bool truthy(const OrderedJson &value);
// Whether an embed (the insert of an operation that is not text) is a divider.
bool isDivider(const OrderedJson &embed);

}
