// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/message_dialogs_menu.h"

#include "app/image_editor_action.h"
#include "app/message_tools_menu.h"

#include "core/l10n/i18n.h"
#include "core/mail/email_html_generator.h"
#include "core/providers/saved_messages_notifier.h"
#include "core/providers/sender_accounts_notifier.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/services/sending_service.h"
#include "core/providers/template_library_notifier.h"
#include "ui/designer/block_builder_view.h"
#include "ui/preview/message_preview_dialog.h"
#include "ui/preview/preview_card_geometry.h"
#include "ui/widgets/open_message_dialog.h"
#include "ui/widgets/send_test_email_dialog.h"
#include "ui/widgets/template_picker_dialog.h"
#include "ui/widgets/user_action.h"

#include <QMainWindow>
#include <QMenuBar>

namespace corvane {

namespace {

// What the designer will do with a chosen message; until it exists, the message is previewed.
QCoro::Task<> preview(QString subject, QString json, QString storedHtml, QWidget *window)
{
    MessagePreviewDialog::Inputs inputs;
    inputs.subject = subject;
    // The blocks have priority; the stored HTML is used only when they render to an empty string.
    // chooseTemplate has no stored HTML to give, so there an empty rendering stays empty.
    inputs.html = EmailHtmlGenerator::buildHtmlFromJson(json);
    if (inputs.html.isEmpty())
        inputs.html = storedHtml;
    inputs.pageProps = PreviewCardGeometry::pagePropsOf(json);
    // The handle lives in the coroutine frame, so it lasts until run() has finished.
    DialogHandle dialog(new MessagePreviewDialog(inputs, window));
    co_await dialog->run();
}

// What the designer's toolbar will do with the message being designed: here, a saved message.
QCoro::Task<> sendTestCopy(ProviderScope &scope, QWidget *window)
{
    // The HTML returned here already went through the fallback to the stored one, so it can go
    // into the dialog as it is.
    const auto message = co_await pickSavedMessage(scope, window);
    if (!message)
        co_return;
    // Named, not built in the call: GCC 12 destroys a temporary argument of an awaited call twice,
    // which would release the message's texts once too often.
    SendTestEmailDialog::Inputs inputs{message->subject, message->html};
    co_await SendTestEmailDialog::ask(std::move(inputs), scope.read(senderAccountsProvider), scope.services().sending(),
                                      scope.services().auth(), window);
}

// Waits for the picker, then for the preview; when no template comes back the task just ends.
QCoro::Task<> chooseTemplate(ProviderScope &scope, QWidget *window)
{
    const auto record = co_await TemplatePickerDialog::ask(scope.read(templateLibraryProvider), window);
    if (record)
        co_await preview(record->subject, record->jsonBlocks, {}, window);
}

// Asks the browser directly instead of going through pickSavedMessage, since preview renders the
// blocks itself and would otherwise repeat that work.
QCoro::Task<> openMessage(ProviderScope &scope, QWidget *window)
{
    const auto message = co_await OpenMessageDialog::ask({}, scope.read(savedMessagesProvider), window);
    if (message)
        co_await preview(message->subject, message->json, message->html, window);
}

}

// Suspends until the browser gives its answer, and returns nothing when no message was chosen. The
// scope and the window are not copied, so both must stay alive during the wait.
QCoro::Task<std::optional<PickedMessage>> pickSavedMessage(ProviderScope &scope, QWidget *window)
{
    const auto message = co_await OpenMessageDialog::ask({}, scope.read(savedMessagesProvider), window);
    if (!message)
        co_return std::nullopt;
    // Same order as in preview: blocks first, stored HTML second. A test send therefore starts
    // from the same HTML that the preview of that message shows.
    QString html = EmailHtmlGenerator::buildHtmlFromJson(message->json);
    if (html.isEmpty())
        html = message->html;
    co_return PickedMessage{message->subject, message->json, html};
}

// Entries appear in the order of the calls below, so moving a call, including the two installers
// that add their own entries, moves its place in the menu. The handlers keep references to the
// window and the scope, which must be valid for as long as the menu can be used.
void installMessageDialogsMenu(QMainWindow &window, ProviderScope &scope)
{
    QMenu *menu = window.menuBar()->addMenu(I18n::tr(QStringLiteral("Messaggio")));
    menu->setObjectName(QStringLiteral("messageDialogsMenu"));
    // Until the shell's designer screen exists, the designer opens in a window of its own.
    QAction *designer = menu->addAction(I18n::tr(QStringLiteral("Editor Newsletter")));
    designer->setObjectName(QStringLiteral("openDesignerAction"));
    QObject::connect(designer, &QAction::triggered, &window, [&window, &scope] {
        BlockBuilderView *view = BlockBuilderView::create(scope, &window);
        // A child widget would be drawn inside the main window. This flag makes it a top-level
        // window while the main window remains its parent and still destroys it at the end.
        view->setWindowFlag(Qt::Window);
        // Each click creates a new view. Without this attribute closed views would only be hidden
        // and would pile up until the main window goes.
        view->setAttribute(Qt::WA_DeleteOnClose);
        view->setWindowTitle(I18n::tr(QStringLiteral("Editor Newsletter")));
        // Takes the main window's size at the time of the click; later resizing of either window
        // does not affect the other.
        view->resize(window.size());
        view->show();
    });
    QObject::connect(menu->addAction(I18n::tr(QStringLiteral("Scegli template"))), &QAction::triggered, &window,
                     [&window, &scope] { runUserAction(chooseTemplate(scope, &window)); });
    QObject::connect(menu->addAction(I18n::tr(QStringLiteral("Apri Messaggio"))), &QAction::triggered, &window,
                     [&window, &scope] { runUserAction(openMessage(scope, &window)); });
    installImageEditorAction(*menu, window);
    QAction *testSend = menu->addAction(I18n::tr(QStringLiteral("Invio di Prova")));
    testSend->setObjectName(QStringLiteral("sendTestEmailAction"));
    // The window is the context object of the connection, so the handler cannot run once the
    // window has been destroyed.
    QObject::connect(testSend, &QAction::triggered, &window,
                     [&window, &scope] { runUserAction(sendTestCopy(scope, &window)); });
    installMessageToolsActions(*menu, window, scope);
}

}
