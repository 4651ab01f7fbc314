// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/dialog_prompts.h"

// Prompts that answer for the user at once and remember what they were asked.
class AnsweringPrompts : public DialogPrompts
{
public:
    // Yes unless a test says otherwise, whereas the preview below is declined by default.
    bool confirmAnswer = true;
    // Empty by default, which stands for a cancelled prompt; an empty string would be an answer.
    // The two file answers work the same way.
    std::optional<QString> nameAnswer;
    bool previewAnswer = false;
    std::optional<QString> openAnswer;
    std::optional<QString> saveAnswer;

    QStringList confirmed;   // the questions' titles
    QStringList named;       // the names offered
    QStringList previewed;   // the previews' titles
    QStringList suggested;   // the save dialogs' suggested names
    // Kept whole, not just by title, so a test can check every input of the message.
    QList<MessageDialog::Inputs> informed;

    QCoro::Task<bool> confirm(ConfirmDialog::Inputs question, QWidget *) override
    {
        confirmed.append(question.title);
        co_return confirmAnswer;
    }
    QCoro::Task<std::optional<QString>> askName(SaveMessageDialog::Inputs prompt, QWidget *) override
    {
        // A prompt without an initial name is logged as an empty string, so the list still gains
        // one entry per call.
        named.append(prompt.initialName.value_or(QString()));
        co_return nameAnswer;
    }
    QCoro::Task<bool> preview(MessagePreviewDialog::Inputs message, QString, QWidget *) override
    {
        previewed.append(message.title.value_or(QString()));
        co_return previewAnswer;
    }
    QCoro::Task<> inform(MessageDialog::Inputs message, QWidget *) override
    {
        informed.append(message);
        co_return;
    }
    // Leaves no record, unlike the save dialog below, whose suggested name is logged but never
    // used as the answer.
    QCoro::Task<std::optional<QString>> openFilePath(QString, QStringList, QWidget *) override { co_return openAnswer; }
    QCoro::Task<std::optional<QString>> saveFilePath(QString, QString suggestedName, QString, QWidget *) override
    {
        suggested.append(suggestedName);
        co_return saveAnswer;
    }
};
