// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_dialogs.h"

#include "core/providers/saved_messages_notifier.h"
#include "core/providers/sender_accounts_notifier.h"
#include "core/providers/template_library_notifier.h"
#include "core/message_tools/ai_newsletter_service.h"
#include "core/message_tools/spam_check_service.h"
#include "core/services/app_services.h"
#include "core/services/auth_service.h"
#include "core/services/sending_service.h"
#include "ui/widgets/ai_generate_newsletter_dialog.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/open_message_dialog.h"
#include "ui/widgets/send_test_email_dialog.h"
#include "ui/widgets/spam_score_dialog.h"
#include "ui/widgets/template_picker_dialog.h"

// Every awaited call is started in a statement of its own: GCC 12 destroys the temporary
// arguments of a call inside a co_await expression twice.

// Never called: the toolbar shows a command only when `can...` says its dialog exists.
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
    QCoro::Task<bool> asking = ConfirmDialog::ask(std::move(question), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<QString>> StandardDesignerDialogs::askName(SaveMessageDialog::Inputs prompt, QWidget *parent)
{
    QCoro::Task<std::optional<QString>> asking = SaveMessageDialog::ask(std::move(prompt), parent);
    co_return co_await std::move(asking);
}

QCoro::Task<std::optional<TemplateRecord>> StandardDesignerDialogs::chooseTemplate(QWidget *parent)
{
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
    DialogHandle dialog(new MessagePreviewDialog(std::move(message), parent ? parent->window() : nullptr));
    co_await dialog->run();
}

QCoro::Task<> StandardDesignerDialogs::sendTest(QString subject, QString html, QWidget *parent)
{
    QCoro::Task<bool> sending = SendTestEmailDialog::ask({subject, html}, m_scope.read(senderAccountsProvider),
                                                         m_scope.services().sending(), m_scope.services().auth(), parent);
    co_await std::move(sending);
}

QCoro::Task<std::optional<GeneratedNewsletter>> StandardDesignerDialogs::generate(QWidget *parent)
{
    QCoro::Task<std::optional<AiNewsletterResult>> asking = AiGenerateNewsletterDialog::ask(m_scope.services().aiNewsletter(), parent);
    const auto result = co_await std::move(asking);
    if (!result)
        co_return std::nullopt;
    co_return GeneratedNewsletter{result->subject, result->blocks, result->tone, result->hasContainer};
}

QCoro::Task<> StandardDesignerDialogs::checkSpam(QString subject, QString html, QWidget *parent)
{
    QCoro::Task<> showing = SpamScoreDialog::showDialog({subject, html}, m_scope.services().spamCheck(), parent);
    co_await std::move(showing);
}
