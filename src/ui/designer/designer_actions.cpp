// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_actions.h"

#include "core/l10n/i18n.h"
#include "core/providers/builder_notifier.h"
#include "core/providers/saved_messages_notifier.h"
#include "core/providers/template_library_notifier.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/designer_view_state.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"

DesignerActions::DesignerActions(DesignerViewState &view, DesignerDialogs &dialogs, SavedMessagesNotifier &messages,
                                 TemplateLibraryNotifier &templates, Subject subject, QWidget *screen)
    : m_view(view)
    , m_builder(view.builder())
    , m_dialogs(dialogs)
    , m_messages(messages)
    , m_templates(templates)
    , m_subject(std::move(subject))
    , m_screen(screen)
{
}

DesignerActions::Rendered DesignerActions::render()
{
    m_view.writeBackText();
    const OrderedJson pageProps = m_view.pagePropsMap();
    return {m_subject.text().trimmed(),
            m_builder.state().blocks.isEmpty() ? QString() : m_builder.generateHtml(pageProps),
            m_builder.generateJson(pageProps)};
}

QCoro::Task<bool> DesignerActions::mayReplace(QString title, QString text, QString confirmLabel)
{
    if (!m_builder.state().isModified || m_builder.state().blocks.isEmpty())
        co_return true;
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::warning;
    question.title = title;
    question.text = text;
    question.kind = ConfirmDialog::Kind::destructive;
    question.confirmLabel = confirmLabel;
    co_return co_await m_dialogs.confirm(question, m_screen);
}

QCoro::Task<> DesignerActions::generateWithAi()
{
    m_view.deselectAndCloseEdit();
    const auto result = co_await m_dialogs.generate(m_screen);
    if (!result || !shown())
        co_return;
    // Unsaved blocks are not thrown away without a question.
    if (!co_await mayReplace(I18n::tr(QStringLiteral("Genera con AI")),
                             I18n::tr(QStringLiteral("Il messaggio corrente non è stato salvato e verrà sostituito dal "
                                                     "messaggio generato. Continuare?")),
                             I18n::tr(QStringLiteral("Sostituisci")))
        || !shown())
        co_return;
    m_view.dropSelection();
    const bool container = result->hasContainer.value_or(result->tone != QLatin1String("Informale e amichevole"));
    m_subject.set(result->subject);
    m_view.applyContainerMode(container);
    m_builder.setGeneratedMessage(result->subject, result->blocks);
}

QCoro::Task<> DesignerActions::chooseTemplate()
{
    m_view.deselectAndCloseEdit();
    const auto record = co_await m_dialogs.chooseTemplate(m_screen);
    if (!record || !shown())
        co_return;
    if (!co_await mayReplace(I18n::tr(QStringLiteral("Scegli template")),
                             I18n::tr(QStringLiteral("Il messaggio corrente non è stato salvato e verrà sostituito dal "
                                                     "template. Continuare?")),
                             I18n::tr(QStringLiteral("Usa template")))
        || !shown())
        co_return;
    m_view.dropSelection();
    m_view.resetPageProps();
    const OrderedJson pageProps = m_builder.loadAsNewMessage(record->subject, record->jsonBlocks);
    m_subject.set(record->subject);
    if (pageProps.is_object()) {
        m_view.applyPagePropsFromMap(pageProps);
        m_builder.updatePageProps(pageProps);
    }
}

QCoro::Task<> DesignerActions::newMessage()
{
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::newMessage;
    question.title = I18n::tr(QStringLiteral("Nuovo Messaggio"));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler iniziare un nuovo messaggio? Il lavoro corrente andrà "
                                            "perso se non è stato salvato."));
    question.kind = ConfirmDialog::Kind::destructive;
    question.confirmLabel = I18n::tr(QStringLiteral("Nuovo Messaggio"));
    if (!co_await m_dialogs.confirm(question, m_screen) || !shown())
        co_return;
    m_view.writeBackText();
    m_subject.set(QString());
    m_view.dropSelection();
    m_builder.clearAll();
    m_view.resetPageProps();
}

QCoro::Task<> DesignerActions::openMessage()
{
    m_view.deselectAndCloseEdit();
    const auto message = co_await m_dialogs.openMessage(m_screen);
    if (!message || !shown())
        co_return;
    if (!co_await mayReplace(I18n::tr(QStringLiteral("Apri Messaggio")),
                             I18n::tr(QStringLiteral("Il messaggio corrente non è stato salvato e verrà sostituito dal "
                                                     "messaggio aperto. Continuare?")),
                             I18n::tr(QStringLiteral("Apri Messaggio")))
        || !shown())
        co_return;
    if (!m_builder.loadMessage(message->id, message->name, message->subject, message->json)) {
        // The stored document cannot be read: the designer stays as it was, subject included.
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile aprire il messaggio \"{name}\": il suo contenuto è "
                                                 "danneggiato."),
                                  {{QStringLiteral("name"), message->name}}));
        co_return;
    }
    m_view.dropSelection();
    m_subject.set(message->subject);
    m_view.applyPagePropsFromJson(message->json);
}

QCoro::Task<> DesignerActions::saveMessage()
{
    const Rendered message = render();
    const SavedMessageContent content{message.subject, message.json, message.html};
    const auto saveAsNew = [&](const QString &name) -> bool {
        const std::optional<qint64> id = m_messages.insert(name, content);
        if (id)
            m_builder.setSavedMessage(*id, name, message.subject);
        return id.has_value();
    };
    if (const std::optional<qint64> id = m_builder.messageId()) {
        const QString name = m_builder.messageName().value_or(QString());
        switch (m_messages.update(*id, content)) {
        case SavedMessagesNotifier::UpdateOutcome::updated:
            m_builder.setSavedMessage(*id, name, message.subject);
            break;
        case SavedMessagesNotifier::UpdateOutcome::missing:
            // The row was deleted meanwhile (the browser deletes): nothing is lost, it is
            // stored again as a new message under the same name.
            if (saveAsNew(name))
                AppNotify::warning(I18n::tr(QStringLiteral("Il messaggio salvato era stato eliminato: è stato salvato "
                                                           "di nuovo come nuovo messaggio.")));
            break;
        case SavedMessagesNotifier::UpdateOutcome::failed:
            break; // the container's error toast; the marker keeps its "*"
        }
        co_return;
    }
    SaveMessageDialog::Inputs prompt;
    prompt.initialName = m_builder.messageName().value_or(QString());
    prompt.title = I18n::tr(QStringLiteral("Salva Messaggio"));
    prompt.subtitle = I18n::tr(QStringLiteral("Inserisci i dettagli per salvare questo messaggio."));
    prompt.fieldLabel = I18n::tr(QStringLiteral("Nome Messaggio (Interno)"));
    const auto name = co_await m_dialogs.askName(prompt, m_screen);
    if (!name || !shown())
        co_return;
    saveAsNew(*name);
}

QCoro::Task<> DesignerActions::saveAsTemplate()
{
    m_view.writeBackText();
    if (m_builder.state().blocks.isEmpty()) {
        AppNotify::warning(I18n::tr(QStringLiteral("Il messaggio è vuoto: aggiungi almeno un blocco prima di salvarlo "
                                                   "come template.")));
        co_return;
    }
    SaveMessageDialog::Inputs prompt;
    prompt.initialName = m_builder.messageName().value_or(QString());
    prompt.title = I18n::tr(QStringLiteral("Salva come template"));
    prompt.subtitle = I18n::tr(QStringLiteral("Inserisci un nome per salvare questo messaggio come template."));
    prompt.fieldLabel = I18n::tr(QStringLiteral("Nome template"));
    prompt.icon = AppIcons::icon(AppIcons::Glyph::bookmarkAdd, AppTheme::onHeaderColor());
    const auto name = co_await m_dialogs.askName(prompt, m_screen);
    if (!name || !shown())
        co_return;
    const Rendered message = render();
    if (m_templates.saveUserTemplate(message.html, message.json, *name, message.subject))
        AppNotify::success(I18n::tr(QStringLiteral("Template salvato.")));
    else
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile salvare il template.")));
}

QCoro::Task<> DesignerActions::checkSpam()
{
    const Rendered message = render();
    co_await m_dialogs.checkSpam(message.subject, message.html, m_screen);
}

QCoro::Task<> DesignerActions::preview()
{
    const Rendered message = render();
    MessagePreviewDialog::Inputs inputs;
    inputs.subject = message.subject;
    inputs.html = message.html;
    inputs.pageProps = m_view.pagePropsMap();
    co_await m_dialogs.preview(std::move(inputs), m_screen);
}

QCoro::Task<> DesignerActions::sendTest()
{
    const Rendered message = render();
    co_await m_dialogs.sendTest(message.subject, message.html, m_screen);
}

QCoro::Task<> DesignerActions::editPageProperties()
{
    PagePropertiesRequest request;
    request.current = m_view.pagePropsMap();
    request.hasContainer = m_view.page.hasContainer();
    QPointer<QWidget> screen = m_screen;
    DesignerViewState *view = &m_view;
    request.onChange = [screen, view](const OrderedJson &change) {
        if (screen)
            view->applyPagePropertiesChange(change);
    };
    co_await m_dialogs.editPageProperties(std::move(request), m_screen);
}
