// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/document/text_block_placeholder.h"

#include <QRegularExpression>

namespace TextBlockPlaceholder {

// Decides whether a text block counts as unedited, going from the cheap tests to the costly one:
// the type, the stored flag, the trimmed content, and last the content without its tags.
const QString &italianText()
{
    static const QString text = QStringLiteral("Digita qui il tuo testo...");
    return text;
}

bool isTextBlockPlaceholder(const MailBlock &block)
{
    if (block.type() != BlockType::text)
        return false;
    if (const OrderedJson *flag = block.property("isPlaceholder"); flag && *flag == true)
        return true;

    QString content;
    // A value that is not a string is judged by its JSON text, so the number 0 becomes "0" and
    // counts as real text.
    if (const OrderedJson *value = block.property("content"))
        content = value->is_string() ? Json::qstr(value->get<std::string>()) : QString::fromUtf8(Json::dump(*value));
    content = content.trimmed();
    if (content.isEmpty() || content == italianText()
        || content == QStringLiteral("<i>") + italianText() + QStringLiteral("</i>"))
        return true;

    // Catches empty or placeholder text inside other markup: "<p><b></b></p>" leaves nothing.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    const QString bare = QString(content).remove(tag).trimmed();
    return bare.isEmpty() || bare == italianText();
}

}
