// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_tools.h"

#include "core/document/mail_document.h"
#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/mail/html_to_quill_delta.h"
#include "core/message_tools/ai_text_assistant_service.h"
#include "core/providers/provider_scope.h"
#include "core/providers/saved_messages_notifier.h"
#include "core/services/app_services.h"
#include "ui/preview/message_preview_dialog.h"
#include "ui/widgets/ai_text_assistant_dialog.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/open_message_dialog.h"

namespace corvane {

namespace {

// Lets the user rework the first text block of a saved message with the AI assistant and shows the
// outcome. assistText picks the message, parses its JSON into a document and passes the block's
// plain text to the assistant dialog; the answer becomes paragraphs, goes back into the block, and
// this function renders the blocks for the preview. The changes are made to a local document and
// are not written back to the saved message. Cancelling either choice ends the task.
QCoro::Task<> preview(QString subject, QList<MailBlock> blocks, OrderedJson pageProps, QWidget *window)
{
    MessagePreviewDialog::Inputs inputs;
    inputs.subject = subject;
    inputs.html = EmailHtmlGenerator::buildEmailHtml(blocks, pageProps);
    inputs.pageProps = pageProps;
    DialogHandle dialog(new MessagePreviewDialog(inputs, window));
    co_await dialog->run();
}

// The text of a plain-text answer as a text block's HTML: one paragraph per line.
QString paragraphs(const QString &text)
{
    QString html;
    // Each line is escaped before it is wrapped, so "a < b" in the answer shows as typed and is
    // not read as markup. An empty line gives an empty paragraph, and so does an empty answer,
    // because split then returns one empty string.
    for (const QString &line : text.split(QLatin1Char('\n')))
        html += QStringLiteral("<p>") + line.toHtmlEscaped() + QStringLiteral("</p>");
    return html;
}

}

// The chosen text replaces the block's.
QCoro::Task<> assistText(QString action, ProviderScope &scope, QWidget *window)
{
    // Started in a statement of its own: GCC 12 destroys a temporary argument of an awaited call
    // twice.
    auto opening = OpenMessageDialog::ask({}, scope.read(savedMessagesProvider), window);
    const std::optional<SavedMessage> message = co_await std::move(opening);
    if (!message)
        co_return;
    MailDocument document = MailDocument::fromJson(Json::parse(message->json.toUtf8()));
    // This is an iterator into document.blocks, used again after the dialog's wait. Adding or
    // removing blocks before the assignment below could leave it dangling.
    const auto text = std::find_if(document.blocks.begin(), document.blocks.end(),
                                   [](const MailBlock &block) { return block.type() == BlockType::text; });
    if (text == document.blocks.end()) {
        AppNotify::warning(I18n::tr(QStringLiteral("Il messaggio non contiene blocchi di testo.")));
        co_return;
    }
    // The property may be absent or hold something other than a string; the assistant then starts
    // from an empty text.
    const OrderedJson *content = text->property("content");
    const QString plain = EmailHtmlGenerator::htmlToPlainText(
        content && content->is_string() ? Json::qstr(content->get<std::string>()) : QString());
    // Arguments of awaited calls are named objects: GCC 12 destroys a temporary argument twice.
    AiTextAssistantDialog::Inputs inputs{plain, action, false};
    const auto chosen = co_await AiTextAssistantDialog::ask(std::move(inputs), scope.services().aiTextAssistant(), window);
    if (!chosen)
        co_return;
    // Works on a copy of all the properties, so those not set below keep their values in the new
    // block.
    OrderedJson properties = text->properties();
    properties["content"] = Json::str(paragraphs(*chosen));
    // Made from the same paragraphs as the content, so the two forms of the text agree. Change one
    // and the other has to follow.
    properties["delta"] = Json::str(HtmlToQuillDelta::htmlToDeltaJson(paragraphs(*chosen)));
    properties["isPlaceholder"] = false;
    *text = text->copyWith(properties);
    // Page properties that are not a JSON object are replaced by the defaults before rendering.
    OrderedJson pageProps = document.pageProps.is_object() ? document.pageProps : MailDocument::defaultPageProps();
    co_await preview(message->subject, document.blocks, std::move(pageProps), window);
}

}
