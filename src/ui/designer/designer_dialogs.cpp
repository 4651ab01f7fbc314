// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_dialogs.h"

#include "core/providers/saved_messages_notifier.h"
#include "core/providers/sender_accounts_notifier.h"
#include "core/providers/template_library_notifier.h"
#include "core/services/app_services.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/open_message_dialog.h"
#include "ui/widgets/send_test_email_dialog.h"
#include "ui/widgets/template_picker_dialog.h"

// Never called: the toolbar shows these commands only when `can...` says the dialog exists.
QCoro::Task<std::optional<GeneratedNewsletter>> DesignerDialogs::generate(QWidget *)
{
    co_return std::nullopt;
}

QCoro::Task<> DesignerDialogs::checkSpam(QString, QString, QWidget *)
{
    co_return;
}

QCoro::Task<> DesignerDialogs::editPageProperties(PagePropertiesRequest, QWidget *)
{
    co_return;
}

QCoro::Task<bool> StandardDesignerDialogs::confirm(ConfirmDialog::Inputs question, QWidget *parent)
{
    co_return co_await ConfirmDialog::ask(std::move(question), parent);
}

QCoro::Task<std::optional<QString>> StandardDesignerDialogs::askName(SaveMessageDialog::Inputs prompt, QWidget *parent)
{
    co_return co_await SaveMessageDialog::ask(std::move(prompt), parent);
}

QCoro::Task<std::optional<TemplateRecord>> StandardDesignerDialogs::chooseTemplate(QWidget *parent)
{
    co_return co_await TemplatePickerDialog::ask(m_scope.read(templateLibraryProvider), parent);
}

QCoro::Task<std::optional<SavedMessage>> StandardDesignerDialogs::openMessage(QWidget *parent)
{
    co_return co_await OpenMessageDialog::ask({}, m_scope.read(savedMessagesProvider), parent);
}

QCoro::Task<> StandardDesignerDialogs::preview(MessagePreviewDialog::Inputs message, QWidget *parent)
{
    DialogHandle dialog(new MessagePreviewDialog(std::move(message), parent ? parent->window() : nullptr));
    co_await dialog->run();
}

QCoro::Task<> StandardDesignerDialogs::sendTest(QString subject, QString html, QWidget *parent)
{
    co_await SendTestEmailDialog::ask({subject, html}, m_scope.read(senderAccountsProvider),
                                      m_scope.services().sending(), m_scope.services().auth(), parent);
}
