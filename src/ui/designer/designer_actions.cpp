// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/designer_actions.h"

#include "core/l10n/i18n.h"
#include "core/state/builder_notifier.h"
#include "core/state/saved_messages_notifier.h"
#include "core/state/template_library_notifier.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/designer_view_state.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"

// Every awaited call is started in a statement of its own, its arguments named: GCC 12 destroys
// the temporary arguments of a call inside a co_await expression twice.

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

// The text being edited is written back first, so that the HTML and the JSON both contain it. Both
// are made from the same page properties and so describe the same state of the message.
DesignerActions::Rendered DesignerActions::render()
{
    m_view.writeBackText();
    const OrderedJson pageProps = m_view.pagePropsMap();
    return {m_subject.text().trimmed(), m_builder.generateHtml(pageProps), m_builder.generateJson(pageProps)};
}

// Answers true without asking when there is nothing to lose: no unsaved change, or no blocks. A
// message with only its subject changed is therefore replaced without a question. The texts are
// taken by value because the coroutine outlives the caller's temporaries. Callers test shown()
// again afterwards, as the question may have been open for a while.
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
    QCoro::Task<bool> asking = m_dialogs.confirm(std::move(question), m_screen);
    co_return co_await std::move(asking);
}

// Nothing in the designer is replaced until the generated message is there and the user has
// agreed, so cancelling at either step keeps the blocks and the subject.
QCoro::Task<> DesignerActions::generateWithAi()
{
    m_view.deselectAndCloseEdit();
    QCoro::Task<std::optional<GeneratedNewsletter>> generating = m_dialogs.generate(m_screen);
    const auto result = co_await std::move(generating);
    if (!result || !shown())
        co_return;
    // Unsaved blocks are not thrown away without a question.
    QCoro::Task<bool> asking = mayReplace(I18n::tr(QStringLiteral("Genera con AI")),
                                          I18n::tr(QStringLiteral("Il messaggio corrente non è stato salvato e verrà "
                                                                  "sostituito dal messaggio generato. Continuare?")),
                                          I18n::tr(QStringLiteral("Sostituisci")));
    if (!co_await std::move(asking) || !shown())
        co_return;
    // The selection refers to the old blocks, so it is dropped before they are replaced.
    m_view.dropSelection();
    // An explicit hasContainer wins. Without one the tone decides: "Informale e amichevole" gives
    // false, any other tone gives true. The comparison is with the exact Italian text, so the tone
    // must reach this point untranslated.
    const bool container = result->hasContainer.value_or(result->tone != QLatin1String("Informale e amichevole"));
    m_subject.set(result->subject);
    m_view.applyContainerMode(container);
    m_builder.setGeneratedMessage(result->subject, result->blocks);
}

QCoro::Task<> DesignerActions::chooseTemplate()
{
    m_view.deselectAndCloseEdit();
    QCoro::Task<std::optional<TemplateRecord>> choosing = m_dialogs.chooseTemplate(m_screen);
    const auto record = co_await std::move(choosing);
    if (!record || !shown())
        co_return;
    QCoro::Task<bool> asking = mayReplace(I18n::tr(QStringLiteral("Scegli template")),
                                          I18n::tr(QStringLiteral("Il messaggio corrente non è stato salvato e verrà "
                                                                  "sostituito dal template. Continuare?")),
                                          I18n::tr(QStringLiteral("Usa template")));
    if (!co_await std::move(asking) || !shown())
        co_return;
    m_view.dropSelection();
    // Reset before loading, so that a template without page properties gets the defaults and not
    // those of the message it replaces.
    m_view.resetPageProps();
    const OrderedJson pageProps = m_builder.loadAsNewMessage(record->subject, record->jsonBlocks);
    m_subject.set(record->subject);
    // The load hands back the template's page properties, and anything but a JSON object means
    // there are none to apply. Otherwise both the view and the builder receive them, which keeps
    // the two in step.
    if (pageProps.is_object()) {
        m_view.applyPagePropsFromMap(pageProps);
        m_builder.updatePageProps(pageProps);
    }
}

// Asks every time, even for an empty or saved message, unlike the actions that go through
// mayReplace().
QCoro::Task<> DesignerActions::newMessage()
{
    ConfirmDialog::Inputs question;
    question.glyph = AppIcons::Glyph::newMessage;
    question.title = I18n::tr(QStringLiteral("Nuovo Messaggio"));
    question.text = I18n::tr(QStringLiteral("Sei sicuro di voler iniziare un nuovo messaggio? Il lavoro corrente andrà "
                                            "perso se non è stato salvato."));
    question.kind = ConfirmDialog::Kind::destructive;
    question.confirmLabel = I18n::tr(QStringLiteral("Nuovo Messaggio"));
    QCoro::Task<bool> asking = m_dialogs.confirm(std::move(question), m_screen);
    if (!co_await std::move(asking) || !shown())
        co_return;
    // Pending text goes into the old blocks while they still exist; clearAll() then removes them
    // together with it.
    m_view.writeBackText();
    m_subject.set(QString());
    m_view.dropSelection();
    m_builder.clearAll();
    m_view.resetPageProps();
}

QCoro::Task<> DesignerActions::openMessage()
{
    m_view.deselectAndCloseEdit();
    QCoro::Task<std::optional<SavedMessage>> opening = m_dialogs.openMessage(m_screen);
    const auto message = co_await std::move(opening);
    if (!message || !shown())
        co_return;
    QCoro::Task<bool> asking = mayReplace(I18n::tr(QStringLiteral("Apri Messaggio")),
                                          I18n::tr(QStringLiteral("Il messaggio corrente non è stato salvato e verrà "
                                                                  "sostituito dal messaggio aperto. Continuare?")),
                                          I18n::tr(QStringLiteral("Apri Messaggio")));
    if (!co_await std::move(asking) || !shown())
        co_return;
    // Loaded before the selection, subject and page properties are touched, so the early return on
    // failure has nothing to undo.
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

// A message that already has an id is updated in place without a prompt; one without an id is
// stored under a name the user gives. The content is rendered before that prompt, so what is
// stored is the message as it was when saving began.
QCoro::Task<> DesignerActions::saveMessage()
{
    const Rendered message = render();
    const SavedMessageContent content{message.subject, message.json, message.html};
    // The builder is given the new id only once the insert has worked, so after a failed one it
    // does not point to a row that was never stored. Returns whether the row was stored. The
    // captured locals live in the coroutine's frame and are still valid after the wait for the
    // name.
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
            // Tells the builder which name and subject are now stored. Only the outcomes that
            // wrote a row get here or into saveAsNew().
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
    QCoro::Task<std::optional<QString>> naming = m_dialogs.askName(std::move(prompt), m_screen);
    const auto name = co_await std::move(naming);
    if (!name || !shown())
        co_return;
    saveAsNew(*name);
}

QCoro::Task<> DesignerActions::saveAsTemplate()
{
    // Written back here as well as in render(), so that the test for an empty message sees the
    // current blocks before a name is asked for.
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
    QCoro::Task<std::optional<QString>> naming = m_dialogs.askName(std::move(prompt), m_screen);
    const auto name = co_await std::move(naming);
    if (!name || !shown())
        co_return;
    // Rendered after the name is known, unlike in saveMessage(), so the template holds the message
    // as it is when the name is confirmed.
    const Rendered message = render();
    if (m_templates.saveUserTemplate(message.html, message.json, *name, message.subject))
        AppNotify::success(I18n::tr(QStringLiteral("Template salvato.")));
    else
        AppNotify::error(I18n::tr(QStringLiteral("Impossibile salvare il template.")));
}

QCoro::Task<> DesignerActions::checkSpam()
{
    // Not const, so that the subject and HTML can be moved into the call. Nothing is used after
    // the wait, which is why shown() is not tested here.
    Rendered message = render();
    QCoro::Task<> checking = m_dialogs.checkSpam(std::move(message.subject), std::move(message.html), m_screen);
    co_await std::move(checking);
}

QCoro::Task<> DesignerActions::preview()
{
    const Rendered message = render();
    MessagePreviewDialog::Inputs inputs;
    inputs.subject = message.subject;
    inputs.html = message.html;
    // Read after render(), which has already written back the edited text, so these properties go
    // with the HTML shown.
    inputs.pageProps = m_view.pagePropsMap();
    QCoro::Task<> showing = m_dialogs.preview(std::move(inputs), m_screen);
    co_await std::move(showing);
}

QCoro::Task<> DesignerActions::sendTest()
{
    Rendered message = render();
    QCoro::Task<> sending = m_dialogs.sendTest(std::move(message.subject), std::move(message.html), m_screen);
    co_await std::move(sending);
}

// Nothing is returned by the dialog: each change it reports is applied to the view straight away
// through onChange, so there is no result to handle after the wait.
QCoro::Task<> DesignerActions::editPageProperties()
{
    PagePropertiesRequest request;
    request.current = m_view.pagePropsMap();
    request.hasContainer = m_view.page.hasContainer();
    // The callback can outlast this call, so it holds a guarded pointer to the screen and a plain
    // one to the view. Changes that arrive after the screen is gone are ignored. This relies on
    // the view living at least as long as the screen.
    QPointer<QWidget> screen = m_screen;
    DesignerViewState *view = &m_view;
    request.onChange = [screen, view](const OrderedJson &change) {
        if (screen)
            view->applyPagePropertiesChange(change);
    };
    QCoro::Task<> editing = m_dialogs.editPageProperties(std::move(request), m_screen);
    co_await std::move(editing);
}
