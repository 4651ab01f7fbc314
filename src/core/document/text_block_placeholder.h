// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"

// Whether a text block still shows the designer's placeholder instead of real text. The
// designer screen and the HTML generator share this one test; it compares with the Italian
// placeholder whatever the interface language is.
namespace TextBlockPlaceholder {

// "Digita qui il tuo testo...", untranslated: the form stored in documents.
const QString &italianText();

bool isTextBlockPlaceholder(const MailBlock &block);

}
