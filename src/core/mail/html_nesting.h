// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Bounds how deep HTML nests before an HTML parser sees it. Parsers look through their whole
// stack of open elements for many tags, so their time grows with the square of the depth
// (300 KB of nested lists take minutes); markup nested beyond reason is flattened first.
namespace HtmlNesting {

// `html` itself when no element opens deeper than `maxDepth` and no more than a dozen
// formatting elements (b, i, font...) stay open after their block ended. Otherwise a copy
// without the start tags beyond those limits, and without their end tags; all text stays.
// One pass, linear in the length.
QString flatten(const QString &html, qsizetype maxDepth);

}
