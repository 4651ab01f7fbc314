// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/preview/message_preview_dialog.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/message_dialog.h"
#include "ui/widgets/save_message_dialog.h"

#include <QCoroTask>
#include <QStringList>
#include <optional>

// The dialogs a screen opens to ask the user something. Screens take the prompts in their
// constructor; the standard ones open the real dialogs over the screen's window, and tests
// pass prompts that answer for the user.
class DialogPrompts
{
public:
    virtual ~DialogPrompts() = default;

    // A yes/no question; true for yes.
    virtual QCoro::Task<bool> confirm(ConfirmDialog::Inputs question, QWidget *parent);
    // A name; nothing when the prompt was cancelled.
    virtual QCoro::Task<std::optional<QString>> askName(SaveMessageDialog::Inputs prompt, QWidget *parent);
    // A message shown as it will arrive, with "Annulla" and a confirming accent button labelled
    // `confirmLabel`; true when that button closed the preview. `message.actions` is not used.
    virtual QCoro::Task<bool> preview(MessagePreviewDialog::Inputs message, QString confirmLabel, QWidget *parent);
    // A text of several lines ("Scrivi il testo"), as typed; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> askText(QString initial, QWidget *parent);
    // A colour from the colour picker: opaque, transparent for "Azzera colore", or nothing
    // when the picker was closed without a choice.
    virtual QCoro::Task<std::optional<QColor>> pickColor(QColor current, QWidget *parent);

    // A message with one button; completes when it is closed.
    virtual QCoro::Task<> inform(MessageDialog::Inputs message, QWidget *parent);
    // A file to read, from the platform's open dialog; nothing when cancelled. `filters` as
    // QFileDialog takes them.
    virtual QCoro::Task<std::optional<QString>> openFilePath(QString title, QStringList filters, QWidget *parent);
    // A path to write, from the platform's save dialog offering only files ending in
    // `extension`; nothing when cancelled.
    virtual QCoro::Task<std::optional<QString>> saveFilePath(QString title, QString suggestedName, QString extension,
                                                             QWidget *parent);

    static DialogPrompts &standard();
};
