// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"
#include "core/state/saved_messages_notifier.h"
#include "core/state/template_library_notifier.h"
#include "ui/preview/message_preview_dialog.h"
#include "ui/message_tools/ai_text_assistant_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/save_message_dialog.h"

#include <QColor>
#include <QCoroTask>
#include <QPoint>
#include <functional>
#include <optional>

class DesignerServices;
class ProviderScope;

// A newsletter written by the AI service, as the designer takes it.
struct GeneratedNewsletter
{
    QString subject;
    QList<MailBlock> blocks;
    QString tone;
    std::optional<bool> hasContainer;
};

// What the page-properties dialog starts from; it reports every change as a map at once.
struct PagePropertiesRequest
{
    OrderedJson current;      // the designer's page properties map
    bool hasContainer = true;
    std::function<void(const OrderedJson &change)> onChange;
};

// The dialogs the designer's toolbar opens. The standard ones open the application's dialogs
// over the designer's window; tests answer for the user. A dialog this build does not have is
// reported by its `can...` answer, and the toolbar leaves its button out.
class DesignerDialogs
{
public:
    virtual ~DesignerDialogs() = default;

    virtual QCoro::Task<bool> confirm(ConfirmDialog::Inputs question, QWidget *parent) = 0;
    virtual QCoro::Task<std::optional<QString>> askName(SaveMessageDialog::Inputs prompt, QWidget *parent) = 0;
    virtual QCoro::Task<std::optional<TemplateRecord>> chooseTemplate(QWidget *parent) = 0;
    virtual QCoro::Task<std::optional<SavedMessage>> openMessage(QWidget *parent) = 0;
    virtual QCoro::Task<> preview(MessagePreviewDialog::Inputs message, QWidget *parent) = 0;
    virtual QCoro::Task<> sendTest(QString subject, QString html, QWidget *parent) = 0;

    virtual bool canGenerate() const { return false; }
    virtual QCoro::Task<std::optional<GeneratedNewsletter>> generate(QWidget *parent);
    virtual bool canCheckSpam() const { return false; }
    virtual QCoro::Task<> checkSpam(QString subject, QString html, QWidget *parent);
    virtual bool canEditPageProperties() const { return false; }
    virtual QCoro::Task<> editPageProperties(PagePropertiesRequest request, QWidget *parent);

    // What the floating editors of a block ask. By default nothing is chosen.
    // A colour: opaque, transparent for "no colour", or nothing when the picker was closed.
    virtual QCoro::Task<std::optional<QColor>> pickColor(std::optional<QColor> initial, QWidget *parent);
    // The path of a picture file; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> pickPictureFile(QWidget *parent);
    // The picture edited in the image editor, as JPEG bytes; nothing when cancelled.
    virtual QCoro::Task<std::optional<QByteArray>> editPicture(QByteArray bytes, QWidget *parent);
    // The body of a picture's web address; empty when it cannot be had.
    virtual QCoro::Task<QByteArray> fetchPicture(QString url);
    // The link to put at the selection: its text and address, both trimmed.
    virtual QCoro::Task<std::optional<std::pair<QString, QString>>> askLink(QString text, QWidget *parent);
    // "improve", "shorten" or "variants" from the AI menu opened at `globalPos`.
    virtual QCoro::Task<std::optional<QString>> chooseAiAction(QPoint globalPos, QWidget *parent);
    // The AI text assistant's chosen text.
    virtual QCoro::Task<std::optional<QString>> askAiText(AiTextAssistantDialog::Inputs inputs, QWidget *parent);
    // A contact placeholder such as "{{NOME}}".
    virtual QCoro::Task<std::optional<QString>> chooseContactVariable(QWidget *parent);
    // The emoji picker: each chosen emoji goes to `onSelect`; completes when it closes.
    virtual QCoro::Task<> pickEmoji(std::function<void(const QString &)> onSelect, QWidget *parent);
};

// The application's dialogs over the containers of `scope` and what `services` gives.
class StandardDesignerDialogs : public DesignerDialogs
{
public:
    StandardDesignerDialogs(ProviderScope &scope, DesignerServices &services)
        : m_scope(scope)
        , m_services(services)
    {
    }
    QCoro::Task<bool> confirm(ConfirmDialog::Inputs question, QWidget *parent) override;
    QCoro::Task<std::optional<QString>> askName(SaveMessageDialog::Inputs prompt, QWidget *parent) override;
    QCoro::Task<std::optional<TemplateRecord>> chooseTemplate(QWidget *parent) override;
    QCoro::Task<std::optional<SavedMessage>> openMessage(QWidget *parent) override;
    QCoro::Task<> preview(MessagePreviewDialog::Inputs message, QWidget *parent) override;
    QCoro::Task<> sendTest(QString subject, QString html, QWidget *parent) override;
    bool canGenerate() const override { return true; }
    QCoro::Task<std::optional<GeneratedNewsletter>> generate(QWidget *parent) override;
    bool canCheckSpam() const override { return true; }
    QCoro::Task<> checkSpam(QString subject, QString html, QWidget *parent) override;
    bool canEditPageProperties() const override { return true; }
    QCoro::Task<> editPageProperties(PagePropertiesRequest request, QWidget *parent) override;
    QCoro::Task<std::optional<QColor>> pickColor(std::optional<QColor> initial, QWidget *parent) override;
    QCoro::Task<std::optional<QString>> pickPictureFile(QWidget *parent) override;
    QCoro::Task<std::optional<QByteArray>> editPicture(QByteArray bytes, QWidget *parent) override;
    QCoro::Task<QByteArray> fetchPicture(QString url) override;
    QCoro::Task<std::optional<std::pair<QString, QString>>> askLink(QString text, QWidget *parent) override;
    QCoro::Task<std::optional<QString>> chooseAiAction(QPoint globalPos, QWidget *parent) override;
    QCoro::Task<std::optional<QString>> askAiText(AiTextAssistantDialog::Inputs inputs, QWidget *parent) override;
    QCoro::Task<std::optional<QString>> chooseContactVariable(QWidget *parent) override;
    QCoro::Task<> pickEmoji(std::function<void(const QString &)> onSelect, QWidget *parent) override;

private:
    ProviderScope &m_scope;
    DesignerServices &m_services;
};
