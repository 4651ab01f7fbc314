// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_dialogs.h"

#include "core/state/sender_accounts_notifier.h"
#include "core/l10n/i18n.h"
#include "ui/designer/canvas_pictures.h"
#include "ui/designer/designer_services.h"
#include "ui/image_editor/image_cropper_dialog.h"
#include "ui/message_tools/ai_generate_newsletter_dialog.h"
#include "ui/widgets/color_picker_dialog.h"
#include "ui/designer/contact_variables_dialog.h"
#include "ui/designer/emoji_picker_dialog.h"
#include "ui/designer/link_dialog.h"
#include "ui/designer/page_properties_dialog.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QMenu>
#include <QPointer>
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/messages/open_message_dialog.h"
#include "ui/sending/send_test_email_dialog.h"
#include "ui/message_tools/spam_score_dialog.h"
#include "ui/messages/template_picker_dialog.h"

// Every awaited call is started in a statement of its own: GCC 12 destroys the temporary
// arguments of a call inside a co_await expression twice.

// Never called: the toolbar shows a command only when `can...` says its dialog exists.
QCoro::Task<std::optional<GeneratedNewsletter>> DesignerDialogs::generate(QWidget *)
{
    // Gives the same answer as a dialog closed without a result, so a caller needs no separate
    // case for it.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QColor>> DesignerDialogs::pickColor(std::optional<QColor>, QWidget *)
{
    // Nothing chosen, rather than the colour passed in. The co_return also makes this body a
    // coroutine, so it is awaited just like an implementation that shows a dialog.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DesignerDialogs::pickPictureFile(QWidget *)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> DesignerDialogs::editPicture(QByteArray, QWidget *)
{
    // No result, instead of handing back the bytes it was given.
    co_return std::nullopt;
}

QCoro::Task<QByteArray> DesignerDialogs::fetchPicture(QString)
{
    // The return type is not optional here, so an empty array stands for no picture.
    co_return QByteArray();
}

QCoro::Task<std::optional<std::pair<QString, QString>>> DesignerDialogs::askLink(QString, QWidget *)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DesignerDialogs::chooseAiAction(QPoint, QWidget *)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DesignerDialogs::askAiText(AiTextAssistantDialog::Inputs, QWidget *)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> DesignerDialogs::chooseContactVariable(QWidget *)
{
    co_return std::nullopt;
}

QCoro::Task<> DesignerDialogs::pickEmoji(std::function<void(const QString &)>, QWidget *)
{
    // Ends without calling the callback. The bare co_return is needed: without it the body would
    // be a plain function that returns no task.
    co_return;
}

QCoro::Task<> DesignerDialogs::checkSpam(QString, QString, QWidget *)
{
    co_return;
}

QCoro::Task<> DesignerDialogs::editPageProperties(PagePropertiesRequest, QWidget *)
{
    // The request is dropped, and its onChange is not called.
    co_return;
}

// Completes only when the dialog has answered. Like the methods below, it holds the running task
// in a local of the coroutine and awaits it as an rvalue, because a QCoro task can be moved but
// not copied.
QCoro::Task<bool> StandardDesignerDialogs::confirm(ConfirmDialog::Inputs question, QWidget *parent)
{
    QCoro::Task<bool> asking = ConfirmDialog::ask(std::move(question), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> StandardDesignerDialogs::askName(SaveMessageDialog::Inputs prompt, QWidget *parent)
{
    // The prompt was taken by value and belongs to this coroutine, so it can be moved on without
    // touching anything of the caller's.
    QCoro::Task<std::optional<QString>> asking = SaveMessageDialog::ask(std::move(prompt), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<TemplateRecord>> StandardDesignerDialogs::chooseTemplate(QWidget *parent)
{
    // The template library is looked up in the scope at each call and not kept in this class.
    QCoro::Task<std::optional<TemplateRecord>> asking = TemplatePickerDialog::ask(m_scope.read(templateLibraryProvider), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<SavedMessage>> StandardDesignerDialogs::openMessage(QWidget *parent)
{
    QCoro::Task<std::optional<SavedMessage>> asking = OpenMessageDialog::ask({}, m_scope.read(savedMessagesProvider), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<> StandardDesignerDialogs::preview(MessagePreviewDialog::Inputs message, QWidget *parent)
{
    // The preview is built here, and the handle keeps hold of it while the coroutine is suspended.
    // Its parent is the top-level window rather than the widget passed in; the check is needed
    // because window() must not be called on a null parent.
    DialogHandle dialog(new MessagePreviewDialog(std::move(message), parent ? parent->window() : nullptr));
    co_await dialog->run();
}

QCoro::Task<> StandardDesignerDialogs::sendTest(QString subject, QString html, QWidget *parent)
{
    // Subject and HTML go in as one group, in this order; being two strings, they could be swapped
    // without a compile error.
    QCoro::Task<bool> sending = SendTestEmailDialog::ask({subject, html}, m_scope.read(senderAccountsProvider),
                                                         m_services.testSender(), m_services.identity(), parent);
    // The task's bool is dropped: the caller learns that the dialog has ended, not how.
    co_await std::move(sending);
}

QCoro::Task<std::optional<GeneratedNewsletter>> StandardDesignerDialogs::generate(QWidget *parent)
{
    QCoro::Task<std::optional<AiNewsletterResult>> asking = AiGenerateNewsletterDialog::ask(m_services.newsletterGenerator(), parent);
    const auto result = co_await std::move(asking);
    // A dialog that ended without a result is passed on as such, before any field is read.
    if (!result)
        co_return std::nullopt;
    // Carries the result over into the designer's own type, so callers do not depend on the
    // dialog's. The braces assign by position, so the order has to follow the fields of
    // GeneratedNewsletter.
    co_return GeneratedNewsletter{result->subject, result->blocks, result->tone, result->hasContainer};
}

QCoro::Task<> StandardDesignerDialogs::checkSpam(QString subject, QString html, QWidget *parent)
{
    // Takes subject and HTML in the same order as sendTest() and returns nothing, as the score is
    // only shown.
    QCoro::Task<> showing = SpamScoreDialog::showDialog({subject, html}, m_services.spamChecker(), parent);
    co_await std::move(showing);
}

QCoro::Task<std::optional<QColor>> StandardDesignerDialogs::pickColor(std::optional<QColor> initial, QWidget *parent)
{
    QCoro::Task<std::optional<QColor>> picking = ColorPickerDialog::pick(initial, parent);
    co_return co_await std::move(picking);
}

QCoro::Task<std::optional<QString>> StandardDesignerDialogs::pickPictureFile(QWidget *parent)
{
    // Only the words before the file patterns are translated; the patterns are appended
    // afterwards, so a translation cannot change which files are offered.
    QCoro::Task<std::optional<QString>> choosing = DialogPrompts::standard().openFilePath(
        I18n::tr(QStringLiteral("Scegli dal computer")),
        {I18n::tr(QStringLiteral("Immagini")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp *.bmp)")}, parent);
    co_return co_await std::move(choosing);
}

QCoro::Task<std::optional<QByteArray>> StandardDesignerDialogs::editPicture(QByteArray bytes, QWidget *parent)
{
    // Pictures can be large: the bytes are moved into the editor instead of being copied.
    QCoro::Task<std::optional<QByteArray>> editing = ImageCropperDialog::edit(std::move(bytes), parent);
    co_return co_await std::move(editing);
}

QCoro::Task<QByteArray> StandardDesignerDialogs::fetchPicture(QString url)
{
    // The text is parsed by QUrl's tolerant rules, which correct small mistakes; text that cannot
    // be parsed gives an invalid address.
    QCoro::Task<QByteArray> fetching = m_services.pictures().fetch(QUrl(url));
    co_return co_await std::move(fetching);
}

QCoro::Task<std::optional<std::pair<QString, QString>>> StandardDesignerDialogs::askLink(QString text, QWidget *parent)
{
    QCoro::Task<std::optional<std::pair<QString, QString>>> asking = LinkDialog::ask(text, parent);
    co_return co_await std::move(asking);
}

// Shows the menu without a nested event loop: popup() returns at once and the coroutine sleeps
// until the menu hides. An entry that is picked stores its value in `chosen`; a menu closed
// without a choice leaves it empty.
QCoro::Task<std::optional<QString>> StandardDesignerDialogs::chooseAiAction(QPoint globalPos, QWidget *parent)
{
    QPointer<QMenu> menu = new QMenu(parent);
    // The menu deletes itself once it is closed, so no code here frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The first text is translated and shown; the second is what the caller gets back.
    const std::pair<const char *, const char *> entries[] = {
        {"Migliorare", "improve"}, {"Accorciare", "shorten"}, {"Generare varianti", "variants"}};
    bool first = true;
    for (const auto &[label, value] : entries) {
        // Puts separators between the entries only, none above the first.
        if (!first)
            menu->addSeparator();
        first = false;
        // The value travels with the action, so the result does not depend on the language of the
        // label.
        menu->addAction(I18n::tr(QString::fromUtf8(label)))->setData(QString::fromLatin1(value));
    }
    std::optional<QString> chosen;
    // `chosen` lives in the coroutine's frame and is held by reference, so the coroutine must not
    // end before the action has been reported. With the menu as context, the connection ends
    // together with it.
    QObject::connect(menu.data(), &QMenu::triggered, menu.data(), [&chosen](QAction *action) { chosen = action->data().toString(); });
    menu->popup(globalPos);
    co_await qCoro(menu.data(), &QMenu::aboutToHide);
    // The chosen entry is reported after the menu starts hiding.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    co_return chosen;
}

QCoro::Task<std::optional<QString>> StandardDesignerDialogs::askAiText(AiTextAssistantDialog::Inputs inputs, QWidget *parent)
{
    // The text assistant comes from the services, while the inputs are moved on from this
    // coroutine.
    QCoro::Task<std::optional<QString>> asking = AiTextAssistantDialog::ask(std::move(inputs), m_services.textAssistant(), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> StandardDesignerDialogs::chooseContactVariable(QWidget *parent)
{
    QCoro::Task<std::optional<QString>> asking = ContactVariablesDialog::ask(parent);
    co_return co_await std::move(asking);
}

QCoro::Task<> StandardDesignerDialogs::pickEmoji(std::function<void(const QString &)> onSelect, QWidget *parent)
{
    // Picks reach the caller through the callback, so the end of this task says only that the
    // picker is done.
    QCoro::Task<> picking = EmojiPickerDialog::pick(std::move(onSelect), parent);
    co_await std::move(picking);
}

QCoro::Task<> StandardDesignerDialogs::editPageProperties(PagePropertiesRequest request, QWidget *parent)
{
    DesignerPageProps current;
    try {
        current.applyMap(request.current);
    } catch (const std::exception &) {
        // What could be read is shown; the rest keeps the defaults.
    }
    // Holds `this`, so this object has to outlive the properties dialog, which can ask for a
    // colour as long as it is open.
    auto pick = [this](std::optional<QColor> initial, QWidget *over) { return pickColor(initial, over); };
    // Edits are reported through onChange, which is why nothing is returned. Moving that one
    // member leaves hasContainer intact, so the order in which the arguments are evaluated does
    // not matter.
    QCoro::Task<> editing = PagePropertiesDialog::edit(current, request.hasContainer, std::move(request.onChange), std::move(pick), parent);
    co_await std::move(editing);
}
